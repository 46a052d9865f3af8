/*
 * Combines the groups at and above an object into one opacity and two yes-or-no answers. The three
 * questions share one upward walk and differ only in how they fold each group in: opacities
 * multiply, while a single false settles a switch. With no enabled group the answers are 1 and
 * true.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Register.h"

namespace engine {
namespace {

// Calls `visit` on every enabled group from `object` upwards, until one ignores its parents.
template <typename Visit>
void ForEachGroup(const GameObject& object, Visit visit) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const CanvasGroup* group : t->gameObject().GetComponents<CanvasGroup>()) {
            // A disabled group neither counts nor stops the walk, even with ignoreParentGroups
            // set.
            if (!group->enabled()) continue;
            visit(*group);
            stop = stop || group->ignoreParentGroups;
        }
        // Checked after the whole object, so other groups beside the stopping one still apply.
        if (stop) return;
    }
}

}  // namespace

void CanvasGroup::Reflect(Reflector<CanvasGroup>& r) {
    r.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

float CanvasGroup::AlphaFor(const GameObject& object) {
    float alpha = 1.0f;
    // Two nested groups at 0.5 give 0.25; clamping keeps one group from brightening past another.
    ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= std::clamp(g.alpha, 0.0f, 1.0f); });
    return alpha;
}

bool CanvasGroup::InteractableFor(const GameObject& object) {
    bool result = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { result = result && g.interactable; });
    return result;
}

bool CanvasGroup::BlocksRaycastsFor(const GameObject& object) {
    bool result = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { result = result && g.blocksRaycasts; });
    return result;
}

FACILITY_REGISTER(CanvasGroup)

}  // namespace engine

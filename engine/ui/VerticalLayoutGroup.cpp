/*
 * Keeps a column of child rectangles laid out by comparing snapshots. Each LateUpdate reads the
 * current inputs and returns if they equal those recorded after the last layout; otherwise Rebuild
 * measures the rows, stacks them, writes the placements and records the result.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void UiPadding::Reflect(Reflector<UiPadding>& r) {
    r.Field("left", &UiPadding::left)
        .Field("right", &UiPadding::right)
        .Field("top", &UiPadding::top)
        .Field("bottom", &UiPadding::bottom);
}

void VerticalLayoutGroup::Reflect(Reflector<VerticalLayoutGroup>& r) {
    r.Field("padding", &VerticalLayoutGroup::padding)
        .Field("spacing", &VerticalLayoutGroup::spacing)
        .Field("childControlWidth", &VerticalLayoutGroup::childControlWidth)
        .Method("Rebuild", &VerticalLayoutGroup::Rebuild)
        .Requires<RectTransform>();
}

void VerticalLayoutGroup::OnEnable() {
    Rebuild();
}

void VerticalLayoutGroup::LateUpdate() {
    // Without a RectTransform Read fails and Rebuild gives up too, so the check repeats each frame
    // until one exists.
    if (hasLaid && Read(now) && now == laid) return;
    Rebuild();
}

bool VerticalLayoutGroup::Read(Inputs& out) const {
    const RectTransform* own = GetComponent<RectTransform>();
    if (!own) return false;
    // Children are placed inside the rectangle LocalRect gives, in the same units.
    out.area = own->LocalRect();
    out.padding = padding;
    out.spacing = spacing;
    out.childControlWidth = childControlWidth;
    out.rows.clear();
    for (Transform* child : transform().Children()) {
        // An inactive child yields no row, so toggling it changes the snapshot and closes or opens
        // its place.
        if (!child->gameObject().activeSelf()) continue;
        RectTransform* rect = child->gameObject().GetComponent<RectTransform>();
        if (rect) out.rows.push_back({rect, rect->LocalRect(), rect->pivot});
    }
    return true;
}

void VerticalLayoutGroup::Rebuild() {
    // Cleared first so that an early return leaves the layout marked as not done.
    hasLaid = false;
    if (!Read(now)) return;
    std::vector<glm::vec2> sizes;
    sizes.reserve(now.rows.size());
    for (const Row& row : now.rows) sizes.push_back(row.placed.size());
    // With the area's top at 100, top padding 10, spacing 5 and two rows 30 high, the rows span 90
    // to 60 and 55 to 25.
    const std::vector<UiRect> placed =
        StackVertically(now.area, padding, spacing, sizes, childControlWidth);
    for (size_t i = 0; i < now.rows.size(); ++i) {
        RectTransform& rect = *now.rows[i].rect;
        rect.SetPlacement(TopLeftPlacement(now.area, placed[i], rect.pivot));
    }
    // Read again after the placements are written: comparing against the sizes from before would
    // make the layout's own changes look like new input next frame.
    hasLaid = Read(laid);
}

FACILITY_REGISTER(VerticalLayoutGroup)

}  // namespace engine

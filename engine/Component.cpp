/*
 * Answers a component's queries from its owning object and passes state changes and routines to
 * the current Runtime. Name, tag and transform are read straight through the owner pointer, so
 * they need an attached component; SetEnabled and StartCoroutine also cope with having no owner.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/RoutineScheduler.h"
#include "engine/Runtime.h"

namespace engine {

void Component::Reflect(Reflector<Component>&) {}

const TypeInfo& Component::StaticType() {
    // The initializer runs on the first call only, so the base type is added to the registry once
    // and later calls return that same entry.
    static const TypeInfo& info = []() -> const TypeInfo& {
        auto made = std::make_unique<TypeInfo>();
        made->name = "Component";
        made->type = typeid(Component);
        made->isComponent = true;
        return TypeRegistry::Instance().Add(std::move(made));
    }();
    return info;
}

Transform& Component::transform() const {
    return owner->transform();
}
const std::string& Component::name() const {
    return owner->name;
}
const std::string& Component::tag() const {
    return owner->tag;
}
bool Component::CompareTag(const std::string& value) const {
    return owner->tag == value;
}

void Component::SetEnabled(bool value) {
    if (value == isEnabled) return;
    // Off a live object there is nothing to notify, so only the flag changes and no hook runs
    // here.
    if (!owner || !owner->live || !Runtime::Exists()) {
        isEnabled = value;
        return;
    }
    Runtime::Current().SetComponentEnabled(*this, value);
}

bool Component::isActiveAndEnabled() const {
    return isEnabled && awoken && owner && owner->activeInHierarchy();
}

Coroutine Component::StartCoroutine(Routine routine) {
    if (!owner || !owner->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" +
                   (owner ? owner->name : std::string("?")) + "' is inactive!");
        return Coroutine();
    }
    return Runtime::Current().routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(const Coroutine& routine) {
    // An empty handle, or a routine that another component owns, is ignored.
    if (auto state = routine.State(); state && state->owner == this)
        Runtime::Current().routines().Stop(*this, state);
}

void Component::StopAllCoroutines() {
    if (Runtime::Exists()) Runtime::Current().routines().StopAll(*this);
}

}  // namespace engine

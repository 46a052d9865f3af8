#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/items/ItemType.h"

class Inventory;

// What the use action asks of the targets it can select besides quest items. The generator,
// door locks and the crane console are built on the items library, so they implement these
// faces and the inventory reaches them without depending on their library.

// The generator (tag "generator").
class GeneratorTarget {
public:
    virtual void InputItemToGenerator() = 0;
    virtual void SetActiveOutline(bool activate) = 0;

protected:
    ~GeneratorTarget() = default;
};

// A door lock (tag "doorlock"): false when the door stays shut; accessCardType is always the
// card the door requires.
class DoorLockTarget {
public:
    virtual bool DoorAnimate(Inventory& inventory, ItemType& accessCardType) = 0;

protected:
    ~DoorLockTarget() = default;
};

// The crane console (tag "cranecomputer"), reporting like a door lock.
class CraneConsoleTarget {
public:
    virtual bool CraneAnimate(Inventory& inventory, ItemType& accessCardType) = 0;

protected:
    ~CraneConsoleTarget() = default;
};

// A selected target: the component that implements Face, empty once that component is gone.
template <typename Face>
class SelectedTarget {
public:
    SelectedTarget() = default;
    // The object's component implementing Face; empty when it has none.
    static SelectedTarget On(const engine::GameObject& object);

    Face* get() const { return owner ? face : nullptr; }
    Face* operator->() const { return get(); }
    engine::Component* component() const { return owner.get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        owner.reset();
        face = nullptr;
    }

private:
    engine::Ref<engine::Component> owner;
    Face* face = nullptr;
};

template <typename Face>
SelectedTarget<Face> SelectedTarget<Face>::On(const engine::GameObject& object) {
    SelectedTarget selected;
    for (engine::Component* component : object.GetComponents<engine::Component>()) {
        if (auto* face = dynamic_cast<Face*>(component)) {
            selected.owner = component;
            selected.face = face;
            return selected;
        }
    }
    return selected;
}

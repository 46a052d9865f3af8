#pragma once

#include "engine/Component.h"

namespace engine {

class GameObject;

// Fades and locks a whole subtree of widgets at once: its alpha multiplies every widget below
// it; when not interactable its buttons, sliders and toggles ignore the player; when it does
// not block raycasts, pointers pass through its widgets to what lies beneath.
class CanvasGroup : public Component {
    FACILITY_COMPONENT(CanvasGroup, Component)

public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Stops the groups above this one from applying to its subtree.
    bool ignoreParentGroups = false;

    // The combined effect of the enabled groups at and above `object`.
    static float AlphaFor(const GameObject& object);
    static bool InteractableFor(const GameObject& object);
    static bool BlocksRaycastsFor(const GameObject& object);
};

}  // namespace engine

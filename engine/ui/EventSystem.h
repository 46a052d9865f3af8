#pragma once

#include <glm/vec2.hpp>
#include <map>
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Service.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class GameObject;
class Graphic;

// Turns the frame's raw pointer events into widget events. A press goes to the top-most
// raycast-target widget under it (canvases by sort order, then drawing order) and from there to
// the first object upwards that handles it; that object gets the drag moves and the release
// wherever they happen, and a click when the release lands on it again. Every pointer id is
// followed on its own, so two fingers work two widgets. Runs at the start of each frame, after
// the input snapshot; it also holds the selected widget, which the keyboard works: "Submit"
// clicks a selected button or toggle, and a press of the horizontal axis steps a selected
// slider by a tenth of its range (one, for whole numbers).
class EventSystem : public Service {
public:
    // Pixels a pointer moves from its press before a drag begins (for receivers that use it).
    static constexpr float kDragThreshold = 10.0f;

    // The running runtime's event system (created on first use).
    static EventSystem& current();

    GameObject* currentSelectedGameObject() const { return selected.get(); }
    void SetSelectedGameObject(GameObject* object) { selected = object; }

    // The top-most raycast-target widget under a screen point, or nullptr.
    Graphic* Raycast(glm::vec2 screenPoint) const;
    // Delivers one raw pointer event now.
    void ProcessPointerEvent(const PointerEvent& event);
    // True while the pointer is held down on a widget.
    bool IsPointerPressingWidget(int pointerId) const;

    void OnFrameStart() override;

private:
    struct PointerState {
        PointerEventData data;
        Ref<GameObject> clickTarget;
        Ref<GameObject> dragTarget;
        bool clickEligible = true;
    };

    void PointerDown(const PointerEvent& event);
    void PointerMove(const PointerEvent& event);
    void PointerUp(const PointerEvent& event);
    void WorkSelectedWithKeys();

    std::map<int, PointerState> pointers;
    Ref<GameObject> selected;
    float previousHorizontal = 0.0f;
};

}  // namespace engine

#pragma once

#include <glm/vec2.hpp>

#include "engine/Object.h"

namespace engine {

class GameObject;

// What a widget learns about a pointer (the mouse is -1, fingers 0, 1, …). Positions are
// screen pixels, origin bottom-left.
struct PointerEventData {
    int pointerId = -1;
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};
    glm::vec2 delta{0.0f};  // since the previous event of this pointer
    bool dragging = false;
    Ref<GameObject> pointerPress;  // the object that took the press
};

// Components implement these to receive pointer events. The event system delivers an event to
// the first object, from the widget hit upwards through its parents, that has a receiver.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};

// Sent to the object that took the press, wherever the pointer is let go.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};

// A press and release on the same receiver.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

// Moves of a pressed pointer. Dragging begins once the pointer has moved the event system's
// threshold away from the press, unless the receiver follows the finger from the first pixel.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& eventData) = 0;
    virtual bool UsesDragThreshold() const { return true; }
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

enum class MoveDirection { Left, Right };

// One step of the navigation keys: the horizontal axis pressed, or switched straight to the
// other side (held, it steps once).
struct AxisEventData {
    MoveDirection moveDir = MoveDirection::Right;
};

// Sent to the selected object's components (not its parents') on each step: a slider moves its
// value.
class IMoveHandler {
public:
    virtual ~IMoveHandler() = default;
    virtual void OnMove(const AxisEventData& eventData) = 0;
};

}  // namespace engine

#pragma once

#include <glm/vec4.hpp>

#include "engine/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A button: a click (press and release on it) while interactable raises onClick, first the
// handlers set in the content, then those added by code. While a pointer holds it down its
// image is shaded darker, so a press shows under the finger.
class Button : public Selectable, public IPointerClickHandler, public IPointerUpHandler {
    FACILITY_COMPONENT(Button, Selectable)

public:
    Event<> onClick;
    float pressedShade = 0.6f;  // the image's colour (not its opacity) while held down

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;

private:
    void OnDisable() override;
    void Unshade();

    bool shaded = false;
    glm::vec4 unpressedColor{1.0f};
};

}  // namespace engine

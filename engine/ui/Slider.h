#pragma once

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A bar with a value between minValue and maxValue. Pressing or dragging along it sets the
// value; the fill grows and the handle moves to show it.
class Slider : public Selectable, public IDragHandler, public IMoveHandler {
    FACILITY_COMPONENT(Slider, Selectable)

public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Event<float> onValueChanged;

    // The value, kept within the range (and whole when asked) whatever the range became.
    float value() const { return Constrain(storedValue); }
    // Sets the value within the range; raises onValueChanged if it changed.
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    bool UsesDragThreshold() const override { return false; }
    // A tenth of the range per step, or one when whole numbers.
    void OnMove(const AxisEventData& eventData) override;

private:
    void OnEnable() override;
    void LateUpdate() override;
    float Constrain(float candidate) const;
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& eventData);
    bool Reversed() const;
    int Axis() const;

    float storedValue = 0.0f;
};

}  // namespace engine

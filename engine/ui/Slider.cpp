/*
 * Keeps a number within a range and shows it by moving the anchors of a fill and a handle. Pointer
 * input becomes a fraction of an area on screen, then a value through SetNormalizedValue, and key
 * steps go straight to SetValue; both end in Constrain, UpdateVisuals and, on a change, the event.
 * The visuals are also refreshed on enabling and in every LateUpdate.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/ui/RectTransform.h"

FACILITY_ENUM_NAMES(engine::SliderDirection, {"LeftToRight", engine::SliderDirection::LeftToRight},
                    {"RightToLeft", engine::SliderDirection::RightToLeft},
                    {"BottomToTop", engine::SliderDirection::BottomToTop},
                    {"TopToBottom", engine::SliderDirection::TopToBottom})

namespace engine {

void Slider::Reflect(Reflector<Slider>& r) {
    r.Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::storedValue)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Method("SetValue", &Slider::SetValue)
        .Requires<RectTransform>();
}

float Slider::Constrain(float candidate) const {
    // minValue may be above maxValue, and std::clamp needs its bounds in order. NaN would pass
    // through the clamp, so it becomes the lower bound.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    float result = std::isnan(candidate) ? low : std::clamp(candidate, low, high);
    if (wholeNumbers) result = std::round(result);
    return result;
}

void Slider::SetValueWithoutNotify(float newValue) {
    storedValue = Constrain(newValue);
    UpdateVisuals();
}

void Slider::SetValue(float newValue) {
    const float before = value();
    SetValueWithoutNotify(newValue);
    // Both readings are constrained, so pushing past an end raises nothing: at 1 in a range 0 to
    // 1, SetValue(5) stores 1 again. Listeners run after the visuals have moved.
    if (value() != before) onValueChanged.Invoke(value());
}

float Slider::normalizedValue() const {
    // An empty range would divide zero by zero.
    if (minValue == maxValue) return 0.0f;
    // Also holds for a range that runs downwards: 7.5 between minValue 10 and maxValue 0 is -2.5 /
    // -10 = 0.25.
    return std::clamp((value() - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) {
    SetValue(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f));
}

bool Slider::Reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

int Slider::Axis() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft
               ? 0
               : 1;
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const int axis = Axis();
    if (RectTransform* fill = fillRect.get()) {
        glm::vec2 low{0.0f, 0.0f};
        glm::vec2 high{1.0f, 1.0f};
        if (Reversed()) {
            // The fill is anchored to the far end when reversed: n = 0.3 spans 0.7 to 1 instead of
            // 0 to 0.3.
            low[axis] = 1.0f - n;
        } else {
            high[axis] = n;
        }
        fill->anchorMin = low;
        fill->anchorMax = high;
    }
    if (RectTransform* handle = handleRect.get()) {
        glm::vec2 low{0.0f, 0.0f};
        glm::vec2 high{1.0f, 1.0f};
        // Equal anchors on the sliding axis leave the handle's length there to its sizeDelta;
        // across it, the anchors stretch over the parent.
        low[axis] = high[axis] = Reversed() ? 1.0f - n : n;
        handle->anchorMin = low;
        handle->anchorMax = high;
    }
}

void Slider::OnEnable() {
    UpdateVisuals();
}

// The range may be edited by code at any time; the bar follows.
void Slider::LateUpdate() {
    UpdateVisuals();
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
    // The handle travels inside its parent's area; without one, the slider's own.
    const RectTransform* area = nullptr;
    if (handleRect) area = handleRect->parentRect();
    if (!area && fillRect) area = fillRect->parentRect();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    const UiRect rect = area->ScreenRect();
    const int axis = Axis();
    const float length = rect.size()[axis];
    // A collapsed area leaves the value as it was, since no fraction can be taken from it.
    if (!(length > 0)) return;
    // A press at pixel 150 in an area from 100 to 300 gives 0.25, or 0.75 when reversed. Presses
    // beyond the ends count as the ends.
    float fraction = std::clamp((eventData.position[axis] - rect.min[axis]) / length, 0.0f, 1.0f);
    if (Reversed()) fraction = 1.0f - fraction;
    SetNormalizedValue(fraction);
}

void Slider::OnPointerDown(const PointerEventData& eventData) {
    // The base class selects the slider first, so it is already selected when value listeners run.
    Selectable::OnPointerDown(eventData);
    if (IsInteractable()) SetFromPointer(eventData);
}

void Slider::OnDrag(const PointerEventData& eventData) {
    if (IsInteractable()) SetFromPointer(eventData);
}

void Slider::OnMove(const AxisEventData& eventData) {
    if (!IsInteractable()) return;
    // A range of 0 to 5 steps by 0.5.
    const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    SetValue(value() + (eventData.moveDir == MoveDirection::Right ? step : -step));
}

FACILITY_REGISTER(Slider)

}  // namespace engine

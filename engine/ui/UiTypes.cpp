/*
 * Calls StaticType on twelve UI components, from Button to VerticalLayoutGroup, and drops the
 * results, so only the effect of each call counts. The list runs alphabetically, which puts
 * RectTransform ahead of VerticalLayoutGroup, whose Reflect names it as required.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {

void RegisterUiTypes() {
    Button::StaticType();
    Canvas::StaticType();
    CanvasGroup::StaticType();
    Graphic::StaticType();
    Image::StaticType();
    Joystick::StaticType();
    RectTransform::StaticType();
    Selectable::StaticType();
    Slider::StaticType();
    Text::StaticType();
    Toggle::StaticType();
    VerticalLayoutGroup::StaticType();
}

}  // namespace engine

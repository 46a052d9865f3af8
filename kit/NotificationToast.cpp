/*
 * Fades one notification by its age: Initialize records the start time, and Update sets the
 * opacity from FadeAt until the three durations have passed, then destroys the object.
 */
#include "kit/NotificationToast.h"

#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

void NotificationToast::Reflect(engine::Reflector<NotificationToast>& r) {
    r.Field("TextContent", &NotificationToast::TextContent)
        .Field("CanvasGroup", &NotificationToast::CanvasGroup)
        .Field("VisibleDuration", &NotificationToast::VisibleDuration)
        .Field("FadeInDuration", &NotificationToast::FadeInDuration)
        .Field("FadeOutDuration", &NotificationToast::FadeOutDuration);
}

void NotificationToast::Initialize(const std::string& text) {
    if (TextContent) TextContent->text = text;
    m_InitTime = engine::Time::time();
    Initialized = true;
}

float NotificationToast::FadeAt(float age) const {
    // With 0.5 s in, 3 s visible and 2 s out, age 0.25 gives 0.5 and age 4.5 gives 1 - 1 / 2 =
    // 0.5. The strict comparisons skip a phase of length zero, so nothing is divided by it.
    if (age < FadeInDuration) return age / FadeInDuration;
    if (age < FadeInDuration + VisibleDuration) return 1.0f;
    if (age < FadeInDuration + VisibleDuration + FadeOutDuration)
        return 1.0f - (age - FadeInDuration - VisibleDuration) / FadeOutDuration;
    return 0.0f;
}

void NotificationToast::Update() {
    // Until then m_InitTime is 0, and the age would be the whole game time.
    if (!Initialized) return;
    const float age = engine::Time::time() - m_InitTime;
    if (CanvasGroup) CanvasGroup->alpha = FadeAt(age);
    if (age >= FadeInDuration + VisibleDuration + FadeOutDuration) engine::Destroy(gameObject());
}

FACILITY_REGISTER(NotificationToast)

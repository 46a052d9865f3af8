#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Text;
class CanvasGroup;
}  // namespace engine

// One on-screen notification: fades in, stays, fades out in game time, then removes itself.
class NotificationToast : public engine::Component {
    FACILITY_COMPONENT(NotificationToast, engine::Component)

public:
    engine::Ref<engine::Text> TextContent;
    engine::Ref<engine::CanvasGroup> CanvasGroup;  // its opacity is the fade
    float VisibleDuration = 0.0f;
    float FadeInDuration = 0.5f;
    float FadeOutDuration = 2.0f;
    bool Initialized = false;

    // Shows `text` and starts the fade from now.
    void Initialize(const std::string& text);
    // The opacity `age` seconds after Initialize: rising, full, falling, then 0.
    float FadeAt(float age) const;

private:
    void Update() override;

    float m_InitTime = 0.0f;  // game seconds
};

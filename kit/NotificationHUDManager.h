#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Transform;
struct Template;
}  // namespace engine

// The list of short on-screen notifications ("Added to inventory", "No space"), newest on top.
class NotificationHUDManager : public engine::Component {
    FACILITY_COMPONENT(NotificationHUDManager, engine::Component)

public:
    engine::Ref<engine::Transform> NotificationPanel;      // layout container of the toasts
    std::shared_ptr<engine::Template> NotificationPrefab;  // one toast, with a NotificationToast

    // Adds a fading notification showing `text` at the top of the panel.
    void CreateNotification(const std::string& text);
};

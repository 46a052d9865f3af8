/*
 * Turns a line of text into a toast: CreateNotification instantiates the prefab under the panel,
 * moves it to the front and hands the text to its NotificationToast, which runs the fade and
 * removes the object itself. No list of toasts is kept here.
 */
#include "kit/NotificationHUDManager.h"

#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "kit/NotificationToast.h"

void NotificationHUDManager::Reflect(engine::Reflector<NotificationHUDManager>& r) {
    r.Field("NotificationPanel", &NotificationHUDManager::NotificationPanel)
        .Field("NotificationPrefab", &NotificationHUDManager::NotificationPrefab)
        .Method("CreateNotification", &NotificationHUDManager::CreateNotification);
}

void NotificationHUDManager::CreateNotification(const std::string& text) {
    // A missing reference loses the notification, so the log line carries its text.
    if (!NotificationPrefab || !NotificationPanel) {
        engine::Log::Error(gameObject().Path() +
                           ": NotificationHUDManager needs NotificationPanel and "
                           "NotificationPrefab to show \"" +
                           text + "\"");
        return;
    }
    engine::GameObject* toastObject =
        engine::Runtime::Current().Instantiate(*NotificationPrefab, NotificationPanel.get());
    if (!toastObject) return;
    // Newest on top: the panel stacks its children in order.
    toastObject->transform().SetAsFirstSibling();
    // A toast whose Initialize is not called never starts its fade and stays on the panel.
    if (auto* toast = toastObject->GetComponent<NotificationToast>()) toast->Initialize(text);
}

FACILITY_REGISTER(NotificationHUDManager)

/*
 * Looks the key up through the current manager and writes the result to the object's Text; an
 * object without one is left untouched.
 */
#include "game/localization/LocalizedLabel.h"

#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "game/localization/LocalizationManager.h"

void SetLocalizedLabel(engine::GameObject& object, const std::string& key) {
    auto* label = object.GetComponent<engine::Text>();
    if (!label) return;
    const LocalizationManager* manager = LocalizationManager::Instance.get();
    label->text = manager ? manager->GetText(key) : LocalizationManager::kUndefined;
}

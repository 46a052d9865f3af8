#pragma once

#include <string>

namespace engine {
class GameObject;
}

// Writes the current language's text of `key` into the UI text on `object`; "Undefined" when
// the scene has no language manager. Shared by both label components.
void SetLocalizedLabel(engine::GameObject& object, const std::string& key);

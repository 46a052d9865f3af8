#pragma once

#include <string>
#include <variant>

#include "engine/Object.h"

namespace engine {

class GameObject;

// The one optional argument of a message sent by name (and of a content-configured handler).
using Value = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;

inline bool HasValue(const Value& value) {
    return !std::holds_alternative<std::monostate>(value);
}
std::string Describe(const Value& value);

}  // namespace engine

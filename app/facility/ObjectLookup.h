#pragma once

#include <string>

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

// Finds the object a script names: by its path from a scene root ("HUD/Controls/PickupButton"),
// by the end of its path ("Door1/Leaf") or by its name alone ("PickupButton"). A name that fits
// more than one object is an error listing them, so a script never acts on a guess.
struct ObjectLookup {
    engine::GameObject* object = nullptr;
    std::string problem;  // why there is no object; empty when found

    static ObjectLookup Find(engine::Runtime& runtime, const std::string& name);
};

#pragma once

#include <string>

#include "engine/ContentValue.h"

namespace engine {

class GameObject;
class Transform;

// A thing made at run time (a bullet, a waypoint marker): one object description in the scene
// format, in content/templates/. Referenced from fields by its content path.
struct Template {
    std::string path;
    ContentDocument root;  // the object's description

    // A new live instance under `parent` (or at the root), or nullptr with an error logged.
    GameObject* Instantiate(Transform* parent = nullptr) const;
};

// Teaches the asset database to read template files.
void RegisterTemplateLoader();

}  // namespace engine

#pragma once

#include <functional>
#include <string>

// The rules a level's layout must keep for its enemies, ladders, volumes, figures, tags, animators,
// voice recordings and items to work, checked on the loaded scene. Each broken rule is reported once
// through `problem`, naming the object's path and what is wrong.
void CheckLevelInvariants(const std::function<void(const std::string&)>& problem);

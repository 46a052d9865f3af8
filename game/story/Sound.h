#pragma once

#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Reflection.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

// One named sound of the registry: its clip and how it plays. Edited in the scene.
struct Sound {
    std::string name;  // compared exactly
    std::shared_ptr<engine::AudioClip> clip;
    bool loop = false;
    float pitch = 1.0f;   // 0.1 to 3
    float volume = 1.0f;  // 0 to 1
    // Made by the registry when it is created, on its own object; not in the scene.
    engine::Ref<engine::AudioSource> source;

    static void Reflect(engine::Reflector<Sound>& reflector);
};

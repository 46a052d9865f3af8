#pragma once

#include <glm/vec4.hpp>
#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
class Image;
}  // namespace engine

namespace Tarvel::Kestra::HealthAndDamage {

// What a hit looks and sounds like, the same for the player's and the enemies' health.

// The frame after a hit the tint shows `flashColour`; otherwise it fades towards transparent
// black by `flashSpeed` × the frame time. Clears `damaged`. Without an image only the flag clears.
void UpdateDamageFlash(engine::Image* damageImage, bool& damaged, const glm::vec4& flashColour,
                       float flashSpeed);
// A hit plays the health's source, whatever it holds: the hurt sound before the death, the
// death clip after it. Silent unless a death clip is set.
void PlayHurt(engine::AudioSource* source, const std::shared_ptr<engine::AudioClip>& deathAudio);
// The death puts the death clip on the source and plays it.
void PlayDeath(engine::AudioSource* source, const std::shared_ptr<engine::AudioClip>& deathAudio);

}  // namespace Tarvel::Kestra::HealthAndDamage

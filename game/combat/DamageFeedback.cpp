/*
 * Shared hit feedback: a screen flash that fades frame by frame, and the hurt and death sounds.
 */
#include "game/combat/DamageFeedback.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"

namespace Tarvel::Kestra::HealthAndDamage {

void UpdateDamageFlash(engine::Image* damageImage, bool& damaged, const glm::vec4& flashColour,
                       float flashSpeed) {
    if (damageImage) {
        if (damaged) {
            damageImage->color = flashColour;
        } else {
            // At speed 5 and a 0.02 s frame t is 0.1, so an alpha of 0.5 drops to 0.45; the clamp
            // stops a long frame from overshooting zero.
            const float t =
                std::clamp(flashSpeed * engine::Runtime::Current().time().deltaTime, 0.0f, 1.0f);
            damageImage->color = glm::mix(damageImage->color, glm::vec4(0.0f), t);
        }
    }
    damaged = false;
}

void PlayHurt(engine::AudioSource* source, const std::shared_ptr<engine::AudioClip>& deathAudio) {
    // deathAudio is only a condition here; what plays is the clip the source already holds.
    if (deathAudio && source) source->Play();
}

void PlayDeath(engine::AudioSource* source, const std::shared_ptr<engine::AudioClip>& deathAudio) {
    if (!deathAudio || !source) return;
    // The source keeps this clip afterwards, so a later PlayHurt on it would play the death sound.
    source->clip = deathAudio;
    source->Play();
}

}  // namespace Tarvel::Kestra::HealthAndDamage

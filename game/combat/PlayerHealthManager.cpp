#include "game/combat/PlayerHealthManager.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

namespace Tarvel::Kestra::HealthAndDamage {

float PlayerHealthManager::startingH = 100.0f;
float PlayerHealthManager::currentPlayerHealth = 0.0f;

void PlayerHealthManager::Reflect(engine::Reflector<PlayerHealthManager>& r) {
    r.Field("startingHealth", &PlayerHealthManager::startingHealth)
        .Field("currentHealth", &PlayerHealthManager::currentHealth)
        .Field("healthSlider", &PlayerHealthManager::healthSlider)
        .Field("damageImage", &PlayerHealthManager::damageImage)
        .Field("deathAudio", &PlayerHealthManager::deathAudio)
        .Field("flashSpeed", &PlayerHealthManager::flashSpeed)
        .Field("flashColour", &PlayerHealthManager::flashColour)
        .Method("PlayerTakeDamage", &PlayerHealthManager::PlayerTakeDamage);
}

void PlayerHealthManager::Awake() {
    playerAudio = GetComponent<engine::AudioSource>();
    currentPlayerHealth = startingHealth;
    startingH = startingHealth;
    if (healthSlider) healthSlider->SetValue(currentPlayerHealth);
}

void PlayerHealthManager::PlayerTakeDamage(float amount) {
    damaged = true;
    currentPlayerHealth -= amount;
    if (healthSlider) healthSlider->SetValue(currentPlayerHealth);
    // Whatever the source holds: the hurt sound before the death, the death clip after it.
    if (deathAudio && playerAudio) playerAudio->Play();
    if (currentPlayerHealth <= 0 && !isDead) Die();
}

void PlayerHealthManager::ResetHealth() {
    currentPlayerHealth = startingH;
}

void PlayerHealthManager::Die() {
    isDead = true;
    if (!deathAudio || !playerAudio) return;
    playerAudio->clip = deathAudio;
    playerAudio->Play();
}

void PlayerHealthManager::Update() {
    if (damageImage) {
        if (damaged) {
            damageImage->color = flashColour;
        } else {
            const float t =
                std::clamp(flashSpeed * engine::Runtime::Current().time().deltaTime, 0.0f, 1.0f);
            damageImage->color = glm::mix(damageImage->color, glm::vec4(0.0f), t);
        }
    }
    damaged = false;
    currentHealth = currentPlayerHealth;
}

}  // namespace Tarvel::Kestra::HealthAndDamage

FACILITY_REGISTER(Tarvel::Kestra::HealthAndDamage::PlayerHealthManager)

/*
 * Applies hits to a static health value, while the death flag, the damage flag and the sound
 * source belong to each object. TakeDamage changes the value, slider and sounds at once. The flash
 * and the reflected copy of the health wait for the next Update.
 */
#include "game/combat/EnemyHealthManager.h"

#include "engine/Register.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/combat/DamageFeedback.h"

namespace Tarvel::Kestra::HealthAndDamage {

float EnemyHealthManager::startingH = 100.0f;
float EnemyHealthManager::currentEnemyHealth = 0.0f;

void EnemyHealthManager::Reflect(engine::Reflector<EnemyHealthManager>& r) {
    r.Field("startingHealth", &EnemyHealthManager::startingHealth)
        .Field("currentHealth", &EnemyHealthManager::currentHealth)
        .Field("healthSlider", &EnemyHealthManager::healthSlider)
        .Field("damageImage", &EnemyHealthManager::damageImage)
        .Field("deathAudio", &EnemyHealthManager::deathAudio)
        .Field("flashSpeed", &EnemyHealthManager::flashSpeed)
        .Field("flashColour", &EnemyHealthManager::flashColour)
        .Method("TakeDamage", &EnemyHealthManager::TakeDamage);
}

void EnemyHealthManager::Awake() {
    playerAudio = GetComponent<engine::AudioSource>();
    currentEnemyHealth = startingHealth;
    startingH = startingHealth;
}

void EnemyHealthManager::TakeDamage(float amount) {
    damaged = true;
    currentEnemyHealth -= amount;
    if (healthSlider) healthSlider->SetValue(currentEnemyHealth);
    PlayHurt(playerAudio.get(), deathAudio);
    // From 100, hits of 40 leave 60, 20 and -20, so the third one kills. The value is not clamped,
    // and isDead keeps further hits from repeating the death.
    if (currentEnemyHealth <= 0 && !isDead) Die();
}

void EnemyHealthManager::Die() {
    isDead = true;
    PlayDeath(playerAudio.get(), deathAudio);
}

void EnemyHealthManager::Update() {
    UpdateDamageFlash(damageImage.get(), damaged, flashColour, flashSpeed);
    currentHealth = currentEnemyHealth;
}

}  // namespace Tarvel::Kestra::HealthAndDamage

FACILITY_REGISTER(Tarvel::Kestra::HealthAndDamage::EnemyHealthManager)

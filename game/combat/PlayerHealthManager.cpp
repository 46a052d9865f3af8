#include "game/combat/PlayerHealthManager.h"

#include "engine/Register.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/combat/DamageFeedback.h"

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
    PlayHurt(playerAudio.get(), deathAudio);
    if (currentPlayerHealth <= 0 && !isDead) Die();
}

void PlayerHealthManager::ResetHealth() {
    currentPlayerHealth = startingH;
}

void PlayerHealthManager::Die() {
    isDead = true;
    PlayDeath(playerAudio.get(), deathAudio);
}

void PlayerHealthManager::Update() {
    UpdateDamageFlash(damageImage.get(), damaged, flashColour, flashSpeed);
    currentHealth = currentPlayerHealth;
}

}  // namespace Tarvel::Kestra::HealthAndDamage

FACILITY_REGISTER(Tarvel::Kestra::HealthAndDamage::PlayerHealthManager)

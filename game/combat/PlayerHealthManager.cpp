/*
 * Keeps the player's health in a static value, with the death, flash and slider state held by each
 * manager. A strike updates the value, slider and sounds at once, while the flash and the
 * reflected copy wait for the next Update. ResetHealth writes only the static value and relies on
 * Update to bring the slider into line.
 */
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
    // Must follow the assignment of the health, so the slider starts at the full value.
    ShowHealth();
}

void PlayerHealthManager::PlayerTakeDamage(float amount) {
    damaged = true;
    currentPlayerHealth -= amount;
    ShowHealth();
    PlayHurt(playerAudio.get(), deathAudio);
    // A strike of 25 at 10 health leaves -15 and kills, as does landing exactly on 0; isDead stops
    // a second death.
    if (currentPlayerHealth <= 0 && !isDead) Die();
}

void PlayerHealthManager::ResetHealth() {
    // A static method has no object to read startingHealth from, hence the static copy made in
    // Awake.
    currentPlayerHealth = startingH;
}

void PlayerHealthManager::Die() {
    isDead = true;
    PlayDeath(playerAudio.get(), deathAudio);
}

void PlayerHealthManager::ShowHealth() {
    if (!healthSlider) return;
    healthSlider->SetValue(currentPlayerHealth);
    shownHealth = currentPlayerHealth;
}

void PlayerHealthManager::Update() {
    UpdateDamageFlash(damageImage.get(), damaged, flashColour, flashSpeed);
    // The enemies restore the shared health through the static ResetHealth, which cannot reach
    // the slider; without this the bar would stay empty over a full health.
    if (currentPlayerHealth != shownHealth) ShowHealth();
    currentHealth = currentPlayerHealth;
}

}  // namespace Tarvel::Kestra::HealthAndDamage

FACILITY_REGISTER(Tarvel::Kestra::HealthAndDamage::PlayerHealthManager)

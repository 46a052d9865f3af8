#pragma once

#include <glm/vec4.hpp>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
class Image;
class Slider;
}  // namespace engine

namespace Tarvel::Kestra::HealthAndDamage {

// The player's health as the enemies see it: their strikes arrive as "PlayerTakeDamage",
// lower one shared value, move the slider, flash the screen and play sounds. Dies once.
// Separate from the kit's Health, which ends the player's life.
class PlayerHealthManager : public engine::Component {
    FACILITY_COMPONENT(PlayerHealthManager, engine::Component)

public:
    float startingHealth = 100.0f;
    static float startingH;  // the starting health of the manager created last
    // The player's health, shared by every manager and read by every enemy; never clamped.
    static float currentPlayerHealth;
    float currentHealth = 100.0f;  // mirror of currentPlayerHealth, refreshed each frame
    engine::Ref<engine::Slider> healthSlider;
    engine::Ref<engine::Image> damageImage;
    std::shared_ptr<engine::AudioClip> deathAudio;
    float flashSpeed = 5.0f;
    glm::vec4 flashColour{1.0f, 0.0f, 0.0f, 0.1f};

    // Lowers the shared health by `amount`, shows it, plays the player's source when a death
    // sound is set, and dies the first time the health reaches zero.
    void PlayerTakeDamage(float amount);
    // Back to the starting health; a manager that died stays dead.
    static void ResetHealth();

    bool IsDead() const { return isDead; }

private:
    void Awake() override;
    // Flashes the damage tint after a hit and fades it otherwise; mirrors the health.
    void Update() override;
    void Die();
    void ShowHealth();

    engine::Ref<engine::AudioSource> playerAudio;
    bool isDead = false;
    bool damaged = false;
    float shownHealth = 0.0f;  // what the slider was last given
};

}  // namespace Tarvel::Kestra::HealthAndDamage

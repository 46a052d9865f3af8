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

// An enemy's health against the player's bullets: one value shared by every enemy, lowered by
// each hit, with the player's flash and sounds. Each enemy dies once, on the first hit it takes
// while the shared value is at or below zero. The enemy's behaviour keeps a health of its own.
class EnemyHealthManager : public engine::Component {
    FACILITY_COMPONENT(EnemyHealthManager, engine::Component)

public:
    float startingHealth = 100.0f;
    static float startingH;  // the starting health of the manager created last
    // Every enemy's health at once; each creation resets it to that enemy's starting health.
    static float currentEnemyHealth;
    float currentHealth = 0.0f;  // mirror of currentEnemyHealth, refreshed each frame
    engine::Ref<engine::Slider> healthSlider;
    engine::Ref<engine::Image> damageImage;
    std::shared_ptr<engine::AudioClip> deathAudio;
    float flashSpeed = 5.0f;
    glm::vec4 flashColour{1.0f, 0.0f, 0.0f, 0.1f};

    // Lowers the shared health by `amount`, shows it on the slider, plays this enemy's source
    // when a death clip is set, and dies if the shared health is at or below zero.
    void TakeDamage(float amount);

    bool IsDead() const { return isDead; }

private:
    void Awake() override;
    // Flashes the tint after a hit and fades it otherwise; mirrors the shared health.
    void Update() override;
    // Plays the death clip; nothing else of the enemy changes.
    void Die();

    engine::Ref<engine::AudioSource> playerAudio;
    bool isDead = false;
    bool damaged = false;
};

}  // namespace Tarvel::Kestra::HealthAndDamage

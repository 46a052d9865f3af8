#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "kit/Delegate.h"

namespace engine {
class GameObject;
}

// The health that ends the player's life: monsters' bodies and falling below the kill height
// take it. It dies once; the die notifications never fire a second time.
class Health : public engine::Component {
    FACILITY_COMPONENT(Health, engine::Component)

public:
    using OnDieDelegate = std::function<void()>;

    // The Health created last.
    static engine::Ref<Health> Instance;

    float MaxHealth = 10.0f;
    float CriticalHealthRatio = 0.3f;
    bool Invincible = false;  // damage is ignored while set; Kill still kills

    Delegate<float, engine::GameObject*> OnDamaged;  // amount lost, source (may be null)
    Delegate<float> OnHealed;                        // amount gained
    Delegate<> OnDie;                                // the kit's own death notification
    Delegate<> OnDieEvent;                           // death notification for game code

    float CurrentHealth() const { return currentHealth; }
    bool IsDead() const { return m_IsDead; }

    // Lowers the health by `damage` within [0, MaxHealth] unless invincible, then checks death.
    void TakeDamage(float damage, engine::GameObject* damageSource);
    void Heal(float healAmount);
    // Empties the health and dies, invincible or not.
    void Kill();
    float GetRatio() const { return currentHealth / MaxHealth; }
    bool IsCritical() const { return GetRatio() <= CriticalHealthRatio; }
    bool CanPickup() const { return currentHealth < MaxHealth; }

private:
    void Awake() override;
    void Start() override;
    void HandleDeath();
    float ClampHealth(float value) const;

    float currentHealth = 10.0f;
    bool m_IsDead = false;
};

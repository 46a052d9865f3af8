/*
 * Keeps one health value between 0 and MaxHealth and tells listeners what changed. TakeDamage and
 * Kill both end in HandleDeath, which alone sets m_IsDead; Heal does not clear it, so a dead
 * Health stays dead.
 */
#include "kit/Health.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Register.h"

engine::Ref<Health> Health::Instance;

float Health::ClampHealth(float value) const {
    // max after min, so a negative MaxHealth from content still gives 0, not undefined.
    return std::max(0.0f, std::min(value, MaxHealth));
}

void Health::Reflect(engine::Reflector<Health>& r) {
    r.Field("MaxHealth", &Health::MaxHealth)
        .Field("CriticalHealthRatio", &Health::CriticalHealthRatio)
        .Field("Invincible", &Health::Invincible)
        .Method("Kill", &Health::Kill)
        .Method("Heal", &Health::Heal);
}

void Health::Awake() {
    Instance = this;
    currentHealth = MaxHealth;
}

void Health::Start() {
    // Fills up again, undoing any damage taken since Awake.
    currentHealth = MaxHealth;
}

void Health::TakeDamage(float damage, engine::GameObject* damageSource) {
    if (Invincible) return;
    const float before = currentHealth;
    currentHealth = ClampHealth(currentHealth - damage);
    // Measured after clamping: 5 damage at health 3 reports 3, and a hit at 0 reports nothing.
    const float lost = before - currentHealth;
    if (lost > 0) OnDamaged.Invoke(lost, damageSource);
    HandleDeath();
}

void Health::Heal(float healAmount) {
    const float before = currentHealth;
    currentHealth = ClampHealth(currentHealth + healAmount);
    const float gained = currentHealth - before;
    if (gained > 0) OnHealed.Invoke(gained);
}

void Health::Kill() {
    currentHealth = 0;
    OnDamaged.Invoke(MaxHealth, nullptr);
    HandleDeath();
}

void Health::HandleDeath() {
    if (m_IsDead) return;
    if (currentHealth > 0) return;
    engine::Log::Info("deades");
    // Set before the notifications, so a handler that deals more damage cannot fire them again.
    // OnDieEvent's handlers run ahead of OnDie's.
    m_IsDead = true;
    OnDieEvent.Invoke();
    OnDie.Invoke();
}

FACILITY_REGISTER(Health)

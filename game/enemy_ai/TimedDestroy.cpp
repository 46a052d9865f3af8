/*
 * Copies the shared lifetime on waking and schedules the object's destruction on start, so a later
 * change of the shared value leaves this item's delay alone.
 */
#include "game/enemy_ai/TimedDestroy.h"

#include "engine/Register.h"
#include "engine/Runtime.h"
#include "game/enemy_ai/AIData.h"

namespace Tarvel::Kestra::Enemy {

void TimedDestroy::Reflect(engine::Reflector<TimedDestroy>&) {}

void TimedDestroy::Awake() {
    _delay = AIData::delayB4Destroy;
}

void TimedDestroy::Start() {
    engine::Runtime::Current().Destroy(gameObject(), _delay);
}

}  // namespace Tarvel::Kestra::Enemy

FACILITY_REGISTER(Tarvel::Kestra::Enemy::TimedDestroy)

#pragma once

#include "engine/Component.h"

namespace Tarvel::Kestra::Enemy {

// Put on each item a dead enemy leaves behind: removes the item after the lifetime the
// agents last published (AIData::delayB4Destroy), in game time.
class TimedDestroy : public engine::Component {
    FACILITY_COMPONENT(TimedDestroy, engine::Component)

private:
    void Awake() override;
    void Start() override;

    float _delay = 0.0f;
};

}  // namespace Tarvel::Kestra::Enemy

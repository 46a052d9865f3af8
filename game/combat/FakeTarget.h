#pragma once

#include "engine/Component.h"

// A decoy that holds the story monster only while the player stays crouched: the first frame
// the player stands it disappears and the monster turns back to the player.
class FakeTarget : public engine::Component {
    FACILITY_COMPONENT(FakeTarget, engine::Component)

private:
    void Update() override;
};

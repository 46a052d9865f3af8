#include "game/facility/crane.h"

#include "engine/Register.h"
#include "game/story/AudioManager2.h"

void crane::Crane1() {
    if (AudioManager2::Instance) AudioManager2::Instance->Play("kran1");
}

void crane::Crane2() {
    if (AudioManager2::Instance) AudioManager2::Instance->Play("kran2");
}

void crane::Reflect(engine::Reflector<crane>& r) {
    r.Method("Crane1", &crane::Crane1).Method("Crane2", &crane::Crane2);
}

FACILITY_REGISTER(crane)

/*
 * Drives touches and keys from one random generator, a frame per Step call. Fingers and held keys
 * each carry a countdown and are let go when it runs out. How many numbers are drawn depends on
 * what is down and what the screen shows, so adding or reordering a draw changes the rest of a run
 * for the same seed.
 */
#include "Monkey.h"

#include <algorithm>
#include <iterator>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ScriptedInput.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace {

// What a player's hands do on a phone with a keyboard beside it: walk, look, use, the
// inventory, crouch, pause, save and return, fire, the debug overlay.
constexpr engine::KeyCode kKeys[] = {
    engine::KeyCode::W,           engine::KeyCode::A,          engine::KeyCode::S,
    engine::KeyCode::D,           engine::KeyCode::UpArrow,    engine::KeyCode::DownArrow,
    engine::KeyCode::LeftArrow,   engine::KeyCode::RightArrow, engine::KeyCode::E,
    engine::KeyCode::I,           engine::KeyCode::F,          engine::KeyCode::Space,
    engine::KeyCode::R,           engine::KeyCode::Escape,     engine::KeyCode::Return,
    engine::KeyCode::LeftControl, engine::KeyCode::F3};

}  // namespace

Monkey::Monkey(unsigned seed, int frames, std::vector<std::string> avoidNames)
    : random(seed), framesLeft(frames), avoid(std::move(avoidNames)) {}

// Climbs from the widget hit to its ancestors, so a label inside an avoided button counts as the
// button. A point with no widget is allowed.
bool Monkey::Avoided(glm::vec2 point) const {
    const engine::Graphic* hit = engine::EventSystem::current().Raycast(point);
    for (const engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (std::find(avoid.begin(), avoid.end(), t->gameObject().name) != avoid.end()) return true;
    return false;
}

bool Monkey::Step(engine::ScriptedInput& input) {
    // With 3 frames, three calls return true and the fourth releases everything.
    if (framesLeft-- <= 0) {
        Release(input);
        return false;
    }
    const glm::vec2 screen = engine::Screen::size();
    for (int id = 0; id < kFingers; ++id) {
        Finger& f = fingers[id];
        if (f.down) {
            // A finger given 1 frame lifts on the next Step, which makes a tap; one given 5 moves
            // four times and lifts on the fifth.
            if (--f.framesLeft <= 0) {
                input.TouchEnd(id);
                f.down = false;
                continue;
            }
            f.at = glm::clamp(f.at + f.velocity, glm::vec2(0.0f), screen - 1.0f);
            if (Chance(0.05f)) f.velocity = {Uniform(-30, 30), Uniform(-30, 30)};
            input.TouchMove(id, f.at);
        } else if (Chance(0.03f)) {
            const glm::vec2 at(Uniform(0, screen.x - 1), Uniform(0, screen.y - 1));
            // Only the landing point is tested; a drag may still cross an avoided widget.
            if (Avoided(at)) continue;
            f = {true, at,
                 Chance(0.5f) ? glm::vec2(0.0f) : glm::vec2(Uniform(-20, 20), Uniform(-20, 20)),
                 Chance(0.5f) ? 1 : static_cast<int>(Uniform(2, 120))};
            input.TouchBegin(id, at);
        }
    }
    for (auto it = held.begin(); it != held.end();) {
        if (--it->second <= 0) {
            input.Release(it->first);
            it = held.erase(it);
        } else {
            ++it;
        }
    }
    if (Chance(0.04f)) {
        const engine::KeyCode key =
            kKeys[static_cast<size_t>(Uniform(0, static_cast<float>(std::size(kKeys)) - 0.01f))];
        if (Chance(0.5f)) {
            input.Tap(key);
        } else if (std::none_of(held.begin(), held.end(),
                                [key](const auto& h) { return h.first == key; })) {
            input.Hold(key);
            held.emplace_back(key, static_cast<int>(Uniform(2, 90)));
        }
    }
    return true;
}

// Clearing the records as it goes means a repeated call sends nothing more.
void Monkey::Release(engine::ScriptedInput& input) {
    for (int id = 0; id < kFingers; ++id)
        if (fingers[id].down) {
            input.TouchEnd(id);
            fingers[id].down = false;
        }
    for (const auto& [key, frames] : held) input.Release(key);
    held.clear();
}

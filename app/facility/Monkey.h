#pragma once

#include <glm/vec2.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/Input.h"

namespace engine {
class ScriptedInput;
}

// Random input for soak runs: fingers put down anywhere on the screen, dragged and lifted, and
// keys tapped and held, all from a seed so that a run can be repeated exactly. A finger is not
// put down where the top-most widget is one of `avoid` (or inside one): a button that would end
// the run early.
class Monkey {
public:
    Monkey(unsigned seed, int frames, std::vector<std::string> avoid);

    // The input of one more frame; false once its frames are done, with every finger lifted and
    // every key let go.
    bool Step(engine::ScriptedInput& input);
    // Lets go of everything now.
    void Release(engine::ScriptedInput& input);

    static constexpr int kFingers = 3;

private:
    struct Finger {
        bool down = false;
        glm::vec2 at{0.0f};
        glm::vec2 velocity{0.0f};  // pixels a frame
        int framesLeft = 0;
    };
    bool Avoided(glm::vec2 point) const;
    float Uniform(float low, float high) {
        return std::uniform_real_distribution(low, high)(random);
    }
    bool Chance(float p) { return Uniform(0.0f, 1.0f) < p; }

    std::mt19937 random;
    int framesLeft;
    std::vector<std::string> avoid;
    Finger fingers[kFingers];
    std::vector<std::pair<engine::KeyCode, int>> held;  // key, frames left
};

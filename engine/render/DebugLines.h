#pragma once

#include <cstddef>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "engine/Service.h"

namespace engine {

// Lines over the 3D view for one frame, for debugging views: unlit, one pixel wide, hidden
// where the level is in front of them. Add them during the frame's updates; every camera draws
// them that frame, and they are gone when the next frame starts.
class DebugLines : public Service {
public:
    struct Line {
        glm::vec3 from{0.0f};
        glm::vec3 to{0.0f};
        glm::vec4 colour{1.0f};
    };

    // Lines beyond this many in one frame are dropped (a debugging view gone wrong must not
    // eat the memory), with one warning.
    static constexpr size_t kMaxLines = 65536;

    static DebugLines& Get();

    void Add(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour);
    const std::vector<Line>& Lines() const { return lines; }

    void OnFrameStart() override { lines.clear(); }

private:
    std::vector<Line> lines;
    bool warned = false;
};

}  // namespace engine

#pragma once

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

namespace engine {

class Mesh;

// An axis-aligned box in some object's own space.
struct Box {
    glm::vec3 low{0.0f};
    glm::vec3 high{0.0f};
};

// The box that the run of `count` indices from `first` of the mesh's triangles is the whole
// surface of (every triangle on one of its sides, the sides covered once), or nullopt: such a
// run is solid and fills its box, so it can close off the view behind it.
std::optional<Box> SolidBoxOf(const Mesh& mesh, uint32_t first, uint32_t count);

// A coarse picture, drawn on the processor before a view's draws, of where solid boxes (walls,
// floors, doors) close off the view and how far away, so a draw that lies wholly behind them
// need not be sent at all. Conservative: a pixel is closed only where one box covers it whole,
// and at the farthest its surface is there; what it cannot tell stays open.
class OcclusionBuffer {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 90;

    // Starts a view with nothing closed off. A projection that is not a perspective one (with
    // the camera looking along -Z) closes nothing.
    void Begin(const glm::mat4& view, const glm::mat4& projection);
    // Closes off what the solid box `box`, carried by `model`, hides.
    void AddBox(const Box& box, const glm::mat4& model);
    // Whether all of `box` carried by `model` lies behind what was added (false for a box that
    // reaches the near plane or leaves the screen).
    bool Hides(const Box& box, const glm::mat4& model) const;

private:
    std::array<glm::vec3, 8> ViewCorners(const Box& box, const glm::mat4& model) const;

    bool active = false;
    glm::mat4 view{1.0f};
    float scaleX = 1, scaleY = 1;  // the projection's x and y scale
    float shiftX = 0, shiftY = 0;  // and its off-centre shift
    float nearDepth = 0;
    // Per pixel, rows from the bottom: a lower bound of 1 / depth of the surface that closes it
    // off (0: open).
    std::vector<float> closedInverseDepth;
};

}  // namespace engine

#pragma once

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <vector>

namespace engine {

class Mesh;

// An axis-aligned box in some object's own space.
struct Box {
    glm::vec3 low{0.0f};
    glm::vec3 high{0.0f};
};

// The boxes among the separate parts of the run of `count` indices from `first` of the mesh's
// triangles: a part (triangles joined by shared corners) that is the whole surface of a box,
// every triangle on one of its sides wound outward and the sides covered once, is solid and
// fills its box, so it can close off the view behind it. A model's panels, boards and beams.
std::vector<Box> SolidBoxesOf(const Mesh& mesh, uint32_t first, uint32_t count);

// A coarse picture, drawn on the processor before a view's draws, of where solid boxes (walls,
// floors, doors) close off the view and how far away, so a draw that lies wholly behind them
// need not be sent at all. A pixel is closed where boxes cover all of its 4 x 4 sample points
// (one box, or several together), at the farthest their surfaces are in it; what it cannot tell
// stays open. Only a slit narrower than the samples' spacing (two pixels of a 1280 x 720 view)
// may be taken for closed.
class OcclusionBuffer {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 90;
    static constexpr int kSamples = 4;  // across and down a pixel
    static_assert(kSamples * kSamples == 16, "a pixel's samples are the bits of a uint16_t");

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
    struct Pixel {
        // A lower bound of 1 / depth of the surface that closes it off (0: open).
        float closed = 0;
        // The samples covered by boxes that do not cover it whole, and the farthest of them.
        uint16_t part = 0;
        float partInverseDepth = std::numeric_limits<float>::infinity();
    };
    static constexpr uint16_t kAllSamples = 0xffff;
    // Parts of boxes more than a tenth nearer than the others in a pixel are taken alone.
    static constexpr float kMuchNearer = 1.1f;
    static void Close(Pixel& pixel, uint16_t mask, float inverseDepth);

    std::vector<Pixel> pixels;  // rows from the bottom
};

}  // namespace engine

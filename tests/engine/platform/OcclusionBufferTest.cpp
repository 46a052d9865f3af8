// What solid boxes close off of a view, drawn on the processor to skip draws hidden behind them.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Mesh.h"
#include "engine/platform/DrawList.h"
#include "engine/platform/OcclusionBuffer.h"
#include "engine/platform/QuadGrid.h"

namespace engine {
namespace {

// Checks two things together: that OcclusionBuffer reports a box hidden only when solid boxes in
// front cover it, and that SolidBoxesOf finds which parts of a mesh may serve as such boxes. The
// view tests place the same unit cube with different matrices, as occluder and as tested object.
// Each follows the buffer's order of calls: Begin with a view and projection, AddBox for the
// occluders, then Hides. The mesh test needs no camera and works on runs of triangle indices.
const Box kUnit{glm::vec3(-0.5f), glm::vec3(0.5f)};

// The matrix scales first, then turns about Y, then moves, so size is measured along the box's own
// axes and position is its centre.
glm::mat4 Placed(const glm::vec3& position, const glm::vec3& size, float yawDegrees = 0) {
    return glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), position),
                                  glm::radians(yawDegrees), glm::vec3(0, 1, 0)),
                      size);
}

// A viewer at eye height looking along +Z (the runtime's forward).
CameraDraw Viewer(const glm::vec3& position = {0, 1.6f, 0}, float yawDegrees = 0) {
    // The near plane at 0.05 matters to the cases where a box touches or surrounds the eye.
    return MakeCamera(position,
                      glm::rotate(glm::mat4(1.0f), glm::radians(yawDegrees), glm::vec3(0, 1, 0)),
                      60, 16.0f / 9.0f, 0.05f, 120);
}

TEST(OcclusionBufferTest, WhatSolidBoxesHideOfAView) {
    struct Placement {
        glm::vec3 position, size;
        float yaw = 0;
    };
    struct Case {
        const char* what;
        std::vector<Placement> occluders;
        Placement tested;
        bool hidden;
        // Cases that leave the camera out get the viewer at the origin looking along +Z.
        CameraDraw camera = Viewer();
    };
    // Spans x -6 to 6 and y 0 to 3.6, with its front face at z 9.8. From the eye its end lies at a
    // slope of 6 / 9.8 = 0.61. The crate at x 7 reaches at most 7.5 / 13.5 = 0.56 and is hidden;
    // the one at x 9 reaches 9.5 / 13.5 = 0.70 and shows.
    const Placement wall{{0, 1.8f, 10}, {12, 3.6f, 0.4f}};
    // Runs from z -20 to 40 with its top at y 0, so part of it lies behind the eye, and the part
    // in front must still hide the room below.
    const Placement floor{{0, -0.1f, 10}, {12, 0.2f, 60}};  // reaches behind the viewer
    const std::vector<Case> cases = {
        {"a crate behind a wall", {wall}, {{1, 0.5f, 14}, {1, 1, 1}}, true},
        {"a crate in front of the wall", {wall}, {{1, 0.5f, 6}, {1, 1, 1}}, false},
        {"a crate just past the wall's end", {wall}, {{9, 0.5f, 14}, {1, 1, 1}}, false},
        {"a crate just inside the wall's end", {wall}, {{7, 0.5f, 14}, {1, 1, 1}}, true},
        {"a crate taller than the wall", {wall}, {{0, 3, 14}, {1, 3, 1}}, false},
        {"the wall itself", {wall}, wall, false},
        {"a crate beyond a turned wall",
         {{{0, 1.8f, 10}, {12, 3.6f, 0.4f}, 30}},
         {{0, 0.5f, 16}, {1, 1, 1}},
         true},
        {"a room under the floor", {floor}, {{0, -5, 20}, {4, 3, 4}}, true},
        {"a crate on the floor", {floor}, {{0, 0.5f, 20}, {1, 1, 1}}, false},
        {"a crate seen through a doorway",
         {{{-3.5f, 1.8f, 10}, {5, 3.6f, 0.4f}}, {{3.5f, 1.8f, 10}, {5, 3.6f, 0.4f}}},
         {{0, 0.5f, 16}, {1, 1, 1}},
         false},
        {"a crate behind two walls that overlap",
         {{{-3, 1.8f, 10}, {6.5f, 3.6f, 0.4f}}, {{3, 1.8f, 10.2f}, {6.5f, 3.6f, 0.4f}}},
         {{0.5f, 0.5f, 16}, {0.5f, 1, 0.5f}},
         true},
        {"a crate behind two walls that meet",
         {{{-3, 1.8f, 10}, {6, 3.6f, 0.4f}}, {{3, 1.8f, 10}, {6, 3.6f, 0.4f}}},
         {{0.1f, 0.5f, 16}, {0.5f, 1, 0.5f}},
         true},
        {"a crate seen through a slit between two walls",
         {{{-3.05f, 1.8f, 10}, {6, 3.6f, 0.4f}}, {{3.05f, 1.8f, 10}, {6, 3.6f, 0.4f}}},
         {{0, 0.5f, 16}, {0.5f, 1, 0.5f}},
         false},
        {"a crate behind the viewer", {wall}, {{0, 0.5f, -5}, {1, 1, 1}}, false},
        {"a crate that reaches the near plane", {wall}, {{0, 1.6f, 0}, {1, 1, 1}}, false},
        {"a crate behind a wall the viewer stands in",
         {{{0, 1.8f, 0}, {12, 3.6f, 1}}},
         {{0, 0.5f, 6}, {1, 1, 1}},
         false},
        {"a crate behind a wall, looking the other way",
         {wall},
         {{1, 0.5f, 14}, {1, 1, 1}},
         false,
         Viewer({0, 1.6f, 20}, 180)},
        {"a crate before a wall, looking the other way",
         {wall},
         {{1, 0.5f, 4}, {1, 1, 1}},
         true,
         Viewer({0, 1.6f, 20}, 180)},
    };
    // A new buffer per case keeps one case's occluders out of the next. Hides answers only whether
    // occluders cover the box, so a crate behind the viewer is expected to give false although it
    // is out of view.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OcclusionBuffer buffer;
        buffer.Begin(c.camera.view, c.camera.projection);
        for (const Placement& o : c.occluders)
            buffer.AddBox(kUnit, Placed(o.position, o.size, o.yaw));
        EXPECT_EQ(buffer.Hides(kUnit, Placed(c.tested.position, c.tested.size, c.tested.yaw)),
                  c.hidden);
    }
}

TEST(OcclusionBufferTest, OnlyAPerspectiveViewClosesAnythingOff) {
    const CameraDraw camera = Viewer();
    const glm::mat4 wall = Placed({0, 1.8f, 10}, {12, 3.6f, 0.4f});
    const glm::mat4 crate = Placed({0, 0.5f, 14}, {1, 1, 1});
    OcclusionBuffer buffer;
    // With an orthographic projection the same wall hides nothing, though the crate stands
    // straight behind it.
    buffer.Begin(camera.view, glm::ortho(-8.0f, 8.0f, -4.5f, 4.5f, 0.05f, 120.0f));
    buffer.AddBox(kUnit, wall);
    EXPECT_FALSE(buffer.Hides(kUnit, crate));
    // Begin forgets what the last view closed off.
    buffer.Begin(camera.view, camera.projection);
    buffer.AddBox(kUnit, wall);
    EXPECT_TRUE(buffer.Hides(kUnit, crate));
    // No box is added after this Begin, so a true answer could only come from the wall of the
    // previous view.
    buffer.Begin(camera.view, camera.projection);
    EXPECT_FALSE(buffer.Hides(kUnit, crate));
}

TEST(OcclusionBufferTest, ThePartsOfARunThatAreWholeBoxesAreSolid) {
    const Mesh cube = MakePrimitiveMesh(PrimitiveType::Cube);
    // The triangles array holds vertex indices, three to a triangle, and the runs given to
    // SolidBoxesOf are a first index and a number of indices.
    const auto count = static_cast<uint32_t>(cube.triangles.size());
    const std::vector<Box> boxes = SolidBoxesOf(cube, 0, count);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].low, glm::vec3(-0.5f));
    EXPECT_EQ(boxes[0].high, glm::vec3(0.5f));

    // Cut into cells it is still the same box.
    const auto cells = SubdivideQuads(cube, {11, 0.2f, 54}, 1);
    // Cutting the sides into cells gives many more triangles, but they must still be recognised as
    // one closed box.
    ASSERT_TRUE(cells);
    EXPECT_EQ(
        SolidBoxesOf(cells->mesh, 0, static_cast<uint32_t>(cells->mesh.triangles.size())).size(),
        1u);

    // A model of parts: a cube, a sphere and a second cube apart from the first; runs of it.
    auto add = [](Mesh& to, const Mesh& part, const glm::vec3& offset) {
        // Taken before the part's vertices are appended, so that its indices, which start at 0,
        // point at its own vertices in the joined mesh.
        const auto base = static_cast<uint32_t>(to.vertices.size());
        for (const glm::vec3& v : part.vertices) to.vertices.push_back(v + offset);
        to.normals.insert(to.normals.end(), part.normals.begin(), part.normals.end());
        for (const uint32_t i : part.triangles) to.triangles.push_back(base + i);
    };
    const Mesh sphere = MakePrimitiveMesh(PrimitiveType::Sphere);
    Mesh model;
    add(model, cube, {0, 0, 0});
    add(model, sphere, {0, 2, 0});
    add(model, cube, {3, 0, 0});
    const auto all = static_cast<uint32_t>(model.triangles.size());
    const std::vector<Box> parts = SolidBoxesOf(model, 0, all);
    ASSERT_EQ(parts.size(), 2u) << "the two cubes, not the sphere";
    // Adding the two low corners makes the check independent of the order of the boxes: (-0.5,
    // -0.5, -0.5) + (2.5, -0.5, -0.5) = (2, -1, -1).
    EXPECT_EQ(parts[0].low + parts[1].low, glm::vec3(2, -1, -1));
    // The second cube was added last, so its indices are the final count entries of the model.
    const std::vector<Box> last = SolidBoxesOf(model, all - count, count);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].low, glm::vec3(2.5f, -0.5f, -0.5f));

    Mesh open = cube;  // a side missing
    // Six indices are the two triangles of one side; without them the box is no longer closed.
    open.triangles.resize(count - 6);
    EXPECT_TRUE(SolidBoxesOf(open, 0, count - 6).empty());
    Mesh doubled = cube;  // a side twice
    doubled.triangles.insert(doubled.triangles.end(), cube.triangles.begin(),
                             cube.triangles.begin() + 6);
    EXPECT_TRUE(SolidBoxesOf(doubled, 0, count + 6).empty());
    Mesh inside = cube;  // a room seen from within
    // Swapping two corners of each triangle reverses its winding, so the sides face inward while
    // the shape stays closed.
    for (uint32_t t = 0; t < count; t += 3) std::swap(inside.triangles[t], inside.triangles[t + 1]);
    EXPECT_TRUE(SolidBoxesOf(inside, 0, count).empty());
    EXPECT_TRUE(SolidBoxesOf(sphere, 0, static_cast<uint32_t>(sphere.triangles.size())).empty());
    // A run that reaches beyond the index array yields no boxes at all, not the cube that its
    // valid part describes.
    EXPECT_TRUE(SolidBoxesOf(cube, 0, count + 3).empty()) << "past the end";
}

}  // namespace
}  // namespace engine

// The plain-value side of drawing: bounds, the view volume, which lights reach an object, the
// frame-time report.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Mesh.h"
#include "engine/platform/AutoRenderScale.h"
#include "engine/platform/DrawPlanning.h"
#include "engine/platform/FpsReport.h"
#include "engine/platform/OcclusionBuffer.h"

namespace engine {
namespace {

TEST(DrawPlanningTest, BoundsFollowTheModelAndItsLargestScale) {
    const Sphere local = MeshBounds(MakePrimitiveMesh(PrimitiveType::Cube));
    // Half the diagonal of a cube with sides of 1, about 0.866.
    EXPECT_NEAR(local.radius, std::sqrt(3.0f) / 2, 1e-5);
    glm::mat4 model = glm::translate(glm::mat4(1.0f), {4, 0, 0});
    model = glm::scale(model, {1, 3, 1});
    const Sphere world = WorldBounds(local, model);
    EXPECT_EQ(world.center, glm::vec3(4, 0, 0));
    // The scale is 1, 3 and 1, and the sphere grows by the largest. Any smaller factor could leave
    // the stretched mesh sticking out and let it be culled while in sight.
    EXPECT_NEAR(world.radius, local.radius * 3, 1e-5);
}

TEST(DrawPlanningTest, FrustumKeepsWhatTheCameraCanSee) {
    // An unturned camera looks along +z, with a 60-degree view that is as wide as it is high and
    // ends at 50.
    const CameraDraw camera = MakeCamera({0, 0, 0}, glm::mat4(1.0f), 60, 1, 0.1f, 50);
    const Frustum frustum(camera.projection * camera.view);
    struct Case {
        const char* name;
        Sphere sphere;
        bool visible;
    };
    // At depth 10 the view reaches 10 * tan 30, about 5.8, to the side. The sphere at 7 has its
    // centre outside but, with a radius of 2, still crosses the edge, so testing centres alone
    // would drop it.
    const Case cases[] = {
        {"straight ahead", {{0, 0, 10}, 1}, true},
        {"behind the camera", {{0, 0, -10}, 1}, false},
        {"far off to the side", {{40, 0, 10}, 1}, false},
        {"poking in from the side", {{7, 0, 10}, 2}, true},
        {"beyond the far plane", {{0, 0, 60}, 1}, false},
        {"around the camera", {{0, 0, 0}, 0.5f}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(frustum.Intersects(c.sphere), c.visible) << c.name;
}

TEST(DrawPlanningTest, ObjectsGetTheStrongestLightsThatReachThem) {
    // The values in braces are position, colour, intensity and range.
    std::vector<PointLightDraw> lights(5);
    lights[0] = {{10, 0, 0}, {1, 1, 1}, 1, 5};  // out of reach
    lights[1] = {{2, 0, 0}, {1, 1, 1}, 1, 5};   // near
    lights[2] = {{4, 0, 0}, {1, 1, 1}, 1, 5};   // farther
    lights[3] = {{4, 0, 0}, {1, 1, 1}, 3, 5};   // farther but brighter
    lights[4] = {{0, 1, 0}, {1, 1, 1}, 0, 5};   // switched off
    const Sphere object{{0, 0, 0}, 1};
    const glm::vec3 viewer(0, 0, -2);
    // Light 0 is 10 away, beyond its range of 5 plus the object's radius of 1, and light 4 has no
    // intensity. Three remain, strongest first.
    const auto all = LightsReaching(lights, object, 8, viewer);
    ASSERT_EQ(all.size(), 3u);
    // The results point into the list passed in, so that list must outlive them and not be resized
    // meanwhile.
    EXPECT_EQ(all[0], &lights[1]);
    EXPECT_EQ(all[1], &lights[3]);
    EXPECT_EQ(all[2], &lights[2]);
    EXPECT_EQ(LightsReaching(lights, object, 2, viewer).size(), 2u);
    EXPECT_TRUE(LightsReaching(lights, object, 0, viewer).empty());
    // A big object is reached from farther.
    EXPECT_EQ(LightsReaching(lights, {{0, 0, 0}, 6}, 8, viewer).size(), 4u);
}

TEST(DrawPlanningTest, AFloorLargerThanEveryLampIsLitByTheLampsAroundTheViewer) {
    std::vector<PointLightDraw> lights(2);
    lights[0] = {{40, 3, 0}, {1, 1, 1}, 3, 8};  // the brightest, a room away
    lights[1] = {{0, 3, 0}, {1, 1, 1}, 1, 8};   // over the player
    // Both lamps lie inside this sphere, about 20 from its centre, so distance to the object
    // cannot rank them. With room for a single light, the viewer's place decides.
    const Sphere floor{{20, 0, 0}, 30};
    EXPECT_EQ(LightsReaching(lights, floor, 1, {1, 1.6f, 0}).front(), &lights[1]);
    EXPECT_EQ(LightsReaching(lights, floor, 1, {38, 1.6f, 0}).front(), &lights[0])
        << "and the bright one once he stands under it";
}

TEST(DrawPlanningTest, ASpotReachesOnlyWhatItsConeMayTouch) {
    // Straight down from 3 m, 50 degrees across: a pool of about 1.4 m radius on the floor.
    PointLightDraw spot{{0, 3, 0}, {1, 1, 1}, 2, 8};
    spot.direction = {0, -1, 0};
    spot.spotAngle = 50;
    const Box unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    auto at = [](glm::vec3 position, glm::vec3 size) {
        return glm::scale(glm::translate(glm::mat4(1.0f), position), size);
    };
    struct Case {
        const char* name;
        glm::mat4 model;
        bool reached;
    };
    // The crate over the lamp is within range but behind the spot. The wall beside the pool has
    // its near face at z = 1.1, inside the radius of 1.4, while the one 4 m aside starts at 3.9.
    const Case cases[] = {
        {"the crate under it", at({0.5f, 0.5f, 0}, {1, 1, 1}), true},
        {"the floor", at({0, -0.05f, 0}, {40, 0.1f, 40}), true},
        {"a crate 4 m aside", at({4, 0.5f, 0}, {1, 1, 1}), false},
        {"a crate over the lamp", at({0, 4.5f, 0}, {1, 1, 1}), false},
        {"a long wall 4 m aside", at({0, 1.5f, 4}, {40, 3, 0.2f}), false},
        {"a long wall beside the pool", at({0, 1.5f, 1.2f}, {40, 3, 0.2f}), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConeReaches(spot, unit, c.model), c.reached) << c.name;
        const std::vector<PointLightDraw> lights{spot};
        // Repeats the check through the light picker, handing over the box and model as well as
        // the sphere. The radius of 0.87 is the unit cube's half diagonal, rounded up.
        EXPECT_EQ(LightsReaching(lights, WorldBounds({{0, 0, 0}, 0.87f}, c.model), 2, {0, 1.6f, 0},
                                 &unit, c.model)
                      .size(),
                  c.reached ? 1u : 0u)
            << c.name;
    }
    // The long wall's sphere takes in the cone; its box does not.
    EXPECT_TRUE(ConeReaches(spot, Sphere{{0, 1.5f, 4}, 20}));
    // The crate is small enough for its sphere to settle the matter: its centre is about 2.6 from
    // the cone's side, more than 0.87.
    EXPECT_FALSE(ConeReaches(spot, Sphere{{4, 0.5f, 0}, 0.87f}));
}

TEST(FpsReportTest, SumsUpTheFrames) {
    FpsReport report;
    // A report without frames gives 0, not a division by zero.
    EXPECT_EQ(report.MeanFps(), 0);
    EXPECT_EQ(report.Percentile(50), 0);
    for (int i = 1; i <= 100; ++i) report.Add(i / 1000.0);  // 1 ms to 100 ms
    EXPECT_EQ(report.Frames(), 100);
    EXPECT_NEAR(report.Seconds(), 5.05, 1e-9);
    // Frames divided by total time, which lets long frames weigh more than an average of each
    // frame's own rate would.
    EXPECT_NEAR(report.MeanFps(), 100 / 5.05, 1e-9);
    // With frames of 1 to 100 ms, the 50th percentile is the 50th frame in order, with no blending
    // between neighbours.
    EXPECT_DOUBLE_EQ(report.Percentile(50), 0.050);
    EXPECT_DOUBLE_EQ(report.Percentile(95), 0.095);
    EXPECT_DOUBLE_EQ(report.Percentile(99), 0.099);
    EXPECT_DOUBLE_EQ(report.Percentile(100), 0.100);
    EXPECT_EQ(report.Line(),
              "fps-report: 100 frames in 5.05 s, 19.8 fps, p50 50.0 ms, p95 95.0 ms, p99 99.0 ms");
    // With processor time: two threads busy through two frames of 10 ms.
    FpsReport busy;
    busy.Add(0.010, 0.020);
    busy.Add(0.010, 0.018);
    // (20 + 18) / 2 = 19.0 ms. This part of the line appears here and not above, where no
    // processor time was given.
    EXPECT_EQ(busy.Line(),
              "fps-report: 2 frames in 0.02 s, 100.0 fps, p50 10.0 ms, p95 10.0 ms, p99 10.0 ms, "
              "cpu 19.0 ms a frame");
}

// Scripted frame times, a function of the scale drawn: where the automatic mode settles.
TEST(AutoRenderScaleTest, SettlesOnlyOnScalesThatAreMeasurablyFaster) {
    using Cost = double (*)(float scale);
    struct Phase {
        int frames;
        Cost cost;
    };
    struct Case {
        const char* name;
        std::vector<Phase> phases;
        // The bounds are inclusive, so equal values ask for one exact scale.
        float lowest, highest;  // held in the second half of the last phase
    };
    // The target is 1/60 s, about 16.7 ms. With a cost of 30 ms times the scale squared, it is met
    // near 0.745, hence the range 0.7 to 0.8. In the row that stops at 0.9 the frame still takes
    // 27 ms, yet that is the best on offer.
    const Case cases[] = {
        {"slow everywhere", {{3000, [](float) { return 0.030; }}}, 1, 1},
        {"faster when smaller", {{3000, [](float s) { return 0.030 * s * s; }}}, 0.7f, 0.8f},
        {"slower when smaller", {{3000, [](float s) { return s < 1 ? 0.025 : 0.020; }}}, 1, 1},
        {"faster by too little", {{3000, [](float s) { return s < 1 ? 0.0195 : 0.020; }}}, 1, 1},
        {"faster down to 0.9, slower below",
         {{3000, [](float s) { return s > 0.89f ? 0.030 * s : 0.032; }}},
         0.9f,
         0.9f},
        {"recovery: the scene lightens",
         {{1500, [](float s) { return 0.030 * s * s; }}, {3000, [](float s) { return 0.008 * s; }}},
         1,
         1},
        {"recovery: the small view turns slow",
         {{1500, [](float s) { return 0.030 * s * s; }},
          {3000, [](float s) { return s < 1 ? 0.040 : 0.030; }}},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutoRenderScale automatic(1.0 / 60);
        float last = automatic.scale();
        int outside = 0, counted = 0;
        // The same object runs through all phases, so costs learned in the first are out of date
        // in the second. The recovery rows depend on that.
        for (std::size_t p = 0; p < c.phases.size(); ++p) {
            const Phase& phase = c.phases[p];
            for (int i = 0; i < phase.frames; ++i) {
                // A closed loop: the cost is that of the scale now in use, and Update answers with
                // the scale for the next frame.
                const float now = automatic.Update(phase.cost(automatic.scale()));
                last = now;
                // The first half of the last phase is left for settling and is not judged.
                if (p + 1 == c.phases.size() && i >= phase.frames / 2) {
                    ++counted;
                    if (now < c.lowest - 1e-4f || now > c.highest + 1e-4f) ++outside;
                }
            }
        }
        // Forgotten costs (full size's every 10 s) are measured again: some frames elsewhere.
        EXPECT_LE(outside, counted / 8) << "last scale " << last;
    }

    AutoRenderScale paused(1.0 / 60);
    // Neither a five-second frame nor an empty one says anything about drawing cost, so the scale
    // must stay at full size.
    paused.Update(5.0);  // a pause in the debugger
    paused.Update(0);
    EXPECT_EQ(paused.scale(), 1.0f);
}

}  // namespace
}  // namespace engine

// The shipped lamp flicker: its clip drives a light's intensity and switches the lamp's glass
// off at the deepest dip, round after round.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/render/Light.h"
#include "engine/testing/Testing.h"

namespace engine {
namespace {

TEST(LampFlicker, TheClipDipsTheLightAndDarkensTheGlassEachRound) {
    testing::World world(FACILITY_CONTENT);
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Lamp", "components": [
        {"type": "Light", "lightType": "Spot", "intensity": 1},
        {"type": "Animation", "clip": "animations/LampFlicker.json"}],
        "children": [{"name": "Glass"}]}]})"));
    world.Step();
    const Light* light = world.Find("Lamp")->GetComponent<Light>();
    float lowest = 10, highest = 0;
    bool glassWentDark = false;
    // Two rounds of the 3.2 s clip.
    for (int frame = 0; frame < 2 * 192; ++frame) {
        world.Step();
        lowest = std::min(lowest, light->intensity);
        highest = std::max(highest, light->intensity);
        glassWentDark |= world.Find("Lamp/Glass") == nullptr;
    }
    EXPECT_LT(lowest, 0.8f);
    EXPECT_NEAR(highest, 2.6f, 1e-3f);
    EXPECT_TRUE(glassWentDark);
    world.StepSeconds(0.5f);
    EXPECT_NEAR(light->intensity, 2.6f, 1e-3f) << "steady between the dips";
    EXPECT_NE(world.Find("Lamp/Glass"), nullptr);
}

}  // namespace
}  // namespace engine

// The shipped creatures (content/templates/enemies, scripts/make-creatures) against the clips
// their controllers play: every curve finds the part it moves, and the limbs do move.

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/testing/Testing.h"

namespace {

struct CreatureCase {
    std::string creature;
    std::string controller;
    std::vector<std::string> states;
    bool claws;  // the story monster's clips also move its claws beside the model
};

TEST(Creatures, EveryStateOfTheirControllersMovesPartsTheyHave) {
    const std::vector<std::string> enemy = {"Idle", "Walk", "Run", "Shoot", "Dead"};
    const std::vector<CreatureCase> cases = {
        {"Stalker", "EnemyTrigger", enemy, false},
        {"Brute", "EnemyBool", enemy, false},
        {"Blind", "EnemyInt", enemy, false},
        {"StoryMonster", "StoryMonster", {"Idle", "Run", "Attack", "Scream"}, true},
        {"StoryMonster", "FigureRun", {"Run"}, false},
        {"StoryMonster", "FigureIdle", {"Idle"}, false},
        {"StoryMonster", "FigureScream", {"Scream"}, false},
    };
    for (const CreatureCase& c : cases) {
        SCOPED_TRACE(c.creature + " with " + c.controller);
        engine::testing::World world;
        const std::string claws = c.claws ? R"(, {"name": "Claws"})" : "";
        ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Creature", "components": [
            {"type": "Animator", "controller": "animators/)" +
                                    c.controller + R"(.json"}], "children": [
            {"name": "Model", "position": [0, 1, 0], "children": [{"template": "templates/enemies/)" +
                                    c.creature + R"(.json"}]})" + claws + "]}]}"));
        auto* animator = world.Find("Creature")->GetComponent<engine::Animator>();
        const engine::Transform& arm = world.Find("Creature/Model/Body/Torso/ArmL")->transform();
        for (const std::string& state : c.states) {
            SCOPED_TRACE(state);
            animator->Play(state);
            world.Step();
            const glm::quat first = arm.localRotation();
            world.Step(12);
            for (const std::string& line : world.log().Texts(engine::LogLevel::Warning))
                EXPECT_EQ(line.find("has no child"), std::string::npos) << line;
            // Every pose moves the arms over a fifth of a second, even a breath.
            EXPECT_LT(glm::abs(glm::dot(first, arm.localRotation())), 1.0f - 1e-7f);
        }
    }
}

}  // namespace

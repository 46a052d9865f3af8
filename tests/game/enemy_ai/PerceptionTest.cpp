/*
 * Places a player around a motionless guard, steps a few frames and reads what the guard sensed:
 * playerDetected for sight and isSeeking for hearing. The tests build their own EnemyLevel, so no
 * sighting carries over from one to the next. Sight tests put the player ahead on +z, and hearing
 * tests put it behind on -z, where the sight cone can't reach it. Sounds are started after
 * loading, because they use the audio source of the loaded player.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "EnemyLevel.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "game/enemy_ai/EnemyDebugOverlay.h"
#include "game/enemy_ai/EnemyRadar.h"

using enemytest::AgentSpec;
using enemytest::EnemyLevel;

namespace {

// A guard at the origin facing +z that neither walks nor turns: what it senses is all it does.
AgentSpec StillGuard(const std::string& extra = "") {
    AgentSpec agentSpec;
    agentSpec.data =
        R"("enemyBehavior": "Standing", "runSpeed": 0, "minAttackDistance": 1, "maxAttackDistance": 1)";
    if (!extra.empty()) agentSpec.data += ", " + extra;
    return agentSpec;
}

std::shared_ptr<engine::AudioClip> Steps() {
    // 80000 mono samples at 8000 per second last 10 seconds, far longer than the few frames a test
    // steps, so the clip can't run out before the guard listens.
    return std::make_shared<engine::AudioClip>("steps", 8000, 1, std::vector<float>(80000, 0.1f));
}

// The clip is the same for all callers, so the volume of the source is what sets one case apart
// from another.
void Sound(engine::GameObject& player, float volume) {
    auto* source = player.GetComponent<engine::AudioSource>();
    source->clip = Steps();
    source->volume = volume;
    source->Play();
}

}  // namespace

TEST(EnemySight, TheConeIsStrictAtHalfItsAngleAndAWallHidesThePlayer) {
    // The pair 44 and 45 pins the edge: a player exactly on the limit is outside. The wall case
    // repeats the angle 0, which is seen without a wall, so the wall alone explains the
    // difference.
    const struct {
        float degrees;
        bool wall;
        bool seen;
    } cases[] = {{0, false, true}, {44, false, true}, {45, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        EnemyLevel level;
        // The player's pivot at the sensor's height, so the angle is measured in the plane.
        const float a = glm::radians(c.degrees);
        // The distance stays 8 whatever the angle: 45 degrees gives x and z of about 5.66. The
        // wall at z = 4 spans y from 0 to 2 and so covers the straight line at y = 0.5.
        const glm::vec3 at{8 * std::sin(a), 0.5f, 8 * std::cos(a)};
        const std::string wall =
            c.wall
                ? R"({"name": "Wall", "position": [0, 1, 4], "components": [{"type": "BoxCollider", "size": [4, 2, 0.4]}]})"
                : "";
        ASSERT_TRUE(level.Load(at, {StillGuard()}, wall));
        // Load centres the player's box 0.9 above the pivot. With the offset gone, the middle of
        // the box is at the pivot's height too.
        level.Player()->GetComponent<engine::Collider>()->center = glm::vec3(0.0f);
        level.world.Step(2);
        EXPECT_EQ(level.Enemy()->playerDetected, c.seen)
            << c.degrees << (c.wall ? " behind a wall" : "");
    }
}

TEST(EnemySight, ASightingLingersHalfASecondOfRealTimeAlsoWhilePaused) {
    EnemyLevel level;
    ASSERT_TRUE(level.Load({0, 0, 8}, {StillGuard()}));
    level.world.Step();
    auto* enemy = level.Enemy();
    ASSERT_TRUE(enemy->playerDetected);
    // Behind the guard and 25 away, so no new sighting can set the flag from here on.
    level.MovePlayer({0, 0, -25});
    // Game time stands still now, so a linger counted in game time would not end.
    level.world.runtime().time().timeScale = 0;
    // Each frame of the half second sets the flag again, even after it is cleared.
    for (int frame = 0; frame < 20; ++frame) {
        enemy->setPlayerNotDetected();
        // Twenty frames of 0.02 s make 0.4 s, still inside the half second.
        level.world.Step(1, 0.02f);
        EXPECT_TRUE(enemy->playerDetected) << frame;
    }
    // Six more frames bring the total to 0.52 s, past the limit. The flag is then cleared once
    // more, and the next frame must leave it clear.
    level.world.Step(6, 0.02f);
    enemy->setPlayerNotDetected();
    level.world.Step(1, 0.02f);
    EXPECT_FALSE(enemy->playerDetected);
    level.world.runtime().time().timeScale = 1;
}

TEST(EnemySight, SwitchingTheSensorOffAndOnForgetsASightingUntilTheNextLook) {
    EnemyLevel level;
    ASSERT_TRUE(level.Load({0, 0, 8}, {StillGuard()}));
    level.world.Step();
    auto* enemy = level.Enemy();
    ASSERT_TRUE(enemy->playerDetected);
    // No frame runs between the two calls, so the cleared flag comes from the switching itself.
    // The player hasn't moved, which is why the next step finds it again.
    enemy->Sensor()->SetActive(false);
    enemy->Sensor()->SetActive(true);
    EXPECT_FALSE(enemy->playerDetected);
    level.world.Step();
    EXPECT_TRUE(enemy->playerDetected);
}

TEST(EnemyHearing, TheLastColliderAndTheLastSourceDecide) {
    const struct {
        const char* name;
        float volume;
        std::string extraObjects;
        bool secondSilentSource;
        bool heard;
    } cases[] = {
        {"loud", 0.5f, "", false, true},
        {"exactly the threshold", 0.35f, "", false, false},
        {"a second, silent source", 0.5f, "", true, false},
        // Layer 9 sorts after the player's layer 8.
        {"a collider listed after the player", 0.5f,
         R"({"name": "Crate", "layer": 9, "position": [5, 0.5, -5], "components": [
             {"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": true}]})",
         false, false},
    };
    // At 0.35 the player is not heard, so the volume has to exceed the threshold. The crate has no
    // audio source: when it is the last collider found, the loud player before it counts for
    // nothing.
    for (const auto& c : cases) {
        EnemyLevel level;
        ASSERT_TRUE(level.Load({2, 0, -8}, {StillGuard()}, c.extraObjects));
        Sound(*level.Player(), c.volume);
        if (c.secondSilentSource) {
            // Added after the player's own source, which keeps playing at 0.5. The new one has no
            // clip and doesn't start, and as the last source it decides the result.
            auto& silent = level.Player()->AddComponent<engine::AudioSource>();
            silent.playOnAwake = false;
        }
        level.world.Step(2);
        EXPECT_EQ(level.Enemy()->isSeeking, c.heard) << c.name;
    }
}

TEST(EnemyHearing, APlayerOutOfHearingIsNotHeardAndIsAgainOnComingBack) {
    EnemyLevel level;
    ASSERT_TRUE(level.Load({2, 0, -8}, {StillGuard()}));
    Sound(*level.Player(), 1.0f);
    // One level serves all three positions, and the sound is not started again. The last entry
    // therefore shows that going out of range leaves nothing behind that would stop the guard from
    // hearing later.
    for (const auto& [at, heard] :
         {std::pair{glm::vec3(2, 0, -8), true}, std::pair{glm::vec3(2, 0, -25), false},
          std::pair{glm::vec3(2, 0, -8), true}}) {
        level.MovePlayer(at);
        level.world.Step(2);
        EXPECT_EQ(level.Enemy()->isSeeking, heard) << at.z;
    }
}

TEST(EnemyHearing, WithHearingOffTheFlagKeepsItsValue) {
    EnemyLevel level;
    ASSERT_TRUE(level.Load({2, 0, -8}, {StillGuard(R"("canHear": false)")}));
    Sound(*level.Player(), 1.0f);
    level.world.Step(2);
    EXPECT_FALSE(level.Enemy()->isSeeking);
    // Both directions are needed: the flag stayed false beside a loud player, and now has to stay
    // true beside a silent one. Either check alone would also pass if the flag were written with a
    // fixed value.
    level.Enemy()->isSeeking = true;
    level.Player()->GetComponent<engine::AudioSource>()->Stop();
    level.world.Step();
    EXPECT_TRUE(level.Enemy()->isSeeking);
}

// Sight rays are drawn in a debugging view only: they are kept while drawRays is set and the
// overlay shows them, and the player is seen the same either way.
TEST(EnemySight, RaysAreKeptOnlyWhileTheDebugOverlayShowsThem) {
    const struct {
        bool drawRays;
        bool shown;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    // Rays need both switches, so each is tested alone and then together. The case with drawRays
    // set passes no field and thus relies on the default of AIData.
    for (const auto& c : cases) {
        EnemyLevel level;
        const std::string overlay =
            R"({"name": "Debug", "components": [{"type": "Tarvel.Kestra.Enemy.EnemyDebugOverlay", "logStates": false, "showOverlay": )" +
            std::string(c.shown ? "true" : "false") + "}]}";
        ASSERT_TRUE(
            level.Load({0, 0, 8}, {StillGuard(c.drawRays ? "" : R"("drawRays": false)")}, overlay));
        level.world.Step(3);
        auto* enemy = level.Enemy();
        const auto* radar = enemy->Sensor()->GetComponent<Tarvel::Kestra::Enemy::EnemyRadar>();
        EXPECT_TRUE(enemy->playerDetected) << c.drawRays << c.shown;
        EXPECT_EQ(!radar->SightRays().empty(), c.drawRays && c.shown) << c.drawRays << c.shown;
        // With the overlay already hidden there is nothing left to switch off. In the case with
        // both switches on, the check below shows that rays already kept are dropped, not just no
        // longer added.
        if (!c.shown) continue;
        level.world.Find("Debug")
            ->GetComponent<Tarvel::Kestra::Enemy::EnemyDebugOverlay>()
            ->showOverlay = false;
        level.world.Step(2);
        EXPECT_TRUE(radar->SightRays().empty()) << "hidden again";
    }
}

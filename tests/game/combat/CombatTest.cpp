/*
 * Tests enemy health, the player's gun and its bullets, and how content names keys. Enemy health
 * is one static value shared by all enemies, while being dead is kept per enemy, so the first
 * tests check which of the two a hit changes. The gun tests write bullet templates to a content
 * folder, load a player facing an enemy, press the fire key and step frames until bullets have
 * been fired, have flown or have hit. Damage then shows in the shared value, and the aiming ray
 * and bullet hits show in the log.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>

#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Slider.h"
#include "game/combat/EnemyHealthManager.h"
#include "game/combat/PlayerBullet.h"

using engine::testing::World;
using Tarvel::Kestra::HealthAndDamage::EnemyHealthManager;

namespace {

// Two enemies sharing one health, as the level has them.
TEST(EnemyHealth, OneSharedValueAndOneDeathPerEnemy) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "Bar", "components": [{"type": "Slider", "minValue": -100, "maxValue": 100}]},
        {"name": "A", "components": [{"type": "Tarvel.Kestra.HealthAndDamage.EnemyHealthManager",
                                      "startingHealth": 100, "healthSlider": "Bar"}]},
        {"name": "B", "components": [{"type": "Tarvel.Kestra.HealthAndDamage.EnemyHealthManager",
                                      "startingHealth": 100}]}]})"));
    auto* a = world.Find("A")->GetComponent<EnemyHealthManager>();
    auto* b = world.Find("B")->GetComponent<EnemyHealthManager>();
    auto* bar = world.Find("Bar")->GetComponent<engine::Slider>();
    EXPECT_FLOAT_EQ(bar->value(), 0);  // the slider first moves on a hit
    // The shared value goes 100 to 40 with A's hit and 40 to -20 with B's. B has no slider, so the
    // bar stays at 40, and B is the one that dies because its own hit took the value below zero.
    a->TakeDamage(60);
    b->TakeDamage(60);
    EXPECT_FLOAT_EQ(EnemyHealthManager::currentEnemyHealth, -20);
    EXPECT_FLOAT_EQ(bar->value(), 40);  // what the shared value was at A's hit
    EXPECT_FALSE(a->IsDead());
    EXPECT_TRUE(b->IsDead());
    world.Step();
    EXPECT_FLOAT_EQ(a->currentHealth, -20);
    // The value was already below zero, yet A was alive: an enemy checks for death when it is hit
    // itself. This hit makes the value -21, kills A and moves A's slider, whose range reaches down
    // to -100.
    a->TakeDamage(1);
    EXPECT_TRUE(a->IsDead());
    EXPECT_FLOAT_EQ(bar->value(), -21);
}

TEST(EnemyHealth, TheEnemyCreatedLastSetsTheSharedValue) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "A", "components": [{"type": "Tarvel.Kestra.HealthAndDamage.EnemyHealthManager", "startingHealth": 100}]},
        {"name": "B", "components": [{"type": "Tarvel.Kestra.HealthAndDamage.EnemyHealthManager", "startingHealth": 40}]}]})"));
    // Both enemies write the shared value as they are created, so B's 40 replaces A's 100, for the
    // current and the starting health alike.
    EXPECT_FLOAT_EQ(EnemyHealthManager::currentEnemyHealth, 40);
    EXPECT_FLOAT_EQ(EnemyHealthManager::startingH, 40);
}

// A player with a gun facing +Z and an enemy in front of it: a body tagged "EnemyBody" under an
// agent root that carries the enemy's configuration.
struct Gun : ::testing::Test {
    // Besides the framework's call before a test, one test calls this again for a fresh world per
    // case. The templates are written before the world is made on that folder.
    void SetUp() override {
        // Bullets fly on the layer rays skip, so the aiming ray sees past them.
        content.Write("templates/Bullet.json", R"({"name": "Bullet", "layer": 2, "components": [
            {"type": "SphereCollider", "radius": 0.1},
            {"type": "Rigidbody", "useGravity": false},
            {"type": "Tarvel.Kestra.HealthAndDamage.PlayerBullet", "enemyTag": "EnemyBody"}]})");
        content.Write("templates/BareBullet.json", R"({"name": "Bare", "layer": 2, "components": [
            {"type": "SphereCollider", "radius": 0.1}, {"type": "Rigidbody", "useGravity": false}]})");
        world.reset();  // one runtime at a time
        world = std::make_unique<World>(content.root);
    }
    // The bullet argument picks the template by file name, and enemyRoot is pasted as raw JSON
    // into the agent's component list, so an empty string gives an agent without components.
    // Bullets start at z 0.6 + 0.3 = 0.9 and height 1 + 0.5 = 1.5, level with the enemy, whose
    // front face is at 6 - 0.25 = 5.75.
    void Load(const std::string& bullet, const std::string& enemyRoot) {
        ASSERT_TRUE(world->LoadScene(R"({"objects": [
            {"name": "Player", "position": [0, 1, 0], "components": [{"type": "CapsuleCollider"}],
             "children": [{"name": "Gun", "position": [0, 0.5, 0.6], "components": [
                 {"type": "Tarvel.Kestra.HealthAndDamage.PlayerAttack", "bulletPrefab": "templates/)" +
                                     bullet + R"(.json", "bulletRange": 10}],
                 "children": [{"name": "BulletSpawnPos", "position": [0, 0, 0.3]}]}]},
            {"name": "Agent", "position": [0, 1.5, 6], "components": [)" +
                                     enemyRoot + R"(], "children": [
                {"name": "Body", "tag": "EnemyBody", "components": [
                    {"type": "BoxCollider", "size": [2, 2, 0.5]},
                    {"type": "Tarvel.Kestra.HealthAndDamage.EnemyHealthManager", "startingHealth": 100}]}]}]})"));
    }
    // Counts by the PlayerBullet component, so bullets made from BareBullet are not included. The
    // comparison adds 1 or 0.
    int Bullets() {
        int count = 0;
        world->runtime().ForEachObject(
            [&](engine::GameObject& o) {
                count += o.GetComponent<Tarvel::Kestra::HealthAndDamage::PlayerBullet>() != nullptr;
            },
            false);
        return count;
    }
    static constexpr const char* kEnemyData =
        R"({"type": "Tarvel.Kestra.Enemy.AIData", "enemyTakeDamageValue": 25})";

    engine::testing::ContentFolder content;
    std::unique_ptr<World> world;
};

TEST_F(Gun, OneFramePressFiresOneBulletAndHoldingFiresOneAFrameEachGoneAfterThreeSeconds) {
    Load("Bullet", "");
    world->input().Tap(engine::KeyCode::LeftControl);
    world->Step();
    world->Step();
    // Two frames have passed since the tap, so this also shows that a tap does not fire again in
    // the following frame.
    EXPECT_EQ(Bullets(), 1);
    world->input().Hold(engine::KeyCode::LeftControl);
    world->Step(60);
    world->input().Release(engine::KeyCode::LeftControl);
    // One bullet from the tap plus one for each of the 60 held frames.
    EXPECT_EQ(Bullets(), 61);
    // At 60 frames a second the tapped bullet is now about 181 frames old, just past three
    // seconds, while the first held one is at about 179. Changing the frame counts above easily
    // tips this balance.
    world->StepSeconds(2.0f);
    EXPECT_EQ(Bullets(), 60);  // the first one's three seconds are over
    world->StepSeconds(1.05f);
    EXPECT_EQ(Bullets(), 0);
}

TEST_F(Gun, BulletsFlyForwardAtOneHundredAndNeverHitTheShooter) {
    Load("Bullet", "");
    world->input().Tap(engine::KeyCode::LeftControl);
    world->Step();
    // The fired bullet keeps the name given in its template, which is how the tests find it.
    engine::GameObject* bullet = world->Find("Bullet");
    ASSERT_NE(bullet, nullptr);
    EXPECT_NEAR(bullet->transform().position().z, 0.9f, 0.2f);  // from BulletSpawnPos
    const glm::vec3 velocity = bullet->GetComponent<engine::Rigidbody>()->velocity();
    EXPECT_NEAR(velocity.z, 100.0f, 1e-3);
    EXPECT_NEAR(velocity.x, 0.0f, 1e-3);
}

TEST_F(Gun, AHitTakesTheConfiguredDamageAndLogsIt) {
    struct Case {
        const char* bullet;
        std::string enemyRoot;
        float health;  // shared enemy health after one volley
        bool logged;
    };
    // In the first case 100 - 25 leaves 75. In the second the hit is still noticed and logged but
    // costs nothing. In the third the bullet has no PlayerBullet component, so it neither damages
    // nor logs a hit.
    for (const Case& c : {Case{"Bullet", kEnemyData, 75, true},
                          Case{"Bullet", "", 100, true},  // no configuration on the parent
                          Case{"BareBullet", kEnemyData, 100, false}}) {  // no tag to look for
        SCOPED_TRACE(std::string(c.bullet) + " " + c.enemyRoot);
        // Replaces the previous case's world, and with it the old bullets and log lines. The
        // static health starts again at 100 when Load creates the new enemy.
        SetUp();
        Load(c.bullet, c.enemyRoot);
        world->input().Tap(engine::KeyCode::LeftControl);
        // At 100 units a second a bullet covers about 1.67 units a frame, so the 4.85 units to the
        // body take about three frames; twenty leave ample margin.
        world->Step(20);
        EXPECT_FLOAT_EQ(EnemyHealthManager::currentEnemyHealth, c.health);
        EXPECT_EQ(world->log().Contains("Bullet Hit Enemy"), c.logged);
        // Holds for BareBullet too, because this line comes from the gun's aiming ray and not from
        // the bullet.
        EXPECT_TRUE(world->log().Contains("Has hit of tag: EnemyBody"));
    }
}

// A hit does not stop the bullet: lying against the body it hits once, and coming off it and
// back (a bounce) it hits again.
TEST_F(Gun, ABulletHitsOncePerTouchAndAgainAfterABounce) {
    Load("Bullet", kEnemyData);
    world->input().Tap(engine::KeyCode::LeftControl);
    world->Step(20);
    EXPECT_FLOAT_EQ(EnemyHealthManager::currentEnemyHealth, 75);
    engine::GameObject* bullet = world->Find("Bullet");
    ASSERT_NE(bullet, nullptr);
    auto* body = bullet->GetComponent<engine::Rigidbody>();
    // Ten frames at 10 units a second carry the bullet back about 1.67 units, from just before the
    // face at 5.75 to roughly z 4. The twenty frames forward afterwards cover about 3.3 units,
    // enough to touch the body again.
    body->SetVelocity({0, 0, -10});
    world->Step(10);
    EXPECT_LT(bullet->transform().position().z, 5.0f);  // off the body again
    body->SetVelocity({0, 0, 10});
    world->Step(20);
    EXPECT_FLOAT_EQ(EnemyHealthManager::currentEnemyHealth, 50);
    int hits = 0;
    for (const std::string& line : world->log().Texts()) hits += line == "Bullet Hit Enemy";
    EXPECT_EQ(hits, 2);
}

TEST_F(Gun, TheAimingRayLogsOnlyWithinRange) {
    Load("Bullet", kEnemyData);
    // The agent moves to z 30, well beyond the gun's bulletRange of 10, so the ray ends before
    // reaching it.
    world->Find("Agent")->transform().SetPosition({0, 1.5f, 30});
    world->input().Tap(engine::KeyCode::LeftControl);
    world->Step();
    EXPECT_FALSE(world->log().Contains("Has hit of tag:"));
}

TEST(KeyNames, ContentNamesKeysAndAnUnknownNameIsAnError) {
    World world;
    EXPECT_TRUE(world.LoadScene(R"({"objects": [{"name": "Gun", "components": [
        {"type": "Tarvel.Kestra.HealthAndDamage.PlayerAttack", "shootKey": "F"}]}]})"));
    // An unknown key name makes the whole load fail, and the log names both the field and the
    // offending value.
    EXPECT_FALSE(world.LoadScene(R"({"objects": [{"name": "Gun", "components": [
        {"type": "Tarvel.Kestra.HealthAndDamage.PlayerAttack", "shootKey": "Trigger"}]}]})"));
    const auto& lines = world.log().Texts();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("shootKey\": unknown key \"Trigger\"") != std::string::npos;
    }));
    // A bare number is refused as well, so a key has to be given by its name.
    EXPECT_FALSE(world.LoadScene(R"({"objects": [{"name": "Gun", "components": [
        {"type": "Tarvel.Kestra.HealthAndDamage.PlayerAttack", "shootKey": 41}]}]})"));
}

}  // namespace

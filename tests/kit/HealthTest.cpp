/*
 * Drives a Health component through damage, healing, killing and a scene change, and compares its
 * health, callbacks and log lines with exact figures. The fixture loads a player with 100 health
 * and attaches listeners that append to vectors, so a test calls the component and then reads back
 * what was reported and in which order. The last test builds a World of its own, because it needs
 * other scenes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/Testing.h"
#include "kit/Health.h"

using engine::testing::World;

namespace {

struct HealthOnly : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Player", "components": [
            {"type": "Health", "MaxHealth": 100}]}]})"));
        world.Step();
        health = Health::Instance.get();
        ASSERT_NE(health, nullptr);
        // The listeners are attached after the first frame, so the vectors hold only what the test
        // itself causes.
        health->OnDamaged.Add(
            [this](float amount, engine::GameObject*) { damaged.push_back(amount); });
        health->OnHealed.Add([this](float amount) { healed.push_back(amount); });
        // Both death callbacks append to one vector, which makes their relative order comparable.
        health->OnDie.Add([this] { events.push_back("OnDie"); });
        health->OnDieEvent.Add([this] { events.push_back("OnDieEvent"); });
    }
    int DeathLines() {
        int count = 0;
        // Whole lines are compared, so this text must stay letter for letter what the component
        // logs.
        for (const auto& text : world.log().Texts())
            if (text == "deades") ++count;
        return count;
    }
    World world;
    Health* health = nullptr;
    std::vector<float> damaged;
    std::vector<float> healed;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(HealthOnly, StartsFullAndKeepsWithinZeroAndMax) {
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 100);
    health->TakeDamage(30, nullptr);
    // Health is 70 here, so only 30 of the 500 fit below the maximum.
    health->Heal(500);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 100);
    // Only what was really gained or lost is reported; a heal at full health reports nothing.
    health->Heal(10);
    EXPECT_EQ(damaged, std::vector<float>{30});
    EXPECT_EQ(healed, std::vector<float>{30});
    EXPECT_TRUE(events.empty());
}

TEST_F(HealthOnly, DiesOnceGameEventFirstAndLaterDamageChangesNothing) {
    health->TakeDamage(60, nullptr);
    health->TakeDamage(60, nullptr);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 0);
    EXPECT_TRUE(health->IsDead());
    EXPECT_EQ(events, (std::vector<std::string>{"OnDieEvent", "OnDie"}));

    health->TakeDamage(50, nullptr);
    health->Kill();
    // Three more frames give a second death the chance to show up in the counts below.
    world.Step(3);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 0);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(DeathLines(), 1);
    // 60 then the remaining 40; damage at 0 reports nothing, Kill reports the full health.
    EXPECT_EQ(damaged, (std::vector<float>{60, 40, 100}));
}

TEST_F(HealthOnly, InvincibleIgnoresDamageButNotKill) {
    health->Invincible = true;
    health->TakeDamage(1000, nullptr);
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 100);
    EXPECT_TRUE(damaged.empty());
    EXPECT_FALSE(health->IsDead());

    health->Kill();
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 0);
    EXPECT_TRUE(health->IsDead());
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(HealthOnly, RatioCriticalAndPickup) {
    EXPECT_FALSE(health->CanPickup());
    health->TakeDamage(70, nullptr);
    // 100 - 70 leaves 30 of 100, a ratio of 0.3; healing 1 point makes it 0.31, just above
    // critical.
    EXPECT_FLOAT_EQ(health->GetRatio(), 0.3f);
    EXPECT_TRUE(health->IsCritical());  // at the ratio counts
    EXPECT_TRUE(health->CanPickup());
    health->Heal(1);
    EXPECT_FALSE(health->IsCritical());
}

TEST(HealthInstance, IsTheLastOneCreatedAndANewSceneBringsANewOne) {
    World world;
    ASSERT_TRUE(world.LoadScene(R"({"objects": [
        {"name": "A", "components": [{"type": "Health"}]},
        {"name": "B", "components": [{"type": "Health"}]}]})"));
    EXPECT_EQ(Health::Instance.get(), world.Find("B")->GetComponent<Health>());
    // B is dead when the next scene loads, so a living C at full health shows that nothing carries
    // over.
    Health::Instance->Kill();

    ASSERT_TRUE(
        world.LoadScene(R"({"objects": [{"name": "C", "components": [{"type": "Health"}]}]})"));
    world.Step();
    ASSERT_TRUE(Health::Instance);
    EXPECT_FALSE(Health::Instance->IsDead());
    EXPECT_FLOAT_EQ(Health::Instance->CurrentHealth(), 10);  // the default MaxHealth
}

/*
 * Tests the player's health: damage, the slider, the damage tint, sounds and the reset. The
 * current and starting health are static and outlive a scene, while the dead flag and the mirrored
 * currentHealth belong to the component. A hit arrives as a message and changes the shared value
 * at once; the mirror and the tint follow on the next frame. Tests therefore check some things
 * directly after a hit and others after a step. Load builds the scene with or without a slider and
 * a death clip, since both are optional.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/combat/PlayerHealthManager.h"

using Tarvel::Kestra::HealthAndDamage::PlayerHealthManager;

namespace {

// 8000 samples at a rate of 8000 on one channel last one second, so a started clip is still
// playing when a test checks it right away.
std::shared_ptr<engine::AudioClip> Tone(const char* name) {
    return std::make_shared<engine::AudioClip>(name, 8000, 1, std::vector<float>(8000, 0.1f));
}

struct PlayerHealth : ::testing::Test {
    // The slider and image are in the scene either way; withSlider decides only whether the
    // manager is linked to the slider. The clips exist only in memory, so they are assigned after
    // loading, and the closing step runs the first update with them in place.
    void Load(bool withSlider, bool withDeathAudio) {
        const std::string slider = withSlider ? R"("healthSlider": "Hud/Health",)" : "";
        ASSERT_TRUE(world.LoadScene(R"({"objects": [
            {"name": "Hud", "children": [
                {"name": "Health", "components": [{"type": "Slider", "minValue": 0, "maxValue": 100}]},
                {"name": "Flash", "components": [{"type": "Image", "color": [0, 0, 0, 0]}]}]},
            {"name": "Player", "components": [
                {"type": "AudioSource", "playOnAwake": false},
                {"type": "Tarvel.Kestra.HealthAndDamage.PlayerHealthManager", )" +
                                    slider + R"( "damageImage": "Hud/Flash"}]}]})"));
        player = world.Find("Player");
        manager = player->GetComponent<PlayerHealthManager>();
        source = player->GetComponent<engine::AudioSource>();
        source->clip = hurt;
        if (withDeathAudio) manager->deathAudio = death;
        world.Step();
    }
    engine::Slider* Slider() { return world.Find("Hud/Health")->GetComponent<engine::Slider>(); }
    glm::vec4 Tint() { return world.Find("Hud/Flash")->GetComponent<engine::Image>()->color; }
    // Goes by method name, as a message from another object would, and takes effect before the
    // call returns.
    void Hit(float amount) { player->SendMessage("PlayerTakeDamage", amount); }

    engine::testing::World world;
    engine::GameObject* player = nullptr;
    PlayerHealthManager* manager = nullptr;
    engine::AudioSource* source = nullptr;
    // Two separate clip objects, so comparing pointers tells which one the source holds.
    std::shared_ptr<engine::AudioClip> hurt = Tone("hurt");
    std::shared_ptr<engine::AudioClip> death = Tone("death");
};

}  // namespace

TEST_F(PlayerHealth, CreationSetsTheSharedValuesAndTheSlider) {
    // Values left over from an earlier scene: creation has to overwrite both, or the player would
    // start dead at -20.
    PlayerHealthManager::startingH = 1;
    PlayerHealthManager::currentPlayerHealth = -20;
    Load(true, false);
    EXPECT_FLOAT_EQ(PlayerHealthManager::currentPlayerHealth, 100);
    EXPECT_FLOAT_EQ(PlayerHealthManager::startingH, 100);
    EXPECT_FLOAT_EQ(Slider()->value(), 100);
    EXPECT_FLOAT_EQ(manager->currentHealth, 100);
}

TEST_F(PlayerHealth, TwoHitsInOneFrameLowerTwiceAndFlashOnceThenFade) {
    Load(true, false);
    Hit(10);
    Hit(15);
    EXPECT_FLOAT_EQ(PlayerHealthManager::currentPlayerHealth, 75);
    EXPECT_FLOAT_EQ(Slider()->value(), 75);
    EXPECT_FLOAT_EQ(manager->currentHealth, 100);  // mirrored on the next update
    world.Step();
    // The tint is set to a fixed colour and not added up, so two hits look like one. In the frame
    // that sets it no fading happens yet.
    EXPECT_EQ(Tint(), glm::vec4(1, 0, 0, 0.1f));
    EXPECT_FLOAT_EQ(manager->currentHealth, 75);
    // Each later frame keeps 1 - 5 × frame time of the tint.
    world.Step();
    // At 60 frames a second a frame keeps 1 - 5/60, about 0.917, so the alpha drops from 0.1 to
    // about 0.0917. The red channel fades by the same factor.
    EXPECT_NEAR(Tint().a, 0.1f * (1 - 5.0f / 60), 1e-5);
    EXPECT_NEAR(Tint().r, 1 - 5.0f / 60, 1e-5);
    world.Step(120);
    EXPECT_LT(Tint().a, 1e-4);
}

TEST_F(PlayerHealth, DiesOnceBelowZeroAndTheSliderStaysInItsRange) {
    Load(true, true);
    // Written straight into the shared value so that a single hit of 10 crosses zero: 5 - 10 = -5,
    // while the slider stops at its minimum of 0.
    PlayerHealthManager::currentPlayerHealth = 5;
    Hit(10);
    EXPECT_FLOAT_EQ(PlayerHealthManager::currentPlayerHealth, -5);  // not clamped
    EXPECT_FLOAT_EQ(Slider()->value(), 0);
    EXPECT_TRUE(manager->IsDead());
    // Dying swaps the source's clip for the death clip, which stays there for later hits.
    EXPECT_EQ(source->clip, death);
    EXPECT_TRUE(source->isPlaying());

    // Every later hit plays the death clip again; a reset after death never dies a second time.
    source->Stop();
    Hit(1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, death);

    PlayerHealthManager::ResetHealth();
    EXPECT_FLOAT_EQ(PlayerHealthManager::currentPlayerHealth, 100);
    // Puts the other clip back as a marker: a second death would swap it again. The hit takes
    // health from 100 to -50, yet the clip stays, because the dead flag survives the reset.
    source->clip = hurt;
    Hit(150);
    EXPECT_EQ(source->clip, hurt);
    EXPECT_TRUE(manager->IsDead());
}

TEST_F(PlayerHealth, TheSliderShowsHealthTheEnemiesRestore) {
    Load(true, false);
    world.Step();
    // A fall below zero and the restore in one frame, and one a frame apart.
    Hit(150);
    // The reset changes just the static value; the next update brings the slider up to it. Here
    // the value falls to -50 and returns to 100 before any frame runs.
    PlayerHealthManager::ResetHealth();
    world.Step();
    EXPECT_FLOAT_EQ(Slider()->value(), 100);
    Hit(150);
    world.Step();
    // A frame in between shows the fall first: -50 appears as 0 on the slider, and the later
    // restore has to lift it again.
    EXPECT_FLOAT_EQ(Slider()->value(), 0);
    PlayerHealthManager::ResetHealth();
    world.Step();
    EXPECT_FLOAT_EQ(Slider()->value(), 100);
}

TEST_F(PlayerHealth, WithoutDeathAudioHitsAndDeathAreSilent) {
    Load(false, false);
    // Two hits take 100 to 40 and then to -20, so the player dies without a death clip to play.
    Hit(60);
    Hit(60);
    EXPECT_FLOAT_EQ(PlayerHealthManager::currentPlayerHealth, -20);
    EXPECT_TRUE(manager->IsDead());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip, hurt);
    // No slider: the slider in the scene is left alone.
    EXPECT_FLOAT_EQ(Slider()->value(), 0);
}

TEST_F(PlayerHealth, AHitWithADeathSoundPlaysWhateverTheSourceHolds) {
    Load(false, true);
    // Health is 90, far from death, yet the hit is heard. Having a death clip is what turns hit
    // sounds on; what plays is the clip already in the source.
    Hit(10);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, hurt);
    EXPECT_FALSE(manager->IsDead());
}

TEST_F(PlayerHealth, NoDamageImageStillMirrorsTheHealth) {
    ASSERT_TRUE(world.LoadScene(R"({"objects": [{"name": "Player", "components": [
        {"type": "Tarvel.Kestra.HealthAndDamage.PlayerHealthManager", "startingHealth": 40}]}]})"));
    world.Step();
    world.Find("Player")->SendMessage("PlayerTakeDamage", 15.0f);
    world.Step();
    EXPECT_FLOAT_EQ(world.Find("Player")->GetComponent<PlayerHealthManager>()->currentHealth, 25);
    // The reset returns to this player's own startingHealth of 40, not to the 100 the other tests
    // start with.
    PlayerHealthManager::ResetHealth();
    EXPECT_FLOAT_EQ(PlayerHealthManager::currentPlayerHealth, 40);
}

// The pause menu's quality preset and render scale: each tap steps to the next choice, shows it
// and stores it as a preference; a one-run override from the command line gives way to a tap.
#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "engine/render/RenderSettings.h"
#include "engine/testing/Testing.h"
#include "engine/ui/Text.h"
#include "game/controls/QualityOptions.h"

namespace {

using engine::PlayerPrefs;
using engine::QualityPreset;
using engine::QualitySettings;

// The stored preferences and the override live outside the world, in static state shared by the
// whole program. They are therefore cleared before each test and again after it, or one test's
// last tap would be the next one's starting point.
class QualityOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::DeleteAll();
        QualitySettings::Override(std::nullopt, std::nullopt);
        ASSERT_TRUE(world.LoadScene(R"({"objects": [
            {"name": "Options", "components": [{"type": "QualityOptions",
              "PresetValue": "Options/Preset", "ScaleValue": "Options/Scale"}],
             "children": [{"name": "Preset", "components": [{"type": "Text"}]},
                          {"name": "Scale", "components": [{"type": "Text"}]}]}]})"));
        // A frame passes before the tests read the two labels, which must show the current choices
        // before the first tap.
        world.Step();
        options = world.Find("Options")->GetComponent<QualityOptions>();
    }
    void TearDown() override {
        PlayerPrefs::DeleteAll();
        QualitySettings::Override(std::nullopt, std::nullopt);
    }
    std::string Shown(const char* path) {
        return world.Find(path)->GetComponent<engine::Text>()->text;
    }

    engine::testing::World world;
    QualityOptions* options = nullptr;
};

TEST_F(QualityOptionsTest, PresetStepsRoundAndIsStored) {
    EXPECT_EQ(Shown("Options/Preset"), "medium");
    // Three taps from medium give high, low and medium again, so the wrap from the last preset to
    // the first is covered.
    for (const char* expected : {"high", "low", "medium"}) {
        options->NextPreset();
        EXPECT_EQ(Shown("Options/Preset"), expected);
        EXPECT_EQ(PlayerPrefs::GetString("quality"), expected);
        EXPECT_STREQ(QualitySettings::Name(QualitySettings::preset()), expected);
    }
}

TEST_F(QualityOptionsTest, RenderScaleStepsRoundThroughAutomaticAndIsStored) {
    EXPECT_EQ(Shown("Options/Scale"), "100 %");
    // The circle starts at 100 %, so the fourth tap, from automatic, has to lead back to it.
    const std::pair<const char*, float> steps[] = {
        {"75 %", 0.75f}, {"50 %", 0.5f}, {"auto", QualitySettings::kAutomatic}, {"100 %", 1}};
    for (const auto& [shown, scale] : steps) {
        options->NextRenderScale();
        EXPECT_EQ(Shown("Options/Scale"), shown);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("renderScale", -1), scale);
        EXPECT_FLOAT_EQ(QualitySettings::renderScale(), scale);
    }
    // A stored scale between the choices steps on from the nearest one.
    PlayerPrefs::SetFloat("renderScale", 0.7f);
    // 0.7 is 0.05 away from 75 % and 0.2 away from 50 %, so it counts as 75 % and the tap moves on
    // to 50 %.
    options->NextRenderScale();
    EXPECT_FLOAT_EQ(QualitySettings::renderScale(), 0.5f);
}

TEST_F(QualityOptionsTest, ATapReplacesTheCommandLinesOverride) {
    // The override differs from the defaults on purpose. Steps from low and 0.5 give medium and
    // automatic, while steps from the defaults would give high and 75 %.
    QualitySettings::Override(QualityPreset::Low, 0.5f);
    options->NextPreset();
    options->NextRenderScale();
    EXPECT_EQ(QualitySettings::preset(), QualityPreset::Medium) << "on from the low it showed";
    EXPECT_FLOAT_EQ(QualitySettings::renderScale(), QualitySettings::kAutomatic);
    EXPECT_EQ(PlayerPrefs::GetString("quality"), "medium");
}

}  // namespace

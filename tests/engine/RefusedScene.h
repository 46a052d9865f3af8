#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/ContentFolder.h"
#include "engine/testing/Testing.h"

// Writes `scene` as scenes/Bad.json beside a good scene, loads the good one and then the bad one:
// the load fails with one error line naming the file and saying `expected`, and the good scene
// stays.
inline void ExpectSceneRefused(engine::testing::ContentFolder& content, const std::string& scene,
                               const std::string& expected) {
    content.Write("scenes/Good.json", R"({"objects": [{"name": "Kept"}]})")
        .Write("scenes/Bad.json", scene);
    engine::testing::World world(content.root);
    ASSERT_TRUE(world.LoadSceneFile("Good"));
    world.log().Clear();
    EXPECT_FALSE(world.LoadSceneFile("Bad"));
    const auto errors = world.log().Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scenes/Bad.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];
    EXPECT_NE(world.Find("Kept"), nullptr);
}

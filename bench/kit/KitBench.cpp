/*
 * Times three pieces of the game: a sound looked up by name, a frame of a walking player and a
 * notification made from its template. Each benchmark builds its own World, loads a small scene
 * from a JSON string and picks up the component under test before the timed loop, so loading is
 * not measured. The registry is reached through its static Instance, the others by object name, so
 * the scene has to be loaded first.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Runtime.h"
#include "engine/testing/Testing.h"
#include "game/story/AudioManager2.h"
#include "kit/NotificationHUDManager.h"
#include "kit/PlayerInputHandler.h"

using engine::testing::World;

namespace {

const char* const kNames[] = {"bg_music_1",     "bg_music_2",     "open_door", "kran1",
                              "kran2",          "pickup",         "scream_hi", "scream",
                              "scary_moment_1", "scary_moment_2", "scream_1",  "scream_2",
                              "scream_3",       "final",          "vopl"};

// Each name doubles as its file name: "kran1" becomes {"name": "kran1", "clip":
// "sounds/kran1.wav"}. The list is empty only before the first entry, so the commas fall between
// entries and the JSON stays valid.
std::string RegistryScene() {
    std::string sounds;
    for (const char* name : kNames) {
        if (!sounds.empty()) sounds += ",";
        sounds +=
            std::string(R"({"name": ")") + name + R"(", "clip": "sounds/)" + name + R"(.wav"})";
    }
    return R"({"objects": [{"name": "Sounds", "components": [{"type": "AudioManager2", "sounds": [)" +
           sounds + "]}]}]}";
}

// Play of the last name of the game's fifteen: the longest lookup, plus the restart.
void BM_PlayNamedSound(benchmark::State& state) {
    World world;
    world.LoadScene(RegistryScene());
    world.Step();
    AudioManager2& registry = *AudioManager2::Instance;
    // Built once outside the loop, so making the string is not timed with the lookup.
    const std::string name = "vopl";
    for (auto _ : state) registry.Play(name);
}
BENCHMARK(BM_PlayNamedSound);

// One frame of the walking, turning player on a floor: the kit's update, the character
// mover and the physics step together.
void BM_WalkingPlayerFrame(benchmark::State& state) {
    World world;
    // The floor's top is at y = 0 (centre -0.5, height 1) and the capsule reaches from 0 to 1.8,
    // so the player starts out standing on it.
    world.LoadScene(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [2000, 1, 2000]}]},
        {"name": "Player", "components": [
            {"type": "CharacterController", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "PlayerInputHandler"}, {"type": "Health"},
            {"type": "PlayerCharacterController", "PlayerCamera": "Player/Camera", "MaxSpeedOnGround": 4}],
         "children": [{"name": "Camera"}]}]})");
    world.Step();
    auto* input = world.Find("Player")->GetComponent<PlayerInputHandler>();
    input->MoveAxis = {0.3f, 1.0f};
    input->LookAxis = {2.0f, 0.0f};
    for (auto _ : state) world.Step(1, 1.0f / 60.0f);
}
BENCHMARK(BM_WalkingPlayerFrame);

// A notification from the shipped template, removed again so the panel stays small.
void BM_CreateNotification(benchmark::State& state) {
    World world;
    world.LoadScene(R"({"objects": [{"name": "Panel"},
        {"name": "HUD", "components": [{"type": "NotificationHUDManager", "NotificationPanel": "Panel",
            "NotificationPrefab": "templates/Notification.json"}]}]})");
    auto* hud = world.Find("HUD")->GetComponent<NotificationHUDManager>();
    engine::Transform& panel = world.Find("Panel")->transform();
    for (auto _ : state) {
        hud->CreateNotification("Added to inventory");
        state.PauseTiming();
        // The panel is emptied after each round, so child 0 is the notification just made. The
        // removal has to be immediate: a leftover would take index 0 in the next round.
        engine::Runtime::Current().DestroyImmediate(panel.GetChild(0)->gameObject());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateNotification);

}  // namespace

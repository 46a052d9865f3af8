/*
 * Gives the tests a component whose engine hooks each append "label.hook" to one shared list, so
 * that a test can read the order of calls from it. Nothing here empties the list, so a test clears
 * it just before the calls it wants to see. Ping and Take are there to be called by name from
 * messages and events.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Register.h"
#include "engine/Runtime.h"

// Test components that write every hook they receive into one shared journal.
namespace test {

// The local static of an inline function is one list for the whole program, whichever test file
// calls it.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class Recorder : public engine::Component {
    FACILITY_COMPONENT(Recorder, engine::Component)

public:
    std::string label = "r";
    bool recordFrames = true;  // Update/LateUpdate/FixedUpdate lines
    int received = 0;
    float lastArgument = 0;
    engine::Ref<engine::GameObject> other;
    std::shared_ptr<engine::TextAsset> text;

    void Ping() { Journal().push_back(label + ".Ping"); }
    // Adds no journal line; a test sees the call in the count and the last amount.
    void Take(float amount) {
        ++received;
        lastArgument = amount;
    }

protected:
    void Note(const char* hook) { Journal().push_back(label + "." + hook); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override {
        if (recordFrames) Note("FixedUpdate");
    }
    void Update() override {
        if (recordFrames) Note("Update");
    }
    void LateUpdate() override {
        if (recordFrames) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Runs before every other component.
class EarlyRecorder : public Recorder {
    FACILITY_COMPONENT(EarlyRecorder, Recorder)
};

}  // namespace test

/*
 * Records trigger and collision callbacks as short strings in order of arrival, so that a test can
 * compare a whole history in one go.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

// Writes every physics callback its object receives, naming the other side.
class PhysicsProbe : public engine::Component {
    FACILITY_COMPONENT(PhysicsProbe, engine::Component)

public:
    // Entries hold a copy of the other object's name, so they stay readable after that object is
    // gone.
    std::vector<std::string> calls;

    void OnTriggerEnter(engine::Collider& other) override {
        calls.push_back("enter " + other.gameObject().name);
    }
    void OnTriggerExit(engine::Collider& other) override {
        calls.push_back("exit " + other.gameObject().name);
    }
    void OnCollisionEnter(const engine::Collision& collision) override {
        calls.push_back("hit " + collision.gameObject->name);
    }
};

#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {
class GameObject;
class RectTransform;
class ScriptedInput;
class Transform;
}  // namespace engine

// What a player's thumbs work: the body the stick walks, the view the look area turns, and the
// two controls on the screen. Found afresh before each frame, as a reload replaces them all.
struct TouchRig {
    engine::Transform* body = nullptr;
    engine::Transform* view = nullptr;
    engine::RectTransform* stick = nullptr;
    engine::RectTransform* lookArea = nullptr;

    bool Complete() const { return body && view && stick && lookArea; }
};

// One finger dragging over the look area towards a wanted yaw and pitch. It learns how far a
// pixel turns the view from what the last move did, so it needs no knowledge of the look
// sensitivity; near the area's edge it lifts and starts again from a free spot, as a thumb would.
class LookFinger {
public:
    explicit LookFinger(int fingerId) : id(fingerId) {}

    // Moves the finger for this frame; `yawError` and `pitchError` in degrees (right, up).
    void Steer(const TouchRig& rig, engine::ScriptedInput& input, float yawError, float pitchError);
    void Lift(engine::ScriptedInput& input);
    bool Down() const { return down; }

private:
    // A point of the look area that a press reaches (not covered by a button), or false.
    static bool FreeSpot(const engine::RectTransform& area, glm::vec2& spot);

    int id;
    bool down = false;
    bool liftedLastFrame = false;
    glm::vec2 at{0.0f};
    glm::vec2 lastMove{0.0f};  // pixels of the previous frame's move
    glm::vec2 lastAngles{0.0f};
    glm::vec2 degreesPerPixel{0.4f, 0.4f};
};

// Yaw (degrees, positive to the right of +Z) and pitch (positive up) of a direction.
glm::vec2 Heading(const glm::vec3& direction);
// The difference `to - from` of two headings, the yaw wrapped into -180..180.
glm::vec2 HeadingError(glm::vec2 from, glm::vec2 to);
// The point an object is looked at and walked to: its collider's centre, or its position.
glm::vec3 AimPoint(const engine::GameObject& object);

// A job of several frames done with the on-screen controls. Step runs before each frame until
// it answers Done or Failed (with why()).
class TouchJob {
public:
    enum class State { Running, Done, Failed };
    virtual ~TouchJob() = default;
    virtual State Step(const TouchRig& rig, engine::ScriptedInput& input) = 0;
    // Lifts every finger (the run ends or the job is given up).
    virtual void Release(engine::ScriptedInput& input) = 0;
    const std::string& why() const { return failure; }

protected:
    State Fail(engine::ScriptedInput& input, std::string text);
    std::string failure;
};

// Turns the view towards an object with drags on the look area until it is within `tolerance`
// degrees of the object's aim point.
class LookAtJob : public TouchJob {
public:
    LookAtJob(engine::GameObject& target, std::string name, float toleranceDegrees = 1.5f);
    State Step(const TouchRig& rig, engine::ScriptedInput& input) override;
    void Release(engine::ScriptedInput& input) override { finger.Lift(input); }

    static constexpr int kFrameBudget = 300;

private:
    engine::Ref<engine::GameObject> target;
    std::string name;
    float tolerance;
    int frames = 0;
    LookFinger finger{0};  // the look area follows touch index 0 when it is the only finger
};

// Walks the body along the navigation mesh to an object by holding the stick towards the next
// corner of the path, the view turned to where it walks with a second finger. Done within
// `reach` metres of the object (on the level) or at the walkable point nearest it; fails, naming
// the object, the body's position and the corner it was heading for, when no walkable way
// leads there (after waiting a while at the end of a way cut short by a shut door), the body
// stops making way or the frame budget runs out. An object that goes away
// on the way (a volume removing itself as the player enters) ends the walk where it stands.
class WalkToJob : public TouchJob {
public:
    WalkToJob(engine::GameObject& target, std::string name, float reachMetres = 1.0f);
    State Step(const TouchRig& rig, engine::ScriptedInput& input) override;
    void Release(engine::ScriptedInput& input) override;

    static constexpr int kStuckFrames = 90;      // frames without making way before giving up
    static constexpr int kReplanFrames = 30;     // a fresh path now and then (doors, pushes)
    static constexpr int kDoorWaitFrames = 300;  // at a shut door, before giving up

private:
    bool Plan(const glm::vec3& from, engine::ScriptedInput& input);
    float Remaining(const glm::vec3& from) const;
    std::string Where(const glm::vec3& at) const;

    engine::Ref<engine::GameObject> target;
    std::string name;
    float reach;
    std::vector<glm::vec3> corners;
    size_t next = 0;
    int frames = 0;
    int budget = 0;
    int sinceProgress = 0;
    int waiting = 0;       // frames spent at the end of a way that stops short
    bool reaches = false;  // the planned way ends at the object
    float best = 1e9f;
    bool stickDown = false;
    LookFinger look{1};  // the stick's finger is touch 0; the look follows touch index 1
};

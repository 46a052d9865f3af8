/*
 * Plays the part of a player's two thumbs: it turns the view and walks to objects using nothing
 * but touches. A job is stepped once a frame with the current rig and reports Running until it is
 * Done or Failed, by which time its fingers are lifted. LookFinger closes the loop for the view:
 * it compares the heading with the last frame's to learn how far a pixel turns, then moves by what
 * is still missing. WalkToJob plans a way on the navigation mesh, pushes the stick towards the
 * next corner and lets a LookFinger face that way.
 */
#include "TouchBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ScriptedInput.h"
#include "engine/navigation/NavigationService.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

// A thumb moves this far at most in one frame.
constexpr float kMaxLookStep = 24.0f;
// How close to the area's edge the finger may come before it lifts and starts again.
constexpr float kEdgeMargin = 30.0f;

glm::vec3 Flat(glm::vec3 v) {
    return {v.x, 0.0f, v.z};
}

std::string Point(const glm::vec3& p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return text;
}

bool Within(const engine::UiRect& rect, glm::vec2 p, float margin) {
    return p.x >= rect.min.x + margin && p.x <= rect.max.x - margin && p.y >= rect.min.y + margin &&
           p.y <= rect.max.y - margin;
}

}  // namespace

// Yaw and pitch in degrees: yaw is 0 along +z and 90 along +x, pitch is positive upwards. (0, 1,
// 1) gives yaw 0 and pitch 45.
glm::vec2 Heading(const glm::vec3& direction) {
    const float flat = glm::length(glm::vec2(direction.x, direction.z));
    return {glm::degrees(std::atan2(direction.x, direction.z)),
            glm::degrees(std::atan2(direction.y, flat))};
}

// Yaw takes the short way round: from 170 to -170 the difference is -340, which becomes 20.
// Heading's pitch stays within -90 to 90 and needs no wrapping.
glm::vec2 HeadingError(glm::vec2 from, glm::vec2 to) {
    float yaw = std::fmod(to.x - from.x, 360.0f);
    if (yaw > 180.0f) yaw -= 360.0f;
    if (yaw < -180.0f) yaw += 360.0f;
    return {yaw, to.y - from.y};
}

// Prefers the middle of the collider's bounds, as an object's own position may lie at its edge or
// foot. The position serves when there is no collider or it has no bounds.
glm::vec3 AimPoint(const engine::GameObject& object) {
    glm::vec3 min, max;
    if (const auto* collider = object.GetComponent<engine::Collider>();
        collider && engine::Physics::Bounds(*collider, min, max))
        return (min + max) * 0.5f;
    return object.transform().position();
}

bool LookFinger::FreeSpot(const engine::RectTransform& area, glm::vec2& spot) {
    const engine::UiRect rect = area.ScreenRect();
    const engine::EventSystem& events = engine::EventSystem::current();
    // The middle first, then a widening ring of points: the first one the area itself gets.
    for (int ring = 0; ring <= 4; ++ring)
        for (int i = 0; i < std::max(1, ring * 8); ++i) {
            // Ring 0 is the centre alone, ring 1 has 8 points 45 degrees apart, ring 2 has 16 at
            // 22.5. A ring adds a tenth of the area's size, so ring 4 reaches 40 percent from the
            // centre and stays inside.
            const float angle = glm::radians(45.0f * static_cast<float>(i) / std::max(1, ring));
            const glm::vec2 p = rect.center() + glm::vec2(std::cos(angle), std::sin(angle)) *
                                                    (rect.size() * 0.1f * static_cast<float>(ring));
            const engine::Graphic* hit = events.Raycast(p);
            // A widget lying over the area would take the finger instead, so only the area or one
            // of its children will do.
            if (hit && (&hit->gameObject() == &area.gameObject() ||
                        hit->transform().IsChildOf(area.transform()))) {
                spot = p;
                return true;
            }
        }
    return false;
}

// The errors are the degrees still to turn. One call does one thing: press, move or lift.
void LookFinger::Steer(const TouchRig& rig, engine::ScriptedInput& input, float yawError,
                       float pitchError) {
    const glm::vec2 angles = Heading(rig.view->forward());
    if (down && !liftedLastFrame) {
        // What the previous move turned tells how far a pixel turns.
        const glm::vec2 turned = HeadingError(lastAngles, angles);
        for (int axis = 0; axis < 2; ++axis)
            if (std::abs(lastMove[axis]) >= 2.0f) {
                // Moves under 2 pixels are too small to measure by. A turn of zero or the wrong
                // way, as at a pitch limit, is ignored. Otherwise the estimate goes halfway to the
                // measurement: 0.2 with 10 pixels turning 4 degrees (0.4) becomes 0.3. The lower
                // clamp keeps the division below away from zero.
                const float measured = turned[axis] / lastMove[axis];
                if (measured > 0.0f)
                    degreesPerPixel[axis] =
                        std::clamp(0.5f * (degreesPerPixel[axis] + measured), 0.02f, 5.0f);
            }
    }
    lastAngles = angles;
    lastMove = glm::vec2(0.0f);
    liftedLastFrame = false;
    if (!down) {
        glm::vec2 spot;
        // With no free spot nothing is pressed, and the next frame tries again until the job's own
        // frame limit ends it.
        if (!FreeSpot(*rig.lookArea, spot)) return;
        input.TouchBegin(id, spot);
        at = spot;
        down = true;
        return;
    }
    glm::vec2 move(yawError / degreesPerPixel.x, pitchError / degreesPerPixel.y);
    // 12 degrees at 0.25 a pixel would be 48 pixels, which is cut to 24, and later frames do the
    // rest.
    move = glm::clamp(move, glm::vec2(-kMaxLookStep), glm::vec2(kMaxLookStep));
    if (!Within(rig.lookArea->ScreenRect(), at + move, kEdgeMargin)) {
        // Out of room: lift here (the lifting frame turns nothing more) and press again.
        input.TouchEnd(id);
        down = false;
        liftedLastFrame = true;
        return;
    }
    at += move;
    lastMove = move;
    input.TouchMove(id, at);
}

void LookFinger::Lift(engine::ScriptedInput& input) {
    // A second call does nothing, and the learned degrees per pixel are kept for the next press.
    if (down) input.TouchEnd(id);
    down = false;
}

TouchJob::State TouchJob::Fail(engine::ScriptedInput& input, std::string text) {
    Release(input);
    failure = std::move(text);
    return State::Failed;
}

LookAtJob::LookAtJob(engine::GameObject& object, std::string objectName, float toleranceDegrees)
    : target(&object), name(std::move(objectName)), tolerance(toleranceDegrees) {}

TouchJob::State LookAtJob::Step(const TouchRig& rig, engine::ScriptedInput& input) {
    if (!target || !target->activeInHierarchy())
        return Fail(input, "look-at " + name + ": the object is gone or inactive");
    // Measured afresh each frame, so an object that moves is followed.
    const glm::vec3 towards = AimPoint(*target) - rig.view->position();
    const glm::vec2 error = HeadingError(Heading(rig.view->forward()), Heading(towards));
    if (std::abs(error.x) <= tolerance && std::abs(error.y) <= tolerance) {
        finger.Lift(input);
        return State::Done;
    }
    if (++frames > kFrameBudget) {
        char text[160];
        std::snprintf(text, sizeof text, ": still %.1f degrees across and %.1f up after %d frames",
                      error.x, error.y, kFrameBudget);
        return Fail(input, "look-at " + name + text);
    }
    finger.Steer(rig, input, error.x, error.y);
    return State::Running;
}

WalkToJob::WalkToJob(engine::GameObject& object, std::string objectName, float reachMetres)
    : target(&object), name(std::move(objectName)), reach(reachMetres) {}

// On false it has already called Fail, so Step just passes State::Failed on. On true, corners has
// at least one point and next is a valid index, which Remaining and Where rely on.
bool WalkToJob::Plan(const glm::vec3& from, engine::ScriptedInput& input) {
    const engine::NavMesh& mesh = engine::NavigationService::Get().Mesh();
    const glm::vec3 aim = AimPoint(*target);
    glm::vec3 onMesh;
    if (!mesh.IsBuilt() || !mesh.SamplePosition(aim, 3.0f, onMesh)) {
        Fail(input, "walk-to " + name + ": no walkable floor within 3 m of it at " + Point(aim));
        return false;
    }
    engine::NavPath path;
    if (!mesh.FindPath(from, onMesh, path) || path.corners.empty()) {
        Fail(input, "walk-to " + name + ": the player at " + Point(from) +
                        " stands off the walkable floor");
        return false;
    }
    // A shut door ends the way short of the object: walk up to it and wait.
    const bool wasReaching = reaches;
    // A partial way counts too if it ends within reach of the object, measured on the flat.
    reaches = path.complete || glm::length(Flat(path.corners.back() - aim)) <= reach;
    // A door that opened (or a moved object) makes a new way: its progress counts afresh.
    if (reaches != wasReaching || corners.empty() ||
        glm::length(path.corners.back() - corners.back()) > 0.5f)
        best = 1e9f;
    // Has to come after the comparison above, which needs the old way's last corner.
    corners = std::move(path.corners);
    next = 0;
    // Set by the first plan and kept by later ones, so replanning does not buy more time. A way of
    // 10 m gives 300 + 300 = 600 frames.
    if (budget == 0) budget = 300 + static_cast<int>(30.0f * path.length);
    return true;
}

float WalkToJob::Remaining(const glm::vec3& from) const {
    float length = glm::length(Flat(corners[next] - from));
    for (size_t i = next + 1; i < corners.size(); ++i)
        length += glm::length(Flat(corners[i] - corners[i - 1]));
    return length;
}

std::string WalkToJob::Where(const glm::vec3& at) const {
    char left[48];
    std::snprintf(left, sizeof left, "%.1f m of the way left", Remaining(at));
    return "the player is at " + Point(at) + ", heading for " + Point(corners[next]) + ", " + left;
}

TouchJob::State WalkToJob::Step(const TouchRig& rig, engine::ScriptedInput& input) {
    if (!target || !target->activeInHierarchy()) {
        // A volume that removes itself as the player walks in: what the walk was for happened.
        if (frames == 0) return Fail(input, "walk-to " + name + ": the object is gone or inactive");
        engine::Log::Info("walk-to " + name + ": the object went away on the way; stopped at " +
                          Point(rig.body->position()));
        Release(input);
        return State::Done;
    }
    const glm::vec3 at = rig.body->position();
    // Frame 0 plans as well, so there are corners before Remaining is first called.
    if (frames % kReplanFrames == 0 && !Plan(at, input)) return State::Failed;
    ++frames;
    while (next + 1 < corners.size() && glm::length(Flat(corners[next] - at)) < 0.3f) ++next;
    const float left = Remaining(at);
    // Straight-line distance, blind to walls, whereas left follows the way. A way that counts as
    // reaching also ends the walk at its last corner, even if the object's middle is farther off
    // than reach.
    const float fromObject = glm::length(Flat(AimPoint(*target) - at));
    // Near the object by the way there too: not just through a wall.
    if ((fromObject <= reach && left <= reach + 0.5f) || (reaches && left < 0.25f)) {
        Release(input);
        return State::Done;
    }
    if (!reaches && left < 0.5f) {
        // Up against a shut door: wait for it, the thumb at rest, as a player would.
        if (++waiting > kDoorWaitFrames)
            return Fail(input, "walk-to " + name + ": no walkable way from " + Point(at) +
                                   " after waiting " + std::to_string(kDoorWaitFrames) +
                                   " frames (a door shut?)");
        // Waiting is not being stuck, so the progress count rests. The waiting count runs on
        // through the whole walk, so several doors share the same allowance.
        sinceProgress = 0;
        if (stickDown) input.TouchMove(0, rig.stick->ScreenRect().center());
        return State::Running;
    }
    // Progress means 0.1 m gained on the best so far. Slow creeping still adds up, because best
    // stays put until that much is gained.
    if (left < best - 0.1f) {
        best = left;
        sinceProgress = 0;
    } else if (++sinceProgress > kStuckFrames) {
        return Fail(input, "walk-to " + name + ": stuck; " + Where(at));
    }
    // Frames spent at a door are added to the limit, so they do not use up the walking time.
    if (frames > budget + waiting)
        return Fail(input, "walk-to " + name + ": not there after " + std::to_string(budget) +
                               " frames; " + Where(at));
    const glm::vec3 way = Flat(corners[next] - at);
    // Standing right on the corner gives no direction, and normalizing a zero vector would not
    // yield a usable one.
    if (glm::length(way) < 1e-3f) return State::Running;

    // The stick: towards the next corner in the body's own axes, eased off near the end.
    const engine::UiRect base = rig.stick->ScreenRect();
    const glm::vec3 local = rig.body->InverseTransformDirection(glm::normalize(way));
    // Nearly full push from about 1.4 m on, 0.6 at 0.9 m, and no less than 0.4 so that the body
    // keeps moving.
    const float push = std::clamp(left / 1.5f, 0.4f, 0.95f);
    const glm::vec2 thumb =
        base.center() + glm::normalize(glm::vec2(local.x, local.z)) * push * base.size() * 0.5f;
    if (!stickDown) {
        input.TouchBegin(0, base.center());
        stickDown = true;
        return State::Running;  // the look finger comes a frame later, as touch 1
    }
    input.TouchMove(0, thumb);
    // The view: turned to the way ahead, level.
    const glm::vec2 error = HeadingError(Heading(rig.view->forward()), {Heading(way).x, 0.0f});
    // A yaw error within 2 degrees is taken as none, which keeps the view from twitching as the
    // way shifts a little.
    look.Steer(rig, input, std::abs(error.x) > 2.0f ? error.x : 0.0f, error.y);
    return State::Running;
}

// Touch 0 is the stick's finger. Calling this again does nothing, and StepBackground counts on
// that after a failure.
void WalkToJob::Release(engine::ScriptedInput& input) {
    look.Lift(input);
    if (stickDown) input.TouchEnd(0);
    stickDown = false;
}

/*
 * Follows the level's enemies once a frame, logs what changed and, when shown, draws their senses
 * and paths as debug lines with text labels. LateUpdate sets the order: LogChanges runs whether or
 * not the overlay is shown, then Draw goes through DrawEnemy to Line, Circle and Label, and
 * HideUnused comes last. The count labelsUsed ties the labels together: it is zeroed before
 * drawing, each label placed takes the next entry, and the entries beyond it are hidden.
 */
#include "game/enemy_ai/EnemyDebugOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Register.h"
#include "engine/Runtime.h"
#include "engine/Screen.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/combat/PlayerHealthManager.h"
#include "game/enemy_ai/AIData.h"
#include "game/enemy_ai/EnemyAI.h"
#include "game/enemy_ai/EnemyRadar.h"

namespace Tarvel::Kestra::Enemy {

namespace {

// kColours stays last, as it counts the entries and sizes the table below, whose rows follow the
// same order.
enum Colour { kCone, kHearing, kRay, kPath, kColours };
const glm::vec4 kColourValues[kColours] = {{1.0f, 0.85f, 0.2f, 1.0f},
                                           {0.3f, 0.6f, 1.0f, 1.0f},
                                           {0.2f, 0.4f, 1.0f, 1.0f},
                                           {0.3f, 1.0f, 0.4f, 1.0f}};
constexpr int kCircleSegments = 32;
constexpr int kArcSegments = 8;

// Without a main camera the last one listed serves; null means there is no camera at all, and
// Label then draws nothing.
const engine::Camera* ViewCamera() {
    if (const engine::Camera* main = engine::Camera::main()) return main;
    const auto all = engine::Camera::allCameras();
    return all.empty() ? nullptr : all.back();
}

}  // namespace

void EnemyDebugOverlay::Reflect(engine::Reflector<EnemyDebugOverlay>& r) {
    r.Field("logStates", &EnemyDebugOverlay::logStates)
        .Field("showOverlay", &EnemyDebugOverlay::showOverlay);
}

// The switch can only turn the overlay on; without it the reflected value stands.
void EnemyDebugOverlay::Start() {
    if (engine::Runtime::Current().HasSwitch("debug-ai")) showOverlay = true;
}

void EnemyDebugOverlay::LateUpdate() {
    LogChanges();
    if (engine::Input::GetKeyDown(engine::KeyCode::F3)) showOverlay = !showOverlay;
    labelsUsed = 0;
    if (showOverlay)
        Draw();
    else if (raysShown)
        HideRays();
    // Holds last frame's choice until here, so HideRays searches for the sensors only in the frame
    // the overlay goes off.
    raysShown = showOverlay;
    HideUnused();
}

void EnemyDebugOverlay::LogChanges() {
    const float health = HealthAndDamage::PlayerHealthManager::currentPlayerHealth;
    // The first reading has nothing to be compared with and is only stored. A later drop from 100
    // to 75 logs "EnemyAI player health: 75".
    if (logStates && playerHealthKnown && health != lastPlayerHealth) {
        char text[64];
        std::snprintf(text, sizeof text, "EnemyAI player health: %g", health);
        engine::Log::Info(text);
    }
    lastPlayerHealth = health;
    playerHealthKnown = true;

    // Entries whose enemy is gone are dropped first, so the list does not grow with dead
    // references.
    std::erase_if(lastStates, [](const auto& entry) { return !entry.first; });
    for (EnemyAI* enemy : engine::FindObjectsOfType<EnemyAI>()) {
        const std::string state = enemy->StateLabel();
        auto known = std::find_if(lastStates.begin(), lastStates.end(), [enemy](const auto& entry) {
            return entry.first.get() == enemy;
        });
        // An enemy met for the first time has no earlier state to report, so its state is stored
        // without a log line.
        if (known == lastStates.end()) {
            lastStates.emplace_back(enemy, state);
            continue;
        }
        if (known->second == state) continue;
        // The state is stored below even with logging off, so switching it on later reports no
        // stale change.
        if (logStates) {
            // The enemy object sits below its agent root, so the root's name tells enemies apart;
            // an enemy without a parent goes by its own.
            const engine::Transform* root = enemy->transform().parent();
            const std::string agent = root ? root->gameObject().name : enemy->name();
            engine::Log::Info("EnemyAI " + agent + ": " + known->second + " -> " + state);
        }
        known->second = state;
    }
}

void EnemyDebugOverlay::HideRays() {
    for (EnemyRadar* radar : engine::FindObjectsOfType<EnemyRadar>(true)) radar->ShowRays(false);
}

void EnemyDebugOverlay::Draw() {
    for (EnemyAI* enemy : engine::FindObjectsOfType<EnemyAI>()) DrawEnemy(*enemy);
}

// The parts are independent: a switched off sensor takes away the cone, hearing circle and rays,
// while the path is drawn whenever the agent has one.
void EnemyDebugOverlay::DrawEnemy(EnemyAI& enemy) {
    const engine::Transform* root = enemy.transform().parent();
    const AIData* info = root ? root->gameObject().GetComponent<AIData>() : nullptr;
    engine::GameObject* sensor = enemy.Sensor();
    if (info && sensor && sensor->activeInHierarchy()) {
        const glm::vec3 origin = sensor->transform().position();
        const glm::vec3 forward = sensor->transform().forward();
        const float half = glm::radians(info->viewAngle * 0.5f);
        const glm::vec3 up(0, 1, 0);
        glm::vec3 previous = origin + glm::angleAxis(-half, up) * forward * info->sightDistance;
        Line(origin, previous, kCone);
        // The arc is made of eight chords. A view angle of 90 degrees starts at -45, reaches
        // -33.75 at i = 1 and ends at +45 at i = 8, where the closing side begins.
        for (int i = 1; i <= kArcSegments; ++i) {
            const float a = -half + 2 * half * static_cast<float>(i) / kArcSegments;
            const glm::vec3 next = origin + glm::angleAxis(a, up) * forward * info->sightDistance;
            Line(previous, next, kCone);
            previous = next;
        }
        Line(origin, previous, kCone);
        if (info->canHear) Circle(origin, info->hearingRadius, kHearing);
        if (auto* radar = sensor->GetComponent<EnemyRadar>()) {
            radar->ShowRays(true);  // drawn from the next frame on
            // The radar keeps rays only while drawRays in AIData is on as well, so this list can
            // be empty with the overlay shown.
            for (const auto& [from, to] : radar->SightRays()) Line(from, to, kRay);
        }
    }
    if (const engine::NavMeshAgent* agent = enemy.Agent(); agent && agent->hasPath()) {
        const glm::vec3 at = enemy.transform().position() + glm::vec3(0, 0.05f, 0);
        const glm::vec3 turn = agent->steeringTarget() + glm::vec3(0, 0.05f, 0);
        Line(at, turn, kPath);
        // Straight from the next turn to the destination: corners after that turn are not shown.
        Line(turn, agent->destination() + glm::vec3(0, 0.05f, 0), kPath);
    }
    // Only the enemies that sense (or lie dead) get a label: the far ones would crowd the view.
    if ((sensor && sensor->activeInHierarchy()) || enemy.IsRetreating() || enemy.IsDead())
        Label(enemy.transform().position() + glm::vec3(0, 2.3f, 0), enemy.StateLabel());
}

void EnemyDebugOverlay::Line(const glm::vec3& from, const glm::vec3& to, int colour) {
    engine::DebugLines::Get().Add(from, to, kColourValues[colour]);
}

// Lies flat at the centre's height. The last of the 32 steps of 11.25 degrees comes back to the
// starting point and closes the ring.
void EnemyDebugOverlay::Circle(const glm::vec3& centre, float radius, int colour) {
    glm::vec3 previous = centre + glm::vec3(radius, 0, 0);
    for (int i = 1; i <= kCircleSegments; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / kCircleSegments;
        const glm::vec3 next = centre + glm::vec3(std::cos(a), 0, std::sin(a)) * radius;
        Line(previous, next, colour);
        previous = next;
    }
}

void EnemyDebugOverlay::Label(const glm::vec3& at, const std::string& text) {
    const engine::Camera* camera = ViewCamera();
    if (!camera) return;
    const glm::vec3 screen = camera->WorldToScreenPoint(at);
    // A point level with or behind the camera has no meaningful place on the screen.
    if (screen.z <= 0) return;
    if (!labelCanvas) {
        labelCanvas = &engine::GameObject::Create("EnemyDebugLabels", &transform());
        auto& canvas = labelCanvas->AddComponent<engine::Canvas>();
        canvas.sortOrder = 60;
        canvas.referenceResolution = {1280.0f, 720.0f};
        canvas.matchWidthOrHeight = 0.5f;
    }
    // The pool grows only when this frame has used up every label, so it ends up as large as the
    // busiest frame needed.
    if (labelsUsed == labels.size()) {
        engine::GameObject& holder = engine::GameObject::Create("Label", &labelCanvas->transform());
        auto& rect = holder.AddComponent<engine::RectTransform>();
        // Anchored to the canvas's bottom left corner, the origin the screen position below is
        // counted from.
        rect.anchorMin = rect.anchorMax = glm::vec2(0.0f);
        rect.sizeDelta = {200.0f, 30.0f};
        auto& label = holder.AddComponent<engine::Text>();
        label.fontSize = 22;
        label.alignment = engine::TextAnchor::MiddleCenter;
        label.color = kColourValues[kCone];
        label.raycastTarget = false;
        labels.emplace_back(&label);
    }
    engine::Text& label = *labels[labelsUsed++];
    label.gameObject().SetActive(true);
    label.text = text;
    // The camera's pixels, from the bottom left, on a canvas drawn at the reference size.
    const glm::vec2 pixels = engine::Screen::size();
    // On a 1920 by 1080 screen both factors are 2/3, so pixel (960, 540) lands at (640, 360), the
    // middle of the canvas. A width of zero, which would divide by zero, gives a factor of 1.
    const glm::vec2 scale =
        pixels.x > 0 ? glm::vec2(1280.0f / pixels.x, 720.0f / pixels.y) : glm::vec2(1.0f);
    label.gameObject().GetComponent<engine::RectTransform>()->anchoredPosition =
        glm::vec2(screen.x, screen.y) * scale;
}

// With five labels and two used, entries 2 to 4 are switched off. With the overlay off none are
// used, so this clears them all.
void EnemyDebugOverlay::HideUnused() {
    for (size_t i = labelsUsed; i < labels.size(); ++i)
        if (labels[i] && labels[i]->gameObject().activeSelf())
            labels[i]->gameObject().SetActive(false);
}

}  // namespace Tarvel::Kestra::Enemy

FACILITY_REGISTER(Tarvel::Kestra::Enemy::EnemyDebugOverlay)

/*
 * Goes through the loaded scene by component type and passes a sentence to the callback for what
 * breaks a rule, without repairing anything. The checks share no state: each finds its own
 * objects, and a missing link is either skipped as optional or reported before the check moves on
 * to the next object. Most rules look at components and their parents, while the ladder and item
 * checks cast into the physics world, so the scene's colliders must be in place by then. The gun
 * check reads the bullet's template data instead of a live object.
 */
#include "LevelInvariants.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/EnemyAI.h"
#include "game/combat/EnemyHealthManager.h"
#include "game/combat/PlayerAttack.h"
#include "game/controls/PlayerJoystickController.h"
#include "game/enemy_ai/AIData.h"
#include "game/enemy_ai/EnemyAI.h"
#include "game/enemy_ai/WaypointIdentifier.h"
#include "game/facility/ComputerForCrane.h"
#include "game/facility/DoorLock.h"
#include "game/facility/LadderTeleport.h"
#include "game/items/QuestItem.h"
#include "game/localization/LocalizationManager.h"
#include "game/story/AudioScript.h"
#include "game/story/Subtitles.h"
#include "game/story/TriggersScript.h"
#include "game/story/final/FinalScene.h"

namespace {

using Problem = std::function<void(const std::string&)>;
using Kind = engine::AnimatorParameterType;
using Parameters = std::vector<std::pair<std::string, Kind>>;
using Tarvel::Kestra::Enemy::AIData;

// Reports name an object by its whole path, as a bare name may occur more than once in a scene.
std::string Quoted(const engine::GameObject& object) {
    return "\"" + object.Path() + "\"";
}

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Bool:
            return "bool";
        case Kind::Trigger:
            return "trigger";
        case Kind::Int:
            return "int";
        case Kind::Float:
            return "float";
    }
    // Reached only by a value outside the enumerators. A new kind needs its own case above, or
    // reports will show it as a question mark.
    return "?";
}

// Null for an object at the top of the scene, so callers test the result before asking it for a
// component.
engine::GameObject* Parent(const engine::Component& component) {
    engine::Transform* parent = component.transform().parent();
    return parent ? &parent->gameObject() : nullptr;
}

// ---------------------------------------------------------------- enemies

void CheckEnemyShape(const Problem& problem) {
    // An enemy is two levels deep: the agent root carries AIData, and its behaviour and waypoints
    // sit directly below it. The link is checked from both ends, because a root without a
    // behaviour and a behaviour without a root are found through different components.
    for (AIData* data : engine::FindObjectsOfType<AIData>(true)) {
        const engine::Transform& root = data->transform();
        bool behaviour = false;
        // Only direct children count. A behaviour two levels down leaves the root reported here,
        // and the behaviour is reported too by the next loop if its own parent has no AIData.
        for (int i = 0; i < root.childCount(); ++i)
            behaviour =
                behaviour ||
                root.GetChild(i)->gameObject().GetComponent<Tarvel::Kestra::Enemy::EnemyAI>();
        if (!behaviour)
            problem("enemy " + Quoted(data->gameObject()) +
                    " has its AIData but no direct child with Tarvel.Kestra.Enemy.EnemyAI");
    }
    // The qualified name matters: the unqualified EnemyAI used further down is a different class,
    // the story monster.
    for (auto* enemy : engine::FindObjectsOfType<Tarvel::Kestra::Enemy::EnemyAI>(true)) {
        const engine::GameObject* root = Parent(*enemy);
        if (!root || !root->GetComponent<AIData>())
            problem("enemy " + Quoted(enemy->gameObject()) +
                    ": its agent root (the direct parent) has no AIData");
    }
    // A waypoint grouped under an extra folder object is reported even when that folder lies
    // inside the enemy, since only the immediate parent is looked at.
    for (WaypointIdentifier* point : engine::FindObjectsOfType<WaypointIdentifier>(true)) {
        const engine::GameObject* root = Parent(*point);
        if (!root || !root->GetComponent<AIData>())
            problem("waypoint " + Quoted(point->gameObject()) +
                    " is not a direct child of an enemy's agent root (the object with AIData)");
    }
}

// ---------------------------------------------------------------- animator parameters

void RequireParameters(const engine::Animator* animator, const engine::GameObject& owner,
                       const Parameters& parameters, const std::string& writer,
                       const Problem& problem) {
    // Callers whose Animator is optional test it before calling, so a null that arrives here is a
    // problem. Both early returns are needed because the loop below reads the controller.
    if (!animator) {
        problem(Quoted(owner) + " has no Animator, and " + writer + " sets its parameters");
        return;
    }
    if (!animator->controller) {
        problem(Quoted(animator->gameObject()) + ": its Animator has no controller, and " + writer +
                " sets its parameters");
        return;
    }
    const engine::AnimatorController& controller = *animator->controller;
    // The loop goes on after a mismatch, so one run lists all the wrong parameters of a
    // controller.
    for (const auto& [name, kind] : parameters) {
        // A negative index means the name is absent. It has to be ruled out before the index is
        // cast to size_t, where it would turn into a huge position.
        const int at = controller.FindParameter(name);
        if (at < 0)
            problem(Quoted(animator->gameObject()) + ": the controller " + controller.path +
                    " has no " + KindName(kind) + " parameter \"" + name + "\", which " + writer +
                    " sets");
        else if (controller.parameters[static_cast<size_t>(at)].type != kind)
            problem(Quoted(animator->gameObject()) + ": the controller " + controller.path +
                    " has \"" + name + "\" as a " +
                    KindName(controller.parameters[static_cast<size_t>(at)].type) + ", but " +
                    writer + " sets a " + KindName(kind));
    }
}

// What the enemy's configured trigger mode writes: the six state names of that mode.
Parameters EnemyParameters(const AIData& data) {
    Parameters wanted;
    // Two states may share one parameter name. Keeping the first entry only means a name used for
    // both idle and walk is checked, and reported, once.
    const auto add = [&](const std::string& name, Kind kind) {
        if (std::none_of(wanted.begin(), wanted.end(),
                         [&](const auto& p) { return p.first == name; }))
            wanted.emplace_back(name, kind);
    };
    // Only the names of the chosen mode are collected, so names left in the fields of the other
    // two modes are not checked. A new mode needs a case here, or its list stays empty and its
    // enemies pass without any check.
    switch (data.triggerType) {
        case Tarvel::Kestra::Enemy::MechanimTriggerType::Trigger:
            for (const std::string* name :
                 {&data.idleAnimTrigger, &data.walkAnimTrigger, &data.runAnimTrigger,
                  &data.aimAnimTrigger, &data.shootAnimTrigger, &data.deathAnimTrigger})
                add(*name, Kind::Trigger);
            break;
        case Tarvel::Kestra::Enemy::MechanimTriggerType::Bool:
            for (const std::string* name :
                 {&data.idleBoolParam, &data.walkBoolParam, &data.runBoolParam, &data.aimBoolParam,
                  &data.shootBoolParam, &data.deathBoolParam})
                add(*name, Kind::Bool);
            break;
        case Tarvel::Kestra::Enemy::MechanimTriggerType::Int:
            // In this mode each state holds a small record and its parameter name is the
            // triggerName field; the number to be written is not checked.
            for (const auto* value : {&data.idleAnimInt, &data.walkAnimInt, &data.runAnimInt,
                                      &data.aimAnimInt, &data.shootAnimInt, &data.deathAnimInt})
                add(value->triggerName, Kind::Int);
            break;
    }
    return wanted;
}

void CheckAnimatorParameters(const Problem& problem) {
    for (auto* enemy : engine::FindObjectsOfType<Tarvel::Kestra::Enemy::EnemyAI>(true)) {
        // An enemy without AIData is passed over here because CheckEnemyShape reports it already,
        // and without the data the trigger mode is unknown.
        const engine::GameObject* root = Parent(*enemy);
        const AIData* data = root ? root->GetComponent<AIData>() : nullptr;
        const auto* animator = enemy->GetComponent<engine::Animator>();
        // An enemy without an animator shows no states, by design.
        if (!data || !animator) continue;
        RequireParameters(animator, enemy->gameObject(), EnemyParameters(*data),
                          "the enemy's trigger mode", problem);
    }
    // The story monster has no configurable names, so its list is fixed. Unlike the enemies above,
    // one without an Animator is reported.
    const Parameters monster{{"isIdle", Kind::Bool},
                             {"isRun", Kind::Bool},
                             {"isAttack", Kind::Bool},
                             {"isScream", Kind::Bool}};
    for (EnemyAI* story : engine::FindObjectsOfType<EnemyAI>(true))
        RequireParameters(story->GetComponent<engine::Animator>(), story->gameObject(), monster,
                          "the story monster", problem);
    // Either figure of a scare volume may be left unset. A figure used by two volumes is checked
    // for each of them, and the report names the volume that needs the parameter.
    for (TriggersScript* volume : engine::FindObjectsOfType<TriggersScript>(true))
        for (const auto* figure : {&volume->monster1, &volume->monster2})
            if (*figure)
                RequireParameters((*figure)->GetComponent<engine::Animator>(), **figure,
                                  {{"isRun", Kind::Bool}},
                                  "the scare volume " + Quoted(volume->gameObject()), problem);
    // A door with no DoorAnimator set is accepted; the rule applies only once one is assigned. The
    // crane console and the final scene below are treated the same way.
    for (DoorLock* door : engine::FindObjectsOfType<DoorLock>(true))
        if (door->DoorAnimator)
            RequireParameters(door->DoorAnimator.get(), door->gameObject(),
                              {{"isOpen", Kind::Bool}}, "the door lock", problem);
    for (ComputerForCrane* console : engine::FindObjectsOfType<ComputerForCrane>(true))
        if (console->CraneAnimator)
            RequireParameters(console->CraneAnimator.get(), console->gameObject(),
                              {{"isCrane", Kind::Bool}}, "the crane console", problem);
    for (FinalScene* final : engine::FindObjectsOfType<FinalScene>(true))
        if (final->myAnim)
            RequireParameters(final->myAnim.get(), final->gameObject(), {{"isFinal", Kind::Bool}},
                              "the final scene", problem);
}

// ---------------------------------------------------------------- volumes and figures

template <typename Volume>
void RequireTriggerBox(const char* what, const Problem& problem) {
    for (Volume* volume : engine::FindObjectsOfType<Volume>(true)) {
        // The template keyword is required because the type of volume depends on the template
        // parameter; without it the compiler reads the angle bracket as a less-than sign.
        const auto* box = volume->template GetComponent<engine::BoxCollider>();
        if (!box)
            problem(std::string(what) + " " + Quoted(volume->gameObject()) + " has no BoxCollider");
        else if (!box->isTrigger)
            problem(std::string(what) + " " + Quoted(volume->gameObject()) +
                    ": its BoxCollider is not a trigger, so nothing ever enters it");
    }
}

// A moving figure fires the volumes it reaches only through a trigger collider or a rigid body:
// a solid collider without a body never meets a trigger.
void RequireBodyThatFires(const engine::GameObject& figure, const std::string& role,
                          const Problem& problem) {
    const auto* collider = figure.GetComponent<engine::Collider>();
    if (!collider)
        problem(role + " " + Quoted(figure) + " has no collider, so it never reaches a volume");
    else if (!collider->isTrigger && !figure.GetComponent<engine::Rigidbody>())
        problem(role + " " + Quoted(figure) +
                " has a solid collider and no Rigidbody, so it never fires a volume");
}

void CheckVolumesAndFigures(const Problem& problem) {
    RequireTriggerBox<LadderTeleport>("ladder", problem);
    RequireTriggerBox<AudioScript>("opening zone", problem);
    RequireTriggerBox<TriggersScript>("scare volume", problem);
    for (TriggersScript* volume : engine::FindObjectsOfType<TriggersScript>(true)) {
        // Ties each slot to the tag its figure must carry: a figure in monster1 tagged Monster_2
        // is reported. The pairs point at the volume's own references, so an empty slot must be
        // skipped before the double dereference below.
        const std::pair<const engine::Ref<engine::GameObject>*, const char*> figures[] = {
            {&volume->monster1, "Monster_1"}, {&volume->monster2, "Monster_2"}};
        for (const auto& [figure, tag] : figures) {
            if (!*figure) continue;
            RequireBodyThatFires(**figure, "scare figure", problem);
            if (!(*figure)->CompareTag(tag))
                problem("scare figure " + Quoted(**figure) + " is tagged \"" + (*figure)->tag +
                        "\", not \"" + tag +
                        "\": the volumes at the end of its run never remove it");
        }
    }
    // The story monster needs a body that fires volumes as well, but its tags follow another rule,
    // in CheckTags.
    for (EnemyAI* story : engine::FindObjectsOfType<EnemyAI>(true))
        RequireBodyThatFires(story->gameObject(), "story monster", problem);
}

// ---------------------------------------------------------------- tags

void CheckTags(const Problem& problem) {
    for (auto* controls : engine::FindObjectsOfType<PlayerJoystickController>(true))
        if (!controls->CompareTag("Player"))
            problem("the player " + Quoted(controls->gameObject()) + " is tagged \"" +
                    controls->gameObject().tag +
                    "\", not \"Player\": no ladder, volume or enemy would know him");
    for (EnemyAI* story : engine::FindObjectsOfType<EnemyAI>(true)) {
        // One tagged collider anywhere in the monster's hierarchy is enough, so the tag may sit on
        // a hand or a weapon while the monster's own object carries another.
        bool hurts = false;
        for (auto* collider : story->gameObject().GetComponentsInChildren<engine::Collider>(true))
            hurts = hurts || collider->CompareTag("enemy");
        if (!hurts)
            problem("story monster " + Quoted(story->gameObject()) +
                    " has no collider tagged \"enemy\", so it can never hurt the player");
    }
    // Each gun's bullets must be able to hurt something: their tag names an object whose parent
    // holds the enemy's AIData and which has an enemy health.
    for (auto* gun :
         engine::FindObjectsOfType<Tarvel::Kestra::HealthAndDamage::PlayerAttack>(true)) {
        // Without a prefab there is no bullet to examine, so the rest of this gun's checks are
        // skipped and the next gun is taken.
        if (!gun->bulletPrefab) {
            problem("the gun " + Quoted(gun->gameObject()) + " has no bulletPrefab");
            continue;
        }
        // The bullet exists only as a template until a gun fires, so its settings are read from
        // the JSON of the template's root object, and no bullet is created for the check.
        const nlohmann::json& bullet = gun->bulletPrefab->root.Json();
        const std::string where = "the bullet " + gun->bulletPrefab->path;
        // A template that leaves out the layer field reads as layer 0 and is reported too. The
        // check then goes on, so a bullet can be reported for both its layer and its tag.
        if (bullet.value("layer", 0) != engine::Physics::IgnoreRaycastLayer)
            problem(where + " is not on layer 2: the aiming ray would meet the bullet just fired");
        // Stays empty both when there is no PlayerBullet and when it names no enemyTag, and both
        // cases give the same report. The component is matched by its full type name as written in
        // the template, so renaming the class there means changing this string.
        std::string tag;
        for (const auto& component : bullet.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "Tarvel.Kestra.HealthAndDamage.PlayerBullet")
                tag = component.value("enemyTag", "");
        if (tag.empty()) {
            problem(where + " has no PlayerBullet with an enemyTag, so it hurts nothing");
            continue;
        }
        // The tag, the health component and the parent with AIData must meet in one object. A
        // tagged object without a health and an untagged one with it do not add up to a target.
        bool target = false;
        for (auto* health :
             engine::FindObjectsOfType<Tarvel::Kestra::HealthAndDamage::EnemyHealthManager>(true)) {
            const engine::GameObject* root = Parent(*health);
            target = target || (health->CompareTag(tag) && root && root->GetComponent<AIData>());
        }
        if (!target)
            problem(where + " hurts objects tagged \"" + tag +
                    "\", and none has an EnemyHealthManager and an AIData on its parent");
    }
}

// ---------------------------------------------------------------- ladders

// The destination's feet must stand on solid, nearly level floor, with room for the player.
void CheckLadderDestinations(const Problem& problem) {
    // The room is measured with the size of the first character controller found. In a scene
    // without one, a radius of 0.4 and a height of 1.8 stand in, so ladders are still checked.
    const auto players = engine::FindObjectsOfType<engine::CharacterController>(true);
    const float radius = players.empty() ? 0.4f : players.front()->radius;
    const float height = players.empty() ? 1.8f : players.front()->height;
    constexpr float kProbe = 0.5f;  // from this far above the feet, as far below them
    for (LadderTeleport* ladder : engine::FindObjectsOfType<LadderTeleport>(true)) {
        const glm::vec3 feet = ladder->TeleportToPosition;
        engine::RaycastHit floor;
        const std::string where = "ladder " + Quoted(ladder->gameObject()) + ": its destination";
        // The ray starts above the feet so that a destination lying on the floor, or slightly
        // inside it, still meets the surface from outside. For feet at height 2 it finds a floor
        // between 2.5 and 1.5. Triggers are ignored, as a volume around the destination carries
        // nobody.
        if (!engine::Physics::Raycast(feet + glm::vec3(0, kProbe, 0), glm::vec3(0, -1, 0), floor,
                                      2 * kProbe, engine::Physics::AllLayers,
                                      engine::QueryTriggerInteraction::Ignore)) {
            problem(where + " has no floor under it");
            continue;
        }
        // The dot product with straight up is the cosine of the slope, so the limit is near 45
        // degrees: a 40 degree slope gives 0.77 and passes, a 50 degree one gives 0.64 and is
        // reported.
        if (glm::dot(floor.normal, glm::vec3(0, 1, 0)) < 0.7f)
            problem(where + " stands on a slope too steep to stand on");
        // The capsule stands on the floor that was hit, not on the written destination. As sphere
        // centres with the fallback size, bottom is 0.45 and top 1.4 above the floor; with the
        // radius cut to 0.35 the shape spans 0.10 to 1.75, so the floor itself does not count as
        // an obstacle.
        const glm::vec3 bottom = floor.point + glm::vec3(0, radius + 0.05f, 0);
        const glm::vec3 top =
            floor.point + glm::vec3(0, std::max(height - radius, radius + 0.1f), 0);
        if (engine::Physics::CheckCapsule(bottom, top, radius - 0.05f, engine::Physics::AllLayers))
            problem(where + " has no room for the player (a solid collider is in the way)");
    }
}

// ---------------------------------------------------------------- items

// A quest item lies on something: a table, a shelf's board, the floor, not in the air.
void CheckItemsRest(const Problem& problem) {
    constexpr float kResting = 0.25f;  // from an item's centre down to what carries it
    for (QuestItem* item : engine::FindObjectsOfType<QuestItem>(true)) {
        engine::RaycastHit below;
        // An item at height 1.0 over a board at 0.8 passes, and over a board at 0.7 it is
        // reported. The ray starts at the object's position, so a model whose origin is far above
        // its base can be reported while it seems to rest.
        if (!engine::Physics::Raycast(item->transform().position(), glm::vec3(0, -1, 0), below,
                                      kResting, engine::Physics::AllLayers,
                                      engine::QueryTriggerInteraction::Ignore))
            problem("quest item " + Quoted(item->gameObject()) + " floats: nothing solid within " +
                    std::to_string(kResting).substr(0, 4) + " m below it");
    }
}

// ---------------------------------------------------------------- voices

// Every recorded voice is captioned, with a text in every language table.
void CheckSubtitles(const Problem& problem) {
    // Fetched once, as each voice is looked up in every Subtitles component of the scene.
    const auto captions = engine::FindObjectsOfType<Subtitles>(true);
    const LocalizationManager* texts = engine::FindObjectOfType<LocalizationManager>(true);
    for (AudioScript* opening : engine::FindObjectsOfType<AudioScript>(true)) {
        // The two recordings of an opening are separate sources, so each needs its own caption
        // entry; one that is not set is skipped.
        for (const auto* voice : {&opening->message, &opening->message_english}) {
            if (!*voice) continue;
            std::string key;
            for (const Subtitles* subtitles : captions)
                for (size_t i = 0; i < subtitles->sources.size() && key.empty(); ++i)
                    if (subtitles->sources[i] == *voice && i < subtitles->sourceKeys.size())
                        key = subtitles->sourceKeys[i];
            if (key.empty()) {
                problem("the voice " + Quoted((*voice)->gameObject()) + " has no subtitles");
                continue;
            }
            // Without a LocalizationManager there are no tables to search, so only the presence of
            // a caption key is checked.
            if (!texts) continue;
            // Each language is searched separately, so a key missing from two tables gives two
            // reports, each naming its table.
            for (const Language& language : texts->languages()) {
                const auto& entries = language.textKeyValueList;
                if (std::none_of(entries.begin(), entries.end(),
                                 [&](const auto& entry) { return entry.key == key; }))
                    problem("the voice " + Quoted((*voice)->gameObject()) + ": its subtitles \"" +
                            key + "\" are missing from the " + language.languageString + " table");
            }
        }
    }
}

}  // namespace

// No check depends on the result of another, so their order decides only the order of the reports.
// A new check must be added here to run at all.
void CheckLevelInvariants(const Problem& problem) {
    CheckEnemyShape(problem);
    CheckAnimatorParameters(problem);
    CheckVolumesAndFigures(problem);
    CheckTags(problem);
    CheckLadderDestinations(problem);
    CheckSubtitles(problem);
    CheckItemsRest(problem);
}

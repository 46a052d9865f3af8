/*
 * Reads animator controllers from JSON and turns the names in them into indexes that the animator
 * can use directly. Parse goes through parameters, states, the default and transitions in that
 * order, since each later part looks up names from the earlier ones. Problems go to the read
 * context's Fail, with `field` set beforehand to say where; the code after a Fail relies on it not
 * returning. The loader registered at the end connects Parse to the asset database.
 */
#include "engine/animation/AnimatorController.h"

#include <nlohmann/json.hpp>
#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/ContentJson.h"
#include "engine/Register.h"
#include "engine/SceneBuilder.h"

namespace engine {

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index also addresses the animator's own list of values, which is kept in the same order as
// `parameters`.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// The parameter's declared type decides which test is read: ["Hit"] is enough for a trigger,
// ["isOpen", "false"] suits a bool, and numbers need the full form, such as ["hp", "<", 1].
static AnimatorCondition ReadCondition(const AnimatorController& controller,
                                       const nlohmann::json& d, ReadContext& c) {
    if (!d.is_array() || d.empty() || !d[0].is_string())
        c.Fail("a condition is [parameter, test, value]");
    AnimatorCondition condition;
    condition.parameter = d[0].get<std::string>();
    const int index = controller.FindParameter(condition.parameter);
    if (index < 0) c.Fail("unknown parameter \"" + condition.parameter + "\"");
    const AnimatorParameterType type = controller.parameters[static_cast<size_t>(index)].type;
    // Anything after a trigger's name is ignored.
    if (type == AnimatorParameterType::Trigger) {
        condition.test = AnimatorCondition::Test::Triggered;
        return condition;
    }
    if (type == AnimatorParameterType::Bool) {
        // A missing second element, the string "true" and a JSON true all ask for true; any other
        // value asks for false.
        const bool wanted = d.size() < 2 || d[1] == "true" || d[1] == true;
        condition.test =
            wanted ? AnimatorCondition::Test::IsTrue : AnimatorCondition::Test::IsFalse;
        return condition;
    }
    // Int and float parameters share this form, and the threshold is held as a float for both.
    if (d.size() != 3 || !d[1].is_string() || !d[2].is_number())
        c.Fail("a number condition is [name, \">\", 1]");
    const std::string op = d[1].get<std::string>();
    condition.threshold = d[2].get<float>();
    if (op == ">")
        condition.test = AnimatorCondition::Test::Greater;
    else if (op == "<")
        condition.test = AnimatorCondition::Test::Less;
    else if (op == "==")
        condition.test = AnimatorCondition::Test::Equals;
    else if (op == "!=")
        condition.test = AnimatorCondition::Test::NotEqual;
    else
        c.Fail("unknown test \"" + op + "\"");
    return condition;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text,
                                                              const std::string& contentPath) {
    const nlohmann::json doc = ParseContentJson(text, contentPath);
    ReadContext c;
    c.file = contentPath;
    auto controller = std::make_shared<AnimatorController>();
    controller->path = contentPath;
    if (!doc.is_object()) c.Fail("an animator controller must be a JSON object");
    if (doc.contains("parameters")) {
        c.field = "parameters";
        if (!doc["parameters"].is_object()) c.Fail("expected {name: type}");
        // The JSON library keeps object keys sorted, so indexes follow the names and not the order
        // in the file: {"b": "int", "a": "bool"} puts "a" at 0.
        for (const auto& [name, type] : doc["parameters"].items()) {
            AnimatorParameter p;
            p.name = name;
            const std::string t = type.is_string() ? type.get<std::string>() : "";
            if (t == "bool")
                p.type = AnimatorParameterType::Bool;
            else if (t == "trigger")
                p.type = AnimatorParameterType::Trigger;
            else if (t == "int")
                p.type = AnimatorParameterType::Int;
            else if (t == "float")
                p.type = AnimatorParameterType::Float;
            else
                c.Fail("parameter \"" + name + "\" has no type bool, trigger, int or float");
            // The default value is left at 0, so parameters start out as false, not triggered or
            // zero.
            controller->parameters.push_back(p);
        }
    }
    c.field = "states";
    if (!doc.contains("states") || !doc["states"].is_array() || doc["states"].empty())
        c.Fail("an animator needs states");
    for (const auto& d : doc["states"]) {
        if (!d.is_object() || !d.contains("name") || !d["name"].is_string())
            c.Fail("a state needs a name");
        AnimatorState state;
        state.name = d["name"].get<std::string>();
        // The new state is not in the list yet, so a match is an earlier one. FindState returns
        // the first match, which would make a second state of that name unreachable.
        if (controller->FindState(state.name) >= 0)
            c.Fail("two states named \"" + state.name + "\"");
        // Puts the state's name into errors raised while its clip and speed are read.
        c.field = "states: " + state.name;
        // A clip that is absent or null leaves the pointer empty, for a state that only waits.
        if (d.contains("clip") && !d["clip"].is_null())
            FieldCodec<std::shared_ptr<const AnimationClip>>::Read(d["clip"], state.clip, c);
        if (d.contains("speed")) FieldCodec<float>::Read(d["speed"], state.speed, c);
        controller->states.push_back(std::move(state));
    }
    c.field = "default";
    // When absent, the default stays 0, the first state, which exists because an empty list was
    // refused above.
    if (doc.contains("default")) {
        if (!doc["default"].is_string()) c.Fail("expected a state name");
        controller->defaultState = controller->FindState(doc["default"].get<std::string>());
        if (controller->defaultState < 0)
            c.Fail("no state \"" + doc["default"].get<std::string>() + "\"");
    }
    if (doc.contains("transitions")) {
        for (const auto& d : doc["transitions"]) {
            c.field = "transitions";
            if (!d.is_object() || !d.contains("to") || !d["to"].is_string())
                c.Fail("a transition needs \"to\"");
            AnimatorTransition t;
            // Leaving out "from" means the same as "Any".
            const std::string from = d.value("from", std::string("Any"));
            // FindState also answers -1 for an unknown name, the value that stands for any state.
            // The next line therefore checks the name too; otherwise a misspelt state would turn
            // into a transition from everywhere.
            t.from = from == "Any" ? -1 : controller->FindState(from);
            if (from != "Any" && t.from < 0) c.Fail("no state \"" + from + "\"");
            t.to = controller->FindState(d["to"].get<std::string>());
            if (t.to < 0) c.Fail("no state \"" + d["to"].get<std::string>() + "\"");
            if (d.contains("exitTime")) FieldCodec<float>::Read(d["exitTime"], t.exitTime, c);
            if (d.contains("conditions")) {
                if (!d["conditions"].is_array()) c.Fail("conditions must be an array");
                for (const auto& condition : d["conditions"])
                    t.conditions.push_back(ReadCondition(*controller, condition, c));
            }
            // With neither, ConditionsHold would be true at once and the transition would be taken
            // as soon as its source state was stepped. A negative exit time counts as none.
            if (t.conditions.empty() && t.exitTime < 0)
                c.Fail("a transition needs a condition or an exit time");
            // File order is priority: the animator takes the first transition that holds and looks
            // no further that frame.
            controller->transitions.push_back(std::move(t));
        }
    }
    return controller;
}

void RegisterAnimatorControllerLoader() {
    AssetLoaders::Instance().RegisterLoader<AnimatorController>(
        [](const std::filesystem::path& file, const std::string& contentPath) {
            return AnimatorController::Parse(ReadContentFile(file, contentPath), contentPath);
        });
}

}  // namespace engine

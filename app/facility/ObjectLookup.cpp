/*
 * Sweeps the scene once, sorting objects into whole-path and path-ending matches, and returns
 * either the single object that fits or a text saying why there is none.
 */
#include "ObjectLookup.h"

#include <vector>

#include "engine/GameObject.h"
#include "engine/Runtime.h"

ObjectLookup ObjectLookup::Find(engine::Runtime& runtime, const std::string& name) {
    ObjectLookup found;
    if (name.empty()) {
        found.problem = "no object named \"\"";
        return found;
    }
    // Whole paths first: a root's name is its path, so "Player" is the root even when a
    // deeper object shares the name.
    std::vector<engine::GameObject*> whole, ending;
    // The leading slash keeps the match to whole path parts: "Leaf" fits "Door1/Leaf" but not
    // "Door1/BigLeaf".
    const std::string tail = "/" + name;
    runtime.ForEachObject(
        [&](engine::GameObject& object) {
            const std::string path = object.Path();
            if (path == name)
                whole.push_back(&object);
            else if (path.ends_with(tail))
                ending.push_back(&object);
        },
        true);
    const std::vector<engine::GameObject*>& matches = whole.empty() ? ending : whole;
    if (matches.size() == 1) {
        found.object = matches.front();
    } else if (matches.empty()) {
        found.problem = "no object \"" + name + "\" in the scene";
    } else {
        // ScriptedRun's expect-gone looks for the word "names" in this text to tell several
        // matches from none, so keep it when rewording.
        found.problem = "\"" + name + "\" names " + std::to_string(matches.size()) + " objects (";
        for (size_t i = 0; i < matches.size(); ++i)
            found.problem += (i ? ", " : "") + matches[i]->Path();
        found.problem += "); give more of its path";
    }
    return found;
}

#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/ContentValue.h"
#include "engine/Value.h"

namespace engine {

class GameObject;

// One keyed value of a clip: a transform channel, the active flag, or a reflected field of a
// component ("Image.color", "CanvasGroup.alpha").
struct AnimationCurve {
    enum class Channel { LocalPosition, LocalEulerAngles, LocalScale, Active, Field };
    struct Key {
        float time = 0;
        glm::vec4 value{0.0f};  // numbers use the first components; booleans are 0 or 1
        ContentDocument raw;    // strings and other stepped values
    };

    std::string path;  // "." for the animated object itself, else a child path
    Channel channel = Channel::LocalPosition;
    std::string componentType;  // Field channel
    std::string field;          // Field channel
    int width = 1;              // how many numbers a key holds (1..4); 0: stepped raw values
    std::vector<Key> keys;      // by time

    // The value at `time`: linear between keys, held before the first and after the last.
    glm::vec4 Sample(float time) const;
    const nlohmann::json& SampleRaw(float time) const;
};

// A named operation sent to the animated object when playback passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    Value argument;
};

// An animation clip from content/animations/*.json:
// {"length": 2, "loop": false,
//  "curves": [{"path": "Door", "property": "localPosition", "keys": [[0, [0,0,0]], [1, [0,3,0]]]},
//             {"path": "Monster", "property": "active", "keys": [[0, false], [0.5, true]]},
//             {"path": ".", "property": "Image.color", "keys": [[0, [1,1,1,0]], [1,
//             [1,1,1,1]]]}],
//  "events": [{"time": 1.0, "function": "Crane1"}]}
struct AnimationClip {
    std::string path;
    float length = 1;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // by time

    // Throws ContentError naming the file and the place.
    static std::shared_ptr<AnimationClip> Parse(const std::string& text,
                                                const std::string& contentPath);
};

// Plays a clip on an object tree: samples the curves at a time and fires the events passed.
class ClipPlayer {
public:
    void Bind(GameObject& root, std::shared_ptr<const AnimationClip> clip);
    const AnimationClip* clip() const { return current.get(); }

    // Applies the curves at `time` (already wrapped or clamped by the caller).
    void Apply(float time);
    // Sends every event with from < event time <= to (from < 0 includes time 0).
    void FireEvents(float from, float to);

private:
    struct Target {
        const AnimationCurve* curve;
        Ref<GameObject> object;
    };
    Ref<GameObject> root;
    std::shared_ptr<const AnimationClip> current;
    std::vector<Target> targets;
};

// Teaches the asset database to read animation clips.
void RegisterAnimationClipLoader();

}  // namespace engine

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class AudioSource;
class GameObject;
class Text;
class Toggle;
}  // namespace engine

// Captions at the bottom of the screen for what the player hears: while a captioned source
// plays (the opening's voice message), the sentence being spoken, from the language tables; while
// a captioned named sound plays (a sting, a scream), a short caption such as "[a scream]". The
// pause menu's toggle switches them off and on; the choice is a stored preference.
class Subtitles : public engine::Component {
    FACILITY_COMPONENT(Subtitles, engine::Component)

public:
    // The stored choice: 1 shows captions (the default), 0 hides them.
    static constexpr const char* kPreference = "subtitles";
    // Sentences of one caption text are separated by this in the language tables.
    static constexpr char kSentenceBreak = '|';

    engine::Ref<engine::GameObject> panel;  // shown while there is a caption
    engine::Ref<engine::Text> line;
    // Captioned sources, first playing one wins, each with the key of its text.
    std::vector<engine::Ref<engine::AudioSource>> sources;
    std::vector<std::string> sourceKeys;
    // Captioned names of the sound registry, after the sources, each with its key.
    std::vector<std::string> sounds;
    std::vector<std::string> soundKeys;
    engine::Ref<engine::Toggle> toggle;  // the pause menu's; shows and changes the choice

    // Stores the choice and applies it at once; the toggle calls it.
    void SetSubtitles(bool on);
    static bool Enabled();

    // The sentence of `text` being spoken `fraction` (0 to 1) of the way through its recording,
    // taking each sentence to last in proportion to its length.
    static std::string SentenceAt(std::string_view text, float fraction);

private:
    // Shows the stored choice on the toggle and listens to it.
    void Start() override;
    // After the frame's sounds have started or stopped.
    void LateUpdate() override;
    // The caption for this moment, empty when nothing captioned plays.
    std::string Caption() const;
};

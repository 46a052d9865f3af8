/*
 * Once a frame, picks one caption and shows or hides the panel to match. Caption asks the
 * captioned sources first and the named sounds of AudioManager2 second; SentenceAt cuts a source's
 * text down to the part being spoken. The stored preference is read afresh each time, so
 * SetSubtitles only has to write it and refresh, and no copy of the choice is kept here.
 */
#include "game/story/Subtitles.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Register.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/localization/LocalizationManager.h"
#include "game/story/AudioManager2.h"

void Subtitles::Reflect(engine::Reflector<Subtitles>& r) {
    r.Field("panel", &Subtitles::panel)
        .Field("line", &Subtitles::line)
        .Field("sources", &Subtitles::sources)
        .Field("sourceKeys", &Subtitles::sourceKeys)
        .Field("sounds", &Subtitles::sounds)
        .Field("soundKeys", &Subtitles::soundKeys)
        .Field("toggle", &Subtitles::toggle)
        .Method("SetSubtitles", &Subtitles::SetSubtitles);
}

bool Subtitles::Enabled() {
    return engine::PlayerPrefs::GetInt(kPreference, 1) != 0;
}

void Subtitles::SetSubtitles(bool on) {
    engine::PlayerPrefs::SetInt(kPreference, on ? 1 : 0);
    LateUpdate();
}

std::string Subtitles::SentenceAt(std::string_view text, float fraction) {
    std::vector<std::string_view> sentences;
    // Even an empty text yields one (empty) sentence, so back() below is valid.
    for (size_t start = 0;;) {
        const size_t end = text.find(kSentenceBreak, start);
        sentences.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Position in bytes, break characters included. For "Hi.|Go on." (10 bytes) a fraction of 0.3
    // gives 3, below 4, so "Hi."; 0.5 gives 5, past 4 but below 11, so "Go on.".
    const float position = std::clamp(fraction, 0.0f, 1.0f) * static_cast<float>(text.size());
    size_t spoken = 0;
    for (const std::string_view sentence : sentences) {
        spoken += sentence.size() + 1;
        if (position < static_cast<float>(spoken)) return std::string(sentence);
    }
    return std::string(sentences.back());
}

void Subtitles::Start() {
    if (sources.size() != sourceKeys.size() || sounds.size() != soundKeys.size())
        engine::Log::Warning("Subtitles on \"" + gameObject().Path() +
                             "\": a caption list and its keys differ in length; the extra "
                             "entries are not captioned");
    if (!toggle) return;
    toggle->SetIsOnWithoutNotify(Enabled());
    const engine::Ref<Subtitles> self = this;
    toggle->onValueChanged.AddListener([self](bool on) {
        // The listener holds a Ref and tests it at each call, since the toggle may outlive this
        // component.
        if (self) self->SetSubtitles(on);
    });
}

void Subtitles::LateUpdate() {
    const std::string caption = Enabled() ? Caption() : std::string();
    if (line) line->text = caption;
    if (panel) panel->SetActive(!caption.empty());
}

std::string Subtitles::Caption() const {
    const LocalizationManager* texts = LocalizationManager::Instance.get();
    if (!texts) return {};
    for (size_t i = 0; i < std::min(sources.size(), sourceKeys.size()); ++i) {
        const engine::AudioSource* source = sources[i].get();
        if (!source || !source->isPlaying()) continue;
        const double length = source->clip ? source->clip->Length() : 0.0;
        // Without a clip or a length the fraction stays 0, which shows the first sentence.
        const float fraction = length > 0 ? static_cast<float>(source->time() / length) : 0.0f;
        return SentenceAt(texts->GetText(sourceKeys[i]), fraction);
    }
    if (!AudioManager2::Instance) return {};
    // The outer loop follows the captioned names, so their order, not the registry's, decides
    // between two sounds playing together.
    for (size_t i = 0; i < std::min(sounds.size(), soundKeys.size()); ++i)
        for (const Sound& entry : AudioManager2::Instance->sounds)
            if (entry.name == sounds[i] && entry.source && entry.source->isPlaying())
                return texts->GetText(soundKeys[i]);
    return {};
}

FACILITY_REGISTER(Subtitles)

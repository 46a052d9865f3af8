#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"
#include "game/localization/Language.h"

// The scene's language tables and the lookup of every player-facing text by key. The tables
// are read when the manager is created, before any other component starts.
class LocalizationManager : public engine::Component {
    FACILITY_COMPONENT(LocalizationManager, engine::Component)

public:
    // The newest manager created.
    static engine::Ref<LocalizationManager> Instance;

    // The tables, in the order they are searched.
    std::vector<std::shared_ptr<engine::TextAsset>> languageFiles;

    // 1 on a Russian device, 0 on any other; fixed when the manager is created.
    int32_t currentLanguageID() const { return languageID; }
    // The parsed tables, in the order of languageFiles; a broken table and those after it
    // are missing.
    const std::vector<Language>& languages() const { return tables; }

    // The text of `key` in the current language: the first entry with that key in the first
    // table of the current ID that has one; "Undefined" when none has.
    std::string GetText(const std::string& key) const;

    static constexpr const char* kUndefined = "Undefined";

private:
    void Awake() override;
    void LoadTables();

    int32_t languageID = 0;
    std::vector<Language> tables;
};

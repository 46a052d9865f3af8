/*
 * Loads the scene's language tables on waking and answers text lookups from them. Awake publishes
 * the instance, picks the language ID from the system language and then parses the files in order.
 * GetText only reads the parsed tables, so a failed load leaves the manager in place and missing
 * keys come back as "Undefined".
 */
#include "game/localization/LocalizationManager.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Register.h"

engine::Ref<LocalizationManager> LocalizationManager::Instance;

void LocalizationManager::Reflect(engine::Reflector<LocalizationManager>& r) {
    // Created before every other component, so labels enabled at load find their texts.
    r.Field("languageFiles", &LocalizationManager::languageFiles).ExecutionOrder(-1000);
}

void LocalizationManager::Awake() {
    Instance = this;
    languageID = engine::Application::systemLanguage() == engine::SystemLanguage::Russian ? 1 : 0;
    LoadTables();
}

void LocalizationManager::LoadTables() {
    tables.clear();
    for (size_t i = 0; i < languageFiles.size(); ++i) {
        const auto& file = languageFiles[i];
        if (!file) {
            engine::Log::Error("LocalizationManager on \"" + gameObject().Path() +
                               "\": languageFiles[" + std::to_string(i) +
                               "] is empty; it and the tables after it are not loaded");
            return;
        }
        try {
            // The table is added only once parsing has returned, so a throw leaves no half-read
            // entry in the list.
            tables.push_back(ParseLanguageTable(file->text, file->path));
        } catch (const LanguageTableError& e) {
            // The tables already read stay usable; this one and the rest are dropped.
            engine::Log::Error(std::string("Language table ") + e.what() +
                               "; it and the tables after it are not loaded");
            return;
        }
    }
}

std::string LocalizationManager::GetText(const std::string& key) const {
    for (const Language& table : tables) {
        // Several tables may share an ID: with IDs 1, 0, 0 and current language 0, a key absent
        // from the second table is still looked for in the third.
        if (table.languageID != languageID) continue;
        for (const TextKeyValue& entry : table.textKeyValueList)
            if (entry.key == key) return entry.value;
    }
    return kUndefined;
}

FACILITY_REGISTER(LocalizationManager)

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One entry of a language table: a lookup key and its text.
struct TextKeyValue {
    std::string key;
    std::string value;
};

// One parsed language table. Entries keep document order, duplicates included, because
// lookups return the first match.
struct Language {
    std::string languageString;  // "LANG": a label only, never used by lookups
    int32_t languageID = 0;      // "ID": matched against the manager's current language
    std::vector<TextKeyValue> textKeyValueList;
};

// A language table that cannot be used; the message names the asset, the line and the fault.
class LanguageTableError : public std::runtime_error {
public:
    LanguageTableError(const std::string& path, int line, const std::string& problem);

    const std::string& path() const { return tablePath; }
    int line() const { return tableLine; }

private:
    std::string tablePath;
    int tableLine;
};

// Parses one table document: root "Language" with "ID" (signed 32-bit decimal) and "LANG",
// one entry per child element, its "key" attribute and its decoded text content as value.
// Throws LanguageTableError naming `path` when the document does not have that form.
Language ParseLanguageTable(std::string_view xml, const std::string& path);

// Language tables are content files: whatever they hold, loading one either yields a table or
// a LanguageTableError naming the file and a line inside it; it never crashes or hangs.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/localization/Language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    try {
        const Language table = ParseLanguageTable(xml, "lang/fuzz.xml");
        // Decoding only shrinks text, so keys and values together never exceed the document.
        size_t total = 0;
        for (const TextKeyValue& entry : table.textKeyValueList)
            total += entry.key.size() + entry.value.size();
        if (total > size) std::abort();
    } catch (const LanguageTableError& e) {
        const int lines = 1 + static_cast<int>(std::count(xml.begin(), xml.end(), '\n'));
        if (e.path() != "lang/fuzz.xml" || e.line() < 0 || e.line() > lines) std::abort();
    }
    return 0;
}

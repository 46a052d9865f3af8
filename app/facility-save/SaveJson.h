#pragma once

#include <string>
#include <string_view>

#include "game/persistence/SaveData.h"
#include "game/persistence/SaveRecord.h"

// The save record as JSON text, in the same canonical form as the .NET interoperability peer:
// keys in field order, two-space indent, one item or map entry per line, maps as arrays of
// [key, value] pairs in their stored order, floats as .NET's round-trip text, null collections,
// items and names as null.
class SaveJson {
public:
    static std::string ToJson(const SaveRecord& record);
    static std::string ToJson(const SaveData& data);

    // Reads the description format (without the peer's "build" section). Keys left out keep
    // the record's defaults. Returns an empty string on success, else the reason.
    static std::string FromJson(std::string_view text, SaveRecord& record);

    // .NET's "R" text of a float: the 7-digit general form if it reads back exactly, else the
    // 9-digit one; NaN and the infinities as quoted strings, negative zero as -0.0.
    static std::string FloatText(float f);
};

#pragma once

#include <string_view>

#include "engine/Log.h"

// True when some captured line contains `text`.
inline bool LogHas(const engine::Log::Capture& log, std::string_view text) {
    for (const engine::LogLine& line : log.Lines())
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

/*
 * Collects debug lines up to a fixed number per frame and drops the rest.
 */
#include "engine/render/DebugLines.h"

#include <string>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace engine {

DebugLines& DebugLines::Get() {
    return Runtime::Current().GetService<DebugLines>();
}

void DebugLines::Add(const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour) {
    if (lines.size() < kMaxLines) {
        lines.push_back({from, to, colour});
        return;
    }
    // OnFrameStart clears the lines but not this flag, so the warning comes once per service.
    if (!warned)
        Log::Warning("DebugLines: more than " + std::to_string(kMaxLines) +
                     " lines in one frame; the rest are not drawn");
    warned = true;
}

}  // namespace engine

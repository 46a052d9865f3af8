#include "engine/Guard.h"

#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

std::vector<Guard::Frame>& Guard::Calls() {
    // Never destroyed: a runtime torn down by another static at exit still calls through here.
    static auto* const calls = new std::vector<Frame>();
    return *calls;
}

void Guard::Failed(std::exception_ptr error, bool listener) noexcept {
    std::string what;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = std::string(": ") + e.what();
    } catch (...) {
        what = " (not a std::exception)";
    }
    try {
        std::string where = "outside any component";
        if (!Calls().empty()) {
            const Frame& frame = Calls().back();
            where = std::string(frame.hook) + " of " + frame.component->Type().name + " on \"" +
                    frame.component->gameObject().Path() + "\"";
        }
        Log::Error(listener ? "A listener called from " + where + " failed" + what
                            : where + " failed" + what);
    } catch (...) {
        // Out of memory while reporting: nothing more can be said.
    }
}

}  // namespace engine

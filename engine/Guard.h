#pragma once

#include <exception>
#include <vector>

namespace engine {

class Component;

// The one guard around every call from the runtime into component code: lifecycle hooks,
// physics callbacks, pointer handlers, messages (content handlers, animation events), event
// listeners and routines. An exception is logged with the object's path and the hook's name,
// and the caller goes on: one failing behaviour must not end the frame.
class Guard {
public:
    // Runs `call` as `hook` of `component`; false when it threw.
    template <typename F>
    static bool Call(const Component& component, const char* hook, F&& call) noexcept {
        Calls().push_back({&component, hook});
        bool ok = false;
        try {
            call();
            ok = true;
        } catch (...) {
            Failed(std::current_exception(), false);
        }
        Calls().pop_back();
        return ok;
    }

    // A code listener of an event, named after the guarded call it runs inside.
    template <typename F>
    static bool CallListener(F&& call) noexcept {
        try {
            call();
            return true;
        } catch (...) {
            Failed(std::current_exception(), true);
            return false;
        }
    }

private:
    struct Frame {
        const Component* component;
        const char* hook;
    };
    static std::vector<Frame>& Calls();
    static void Failed(std::exception_ptr error, bool listener) noexcept;
};

}  // namespace engine

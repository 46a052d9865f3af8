#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Guard.h"
#include "engine/Object.h"
#include "engine/Value.h"

namespace engine {

class GameObject;

// A handler set in the content: the operation `method` is sent by name to `target`, with the
// fixed `argument` when it has one, otherwise with the event's own argument.
struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    Value argument;
};

void InvokePersistentCall(const PersistentCall& call, const Value& eventArgument);

// An event with handlers from two sources: the content's, and those code adds at run time.
// RemoveAllListeners removes only the code handlers; copying (instantiating) keeps only the
// content ones.
template <typename... Args>
class Event {
public:
    static_assert(sizeof...(Args) <= 1, "events carry at most one argument");

    Event() = default;
    Event(const Event& other) : persistentCalls(other.persistentCalls) {}
    Event& operator=(const Event& other) {
        persistentCalls = other.persistentCalls;
        return *this;
    }

    int AddListener(std::function<void(Args...)> handler) {
        listeners.emplace_back(++lastId, std::move(handler));
        return lastId;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners, [id](const auto& entry) { return entry.first == id; });
    }
    void RemoveAllListeners() { listeners.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners.size()); }

    std::vector<PersistentCall>& PersistentCalls() { return persistentCalls; }
    const std::vector<PersistentCall>& PersistentCalls() const { return persistentCalls; }

    // Content handlers first, then code handlers in the order they were added.
    void Invoke(Args... args) const {
        Value argument;
        if constexpr (sizeof...(Args) == 1) argument = ToValue(args...);
        const auto calls = persistentCalls;
        for (const PersistentCall& call : calls) InvokePersistentCall(call, argument);
        const auto handlers = listeners;
        for (const auto& entry : handlers) Guard::CallListener([&] { entry.second(args...); });
    }

private:
    template <typename A>
    static Value ToValue(const A& a) {
        if constexpr (std::is_same_v<A, bool>)
            return Value(a);
        else if constexpr (std::is_integral_v<A>)
            return Value(static_cast<int>(a));
        else if constexpr (std::is_floating_point_v<A>)
            return Value(static_cast<float>(a));
        else if constexpr (std::is_convertible_v<A, std::string>)
            return Value(std::string(a));
        else
            return Value();
    }

    std::vector<PersistentCall> persistentCalls;
    std::vector<std::pair<int, std::function<void(Args...)>>> listeners;
    int lastId = 0;
};

}  // namespace engine

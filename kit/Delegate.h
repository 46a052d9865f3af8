#pragma once

#include <functional>
#include <utility>
#include <vector>

// A kit callback list: handlers added by code, called in the order they were added. Adding
// returns an id for removing the handler again.
template <typename... Args>
class Delegate {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler handler) {
        handlers.emplace_back(++lastId, std::move(handler));
        return lastId;
    }
    void Remove(int id) {
        std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
    }
    bool HasHandlers() const { return !handlers.empty(); }

    // A handler may add or remove handlers; the call goes to those present when it began.
    void Invoke(Args... args) const {
        const auto current = handlers;
        for (const auto& entry : current) entry.second(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers;
    int lastId = 0;
};

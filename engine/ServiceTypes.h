#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Service.h"

namespace engine {

// The services every runtime makes before a scene goes live, so Awake and Start reach them
// whatever the scene holds. Each library's registration function lists its own.
class ServiceTypes {
public:
    struct Entry {
        std::type_index type;  // the service's own class
        std::type_index as;    // the interface it is also found by (its own class if none)
        std::function<std::unique_ptr<Service>()> make;
    };

    static ServiceTypes& Instance();

    // Lists T, found by its own class and by `As`, an abstract service it implements, so that
    // callers of the interface need not know T.
    template <typename T, typename As = T>
    void Add() {
        static_assert(std::is_base_of_v<As, T> && std::is_base_of_v<Service, As>);
        for (const Entry& entry : entries)
            if (entry.type == typeid(T)) return;
        entries.push_back({typeid(T), typeid(As), [] { return std::make_unique<T>(); }});
    }
    const std::vector<Entry>& All() const { return entries; }
    // The entry found by `type` (its class or its interface), or nullptr.
    const Entry* Find(std::type_index type) const;

private:
    ServiceTypes() = default;
    std::vector<Entry> entries;
};

}  // namespace engine

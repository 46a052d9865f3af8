#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

#include "engine/Service.h"

namespace engine {

// The services every runtime makes before a scene goes live, so Awake and Start reach them
// whatever the scene holds. Each library's registration function lists its own.
class ServiceTypes {
public:
    struct Entry {
        std::type_index type;
        std::function<std::unique_ptr<Service>()> make;
    };

    static ServiceTypes& Instance();

    template <typename T>
    void Add() {
        for (const Entry& entry : entries)
            if (entry.type == typeid(T)) return;
        entries.push_back({typeid(T), [] { return std::make_unique<T>(); }});
    }
    const std::vector<Entry>& All() const { return entries; }

private:
    ServiceTypes() = default;
    std::vector<Entry> entries;
};

}  // namespace engine

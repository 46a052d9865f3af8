#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

// The components of one kind a service steps each frame, in the order they were enabled:
// added on enable, removed on disable, so no service walks the object tree per frame. A
// component removed while the list is being walked leaves a hole that is skipped; one added
// waits for the next walk.
template <typename T>
class ComponentList {
public:
    void Add(T& component) {
        if (std::find(items.begin(), items.end(), &component) == items.end())
            items.push_back(&component);
    }
    void Remove(T& component) {
        const auto it = std::find(items.begin(), items.end(), &component);
        if (it == items.end()) return;
        if (walking > 0) {
            *it = nullptr;
            holes = true;
        } else {
            items.erase(it);
        }
    }
    template <typename F>
    void ForEach(F&& visit) {
        ++walking;
        const size_t count = items.size();
        for (size_t i = 0; i < count; ++i)
            if (T* component = items[i]) visit(*component);
        if (--walking == 0 && holes) {
            std::erase(items, nullptr);
            holes = false;
        }
    }
    size_t size() const { return items.size(); }

private:
    std::vector<T*> items;
    int walking = 0;
    bool holes = false;
};

}  // namespace engine

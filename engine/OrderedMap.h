#pragma once

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

// A map that keeps its entries in the order they were first added, as saved maps must:
// a save file lists its entries in that order and reading it back keeps it.
template <typename Key, typename Value>
class OrderedMap {
public:
    using Entry = std::pair<Key, Value>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // Adds the key at the end, or leaves an existing key where it is; returns its value.
    Value& operator[](const Key& key) {
        if (auto it = find(key); it != entries.end()) return it->second;
        entries.emplace_back(key, Value{});
        return entries.back().second;
    }

    // Adds or replaces; an existing key keeps its place.
    void Set(const Key& key, Value value) { (*this)[key] = std::move(value); }

    // False when the key is already present (nothing changes then).
    bool Add(const Key& key, Value value) {
        if (Contains(key)) return false;
        entries.emplace_back(key, std::move(value));
        return true;
    }

    const Value& at(const Key& key) const {
        if (auto it = find(key); it != entries.end()) return it->second;
        throw std::out_of_range("OrderedMap: key not found");
    }

    bool Contains(const Key& key) const { return find(key) != entries.end(); }
    bool Remove(const Key& key) {
        auto it = find(key);
        if (it == entries.end()) return false;
        entries.erase(it);
        return true;
    }

    iterator find(const Key& key) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const Entry& e) { return e.first == key; });
    }
    const_iterator find(const Key& key) const {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const Entry& e) { return e.first == key; });
    }

    size_t size() const { return entries.size(); }
    bool empty() const { return entries.empty(); }
    void clear() { entries.clear(); }
    void reserve(size_t count) { entries.reserve(count); }
    iterator begin() { return entries.begin(); }
    iterator end() { return entries.end(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }

    bool operator==(const OrderedMap&) const = default;

private:
    std::vector<Entry> entries;
};

}  // namespace engine

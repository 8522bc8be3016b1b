#pragma once
#include <cstddef>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Larkspur {

// A look-up of a key that is not in a Dictionary.
class KeyNotFoundError : public std::out_of_range {
public:
    KeyNotFoundError() : std::out_of_range("The key was not found in the dictionary.") {}
};

// A keyed dictionary that iterates in the order its keys were first added; replacing a value
// keeps the key's place.
template <typename TKey, typename TValue>
class Dictionary {
public:
    using Entry = std::pair<TKey, TValue>;

    // Throws KeyNotFoundError when the key is absent.
    const TValue& at(const TKey& key) const {
        if (const TValue* v = Find(key)) return *v;
        throw KeyNotFoundError();
    }
    TValue& at(const TKey& key) {
        if (TValue* v = Find(key)) return *v;
        throw KeyNotFoundError();
    }
    const TValue* Find(const TKey& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    TValue* Find(const TKey& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    // Adds the key at the end, or replaces the value already under it.
    void Set(const TKey& key, TValue value) {
        if (auto it = index_.find(key); it != index_.end()) {
            entries_[it->second].second = std::move(value);
            return;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
    }
    // Takes the key out, keeping the others in their order.
    void Remove(const TKey& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
        index_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    }
    bool ContainsKey(const TKey& key) const { return index_.count(key) != 0; }
    // Room for this many entries, so filling it from a listing of known size does not regrow it.
    void Reserve(std::size_t count) { entries_.reserve(count); }
    void Clear() {
        entries_.clear();
        index_.clear();
    }

    std::size_t Count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    typename std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        keys.reserve(entries_.size());
        for (const auto& e : entries_) keys.push_back(e.first);
        return keys;
    }

private:
    std::vector<Entry> entries_;
    std::map<TKey, std::size_t> index_;
};

}  // namespace Larkspur

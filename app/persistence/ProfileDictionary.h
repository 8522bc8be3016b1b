#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/persistence/AppData.h"

namespace Larkspur::DataPersistence {

// Profile id to record, iterated in the order of insertion (the order in which the file system
// listed the profile directories).
class ProfileDictionary {
public:
    using Entry = std::pair<std::string, AppData>;

    // Adds a new id at the end, or replaces the record of a known id in its place.
    void Add(const std::string& profileId, AppData data) {
        if (auto it = index_.find(profileId); it != index_.end()) {
            entries_[it->second].second = std::move(data);
            return;
        }
        index_.emplace(profileId, entries_.size());
        entries_.emplace_back(profileId, std::move(data));
    }

    // Takes the id out, keeping the others in their order.
    void Remove(const std::string& profileId) {
        auto it = index_.find(profileId);
        if (it == index_.end()) return;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
        index_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    }

    // Room for this many profiles, so a listing of known size does not regrow it.
    void Reserve(std::size_t count) {
        entries_.reserve(count);
        index_.reserve(count);
    }

    bool Contains(const std::string& profileId) const { return index_.count(profileId) != 0; }
    const AppData* Find(const std::string& profileId) const {
        auto it = index_.find(profileId);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    AppData* Find(const std::string& profileId) {
        auto it = index_.find(profileId);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        keys.reserve(entries_.size());
        for (const auto& e : entries_) keys.push_back(e.first);
        return keys;
    }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace Larkspur::DataPersistence

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/persistence/ProfileDictionary.h"

namespace Larkspur::DataPersistence {

class DataPersistenceManager;

// The charts' order: the order they were made in, kept in each record's chartOrder, so the list
// stays the same after a restart, on every device and after a sync, whatever order the file
// system lists the directories in and whichever ids were free.
namespace ChartOrder {

// A chart's key in the list: its place, its id, and where it was listed.
struct Key {
    std::int64_t order = 0;
    std::string id;
    std::size_t listed = 0;
};
// Making order. Charts that share a place (made apart on two devices) go by id as a number;
// charts not yet given one come last, as listed.
bool Before(const Key& a, const Key& b);
// The ids of the charts (not the manage record), in making order.
std::vector<std::string> Sorted(const ProfileDictionary& profiles);
// The place of a chart made now: after every chart there is.
std::int64_t Next(const ProfileDictionary& profiles);
// Gives every chart without a place one, after the others, in the order the profiles are
// listed now, and saves it: a home from an older version keeps the order it showed on its
// first start here from then on. Returns how many were given one.
int AssignMissing(DataPersistenceManager& manager);

}  // namespace ChartOrder
}  // namespace Larkspur::DataPersistence

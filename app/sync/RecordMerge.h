#pragma once
#include <optional>

#include "app/persistence/AppData.h"

namespace Larkspur::Sync {

// The three-way merge of one record: `ours` (this device) and `theirs` (the server) against
// `base`, the copy both last agreed on (nothing when the two were made apart). A field changed
// on one side takes that change; changed on both, it takes the side saved last (by
// `lastUpdated`; on a tie the server's, so every device settles the same way). Task lists
// (the chart's rows, the catalogue) merge by task id: a task added on either side stays, a
// task removed on one side and unchanged on the other goes, and each field of a task, every
// day's star included, merges as a field.
DataPersistence::AppData MergeRecords(const std::optional<DataPersistence::AppData>& base,
                                      const DataPersistence::AppData& ours,
                                      const DataPersistence::AppData& theirs);

// Whether two records hold the same content (their files would be the same).
bool SameRecord(const DataPersistence::AppData& a, const DataPersistence::AppData& b);

}  // namespace Larkspur::Sync

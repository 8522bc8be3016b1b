#pragma once
#include <optional>

#include "app/persistence/AppData.h"
#include "app/persistence/WeekArchive.h"

namespace Larkspur::Sync {

// The three-way merge of one record: `ours` (this device) and `theirs` (the server) against
// `base`, the copy both last agreed on (nothing when the two were made apart). A field changed
// on one side takes that change; changed on both, it takes the side saved last (by
// `lastUpdated`; on a tie the server's, so every device settles the same way). Task lists
// (the chart's rows, the catalogue) merge by task id: a task added on either side stays, a
// task removed on one side and unchanged on the other goes, and each field of a task, every
// day's star included, merges as a field.
DataPersistence::AppData MergeRecords(const std::optional<DataPersistence::AppData>& base,
                                      const DataPersistence::AppData& ours, const DataPersistence::AppData& theirs);

// The union of two devices' past weeks of one chart, oldest first. Weeks are told apart by
// their end (the reset that kept them): one on both sides is kept once. A week kept on one
// side only and a week kept on the other side only that stand for the same calendar week are
// the same week, reset on both devices before they synced: they become one, ending at the later
// reset, with the rows of both and every star either held. Past the archive's cap the oldest
// go. The same whichever side is `ours`, so every device settles on the same history.
DataPersistence::WeekHistory MergeWeeks(const DataPersistence::WeekHistory& ours,
                                        const DataPersistence::WeekHistory& theirs);

// Whether two records hold the same content (their files would be the same).
bool SameRecord(const DataPersistence::AppData& a, const DataPersistence::AppData& b);

}  // namespace Larkspur::Sync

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
// reset, with the rows of both and every star either held. Past the archive's cap, weeks that
// end after tomorrow go first (the latest first), then the oldest. The same whichever side is `ours`, so every device
// settles on the same history.
DataPersistence::WeekHistory MergeWeeks(const DataPersistence::WeekHistory& ours,
                                        const DataPersistence::WeekHistory& theirs);

// Whether a server's text reads as a record this app wrote, within what the app's own forms
// let a parent enter: a JSON object holding every member of the record with its type (a list
// may be null), each list of rows no longer than a chart keeps and each text within its bound.
// A record that is not one (torn, emptied to "{}", a list that is a string, a name of
// megabytes) is not merged as "every field emptied on another device": the caller replaces it
// or passes it over. False with the reason in `why`.
bool ReadsAsRecord(const std::string& text, std::string* why = nullptr);

// Whether two records hold the same content (their files would be the same).
bool SameRecord(const DataPersistence::AppData& a, const DataPersistence::AppData& b);

}  // namespace Larkspur::Sync

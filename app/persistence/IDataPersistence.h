#pragma once
#include <string>
#include <utility>

#include "app/persistence/AppData.h"

namespace Larkspur::DataPersistence {

// Which record a participant concerns. The persistence manager decides from this alone which
// participant a record reaches: no participant tests a record's id for itself.
struct RecordScope {
    enum class Kind {
        None,      // no record: the participant keeps nothing in a record
        Manage,    // the manage record
        Profile,   // one named profile's record (none while the name is empty)
        Selected,  // the selected profile's record, whichever it is
        Chart,     // the selected profile's record when it is a chart (not the manage record)
    };
    Kind kind = Kind::Selected;
    std::string profileId;  // for Kind::Profile

    static RecordScope Nothing() { return {Kind::None, {}}; }
    static RecordScope ManageRecord() { return {Kind::Manage, {}}; }
    static RecordScope OneProfile(std::string id) { return {Kind::Profile, std::move(id)}; }
    static RecordScope SelectedRecord() { return {Kind::Selected, {}}; }
    static RecordScope SelectedChart() { return {Kind::Chart, {}}; }

    // Whether `recordId` names a chart's record: not the manage record, and not nothing.
    static bool IsChart(const std::string& recordId, const std::string& manageId) {
        return !recordId.empty() && recordId != manageId;
    }

    // Whether the record of `recordId` concerns the participant, with `selectedId` selected.
    bool Covers(const std::string& recordId, const std::string& selectedId, const std::string& manageId) const {
        switch (kind) {
            case Kind::None: return false;
            case Kind::Manage: return recordId == manageId;
            case Kind::Profile: return !profileId.empty() && recordId == profileId;
            case Kind::Selected: return recordId == selectedId;
            case Kind::Chart: return recordId == selectedId && IsChart(recordId, manageId);
        }
        return false;
    }
};

// A component that keeps state in a profile's record. The persistence manager hands it the
// record it concerns (Concerns()) when that record is loaded and before it is saved. The record
// is passed by reference: a participant may keep the record's lists (they are shared objects)
// and change them in place, and what it writes into the record on a save is what reaches the
// file. A change a screen makes is an edit of one named record (DataPersistenceManager::
// EditRecord), not a flag a participant sets around a save.
class IDataPersistence {
public:
    virtual ~IDataPersistence() = default;
    virtual void LoadData(AppData& data) = 0;
    virtual void SaveData(AppData& data) = 0;
    // Asked at each fan-out, so a participant that follows a chart (the chart view once a chart
    // is open) names the chart it follows at that moment.
    virtual RecordScope Concerns() const { return RecordScope::SelectedRecord(); }
};

}  // namespace Larkspur::DataPersistence

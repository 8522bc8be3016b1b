#include "app/sync/RecordMerge.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/persistence/PackedDate.h"
#include "engine/store/RecordSerializer.h"

namespace Larkspur::Sync {

using DataPersistence::AppData;
using DataPersistence::ArchivedWeek;
using DataPersistence::PackedDate;
using DataPersistence::WeekArchive;
using DataPersistence::WeekHistory;
using Tasks::Task;

namespace {

// One field: the side that changed it, or on a change on both sides the later one.
template <class T>
T Pick(const T* base, const T& ours, const T& theirs, bool theirsLater) {
    if (ours == theirs) return ours;
    if (base) {
        if (ours == *base) return theirs;
        if (theirs == *base) return ours;
    }
    return theirsLater ? theirs : ours;
}

Task MergeTask(const Task* base, const Task& ours, const Task& theirs, bool theirsLater) {
    // A task both sides added apart is merged against an empty one: a star given on either side
    // stays, other differences take the later side.
    Task empty;
    empty.taskId = ours.taskId;
    const Task& b = base ? *base : empty;
    Task out;
    out.taskId = ours.taskId;
    out.taskName = Pick(&b.taskName, ours.taskName, theirs.taskName, theirsLater);
    out.taskColourId = Pick(&b.taskColourId, ours.taskColourId, theirs.taskColourId, theirsLater);
    out.taskIconId = Pick(&b.taskIconId, ours.taskIconId, theirs.taskIconId, theirsLater);
    out.mondayStar = Pick(&b.mondayStar, ours.mondayStar, theirs.mondayStar, theirsLater);
    out.tuesdayStar = Pick(&b.tuesdayStar, ours.tuesdayStar, theirs.tuesdayStar, theirsLater);
    out.wednesdayStar = Pick(&b.wednesdayStar, ours.wednesdayStar, theirs.wednesdayStar, theirsLater);
    out.thursdayStar = Pick(&b.thursdayStar, ours.thursdayStar, theirs.thursdayStar, theirsLater);
    out.fridayStar = Pick(&b.fridayStar, ours.fridayStar, theirs.fridayStar, theirsLater);
    out.saturdayStar = Pick(&b.saturdayStar, ours.saturdayStar, theirs.saturdayStar, theirsLater);
    out.sundayStar = Pick(&b.sundayStar, ours.sundayStar, theirs.sundayStar, theirsLater);
    out.isDefaultTask = Pick(&b.isDefaultTask, ours.isDefaultTask, theirs.isDefaultTask, theirsLater);
    out.isPremiumTask = Pick(&b.isPremiumTask, ours.isPremiumTask, theirs.isPremiumTask, theirsLater);
    return out;
}

using TaskList = std::shared_ptr<std::vector<Task>>;

// A task's key in its list: its id and which occurrence of that id it is, so a list that holds
// an id twice still merges row by row.
using Key = std::pair<std::string, int>;

std::vector<std::pair<Key, const Task*>> Keyed(const TaskList& list) {
    std::vector<std::pair<Key, const Task*>> out;
    if (!list) return out;
    std::map<std::string, int> seen;
    for (const Task& t : *list) out.push_back({{t.taskId, seen[t.taskId]++}, &t});
    return out;
}

std::map<Key, const Task*> Index(const std::vector<std::pair<Key, const Task*>>& keyed) {
    return {keyed.begin(), keyed.end()};
}

TaskList MergeTasks(const TaskList& base, const TaskList& ours, const TaskList& theirs, bool theirsLater) {
    if (!base && !ours && !theirs) return nullptr;
    const auto b = Index(Keyed(base));
    const auto oKeyed = Keyed(ours);
    const auto tKeyed = Keyed(theirs);
    const auto o = Index(oKeyed);
    const auto t = Index(tKeyed);
    auto find = [](const std::map<Key, const Task*>& m, const Key& k) -> const Task* {
        auto it = m.find(k);
        return it == m.end() ? nullptr : it->second;
    };

    auto out = std::make_shared<std::vector<Task>>();
    // The server's order first, then what only this device has, in its order: a device whose
    // list did not change takes the server's list exactly, so two devices settle at once.
    for (const auto& [key, theirTask] : tKeyed) {
        const Task* baseTask = find(b, key);
        const Task* ourTask = find(o, key);
        if (ourTask) {
            out->push_back(MergeTask(baseTask, *ourTask, *theirTask, theirsLater));
        } else if (!baseTask || !(*theirTask == *baseTask)) {
            // Added there, or removed here while it changed there: it stays.
            out->push_back(*theirTask);
        }
    }
    for (const auto& [key, ourTask] : oKeyed) {
        if (find(t, key)) continue;
        const Task* baseTask = find(b, key);
        if (!baseTask || !(*ourTask == *baseTask)) out->push_back(*ourTask);
    }
    return out;
}

}  // namespace

AppData MergeRecords(const std::optional<AppData>& base, const AppData& ours, const AppData& theirs) {
    const bool theirsLater = PackedDate::UtcTicks(theirs.lastUpdated) >= PackedDate::UtcTicks(ours.lastUpdated);
    const AppData* b = base ? &*base : nullptr;
    auto pick = [&](auto member) {
        return Pick(b ? &(b->*member) : nullptr, ours.*member, theirs.*member, theirsLater);
    };

    AppData out;
    const AppData& later = theirsLater ? theirs : ours;
    out.lastUpdated = later.lastUpdated;
    out.appVersion = later.appVersion;
    // Records made apart (a device new to the family) merge the PIN against none set: a PIN set
    // on one side stays, rather than the newer record's empty one wiping the family's PIN.
    const std::string noPin;
    out.loginPin = Pick(b ? &b->loginPin : &noPin, ours.loginPin, theirs.loginPin, theirsLater);
    out.profileId = ours.profileId;
    out.profileName = pick(&AppData::profileName);
    out.profileIconId = pick(&AppData::profileIconId);
    out.profileColourId = pick(&AppData::profileColourId);
    out.goalReward = pick(&AppData::goalReward);
    out.goalAmount = pick(&AppData::goalAmount);
    out.addedTasksList = MergeTasks(b ? b->addedTasksList : nullptr, ours.addedTasksList, theirs.addedTasksList,
                                    theirsLater);
    out.createdTasksList = MergeTasks(b ? b->createdTasksList : nullptr, ours.createdTasksList, theirs.createdTasksList,
                                      theirsLater);
    out.areDefaultTasksAdded = pick(&AppData::areDefaultTasksAdded);
    out.chartOrder = pick(&AppData::chartOrder);
    return out;
}

namespace {
template <typename T>
struct IsSharedList : std::false_type {};
template <typename E>
struct IsSharedList<std::shared_ptr<std::vector<E>>> : std::true_type {};

template <typename R>
bool SameFields(const R& a, const R& b);

// Equal as the save file would hold them: a list that is not there is an empty one.
template <typename M>
bool SameValue(const M& a, const M& b) {
    if constexpr (IsSharedList<M>::value) {
        const std::size_t n = a ? a->size() : 0;
        if (n != (b ? b->size() : 0)) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (!SameFields((*a)[i], (*b)[i])) return false;
        return true;
    } else if constexpr (Engine::Record<M>) {
        return SameFields(a, b);
    } else {
        return a == b;
    }
}

template <typename R>
bool SameFields(const R& a, const R& b) {
    return std::apply([&](const auto&... field) { return (SameValue(a.*(field.member), b.*(field.member)) && ...); },
                      R::Fields());
}
}  // namespace

bool SameRecord(const AppData& a, const AppData& b) { return SameFields(a, b); }

}  // namespace Larkspur::Sync

namespace Larkspur::Sync {

namespace {

int StarsOf(const ArchivedWeek& week) {
    int stars = 0;
    for (const auto& row : week.rows)
        for (bool day : row.days) stars += day ? 1 : 0;
    return stars;
}

// The fuller of two copies of one week leads (more rows, then more stars, then the later end,
// then its text), so the merge is the same whichever side is which, and merging the result
// with either copy again changes nothing.
bool Leads(const ArchivedWeek& a, const ArchivedWeek& b) {
    if (a.rows.size() != b.rows.size()) return a.rows.size() > b.rows.size();
    const int sa = StarsOf(a), sb = StarsOf(b);
    if (sa != sb) return sa > sb;
    if (a.ended != b.ended) return a.ended > b.ended;
    return WeekArchive::Serialize({std::nullopt, {a}}) >= WeekArchive::Serialize({std::nullopt, {b}});
}

ArchivedWeek SameWeek(const ArchivedWeek& x, const ArchivedWeek& y) {
    const bool xLeads = Leads(x, y);
    const ArchivedWeek& lead = xLeads ? x : y;
    const ArchivedWeek& other = xLeads ? y : x;
    ArchivedWeek out = lead;
    out.began = std::min(x.began, y.began);
    out.ended = std::max(x.ended, y.ended);
    for (const auto& row : other.rows) {
        auto it = std::find_if(out.rows.begin(), out.rows.end(), [&](const auto& r) { return r.taskId == row.taskId; });
        if (it == out.rows.end()) {
            if (out.rows.size() < WeekArchive::kMaxRows) out.rows.push_back(row);
            continue;
        }
        for (std::size_t d = 0; d < 7; ++d) it->days[d] = it->days[d] || row.days[d];
    }
    out.starsGiven = StarsOf(out);
    out.goalReached = out.goalAmount > 0 && out.starsGiven >= out.goalAmount;
    return out;
}

}  // namespace

WeekHistory MergeWeeks(const WeekHistory& ours, const WeekHistory& theirs) {
    WeekHistory out;
    if (ours.since && theirs.since) out.since = std::min(*ours.since, *theirs.since);
    else out.since = ours.since ? ours.since : theirs.since;

    // By end: a week on both sides is one (a side's own repeated end counts once too).
    std::map<std::int64_t, ArchivedWeek> mine, others;
    for (const auto& w : ours.weeks) {
        auto [it, fresh] = mine.emplace(w.ended.seconds(), w);
        if (!fresh) it->second = SameWeek(it->second, w);
    }
    for (const auto& w : theirs.weeks) {
        auto [it, fresh] = others.emplace(w.ended.seconds(), w);
        if (!fresh) it->second = SameWeek(it->second, w);
    }
    std::map<std::int64_t, ArchivedWeek> all;
    std::vector<ArchivedWeek> onlyMine, onlyOthers;
    for (auto& [end, w] : mine) {
        const auto there = others.find(end);
        if (there != others.end()) all.emplace(end, SameWeek(w, there->second));
        else onlyMine.push_back(w);
    }
    for (auto& [end, w] : others)
        if (!mine.count(end)) onlyOthers.push_back(w);

    // A week reset on each device apart: the n-th of one side's own weeks of a calendar week
    // pairs with the n-th of the other side's own weeks of that calendar week.
    std::map<std::int64_t, std::vector<ArchivedWeek>> byMonday;
    for (const auto& w : onlyOthers) byMonday[WeekArchive::SpanOf(w).monday.seconds()].push_back(w);
    std::map<std::int64_t, std::size_t> paired;
    for (const auto& w : onlyMine) {
        const std::int64_t monday = WeekArchive::SpanOf(w).monday.seconds();
        auto group = byMonday.find(monday);
        std::size_t& n = paired[monday];
        if (group != byMonday.end() && n < group->second.size()) {
            const ArchivedWeek one = SameWeek(w, group->second[n++]);
            auto [it, fresh] = all.emplace(one.ended.seconds(), one);
            if (!fresh) it->second = SameWeek(it->second, one);
        } else {
            all.emplace(w.ended.seconds(), w);
        }
    }
    for (auto& [monday, group] : byMonday)
        for (std::size_t i = paired[monday]; i < group.size(); ++i) {
            auto [it, fresh] = all.emplace(group[i].ended.seconds(), group[i]);
            if (!fresh) it->second = SameWeek(it->second, group[i]);
        }

    for (auto& [end, w] : all) out.weeks.push_back(std::move(w));
    WeekArchive::Cap(out.weeks);
    return out;
}

namespace {

using Json = nlohmann::json;

// The shape of a record as this app writes it: every member with a value of its type (each
// list with one row, for the shape of a row).
const Json& RecordShape() {
    static const Json shape = [] {
        DataPersistence::AppData d;
        d.addedTasksList = std::make_shared<std::vector<Tasks::Task>>(1);
        d.createdTasksList = std::make_shared<std::vector<Tasks::Task>>(1);
        return Json::parse(Engine::RecordSerializer::ToJson(d));
    }();
    return shape;
}

bool SameKind(const Json& shape, const Json& value) {
    if (shape.is_number_integer()) return value.is_number_integer();
    return shape.type() == value.type();
}

// Members that records written by earlier versions of the app do not have: a copy without them
// is still the app's record (its reader keeps their initial values), to be merged, not replaced.
bool AddedLater(const std::string& where, const std::string& key) { return where.empty() && key == "chartOrder"; }

bool Matches(const Json& shape, const Json& value, const std::string& where, std::string& why) {
    if (!value.is_object()) {
        why = where + " is not an object";
        return false;
    }
    for (const auto& [key, want] : shape.items()) {
        const auto it = value.find(key);
        if (it == value.end()) {
            if (AddedLater(where, key)) continue;
            why = where + key + " is missing";
            return false;
        }
        if (want.is_array()) {
            if (it->is_null()) continue;
            if (!it->is_array()) {
                why = where + key + " is not a list";
                return false;
            }
            if (it->size() > DataPersistence::WeekArchive::kMaxRows) {
                why = where + key + " holds more rows than a chart keeps";
                return false;
            }
            for (const Json& row : *it)
                if (!Matches(want.front(), row, where + key + "/", why)) return false;
            continue;
        }
        if (!SameKind(want, *it)) {
            why = where + key + " is of another type";
            return false;
        }
        if (it->is_string() && it->get_ref<const std::string&>().size() > DataPersistence::WeekArchive::kMaxTextBytes) {
            why = where + key + " is longer than the app keeps";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadsAsRecord(const std::string& text, std::string* why) {
    std::string reason;
    bool ok = false;
    try {
        ok = Matches(RecordShape(), Json::parse(text), "", reason);
    } catch (const std::exception&) {
        reason = "it is not JSON";
    }
    if (why) *why = reason;
    return ok;
}

}  // namespace Larkspur::Sync

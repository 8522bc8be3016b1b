/*
 * Drives a store that keeps one JSON record per profile, each in its own directory with a backup
 * beside it, and checks what is returned, what is logged and which bytes end up on disk. A typical
 * test saves a good record, damages the files directly with WriteBytes, clears the captured log
 * and loads or lists again. The clearing matters because many checks count the messages of that
 * one call. Later groups cover listing on several threads, refused profile ids, writes cut short
 * by a file-size limit, and hostile file contents.
 */
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/persistence/FileDataHandler.h"
#include "app/persistence/PackedDate.h"
#include "app/persistence/PersistenceConfig.h"
#include "engine/core/ParallelFor.h"
#include "engine/store/Log.h"
#include "engine/store/RecordSerializer.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using Engine::Log;
using Engine::LogLevel;
using Engine::RecordSerializer;
using Larkspur::DataPersistence::AppData;
using Larkspur::DataPersistence::FileDataHandler;
using Larkspur::DataPersistence::PersistenceConfig;
using Larkspur::Tasks::Task;

// Goes round the handler, so the backup keeps its old text and the two files can be made to
// differ. Missing parent directories are created and an existing file is cut to nothing first.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing with "" does not tell a
// missing file from an empty one.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every path under a directory, to show that an operation left the disk as it was.
std::set<std::string> Tree(const fs::path& root) {
    // Each entry joins the path and the file's bytes with "|", so an added, removed or altered
    // file makes two sets unequal. Directories carry no bytes, so only their presence counts.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.insert(e.path().string() + "|" + (e.is_regular_file() ? ReadBytes(e.path()) : ""));
    return out;
}

// The same arguments give an equal record each time, so a test can build the expected value afresh
// instead of keeping a copy. The stamp goes into lastUpdated as it is.
AppData Chart(const std::string& id, const std::string& name, int rows = 2, std::int64_t stamp = 0) {
    AppData data;
    data.profileId = id;
    data.profileName = name;
    data.profileColourId = "FFFFFF";
    data.lastUpdated = stamp;
    data.addedTasksList = std::make_shared<std::vector<Task>>();
    for (int i = 0; i < rows; ++i) {
        Task t;
        // Adding 1000 keeps the number at four digits, so ids differ by row but have one length:
        // row 0 ends in 1000, row 39 in 1039.
        t.taskId = "e016dbcc-7a9e-4b54-a6ba-11075a27" + std::to_string(1000 + i);
        t.taskName = "Task " + std::to_string(i);
        t.taskColourId = "14A3FAFF";
        t.taskIconId = i + 1;
        // Even rows get a star and odd ones do not, so a comparison of lists also sees a flag that
        // was lost or moved to another row.
        t.fridayStar = i % 2 == 0;
        data.addedTasksList->push_back(t);
    }
    return data;
}

// Members are built in the order written, so the home exists before the handler that points into
// it and outlives it at the end. The handler is plain, not scrambling; tests that need the other
// setting build a second one over the same directory.
class FileStore : public ::testing::Test {
protected:
    TestSupport::TempHome home;
    FileDataHandler handler{home.data(), "data.json", false};
    Log::Capture log;

    fs::path SaveFile(const std::string& id) const { return home.data() / id / "data.json"; }
    fs::path Backup(const std::string& id) const { return home.data() / id / "data.json.bak"; }
};

TEST_F(FileStore, LoadOfUnknownProfileGivesNothingAndLogsNothing) {
    EXPECT_FALSE(handler.Load("1", true));
    // A directory without a save file or backup counts as unknown, just like a directory that is
    // missing.
    fs::create_directories(home.data() / "2");
    EXPECT_FALSE(handler.Load("2", true));
    EXPECT_TRUE(log.Entries().empty()) << log.Text();
}

TEST_F(FileStore, FirstSaveCreatesDirectorySaveFileAndIdenticalBackup) {
    const AppData chart = Chart("1", "Ann");
    handler.Save(chart, "1");
    ASSERT_TRUE(fs::is_regular_file(SaveFile("1")));
    EXPECT_EQ(ReadBytes(SaveFile("1")), RecordSerializer::ToJson(chart));
    // The backup is there from the very first save, so there is something to roll back to before a
    // second save has happened.
    EXPECT_EQ(ReadBytes(Backup("1")), ReadBytes(SaveFile("1")));
    EXPECT_TRUE(log.Entries().empty()) << log.Text();
    // Nothing but the two files is left behind in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.data() / "1"), fs::directory_iterator()), 2);

    // Rollback is allowed here, but the log was found empty and both files are whole, so this is
    // the plain round trip through the disk.
    auto back = handler.Load("1", true);
    ASSERT_TRUE(back && back->addedTasksList);
    EXPECT_EQ(back->profileName, "Ann");
    EXPECT_EQ(*back->addedTasksList, *chart.addedTasksList);
}

// An empty or missing save file beside its backup was lost, not never written: it takes the
// damaged file's road (both warnings, the backup copied back). Without a backup an empty file
// gives nothing, quietly, as before.
TEST_F(FileStore, EmptyOrMissingSaveFileBesideABackupIsRolledBack) {
    struct Case {
        const char* name;
        bool removeSaveFile;
    };
    for (const Case c : {Case{"empty", false}, Case{"missing", true}}) {
        SCOPED_TRACE(c.name);
        // Saving again at the start of each pass puts both files in order, so the "missing" case
        // does not depend on what the "empty" case left.
        handler.Save(Chart("1", "Ann"), "1");
        // Taken before the damage, so the check below compares the restored file with the backup
        // as it was, not as a rollback might have changed it.
        const std::string backup = ReadBytes(Backup("1"));
        if (c.removeSaveFile) fs::remove(SaveFile("1"));
        else WriteBytes(SaveFile("1"), "");
        log.Clear();
        auto data = handler.Load("1", true);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->profileName, "Ann");
        EXPECT_EQ(ReadBytes(SaveFile("1")), backup);
        ASSERT_EQ(log.Entries().size(), 2u) << log.Text();
        // Asking rfind to look at position 0 only makes this a prefix test. The text after the
        // line break gives the reason and is left open.
        EXPECT_EQ(log.Entries()[0].message.rfind("Failed to load data file. Attempting to roll back.\n", 0), 0u);
        EXPECT_EQ(log.Entries()[1].message, "Had to roll back to backup file at: " + Backup("1").string());
        // The listing finds the chart too (its directory is no longer skipped as holding no data).
        if (c.removeSaveFile) fs::remove(SaveFile("1"));
        else WriteBytes(SaveFile("1"), "");
        // The load above already repaired the save file, so the damage is done a second time for
        // the listing to meet it.
        EXPECT_TRUE(handler.LoadAllProfiles().Contains("1"));
    }

    fs::remove(Backup("1"));
    WriteBytes(SaveFile("1"), "");
    log.Clear();
    EXPECT_FALSE(handler.Load("1", true));
    EXPECT_TRUE(log.Entries().empty()) << log.Text();
    // The quiet path must not write either: the empty file stays as it was.
    EXPECT_EQ(ReadBytes(SaveFile("1")), "");
}

// A stray element in a saved list (a null left by a hand edit or another program) is left out
// with a warning naming it; the rest of the list stays, in the record and in the next save.
TEST_F(FileStore, NonObjectElementOfAListIsSkippedAndTheRestKept) {
    handler.Save(Chart("1", "Ann", 3), "1");
    std::string text = ReadBytes(SaveFile("1"));
    auto doc = RecordSerializer::ParseObject(text).value();
    auto& rows = doc["addedTasksList"];
    // With three tasks the list becomes task 0, null, task 1, task 2, 7. The warnings therefore
    // name positions 1 and 4, which count places in the file and not in the list that is returned.
    rows.insert(rows.begin() + 1, nullptr);
    rows.push_back(7);
    WriteBytes(SaveFile("1"), doc.dump(4));
    log.Clear();
    auto data = handler.Load("1", true);
    ASSERT_TRUE(data && data->addedTasksList);
    ASSERT_EQ(data->addedTasksList->size(), 3u);
    EXPECT_EQ(*data->addedTasksList, *Chart("1", "Ann", 3).addedTasksList);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Task addedTasksList[1] (null) in " + SaveFile("1").string() +
                                                    " is missing from the tasksList"))
        << log.Text();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Task addedTasksList[4] (7) in ")) << log.Text();
    // Exactly two warnings, one for each stray, also rules out a rollback, which would have given
    // the same three tasks from the intact backup but logged warnings of its own.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2) << log.Text();

    handler.Save(*data, "1");
    const auto read = handler.ReadFile(SaveFile("1"));
    ASSERT_TRUE(read) << read.reason();
    const auto& again = read.value();
    ASSERT_TRUE(again && again->addedTasksList);
    EXPECT_EQ(again->addedTasksList->size(), 3u);
    // The new save carries the cleaned list into the backup as well, so a later rollback does not
    // bring the strays back.
    EXPECT_EQ(ReadBytes(Backup("1")), ReadBytes(SaveFile("1")));
}

// A save that cannot be written says why in a parent's words; the previous files stay.
TEST_F(FileStore, AFailedSaveSaysWhyInPlainWords) {
    // Mounting needs root, and root is not held back by permission bits, so a chmod would not make
    // the save fail.
    if (::geteuid() != 0) GTEST_SKIP() << "a read-only folder for root needs a read-only mount";
    EXPECT_TRUE(handler.Save(Chart("1", "Ann"), "1").ok());
    const fs::path dir = SaveFile("1").parent_path();
    // Binding the directory onto itself turns it into a mount of its own. The next call can then
    // make just this directory read-only and leave the rest of the file system writable.
    ASSERT_EQ(::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
    const auto outcome = handler.Save(Chart("1", "Bea"), "1");
    ::umount2(dir.c_str(), MNT_DETACH);
    // The checks wait until the mount is detached, so the temporary home can be read and removed
    // as usual.
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.reason(), "the folder is read-only");
    // Rollback is not allowed here, so "Ann" has to come from the save file itself.
    EXPECT_EQ(handler.Load("1", false)->profileName, "Ann");
}

TEST_F(FileStore, DamagedSaveFileIsRolledBackFromBackup) {
    handler.Save(Chart("1", "Ann"), "1");
    // The object is cut off after a comma. The name in it is still legible, but a text that does
    // not parse as a whole gives no partial record.
    WriteBytes(SaveFile("1"), "{\"profileName\": \"Ann\", ");
    log.Clear();
    auto data = handler.Load("1", true);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->profileName, "Ann");
    // The rollback mends the disk too, not just the returned record, so the next load finds a good
    // file.
    EXPECT_EQ(ReadBytes(SaveFile("1")), ReadBytes(Backup("1")));
    ASSERT_EQ(log.Entries().size(), 2u) << log.Text();
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Entries()[0].message.rfind("Failed to load data file. Attempting to roll back.\n", 0), 0u);
    EXPECT_EQ(log.Entries()[1].level, LogLevel::Warning);
    EXPECT_EQ(log.Entries()[1].message, "Had to roll back to backup file at: " + Backup("1").string());
}

TEST_F(FileStore, DamagedSaveFileWithoutBackupGivesNothing) {
    WriteBytes(SaveFile("1"), "not json");
    EXPECT_FALSE(handler.Load("1", true));
    ASSERT_EQ(log.Entries().size(), 2u) << log.Text();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Failed to load data file. Attempting to roll back."));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Error occured when trying to roll back to backup file at: " + Backup("1").string() +
                                 "\nTried to roll back, but no backup file exists to roll back to."));
    // With no backup to copy, the damaged file is left in place with its bytes unchanged.
    EXPECT_EQ(ReadBytes(SaveFile("1")), "not json");

    // Without permission to roll back, the load error is logged instead.
    log.Clear();
    EXPECT_FALSE(handler.Load("1", false));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Error occured when trying to load file at path: " +
                                                  SaveFile("1").string() + " and backup did not work.\n"));
}

// The backup "[]" is valid JSON but no object, so it fails after being copied back. The two
// warnings are the first failure and the one rollback; a second attempt would add more, so the
// count shows that the load does not go round in circles.
TEST_F(FileStore, DamagedBackupLeavesNothingAfterOneRollback) {
    WriteBytes(SaveFile("1"), "{");
    WriteBytes(Backup("1"), "[]");
    EXPECT_FALSE(handler.Load("1", true));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Had to roll back to backup file at: "));
    EXPECT_TRUE(log.Contains(LogLevel::Error, " and backup did not work.\nThe text is not a JSON object."));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2) << log.Text();
}

TEST_F(FileStore, ScramblingIsItsOwnInverseOnTextUnits) {
    const std::string word = handler.encryptionCodeWord;
    ASSERT_EQ(word.size(), 31u);
    // Forty characters are longer than the 31 of the code word, so the word has to start again.
    // Unit i is combined with word[i % 31]: unit 31 meets word[0] and unit 32 meets word[1].
    const std::string text(40, 'a');
    const std::string scrambled = handler.EncryptDecrypt(text);
    ASSERT_EQ(scrambled.size(), text.size());  // ASCII stays ASCII
    EXPECT_EQ(scrambled[0], static_cast<char>('a' ^ word[0]));
    EXPECT_EQ(scrambled[31], static_cast<char>('a' ^ word[0]));
    EXPECT_EQ(scrambled[32], static_cast<char>('a' ^ word[1]));
    EXPECT_EQ(handler.EncryptDecrypt(scrambled), text);

    // A surrogate pair counts as two units and stays a pair.
    const std::string wide =
        "\xF0\x9F\x98\x80"
        "b";  // U+1F600, 'b'
    // The emoji takes four bytes in UTF-8 but two units in UTF-16, so 'b' is byte 4 and unit 2 and
    // meets word[2]. An ASCII code word changes at most the low seven bits of a unit, which leaves
    // both surrogates in their ranges, so the result still takes five bytes.
    const std::string s = handler.EncryptDecrypt(wide);
    EXPECT_EQ(s.size(), 5u);
    EXPECT_EQ(s[4], static_cast<char>('b' ^ word[2]));
    EXPECT_EQ(handler.EncryptDecrypt(s), wide);
}

TEST_F(FileStore, ScrambledFilesRoundTripAndNeedTheSameSetting) {
    FileDataHandler scrambling(home.data(), "data.json", true);
    AppData chart = Chart("1", "Zoë 😀 \"quoted\"");
    scrambling.Save(chart, "1");
    const std::string bytes = ReadBytes(SaveFile("1"));
    // A field name that each plain record contains must not be found in the scrambled bytes.
    EXPECT_EQ(bytes.find("profileName"), std::string::npos);
    auto back = scrambling.Load("1", true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->profileName, chart.profileName);
    EXPECT_TRUE(log.Entries().empty()) << log.Text();

    // Read without scrambling, the file and its backup both fail.
    EXPECT_FALSE(handler.Load("1", true));
    // The backup was written scrambled as well, so the rollback takes place but brings back text
    // that the plain handler cannot read either.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Had to roll back to backup file at: "));
    EXPECT_TRUE(log.Contains(LogLevel::Error, " and backup did not work."));
}

TEST_F(FileStore, CodeWordComesFromTheEnvironmentWhenSet) {
    EXPECT_EQ(handler.encryptionCodeWord, PersistenceConfig::kDefaultCodeWord);
    // The word is taken when a handler is built, so two handlers made under different values can
    // exist side by side. Changing the variable afterwards does not touch them.
    setenv(PersistenceConfig::kCodeWordVariable, "another-word-of-31-characters!!", 1);
    FileDataHandler other(home.data(), "data.json", true);
    // This value holds a letter outside ASCII. It is refused with a warning that names the
    // variable, and the default word is used.
    setenv(PersistenceConfig::kCodeWordVariable, "bad\xc3\xa9word", 1);
    FileDataHandler fallback(home.data(), "data.json", true);
    // The environment belongs to the whole process, so the variable is removed before handlers are
    // built that should get the default, here and in later tests.
    unsetenv(PersistenceConfig::kCodeWordVariable);
    EXPECT_EQ(other.encryptionCodeWord, "another-word-of-31-characters!!");
    EXPECT_EQ(fallback.encryptionCodeWord, PersistenceConfig::kDefaultCodeWord);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "LARKSPUR_CODE_WORD"));

    other.Save(Chart("1", "Ann"), "1");
    ASSERT_TRUE(other.Load("1", true));
    log.Clear();
    FileDataHandler defaultWord(home.data(), "data.json", true);
    // The file was scrambled with the other word, so the default word turns it into text that does
    // not parse.
    EXPECT_FALSE(defaultWord.Load("1", false));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "and backup did not work."));
}

TEST_F(FileStore, ByteOrderMarksAreHonoured) {
    const std::string json = R"({"profileName":"Zoë 😀"})";
    // Writes the byte order mark and then each unit as two bytes, high byte first for big-endian.
    // The emoji is a surrogate pair here, so a reader must join two units to get the name right.
    auto utf16 = [&](bool big) {
        std::u16string units = u"{\"profileName\":\"Zoë \U0001F600\"}";
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t u : units) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += big ? hi : lo;
            out += big ? lo : hi;
        }
        return out;
    };
    auto utf32le = [&] {
        std::u32string cps = U"{\"profileName\":\"Zoë \U0001F600\"}";
        // The length is given because the mark holds zero bytes, at which a plain C string would
        // end. Its first two bytes equal the UTF-16 little-endian mark, so a reader that tested
        // the shorter mark first would take this file for UTF-16.
        std::string out("\xFF\xFE\x00\x00", 4);
        for (char32_t c : cps)
            for (int k = 0; k < 4; ++k) out += static_cast<char>((c >> (8 * k)) & 0xFF);
        return out;
    };
    for (const std::string& bytes : {"\xEF\xBB\xBF" + json, utf16(false), utf16(true), utf32le()}) {
        WriteBytes(SaveFile("1"), bytes);
        // There is no backup and rollback is off, so the name can only come from decoding these
        // bytes.
        auto data = handler.Load("1", false);
        ASSERT_TRUE(data) << log.Text();
        EXPECT_EQ(data->profileName, "Zoë 😀");
    }
    // A mark with nothing behind it counts as an empty file: no record and no message.
    WriteBytes(SaveFile("1"), "\xEF\xBB\xBF");
    EXPECT_FALSE(handler.Load("1", false));
    EXPECT_TRUE(log.Entries().empty()) << log.Text();
}

TEST_F(FileStore, DeleteRemovesTheWholeDirectoryOnlyWhenItHoldsASaveFile) {
    handler.Save(Chart("1", "Ann"), "1");
    WriteBytes(home.data() / "1" / "other.txt", "x");
    fs::create_directories(home.data() / "2");
    WriteBytes(home.data() / "2" / "data.json.bak", "{}");
    log.Clear();

    // Profile 2 has a backup but no save file, so the delete is declined and the backup survives.
    handler.Delete("2");
    EXPECT_TRUE(fs::exists(home.data() / "2" / "data.json.bak"));
    EXPECT_TRUE(log.Contains(
        LogLevel::Warning, "Tried to delete profile data, but data was not found at path: " + SaveFile("2").string()));
    // The extra file other.txt goes too, as the directory is removed with all it holds.
    handler.Delete("1");
    EXPECT_FALSE(fs::exists(home.data() / "1"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Text();
}

TEST_F(FileStore, LoadAllProfilesFollowsTheListingOrderAndSkipsWhatIsNoProfile) {
    // The ids are chosen to tell orders apart: "10" sorts differently as text and as a number, and
    // "manage" and "Manage" differ only in case and must stay two profiles.
    for (const char* id : {"manage", "1", "2", "3", "10", "Manage"}) handler.Save(Chart(id, std::string("n") + id), id);
    fs::create_directories(home.data() / "empty");
    WriteBytes(home.data() / "Player.log", "log");
    WriteBytes(SaveFile("2"), "{broken");  // rolled back from its backup
    WriteBytes(SaveFile("3"), "{broken");
    fs::remove(Backup("3"));  // cannot be rolled back
    log.Clear();

    const auto profiles = handler.LoadAllProfiles();
    std::vector<std::string> expected;
    // The expected order is read from the directory itself, since the order in which a file system
    // lists entries is not specified. The plain file Player.log falls out as no directory, "empty"
    // for lack of data and "3" because it cannot be restored.
    for (const auto& e : fs::directory_iterator(home.data())) {
        const std::string name = e.path().filename().string();
        if (e.is_directory() && name != "empty" && name != "3") expected.push_back(name);
    }
    EXPECT_EQ(profiles.Keys(), expected);
    ASSERT_TRUE(profiles.Find("2"));
    EXPECT_EQ(profiles.Find("2")->profileName, "n2");
    EXPECT_NE(profiles.Find("Manage"), profiles.Find("manage"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Skipping directory when loading all profiles because it does not contain data: empty"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Tried to load profile but something went wrong. ProfileId: 3"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Had to roll back to backup file at: " + Backup("2").string()));
}

// A home large enough to be read on several threads, with a fault of each kind among its charts.
class ManyProfiles : public FileStore {
protected:
    void SetUp() override {
        for (int i = 1; i <= 100; ++i)
            handler.Save(Chart(std::to_string(i), "Chart " + std::to_string(i)), std::to_string(i));
        fs::create_directories(home.data() / "58-empty");
        // The link leads to a real profile, so following it would list chart 3 twice. It is to be
        // skipped with a warning.
        fs::create_directory_symlink(home.data() / "3", home.data() / "88-link");
        Damage();
    }
    // The worker count outlives the test object, so it is put back here, where it also happens
    // when an assertion ends the test early.
    ~ManyProfiles() override { Engine::SetParallelWorkers(0); }
    // Written again before each listing, as a listing rolls some of them back.
    void Damage() {
        WriteBytes(SaveFile("7"), "{broken");  // rolled back from its backup
        WriteBytes(SaveFile("23"), "{broken");
        // On later calls this backup is already gone, which is no error: fs::remove just returns
        // false.
        fs::remove(Backup("23"));  // cannot be rolled back
        std::string withStray = RecordSerializer::ToJson(Chart("41", "Chart 41"));
        // The 19 characters replaced are the quoted name, the colon, the space and the bracket.
        // The 5 becomes element 0, and the comma after it is valid because the chart has rows. If
        // the serializer wrote this spot differently, find would fail and replace would throw.
        withStray.replace(withStray.find("\"addedTasksList\": ["), 19, "\"addedTasksList\": [ 5,");
        WriteBytes(SaveFile("41"), withStray);  // its stray element is left out and named
        fs::remove(SaveFile("77"));             // lost, its backup rolled back
    }
    // What a listing gives and says: each record as JSON, in order, and the log.
    std::string List() {
        // Cleared first, so the text returned holds the messages of this one listing and two
        // results can be compared as strings.
        log.Clear();
        std::string out;
        for (const auto& [id, record] : handler.LoadAllProfiles())
            out += id + " " + RecordSerializer::ToJson(record) + "\n";
        return out + "--- log\n" + log.Text();
    }
};

TEST_F(ManyProfiles, ReadOnSeveralThreadsAListingGivesAndSaysWhatOneAtATimeDoes) {
    // One worker gives the reference result. The damage is then repeated, because this listing
    // restored charts 7 and 77 and the second one would otherwise find less to report.
    Engine::SetParallelWorkers(1);
    const std::string inOrder = List();
    Damage();
    Engine::SetParallelWorkers(0);
    const std::string spread = List();
    // One comparison covers the records, their order and the order of the messages, so work spread
    // over threads must not let its log lines mix.
    EXPECT_EQ(spread, inOrder);
    // And what it says is what each fault calls for, in the listing's order.
    for (const char* line : {"Had to roll back to backup file at: ", "ProfileId: 23", "addedTasksList[0] (5)",
                             "does not contain data: 58-empty", "because it is a symbolic link: 88-link"})
        EXPECT_NE(spread.find(line), std::string::npos) << line << "\n" << spread;
    // List writes an id, a space and then the JSON, so "41 {" stands for a listed chart. Chart 41
    // loses its stray but stays; 23 has no backup and must be absent.
    EXPECT_NE(spread.find("41 {"), std::string::npos);
    EXPECT_EQ(spread.find("23 {"), std::string::npos);
}

TEST_F(FileStore, LoadAllProfilesOfAMissingRootIsEmpty) {
    EXPECT_TRUE(handler.LoadAllProfiles().empty());
    EXPECT_FALSE(handler.GetMostRecentlyUpdatedProfileId());
    // This puts a plain file where the data directory should be, which works because no save has
    // created the directory yet. The listing is empty again, but this time an error is logged.
    WriteBytes(home.data(), "not a directory");
    EXPECT_TRUE(handler.LoadAllProfiles().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not list the profile directories at: "));
}

TEST_F(FileStore, MostRecentlyUpdatedProfileIsTheLatestSaveAndTiesGoToTheFirstListed) {
    using Larkspur::DataPersistence::PackedDate;
    // Turns seconds since 1970 into the packed form that the records store.
    const auto at = [](std::int64_t s) {
        return PackedDate::FromInstant(std::chrono::system_clock::time_point(std::chrono::seconds(s)));
    };
    // All four records carry the same stamp, although they are saved one after another, so the tie
    // can be settled only by the order of the listing.
    for (const char* id : {"1", "2", "3", "manage"}) handler.Save(Chart(id, id, 1, at(1700000000)), id);
    std::vector<std::string> order;
    for (const auto& e : fs::directory_iterator(home.data())) order.push_back(e.path().filename().string());
    EXPECT_EQ(handler.GetMostRecentlyUpdatedProfileId(), order.front());

    // The third profile listed gets a stamp one second later. It does not come first in the
    // listing, so it can win only by its time.
    handler.Save(Chart(order[2], "later", 1, at(1700000001)), order[2]);
    EXPECT_EQ(handler.GetMostRecentlyUpdatedProfileId(), order[2]);
}

TEST_F(FileStore, ProfileIdsThatDoNotNameOneDirectoryAreRefused) {
    // Files where a careless join of these ids would land.
    WriteBytes(home.data() / "data.json", RecordSerializer::ToJson(Chart("x", "x")));
    WriteBytes(home.path() / "data.json", RecordSerializer::ToJson(Chart("x", "x")));
    WriteBytes(home.data() / "a" / "b" / "data.json", RecordSerializer::ToJson(Chart("x", "x")));
    // The whole home is recorded, not just the data directory, so that a write or delete that
    // climbs out through ".." is seen as well.
    const auto before = Tree(home.path());
    // The last id is built with its length so that the zero byte stays in it. Handed on as a C
    // string it would end there and name profile "1".
    const std::vector<std::string> ids = {"", ".", "..", "a/b", "../data", "/tmp", "a\\b", std::string("1\0x", 3)};
    for (const auto& id : ids) {
        log.Clear();
        EXPECT_FALSE(handler.Load(id, true));
        handler.Save(Chart("1", "Ann"), id);
        handler.Delete(id);
        // One error each from Load, Save and Delete.
        EXPECT_EQ(log.Count(LogLevel::Error), 3) << id << "\n" << log.Text();
        EXPECT_TRUE(log.Contains(LogLevel::Error, "is not a profile id"));
        EXPECT_EQ(Tree(home.path()), before) << id;
    }
    EXPECT_TRUE(FileDataHandler::IsValidProfileId("manage"));
    // Three dots are an ordinary directory name; only "." and ".." have a special meaning.
    EXPECT_TRUE(FileDataHandler::IsValidProfileId("..."));
}

TEST_F(FileStore, FullDiskDuringSaveLeavesThePreviousFilesInForce) {
    const AppData first = Chart("1", "first", 1);
    handler.Save(first, "1");
    const std::string saved = ReadBytes(SaveFile("1"));
    log.Clear();

    // Writes past this size fail as on a full disk.
    struct sigaction ignore {
    }, previous{};
    // By default this signal kills the process. When it is ignored, the write past the limit
    // returns an error instead, which the save has to handle.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again afterwards. A record of one task
    // fits below it, while the 40 tasks saved next do not.
    small.rlim_cur = saved.size() + 100;
    setrlimit(RLIMIT_FSIZE, &small);
    handler.Save(Chart("1", "second", 40), "1");
    // The limit holds for the whole process, so it is lifted before the checks run and other files
    // may be written.
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Error occured when trying to save data to file: " + SaveFile("1").string()))
        << log.Text();
    EXPECT_EQ(ReadBytes(SaveFile("1")), saved);
    EXPECT_EQ(ReadBytes(Backup("1")), saved);
    // The count of two shows that the failed save also cleared away any file it had begun.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.data() / "1"), fs::directory_iterator()), 2);
    auto data = handler.Load("1", false);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->profileName, "first");
}

TEST_F(FileStore, CrashInTheMiddleOfASaveLeavesThePreviousFileReadable) {
    handler.Save(Chart("1", "first", 1), "1");
    const std::string saved = ReadBytes(SaveFile("1"));
    // The save runs in a child process, so the lowered limit and the death by signal do not reach
    // the test itself.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process is killed by the file-size signal halfway through writing.
        signal(SIGXFSZ, SIG_DFL);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = saved.size() + 500;
        setrlimit(RLIMIT_FSIZE, &small);
        handler.Save(Chart("1", "second", 40), "1");
        // Reached only if the signal did not come, and then the parent's WIFSIGNALED check fails.
        // Leaving by _exit skips destructors and exit handlers, so the child does not clean up the
        // home that the parent still uses.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadBytes(SaveFile("1")), saved);
    // Rollback is off, so the old record must come from the save file and not from its backup.
    auto data = handler.Load("1", false);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->profileName, "first");
    // The interrupted write's temp file is no profile and does not disturb the listing.
    EXPECT_EQ(handler.LoadAllProfiles().Keys(), std::vector<std::string>{"1"});
}

// One damaged or odd save file and what loading it should lead to. The content is a std::string
// built with a length where needed, so it can hold zero bytes.
struct HostileCase {
    const char* label;
    std::string content;
    bool loads;  // else the backup is restored
};

std::vector<HostileCase> HostileCases() {
    std::string nested;
    // Six characters repeated 200000 times open 400000 levels and close none, which would exhaust
    // the stack of a parser that calls itself for each level.
    for (int i = 0; i < 200000; ++i) nested += "{\"a\":[";
    std::string binary;
    // The factor is odd, so 256 steps in a row give each byte value once. The 4096 bytes hold that
    // cycle 16 times and are the same in each run.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
    std::string bigName(8 * 1024 * 1024, 'x');
    return {
        {"deep_nesting", "{\"goalReward\":" + nested, false},
        {"deep_arrays", std::string(1 << 20, '['), false},
        {"huge_integer", R"({"profileName":"big","goalAmount":99999999999999999999999999,"lastUpdated":1e300})", true},
        {"infinite_number", R"({"goalAmount":1e99999})", false},
        {"wrong_member_types",
         R"({"profileName":["x"],"goalAmount":"3","addedTasksList":{"a":1},"createdTasksList":[1,2],"areDefaultTasksAdded":"true"})",
         true},
        {"invalid_utf8", "{\"profileName\":\"\xC3\x28\"}", false},
        {"binary", binary, false},
        {"nul_inside", std::string("{\"profileName\":\"a\0b\"}", 21), false},
        {"top_level_array", "[{\"profileName\":\"x\"}]", false},
        {"many_megabytes", "{\"profileName\":\"" + bigName + "\"}", true},
        {"truncated_utf16", std::string("\xFF\xFE{\x00\"", 5), false},
    };
}

TEST_F(FileStore, NoFileContentCrashesOrHangs) {
    const AppData good = Chart("1", "good");
    for (const auto& c : HostileCases()) {
        // Renews the save file and the backup, so each case starts from a good pair whatever the
        // one before did.
        handler.Save(good, "1");
        WriteBytes(SaveFile("1"), c.content);
        log.Clear();
        auto data = handler.Load("1", true);
        // A record comes back in either case: the file's own when it loads, else the backup's.
        ASSERT_TRUE(data) << c.label << "\n" << log.Text();
        if (c.loads) {
            // Only the stray list elements are named (a list of numbers keeps no task).
            for (const auto& e : log.Entries())
                EXPECT_NE(e.message.find("is missing from the tasksList"), std::string::npos) << c.label << "\n"
                                                                                              << log.Text();
            // The backup's name is "good", so any other name proves that the record came from the
            // file. Values that do not fit their field leave it at its default: the 26-digit
            // amount, the text "3" and the stamp 1e300 all read as 0, and an object in place of
            // the task list gives no list.
            EXPECT_NE(data->profileName, "good") << c.label;
            EXPECT_EQ(data->goalAmount, 0) << c.label;
            EXPECT_EQ(data->lastUpdated, 0) << c.label;
            EXPECT_FALSE(data->areDefaultTasksAdded) << c.label;
            EXPECT_FALSE(data->addedTasksList) << c.label;
        } else {
            EXPECT_EQ(data->profileName, "good") << c.label;
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "Had to roll back to backup file at: ")) << c.label;
            // After a rollback the save file holds the backup's bytes, so the hostile content is
            // gone from it.
            EXPECT_EQ(ReadBytes(SaveFile("1")), ReadBytes(Backup("1"))) << c.label;
        }
    }
}

TEST_F(FileStore, OversizedOrSpecialFilesTakeTheRollbackPath) {
    handler.Save(Chart("1", "good"), "1");
    // One byte over the limit is the smallest size that must be turned away.
    fs::resize_file(SaveFile("1"), FileDataHandler::kMaxFileSize + 1);  // sparse, costs no disk
    auto data = handler.Load("1", true);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->profileName, "good");

    fs::remove(SaveFile("1"));
    ASSERT_EQ(mkfifo(SaveFile("1").c_str(), 0600), 0);  // a pipe would block a plain open
    log.Clear();
    // Opening a pipe for reading waits until someone writes to it, so the kind of file has to be
    // found out without such an open.
    data = handler.Load("1", true);
    ASSERT_TRUE(data);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Not a regular file"));
    // The rollback puts a regular file in the pipe's place and does not write into the pipe.
    EXPECT_TRUE(fs::is_regular_file(SaveFile("1")));
}

}  // namespace

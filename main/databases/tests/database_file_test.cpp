/*
 * Exercises the database file class on real files, through a small keyed database and the to-store
 * queue. The tests cover opening and converting files, keeping the in-memory index in step with
 * other writers, and enciphered records. Other writers are played by a second object in the same
 * process, by child processes, or by a Python script that changes the file directly. The fixture
 * supplies the folder, sets the global configuration and captures message boxes, so a test can
 * check both the result of a call and what the user would have been told.
 */
#include "databases/database_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "platform/ui/message_box.h"
#include "utility/last_error.h"
#include "utility/small_services.h"

namespace database_file_test {
namespace {

using qm::test::Child;
using qm::test::DatabaseFolder;
using qm::test::RunKrmdb;

// The reason that takes the place of %s in the conversion warning when the file is held elsewhere.
const char kBeingUpdated[] = "The database is already being updated by another computer.";

// Records every warning box instead of showing it.
class Boxes {
public:
    Boxes()
    {
        // The whole request is kept, so caption and text can be checked apart. The hook refers to
        // this object and is therefore removed in the destructor.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            shown.push_back(request);
            return IDOK;
        });
    }
    ~Boxes() { qm::platform::ui::SetMessageBoxHook(nullptr); }
    std::vector<qm::platform::ui::MessageBoxRequest> shown;
};

// A keyed database of 16-byte records (a 12-byte key, then a word), open
// as the derived databases open theirs.
class KeyedDatabase : public CKRMDatabaseFile {
public:
    // The key has to be declared before records are indexed: it starts at offset 0 and is 12 bytes
    // long, matching the layout that Add builds.
    KeyedDatabase() { SetKeyField(0, 12); }
    BOOL Open(const std::string& path, BOOL growth = TRUE)
    {
        // The 16 passed to OpenFile is the record size without any prefix. The caption and text
        // are used if an older file can't be converted, with the reason put in for %s.
        tagKRMDatabaseOpenOptions options;
        options.conversionCaption = "Test Database";
        options.conversionText = "The test database could not be updated to the new version.  %s";
        options.growth = growth;
        return OpenFile(path.c_str(), 16, options);
    }
    // Returns the new record's number, or -1 on failure. With notifySelf FALSE the object counts
    // its own add as already seen; with TRUE its next refresh reads the file again.
    LONG Add(const char* key, uint32_t value, BOOL notifySelf)
    {
        BYTE record[16] = {};
        KRMSetFieldText(reinterpret_cast<char*>(record), 12, key);
        std::memcpy(record + 12, &value, 4);
        return AddFileRecord(record, notifySelf);
    }
    // Counts what the index holds for a key, so a test can tell whether a record was indexed and
    // not merely counted.
    size_t Candidates(const char* key) { return KeyCandidates(key).GetSize(); }
};

class DatabaseFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings are global, so they are set again before each test.
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_exclusiveTransferDatabases = 0;
    }
    void TearDown() override { theConfiguration.m_databaseAccessScheme = 1; }
    DatabaseFolder folder;
    Boxes boxes;
};

TEST_F(DatabaseFileTest, AMissingFileOpensEmptyAndAClosedObjectFailsEveryCall)
{
    KeyedDatabase database;
    // Starts at 5 so that the reset to -1 by the failing GetFirst can be seen.
    LONG cursor = 5;
    // Records in memory carry an 8-byte prefix before the 16 stored bytes. AddEncipheredRecord
    // takes the bare record, hence the `record + 8`.
    BYTE record[8 + 16] = {};
    EXPECT_FALSE(database.GetFirst(cursor));
    EXPECT_EQ(cursor, -1);
    EXPECT_EQ(database.RefreshIndex(), 0);
    EXPECT_FALSE(database.GetRecord(0, record));
    EXPECT_FALSE(database.DeleteRecord(0));
    EXPECT_EQ(database.AddEncipheredRecord(record + 8), -1);

    ASSERT_TRUE(database.Open(folder.File("new.KRMDB")));
    EXPECT_TRUE(database.IsOpen());
    EXPECT_EQ(database.GetRecordCount(), 0);
    EXPECT_FALSE(database.GetFirst(cursor));
    cursor = -1;
    EXPECT_FALSE(database.GetNext(cursor, record));
    database.Close();
    // The second Close checks that closing an already closed object does no harm.
    database.Close();
    EXPECT_FALSE(database.IsOpen());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DatabaseFileTest, AnOlderToStoreFileIsConvertedKeepingRecordNumbers)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = folder.File("KRMDatabaseToStore.KRMDB");
    RunKrmdb("new " + path + " 120");
    // Slots 0 and 3: attempts 2 and 5, UIDs "1.2.3" and "1.2.4"; the old
    // record ends inside the nickname, whose tail must come back zero.
    RunKrmdb("write " + path + " 0 000000000000" + "0200" + "312e322e33");
    // The attempts are a little-endian word, so the bytes 05 00 read back as 5.
    RunKrmdb("write " + path + " 3 000000000000" + "0500" + "312e322e34");
    RunKrmdb("delete " + path + " 1");

    CKRMDatabaseToStore queue;
    ASSERT_TRUE(queue.OpenPath(path.c_str()));
    // The records grew from 120 to 136 bytes. Slot 3 must still be record 3 afterwards, so the
    // conversion may not close the gap left by the empty slots 1 and 2.
    EXPECT_EQ(CDbyteFile::GetStoredRecordSize(path.c_str()), 136u);
    EXPECT_EQ(queue.GetRecordCount(), 2);
    _KRMToStoreRecord record;
    ASSERT_TRUE(queue.ReadRecord(3, &record));
    EXPECT_EQ(record.recordNumber, 3);
    EXPECT_STREQ(KRMFieldText(record.entry.sopInstanceUid), "1.2.4");
    EXPECT_EQ(record.entry.submissionAttempts, 5);
    EXPECT_EQ(queue.FindRecord("1.2.3"), 0);
    EXPECT_EQ(queue.FindRecord("1.2.4"), 3);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DatabaseFileTest, AConversionRefusedWhileAnotherProcessHoldsTheFileShowsTheWarning)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = folder.File("KRMDatabaseToStore.KRMDB");
    RunKrmdb("new " + path + " 120");
    Child holder({"open", path, "120"});
    // The open must not start before the child really holds the file, or the conversion could
    // succeed.
    ASSERT_TRUE(holder.WaitReady());

    CKRMDatabaseToStore queue;
    EXPECT_FALSE(queue.OpenPath(path.c_str()));
    EXPECT_FALSE(queue.IsOpen());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "ToStores Database");
    EXPECT_EQ(boxes.shown[0].text,
              std::string("The ToStores database could not be updated to the new version.  ") + kBeingUpdated);
    // Still the old record size, so a refused conversion has left the file in its old format.
    EXPECT_EQ(CDbyteFile::GetStoredRecordSize(path.c_str()), 120u);
    holder.Release();
    EXPECT_EQ(holder.Wait(), 0);
}

TEST_F(DatabaseFileTest, AFolderThatCannotBeWrittenShowsTheAccessWarning)
{
    // Root writes into a read-only folder; /proc refuses every new file.
    std::string path = "/proc/qm-no-database.KRMDB";
    std::string readOnly;
    // Permission bits stop an ordinary user but not root, so a read-only folder is used just for
    // the former.
    if (geteuid() != 0) {
        readOnly = folder.File("readonly");
        ASSERT_EQ(mkdir(readOnly.c_str(), 0555), 0);
        path = readOnly + "/KRMDatabaseToStore.KRMDB";
    }
    CKRMDatabaseToStore queue;
    EXPECT_FALSE(queue.OpenPath(path.c_str()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Unable To Access Database");
    const std::string text = boxes.shown[0].text;
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix; the path is looked for separately.
    EXPECT_EQ(text.rfind("The database could not be accessed.  Please be sure that you have proper read/write "
                         "permissions to access the target database path.\n\nAccess could not be gained to the "
                         "database!",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    if (!readOnly.empty())
        chmod(readOnly.c_str(), 0755);
}

TEST_F(DatabaseFileTest, AnotherProcesssAddsAndDeletesAreSeenByTheNextRefresh)
{
    const std::string path = folder.File("KRMDatabaseToStore.KRMDB");
    CKRMDatabaseToStore queue;
    ASSERT_TRUE(queue.OpenPath(path.c_str()));
    EXPECT_EQ(queue.GetRecordCount(), 0);

    Child other({"tostore-add", path, "1.2.840.99.1", "PACS"});
    // Waiting for the child to exit makes sure its add is complete. The count then has to notice
    // the change by itself, as no refresh is called here.
    ASSERT_EQ(other.Wait(), 0);
    EXPECT_EQ(queue.GetRecordCount(), 1);
    // The destination was stored as "PACS" and is found as "pacs", so the comparison ignores case.
    EXPECT_EQ(queue.FindRecord("1.2.840.99.1", "pacs"), 0);

    Child remover({"tostore-delete", path, "1.2.840.99.1"});
    ASSERT_EQ(remover.Wait(), 0);
    EXPECT_EQ(queue.GetRecordCount(), 0);
    EXPECT_EQ(queue.FindRecord("1.2.840.99.1"), -1);
}

TEST_F(DatabaseFileTest, RefreshFlagZeroKeepsTheCountAndOneRecounts)
{
    const std::string path = folder.File("keyed.KRMDB");
    KeyedDatabase database;
    ASSERT_TRUE(database.Open(path));
    EXPECT_EQ(database.RefreshIndex(), 0);
    // Slip a record in with the Python writer: the change counter does not
    // move, so only a recount can find it.
    ASSERT_NE(database.Add("one", 1, FALSE), -1);
    EXPECT_EQ(database.RefreshIndex(), 1);
    // Writes a record with the key "two" into slot 5 behind the object's back. The file then holds
    // two records while the object knows of one.
    RunKrmdb("write " + path + " 5 74776f00000000000000000000000000");
    ASSERT_NE(database.Add("three", 3, FALSE), -1);
    // Flag 0: the own add was taken as seen; the count is the object's own.
    EXPECT_EQ(database.RefreshIndex(), 2);
    // The file now holds one, two, three and four. The count goes from 2 to 4 with this single add
    // because the recount also picks up "two".
    ASSERT_NE(database.Add("four", 4, TRUE), -1);
    // Flag 1: the next refresh recounts and finds the slipped-in record.
    EXPECT_EQ(database.RefreshIndex(), 4);
    EXPECT_EQ(database.Candidates("two"), 1u);
}

// A database whose rebuild lets a second file object add a record while
// the pass is under way, as another workstation may.
class InterruptedDatabase : public KeyedDatabase {
public:
    std::function<void()> duringPass;

protected:
    void OnRecordIndexed(LONG, const BYTE*) override
    {
        // Called as records are indexed during a pass. The function is taken out of the member
        // before it runs, so it fires once, at the first record, and not again in later passes.
        if (duringPass)
            std::exchange(duringPass, nullptr)();
    }
};

TEST_F(DatabaseFileTest, ARecordAddedDuringARebuildIsFoundByTheNextRefresh)
{
    const std::string path = folder.File("keyed.KRMDB");
    InterruptedDatabase database;
    KeyedDatabase other;
    ASSERT_TRUE(database.Open(path));
    ASSERT_TRUE(other.Open(path));
    // Both adds pass TRUE, so the next refresh has to make a full pass, which is where the
    // interruption takes place.
    ASSERT_NE(database.Add("one", 1, TRUE), -1);
    ASSERT_NE(database.Add("two", 2, TRUE), -1);
    // The other object learns the free slots, so its add lands in slot 2,
    // inside the part of the file the pass has already read.
    ASSERT_EQ(other.RefreshIndex(), 2);
    database.duringPass = [&] { ASSERT_EQ(other.Add("three", 3, TRUE), 2); };
    // The pass may or may not catch the record added under it, so both counts are accepted. What
    // matters is that the following refresh doesn't take the index for current and miss it.
    const LONG during = database.RefreshIndex();
    EXPECT_TRUE(during == 2 || during == 3) << during;
    EXPECT_EQ(database.RefreshIndex(), 3);
    EXPECT_EQ(database.Candidates("three"), 1u);
}

// Own adds taken as seen keep the index without a rescan, yet an add by
// another writer before, between or after them is still found.
TEST_F(DatabaseFileTest, AnotherWritersAddIsSeenAfterOwnAddsTakenAsSeen)
{
    // The other writer's add comes before own add 0, 1 or 2 in turn. Each round uses its own file,
    // so the counts start from zero.
    for (int theirs = 0; theirs < 3; ++theirs) {
        SCOPED_TRACE(theirs);
        const std::string path = folder.File("keyed" + std::to_string(theirs) + ".KRMDB");
        KeyedDatabase database;
        KeyedDatabase other;
        ASSERT_TRUE(database.Open(path));
        ASSERT_TRUE(other.Open(path));
        ASSERT_EQ(database.RefreshIndex(), 0);
        for (int mine = 0; mine < 3; ++mine) {
            if (mine == theirs) {
                ASSERT_NE(other.Add("theirs", 9, TRUE), -1);
            }
            ASSERT_NE(database.Add(("mine" + std::to_string(mine)).c_str(), static_cast<uint32_t>(mine), FALSE), -1);
        }
        // Three own adds and one foreign add. Had the own adds hidden the other writer's change,
        // this would be 3.
        EXPECT_EQ(database.RefreshIndex(), 4);
        EXPECT_EQ(database.Candidates("theirs"), 1u);
        EXPECT_EQ(database.Candidates("mine2"), 1u);
        // And one after all of them, with nothing of its own since.
        ASSERT_NE(other.Add("later", 10, TRUE), -1);
        EXPECT_EQ(database.RefreshIndex(), 5);
        EXPECT_EQ(database.Candidates("later"), 1u);
    }
}

// RC4 as the Python side knows it, over the stored slot.
const char kRc4[] =
    "import sys\n"
    "def rc4(key, data):\n"
    "    s = list(range(256)); j = 0\n"
    "    for i in range(256):\n"
    "        j = (j + s[i] + key[i % len(key)]) % 256; s[i], s[j] = s[j], s[i]\n"
    "    out = bytearray(); i = j = 0\n"
    "    for b in data:\n"
    "        i = (i + 1) % 256; j = (j + s[i]) % 256; s[i], s[j] = s[j], s[i]\n"
    "        out.append(b ^ s[(s[i] + s[j]) % 256])\n"
    "    return bytes(out)\n"
    "data = open(sys.argv[1], 'rb').read()\n"
    "slot = int(sys.argv[3]); size = int(sys.argv[4])\n"
    "start = 16 + slot * (size + 4) + 4\n"
    "sys.stdout.write(rc4(sys.argv[2].encode(), data[start:start + size]).rstrip(b'\\0').decode())\n";

TEST_F(DatabaseFileTest, EncipheredRecordsRoundTripAndNeedACipher)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = folder.File("enciphered.KRMDB");
    KeyedDatabase database;
    ASSERT_TRUE(database.Open(path));

    BYTE stored[16] = {};
    std::memcpy(stored, "secret text", 11);
    const LONG before = database.GetRecordCount();
    // Without a cipher the add has to fail; it must not store the record in plain form.
    EXPECT_EQ(database.AddEncipheredRecord(stored), -1) << "no cipher set";
    EXPECT_EQ(database.GetRecordCount(), before);
    BYTE inMemory[8 + 16] = {};
    LONG cursor = 0;
    EXPECT_FALSE(database.GetNextEnciphered(cursor, inMemory));
    EXPECT_FALSE(database.UpdateEncipheredRecord(inMemory));

    static const char kKey[] = "test record key";
    // RC4 combines the data with a key stream by XOR, so this one function both enciphers and
    // deciphers. The key length leaves out the closing NUL, since the Python side uses the key
    // without it.
    database.SetRecordCipher([](BYTE* record, uint32_t size) {
        OSPRC4(record, size, reinterpret_cast<const BYTE*>(kKey), sizeof(kKey) - 1);
    });
    const LONG number = database.AddEncipheredRecord(stored);
    ASSERT_GE(number, 0);

    const std::string script = folder.File("rc4.py");
    qm::test::WriteBytes(script, std::vector<unsigned char>(kRc4, kRc4 + sizeof(kRc4) - 1));
    // The script reads the file itself, past a 16-byte header and then slots of 4 bytes plus the
    // record. For slot 0 the record starts at byte 20, for slot 1 at byte 40.
    const std::string deciphered = qm::test::RunCommand(
        "python3 " + script + " " + path + " '" + kKey + "' " + std::to_string(number) + " 16", nullptr);
    EXPECT_EQ(deciphered, "secret text");

    ASSERT_TRUE(database.GetFirst(cursor));
    ASSERT_TRUE(database.GetNextEnciphered(cursor, inMemory));
    int32_t prefix = -1;
    std::memcpy(&prefix, inMemory, 4);
    EXPECT_EQ(prefix, number);
    // Comparing with `stored` also shows that the add enciphered a copy: the caller's buffer still
    // has to hold the plain text.
    EXPECT_EQ(std::memcmp(inMemory + 8, stored, 16), 0);

    std::memcpy(inMemory + 8, "changed text", 12);
    ASSERT_TRUE(database.UpdateEncipheredRecord(inMemory));
    BYTE raw[8 + 16] = {};
    // GetRecord returns the bytes as stored, still enciphered. DecipherRecord takes the whole
    // buffer, prefix included, and restores the record part in place.
    ASSERT_TRUE(database.GetRecord(number, raw));
    EXPECT_NE(std::memcmp(raw + 8, "changed text", 12), 0) << "stored enciphered";
    database.DecipherRecord(raw);
    EXPECT_EQ(std::memcmp(raw + 8, "changed text", 12), 0);
    database.DecipherRecord(nullptr);
}

}  // namespace
}  // namespace database_file_test

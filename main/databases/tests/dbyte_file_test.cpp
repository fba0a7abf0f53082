/*
 * Drives CDbyteFile on real files in scratch folders and checks what it leaves there: a 16-byte
 * header, slots of a 4-byte flag word and a record, and beside it a file with the suffix Dbyte
 * that holds a change byte per slot. Many tests put several objects or child processes on one
 * path, because sharing is what they check. A scan calls FindFirstRecord, then FindNextRecord for
 * as long as it returns 1; in mode 2 the first call also brings the memory copy up to date. Some
 * tests need python3, whose krmdb.py reads and writes the same files independently.
 */
#include "databases/dbyte_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database_test_support.h"
#include "testsupport/page_cache.h"
#include "utility/last_error.h"

namespace dbyte_file_test {
namespace {

using qm::test::Child;
using qm::test::DatabaseFolder;
using qm::test::ReadBytes;
using qm::test::RunKrmdb;
using qm::test::WriteBytes;

// Small, so that expected files can be worked out by hand: slot n starts at byte 16 + n * 12, slot
// 2 for example at byte 40.
constexpr uint32_t kRecordSize = 8;
constexpr uint32_t kSlotSize = kRecordSize + 4;
// The messages are compared whole with OSPLastError, so a change of wording in the engine has to
// be made here too. This one is for a lock that was not had in time, kBeingUpdated for a
// conversion that finds the database in use.
const char kLockedMessage[] =
    "Unable to gain access to the database. The database is currently locked by another computer. Please try the "
    "operation again at a later time.";
const char kBeingUpdated[] = "The database is already being updated by another computer.";

// The value stands in the first four bytes in the machine's byte order and the rest is zero. The
// dumps expected below assume little-endian: Record(99) is 63 00 00 00 and four zeros.
std::vector<unsigned char> Record(uint32_t value)
{
    std::vector<unsigned char> bytes(kRecordSize, 0);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// The caller makes sure that four bytes exist at the offset; no alignment is needed, since the
// value is copied out.
uint32_t Word(const std::vector<unsigned char>& bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Patches the change counter, the last word of the header at bytes 12 to 15, and rewrites the
// whole file. The file must have its full header already, and it is used below while no object has
// the file open.
void SetCounter(const std::string& path, uint32_t counter)
{
    std::vector<unsigned char> bytes = ReadBytes(path);
    std::memcpy(bytes.data() + 12, &counter, 4);
    WriteBytes(path, bytes);
}

// Each test gets a folder of its own, so the fixed file names cannot meet those of another test.
// The databases are locals of the test body and so are closed before the fixture removes the
// folder.
class DbyteFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name = "Test.KRMDB") const { return m_folder.File(name); }
    DatabaseFolder m_folder;
};

// Each case of the engine's edge-case list, run against a fresh database.
struct EdgeCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // and underscores.
    const char* name;
    // Gets a path in a new folder where no database exists yet, so the first Open in a case
    // creates it.
    std::function<void(const std::string& path)> run;
};

const EdgeCase kEdgeCases[] = {
    {"NewFileIsTheBareHeader",
     [](const std::string& path) {
         CDbyteFile db;
         ASSERT_TRUE(db.Open(path.c_str(), 1032, 1));
         // Magic, version 1, record size and change counter, each a little-endian word: 0x08, 0x04
         // is 0x0408, or 1032. The counter is 0 because creating the file does not count as a
         // change.
         const std::vector<unsigned char> expected = {0x86, 0x86, 0x68, 0x68, 1, 0, 0, 0, 0x08, 0x04, 0, 0, 0, 0, 0, 0};
         EXPECT_EQ(ReadBytes(path), expected);
         EXPECT_EQ(db.GetSlotCount(), 0u);
         EXPECT_EQ(ReadBytes(path + "Dbyte").size(), 0u);
     }},
    {"WriteAtSlotFiveLeavesEmptyGap",
     [](const std::string& path) {
         CDbyteFile db;
         ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
         ASSERT_TRUE(db.WriteRecord(5, Record(55).data(), FALSE));
         const std::vector<unsigned char> bytes = ReadBytes(path);
         // Slots 0 to 5 make 16 + 6 * 12 = 88 bytes. The five slots jumped over, bytes 16 to 75,
         // must be zero, flag words included, for a zero flag word marks a slot without a record.
         ASSERT_EQ(bytes.size(), 16 + 6 * kSlotSize);
         for (size_t i = 16; i < 16 + 5 * kSlotSize; ++i)
             ASSERT_EQ(bytes[i], 0) << i;
         EXPECT_EQ(db.FindFirstRecord(), 5);
         BOOL empty = FALSE;
         std::vector<unsigned char> out(kRecordSize);
         // Reading an empty slot succeeds, and only the third argument tells that there is no
         // record in it. A caller must not take TRUE alone as a sign of data.
         ASSERT_TRUE(db.ReadRecord(2, out.data(), &empty));
         EXPECT_TRUE(empty);
     }},
    {"DeletedSlotIsWipedAndOfferedAgain",
     [](const std::string& path) {
         CDbyteFile db;
         ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
         for (uint32_t i = 0; i < 3; ++i)
             ASSERT_EQ(db.AddRecord(Record(100 + i).data(), FALSE), static_cast<LONG>(i));
         ASSERT_TRUE(db.DeleteRecord(1, FALSE));
         const std::vector<unsigned char> bytes = ReadBytes(path);
         // Slot 1 starts at byte 28. A deleted slot keeps a flag word of 1, unlike a slot never
         // written, whose word is 0; its eight data bytes, 32 to 39, are wiped.
         EXPECT_EQ(Word(bytes, 16 + kSlotSize), 1u);
         for (size_t i = 16 + kSlotSize + 4; i < 16 + 2 * kSlotSize; ++i)
             ASSERT_EQ(bytes[i], 0);
         // The freed slot is taken before the file grows to a slot 3.
         EXPECT_EQ(db.AddRecord(Record(9).data(), FALSE), 1);
     }},
    {"CounterWrapsPastFFFFFFFE",
     [](const std::string& path) {
         {
             CDbyteFile db;
             ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
         }
         // The object that made the file is gone by now, so the patched counter is what the next
         // Open finds.
         SetCounter(path, 0xFFFFFFFE);
         CDbyteFile db;
         ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
         ASSERT_TRUE(db.WriteRecord(0, Record(1).data(), FALSE));
         // The step from 0xFFFFFFFE goes to 0 and leaves out 0xFFFFFFFF; from there it counts on
         // as usual.
         EXPECT_EQ(Word(ReadBytes(path), 12), 0u);
         ASSERT_TRUE(db.WriteRecord(0, Record(2).data(), FALSE));
         EXPECT_EQ(Word(ReadBytes(path), 12), 1u);
     }},
    {"PreallocationWritesOneBlockAhead",
     [](const std::string& path) {
         CDbyteFile db;
         ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
         for (uint32_t i = 0; i < 10; ++i)
             ASSERT_TRUE(db.WriteRecord(static_cast<LONG>(i), Record(i + 1).data(), FALSE));
         CDbyteFile fresh;  // no candidates yet
         // A second object on the same file, which knows of no free slot. All ten slots are used,
         // so its add has to extend the file.
         ASSERT_TRUE(fresh.Open(path.c_str(), kRecordSize, 1));
         fresh.SetPreallocation(TRUE, 0);
         EXPECT_EQ(fresh.AddRecord(Record(77).data(), FALSE), 10);
         // The add in slot 10 extends the file by 2500 slots, 10 to 2509, which makes 2510 slots
         // and 30136 bytes. The adds that follow take their slots from this block.
         EXPECT_EQ(ReadBytes(path).size(), 16 + 2510 * kSlotSize);
         std::vector<LONG> next;
         for (int i = 0; i < 5; ++i)
             next.push_back(fresh.AddRecord(Record(78).data(), FALSE));
         for (LONG n : next) {
             EXPECT_GE(n, 11);
             EXPECT_LE(n, 2510);
         }
         // The extension stepped the byte after the block: bytes 10..2510 exist.
         const std::vector<unsigned char> changes = ReadBytes(path + "Dbyte");
         // Byte 2510 belongs to the slot just after the block. Stepping it made the change file
         // grow to 2511 bytes, with ones in the gap, so 2000 reads 1 while 2510 went from 1 to 2.
         ASSERT_EQ(changes.size(), 2511u);
         EXPECT_EQ(changes[2510], 2);
         EXPECT_EQ(changes[2000], 1);
     }},
    {"ChangeBytesGrowWithOnesAndWrap",
     [](const std::string& path) {
         CDbyteFile db;
         ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
         ASSERT_TRUE(db.WriteRecord(3, Record(1).data(), FALSE));
         // Writing slot 3 with an empty change file first fills it with ones up to that slot, then
         // steps the slot's own byte from 1 to 2.
         EXPECT_EQ(ReadBytes(path + "Dbyte"), (std::vector<unsigned char>{1, 1, 1, 2}));
         db.Close();
         // Replaced while the database is closed, to bring slot 1 to the top of its range: the
         // next write takes 255 to 0, and the byte of slot 0 stays.
         WriteBytes(path + "Dbyte", {1, 255});
         ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
         ASSERT_TRUE(db.WriteRecord(1, Record(1).data(), FALSE));
         EXPECT_EQ(ReadBytes(path + "Dbyte"), (std::vector<unsigned char>{1, 0}));
     }},
    {"NegativeOrTooFarRecordNumbersAreRefused",
     [](const std::string& path) {
         CDbyteFile db;
         ASSERT_TRUE(db.Open(path.c_str(), 1032, 1));
         // (4294967296 - 16) / 1036 gives 4145721. That many slots fit, numbered 0 to 4145720, so
         // 4145721 itself is the first number to be refused.
         const LONG beyond = static_cast<LONG>((0x100000000ULL - 16) / 1036);  // its slot would end past 4 GiB
         std::vector<unsigned char> record(1032, 1);
         for (LONG n : std::vector<LONG>{-1, -2, -0x7FFFFFFF, beyond, 0x7FFFFFFF}) {
             EXPECT_FALSE(db.WriteRecord(n, record.data(), FALSE)) << n;
             EXPECT_STREQ(OSPLastError, "Invalid record number specified") << n;
             EXPECT_FALSE(db.DeleteRecord(n, FALSE)) << n;
         }
         // Still the bare header: the numbers are refused before anything is written or the file
         // is extended.
         EXPECT_EQ(ReadBytes(path).size(), 16u);
         // The last slot that ends within 4 GiB is still written (a sparse file).
         ASSERT_TRUE(db.WriteRecord(beyond - 1, record.data(), FALSE));
         // Slot 4145720 ends at byte 4294966972, 324 bytes short of 4 GiB. What lies before it is
         // a hole, so the file takes little room in spite of its size.
         EXPECT_EQ(std::filesystem::file_size(path), 16 + uint64_t(beyond) * 1036);
     }},
    {"ClosedDatabaseRefusesEverything",
     [](const std::string&) {
         // Never opened. Each call has to fail in its own way: FALSE from reads, writes and
         // deletes, -1 where a record number is returned, 0 as the slot count, and FALSE from
         // IsModified, so that a poll does not start a reload.
         CDbyteFile db;
         std::vector<unsigned char> out(kRecordSize);
         LONG position = 0;
         EXPECT_FALSE(db.ReadRecord(0, out.data()));
         EXPECT_STREQ(OSPLastError, "The database is not opened!");
         EXPECT_FALSE(db.WriteRecord(0, out.data(), FALSE));
         EXPECT_EQ(db.AddRecord(out.data(), FALSE), -1);
         EXPECT_FALSE(db.DeleteRecord(0, FALSE));
         EXPECT_EQ(db.FindFirstRecord(), -1);
         EXPECT_EQ(db.FindNextRecord(position, out.data()), -1);
         EXPECT_EQ(db.GetSlotCount(), 0u);
         EXPECT_FALSE(db.IsModified(TRUE));
     }},
};

class DbyteFileEdgeCase : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(DbyteFileEdgeCase, Holds)
{
    // A folder for each case; the file name can be the same for all of them.
    DatabaseFolder folder;
    GetParam().run(folder.File("Edge.KRMDB"));
}

INSTANTIATE_TEST_SUITE_P(Engine, DbyteFileEdgeCase, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Who sees a write, by the notify-self flag and the writer.
TEST_F(DbyteFileTest, IsModifiedFollowsNotifySelfAndOtherWriters)
{
    // Who writes, with which notify-self flag, and whether the object called mine must then report
    // a change. Only its own write with the flag off goes unreported.
    struct Case {
        bool ownWrite;
        BOOL notifySelf;
        bool reported;
    };
    const Case cases[] = {{true, FALSE, false}, {true, TRUE, true}, {false, FALSE, true}, {false, TRUE, true}};
    for (const Case& c : cases) {
        // A file for each of the four combinations, so that each starts with a counter of 0.
        const std::string path = Path(c.ownWrite ? (c.notifySelf ? "a.KRMDB" : "b.KRMDB") : (c.notifySelf ? "c.KRMDB" : "d.KRMDB"));
        CDbyteFile mine;
        CDbyteFile other;
        ASSERT_TRUE(mine.Open(path.c_str(), kRecordSize, 1));
        ASSERT_TRUE(other.Open(path.c_str(), kRecordSize, 1));
        // The first call on a new object reports a change even though nothing was written. Called
        // with TRUE it also takes the present state as seen, which is why the next call answers
        // FALSE.
        EXPECT_TRUE(mine.IsModified(TRUE));  // nothing seen yet
        EXPECT_FALSE(mine.IsModified(TRUE));
        CDbyteFile& writer = c.ownWrite ? mine : other;
        ASSERT_TRUE(writer.WriteRecord(0, Record(1).data(), c.notifySelf));
        EXPECT_EQ(mine.IsModified(TRUE) != FALSE, c.reported) << c.ownWrite << c.notifySelf;
        // One report per change: the call before has taken it as seen.
        EXPECT_FALSE(mine.IsModified(TRUE));
    }
}

TEST_F(DbyteFileTest, OwnWriteAfterAnotherWriterIsReported)
{
    CDbyteFile mine;
    CDbyteFile other;
    ASSERT_TRUE(mine.Open(Path().c_str(), kRecordSize, 1));
    ASSERT_TRUE(other.Open(Path().c_str(), kRecordSize, 1));
    // Takes the starting state as seen, so that what is reported at the end can only come from the
    // two writes.
    mine.IsModified(TRUE);
    ASSERT_TRUE(other.WriteRecord(0, Record(1).data(), FALSE));
    // With the flag off, this write alone would go unreported. It must not hide the other object's
    // write, which stepped the counter just before and which this object has not seen yet.
    ASSERT_TRUE(mine.WriteRecord(1, Record(2).data(), FALSE));
    EXPECT_TRUE(mine.IsModified(TRUE));
}

// Deferring the flushes defers nothing else: during the run the files
// already stand as the same writes one by one leave them (records, change
// bytes, counter), and another object sees the records at once.
TEST_F(DbyteFileTest, ADeferredRunWritesTheFilesOfSingleWrites)
{
    // The same mix of changes for both files: adds into a pre-allocated block, a write in place, a
    // delete and a write to a slot of a given number. An ASSERT in here leaves only the lambda, so
    // the comparisons after it still run.
    auto run = [](CDbyteFile& db) {
        db.SetPreallocation(TRUE, 16);
        for (uint32_t i = 0; i < 40; ++i)
            ASSERT_GE(db.AddRecord(Record(i + 1).data(), FALSE), 0);
        ASSERT_TRUE(db.WriteRecord(3, Record(333).data(), FALSE));
        ASSERT_TRUE(db.DeleteRecord(7, FALSE));
        ASSERT_TRUE(db.WriteRecord(60, Record(600).data(), FALSE));
    };
    const std::string single = Path("single.KRMDB");
    const std::string deferred = Path("deferred.KRMDB");
    {
        CDbyteFile db;
        ASSERT_TRUE(db.Open(single.c_str(), kRecordSize, 1));
        run(db);
    }
    CDbyteFile db;
    CDbyteFile other;
    ASSERT_TRUE(db.Open(deferred.c_str(), kRecordSize, 1));
    ASSERT_TRUE(other.Open(deferred.c_str(), kRecordSize, 2));
    // Loads the memory copy while the file is still empty, so the records found later must have
    // come in by a refresh. The two calls after it take the starting state as seen for both
    // objects.
    EXPECT_EQ(other.FindFirstRecord(), -1);
    other.IsModified(TRUE);
    db.IsModified(TRUE);
    db.DeferFlushes(TRUE);
    run(db);
    // Compared while the deferral is still on. The bytes include the change counter, so the
    // deferred run must also have stepped it exactly as often as the single writes did.
    EXPECT_EQ(ReadBytes(deferred), ReadBytes(single));
    EXPECT_EQ(ReadBytes(deferred + "Dbyte"), ReadBytes(single + "Dbyte"));
    EXPECT_TRUE(other.IsModified(TRUE));
    std::vector<unsigned char> out(kRecordSize);
    ASSERT_EQ(other.FindFirstRecord(), 0);
    ASSERT_TRUE(other.ReadRecord(60, out.data()));
    EXPECT_EQ(Word(out, 0), 600u);
    ASSERT_TRUE(other.ReadRecord(3, out.data()));
    EXPECT_EQ(Word(out, 0), 333u);
    // Ending the deferral must not change the contents of the file again.
    db.DeferFlushes(FALSE);
    EXPECT_EQ(ReadBytes(deferred), ReadBytes(single));
    // The writer took its own run as seen.
    EXPECT_FALSE(db.IsModified(TRUE));
}

TEST_F(DbyteFileTest, ScansVisitEveryRecordInBothModes)
{
    // Mode 1 works on the file directly, mode 2 through a copy in memory; both must give the same
    // scan.
    for (int mode : {1, 2}) {
        const std::string path = Path(mode == 1 ? "one.KRMDB" : "two.KRMDB");
        CDbyteFile db;
        ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, mode));
        // Each record holds its slot number plus one, so the loop below can tell whether data and
        // number belong together. Slot 40000 puts a long run of empty slots into the scan.
        for (LONG n : {0, 3, 4, 40000})
            ASSERT_TRUE(db.WriteRecord(n, Record(static_cast<uint32_t>(n) + 1).data(), FALSE));
        ASSERT_TRUE(db.DeleteRecord(3, FALSE));
        std::vector<LONG> found;
        LONG first = db.FindFirstRecord();
        ASSERT_EQ(first, 0);
        LONG position = first;
        LONG number = -1;
        std::vector<unsigned char> out(kRecordSize);
        // The call moves position on by itself and puts the slot of the record it found into
        // number. Empty and deleted slots are passed over, so slot 3 does not come up.
        while (db.FindNextRecord(position, out.data(), &number) == 1) {
            EXPECT_EQ(Word(out, 0), static_cast<uint32_t>(number) + 1);
            found.push_back(number);
        }
        EXPECT_EQ(found, (std::vector<LONG>{0, 4, 40000})) << mode;
    }
}

// Each part of a scan reads what the file holds from there, however little
// that was at the last scan: after another writer added records to a file
// of two, the next scan reads every one of them.
TEST_F(DbyteFileTest, AScanAfterAnotherWriterAddedReadsEveryRecord)
{
    const std::string path = Path();
    CDbyteFile db;
    ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 2));
    std::vector<LONG> written = {0, 1};
    for (LONG n : written)
        ASSERT_TRUE(db.WriteRecord(n, Record(static_cast<uint32_t>(n) + 1).data(), FALSE));
    auto scan = [&db] {
        std::vector<LONG> found;
        LONG position = db.FindFirstRecord();
        LONG number = -1;
        std::vector<unsigned char> out(kRecordSize);
        // An empty database gives -1 as the first position, and the check keeps that value from
        // being passed on.
        while (position >= 0 && db.FindNextRecord(position, out.data(), &number) == 1) {
            EXPECT_EQ(Word(out, 0), static_cast<uint32_t>(number) + 1);
            found.push_back(number);
        }
        return found;
    };
    EXPECT_EQ(scan(), written);
    {
        CDbyteFile other;
        ASSERT_TRUE(other.Open(path.c_str(), kRecordSize, 2));
        // Slots 2, 9, 16 and so on to 59999: 8572 records, where the object under test last saw a
        // file of two. The numbers rise, so comparing the vectors checks the order of the scan
        // too.
        for (LONG n = 2; n < 60000; n += 7) {
            ASSERT_TRUE(other.WriteRecord(n, Record(static_cast<uint32_t>(n) + 1).data(), FALSE));
            written.push_back(n);
        }
    }
    EXPECT_EQ(scan(), written);
}

// A record written far past the end leaves a hole in the file, which a
// scan passes over without reading: its slots are still empty slots to add
// into, and a record written into it later is found by the next scan.
TEST_F(DbyteFileTest, AScanAcrossAHoleOffersItsSlotsAndFindsWhatIsWrittenIntoIt)
{
    const std::string path = Path();
    CDbyteFile db;
    ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
    // The file is 16 + 100001 * 12 = 1200028 bytes long, yet only its two ends were ever written.
    for (LONG n : {0, 100000})
        ASSERT_TRUE(db.WriteRecord(n, Record(static_cast<uint32_t>(n) + 1).data(), FALSE));
    auto scan = [&db] {
        std::vector<LONG> found;
        LONG position = db.FindFirstRecord();
        LONG number = -1;
        std::vector<unsigned char> out(kRecordSize);
        while (position >= 0 && db.FindNextRecord(position, out.data(), &number) == 1) {
            EXPECT_EQ(Word(out, 0), static_cast<uint32_t>(number) + 1);
            found.push_back(number);
        }
        return found;
    };
    EXPECT_EQ(scan(), (std::vector<LONG>{0, 100000}));
    // The scan before must have offered slot 1, the first one of the hole, although it read
    // nothing there.
    EXPECT_EQ(db.AddRecord(Record(2).data(), FALSE), 1);
    {
        CDbyteFile other;
        ASSERT_TRUE(other.Open(path.c_str(), kRecordSize, 1));
        // Written through another object, so the scanning one cannot know of it from its own work.
        ASSERT_TRUE(other.WriteRecord(50000, Record(50001).data(), FALSE));
    }
    EXPECT_EQ(scan(), (std::vector<LONG>{0, 1, 50000, 100000}));
}

TEST_F(DbyteFileTest, RefusedHeadersAndRepairedShortFiles)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    struct Case {
        const char* name;
        std::string fixture;  // krmdb.py arguments after the path
        const char* message;  // null: opens
    };
    // Each fixture is a krmdb.py command line with {} in place of the path. Version 0 opens like
    // version 1, while version 2 and a magic that is off by one are refused, each with its own
    // message.
    const Case cases[] = {
        {"version2", "header {} 0x68688686 2 8 0",
         "Access could not be gained to the database!  An unsupported version of the database was detected."},
        {"version0", "header {} 0x68688686 0 8 0", nullptr},
        {"magic", "header {} 0x68688687 1 8 0",
         "Access could not be gained to the database!  The specified file was not a valid database file."},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.name);
        WriteBytes(path, {});
        std::string args = c.fixture;
        args.replace(args.find("{}"), 2, path);
        int status = 0;
        RunKrmdb(args, &status);
        ASSERT_EQ(status, 0);
        CDbyteFile db;
        const BOOL opened = db.Open(path.c_str(), kRecordSize, 1);
        if (c.message) {
            EXPECT_FALSE(opened) << c.name;
            EXPECT_STREQ(OSPLastError, c.message) << c.name;
            // After a refusal the object counts as closed, so later calls on it fail as on one
            // that was never opened.
            EXPECT_FALSE(db.IsOpen());
        } else {
            EXPECT_TRUE(opened) << c.name;
        }
    }

    // An empty file gets a fresh header; one cut short inside its header is
    // a damaged database, refused and left as it is, never made empty.
    const std::string emptyFile = Path("empty");
    WriteBytes(emptyFile, {});
    {
        CDbyteFile db;
        ASSERT_TRUE(db.Open(emptyFile.c_str(), kRecordSize, 1));
    }
    EXPECT_NE(RunKrmdb("dump " + emptyFile).find("size 16 counter 0 version 1 magic 68688686 record 8"),
              std::string::npos);
    const std::string shortFile = Path("short");
    // Five bytes: the right magic and the start of the version. What is there is valid, so the
    // file can only be refused for its length.
    WriteBytes(shortFile, {0x86, 0x86, 0x68, 0x68, 1});
    {
        CDbyteFile db;
        EXPECT_FALSE(db.Open(shortFile.c_str(), kRecordSize, 1));
        EXPECT_STREQ(OSPLastError,
                     "Access could not be gained to the database!  The database file is damaged: its header is cut "
                     "short.");
    }
    EXPECT_EQ(ReadBytes(shortFile), (std::vector<unsigned char>{0x86, 0x86, 0x68, 0x68, 1}));

    // A truncated last slot is not counted; the next add makes it whole.
    const std::string truncated = Path("truncated");
    RunKrmdb("new " + truncated + " 8");
    RunKrmdb("fill " + truncated + " 3");
    // Leaves 45 bytes: the header, two whole slots and 5 of the 12 bytes of slot 2. The add takes
    // number 2 and writes the slot whole, which brings the file to 52 bytes.
    RunKrmdb("truncate " + truncated + " " + std::to_string(16 + 2 * kSlotSize + 5));
    CDbyteFile db;
    ASSERT_TRUE(db.Open(truncated.c_str(), kRecordSize, 1));
    EXPECT_EQ(db.GetSlotCount(), 2u);
    EXPECT_EQ(db.AddRecord(Record(99).data(), FALSE), 2);
    db.Close();
    const std::string dump = RunKrmdb("dump " + truncated);
    EXPECT_NE(dump.find("size 52 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("slot 2 flags checked data 6300000000000000"), std::string::npos) << dump;
}

TEST_F(DbyteFileTest, PythonReadsTheEngineFilesByteForByte)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = Path();
    {
        CDbyteFile db;
        ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
        ASSERT_EQ(db.AddRecord(Record(0x11).data(), FALSE), 0);
        ASSERT_TRUE(db.WriteRecord(2, Record(0x22).data(), FALSE));
        ASSERT_TRUE(db.DeleteRecord(0, FALSE));
    }
    // Three changes make the counter 3. In the change file slot 0 went to 2 with the add and to 3
    // with the delete, slot 1 got its 1 as filler, and slot 2 went to 2, hence 030102. The deleted
    // slot 0 is not listed.
    EXPECT_EQ(RunKrmdb("dump " + path),
              "size 52 counter 3 version 1 magic 68688686 record 8\n"
              "slot 2 flags checked data 2200000000000000\n"
              "changes 030102\n");
}

TEST_F(DbyteFileTest, ShortOrLongChangeFilesStillRefreshTheMemoryCopy)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    // Four slots with a change file of one byte, then of eleven. Index 2 is the terminating zero
    // of the two-character string, which is how the file name is chosen.
    for (const char* changes : {"01", "0101010101010101010101"}) {
        const std::string path = Path(changes[2] ? "long" : "short");
        RunKrmdb("new " + path + " 8");
        RunKrmdb("fill " + path + " 4");
        RunKrmdb("changes " + path + " " + changes);
        CDbyteFile db;
        ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 2));
        // Loads the memory copy before the other object writes; without this the first read would
        // get the new records anyway.
        ASSERT_EQ(db.FindFirstRecord(), 0);
        CDbyteFile writer;
        ASSERT_TRUE(writer.Open(path.c_str(), kRecordSize, 1));
        ASSERT_TRUE(writer.WriteRecord(3, Record(333).data(), FALSE));
        // Slot 6 lies past the four slots the copy knows, so the refresh has to take in a longer
        // file as well as a changed slot.
        ASSERT_TRUE(writer.WriteRecord(6, Record(666).data(), FALSE));
        // This call makes the copy look at the file again. Slot 1, read further down, must have
        // kept its old value of 2.
        ASSERT_EQ(db.FindFirstRecord(), 0);
        std::vector<unsigned char> out(kRecordSize);
        ASSERT_TRUE(db.ReadRecord(3, out.data()));
        EXPECT_EQ(Word(out, 0), 333u) << changes;
        ASSERT_TRUE(db.ReadRecord(6, out.data()));
        EXPECT_EQ(Word(out, 0), 666u) << changes;
        ASSERT_TRUE(db.ReadRecord(1, out.data()));
        EXPECT_EQ(Word(out, 0), 2u) << changes;
    }
}

TEST_F(DbyteFileTest, MemoryCopyReloadsOnlySlotsWhoseChangeByteMoved)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = Path();
    {
        CDbyteFile db;
        ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
        for (uint32_t i = 0; i < 10; ++i)
            ASSERT_TRUE(db.WriteRecord(static_cast<LONG>(i), Record(i + 1).data(), FALSE));
    }
    CDbyteFile cached;
    ASSERT_TRUE(cached.Open(path.c_str(), kRecordSize, 2));
    ASSERT_EQ(cached.FindFirstRecord(), 0);

    // The child fills all eight bytes with 170 (0xAA) and, being a user of the engine, steps the
    // change byte of the slot. Waiting for it makes sure that the write is over before the copy
    // looks.
    for (int slot : {3, 7}) {
        Child writer({"write", path, std::to_string(kRecordSize), std::to_string(slot), "170"});
        ASSERT_EQ(writer.Wait(), 0);
    }
    int status = 0;
    // The script changes the data of slot 5 but not its change byte. This makes a reload visible:
    // the copy must go on giving the old Record(6), and if it showed 0xbb it would be reloading
    // slots that did not move.
    RunKrmdb("write " + path + " 5 bbbbbbbbbbbbbbbb", &status);
    ASSERT_EQ(status, 0);

    ASSERT_EQ(cached.FindFirstRecord(), 0);
    std::vector<unsigned char> out(kRecordSize);
    for (int slot : {3, 7}) {
        ASSERT_TRUE(cached.ReadRecord(slot, out.data()));
        EXPECT_EQ(out, std::vector<unsigned char>(kRecordSize, 170)) << slot;
    }
    ASSERT_TRUE(cached.ReadRecord(5, out.data()));
    EXPECT_EQ(out, Record(6));
    // Reading the file directly gives the new bytes, which shows that the script's write did
    // arrive.
    CDbyteFile direct;
    ASSERT_TRUE(direct.Open(path.c_str(), kRecordSize, 1));
    ASSERT_TRUE(direct.ReadRecord(5, out.data()));
    EXPECT_EQ(out, std::vector<unsigned char>(kRecordSize, 0xbb));
}

// Every record a memory copy's scan finds, by number: the first word of each.
std::map<LONG, uint32_t> ScannedRecords(CDbyteFile& db)
{
    // A map, so that results compare equal whatever slots the adds were given. The scan starts
    // with FindFirstRecord and thereby brings a memory copy up to date.
    std::map<LONG, uint32_t> found;
    std::vector<unsigned char> out(kRecordSize);
    LONG position = db.FindFirstRecord();
    LONG number = -1;
    while (position >= 0 && db.FindNextRecord(position, out.data(), &number) == 1)
        found[number] = Word(out, 0);
    return found;
}

// The parameter is the pre-allocation switch: the tests run once with adds that extend the file
// slot by slot and once with adds into blocks.
class DbyteMemoryCopyTest : public DbyteFileTest, public ::testing::WithParamInterface<BOOL> {};

// Two memory copies of one file (two handles conflict as two workstations
// do) with adds, writes and deletes between them: each copy answers its own
// changes at once and every change of the other at its next look, whether
// its own steps of the change counter came before or after the other's.
TEST_P(DbyteMemoryCopyTest, TwoCopiesSeeEachOthersChangesBetweenTheirOwn)
{
    const std::string path = Path();
    CDbyteFile mine;
    CDbyteFile other;
    ASSERT_TRUE(mine.Open(path.c_str(), kRecordSize, 2));
    ASSERT_TRUE(other.Open(path.c_str(), kRecordSize, 2));
    mine.SetPreallocation(GetParam(), 16);
    other.SetPreallocation(GetParam(), 16);
    std::map<LONG, uint32_t> expected;
    std::vector<unsigned char> out(kRecordSize);
    for (uint32_t i = 0; i < 40; ++i) {
        // The tests do not foretell which slot an add gets; they record what it returned. The read
        // right after it, with no scan in between, shows that the copy has its own add at once.
        const LONG number = mine.AddRecord(Record(1000 + i).data(), FALSE);
        ASSERT_GE(number, 0);
        expected[number] = 1000 + i;
        ASSERT_TRUE(mine.ReadRecord(number, out.data()));
        EXPECT_EQ(Word(out, 0), 1000 + i);
    }
    EXPECT_EQ(ScannedRecords(mine), expected);
    EXPECT_EQ(ScannedRecords(other), expected);

    // The other's add, write and delete, then a run of own adds.
    const LONG theirs = other.AddRecord(Record(2000).data(), FALSE);
    ASSERT_GE(theirs, 0);
    expected[theirs] = 2000;
    ASSERT_TRUE(other.WriteRecord(3, Record(2003).data(), FALSE));
    expected[3] = 2003;
    ASSERT_TRUE(other.DeleteRecord(10, FALSE));
    expected.erase(10);
    for (uint32_t i = 40; i < 80; ++i) {
        const LONG number = mine.AddRecord(Record(1000 + i).data(), FALSE);
        ASSERT_GE(number, 0);
        // The other object has taken and freed slots since this copy last looked. An add that
        // trusted its old list of free slots could land on one of the other's records.
        ASSERT_EQ(expected.count(number), 0u) << number;
        expected[number] = 1000 + i;
    }
    EXPECT_EQ(ScannedRecords(mine), expected);
    EXPECT_EQ(ScannedRecords(other), expected);

    // A write of the other's between this copy's last look and its own
    // write: the own step of the counter then follows another's, and the
    // copy must still look again.
    ASSERT_EQ(ScannedRecords(mine), expected);
    ASSERT_TRUE(other.WriteRecord(5, Record(2005).data(), FALSE));
    expected[5] = 2005;
    ASSERT_TRUE(mine.WriteRecord(8, Record(1108).data(), FALSE));
    expected[8] = 1108;
    EXPECT_EQ(ScannedRecords(mine), expected);
    ASSERT_TRUE(mine.ReadRecord(5, out.data()));
    EXPECT_EQ(Word(out, 0), 2005u);

    // A slot this copy deleted, taken again by the other.
    ASSERT_TRUE(mine.DeleteRecord(20, FALSE));
    expected.erase(20);
    EXPECT_EQ(ScannedRecords(mine), expected);
    EXPECT_EQ(ScannedRecords(other), expected);
    // Slot 10 was deleted by this object earlier, slot 20 by the other copy just now; both are
    // offered again, the lower one first.
    EXPECT_EQ(other.AddRecord(Record(2020).data(), FALSE), 10);
    EXPECT_EQ(other.AddRecord(Record(2021).data(), FALSE), 20);
    expected[10] = 2020;
    expected[20] = 2021;
    EXPECT_EQ(ScannedRecords(mine), expected);
    // And the own adds after it go elsewhere.
    const LONG after = mine.AddRecord(Record(1200).data(), FALSE);
    ASSERT_GE(after, 0);
    EXPECT_EQ(expected.count(after), 0u) << after;
    expected[after] = 1200;
    EXPECT_EQ(ScannedRecords(mine), expected);
    EXPECT_EQ(ScannedRecords(other), expected);

    // A run of adds by each.
    std::vector<BYTE> run;
    // AddRecords takes the records packed one after the other without flag words, here 30 * 8 =
    // 240 bytes.
    for (uint32_t i = 0; i < 30; ++i) {
        const std::vector<unsigned char> record = Record(3000 + i);
        run.insert(run.end(), record.begin(), record.end());
    }
    std::vector<LONG> numbers;
    ASSERT_EQ(other.AddRecords(run.data(), 30, numbers, FALSE), 30);
    for (uint32_t i = 0; i < 30; ++i)
        expected[numbers[i]] = 3000 + i;
    run.clear();
    for (uint32_t i = 0; i < 30; ++i) {
        const std::vector<unsigned char> record = Record(4000 + i);
        run.insert(run.end(), record.begin(), record.end());
    }
    // Emptied before the next call, so that numbers[i] belongs to record i of this run.
    numbers.clear();
    ASSERT_EQ(mine.AddRecords(run.data(), 30, numbers, FALSE), 30);
    for (uint32_t i = 0; i < 30; ++i) {
        ASSERT_EQ(expected.count(numbers[i]), 0u) << numbers[i];
        expected[numbers[i]] = 4000 + i;
    }
    EXPECT_EQ(ScannedRecords(mine), expected);
    EXPECT_EQ(ScannedRecords(other), expected);

    // What a fresh open reads from the file agrees with both copies.
    CDbyteFile direct;
    // Opened in mode 1, so it has no memory copy: if both copies were wrong in the same way, this
    // would show it.
    ASSERT_TRUE(direct.Open(path.c_str(), kRecordSize, 1));
    EXPECT_EQ(ScannedRecords(direct), expected);
}

// Another process's write and adds between a memory copy's run of adds.
TEST_P(DbyteMemoryCopyTest, AnotherProcessBetweenOwnAddsIsSeenAndTheOwnAddsStay)
{
    const std::string path = Path();
    CDbyteFile mine;
    ASSERT_TRUE(mine.Open(path.c_str(), kRecordSize, 2));
    mine.SetPreallocation(GetParam(), 0);
    std::map<LONG, uint32_t> expected;
    for (uint32_t i = 0; i < 30; ++i) {
        const LONG number = mine.AddRecord(Record(100 + i).data(), FALSE);
        ASSERT_GE(number, 0);
        expected[number] = 100 + i;
    }
    ASSERT_EQ(ScannedRecords(mine), expected);
    Child writer({"write", path, std::to_string(kRecordSize), "5", "170"});
    ASSERT_EQ(writer.Wait(), 0);
    // The child set all eight bytes to 170, so the first word reads 0xAAAAAAAA. It replaces the
    // value of an own add and does not make another record.
    expected[5] = 0xAAAAAAAA;
    for (uint32_t i = 30; i < 60; ++i) {
        const LONG number = mine.AddRecord(Record(100 + i).data(), FALSE);
        ASSERT_GE(number, 0);
        ASSERT_EQ(expected.count(number), 0u) << number;
        expected[number] = 100 + i;
    }
    EXPECT_EQ(ScannedRecords(mine), expected);
    std::vector<unsigned char> out(kRecordSize);
    ASSERT_TRUE(mine.ReadRecord(5, out.data()));
    EXPECT_EQ(out, std::vector<unsigned char>(kRecordSize, 170));

    // The other process's adds land in the slots after this one's (or in
    // its pre-allocated block's free ones): the copy finds them all.
    Child adder({"add", path, std::to_string(kRecordSize), "25", "7"});
    ASSERT_EQ(adder.Wait(), 0);
    for (uint32_t i = 60; i < 70; ++i)
        ASSERT_GE(mine.AddRecord(Record(100 + i).data(), FALSE), 0);
    // The own adds hold values from 100 to 169 and slot 5 holds 0xAAAAAAAA, so the value 7 marks
    // just the child's records.
    const std::map<LONG, uint32_t> scanned = ScannedRecords(mine);
    size_t fromOther = 0;
    std::map<LONG, uint32_t> own;
    for (const auto& [number, value] : scanned) {
        if (value == 7)
            ++fromOther;
        else
            own[number] = value;
    }
    EXPECT_EQ(fromOther, 25u);
    // 30 + 30 + 10 own adds. The record the child overwrote in slot 5 is counted among them.
    EXPECT_EQ(own.size(), 70u);
    for (const auto& [number, value] : expected)
        EXPECT_EQ(own.count(number) ? own[number] : 0u, value) << number;
    CDbyteFile direct;
    ASSERT_TRUE(direct.Open(path.c_str(), kRecordSize, 1));
    EXPECT_EQ(ScannedRecords(direct), scanned);
}

INSTANTIATE_TEST_SUITE_P(Preallocation, DbyteMemoryCopyTest, ::testing::Values(FALSE, TRUE),
                         [](const ::testing::TestParamInfo<BOOL>& info) {
                             return info.param ? std::string("InBlocks") : std::string("AtTheEnd");
                         });

TEST_F(DbyteFileTest, TwoProcessesAddingShareOneFileWithoutCollisions)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = Path();
    {
        // The database is made before the children start, so both of them open a file that is
        // already there.
        CDbyteFile db;
        ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
    }
    Child first({"add", path, std::to_string(kRecordSize), "10000", "1"});
    Child second({"add", path, std::to_string(kRecordSize), "10000", "2"});
    ASSERT_EQ(first.Wait(), 0);
    ASSERT_EQ(second.Wait(), 0);
    int status = 0;
    const std::string result = RunKrmdb("check-adds " + path + " 1,2 10000", &status);
    // The script looks for the 10000 adds of each tag. Two adds given the same slot would leave
    // fewer than 20000 records.
    EXPECT_EQ(status, 0) << result;
    EXPECT_EQ(result, "ok 20000\n");
}

TEST_F(DbyteFileTest, RunsOfAddsShareOneFileWithSingleAddsAndAMemoryCopySeesThemAll)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = Path();
    {
        CDbyteFile db;
        ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
    }
    CDbyteFile cached;
    ASSERT_TRUE(cached.Open(path.c_str(), kRecordSize, 2));
    // Makes the memory copy while the file is empty, so it has to catch up with all 12000 records
    // in one step at the end.
    ASSERT_EQ(cached.FindFirstRecord(), -1);
    // Runs of a length that never meets the block size, beside single adds.
    Child single({"add", path, std::to_string(kRecordSize), "6000", "1"});
    // 6000 is 61 runs of 97 and 83 over, so the ends of the runs and of the blocks of 2500 fall in
    // different places.
    Child runs({"add-runs", path, std::to_string(kRecordSize), "6000", "2", "97"});
    ASSERT_EQ(single.Wait(), 0);
    ASSERT_EQ(runs.Wait(), 0);
    int status = 0;
    const std::string result = RunKrmdb("check-adds " + path + " 1,2 6000 runs", &status);
    EXPECT_EQ(status, 0) << result;
    EXPECT_EQ(result, "ok 12000\n");
    LONG seen = 0;
    ASSERT_TRUE(cached.IsModified(TRUE));
    cached.ScanAllRecords([&](LONG, const void*) { ++seen; });
    EXPECT_EQ(seen, 12000);
}

TEST_F(DbyteFileTest, RunOfAddsTakesTheFreedSlotsAndPassesOverATakenOne)
{
    const std::string path = Path();
    CDbyteFile db;
    ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
    for (uint32_t i = 0; i < 10; ++i)
        ASSERT_EQ(db.AddRecord(Record(i + 1).data(), FALSE), static_cast<LONG>(i));
    // Freed by this object, which therefore has all four as candidates for its next adds.
    for (LONG slot : {2, 3, 4, 5})
        ASSERT_TRUE(db.DeleteRecord(slot, FALSE));
    // Another handle takes slot 4 behind this one's back.
    {
        CDbyteFile other;
        ASSERT_TRUE(other.Open(path.c_str(), kRecordSize, 1));
        ASSERT_TRUE(other.WriteRecord(4, Record(99).data(), FALSE));
    }
    std::vector<unsigned char> records;
    for (uint32_t i = 0; i < 5; ++i) {
        const std::vector<unsigned char> one = Record(100 + i);
        records.insert(records.end(), one.begin(), one.end());
    }
    std::vector<LONG> numbers;
    // Three of the freed slots are still empty for five records, so at least two records have to
    // go past slot 9. The candidate 4 must be looked at in the file before use, as its entry is
    // out of date.
    ASSERT_EQ(db.AddRecords(records.data(), 5, numbers, FALSE), 5);
    ASSERT_EQ(numbers.size(), 5u);
    EXPECT_EQ(numbers[0], 2);
    EXPECT_EQ(numbers[1], 3);
    for (LONG n : numbers)
        EXPECT_NE(n, 4);
    std::vector<unsigned char> out(kRecordSize);
    ASSERT_TRUE(db.ReadRecord(4, out.data()));
    EXPECT_EQ(out, Record(99));
    // The numbers come back in the order of the records, even where a slot was passed over in
    // between.
    for (size_t i = 0; i < numbers.size(); ++i) {
        ASSERT_TRUE(db.ReadRecord(numbers[i], out.data()));
        EXPECT_EQ(out, Record(100 + static_cast<uint32_t>(i))) << numbers[i];
    }
}

TEST_F(DbyteFileTest, RecordLockOfAnotherHolderFailsTheWriteAfterTheTimeout)
{
    const std::string path = Path();
    CDbyteFile db;
    ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
    ASSERT_TRUE(db.WriteRecord(4, Record(4).data(), FALSE));

    Child holder({"hold", path, std::to_string(kRecordSize), "4"});
    // The child says ready once it has the lock; a write before that could succeed.
    ASSERT_TRUE(holder.WaitReady());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db.WriteRecord(4, Record(5).data(), FALSE));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_STREQ(OSPLastError, kLockedMessage);
    EXPECT_GE(seconds, 2.5);  // the waiting form's steps, not a speed goal
    // The lock covers one record: while slot 4 is held, its neighbour can still be written.
    EXPECT_TRUE(db.WriteRecord(5, Record(5).data(), FALSE));
    holder.Release();
    EXPECT_EQ(holder.Wait(), 0);

    // A second engine object of this process conflicts the same way.
    CDbyteFile second;
    ASSERT_TRUE(second.Open(path.c_str(), kRecordSize, 1));
    // A lock on the whole database keeps out the writes of other objects until it is given back,
    // even within one process.
    ASSERT_TRUE(second.LockDatabase());
    EXPECT_FALSE(db.WriteRecord(4, Record(6).data(), FALSE));
    EXPECT_STREQ(OSPLastError, kLockedMessage);
    ASSERT_TRUE(second.UnlockDatabase());
    EXPECT_TRUE(db.WriteRecord(4, Record(6).data(), FALSE));
}

TEST_F(DbyteFileTest, ConversionKeepsRecordNumbers)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = Path();
    RunKrmdb("new " + path + " 120");
    // Two hex digits make a byte, so 240 of them fill a record of 120 bytes. Each slot has a digit
    // of its own, 1, 2, 6 and a, which shows whether a record stayed in its place.
    for (int slot : {0, 1, 5, 9})
        RunKrmdb("write " + path + " " + std::to_string(slot) + " " + std::string(240, "123456789a"[slot]));
    RunKrmdb("delete " + path + " 1");
    std::vector<double> steps;
    // The progress callback captures nothing, so that it can become a plain function pointer; it
    // gets at the local vector through this static pointer, which is valid for the length of this
    // test only.
    static std::vector<double>* s_steps;
    s_steps = &steps;
    ASSERT_TRUE(CDbyteFile::ConvertRecordSize(path.c_str(), 136, 1, [](double f) { s_steps->push_back(f); }));
    EXPECT_EQ(steps.size(), 10u);
    EXPECT_EQ(CDbyteFile::GetStoredRecordSize(path.c_str()), 136u);
    const std::string dump = RunKrmdb("dump " + path);
    for (int slot : {0, 5, 9}) {
        // The record grows from 120 to 136 bytes: the old data comes first, then 16 zero bytes,
        // which are 32 hex digits. The deleted slot 1 stays empty and the slots after it do not
        // move up.
        const std::string expected = "slot " + std::to_string(slot) + " flags checked data " +
                                     std::string(240, "123456789a"[slot]) + std::string(32, '0') + "\n";
        EXPECT_NE(dump.find(expected), std::string::npos) << dump;
    }
    EXPECT_EQ(dump.find("slot 1 "), std::string::npos);
    // ReadBytes gives nothing for a file that is absent as well as for an empty one, so either is
    // accepted here. The temporary database itself must be gone.
    EXPECT_FALSE(qm::test::ReadBytes(path + "~CONV~Dbyte").size());
    EXPECT_FALSE(std::filesystem::exists(path + "~CONV~"));
    // Converting to the stored size changes nothing.
    const std::vector<unsigned char> before = ReadBytes(path);
    ASSERT_TRUE(CDbyteFile::ConvertRecordSize(path.c_str(), 136, 1));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(DbyteFileTest, ConversionIsRefusedWhileTheDatabaseIsInUse)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = Path();
    RunKrmdb("new " + path + " 120");
    RunKrmdb("write " + path + " 2 aa");

    {
        // It is enough that another process has the database open; the child neither writes nor
        // holds a record lock. The file must stay as it was to the byte.
        Child user({"open", path, "120"});
        ASSERT_TRUE(user.WaitReady());
        const std::vector<unsigned char> before = ReadBytes(path);
        EXPECT_FALSE(CDbyteFile::ConvertRecordSize(path.c_str(), 136, 1));
        EXPECT_STREQ(OSPLastError, kBeingUpdated);
        EXPECT_EQ(ReadBytes(path), before);
        user.Release();
        EXPECT_EQ(user.Wait(), 0);
    }
    {
        // An object of this process counts as a user too.
        CDbyteFile mine;
        // The block closes this object again. Left open, it would also stop the child's conversion
        // below.
        ASSERT_TRUE(mine.Open(path.c_str(), 120, 2));
        EXPECT_FALSE(CDbyteFile::ConvertRecordSize(path.c_str(), 136, 1));
        EXPECT_STREQ(OSPLastError, kBeingUpdated);
    }
    {
        Child converter({"convert", path, "136"});
        // The child reports from the middle of its conversion and stays there, which keeps the
        // database taken while a second conversion and an open are tried.
        ASSERT_TRUE(converter.WaitReady());
        EXPECT_FALSE(CDbyteFile::ConvertRecordSize(path.c_str(), 140, 1));
        EXPECT_STREQ(OSPLastError, kBeingUpdated);
        // An open waits for the conversion and then fails with the locking message.
        CDbyteFile waiting;
        EXPECT_FALSE(waiting.Open(path.c_str(), 136, 1));
        EXPECT_STREQ(OSPLastError, kLockedMessage);
        // Killed mid-conversion: its temporary file stays behind ...
        converter.Kill();
        EXPECT_TRUE(std::filesystem::exists(path + "~CONV~"));
    }
    // ... and the next conversion removes it and succeeds.
    ASSERT_TRUE(CDbyteFile::ConvertRecordSize(path.c_str(), 136, 1));
    EXPECT_FALSE(std::filesystem::exists(path + "~CONV~"));
    EXPECT_NE(RunKrmdb("dump " + path).find("slot 2 flags checked data aa00"), std::string::npos);
}

TEST_F(DbyteFileTest, AnOpenAfterAConversionSeesTheNewFile)
{
    const std::string path = Path();
    {
        CDbyteFile db;
        ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
        ASSERT_TRUE(db.WriteRecord(1, Record(7).data(), FALSE));
    }
    // The record size goes from 8 to 16 bytes, so a slot from 12 to 20. An Open that still met the
    // old file would fail to find the 7 or the new size.
    ASSERT_TRUE(CDbyteFile::ConvertRecordSize(path.c_str(), 16, 1));
    CDbyteFile db;
    ASSERT_TRUE(db.Open(path.c_str(), 16, 1));
    std::vector<unsigned char> out(16);
    ASSERT_TRUE(db.ReadRecord(1, out.data()));
    EXPECT_EQ(Word(out, 0), 7u);
    ASSERT_TRUE(db.WriteRecord(2, out.data(), FALSE));
    // Slots 0 to 2 at the new size: 16 + 3 * 20 = 76 bytes.
    EXPECT_EQ(ReadBytes(path).size(), 16 + 3 * 20u);
}

TEST_F(DbyteFileTest, MissingDatabaseDropsAStaleChangeFile)
{
    const std::string path = Path();
    // A change file without its database. Had the new database kept it, its slots would start with
    // the change bytes of another file.
    WriteBytes(path + "Dbyte", {9, 9, 9});
    CDbyteFile db;
    ASSERT_TRUE(db.Open(path.c_str(), kRecordSize, 1));
    EXPECT_EQ(ReadBytes(path + "Dbyte").size(), 0u);
}


// Records of the images database's size, as the child's adds make them: a
// tag, the index of the add, zeros.
constexpr uint32_t kImageRecordSize = 1032;
// 1036 bytes, so that a slot seldom lies within one page of 4096 bytes and a record torn by a kill
// could show.
constexpr uint32_t kImageSlotSize = kImageRecordSize + 4;

std::vector<unsigned char> TaggedRecord(uint32_t tag, uint32_t index)
{
    // For tag 7 and index 1 the record starts 07 00 00 00 01 00 00 00. The index tells apart the
    // adds of one writer.
    std::vector<unsigned char> bytes(kImageRecordSize, 0);
    std::memcpy(bytes.data(), &tag, 4);
    std::memcpy(bytes.data() + 4, &index, 4);
    return bytes;
}

// Every record a scan of the file finds, by number.
std::map<LONG, std::vector<unsigned char>> ScanImageRecords(CDbyteFile& db)
{
    std::map<LONG, std::vector<unsigned char>> found;
    std::vector<unsigned char> out(kImageRecordSize);
    // Goes through the whole file again at each call and keeps full records, so that damage past
    // the first eight bytes is found too.
    LONG position = db.FindFirstRecord();
    LONG number = -1;
    while (position >= 0 && db.FindNextRecord(position, out.data(), &number) == 1)
        found[number] = out;
    return found;
}

// The numbers of the slots the Python reader finds used, with the first
// eight bytes of each record in hex (tag and index).
std::map<LONG, std::string> PythonUsedSlots(const std::string& path)
{
    std::map<LONG, std::string> used;
    std::istringstream lines(RunKrmdb("dump " + path));
    std::string word;
    // Reads the dump word by word: the header and changes lines are skipped, and after the word
    // slot come five more in a fixed order. From "slot 2 flags checked data 2200000000000000" it
    // keeps 2 and the sixteen digits.
    while (lines >> word) {
        if (word != "slot")
            continue;
        LONG number = -1;
        std::string flags, flagValue, data, hex;
        lines >> number >> flags >> flagValue >> data >> hex;
        used[number] = hex.substr(0, 16);
    }
    return used;
}

std::string TagHex(const std::vector<unsigned char>& record)
{
    // Lower-case digits, as the script prints them; tag 7 and index 1 give 0700000001000000.
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < 8; ++i) {
        hex += kDigits[record[i] >> 4];
        hex += kDigits[record[i] & 0xF];
    }
    return hex;
}

// A process killed at any moment of its adds leaves every record whose add
// had returned in its slot, whole, and at most the one add it was making
// besides; the pre-allocated slots it had not reached (zeros written ahead
// of its adds, or a hole) read as empty slots to every reader, and the next
// add takes one of them.
TEST_F(DbyteFileTest, AfterAKillEveryReturnedAddIsThereAndTheUnusedSlotsHoldNoRecord)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = Path();
    constexpr uint32_t kTag = 7;
    // Into a second block of 2500 slots.
    constexpr size_t kReturned = 2600;
    std::vector<LONG> numbers;
    {
        Child adder({"add-tell", path, std::to_string(kImageRecordSize), std::to_string(kTag)});
        std::string line;
        // The child prints the slot of each add that has returned, so numbers[i] is the slot of
        // the record with index i.
        while (numbers.size() < kReturned && adder.ReadLine(line))
            numbers.push_back(std::stol(line));
        // Kill also waits for the child to end, so nothing more is written to the file or the
        // pipe. The pipe stays readable, and a last line cut off by the kill is not counted, since
        // ReadLine gives FALSE without its line end.
        adder.Kill();
        // The adds that returned while their numbers waited in the pipe.
        while (adder.ReadLine(line))
            numbers.push_back(std::stol(line));
    }
    ASSERT_GE(numbers.size(), kReturned);
    const size_t returned = numbers.size();
    std::map<LONG, std::vector<unsigned char>> found;
    for (int mode : {1, 2}) {
        CDbyteFile db;
        ASSERT_TRUE(db.Open(path.c_str(), kImageRecordSize, mode));
        found = ScanImageRecords(db);
        for (size_t i = 0; i < numbers.size(); ++i) {
            // Checked before the lookup by [], which would add an empty entry for a missing slot
            // and spoil the counts below.
            ASSERT_TRUE(found.count(numbers[i])) << "add " << i << " in slot " << numbers[i] << ", mode " << mode;
            EXPECT_EQ(found[numbers[i]], TaggedRecord(kTag, static_cast<uint32_t>(i))) << numbers[i];
        }
        ASSERT_GE(found.size(), returned) << mode;
        ASSERT_LE(found.size(), returned + 1) << mode;
        for (const auto& [number, record] : found) {
            // The one record that may be there beyond the reported ones is the add under way at
            // the kill. Its index must be the next in line, and it must be whole like the others.
            if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) {
                EXPECT_EQ(record, TaggedRecord(kTag, static_cast<uint32_t>(returned)))
                    << "slot " << number << ", mode " << mode;
            }
        }
        // The file goes on past the last record: unused slots of the block are counted as slots
        // though the scan found nothing in them.
        EXPECT_GT(db.GetSlotCount(), static_cast<uint32_t>(found.rbegin()->first)) << mode;
    }
    std::map<LONG, std::string> expected;
    for (const auto& [number, record] : found)
        expected[number] = TagHex(record);
    // An independent reader must find the same slots used, so the empty ones are empty by the
    // file's layout and not just by the engine's reading.
    EXPECT_EQ(PythonUsedSlots(path), expected);

    CDbyteFile db;
    ASSERT_TRUE(db.Open(path.c_str(), kImageRecordSize, 1));
    db.SetPreallocation(TRUE, 0);
    ASSERT_TRUE(db.IsModified(TRUE));
    const LONG next = db.AddRecord(TaggedRecord(8, 0).data(), FALSE);
    ASSERT_GE(next, 0);
    // The add must go into a slot in which the scan found no record, and the second scan must then
    // show exactly one record more.
    EXPECT_EQ(found.count(next), 0u) << next;
    std::map<LONG, std::vector<unsigned char>> after = ScanImageRecords(db);
    EXPECT_EQ(after.size(), found.size() + 1);
    EXPECT_EQ(after[next], TaggedRecord(8, 0));
}

// An add into a hole of a pre-allocated block writes zeros over some of the
// hole after its slot in the same write, so that the following adds find
// their disk blocks given. A record another writer put into the hole, or a
// slot another process holds locked, is never written over; the block's
// slots the adds have not come near stay a hole that takes no room.
TEST_F(DbyteFileTest, AddsIntoAPreallocatedBlockKeepOtherWritersRecordsAndTheFarHole)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = Path();
    CDbyteFile adder;
    ASSERT_TRUE(adder.Open(path.c_str(), kImageRecordSize, 1));
    adder.SetPreallocation(TRUE, 0);
    // Slot 700 is held for the whole run. With no waiting time an add passes over it at once,
    // where the usual timeout would cost seconds.
    adder.SetLockTimeout(0);
    ASSERT_EQ(adder.AddRecord(TaggedRecord(1, 0).data(), FALSE), 0);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The first add extends the file by a whole block, to 16 + 2500 * 1036 = 2590016 bytes, but
    // the space given on the disk must stay under 1 MiB: most of the block is a hole.
    EXPECT_EQ(static_cast<uint64_t>(info.st_size), 16 + 2500ULL * kImageSlotSize);
    EXPECT_LT(static_cast<uint64_t>(info.st_blocks) * 512, 1ULL << 20) << "of a block of 2.6 MB";

    const std::vector<LONG> others = {40, 300, 2000};
    {
        CDbyteFile other;
        ASSERT_TRUE(other.Open(path.c_str(), kImageRecordSize, 1));
        // Put into the hole ahead of the adder, through another object, so the adder has to find
        // these records in the file before it writes its zeros.
        for (LONG n : others)
            ASSERT_TRUE(other.WriteRecord(n, TaggedRecord(2, static_cast<uint32_t>(n)).data(), FALSE));
    }
    constexpr LONG kHeld = 700;
    Child holder({"hold", path, std::to_string(kImageRecordSize), std::to_string(kHeld)});
    ASSERT_TRUE(holder.WaitReady());
    // More than the block can give: of its 2500 slots three are taken by the other writer and one
    // is held, so 2496 adds fit and the last 104 need a second block.
    constexpr uint32_t kAdds = 2600;
    std::map<LONG, uint32_t> added = {{0, 0}};
    for (uint32_t i = 1; i < kAdds; ++i) {
        const LONG n = adder.AddRecord(TaggedRecord(1, i).data(), FALSE);
        ASSERT_GE(n, 0) << i;
        // emplace refuses a key it already has, so this fails if two adds return the same slot.
        ASSERT_TRUE(added.emplace(n, i).second) << "slot " << n << " used twice";
    }
    holder.Release();
    EXPECT_EQ(holder.Wait(), 0);
    for (LONG n : others)
        EXPECT_EQ(added.count(n), 0u) << n;
    EXPECT_EQ(added.count(kHeld), 0u);

    CDbyteFile reader;
    ASSERT_TRUE(reader.Open(path.c_str(), kImageRecordSize, 1));
    std::map<LONG, std::vector<unsigned char>> found = ScanImageRecords(reader);
    // The count comes first because the lookups below would add an empty entry for any slot that
    // is missing.
    EXPECT_EQ(found.size(), kAdds + others.size());
    for (const auto& [n, i] : added)
        EXPECT_EQ(found[n], TaggedRecord(1, i)) << n;
    for (LONG n : others)
        EXPECT_EQ(found[n], TaggedRecord(2, static_cast<uint32_t>(n))) << n;
    // The held slot must still be without a record after the adds on both sides of it.
    EXPECT_EQ(found.count(kHeld), 0u);
    std::map<LONG, std::string> expected;
    for (const auto& [number, record] : found)
        expected[number] = TagHex(record);
    EXPECT_EQ(PythonUsedSlots(path), expected);
}

// A folder on a disk, for what only a disk shows: where the system's
// temporary folder is in memory, nothing is ever written to a disk there.
class DiskFolder {
public:
    // A constructor cannot use ASSERT, so a failure leaves the path empty and the test has to
    // check for it. The destructor then has nothing to remove.
    DiskFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-dbyte-disk-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~DiskFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Each change returns with its slot written to the disk: none of the slot's
// pages is left changed in memory for the system's write-back, once the
// call has returned (a deferred change's once the deferral has ended).
TEST_F(DbyteFileTest, EveryChangeReturnsWithItsSlotWrittenToTheDisk)
{
    DiskFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // In a folder that is in memory the page counts below would say nothing about a disk, so the
    // test is skipped there.
    if (!qm::test::WritesToADisk(folder.Path()))
        GTEST_SKIP() << "the temporary folder " << folder.Path() << " is in memory";
    const std::string path = folder.Path() + "/Test.KRMDB";
    CDbyteFile db;
    ASSERT_TRUE(db.Open(path.c_str(), kImageRecordSize, 1));
    db.SetPreallocation(TRUE, 0);
    // A descriptor of the test's own, since the counts are asked of an open file. It reads
    // nothing, so it brings no pages into the cache itself.
    const int watcher = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(watcher, 0);
    // A trial question on the first page: no answer means that this system cannot tell, which is
    // not a failure of the engine.
    if (!qm::test::CachedPagesOf(watcher, 0, 4096)) {
        close(watcher);
        GTEST_SKIP() << "the kernel cannot tell what its page cache holds (cachestat)";
    }
    // The header's page, which the change counter's step dirties again
    // after every change, holds slots 0 to 3: the cases use later slots.
    for (uint32_t i = 0; i < 4; ++i)
        ASSERT_EQ(db.AddRecord(TaggedRecord(3, i).data(), FALSE), static_cast<LONG>(i));

    struct Case {
        const char* name;
        // Makes one change and returns its slots, or -1 when it failed, which the check for
        // numbers from 4 on catches.
        std::function<std::vector<LONG>()> change;  // the slots changed
    };
    // The order matters: the first add takes slot 4, which is then written in place and later
    // deleted.
    const Case cases[] = {
        {"an add", [&] { return std::vector<LONG>{db.AddRecord(TaggedRecord(4, 0).data(), FALSE)}; }},
        {"a write in place", [&] { return std::vector<LONG>{db.WriteRecord(4, TaggedRecord(4, 1).data(), FALSE) ? 4 : -1}; }},
        {"a write into the hole", [&] { return std::vector<LONG>{db.WriteRecord(2000, TaggedRecord(4, 2).data(), FALSE) ? 2000 : -1}; }},
        {"a delete", [&] { return std::vector<LONG>{db.DeleteRecord(4, FALSE) ? 4 : -1}; }},
        {"a run of adds",
         [&] {
             std::vector<unsigned char> run;
             for (uint32_t i = 0; i < 3; ++i) {
                 const std::vector<unsigned char> record = TaggedRecord(5, i);
                 run.insert(run.end(), record.begin(), record.end());
             }
             std::vector<LONG> numbers;
             return db.AddRecords(run.data(), 3, numbers, FALSE) == 3 ? numbers : std::vector<LONG>{-1};
         }},
        {"an add in a deferral that has ended",
         [&] {
             db.DeferFlushes(TRUE);
             const LONG n = db.AddRecord(TaggedRecord(6, 0).data(), FALSE);
             db.DeferFlushes(FALSE);
             return std::vector<LONG>{n};
         }},
    };
    for (const Case& c : cases) {
        for (LONG n : c.change()) {
            ASSERT_GE(n, 4) << c.name;
            const uint64_t offset = 16 + uint64_t(n) * kImageSlotSize;
            const std::optional<qm::test::CachedPages> pages = qm::test::CachedPagesOf(watcher, offset, kImageSlotSize);
            ASSERT_TRUE(pages) << c.name;
            // Some page must be in the cache, or the zeros below would prove nothing. Neither
            // changed pages nor pages still on their way to the disk may be left.
            EXPECT_GT(pages->cached, 0u) << c.name << ", slot " << n;
            EXPECT_EQ(pages->dirty, 0u) << c.name << ", slot " << n;
            EXPECT_EQ(pages->writeback, 0u) << c.name << ", slot " << n;
        }
    }
    close(watcher);
}

}  // namespace
}  // namespace dbyte_file_test

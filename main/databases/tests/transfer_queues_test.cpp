/*
 * Exercises the queue of images waiting to be sent and the list of failed sends against real
 * database files in a temporary folder. The fixture opens both databases by path; tests that need
 * servers put an InstalledServers on the stack, and those without one run with no server list or
 * routing. Results are checked through the queues' own lookups, through child processes that write
 * to the same files, and through Python's csv module for the exports. Failure messages arrive in
 * the shared OSPLastError, so a test empties it before expecting no message.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/failed_store_queue.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "transfer_queue_fixtures.h"
#include "utility/hash_table.h"
#include "utility/last_error.h"

namespace {

using qm::test::Child;
using qm::test::DatabaseFolder;
using qm::test::InstalledServers;
using qm::test::RunCommand;
using qm::test::RunKrmdb;

// Sets just (0008,0018), the SOP Instance UID. That is enough here because TestRouting decides by
// server name and ignores the dataset.
Ko::Dicom::Dataset ImageDataset(const char* uid)
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080018, uid, TRUE);
    return dataset;
}

// Returns the nicknames in the order the cursor meets them. GetFirst only positions the cursor;
// the first record itself comes from the first GetNextRecord. An empty queue makes GetFirst fail
// and gives an empty list.
std::vector<std::string> Nicknames(CKRMDatabaseToStore& queue)
{
    std::vector<std::string> names;
    LONG cursor = -1;
    if (!queue.GetFirst(cursor))
        return names;
    _KRMToStoreRecord record;
    while (queue.GetNextRecord(cursor, &record))
        names.push_back(KRMFieldText(record.entry.serverNickname).GetString());
    return names;
}

// The CSV file as Python's csv module reads it, one row a line, the fields
// hex-encoded and joined by "|".
std::string ReadCsvWithPython(const std::string& path)
{
    // Starts as a failure, so a status that is not filled in cannot pass for success.
    int status = -1;
    // The export puts a blank after each comma. Without skipinitialspace that blank would belong
    // to the field, and a quote after it would not open a quoted field. Hex keeps line feeds,
    // quotes and bars inside a field from being mistaken for the separators of this output.
    const std::string rows = RunCommand(
        "python3 -c \"import csv,sys\n"
        "for row in csv.reader(open(sys.argv[1]), skipinitialspace=True): print('|'.join(f.encode().hex() for f in "
        "row))\" " +
            path,
        &status);
    // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_EQ(status, 0) << rows;
    return rows;
}

// Builds the line ReadCsvWithPython prints for the same fields: {"7.1", "4"} becomes "372e31|34"
// and a line feed.
std::string HexRow(const std::vector<std::string>& fields)
{
    std::string row;
    for (const std::string& field : fields) {
        if (!row.empty())
            row += '|';
        // Read as unsigned, since a negative char would be sign-extended on its way to %02x and
        // print as ff instead of its own value. The buffer holds two digits and the NUL.
        for (unsigned char c : field) {
            char hex[3];
            std::snprintf(hex, sizeof(hex), "%02x", c);
            row += hex;
        }
    }
    return row + "\n";
}

// Gives each test its own folder with a fresh pair of databases. The access scheme and the message
// box hook are global to the process, so TearDown sets both again for the tests that follow.
class TransferQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theConfiguration.m_databaseAccessScheme = 0;
        // Answers OK at once, so a message box cannot hold up the run waiting for a click.
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        ASSERT_TRUE(toStore.OpenPath(folder.File(CKRMDatabaseToStore::kFileName).c_str()));
        ASSERT_TRUE(failed.OpenPath(folder.File(CKRMDatabaseFailedStores::kFileName).c_str()));
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        theConfiguration.m_databaseAccessScheme = 1;
    }
    // Declared before the databases and so destroyed after them: their files stay in place until
    // both objects are gone.
    DatabaseFolder folder;
    CKRMDatabaseToStore toStore;
    CKRMDatabaseFailedStores failed;
};

// Each row queues a UID of its own, so a refusal can be checked three ways: the result, the
// message, and that no record was left for that UID.
TEST_F(TransferQueueTest, QueueingForANamedServer)
{
    InstalledServers servers;
    struct Case {
        const char* server;
        BOOL result;
        const char* error;
    };
    const Case cases[] = {
        {"PACS2", TRUE, ""},
        {"Nowhere", FALSE, "The selected server 'Nowhere' does not appear to be a valid server definition."},
        {"Printer", FALSE, "The selected server 'Printer' is not a data storage server."},
        {"Refuser", FALSE, "The selected server 'Refuser' does not accept this image due to its Image Routing rules."},
    };
    for (const Case& c : cases) {
        // The accepted row expects an empty message, which would otherwise be compared with
        // whatever an earlier call left.
        OSPLastError.Empty();
        const std::string uid = std::string("1.2.3.") + c.server;
        EXPECT_EQ(toStore.QueueImage(ImageDataset(uid.c_str()), c.server, nullptr, 0), c.result) << c.server;
        EXPECT_STREQ(OSPLastError, c.error) << c.server;
        EXPECT_EQ(toStore.IsImageQueued(uid.c_str()), c.result) << c.server;
    }
    // One record for four attempts: the three refused servers left nothing behind.
    EXPECT_EQ(Nicknames(toStore), std::vector<std::string>{"PACS2"});
    // No dataset, or one without a UID, is not queued and says nothing.
    OSPLastError.Empty();
    EXPECT_FALSE(toStore.QueueImage(Ko::Dicom::Dataset(nullptr), "PACS1", nullptr, 0));
    EXPECT_FALSE(toStore.QueueImage(Ko::Dicom::Dataset(), "PACS1", nullptr, 0));
    EXPECT_STREQ(OSPLastError, "");
    // Still the PACS2 record alone.
    EXPECT_EQ(toStore.GetRecordCount(), 1);
}

// A null server name means every forwarding storage server that accepts the image. Of the five
// installed, Printer is no storage server and Refuser's rules turn the image down, which leaves
// three records.
TEST_F(TransferQueueTest, QueueingForEveryForwardingServer)
{
    InstalledServers servers;
    ASSERT_TRUE(toStore.QueueImage(ImageDataset("1.1"), nullptr, nullptr, 2));
    EXPECT_EQ(Nicknames(toStore), (std::vector<std::string>{"PACS1", "PACS2", "PACS3"}));
    // Twice is once.
    ASSERT_TRUE(toStore.QueueImage(ImageDataset("1.1"), nullptr, nullptr, 7));
    // The second call succeeds but adds nothing.
    EXPECT_EQ(toStore.GetRecordCount(), 3);
    _KRMToStoreRecord record;
    // Found although the stored nickname is "PACS3", so nicknames match ignoring case. The record
    // is kept for the check of its attempts further down.
    ASSERT_NE(toStore.FindRecord("1.1", "pacs3", &record), -1);
    // UIDs match ignoring case too.
    ASSERT_TRUE(toStore.QueueImageBySopUid("1.2.AB", "PACS1", nullptr, 0));
    EXPECT_NE(toStore.FindRecord("1.2.ab", "PACS1"), -1);
    EXPECT_TRUE(toStore.IsImageQueued("1.2.Ab"));
    ASSERT_TRUE(toStore.DeleteImage("1.2.aB"));
    EXPECT_FALSE(toStore.IsImageQueued("1.2.AB"));
    // Read after both calls for "1.1" and not filled again since: the first call's 2 stayed, the
    // second call's 7 was dropped.
    EXPECT_EQ(record.entry.submissionAttempts, 2);

    // The records of the first round have to go, or the PACS2 one would still be listed and hide
    // the effect of the exclusion.
    ASSERT_TRUE(toStore.DeleteImage("1.1"));
    // The third argument names a server to leave out.
    ASSERT_TRUE(toStore.QueueImage(ImageDataset("1.1"), nullptr, "PACS2", 0));
    EXPECT_EQ(Nicknames(toStore), (std::vector<std::string>{"PACS1", "PACS3"}));

    // Only the refusing server forwards: one record, for no server.
    ASSERT_TRUE(toStore.DeleteImage("1.1"));
    // Refuser keeps forwarding, so HasForwardingStorageServer still answers TRUE while
    // AcceptsImage refuses the one candidate left. That combination produces the placeholder
    // nickname instead of an empty queue.
    for (const char* name : {"PACS1", "PACS2", "PACS3"})
        servers.list.SetForwarding(servers.list.FindByName(name), FALSE);
    ASSERT_TRUE(toStore.QueueImage(ImageDataset("1.1"), nullptr, nullptr, 0));
    EXPECT_EQ(Nicknames(toStore), std::vector<std::string>{"No Applicable Server"});
}

// With a UID alone there is no dataset to hold against the routing rules, so Refuser gets a record
// here, unlike in QueueImage.
TEST_F(TransferQueueTest, QueueingByUidTakesForwardingStorageServersWithoutRules)
{
    InstalledServers servers;
    ASSERT_TRUE(toStore.QueueImageBySopUid("2.2", nullptr, "PACS1", 0));
    EXPECT_EQ(Nicknames(toStore), (std::vector<std::string>{"PACS2", "PACS3", "Refuser"}));
    // A name given outright is not looked up in the server list: "Anything" is none of the five,
    // and its record is still added.
    ASSERT_TRUE(toStore.QueueImageBySopUid("2.3", "Anything", nullptr, 0));
    EXPECT_NE(toStore.FindRecord("2.3", "ANYTHING"), -1);
}

// An entry without a nickname is meant for all servers; the CSV export shows it as "<All>".
// AddRecord answers TRUE whether it stores such an entry or drops it, so the record count is what
// tells the two apart.
TEST_F(TransferQueueTest, AnEmptyNicknameIsDroppedWhileNothingForwards)
{
    _KRMToStoreEntry entry{};
    KRMSetFieldText(entry.sopInstanceUid, "3.3");
    // No routing installed: nothing forwards.
    EXPECT_TRUE(toStore.AddRecord(&entry));
    EXPECT_EQ(toStore.GetRecordCount(), 0);
    // With no server list installed, even PACS1 is unknown and gets the message of a mistyped
    // name.
    EXPECT_FALSE(toStore.QueueImage(ImageDataset("3.3"), "PACS1", nullptr, 0));
    EXPECT_STREQ(OSPLastError, "The selected server 'PACS1' does not appear to be a valid server definition.");
    {
        // The servers exist for this block alone. The very same entry is stored now, because a
        // storage server forwards.
        InstalledServers servers;
        EXPECT_TRUE(toStore.AddRecord(&entry));
        EXPECT_EQ(toStore.GetRecordCount(), 1);
    }
    // Null is an error, whereas an entry without a UID is accepted and dropped, as the unchanged
    // count shows.
    EXPECT_FALSE(toStore.AddRecord(nullptr));
    _KRMToStoreEntry noUid{};
    KRMSetFieldText(noUid.serverNickname, "PACS1");
    EXPECT_TRUE(toStore.AddRecord(&noUid));
    EXPECT_EQ(toStore.GetRecordCount(), 1);
}

TEST_F(TransferQueueTest, DeletionsAndTheirEdges)
{
    InstalledServers servers;
    // Makes three records, for PACS1, PACS2 and PACS3. With the one for "4.5" that is four, and
    // deleting the PACS2 record leaves the three counted below.
    ASSERT_TRUE(toStore.QueueImage(ImageDataset("4.4"), nullptr, nullptr, 0));
    ASSERT_TRUE(toStore.QueueImage(ImageDataset("4.5"), "PACS1", nullptr, 0));
    ASSERT_TRUE(toStore.DeleteImageForServer("4.4", "pacs2"));
    EXPECT_EQ(toStore.GetRecordCount(), 3);
    std::vector<LONG> numbers;
    EXPECT_EQ(toStore.FindRecordsOfImage("4.4", numbers), 2);
    // FindRecord gives -1 for "not found", and deleting that number succeeds without touching
    // anything. A number past the end is an error.
    EXPECT_TRUE(toStore.DeleteRecord(-1));
    EXPECT_EQ(toStore.GetRecordCount(), 3);
    EXPECT_FALSE(toStore.DeleteRecord(100000));
    EXPECT_STREQ(OSPLastError, "The specified entry does not exist");
    // Takes the number before the next search fills the vector again.
    ASSERT_TRUE(toStore.DeleteRecord(numbers[0]));
    EXPECT_EQ(toStore.FindRecordsOfImage("4.4", numbers), 1);
    ASSERT_TRUE(toStore.DeleteImage("4.4"));
    EXPECT_FALSE(toStore.IsImageQueued("4.4"));
    EXPECT_TRUE(toStore.IsImageQueued("4.5"));

    // Starts with three elements to show that GetSnapshot replaces the contents instead of
    // appending: one record is left, so the size becomes 1.
    std::vector<tagKRMToStoreRecordSnapshotEntry> snapshot(3);
    ASSERT_TRUE(toStore.GetSnapshot(snapshot));
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(snapshot[0].flag, 0);
    EXPECT_STREQ(KRMFieldText(snapshot[0].entry.sopInstanceUid), "4.5");
    EXPECT_EQ(snapshot[0].recordNumber, toStore.FindRecord("4.5"));
    // The queue has no image details to offer, so that part of a snapshot entry must be all zero
    // bytes and not leftovers.
    const _KRMImageRecord zero{};
    EXPECT_EQ(std::memcmp(&snapshot[0].image, &zero, sizeof(zero)), 0);
    ASSERT_TRUE(toStore.DeleteImage("4.5"));
    // An empty queue answers FALSE, and the old entry must still be cleared from the vector.
    EXPECT_FALSE(toStore.GetSnapshot(snapshot));
    EXPECT_TRUE(snapshot.empty());
}

// The first failure of an image on a server is the one kept: the second call, with the nickname in
// other case, returns TRUE but leaves code 8, 3 attempts and "no answer" as they were.
TEST_F(TransferQueueTest, FailuresAreRecordedOnceAndSharedWithAnotherProcess)
{
    ASSERT_TRUE(failed.AddFailure("5.5", "PACS1", 8, "no answer", 3));
    ASSERT_TRUE(failed.AddFailure("5.5", "pacs1", 1, "other", 9));
    EXPECT_EQ(failed.GetRecordCount(), 1);
    _KRMFailedStoreRecord record;
    ASSERT_NE(failed.FindRecord("5.5", "PACS1", &record), -1);
    EXPECT_EQ(record.entry.resultCode, 8u);
    EXPECT_EQ(record.entry.toStore.submissionAttempts, 3);
    EXPECT_STREQ(KRMFieldText(record.entry.errorDetails), "no answer");
    // Taken after the failure was added, so the unsigned difference is a small number of seconds.
    // A stored time in the future would wrap to a huge value and fail too.
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_LE(now - record.entry.lastSubmitted, 5u);

    // An empty UID is accepted and dropped, like an entry without a UID in the other queue.
    EXPECT_TRUE(failed.AddFailure("", "PACS1", 8, "x", 0));
    EXPECT_EQ(failed.GetRecordCount(), 1);
    EXPECT_FALSE(failed.HasImage("5.6"));

    // Another process writes to the file this one holds open. Wait must return before the lookup,
    // and the lookup has to notice the change without the database being opened again.
    Child other({"failed-add", folder.File(CKRMDatabaseFailedStores::kFileName), "5.6", "PACS2", "4"});
    ASSERT_EQ(other.Wait(), 0);
    EXPECT_TRUE(failed.HasImage("5.6"));
    EXPECT_EQ(failed.GetRecordCount(), 2);
    Child remover({"failed-delete", folder.File(CKRMDatabaseFailedStores::kFileName), "5.5"});
    ASSERT_EQ(remover.Wait(), 0);
    EXPECT_FALSE(failed.HasImage("5.5"));
    EXPECT_EQ(failed.GetRecordCount(), 1);
    // As in the other queue, -1 deletes nothing, so the "5.6" record is still there for the next
    // call.
    EXPECT_TRUE(failed.DeleteRecord(-1));
    ASSERT_TRUE(failed.DeleteImageForServer("5.6", "PACS2"));
    EXPECT_EQ(failed.GetRecordCount(), 0);
}

TEST_F(TransferQueueTest, UidsSharingABucketAreNeverTakenForOneAnother)
{
    // Two UIDs whose key index bucket is the same: the index sums the
    // texts' 4-byte words, so swapping two words keeps the bucket.
    const std::string first = "1.2.3.456.78";
    // Split in fours, the first UID is "1.2." "3.45" "6.78" and this one is "3.45" "1.2." "6.78".
    // The sum does not depend on the order, so the keys are equal.
    const std::string second = "3.451.2.6.78";
    // Guards the premise: if the hash changes and the two no longer collide, the test stops here
    // instead of passing without testing anything.
    ASSERT_EQ(COTPHashTable::HashKey(first.c_str()), COTPHashTable::HashKey(second.c_str()));
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(toStore.QueueImageBySopUid(first.c_str(), "PACS1", nullptr, 0));
    ASSERT_TRUE(failed.AddFailure(first.c_str(), "PACS1", 1, "x", 0));
    // Only the first UID is stored, so the search reaches its record through the shared bucket and
    // must turn it down by comparing the text.
    EXPECT_EQ(toStore.FindRecord(second.c_str()), -1);
    EXPECT_FALSE(toStore.IsImageQueued(second.c_str()));
    EXPECT_FALSE(failed.HasImage(second.c_str()));
    ASSERT_TRUE(toStore.QueueImageBySopUid(second.c_str(), "PACS1", nullptr, 0));
    _KRMToStoreRecord record;
    // A null nickname leaves the server open: the record found is the one for PACS1.
    ASSERT_NE(toStore.FindRecord(second.c_str(), nullptr, &record), -1);
    EXPECT_STREQ(KRMFieldText(record.entry.sopInstanceUid), second.c_str());
    // Removing one record of a shared bucket must not cut off the other.
    ASSERT_TRUE(toStore.DeleteImage(first.c_str()));
    EXPECT_TRUE(toStore.IsImageQueued(second.c_str()));
    // A record written by another workstation is found after the refresh.
    Child other({"tostore-add", folder.File(CKRMDatabaseToStore::kFileName), first, "PACS2"});
    // The child has to finish before the search, which then must find its record through the same
    // crowded bucket.
    ASSERT_EQ(other.Wait(), 0);
    EXPECT_NE(toStore.FindRecord(first.c_str(), "pacs2"), -1);
}

TEST(FailedStoreResultText, TextsOfTheCodes)
{
    // The attempts are appended for code 8 alone, and only when an entry is given: code 4 gets the
    // same entry and shows no count.
    _KRMFailedStoreEntry entry{};
    entry.toStore.submissionAttempts = 3;
    struct Case {
        uint32_t code;
        const _KRMFailedStoreEntry* entry;
        const char* text;
    };
    // Codes without a text of their own print their number as unsigned, so 0xFFFFFFFF reads
    // 4294967295 and not -1.
    const Case cases[] = {
        {0, nullptr, "Success"},
        {4, &entry, "No Accepting Servers"},
        {7, nullptr, "Storage Commitment Error"},
        {8, &entry, "Unable To Connect (attempted 3 time(s))"},
        {8, nullptr, "Unable To Connect"},
        {9, nullptr, "Unknown Error 9"},
        {0xFFFFFFFF, &entry, "Unknown Error 4294967295"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CKRMDatabaseFailedStores::GetResultText(c.code, c.entry), c.text) << c.code;
    // A null record or entry gives an empty text, not a null pointer.
    EXPECT_STREQ(CKRMDatabaseFailedStores::GetRecordResultText(nullptr), "");
    EXPECT_STREQ(CKRMDatabaseFailedStores::GetEntryResultText(nullptr), "");
}

// An export looks for its first record before it creates the file, so an empty queue leaves no
// file behind. With a record present it gets as far as opening the file, and a missing folder then
// gives the other message.
TEST_F(TransferQueueTest, AnEmptyQueueExportsNothing)
{
    const std::string path = folder.File("empty.CSV");
    EXPECT_FALSE(toStore.ExportCsv(path.c_str()));
    EXPECT_STREQ(OSPLastError, "Unable to get first record from database.");
    EXPECT_FALSE(failed.ExportCsv(path.c_str()));
    EXPECT_STREQ(OSPLastError, "Unable to get first record from database.");
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_TRUE(toStore.QueueImageBySopUid("6.6", "PACS1", nullptr, 0));
    EXPECT_FALSE(toStore.ExportCsv(folder.File("missing/folder.CSV").c_str()));
    EXPECT_STREQ(OSPLastError, ("Unable to open and save to the file '" + folder.File("missing/folder.CSV") + "'").c_str());
}

TEST_F(TransferQueueTest, ExportsReadBackWithPythonsCsvAlsoWithAwkwardTexts)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    InstalledServers servers;
    // Holds a comma, quotes and a line feed, the characters that force a CSV field to be quoted.
    const char* awkward = "Main, \"East\"\nWing";
    ASSERT_TRUE(toStore.QueueImageBySopUid("7.1", "PACS1", nullptr, 4));
    ASSERT_TRUE(toStore.QueueImageBySopUid("7.2", awkward, nullptr, 0));
    // Has no nickname, so it is stored only because InstalledServers is in place; the export
    // writes it as "<All>".
    _KRMToStoreEntry all{};
    KRMSetFieldText(all.sopInstanceUid, "7.3");
    ASSERT_TRUE(toStore.AddRecord(&all));
    ASSERT_TRUE(toStore.ExportCsvToFolder(folder.File("").c_str()));
    const std::string toStorePath = folder.File(CKRMDatabaseToStore::kCsvFileName);
    EXPECT_EQ(ReadCsvWithPython(toStorePath),
              HexRow({"Image UID", "Server Nickname", "Submission Attempts"}) + HexRow({"7.1", "PACS1", "4"}) +
                  HexRow({"7.2", awkward, "0"}) + HexRow({"7.3", "<All>", "0"}));
    // Simple values are written as they always were.
    const std::vector<unsigned char> bytes = qm::test::ReadBytes(toStorePath);
    const std::string text(bytes.begin(), bytes.end());
    // rfind from position 0 can match only at the start, which makes this a prefix test: fields
    // parted by a comma and a blank, no quotes, CR LF at the end.
    EXPECT_EQ(text.rfind("Image UID, Server Nickname, Submission Attempts\r\n7.1, PACS1, 4\r\n", 0), 0u) << text;

    // The export writes local time, so the fixed timestamp has a known text only in a fixed zone.
    // tzset makes the new TZ take effect, as localtime_r need not read it again.
    setenv("TZ", "UTC", 1);
    tzset();
    _KRMFailedStoreEntry entry{};
    KRMSetFieldText(entry.toStore.sopInstanceUid, "8.1");
    KRMSetFieldText(entry.toStore.serverNickname, awkward);
    entry.toStore.submissionAttempts = 2;
    entry.resultCode = 8;
    KRMSetFieldText(entry.errorDetails, "Peer said: \"refused, try later\"\r\nagain");
    entry.lastSubmitted = 1700000000;  // Tuesday, November 14, 2023 22:13 UTC
    ASSERT_TRUE(failed.AddRecord(&entry));
    // AddFailure stamps the current time itself, so the expected text for this row is built from
    // the stored record. A null server gives an empty nickname, exported as "<All>".
    ASSERT_TRUE(failed.AddFailure("8.2", nullptr, 9, "simple", 1));
    _KRMFailedStoreRecord second;
    const LONG secondNumber = failed.FindRecord("8.2", nullptr, &second);
    ASSERT_NE(secondNumber, -1);
    ASSERT_TRUE(failed.ExportCsvToFolder(folder.File("").c_str()));
    const std::string failedPath = folder.File(CKRMDatabaseFailedStores::kCsvFileName);
    std::tm local{};
    // Copied into a time_t because localtime_r wants a pointer to that type.
    const std::time_t secondTime = second.entry.lastSubmitted;
    localtime_r(&secondTime, &local);
    char secondText[64];
    // The two blanks before the hour belong to the exported format.
    std::strftime(secondText, sizeof(secondText), "%A, %B %d, %Y  %H:%M", &local);
    // Python reads the CR LF inside the quoted details back as one line feed.
    EXPECT_EQ(ReadCsvWithPython(failedPath),
              HexRow({"Image UID", "Server Nickname", "Submission Attempts", "Error", "Error Details",
                      "Last Submitted"}) +
                  HexRow({"8.1", awkward, "2", "Unable To Connect (attempted 2 time(s))",
                          "Peer said: \"refused, try later\"\nagain", "Tuesday, November 14, 2023  22:13"}) +
                  HexRow({"8.2", "<All>", "1", "Unknown Error 9", "simple", secondText}));
}

TEST_F(TransferQueueTest, ACorruptSlotsTextsStopAtTheirFieldsWidth)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    // A slot whose UID and nickname fill their fields without a NUL, followed
    // by the next slot's bytes: every reader must stop at 64 characters.
    const std::string path = folder.File(CKRMDatabaseToStore::kFileName);
    // Exactly as long as the field, so no room is left for a terminating NUL.
    const std::string uid(64, 'A');
    const std::string nickname(64, 'B');
    std::string hex = "000000000000" "0100";
    for (char c : uid + nickname) {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", static_cast<unsigned char>(c));
        hex += pair;
    }
    RunKrmdb("write " + path + " 0 " + hex);
    RunKrmdb("write " + path + " 1 000000000000000043434343");
    // The slots were written by an outside tool, so the database is closed and opened again to
    // work from the file as it now is.
    toStore.Close();
    ASSERT_TRUE(toStore.OpenPath(path.c_str()));
    // Record 0 is the slot just written. It is found only if both texts are read at their full 64
    // characters and no further.
    EXPECT_EQ(toStore.FindRecord(uid.c_str(), nickname.c_str()), 0);
    ASSERT_TRUE(toStore.ExportCsv(folder.File("corrupt.CSV").c_str()));
    const std::vector<unsigned char> bytes = qm::test::ReadBytes(folder.File("corrupt.CSV"));
    const std::string text(bytes.begin(), bytes.end());
    // Searches for the whole row from line end to line end, so a single extra character after the
    // UID or the nickname would break the match.
    EXPECT_NE(text.find("\r\n" + uid + ", " + nickname + ", 1\r\n"), std::string::npos) << text;
}

// Scheme 0 uses the plain file name, 1 puts "KRMClient_" in front and 2 the configuration's own
// name. The path of the failed stores is the same under all three.
TEST(ToStorePath, TheSchemeChoosesTheFile)
{
    qm::test::TempFolder root;
    qm::test::SavedEnvironment environment({qm::platform::kDataRootVariable});
    setenv(qm::platform::kDataRootVariable, root.path().c_str(), 1);
    // Saved before the configuration is read anew and changed, and put back at the end, because
    // theConfiguration is shared with the other tests.
    const CString saved = theConfiguration.m_imageDatabaseFolder;
    const int32_t savedScheme = theConfiguration.m_toStoreScheme;
    theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
    theConfiguration.m_imageDatabaseFolder = "/data/db";
    // Asked for at run time, since the expected path of scheme 2 depends on it.
    const std::string name = theConfiguration.GetConfigurationName().GetString();
    struct Case {
        int32_t scheme;
        std::string path;
    };
    const Case cases[] = {{0, "/data/db/KRMDatabaseToStore.KRMDB"},
                          {1, "/data/db/KRMClient_KRMDatabaseToStore.KRMDB"},
                          {2, "/data/db/" + name + "_KRMDatabaseToStore.KRMDB"}};
    // The path follows the scheme at the next call; no database is opened or closed in between.
    for (const Case& c : cases) {
        theConfiguration.m_toStoreScheme = c.scheme;
        EXPECT_STREQ(CKRMDatabaseToStore::GetDatabasePath(), c.path.c_str()) << c.scheme;
        EXPECT_STREQ(CKRMDatabaseFailedStores::GetDatabasePath(), "/data/db/KRMDatabaseFailedStores.KRMDB");
    }
    theConfiguration.m_toStoreScheme = savedScheme;
    theConfiguration.m_imageDatabaseFolder = saved;
}

}  // namespace

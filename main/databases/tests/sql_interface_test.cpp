// The SQL database plug-in binding over the test plug-in, which keeps the
// image list in an SQLite file read back with Python's sqlite3: routing by
// the engine bits, iteration with and without the plug-in's own walk, the
// answers of its result blocks, a missing plug-in and threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "image_database_fixture.h"
#include "platform/known_folders.h"

namespace {

using qm::test::ImageDatabaseTest;
using qm::test::MakeImage;
using qm::test::RunCommand;

// Python is needed because the table is read back without the plug-in; the exit status of a bare
// import tells whether that can work.
bool HaveSqlite3()
{
    return std::system("/usr/bin/python3 -c 'import sqlite3' >/dev/null 2>&1") == 0;
}

// A PostgreSQL server of the test's own: a scratch cluster listening only on
// a Unix socket in its folder, run as "postgres" when the test runs as root.
class PostgresServer {
public:
    static std::string BinFolder()
    {
        // Version order puts 9.6 before 16, where plain text order would not, so the last line is
        // the newest installation.
        std::string found = RunCommand("ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1");
        // The output ends in a line break that would split the commands built from this path. With
        // no installation the result is empty.
        while (!found.empty() && (found.back() == '\n' || found.back() == ' '))
            found.pop_back();
        return found;
    }
    // Returns the first of the usual places that holds the driver, or an empty string, which
    // Available takes as not installed.
    static std::string Driver()
    {
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", "/usr/lib/aarch64-linux-gnu/odbc/psqlodbcw.so",
                                 "/usr/lib/odbc/psqlodbcw.so"})
            if (std::filesystem::exists(path))
                return path;
        return {};
    }
    static bool Available()
    {
        const std::string bin = BinFolder();
        return !bin.empty() && std::filesystem::exists(bin + "/initdb") && !Driver().empty();
    }
    // Makes the folder, the cluster, the running server and the database in that order and stops
    // at the first failure. Whatever exists by then is cleared away by the destructor.
    bool Start()
    {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/qm-pg-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return false;
        folder = pattern;
        // PostgreSQL refuses to run as root. The commands then go through the "postgres" account,
        // which must own the folder to create the cluster in it.
        if (geteuid() == 0) {
            RunCommand("chown postgres '" + folder + "'");
            as = "runuser -u postgres -- ";
        }
        const std::string bin = BinFolder();
        int status = -1;
        RunCommand(as + bin + "/initdb -D '" + folder + "/data' -A trust -U postgres --no-sync >'" + folder +
                       "/init.log' 2>&1",
                   &status);
        if (status != 0)
            return false;
        // With no listen address the port only names the socket file inside the folder, so servers
        // of tests running side by side do not collide. The -w makes pg_ctl wait until the server
        // answers, which createdb below relies on. The data is thrown away, so fsync can be off.
        RunCommand(as + bin + "/pg_ctl -D '" + folder + "/data' -o \"-k " + folder +
                       " -p 54329 -c listen_addresses= -c fsync=off\" -l '" + folder + "/server.log' -w start >/dev/null 2>&1",
                   &status);
        // Recorded before createdb runs, so the destructor stops the server even if creating the
        // database fails.
        started = status == 0;
        if (!started)
            return false;
        RunCommand(as + bin + "/createdb -h '" + folder + "' -p 54329 -U postgres krm", &status);
        return status == 0;
    }
    ~PostgresServer()
    {
        // The server is stopped, and waited for, before its folder is removed. An immediate stop
        // skips the clean shutdown, which data about to be deleted does not need.
        if (started)
            RunCommand(as + BinFolder() + "/pg_ctl -D '" + folder + "/data' -m immediate -w stop >/dev/null 2>&1");
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    std::string Connection() const
    {
        // A server name that is a path is taken as the folder of the Unix socket, which is why no
        // host is given.
        return "Driver=" + Driver() + ";Servername=" + folder + ";Port=54329;Database=krm;Uid=postgres";
    }
    std::string Sql(const std::string& sql) const
    {
        // The statement stands between double quotes in a shell command, so it must not contain
        // double quotes, dollar signs or backquotes. Errors come back in the returned text.
        return RunCommand("psql -h '" + folder + "' -p 54329 -U postgres -d krm -At -F ' ' -c \"" + sql +
                          "\" 2>&1");
    }
    // The SOP UIDs and patient IDs of the table, as TableRows.
    std::string TableRows() const
    {
        // The entry column is the image entry written as hexadecimal. Bytes 264 to 327 are the
        // 64-byte patient ID, cut at its first NUL, so a row prints as "1.5.1 P-1".
        return RunCommand("psql -h '" + folder +
                          "' -p 54329 -U postgres -d krm -At -F ' ' -c "
                          "'select uid_key, entry from krm_images order by uid_key' | /usr/bin/python3 -c '\n"
                          "import sys\n"
                          "for line in sys.stdin:\n"
                          "    uid, entry = line.split()\n"
                          "    print(uid, bytes.fromhex(entry)[264:328].split(b\"\\0\")[0].decode())\n"
                          "'");
    }
    // Gives the reason when Start fails; a log that was never written is silently left out.
    std::string Log() const
    {
        return RunCommand("cat '" + folder + "/init.log' '" + folder + "/server.log' 2>/dev/null");
    }

private:
    std::string folder;
    // Put before each server command; it stays empty unless the test runs as root.
    std::string as;
    bool started = false;
};

// The plug-in is built twice, with and without its optional entry points, so that the host's
// handling of their absence is tested as well.
struct Variant {
    const char* name;
    const char* path;
    bool full;  // DBGetFirst, DBGetNext and DBDeleteImage present
};

const Variant kFull{"full", QM_SQL_PLUGIN_FULL_PATH, true};
const Variant kWalk{"walk", QM_SQL_PLUGIN_WALK_PATH, false};

class SqlTest : public ImageDatabaseTest {
protected:
    void SetUp() override
    {
        // The plug-in reads its connection from the Configs folder: a folder of this
        // test's own, so tests running side by side do not share one connection file.
        qm::platform::SetDataRootOverride(folder.Path());
        ImageDatabaseTest::SetUp();
        sqlite = folder.Path() + "/images.sqlite";
        connection = sqlite;
        // Asked for only after the data root was redirected, because the Configs folder lies below
        // it.
        configFile = std::string(theConfiguration.GetConfigsFolder().GetString()) + "/SQLConnection.CFG";
        WriteConfig({});
    }
    void TearDown() override
    {
        // The plug-in goes first, while its settings file, its database folder and the redirected
        // data root are still there.
        database.GetSQLInterface().Unload();
        std::filesystem::remove(configFile);
        ImageDatabaseTest::TearDown();
        qm::platform::SetDataRootOverride(std::string());
    }
    // Rewrites the whole file, so an empty list also drops the extra settings of an earlier call.
    // Callers follow with Use or a new binding, so that the plug-in is loaded after the change.
    void WriteConfig(const std::vector<std::string>& extra)
    {
        std::ofstream out(configFile);
        out << "provider=" << provider << "\nconnection=" << connection << "\n";
        for (const std::string& line : extra)
            out << line << "\n";
    }
    // Mounts again with these engines over that build of the plug-in.
    void Use(const Variant& variant, int engines)
    {
        // Unloaded before the path changes, so that the mount below loads the chosen build and not
        // the one already in memory.
        database.GetSQLInterface().Unload();
        database.GetSQLInterface().SetPluginPath(variant.path);
        theConfiguration.m_databaseEngines = engines;
        ASSERT_TRUE(database.Mount(folder.Path().c_str())) << ::testing::PrintToString(boxes);
    }
    // The SOP UIDs and patient IDs of the SQLite table, read by Python.
    std::string TableRows()
    {
        // Both readers print the same format, so the shared walk can compare one expected text for
        // either database.
        if (postgres != nullptr)
            return postgres->TableRows();
        // The quoted 'PY' keeps the shell from expanding anything inside the script; the file name
        // arrives as an argument.
        return RunCommand("/usr/bin/python3 - '" + sqlite +
                          "' <<'PY'\n"
                          "import sqlite3, sys\n"
                          "db = sqlite3.connect(sys.argv[1])\n"
                          "for uid, entry in db.execute('select uid_key, entry from krm_images order by uid_key'):\n"
                          "    raw = bytes.fromhex(entry)\n"
                          "    pid = raw[264:328].split(b'\\0')[0].decode()\n"
                          "    print(uid, pid)\n"
                          "PY");
    }
    // The walk of TheSqlEngineAlone...: `empty` clears the SQL database.
    void StoresFindsWalksAndQueries(const std::function<void()>& empty);

    std::string sqlite;
    std::string configFile;
    std::string provider = "sqlite";
    std::string connection;
    // Not owned: points to a server local to the running test, and null means the SQLite file.
    PostgresServer* postgres = nullptr;
};

void SqlTest::StoresFindsWalksAndQueries(const std::function<void()>& empty)
{
    for (const Variant& variant : {kFull, kWalk}) {
        SCOPED_TRACE(variant.name);
        // The full build leaves 1.5.1 and 1.5.2 behind, which would spoil the counts of the second
        // pass.
        empty();
        Use(variant, CKRMDatabase::kSqlEngine);
        for (const auto& [uid, id] : std::vector<std::pair<std::string, std::string>>{
                 {"1.5.1", "P-1"}, {"1.5.2", "P-2"}, {"1.5.3", "P-1"}})
            ASSERT_TRUE(database.AddImage(MakeImage(uid, {{0x00100020, id}, {0x00080060, "CR"}})));
        // Read past the plug-in, so a mistake it makes alike in writing and reading cannot hide.
        EXPECT_EQ(TableRows(), "1.5.1 P-1\n1.5.2 P-2\n1.5.3 P-1\n");
        EXPECT_EQ(database.GetNumberOfRecords(), 3);
        EXPECT_EQ(database.GetLocalImages().GetNumberOfRecords(), 0);  // nothing local
        std::vector<std::string> uids = StoredUids();
        // The order of the walk is not part of what is checked, so the UIDs are sorted first.
        std::sort(uids.begin(), uids.end());
        EXPECT_EQ(uids, (std::vector<std::string>{"1.5.1", "1.5.2", "1.5.3"}));

        _KRMImageRecord record;
        ASSERT_TRUE(database.FindImage("1.5.2", &record));
        EXPECT_STREQ(KRMFieldText(record.entry.patientId), "P-2");
        EXPECT_FALSE(database.FindImage("1.5.9", &record));

        // Fields left zero do not narrow the query. Only the patient ID counts, and P-1 matches
        // the first and third of the three images.
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientId, "P-1");
        std::vector<_KRMImageEntry> found;
        ASSERT_TRUE(database.QueryImage(&filter, nullptr, &found, FALSE, nullptr, nullptr));
        ASSERT_EQ(found.size(), 2u);
        EXPECT_STREQ(KRMFieldText(found[0].sopInstanceUid), "1.5.1");
        EXPECT_STREQ(KRMFieldText(found[1].sopInstanceUid), "1.5.3");

        // Cleared so that the boxes checked below come from the deletion alone.
        boxes.clear();
        if (variant.full) {
            EXPECT_TRUE(database.DeleteImage("1.5.3", FALSE));
            EXPECT_EQ(TableRows(), "1.5.1 P-1\n1.5.2 P-2\n");
            EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
        } else {
            // Without the entry point the host says which one it misses.
            EXPECT_FALSE(database.DeleteImage("1.5.3", FALSE));
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("SQL DLL Entry Point Error"), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find("DeleteImage()"), std::string::npos) << boxes[0];
        }
    }
}

TEST_F(SqlTest, TheSqlEngineAloneStoresFindsWalksAndQueries)
{
    QM_REQUIRE_PEER(HaveSqlite3(), "python3 sqlite3");
    // Deleting the file is enough, since the next mount makes a new one.
    StoresFindsWalksAndQueries([this] { std::filesystem::remove(sqlite); });
}

// The same plug-in over PostgreSQL through unixODBC and psqlODBC.
TEST_F(SqlTest, OverPostgreSqlThroughOdbcToo)
{
    QM_REQUIRE_PEER(PostgresServer::Available(), "postgresql and odbc-postgresql");
    PostgresServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    // These members have to change before WriteConfig, which copies them into the settings file.
    // SetUp has already written that file for SQLite.
    postgres = &server;
    provider = "odbc";
    connection = server.Connection();
    WriteConfig({});
    // On the first pass nothing has been mounted yet and the table does not exist, hence "if
    // exists".
    StoresFindsWalksAndQueries([&server] { server.Sql("drop table if exists krm_images"); });
    // The server is destroyed when this body ends, and TearDown runs after that, so the pointer is
    // cleared here.
    postgres = nullptr;
}

TEST_F(SqlTest, BothEnginesWriteBothAndTheLocalDatabaseAnswers)
{
    QM_REQUIRE_PEER(HaveSqlite3(), "python3 sqlite3");
    Use(kFull, CKRMDatabase::kLocalEngine | CKRMDatabase::kSqlEngine);
    ASSERT_TRUE(database.AddImage(MakeImage("1.6.1", {{0x00100020, "B1"}})));
    ASSERT_TRUE(database.AddImage(MakeImage("1.6.2", {{0x00100020, "B2"}})));
    EXPECT_EQ(TableRows(), "1.6.1 B1\n1.6.2 B2\n");
    EXPECT_EQ(database.GetLocalImages().GetNumberOfRecords(), 2);
    // The plug-in's query results equal the local engine's.
    struct Key {
        const char* patientId;
        const char* sop;
    };
    // The filters cover no condition, an exact ID, an ID in the other letter case, a UID alone and
    // an ID nobody has. No result is written down: both engines have to agree, whatever the local
    // one finds.
    for (const Key& key : {Key{"", ""}, Key{"B1", ""}, Key{"b2", ""}, Key{"", "1.6.2"}, Key{"B9", ""}}) {
        SCOPED_TRACE(std::string(key.patientId) + "/" + key.sop);
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientId, key.patientId);
        KRMSetUidField(filter.sopInstanceUid, key.sop);
        std::vector<_KRMImageEntry> local, plugin;
        ASSERT_TRUE(database.GetLocalImages().Query_Image(&filter, nullptr, &local, FALSE, nullptr, nullptr));
        ASSERT_TRUE(database.GetSQLInterface().QueryImage(&filter, nullptr, &plugin));
        // The engines may answer in different orders, so only the sorted UIDs are compared.
        auto sops = [](const std::vector<_KRMImageEntry>& entries) {
            std::vector<std::string> uids;
            for (const _KRMImageEntry& entry : entries)
                uids.push_back(KRMFieldText(entry.sopInstanceUid).GetString());
            std::sort(uids.begin(), uids.end());
            return uids;
        };
        EXPECT_EQ(sops(plugin), sops(local));
    }
    // A row only the SQL database has is not seen: the local one answers.
    ASSERT_TRUE(database.GetSQLInterface().AddToDatabase("1.6.3", ImagePath("1.6.2").c_str()));
    EXPECT_EQ(TableRows(), "1.6.1 B1\n1.6.2 B2\n1.6.3 B2\n");
    _KRMImageRecord record;
    EXPECT_TRUE(database.FindImage("1.6.1", &record));
    EXPECT_FALSE(database.FindImage("1.6.3", &record));
    EXPECT_EQ(database.GetNumberOfRecords(), 2);
    // Deleting reaches both.
    EXPECT_TRUE(database.DeleteImage("1.6.1", FALSE));
    // The row that only the SQL database has stays; the deletion removes just the UID it was
    // given.
    EXPECT_EQ(TableRows(), "1.6.2 B2\n1.6.3 B2\n");
    EXPECT_FALSE(database.FindImage("1.6.1", &record));
}

TEST_F(SqlTest, ResultBlocksTheHostRefuses)
{
    struct Case {
        const char* setting;
        const char* box;  // nullptr: silent
    };
    // Each setting makes the plug-in return a faulty result block. The accepted record size is
    // 1032, and 2064, its double, is refused like 1024: the size must match exactly, and a
    // multiple is not enough.
    const Case cases[] = {
        {"query_status=0", nullptr},
        {"record_size=1024", "SQL DLL Version Error"},
        {"record_size=2064", "SQL DLL Version Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Written before Use, which loads the plug-in again and so brings the setting into effect.
        WriteConfig({c.setting});
        Use(kFull, CKRMDatabase::kSqlEngine);
        ASSERT_TRUE(database.AddImage(MakeImage("1.11.1")));
        // Drops whatever mounting and adding showed, so that the boxes below belong to the two
        // queries.
        boxes.clear();
        _KRMImageEntry filter{};
        std::vector<_KRMImageEntry> found;
        EXPECT_FALSE(database.QueryStudy(&filter, nullptr, &found, FALSE, nullptr, nullptr));
        EXPECT_TRUE(found.empty());
        CStringArray paths;
        EXPECT_EQ(database.GetImageFilePaths("1.2.3.1", "", "", &paths), 0);
        if (c.box == nullptr) {
            EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
        } else {
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes[0].find(c.box), std::string::npos) << boxes[0];
        }
    }
    // And the same plug-in answering normally.
    WriteConfig({});
    Use(kFull, CKRMDatabase::kSqlEngine);
    boxes.clear();
    _KRMImageEntry filter{};
    std::vector<_KRMImageEntry> found;
    EXPECT_TRUE(database.QueryStudy(&filter, nullptr, &found, FALSE, nullptr, nullptr));
    // The same image was added in each of the three passes, yet it is found once: adding a known
    // UID does not make a second record.
    EXPECT_EQ(found.size(), 1u);
    CStringArray paths;
    EXPECT_EQ(database.GetImageFilePaths("1.2.3.1", "", "", &paths), 1);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

TEST_F(SqlTest, AMissingPluginIsReportedOnceAndAnUnopenableDatabaseSaysWhy)
{
    CSQLInterface& sql = database.GetSQLInterface();
    sql.Unload();
    sql.SetPluginPath((folder.Path() + "/nowhere/SQL.KRMDBDLL").c_str());
    theConfiguration.m_databaseEngines = CKRMDatabase::kSqlEngine;
    EXPECT_FALSE(database.Mount(folder.Path().c_str()));
    // The second mount fails as well but adds no box, so a user who retries is not told about the
    // same missing file again.
    EXPECT_FALSE(database.Mount(folder.Path().c_str()));
    EXPECT_EQ(database.GetNumberOfRecords(), 0);
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_NE(boxes[0].find("Mount SQL DLL File Error"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("nowhere/SQL.KRMDBDLL"), std::string::npos) << boxes[0];

    // A file that is no shared object.
    const std::string junk = folder.Path() + "/junk.KRMDBDLL";
    std::ofstream(junk) << "not a library";
    sql.Unload();
    // A binding of its own, so that the failure already reported by the first one has no part in
    // this check.
    CSQLInterface other;
    other.SetPluginPath(junk.c_str());
    boxes.clear();
    EXPECT_FALSE(other.Load());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("could not be loaded"), std::string::npos) << boxes[0];

    // The plug-in loads but cannot open its database: its own message shows.
    std::ofstream(configFile) << "provider=nosuchdb\n";
    sql.SetPluginPath(kFull.path);
    boxes.clear();
    EXPECT_FALSE(database.Mount(folder.Path().c_str()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Unable To Mount SQL Database"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Unknown provider 'nosuchdb'"), std::string::npos) << boxes[0];
}

TEST_F(SqlTest, TheFirstTextAskedOfAPluginNotYetLoadedIsItsAnswer)
{
    // The text is the first call of a binding of its own, which loads the plug-in.
    WriteConfig({});
    CSQLInterface sql;
    sql.SetPluginPath(kFull.path);
    // Creating the binding and setting its path load nothing; the request for the text below does.
    EXPECT_FALSE(sql.IsLoaded());
    EXPECT_STREQ(sql.GetOptionsDescription().GetString(), ("Provider " + provider).c_str());
    EXPECT_TRUE(sql.IsLoaded());
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

TEST_F(SqlTest, ThreadsFindingAtOnceGetTheirOwnRecords)
{
    Use(kFull, CKRMDatabase::kSqlEngine);
    constexpr int kImages = 8;
    for (int i = 0; i < kImages; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_TRUE(database.AddImage(MakeImage("1.12." + n, {{0x00100020, "T" + n}})));
    }
    // The threads only count, in atomics, and the main thread judges the totals once all have
    // finished.
    std::atomic<int> wrong{0}, done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 25; ++round) {
                // Staggered by thread: in round 0 they ask for images 0, 1, 2 and 3. Threads in
                // step want different records, so a result buffer shared between them would show
                // up as a wrong patient ID.
                const std::string n = std::to_string((t + round) % kImages);
                _KRMImageRecord record;
                if (!database.GetSQLInterface().GetImageEntryByImageUID(("1.12." + n).c_str(), &record, 0) ||
                    std::string(KRMFieldText(record.entry.patientId).GetString()) != "T" + n)
                    ++wrong;
                ++done;
            }
        });
    }
    // The threads use the locals of this body by reference, so all must have ended before the
    // totals are read or the body returns.
    for (std::thread& thread : threads)
        thread.join();
    // Four threads of 25 rounds each; a smaller number would mean that some lookups never ran.
    EXPECT_EQ(done.load(), 100);
    EXPECT_EQ(wrong.load(), 0);
}

TEST(SqlResultBlock, TheReaderChecksBeforeReading)
{
    std::vector<_KRMImageRecord> records(2);
    KRMSetUidField(records[0].entry.sopInstanceUid, "1.1");
    KRMSetUidField(records[1].entry.sopInstanceUid, "1.2");
    // The block carries the address as a plain number and owns nothing, so the vector must neither
    // grow nor go away while the cases run.
    const uint64_t address = reinterpret_cast<uintptr_t>(records.data());
    struct Case {
        const char* name;
        tagSQLQueryResult block;
        CSQLInterface::BlockState state;
        size_t count;
    };
    // After the leading zero the values are the status, the record size, the number of records and
    // their address. A count of 0 is a good answer even without an address, because nothing is
    // read; a count of 2 without one is refused. With a count of 1 the second record stays unread.
    const Case cases[] = {
        {"no result", {0, 0, 1032, 2, address}, CSQLInterface::BlockState::NoResult, 0},
        {"old record size", {0, 1, 1024, 2, address}, CSQLInterface::BlockState::WrongRecordSize, 0},
        {"none found", {0, 1, 1032, 0, 0}, CSQLInterface::BlockState::Ok, 0},
        {"records without an address", {0, 1, 1032, 2, 0}, CSQLInterface::BlockState::NoResult, 0},
        {"two", {0, 1, 1032, 2, address}, CSQLInterface::BlockState::Ok, 2},
        {"one of two", {0, 1, 1032, 1, address}, CSQLInterface::BlockState::Ok, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<_KRMImageEntry> entries;
        EXPECT_EQ(CSQLInterface::ReadResultBlock(c.block, entries), c.state);
        // A refused block must leave the list empty, and the fatal check also keeps the loop below
        // within the two known UIDs.
        ASSERT_EQ(entries.size(), c.count);
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_STREQ(KRMFieldText(entries[i].sopInstanceUid), i == 0 ? "1.1" : "1.2");
    }
}

}  // namespace

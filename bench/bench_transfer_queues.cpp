// The to-store queue against the sqlite3 C API on the same rows in the same
// process: queueing (a duplicate check, then one insert), finds of random
// UIDs, the refresh after another object's write (our key index rebuilt;
// SQLite's equivalent is reading every UID again) and the CSV export (ours;
// a SELECT written with fprintf). Durability is equal: the engine flushes
// every write, SQLite runs synchronous=FULL with one transaction per insert
// and an index on the UID column.
// Prints each time, the ratio (ours / SQLite; below 1 is faster) and the
// peak memory of each side.
// The access scheme is "Standard Access" with the queues' exclusive access
// (own adds taken as seen), unless the third argument is "cached": then every
// add passes the refresh flag 1 and the next find rebuilds the index, so
// queueing grows with the square of the count (use a smaller count).
//   bench_transfer_queues [folder (default /dev/shm, else /tmp)] [records (default 100000)] [standard|cached]
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "platform/ui/message_box.h"
#include "utility/last_error.h"
#include "bench_peak_memory.h"

namespace {

void Fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "bench_transfer_queues: %s %s\n", what, detail);
    std::exit(1);
}

// Times a single run on the steady clock. Queueing fills the store that the later steps depend on,
// so it cannot simply be repeated for a best-of figure.
double Seconds(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Gives both sides the same distinct UID for an index, so Uid(7) ends in ".1125.1.7". None equals
// "9.9.9", which keeps the other writer's record new.
std::string Uid(uint32_t i)
{
    return "1.2.826.0.1.3680043.2.1125.1." + std::to_string(i);
}

// The four steps are in seconds and the peak is in KiB, which main turns into MiB.
struct Times {
    double queue = 0;
    double find = 0;
    double refresh = 0;
    double csv = 0;
    long peak = 0;
};

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        Fail(sql, error ? error : "");
}

// The steps build on each other with one queue object open throughout: count records go in, the
// finds must hit them, a second object adds one more, and the refresh and the export then work on
// count + 1.
Times RunOurs(const std::string& folder, uint32_t count, const std::vector<uint32_t>& order)
{
    const std::string path = folder + "/KRMDatabaseToStore.KRMDB";
    Times times;
    ResetPeakMemory();
    CKRMDatabaseToStore queue;
    if (!queue.OpenPath(path.c_str()))
        Fail("open", OSPLastError);
    times.queue = Seconds([&] {
        for (uint32_t i = 0; i < count; ++i)
            if (!queue.QueueImageBySopUid(Uid(i).c_str(), "PACS", nullptr, 0))
                Fail("queue", OSPLastError);
    });
    uint32_t found = 0;
    times.find = Seconds([&] {
        // A result of -1 is a miss. The numbers in order are all below count, so each find must
        // hit; a number drawn twice counts twice, which makes order.size() the expected total.
        for (uint32_t n : order)
            found += queue.FindRecord(Uid(n).c_str(), "PACS") != -1;
    });
    if (found != order.size())
        Fail("find");
    {
        // A second object on the same file puts the first one's view out of date. The block ends
        // its life before the clock for the refresh starts.
        CKRMDatabaseToStore other;
        other.OpenPath(path.c_str());
        if (!other.QueueImageBySopUid("9.9.9", "PACS", nullptr, 0))
            Fail("other add");
    }
    LONG records = 0;
    // With 100000 records queued the expected answer is 100001, which shows that the timed call
    // took in the other object's record and did not return an old count.
    times.refresh = Seconds([&] { records = queue.GetRecordCount(); });
    if (records != static_cast<LONG>(count) + 1)
        Fail("refresh");
    times.csv = Seconds([&] {
        if (!queue.ExportCsv((folder + "/ours.CSV").c_str()))
            Fail("csv", OSPLastError);
    });
    times.peak = PeakKibSinceReset();
    return times;
}

Times RunSqlite(const std::string& folder, uint32_t count, const std::vector<uint32_t>& order)
{
    const std::string path = folder + "/tostore.sqlite";
    Times times;
    ResetPeakMemory();
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        Fail("sqlite open");
    // This setting belongs to the connection, not to the database file, so the second connection
    // further down sets it for itself too.
    Exec(db, "PRAGMA synchronous=FULL");
    Exec(db, "CREATE TABLE queue(uid TEXT, nickname TEXT, attempts INTEGER)");
    // Created before the rows, so each insert also pays for keeping the index up to date.
    Exec(db, "CREATE INDEX queue_uid ON queue(uid)");
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* insert = nullptr;
    // Both statements are prepared once and then only bound, stepped and reset, so parsing them is
    // not part of the cost per record. NOCASE applies to the nickname alone; the UID is compared
    // exactly.
    sqlite3_prepare_v2(db, "SELECT rowid FROM queue WHERE uid = ?1 AND nickname = ?2 COLLATE NOCASE", -1, &find,
                       nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO queue(uid, nickname, attempts) VALUES(?1, ?2, 0)", -1, &insert, nullptr);
    times.queue = Seconds([&] {
        for (uint32_t i = 0; i < count; ++i) {
            const std::string uid = Uid(i);
            Exec(db, "BEGIN");
            // SQLITE_TRANSIENT makes SQLite copy the text: uid dies at the end of the pass, while
            // a binding outlives sqlite3_reset. The nickname is a literal, so SQLITE_STATIC is
            // enough for it.
            sqlite3_bind_text(find, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(find, 2, "PACS", -1, SQLITE_STATIC);
            const bool present = sqlite3_step(find) == SQLITE_ROW;
            sqlite3_reset(find);
            if (!present) {
                sqlite3_bind_text(insert, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, "PACS", -1, SQLITE_STATIC);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    Fail("sqlite insert");
                sqlite3_reset(insert);
            }
            Exec(db, "COMMIT");
        }
    });
    uint32_t found = 0;
    times.find = Seconds([&] {
        for (uint32_t n : order) {
            const std::string uid = Uid(n);
            sqlite3_bind_text(find, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(find, 2, "PACS", -1, SQLITE_STATIC);
            found += sqlite3_step(find) == SQLITE_ROW;
            sqlite3_reset(find);
        }
    });
    if (found != order.size())
        Fail("sqlite find");
    {
        // This write can get its lock because the first connection holds none: its transactions
        // are committed and its last find has been reset.
        sqlite3* other = nullptr;
        sqlite3_open(path.c_str(), &other);
        Exec(other, "PRAGMA synchronous=FULL");
        Exec(other, "INSERT INTO queue(uid, nickname, attempts) VALUES('9.9.9', 'PACS', 0)");
        sqlite3_close(other);
    }
    long rows = 0;
    times.refresh = Seconds([&] {
        sqlite3_stmt* scan = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid, uid FROM queue", -1, &scan, nullptr);
        while (sqlite3_step(scan) == SQLITE_ROW) {
            // The total doubles as the check that all count + 1 rows were read with a UID that is
            // not empty.
            rows += sqlite3_column_bytes(scan, 1) > 0;
        }
        sqlite3_finalize(scan);
    });
    if (rows != static_cast<long>(count) + 1)
        Fail("sqlite refresh");
    times.csv = Seconds([&] {
        // Opening and closing lie inside the timed body, so the flush of the last stdio buffer in
        // fclose is counted.
        FILE* out = std::fopen((folder + "/sqlite.CSV").c_str(), "w");
        if (!out)
            Fail("sqlite csv");
        std::fprintf(out, "Image UID, Server Nickname, Submission Attempts\r\n");
        sqlite3_stmt* scan = nullptr;
        sqlite3_prepare_v2(db, "SELECT uid, nickname, attempts FROM queue ORDER BY rowid", -1, &scan, nullptr);
        while (sqlite3_step(scan) == SQLITE_ROW)
            std::fprintf(out, "%s, %s, %lu\r\n", reinterpret_cast<const char*>(sqlite3_column_text(scan, 0)),
                         reinterpret_cast<const char*>(sqlite3_column_text(scan, 1)),
                         static_cast<unsigned long>(sqlite3_column_int64(scan, 2)));
        sqlite3_finalize(scan);
        std::fclose(out);
    });
    // sqlite3_close refuses with SQLITE_BUSY while prepared statements remain, so both are
    // finalized first.
    sqlite3_finalize(find);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    times.peak = PeakKibSinceReset();
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    if (argc > 1)
        base = argv[1];
    const uint32_t count = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 100000;
    std::string folder = base + "/qm-bench-queues-XXXXXX";
    if (!mkdtemp(folder.data()))
        Fail("mkdtemp");
    // Answers each message box request with OK, so that a box cannot hold up an unattended run.
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
    const bool standard = !(argc > 3 && std::strcmp(argv[3], "cached") == 0);
    // Both settings are made before RunOurs creates its first queue object. Standard sets the
    // scheme to 0 and exclusive to 1, cached the reverse.
    theConfiguration.m_databaseAccessScheme = standard ? 0 : 1;
    theConfiguration.m_exclusiveTransferDatabases = standard ? 1 : 0;

    // The fixed seed repeats the same draws from run to run, and both sides get the same order.
    // Some records may be drawn several times and others not at all.
    std::mt19937 generator(12345);
    std::uniform_int_distribution<uint32_t> pick(0, count - 1);
    std::vector<uint32_t> order(count);
    for (uint32_t& n : order)
        n = pick(generator);

    const Times sqlite = RunSqlite(folder, count, order);
    const Times ours = RunOurs(folder, count, order);
    std::printf("%u to-store records in %s, %s access\n", count, base.c_str(), standard ? "standard" : "cached");
    const struct {
        const char* name;
        double ours, peer;
    } rows[] = {{"queue (check + add)", ours.queue, sqlite.queue},
                {"find random UIDs", ours.find, sqlite.find},
                {"refresh after other write", ours.refresh, sqlite.refresh},
                {"CSV export", ours.csv, sqlite.csv}};
    // A SQLite time of zero prints the ratio 0.00 instead of dividing by it.
    for (const auto& row : rows)
        std::printf("%-28s ours %8.3f s  sqlite %8.3f s  ratio %.2f\n", row.name, row.ours, row.peer,
                    row.peer > 0 ? row.ours / row.peer : 0.0);
    std::printf("peak memory: ours %.1f MiB, sqlite %.1f MiB\n", ours.peak / 1024.0, sqlite.peak / 1024.0);
    std::filesystem::remove_all(folder);
    return 0;
}

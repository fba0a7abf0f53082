// The record file engine against the sqlite3 C API on the same rows: adds,
// random reads and a full scan of 1032-byte records, in the engine's access
// modes 1 (every read from the file) and 2 (the memory copy). Durability is
// equal: the engine flushes every write (it always does), SQLite runs with
// synchronous=FULL and one row per transaction.
// Adds are timed in both modes against the same SQLite inserts.
// Prints each time, the ratio (engine / SQLite; below 1 is faster) and the
// peak memory of each side.
//   bench_databases [folder (default /tmp)] [record counts... (default 100000 1000000)]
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

#include "databases/dbyte_file.h"
#include "utility/last_error.h"
#include "bench_peak_memory.h"

namespace {

// Both sides use this one size: it is the engine's record size at Open, the length of each SQLite
// blob and the length of each copy out of a row.
constexpr uint32_t kRecordSize = 1032;
constexpr size_t kRandomReads = 100000;

// Ends the process at once through std::exit, so callers need no error path after it. The
// destructors of their local objects do not run.
void Fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "bench_databases: %s %s\n", what, detail);
    std::exit(1);
}

// Times one whole loop, so the std::function call is paid once per measurement and not per record.
// The steady clock cannot jump when the system time is changed.
double Seconds(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fills the record with the low byte of i, then puts i itself over the first four bytes. For i =
// 258 (0x102) every byte is first 2, and on a little-endian machine the record then starts 2, 1,
// 0, 0.
void FillRecord(std::vector<unsigned char>& record, uint32_t i)
{
    std::memset(record.data(), static_cast<int>(i & 0xFF), record.size());
    std::memcpy(record.data(), &i, 4);
}

// Draws with replacement, so a record can come up more than once. The fixed seed gives RunEngine
// and RunSqlite the same sequence for the same count. A count of 1,000 gives 1,000 reads and
// 1,000,000 gives 100,000. A count of 0 gives an empty list, so the wrapped upper bound is never
// drawn from.
std::vector<uint32_t> RandomOrder(uint32_t count)
{
    std::mt19937 generator(12345);
    std::uniform_int_distribution<uint32_t> pick(0, count - 1);
    std::vector<uint32_t> order(std::min<size_t>(count, kRandomReads));
    for (uint32_t& n : order)
        n = pick(generator);
    return order;
}

// Times are in seconds, and the 1 or 2 at the end of a name is the engine's access mode. RunSqlite
// has no modes: it copies its read and scan times into both fields and leaves add2 at 0.
struct Times {
    double add = 0;
    double add2 = 0;
    double read1 = 0;
    double scan1 = 0;
    double read2 = 0;
    double scan2 = 0;
    long peakKib = 0;
};

// Runs three scopes in a fixed order. The first creates the file and measures mode 1, the second
// opens that same file again in mode 2, and the third adds to a separate file. The second depends
// on the records the first one left.
Times RunEngine(const std::string& path, uint32_t count)
{
    Times t;
    // Removing a file that does not exist is not an error, so this works on a first run too.
    // Leftover records would shift the numbers that the random reads rely on.
    std::filesystem::remove(path);
    std::filesystem::remove(path + "Dbyte");
    std::vector<unsigned char> record(kRecordSize);
    const std::vector<uint32_t> order = RandomOrder(count);
    long long check = 0;
    {
        CDbyteFile db;
        if (!db.Open(path.c_str(), kRecordSize, 1))
            Fail("open", OSPLastError);
        db.SetPreallocation(TRUE, 0);
        t.add = Seconds([&] {
            for (uint32_t i = 0; i < count; ++i) {
                // Record number i holds the value i + 1, so record 0 starts with 1. RunSqlite
                // stores the same bytes under id i.
                FillRecord(record, i + 1);
                if (db.AddRecord(record.data(), FALSE) < 0)
                    Fail("add", OSPLastError);
            }
        });
        t.read1 = Seconds([&] {
            for (uint32_t n : order) {
                if (!db.ReadRecord(static_cast<LONG>(n), record.data()))
                    Fail("read", OSPLastError);
                check += record[0];
            }
        });
        t.scan1 = Seconds([&] {
            // The scan stops at a negative position or at the first result other than 1.
            LONG position = db.FindFirstRecord();
            while (position >= 0 && db.FindNextRecord(position, record.data()) == 1)
                check += record[0];
        });
    }
    {
        CDbyteFile db;
        if (!db.Open(path.c_str(), kRecordSize, 2))
            Fail("open", OSPLastError);
        // The first scan loads the memory copy; the reads follow from it.
        t.scan2 = Seconds([&] {
            LONG position = db.FindFirstRecord();
            while (position >= 0 && db.FindNextRecord(position, record.data()) == 1)
                check += record[0];
        });
        t.read2 = Seconds([&] {
            for (uint32_t n : order) {
                if (!db.ReadRecord(static_cast<LONG>(n), record.data()))
                    Fail("read", OSPLastError);
                check += record[0];
            }
        });
    }
    {
        // Adds in mode 2 to a fresh file of their own: each keeps the memory
        // copy and the change file's copy in step, which must not cost a
        // pass over either as the file grows.
        const std::string path2 = path + "2";
        std::filesystem::remove(path2);
        std::filesystem::remove(path2 + "Dbyte");
        CDbyteFile db;
        if (!db.Open(path2.c_str(), kRecordSize, 2))
            Fail("open", OSPLastError);
        db.SetPreallocation(TRUE, 0);
        t.add2 = Seconds([&] {
            for (uint32_t i = 0; i < count; ++i) {
                FillRecord(record, i + 1);
                if (db.AddRecord(record.data(), FALSE) < 0)
                    Fail("add", OSPLastError);
            }
        });
        // Closed explicitly because the two files are removed while db is still in scope.
        db.Close();
        std::filesystem::remove(path2);
        std::filesystem::remove(path2 + "Dbyte");
    }
    // Printing on one value makes the sum observable, so the compiler cannot drop the reads that
    // feed it.
    if (check == 42)
        std::printf("\n");
    // The peak is taken after all three scopes, so it covers both access modes and the separate
    // add file, not one of them alone.
    t.peakKib = PeakKibSinceReset();
    return t;
}

// For statements that return no rows of interest. The error text is not freed, since Fail ends the
// process.
void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        Fail(sql, error ? error : "");
}

Times RunSqlite(const std::string& path, uint32_t count)
{
    Times t;
    std::filesystem::remove(path);
    // The write-ahead log and its shared memory file belong to the database of the same name, so
    // they have to go together with it.
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        Fail("sqlite open");
    Exec(db, "PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at every commit. With NORMAL the commits would skip that sync
    // and the add times would no longer compare equal durability.
    Exec(db, "PRAGMA synchronous=FULL");
    Exec(db, "CREATE TABLE records (id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
    std::vector<unsigned char> record(kRecordSize);
    const std::vector<uint32_t> order = RandomOrder(count);
    long long check = 0;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records (id, data) VALUES (?, ?)", -1, &insert, nullptr);
    // There is no BEGIN, so each step commits a transaction of its own. One large transaction
    // would sync once for all rows.
    t.add = Seconds([&] {
        for (uint32_t i = 0; i < count; ++i) {
            FillRecord(record, i + 1);
            sqlite3_bind_int64(insert, 1, i);
            // SQLITE_STATIC makes SQLite use the buffer without copying it, so record must stay
            // unchanged until the step is done. The next FillRecord comes after that, and the blob
            // is bound again before the next step.
            sqlite3_bind_blob(insert, 2, record.data(), kRecordSize, SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE)
                Fail("sqlite insert", sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
    });
    sqlite3_finalize(insert);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM records WHERE id = ?", -1, &select, nullptr);
    t.read1 = Seconds([&] {
        for (uint32_t n : order) {
            sqlite3_bind_int64(select, 1, n);
            if (sqlite3_step(select) != SQLITE_ROW)
                Fail("sqlite select");
            // The blob pointer is valid only until the statement is stepped or reset, so the copy
            // comes before the reset. It also fills the caller's buffer, as ReadRecord does on the
            // engine side.
            std::memcpy(record.data(), sqlite3_column_blob(select, 0), kRecordSize);
            check += record[0];
            sqlite3_reset(select);
        }
    });
    t.read2 = t.read1;
    sqlite3_finalize(select);
    sqlite3_stmt* scan = nullptr;
    // An INTEGER PRIMARY KEY is the table's rowid, so this order follows the table's own tree and
    // needs no sort.
    sqlite3_prepare_v2(db, "SELECT id, data FROM records ORDER BY id", -1, &scan, nullptr);
    t.scan1 = Seconds([&] {
        while (sqlite3_step(scan) == SQLITE_ROW) {
            std::memcpy(record.data(), sqlite3_column_blob(scan, 1), kRecordSize);
            check += record[0];
        }
    });
    t.scan2 = t.scan1;
    sqlite3_finalize(scan);
    // All three statements are finalized by now; sqlite3_close refuses to close a connection that
    // still has open ones.
    sqlite3_close(db);
    if (check == 42)
        std::printf("\n");
    t.peakKib = PeakKibSinceReset();
    return t;
}

void Print(const char* what, double ours, double peer)
{
    std::printf("  %-22s engine %9.3f s  sqlite %9.3f s  ratio %.3f\n", what, ours, peer, ours / peer);
}

}  // namespace

// The folder has to come first when counts are given: "/data 5000" runs 5,000 records in /data.
// Without counts both defaults run.
int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    std::vector<uint32_t> counts;
    for (int i = 2; i < argc; ++i)
        counts.push_back(static_cast<uint32_t>(std::strtoul(argv[i], nullptr, 10)));
    if (counts.empty())
        counts = {100000, 1000000};
    // The process id keeps the files of two runs at the same time apart.
    const std::string base = folder + "/bench-databases-" + std::to_string(getpid());
    for (uint32_t count : counts) {
        // Each side starts from a fresh peak; without the second reset SQLite's figure would
        // include the engine's memory copy.
        ResetPeakMemory();
        const long before = PeakKibSinceReset();
        const Times ours = RunEngine(base + ".KRMDB", count);
        ResetPeakMemory();
        const Times peer = RunSqlite(base + ".sqlite", count);
        std::printf("%u records of %u bytes in %s\n", count, kRecordSize, folder.c_str());
        Print("add", ours.add, peer.add);
        // SQLite's inserts are timed once, so both add rows divide by the same number.
        Print("add, mode 2", ours.add2, peer.add);
        Print("random read, mode 1", ours.read1, peer.read1);
        Print("random read, mode 2", ours.read2, peer.read2);
        Print("scan, mode 1", ours.scan1, peer.scan1);
        Print("scan, mode 2 (loads)", ours.scan2, peer.scan2);
        std::printf("  peak memory            engine %ld KiB  sqlite %ld KiB (process before: %ld KiB)\n", ours.peakKib,
                    peer.peakKib, before);
        std::filesystem::remove(base + ".KRMDB");
        std::filesystem::remove(base + ".KRMDBDbyte");
        std::filesystem::remove(base + ".sqlite");
        std::filesystem::remove(base + ".sqlite-wal");
        std::filesystem::remove(base + ".sqlite-shm");
    }
    return 0;
}

// The local images database against the sqlite3 C API on the same entries in
// the same process: adding entries (ours: the duplicate check, the add and the
// key and patient indexes; SQLite: one 1032-byte row a transaction with
// synchronous=FULL, indexed by SOP UID and patient ID), finds of random SOP
// UIDs, image queries by patient ID (our patient index; SQLite's index) and a
// study query by a patient name pattern (both scan every entry; SQLite
// matches with LIKE on a column of its own), then 20,000 more adds each
// followed by a find that reads the file's changes first (SQLite: an insert
// and a select each).
// Prints each time, the ratio (ours / SQLite; below 1 is faster) and the
// peak memory of each side.
// The images database is used with its exclusive-access option, unless the
// third argument is "shared"; either way its own adds are indexed in place
// and taken as seen, so adding stays linear in the count.
//   bench_image_database [folder (default /dev/shm, else /tmp)] [entries (default 200000)] [exclusive|shared]
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/images_database.h"
#include "databases/record_text.h"
#include "platform/ui/message_box.h"
#include "utility/last_error.h"
#include "bench_peak_memory.h"

namespace {

void Fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "bench_image_database: %s %s\n", what, detail);
    std::exit(1);
}

double Seconds(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr uint32_t kImagesPerPatient = 20;
// The run of adds after the first ones, each followed by a lookup of an
// earlier image that reads the file's changes first, as an import of many
// images into a clinic's database does (without exclusive access this is
// where the own adds' share of rereads shows).
constexpr uint32_t kMixedSteps = 20000;

_KRMImageEntry MakeEntry(uint32_t i)
{
    _KRMImageEntry entry{};
    const std::string study = "1.2.826.0.1.3680043.2.1125.2." + std::to_string(i / 4);
    const std::string series = study + "." + std::to_string(i % 2);
    const std::string sop = "1.2.826.0.1.3680043.2.1125.3." + std::to_string(i);
    KRMSetUidField(entry.studyInstanceUid, study.c_str());
    KRMSetUidField(entry.seriesInstanceUid, series.c_str());
    KRMSetUidField(entry.sopInstanceUid, sop.c_str());
    KRMSetUidField(entry.sopClassUid, "1.2.840.10008.5.1.4.1.1.7");
    KRMSetFieldText(entry.patientId, ("PID" + std::to_string(i / kImagesPerPatient)).c_str());
    KRMSetFieldText(entry.patientName, (std::string(i % 7 == 0 ? "SMITH" : "JONES") + "^P" +
                                        std::to_string(i / kImagesPerPatient)).c_str());
    KRMSetFieldText(entry.modality, "CR");
    return entry;
}

struct Times {
    double add = 0;
    double find = 0;
    double byPatient = 0;
    double scan = 0;
    double mixed = 0;
    size_t matches = 0;
    size_t scanMatches = 0;
    long peak = 0;
};

Times RunOurs(const std::string& folder, uint32_t count, const std::vector<uint32_t>& order,
              const std::vector<uint32_t>& patients)
{
    Times times;
    ResetPeakMemory();
    CKRMDatabaseImages images;
    if (!images.MountDB(folder.c_str(), 0, TRUE))
        Fail("mount", OSPLastError);
    times.add = Seconds([&] {
        for (uint32_t i = 0; i < count; ++i) {
            const _KRMImageEntry entry = MakeEntry(i);
            if (!images.AddImageEntry(&entry))
                Fail("add", OSPLastError);
        }
    });
    _KRMImageRecord record;
    times.find = Seconds([&] {
        for (uint32_t n : order) {
            const _KRMImageEntry wanted = MakeEntry(n);
            if (images.GetImageEntry_ByImageUID(wanted.sopInstanceUid, &record, FALSE) == -1)
                Fail("find");
        }
    });
    times.byPatient = Seconds([&] {
        for (uint32_t p : patients) {
            _KRMImageEntry filter{};
            KRMSetFieldText(filter.patientId, ("PID" + std::to_string(p)).c_str());
            std::vector<_KRMImageEntry> found;
            images.Query_Image(&filter, nullptr, &found, FALSE, nullptr, nullptr);
            times.matches += found.size();
        }
    });
    times.scan = Seconds([&] {
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientName, "SM*TH*");
        std::vector<_KRMImageEntry> found;
        images.Query_Image(&filter, nullptr, &found, FALSE, nullptr, nullptr);
        times.scanMatches = found.size();
    });
    times.mixed = Seconds([&] {
        for (uint32_t i = 0; i < kMixedSteps; ++i) {
            const _KRMImageEntry entry = MakeEntry(count + i);
            if (!images.AddImageEntry(&entry))
                Fail("add", OSPLastError);
            const _KRMImageEntry wanted = MakeEntry(order[i % order.size()]);
            if (images.GetImageEntry_ByImageUID(wanted.sopInstanceUid, &record, TRUE) == -1)
                Fail("find after add");
        }
    });
    times.peak = PeakKibSinceReset();
    return times;
}

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        Fail(sql, error ? error : "");
}

Times RunSqlite(const std::string& folder, uint32_t count, const std::vector<uint32_t>& order,
                const std::vector<uint32_t>& patients)
{
    Times times;
    ResetPeakMemory();
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "/images.sqlite").c_str(), &db) != SQLITE_OK)
        Fail("sqlite3_open");
    Exec(db, "pragma synchronous=FULL");
    Exec(db, "create table images (sop text primary key, patient_id text, patient_name text, entry blob)");
    Exec(db, "create index by_patient on images (patient_id)");
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* byPatient = nullptr;
    sqlite3_stmt* scan = nullptr;
    sqlite3_prepare_v2(db, "insert into images values (?, ?, ?, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "select entry from images where sop = ?", -1, &find, nullptr);
    sqlite3_prepare_v2(db, "select entry from images where patient_id = ?", -1, &byPatient, nullptr);
    sqlite3_prepare_v2(db, "select entry from images where patient_name like 'SM%TH%'", -1, &scan, nullptr);
    _KRMImageRecord record{};
    auto insertEntry = [&](uint32_t n) {
        record.entry = MakeEntry(n);
        sqlite3_bind_text(insert, 1, record.entry.sopInstanceUid, static_cast<int>(strnlen(record.entry.sopInstanceUid, 64)),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, record.entry.patientId, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, record.entry.patientName, -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 4, &record, sizeof(record), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            Fail("insert", sqlite3_errmsg(db));
        sqlite3_reset(insert);
    };
    auto copyRows = [&](sqlite3_stmt* statement, size_t* rows) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::memcpy(&record, sqlite3_column_blob(statement, 0), sizeof(record));
            if (rows)
                ++*rows;
        }
        sqlite3_reset(statement);
    };
    // One entry looked up by its SOP instance UID; it must be there once.
    auto findEntry = [&](uint32_t n, const char* what) {
        const _KRMImageEntry wanted = MakeEntry(n);
        sqlite3_bind_text(find, 1, wanted.sopInstanceUid, static_cast<int>(strnlen(wanted.sopInstanceUid, 64)),
                          SQLITE_TRANSIENT);
        size_t rows = 0;
        copyRows(find, &rows);
        if (rows != 1)
            Fail(what);
    };
    times.add = Seconds([&] {
        for (uint32_t i = 0; i < count; ++i)
            insertEntry(i);
    });
    times.find = Seconds([&] {
        for (uint32_t n : order)
            findEntry(n, "sqlite find");
    });
    times.byPatient = Seconds([&] {
        for (uint32_t p : patients) {
            const std::string id = "PID" + std::to_string(p);
            sqlite3_bind_text(byPatient, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            copyRows(byPatient, &times.matches);
        }
    });
    times.scan = Seconds([&] { copyRows(scan, &times.scanMatches); });
    times.mixed = Seconds([&] {
        for (uint32_t i = 0; i < kMixedSteps; ++i) {
            insertEntry(count + i);
            findEntry(order[i % order.size()], "sqlite find after add");
        }
    });
    for (sqlite3_stmt* statement : {insert, find, byPatient, scan})
        sqlite3_finalize(statement);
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
    const uint32_t count = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 200000;
    if (count < kImagesPerPatient)
        Fail("too few entries");
    std::string folder = base + "/qm-bench-images-XXXXXX";
    if (!mkdtemp(folder.data()))
        Fail("mkdtemp");
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
    const bool exclusive = !(argc > 3 && std::strcmp(argv[3], "shared") == 0);
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_exclusiveImagesDatabase = exclusive ? 1 : 0;

    std::mt19937 generator(12345);
    std::uniform_int_distribution<uint32_t> pick(0, count - 1);
    std::vector<uint32_t> order(count);
    for (uint32_t& n : order)
        n = pick(generator);
    std::uniform_int_distribution<uint32_t> pickPatient(0, count / kImagesPerPatient - 1);
    std::vector<uint32_t> patients(1000);
    for (uint32_t& p : patients)
        p = pickPatient(generator);

    std::filesystem::create_directories(folder + "/sqlite");
    std::filesystem::create_directories(folder + "/ours");
    const Times sqlite = RunSqlite(folder + "/sqlite", count, order, patients);
    const Times ours = RunOurs(folder + "/ours", count, order, patients);
    if (ours.matches != sqlite.matches || ours.scanMatches != sqlite.scanMatches)
        std::printf("warning: matches differ (ours %zu/%zu, sqlite %zu/%zu)\n", ours.matches, ours.scanMatches,
                    sqlite.matches, sqlite.scanMatches);
    std::printf("%u image entries in %s, %s access\n", count, base.c_str(), exclusive ? "exclusive" : "shared");
    const struct {
        const char* name;
        double ours, peer;
    } rows[] = {{"add entries", ours.add, sqlite.add},
                {"find random SOP UIDs", ours.find, sqlite.find},
                {"1000 queries by patient ID", ours.byPatient, sqlite.byPatient},
                {"patient name pattern scan", ours.scan, sqlite.scan},
                {"20000 adds, each + a lookup", ours.mixed, sqlite.mixed}};
    for (const auto& row : rows)
        std::printf("%-30s ours %8.3f s  sqlite %8.3f s  ratio %.2f\n", row.name, row.ours, row.peer,
                    row.peer > 0 ? row.ours / row.peer : 0.0);
    std::printf("peak memory: ours %.1f MiB, sqlite %.1f MiB\n", ours.peak / 1024.0, sqlite.peak / 1024.0);
    std::filesystem::remove_all(folder);
    return 0;
}

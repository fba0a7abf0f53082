// The auto-match search against the sqlite3 C API on the same patients in the
// same process: SearchByID (patient ID prefix) and SearchByName (name
// substring) over the local patient database, against SELECT ... WHERE
// patient_id LIKE 'text%' and patient_name LIKE '%text%' over a table of the
// same rows (sqlite's LIKE ignores ASCII case too; both scan every row and
// copy the matches out). Prints each time, the ratio (ours / sqlite; below 1
// is faster) and the peak memory of each side, then each side's peak over
// what was resident when its side began.
//   bench_auto_match [folder (default /dev/shm, else /tmp)] [patients (default 100000)]
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "bench_synthetic_patients.h"
#include "configuration/program_configuration.h"
#include "databases/auto_match_results.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "platform/ui/ui_application.h"

namespace {

void Fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "bench_auto_match: %s %s\n", what, detail);
    std::exit(1);
}

_KRMPatientEntry MakePatient(int i) { return bench::MakeSyntheticPatient(i); }

struct Query {
    const char* label;
    bool byId;
    const char* text;
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string base = argc > 1 ? argv[1] : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
    const std::string folder = base + "/bench-auto-match-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    qm::platform::ui::EnsureApplication();
    theConfiguration.m_databaseAccessScheme = 0;

    const Query queries[] = {{"SearchByID 'p1234'", true, "p1234"},
                             {"SearchByID 'P1'", true, "P1"},
                             {"SearchByName 'smith12'", false, "smith12"},
                             {"SearchByName '^ann'", false, "^ann"}};
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<DWORD> found;

    // Each side's peak starts from what is resident at its reset: the Qt
    // application and libraries for both, and for sqlite's side also the
    // heap our side freed but the allocator kept (which sqlite's side then
    // reuses). The line after the peaks gives each side's own growth.
    ResetPeakMemory();
    const long oursStart = PeakKibSinceReset();
    {
        CKRMDatabasePatients patients;
        if (!patients.OpenPath((folder + "/" + CKRMDatabasePatients::kFileName).c_str()))
            Fail("cannot open the patient database in", folder.c_str());
        for (int i = 0; i < count; ++i) {
            const _KRMPatientEntry entry = MakePatient(i);
            if (!patients.AddPatient(&entry))
                Fail("cannot add a patient");
        }
        CAutoMatchResults results(&patients);
        for (const Query& q : queries) {
            ours.push_back(BestMs([&] { q.byId ? results.SearchByID(q.text) : results.SearchByName(q.text); }));
            found.push_back(results.GetCount());
        }
        patients.Close();
    }
    const long oursPeak = PeakKibSinceReset();

    ResetPeakMemory();
    const long theirStart = PeakKibSinceReset();
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "/patients.sqlite").c_str(), &db) != SQLITE_OK)
        Fail("cannot open sqlite");
    sqlite3_exec(db,
                 "CREATE TABLE patients(patient_id TEXT, patient_name TEXT, sex TEXT, birth REAL);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO patients VALUES(?,?,?,?)", -1, &insert, nullptr);
    for (int i = 0; i < count; ++i) {
        const _KRMPatientEntry entry = MakePatient(i);
        sqlite3_bind_text(insert, 1, entry.patientId, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, entry.patientName, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, entry.sex, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 4, entry.birthDate);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    for (size_t qi = 0; qi < std::size(queries); ++qi) {
        const Query& q = queries[qi];
        const char* sql = q.byId ? "SELECT * FROM patients WHERE patient_id LIKE ?1 || '%'"
                                 : "SELECT * FROM patients WHERE patient_name LIKE '%' || ?1 || '%'";
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
        DWORD rows = 0;
        std::vector<std::string> copied;
        theirs.push_back(BestMs([&] {
            rows = 0;
            copied.clear();
            sqlite3_bind_text(select, 1, q.text, -1, SQLITE_TRANSIENT);
            while (sqlite3_step(select) == SQLITE_ROW) {
                copied.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
                ++rows;
            }
            sqlite3_reset(select);
        }));
        sqlite3_finalize(select);
        if (rows != found[qi])
            Fail("the two sides found different patients for", q.text);
    }
    sqlite3_close(db);
    const long theirPeak = PeakKibSinceReset();

    std::printf("auto-match over %d patients (ours / sqlite LIKE)\n", count);
    for (size_t qi = 0; qi < std::size(queries); ++qi)
        std::printf("%-24s %6u matches  ours %8.2f ms  sqlite %8.2f ms  ratio %.2f\n", queries[qi].label, found[qi],
                    ours[qi], theirs[qi], ours[qi] / theirs[qi]);
    std::printf("peak memory: ours %.1f MiB, sqlite %.1f MiB\n", oursPeak / 1024.0, theirPeak / 1024.0);
    std::printf("peak over resident at start: ours %.1f MiB (from %.1f), sqlite %.1f MiB (from %.1f)\n",
                (oursPeak - oursStart) / 1024.0, oursStart / 1024.0, (theirPeak - theirStart) / 1024.0,
                theirStart / 1024.0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

// The patient conflict search (CPatientMatcher::FindConflicts) against the
// sqlite3 C API on the same patients in the same process: sqlite scans a
// table of the same rows with the same predicates (IDs and names equal
// ignoring case, birth dates by value, Other Patient IDs as a list, and the
// name similarity through the same functions registered with sqlite) and
// counts the patients that conflict; both sides must agree on the count.
// Prints each time, the ratio (ours / sqlite; below 1 is faster) and the
// peak memory of each side.
//   bench_patient_conflicts [folder (default /dev/shm, else /tmp)] [patients (default 100000)]
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "bench_synthetic_patients.h"
#include "configuration/program_configuration.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "platform/ui/ui_application.h"
#include "shell/patient_matcher.h"

namespace {

// Does not return, so callers carry on after it without an else branch.
void Fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "bench_patient_conflicts: %s %s\n", what, detail);
    std::exit(1);
}

// Some IDs twice, and Other Patient IDs to compare.
_KRMPatientEntry MakePatient(int i) { return bench::MakeSyntheticPatient(i, {90000, true}); }

// One search as a user would enter it. The members are bound to ?1 to ?5 of the SQL in the order
// id, other, name, birth, sex; the label is only printed. A birth of 0 stands for no birth date,
// as the SQL's own tests against 0 show.
struct Entered {
    const char* label;
    const char* id;
    const char* other;
    const char* name;
    double birth;
    const char* sex;
};

// sqlite functions that call the matcher's own predicates.
void SimilarFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    // Calls the same function as the matcher, so the two sides cannot differ in what counts as
    // similar. The entered name is the first argument and the row's name the second.
    sqlite3_result_int(context, AreNamesSimilar(reinterpret_cast<const char*>(sqlite3_value_text(values[0])),
                                                reinterpret_cast<const char*>(sqlite3_value_text(values[1]))));
}

// Passes the entered name first and the row's name second, the order in which the SQL calls it.
void SameExceptFamilyFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    sqlite3_result_int(context,
                       IsSameExceptFamilyName(reinterpret_cast<const char*>(sqlite3_value_text(values[0])),
                                              reinterpret_cast<const char*>(sqlite3_value_text(values[1]))));
}

// The list in `other` (split at , ; and tabs, parts trimmed) holds `id`.
void OtherIdsContainFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    // With the list "A1, X77" and the ID "x77", the first part is "A1" and does not match; the
    // second, " X77", is trimmed and matches because case is ignored.
    const std::string list = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const CString id = reinterpret_cast<const char*>(sqlite3_value_text(values[1]));
    int found = 0;
    size_t start = 0;
    // The last part sets start to size + 1, which ends the loop. An empty list still gets one
    // turn, whose empty part matches nothing.
    while (start <= list.size() && !found) {
        size_t end = list.find_first_of(",;\t", start);
        if (end == std::string::npos)
            end = list.size();
        CString part(list.substr(start, end - start));
        part.Trim();
        // Empty parts, as between the separators in "A;;B", are never compared, so they cannot
        // match an empty ID.
        found = !part.IsEmpty() && part.CompareNoCase(id) == 0;
        start = end + 1;
    }
    sqlite3_result_int(context, found);
}

// The matcher's rules over one row, with ?1 ID, ?2 Other IDs, ?3 name,
// ?4 birth date, ?5 sex (no switch for Other Patient IDs).
const char* const kConflictSql =
    "SELECT count(*) FROM patients WHERE NOT (id = ?1 COLLATE NOCASE AND name = ?3 COLLATE NOCASE AND birth = ?4 "
    "AND sex = ?5 COLLATE NOCASE) AND ("
    " (?1 <> '' AND id = ?1 COLLATE NOCASE)"
    " OR (?2 <> '' AND other_contains(other, ?2))"
    " OR (id = ?1 COLLATE NOCASE AND birth = ?4 AND sex = ?5 COLLATE NOCASE AND"
    "     (same_except_family(?3, name) OR similar(?3, name)))"
    " OR (name = ?3 COLLATE NOCASE AND id = ?1 COLLATE NOCASE AND (sex = '' OR birth = 0 OR"
    "     (sex = ?5 COLLATE NOCASE AND ?4 = 0) OR (birth = ?4 AND ?5 = '')))"
    " OR (name = ?3 COLLATE NOCASE AND birth = ?4 AND sex = ?5 COLLATE NOCASE AND ?2 <> '' AND"
    "     id = ?2 COLLATE NOCASE))";

}  // namespace

// Our side runs first and records a count for each query; the sqlite side then loads the same
// patients and has to reach the same counts. Filling either store is outside the timed parts, and
// results are printed only after every count has agreed.
int main(int argc, char** argv)
{
    // /dev/shm is held in memory, so by default disk speed stays out of the comparison.
    const std::string base = argc > 1 ? argv[1] : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
    // The process ID keeps runs at the same time from sharing a folder.
    const std::string folder = base + "/bench-patient-conflicts-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    qm::platform::ui::EnsureApplication();
    theConfiguration.m_databaseAccessScheme = 0;

    const Entered queries[] = {
        {"same ID, other name", "P100123", "", "NOBODY^ELSE", 20123, "M"},
        {"misspelt family name", "P100124", "", "SMITH125^JOHN", 20124, "F"},
        {"Other IDs", "Q1", "X77", "NEW^PATIENT", 0, "M"},
        {"no conflict", "Z999", "", "UNKNOWN^PERSON", 1, "O"},
    };
    // All three run parallel to queries: the entry at index qi belongs to queries[qi].
    std::vector<double> ours, theirs;
    std::vector<size_t> found;

    // Each side starts with a reset, so that the peak read after it is not the one the other side
    // reached.
    ResetPeakMemory();
    {
        // The block ends the database object's life before our peak is read and before sqlite
        // starts.
        CKRMDatabasePatients patients;
        if (!patients.OpenPath((folder + "/" + CKRMDatabasePatients::kFileName).c_str()))
            Fail("cannot open the patient database in", folder.c_str());
        for (int i = 0; i < count; ++i) {
            const _KRMPatientEntry entry = MakePatient(i);
            if (!patients.AddPatient(&entry))
                Fail("cannot add a patient");
        }
        for (const Entered& q : queries) {
            size_t conflicting = 0;
            // The matcher is built anew inside the timed function, so no run can reuse the lists
            // of an earlier one.
            ours.push_back(BestMs([&] {
                CPatientMatcher matcher(patients);
                matcher.FindConflicts(q.id, q.other, q.name, q.birth, q.sex, FALSE);
                // A patient can stand in more than one of the matcher's lists. Collecting record
                // numbers in a set counts it once, as count(*) counts a row once however many of
                // the OR branches hold for it.
                std::set<LONG> records;
                for (int list = 0; list < CPatientMatcher::kListCount; ++list)
                    for (const _KRMPatientRecord& record : matcher.GetList(list))
                        records.insert(record.recordNumber);
                conflicting = records.size();
            }));
            found.push_back(conflicting);
        }
        patients.Close();
    }
    const long oursPeak = PeakKibSinceReset();

    ResetPeakMemory();
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "/patients.sqlite").c_str(), &db) != SQLITE_OK)
        Fail("cannot open sqlite");
    // The names and the argument count of 2 must match the calls in kConflictSql, or preparing it
    // fails. The deterministic flag promises sqlite that equal arguments give equal results.
    sqlite3_create_function(db, "similar", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SimilarFunction, nullptr,
                            nullptr);
    sqlite3_create_function(db, "same_except_family", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            SameExceptFamilyFunction, nullptr, nullptr);
    sqlite3_create_function(db, "other_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            OtherIdsContainFunction, nullptr, nullptr);
    // The table has no index, so each query scans all rows. One transaction spans all inserts;
    // otherwise every insert would commit by itself. A REAL birth column holds the same double
    // that is later bound as ?4, so comparing with = is exact.
    sqlite3_exec(db, "CREATE TABLE patients(id TEXT, name TEXT, other TEXT, sex TEXT, birth REAL); BEGIN;", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO patients VALUES(?,?,?,?,?)", -1, &insert, nullptr);
    for (int i = 0; i < count; ++i) {
        const _KRMPatientEntry entry = MakePatient(i);
        // Bindings outlive sqlite3_reset, but entry ends with this turn of the loop, so sqlite is
        // told to copy the text.
        sqlite3_bind_text(insert, 1, entry.patientId, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, entry.patientName, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, entry.otherPatientIds, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, entry.sex, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 5, entry.birthDate);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    // Preparing resolves the table and the registered functions, so both must exist by now. The
    // leading NOT in the query leaves out a row whose ID, name, birth date and sex all equal the
    // entered ones: that is the same patient, not a conflict.
    if (sqlite3_prepare_v2(db, kConflictSql, -1, &select, nullptr) != SQLITE_OK)
        Fail("cannot prepare", sqlite3_errmsg(db));
    for (size_t qi = 0; qi < std::size(queries); ++qi) {
        const Entered& q = queries[qi];
        size_t rows = 0;
        // The binding is timed along with the scan. The texts are string literals that outlive the
        // statement, so they need no copy.
        theirs.push_back(BestMs([&] {
            sqlite3_bind_text(select, 1, q.id, -1, SQLITE_STATIC);
            sqlite3_bind_text(select, 2, q.other, -1, SQLITE_STATIC);
            sqlite3_bind_text(select, 3, q.name, -1, SQLITE_STATIC);
            sqlite3_bind_double(select, 4, q.birth);
            sqlite3_bind_text(select, 5, q.sex, -1, SQLITE_STATIC);
            // A count(*) without grouping yields exactly one row, so a single step does the whole
            // scan.
            if (sqlite3_step(select) == SQLITE_ROW)
                rows = static_cast<size_t>(sqlite3_column_int64(select, 0));
            sqlite3_reset(select);
        }));
        // Times are comparable only if both sides found the same number of patients, so a
        // difference ends the run.
        if (rows != found[qi]) {
            std::fprintf(stderr, "%s: ours %zu, sqlite %zu\n", q.label, found[qi], rows);
            Fail("the two sides found different conflicts for", q.label);
        }
    }
    // The statement has to go first, since sqlite3_close refuses to close a connection that still
    // has unfinalized statements.
    sqlite3_finalize(select);
    sqlite3_close(db);
    const long theirPeak = PeakKibSinceReset();

    std::printf("patient conflicts over %d patients (ours / sqlite with the same predicates)\n", count);
    for (size_t qi = 0; qi < std::size(queries); ++qi)
        std::printf("%-22s %6zu conflicting  ours %8.2f ms  sqlite %8.2f ms  ratio %.2f\n", queries[qi].label,
                    found[qi], ours[qi], theirs[qi], ours[qi] / theirs[qi]);
    // The peaks are in KiB, so 51200 prints as 50.0 MiB.
    std::printf("peak memory: ours %.1f MiB, sqlite %.1f MiB\n", oursPeak / 1024.0, theirPeak / 1024.0);
    std::error_code ignored;
    // With an error code passed in, a folder that cannot be removed neither throws nor changes the
    // exit status.
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

// Data access against the sqlite3 C API, equal work and equal durability
// (each side commits its one transaction with the file system's sync):
//   insert: 100,000 rows (key, text) in one transaction through a prepared
//           statement with two parameters;
//   lookup: 100,000 keys through the key's unique index, reading the text.
// Ratios are ours / peer: below 1 is faster. The SQLite provider should stay
// within 1.3 of the raw API, the storage engine no slower than SQLite.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sqlite3.h>

#include "Ko/Ko.h"

namespace {

using Clock = std::chrono::steady_clock;

// The highest resident size of this process so far, in KiB on Linux. It never falls, so a later
// reading includes whatever an earlier side reached.
long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(const std::function<void()>& body)
{
    const auto start = Clock::now();
    body();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Both sides and the tool's script take their text from here, so they store the same bytes; key 7
// gives "value number 7".
std::string Value(int k)
{
    return "value number " + std::to_string(k);
}

// Keys are looked up in a scattered order.
int KeyAt(int i, int rows)
{
    // With 100000 rows, i = 0, 1 and 13 give keys 1, 7920 and 2948. As 7919 is prime, each key
    // from 1 to rows comes up once unless rows is a multiple of it. The product is formed in 64
    // bits because an int would overflow from i = 271182 on.
    return static_cast<int>((static_cast<long long>(i) * 7919) % rows) + 1;
}

// Ends the whole process on failure, so the callers need no error path and no time is printed for
// work that did not succeed.
void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_data_access: %s failed\n", what);
        std::exit(1);
    }
}

struct Times {
    double insert = 0;
    double lookup = 0;
};

// The yardstick for both providers: the same table, index, rows and lookup order through direct
// calls of the C API.
Times RawSqlite(const std::string& file, int rows)
{
    Times t;
    sqlite3* db = nullptr;
    Require(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK, "open");
    // The index exists before the first row, so the insert time includes keeping it up to date and
    // checking each key for uniqueness.
    Require(sqlite3_exec(db, "create table t (k integer, v text); create unique index k on t (k)", nullptr, nullptr,
                         nullptr) == SQLITE_OK,
            "create");
    // The time runs from the begin to the commit, so preparing the statement and the final sync
    // are both counted.
    t.insert = Seconds([&] {
        sqlite3_stmt* insert = nullptr;
        sqlite3_exec(db, "begin transaction", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "insert into t values (?, ?)", -1, &insert, nullptr);
        for (int k = 1; k <= rows; ++k) {
            const std::string v = Value(k);
            sqlite3_bind_int(insert, 1, k);
            // SQLite takes its own copy of the text. The binding survives the reset below, while
            // the string ends with this turn of the loop.
            sqlite3_bind_text(insert, 2, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            Require(sqlite3_step(insert) == SQLITE_DONE, "raw insert");
            // A statement that has been stepped must be reset before its parameters can be bound
            // again.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr);
    });
    t.lookup = Seconds([&] {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "select v from t where k = ?", -1, &select, nullptr);
        size_t bytes = 0;
        for (int i = 0; i < rows; ++i) {
            sqlite3_bind_int(select, 1, KeyAt(i, rows));
            Require(sqlite3_step(select) == SQLITE_ROW, "raw lookup");
            // The length has to be read before the reset, which ends the current row.
            bytes += static_cast<size_t>(sqlite3_column_bytes(select, 0));
            sqlite3_reset(select);
        }
        sqlite3_finalize(select);
        // The sum gives the reads a used result and shows that text came back. With no rows it
        // stays 0 and the benchmark ends here.
        Require(bytes > 0, "raw lookup bytes");
    });
    sqlite3_close(db);
    return t;
}

// Creates the named provider, then opens the database through it; either failing ends the
// benchmark. Empty options are passed as a null pointer, not as an empty string.
Ko::Handle<Ko::Data::IDatabase> OpenDatabase(const char* provider, const std::string& options, const std::string& text)
{
    Ko::Handle<Ko::Data::IProvider> p;
    Ko::String name(provider), o(options);
    Require(SUCCEEDED(Ko_CreateDataProvider(name.Get(), options.empty() ? nullptr : o.Get(), p.ReleaseAndGetAddressOf())),
            "provider");
    Ko::Handle<Ko::Data::IDatabase> db;
    Ko::String t(text);
    Require(SUCCEEDED(p->Open(t.Get(), db.ReleaseAndGetAddressOf())), "open database");
    return db;
}

// `create` holds one statement per line: a prepared text runs its first statement only.
Times Provider(const char* provider, const std::string& options, const std::string& text, const std::string& create,
               int rows)
{
    Times t;
    auto db = OpenDatabase(provider, options, text);
    // Cuts the text at line ends. For "a\nbc" the first piece ends at 1 and the next starts at 2;
    // there find reports no further line end, min turns that into the size 4, and start becomes 5,
    // which ends the loop.
    for (size_t start = 0; start < create.size();) {
        const size_t end = std::min(create.find('\n', start), create.size());
        Ko::String createSql(create.substr(start, end - start));
        Require(SUCCEEDED(db->Execute(createSql.Get(), nullptr)), "create");
        start = end + 1;
    }
    t.insert = Seconds([&] {
        Require(SUCCEEDED(db->BeginTransaction()), "begin");
        Ko::Handle<Ko::Data::IStatement> insert;
        Ko::String sql("insert into t (k, v) values (?, ?)");
        Require(SUCCEEDED(db->Prepare(sql.Get(), insert.ReleaseAndGetAddressOf())), "prepare insert");
        for (int k = 1; k <= rows; ++k) {
            // Bind takes no parameter number, so the order of the calls decides: the key goes to
            // the first question mark, the value to the second.
            Ko::Variant key, value(Value(k).c_str());
            Ko_InitVariantFromInt32(&key, k);
            insert->Bind(&key);
            insert->Bind(&value);
            Require(SUCCEEDED(insert->Execute(nullptr)), "insert");
            insert->Reset();
        }
        // The commit belongs to the timed part, as on the C API side, so both pay for the sync.
        Require(SUCCEEDED(db->Commit()), "commit");
    });
    t.lookup = Seconds([&] {
        Ko::Handle<Ko::Data::IStatement> select;
        Ko::String sql("select v from t where k = ?");
        Require(SUCCEEDED(db->Prepare(sql.Get(), select.ReleaseAndGetAddressOf())), "prepare select");
        size_t bytes = 0;
        for (int i = 0; i < rows; ++i) {
            Ko::Variant key;
            Ko_InitVariantFromInt32(&key, KeyAt(i, rows));
            // The reset stands at the top, not the bottom: the previous turn's cursor is local to
            // the loop body and is gone by now, so no cursor is open on the statement when it is
            // reset.
            select->Reset();
            select->Bind(&key);
            Ko::Handle<Ko::Data::ICursor> cursor;
            select->Execute(cursor.ReleaseAndGetAddressOf());
            // Compared with S_OK itself because SUCCEEDED would also accept S_FALSE, and a key
            // without a row must count as a failure.
            Require(cursor->Next() == S_OK, "lookup");
            Ko::Variant v;
            cursor->GetValue(0, &v);
            bytes += v.GetString().size();
        }
        Require(bytes > 0, "lookup bytes");
    });
    return t;
}

// Runs the same inserts and lookups as plain SQL text through the sqlite3 command line tool. Its
// time also holds the start of the process, the creation of the table and the parsing of each
// statement.
double Tool(const std::filesystem::path& folder, int rows)
{
    const std::filesystem::path script = folder / "script.sql";
    {
        // The inner block closes the file, and so writes out its buffer, before the tool reads it.
        std::ofstream out(script);
        out << "create table t (k integer, v text);\ncreate unique index k on t (k);\nbegin transaction;\n";
        for (int k = 1; k <= rows; ++k)
            out << "insert into t values (" << k << ", '" << Value(k) << "');\n";
        out << "commit transaction;\n";
        for (int i = 0; i < rows; ++i)
            out << "select v from t where k = " << KeyAt(i, rows) << ";\n";
    }
    const std::string command = "sqlite3 '" + (folder / "tool.db").string() + "' < '" + script.string() + "' > /dev/null";
    // The script is already written at this point, so only the tool's run is timed.
    return Seconds([&] { Require(std::system(command.c_str()) == 0, "the sqlite3 tool"); });
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number becomes 0 rows, which the check after the first lookup turns into
    // a failure.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    // mkdtemp replaces the X characters in place, so this must be a writable array, and the path
    // is built from it only afterwards.
    char pattern[] = "/tmp/qm-bench-data-XXXXXX";
    Require(mkdtemp(pattern) != nullptr, "temporary folder");
    const std::filesystem::path folder(pattern);

    // Each side has a database file of its own. The memory is read after each side in turn, so the
    // order of these calls decides what each figure includes.
    const Times raw = RawSqlite((folder / "raw.db").string(), rows);
    const long afterRaw = PeakKilobytes();
    const Times ours = Provider("sqlite", "", (folder / "provider.db").string(),
                                "create table t (k integer, v text)\ncreate unique index k on t (k)", rows);
    const long afterSqlite = PeakKilobytes();
    // The engine declares its unique index within the create statement, so this text is a single
    // line and the provider runs it in one step.
    const Times ese = Provider("ese", (folder / "engine").string(), (folder / "engine.edb;mode=createnew").string(),
                               "create table t (k int32, v text) index (k unique)", rows);
    const long afterEse = PeakKilobytes();
    // The tool is a child process, and the readings cover this process alone, so its memory
    // appears in none of the figures.
    const double tool = Tool(folder, rows);

    std::printf("rows: %d\n", rows);
    // A ratio is ours divided by the other side: 0.13 s against 0.10 s prints 1.30.
    std::printf("%-34s %8.3f s   sqlite3 C API %8.3f s   ratio %.2f\n", "insert, SQLite provider", ours.insert,
                raw.insert, ours.insert / raw.insert);
    std::printf("%-34s %8.3f s   sqlite3 C API %8.3f s   ratio %.2f\n", "lookup, SQLite provider", ours.lookup,
                raw.lookup, ours.lookup / raw.lookup);
    std::printf("%-34s %8.3f s   sqlite3 C API %8.3f s   ratio %.2f\n", "insert, storage engine", ese.insert,
                raw.insert, ese.insert / raw.insert);
    std::printf("%-34s %8.3f s   sqlite3 C API %8.3f s   ratio %.2f\n", "lookup, storage engine", ese.lookup,
                raw.lookup, ese.lookup / raw.lookup);
    std::printf("%-34s %8.3f s   SQLite provider %6.3f s   ratio %.2f\n", "insert+lookup, storage engine",
                ese.insert + ese.lookup, ours.insert + ours.lookup, (ese.insert + ese.lookup) / (ours.insert + ours.lookup));
    // The two sums differ in scope: the provider's leaves out opening the database and creating
    // the table, the tool's includes both.
    std::printf("%-34s %8.3f s   sqlite3 tool  %8.3f s   ratio %.2f\n", "insert+lookup, SQLite provider",
                ours.insert + ours.lookup, tool, (ours.insert + ours.lookup) / tool);
    std::printf("peak memory: %ld KiB after the C API, %ld KiB after the SQLite provider, %ld KiB after the engine\n",
                afterRaw, afterSqlite, afterEse);
    std::error_code ignored;
    // With an error code passed in, a failed removal does not throw, so leftover files do not
    // spoil results already printed.
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

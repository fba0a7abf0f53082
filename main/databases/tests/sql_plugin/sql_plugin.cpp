// The SQL database plug-in of the binding tests, "SQL.KRMDBDLL": the image
// list in one table of an SQL database reached through KoLib's data access.
// "SQLConnection.CFG" in the Configs folder the host names gives, one
// "key=value" a line, the provider ("sqlite" or "odbc"), the connection text
// and, for the tests, answers the plug-in gives on purpose (a query status
// of 0, a record size other than 1032, the options dialog's result) and a
// "call_log" file where the calls a host's buttons make are written down.
// Built twice: with DBGetFirst/DBGetNext and DBDeleteImage, and without them
// (the host then walks record numbers and names the missing entry point).
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Ko/Data.h"
#include "Ko/DicomDataset.h"
#include "Ko/Error.h"
#include "databases/image_entry.h"
#include "databases/sql_interface.h"

namespace {

struct State {
    std::string configs;
    std::string databasePath;
    std::string imagesPath;
    std::map<std::string, std::string> settings;
    Ko::Handle<Ko::Data::IDatabase> db;
    std::string error;
} g;

std::string Setting(const char* key, const char* fallback = "")
{
    const auto found = g.settings.find(key);
    return found == g.settings.end() ? fallback : found->second;
}

void ReadSettings()
{
    g.settings.clear();
    std::ifstream in(g.configs + "/SQLConnection.CFG");
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            g.settings[line.substr(0, eq)] = line.substr(eq + 1);
    }
}

std::string LastKoMessage()
{
    Ko::Error error;
    if (!error)
        return "unknown failure";
    Ko::String text;
    error->GetMessage(text.ReleaseAndGetAddressOf());
    return text.c_str();
}

bool Exec(const std::string& sql)
{
    Ko::String text(sql);
    if (!g.db || FAILED(g.db->Execute(text.Get(), nullptr))) {
        g.error = sql + ": " + LastKoMessage();
        return false;
    }
    return true;
}

Ko::Data::Statement Prepare(const std::string& sql, std::initializer_list<std::string> values)
{
    Ko::Data::Statement statement;
    Ko::String text(sql);
    if (!g.db || FAILED(g.db->Prepare(text.Get(), statement.ReleaseAndGetAddressOf()))) {
        g.error = sql + ": " + LastKoMessage();
        return statement;
    }
    for (const std::string& value : values)
        statement.Bind(Ko::Variant(value.c_str()));
    return statement;
}

std::vector<std::vector<std::string>> Rows(const std::string& sql, std::initializer_list<std::string> values,
                                           UINT columns)
{
    std::vector<std::vector<std::string>> rows;
    const Ko::Data::Statement statement = Prepare(sql, values);
    if (!statement)
        return rows;
    const Ko::Handle<Ko::Data::ICursor> cursor = statement.Execute();
    if (!cursor)
        return rows;
    while (cursor->Next() == S_OK) {
        std::vector<std::string> row;
        for (UINT i = 0; i < columns; ++i) {
            Ko::Variant value;
            cursor->GetValue(i, &value);
            row.push_back(value.GetString());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string Hex(const void* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char b = static_cast<const unsigned char*>(bytes)[i];
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool Unhex(const std::string& text, void* out, size_t size)
{
    if (text.size() != size * 2)
        return false;
    for (size_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(out)[i] = static_cast<unsigned char>(std::stoi(text.substr(i * 2, 2), nullptr, 16));
    return true;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Field(const char* field, size_t width)
{
    return std::string(field, strnlen(field, width));
}

void SetField(char* field, size_t width, const std::string& text, bool full = false)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), full ? width : width - 1));
}

// A nine-character identifier loses its dashes, as the host compares IDs.
std::string Normalized(const std::string& id)
{
    size_t alnum = 0;
    for (char c : id)
        alnum += std::isalnum(static_cast<unsigned char>(c)) ? 1 : 0;
    if (alnum != 9)
        return Lower(id);
    std::string out;
    for (char c : id)
        if (c != '-')
            out += c;
    return Lower(out);
}

std::string Text(const Ko::Dicom::Dataset& dataset, uint32_t tag)
{
    const Ko::Dicom::Element element = dataset.GetElement(tag);
    if (!element || element.GetCount() == 0)
        return {};
    std::string text = element.GetString(0).c_str();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

bool EntryFromFile(const char* uid, const char* path, _KRMImageEntry& entry)
{
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset) {
        g.error = std::string("cannot read ") + path;
        return false;
    }
    std::memset(&entry, 0, sizeof(entry));
    SetField(entry.studyInstanceUid, 64, Text(dataset, 0x0020000D), true);
    SetField(entry.seriesInstanceUid, 64, Text(dataset, 0x0020000E), true);
    SetField(entry.sopInstanceUid, 64, uid, true);
    SetField(entry.sopClassUid, 64, Text(dataset, 0x00080016), true);
    SetField(entry.patientId, 64, Text(dataset, 0x00100020));
    SetField(entry.patientName, 64, Text(dataset, 0x00100010));
    SetField(entry.patientSex, 16, Text(dataset, 0x00100040));
    SetField(entry.modality, 16, Text(dataset, 0x00080060));
    SetField(entry.accessionNumber, 32, Text(dataset, 0x00080050));
    return true;
}

int64_t Store(const char* uid, const char* path)
{
    _KRMImageEntry entry;
    if (uid == nullptr || path == nullptr || !EntryFromFile(uid, path, entry))
        return 0;
    const auto existing = Rows("select num from krm_images where uid_key = ?", {Lower(uid)}, 1);
    std::string number;
    if (!existing.empty()) {
        number = existing[0][0];
    } else {
        const auto top = Rows("select count(*), max(num) from krm_images", {}, 2);
        number = std::to_string((top.empty() || top[0][0] == "0" ? 0 : std::stoll(top[0][1])) + 1);
    }
    if (!Prepare("delete from krm_images where uid_key = ?", {Lower(uid)}).Run())
        return 0;
    const Ko::Data::Statement insert =
        Prepare("insert into krm_images (num, uid_key, path, entry) values (?, ?, ?, ?)",
                {number, Lower(uid), path, Hex(&entry, sizeof(entry))});
    return insert.Run() ? 1 : 0;
}

std::vector<std::pair<int64_t, _KRMImageEntry>> AllEntries()
{
    std::vector<std::pair<int64_t, _KRMImageEntry>> all;
    for (const auto& row : Rows("select num, entry from krm_images order by num", {}, 2)) {
        _KRMImageEntry entry;
        if (Unhex(row[1], &entry, sizeof(entry)))
            all.emplace_back(std::stoll(row[0]), entry);
    }
    return all;
}

tagSQLQueryResult Block(const std::vector<_KRMImageEntry>& entries)
{
    tagSQLQueryResult result{};
    result.status = std::stoi(Setting("query_status", "1"));
    result.recordSize = std::stoull(Setting("record_size", "1032"));
    result.recordCount = entries.size();
    if (entries.empty())
        return result;
    auto* records = static_cast<_KRMImageRecord*>(std::calloc(entries.size(), sizeof(_KRMImageRecord)));
    for (size_t i = 0; i < entries.size(); ++i) {
        records[i].recordNumber = static_cast<int32_t>(i);
        records[i].entry = entries[i];
    }
    result.flags = 1;
    result.records = reinterpret_cast<uintptr_t>(records);
    return result;
}

bool KeyPasses(const char* filter, const char* candidate, size_t width, bool id = false)
{
    const std::string f = Field(filter, width);
    if (f.empty())
        return true;
    const std::string c = Field(candidate, width);
    return id ? Normalized(f) == Normalized(c) : Lower(f) == Lower(c);
}

bool ModalityPasses(const _KRMImageEntry& filter, const _KRMImageEntry& candidate)
{
    const std::string f = Field(filter.modality, 16);
    if (f.empty())
        return true;
    const std::string c = Field(candidate.modality, 16);
    if (f.find('\\') != std::string::npos || f.find(';') != std::string::npos)
        return !c.empty() && f.find(c) != std::string::npos;
    return Lower(f) == Lower(c);
}

tagSQLQueryResult Query(const _KRMImageEntry* filter)
{
    std::vector<_KRMImageEntry> found;
    if (filter != nullptr) {
        for (const auto& [number, entry] : AllEntries()) {
            if (KeyPasses(filter->studyInstanceUid, entry.studyInstanceUid, 64) &&
                KeyPasses(filter->seriesInstanceUid, entry.seriesInstanceUid, 64) &&
                KeyPasses(filter->sopInstanceUid, entry.sopInstanceUid, 64) &&
                KeyPasses(filter->patientId, entry.patientId, 64, true) &&
                KeyPasses(filter->patientSex, entry.patientSex, 16) && ModalityPasses(*filter, entry))
                found.push_back(entry);
        }
    }
    return Block(found);
}

// One line a call, so that a test sees which of its clicks reached the plug-in.
void LogCall(const std::string& line)
{
    const std::string log = Setting("call_log");
    if (!log.empty())
        std::ofstream(log, std::ios::app) << line << "\n";
}

uint32_t CopyText(const std::string& text, char* buffer, uint32_t size)
{
    if (buffer != nullptr && size > 0) {
        const size_t n = std::min<size_t>(text.size(), size);
        std::memcpy(buffer, text.data(), n);
        if (n < size)
            buffer[n] = 0;
    }
    return static_cast<uint32_t>(text.size());
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void DBSetMainWindow(uintptr_t) {}
EXPORT void DBSetTranslateCallback(KRMSqlTranslateCallback) {}
EXPORT void DBSetStorageDirectory(const char* configs, const char*, const char*)
{
    g.configs = configs ? configs : "";
    ReadSettings();
}
EXPORT void DBSetDatabasePath(const char* path) { g.databasePath = path ? path : ""; }
EXPORT void DBSetImagesPath(const char* path) { g.imagesPath = path ? path : ""; }
EXPORT void DBSetOptions(uint32_t) {}
EXPORT uint32_t DBGetErrorMessage(char* buffer, uint32_t size) { return CopyText(g.error, buffer, size); }
EXPORT uint32_t DBGetOptionsDescription(char* buffer, uint32_t size)
{
    return CopyText("Provider " + Setting("provider"), buffer, size);
}
EXPORT uint32_t DBGetDatabaseDescription(char* buffer, uint32_t size)
{
    return CopyText("Images of " + g.databasePath, buffer, size);
}
EXPORT int64_t DBDisplayOptions(uintptr_t parent)
{
    LogCall(std::string("DBDisplayOptions ") + (parent != 0 ? "with its parent" : "without a parent"));
    return std::stoll(Setting("options_answer", "2"));
}

EXPORT int64_t DBMountDB()
{
    ReadSettings();
    LogCall("DBMountDB " + g.databasePath);
    g.db = Ko::Handle<Ko::Data::IDatabase>();
    Ko::Handle<Ko::Data::IProvider> provider;
    Ko::String name(Setting("provider"));
    if (FAILED(Ko_CreateDataProvider(name.Get(), nullptr, provider.ReleaseAndGetAddressOf())) || !provider) {
        g.error = "Unknown provider '" + Setting("provider") + "'";
        return 0;
    }
    Ko::String connection(Setting("connection"));
    if (FAILED(provider->Open(connection.Get(), g.db.ReleaseAndGetAddressOf())) || !g.db) {
        g.error = "Cannot open '" + Setting("connection") + "': " + LastKoMessage();
        g.db = Ko::Handle<Ko::Data::IDatabase>();
        return 0;
    }
    Exec("create table if not exists krm_images (num integer, uid_key varchar(64) primary key, "
         "path varchar(1024), entry text)");
    return 1;
}

EXPORT int64_t DBCloseDB()
{
    g.db = Ko::Handle<Ko::Data::IDatabase>();
    return 1;
}

EXPORT int64_t DBIsValidDB() { return !!g.db ? 1 : 0; }

#ifdef QM_SQL_PLUGIN_FULL
EXPORT int32_t DBGetFirst(int32_t* cursor)
{
    *cursor = 0;
    return AllEntries().empty() ? 0 : 1;
}

EXPORT int32_t DBGetNext(int32_t* cursor, _KRMImageRecord* record)
{
    const auto all = AllEntries();
    if (*cursor < 0 || static_cast<size_t>(*cursor) >= all.size())
        return 0;
    record->recordNumber = static_cast<int32_t>(all[static_cast<size_t>(*cursor)].first);
    record->entry = all[static_cast<size_t>(*cursor)].second;
    ++*cursor;
    return 1;
}

EXPORT int64_t DBDeleteImage(const char* uid, int32_t, uint32_t)
{
    if (uid == nullptr || Rows("select num from krm_images where uid_key = ?", {Lower(uid)}, 1).empty())
        return 0;
    return Prepare("delete from krm_images where uid_key = ?", {Lower(uid)}).Run() ? 1 : 0;
}
#endif

EXPORT uint32_t DBGetNumberOfRecords()
{
    const auto rows = Rows("select count(*) from krm_images", {}, 1);
    return rows.empty() ? 0 : static_cast<uint32_t>(std::stoul(rows[0][0]));
}

EXPORT void DBUpdateDatabase(KRMSqlProgress)
{
    LogCall("DBUpdateDatabase " + g.imagesPath);
    std::error_code failed;
    for (const auto& item : std::filesystem::directory_iterator(g.imagesPath, failed)) {
        const std::filesystem::path path = item.path();
        if (path.extension() == ".DIC")
            Store(path.stem().c_str(), path.c_str());
    }
}

EXPORT int64_t DBAccumulateDateData(void*, KRMSqlProgress) { return 1; }
EXPORT int64_t DBUpdateImageEntry(const char* uid, const char* path) { return Store(uid, path); }
EXPORT int64_t DBAddToDatabase(const char* uid, const char* path) { return Store(uid, path); }

EXPORT int32_t DBGetImageEntry_ByRecordNumber(int32_t number, _KRMImageRecord* record, uint32_t size, uint32_t)
{
    if (size != sizeof(_KRMImageRecord))
        return -1;
    const auto top = Rows("select max(num) from krm_images", {}, 1);
    if (top.empty() || top[0][0].empty() || number > std::stoll(top[0][0]))
        return -1;
    const auto rows = Rows("select entry from krm_images where num = ?", {std::to_string(number)}, 1);
    if (rows.empty() || !Unhex(rows[0][0], &record->entry, sizeof(record->entry)))
        return 0;
    record->recordNumber = number;
    return 1;
}

EXPORT int32_t DBGetImageEntry_ByImageUID(const char* uid, _KRMImageRecord* record, uint32_t size, uint32_t)
{
    if (uid == nullptr || size != sizeof(_KRMImageRecord))
        return 0;
    const auto rows = Rows("select num, entry from krm_images where uid_key = ?", {Lower(uid)}, 2);
    if (rows.empty() || !Unhex(rows[0][1], &record->entry, sizeof(record->entry)))
        return 0;
    record->recordNumber = static_cast<int32_t>(std::stoll(rows[0][0]));
    return 1;
}

EXPORT tagSQLQueryResult DBQuery_Study(const _KRMImageEntry* filter, uint32_t, const void*, uint32_t, uint32_t,
                                       KRMSqlProgress)
{
    return Query(filter);
}
EXPORT tagSQLQueryResult DBQuery_Series(const _KRMImageEntry* filter, uint32_t, const void*, uint32_t, uint32_t,
                                        KRMSqlProgress)
{
    return Query(filter);
}
EXPORT tagSQLQueryResult DBQuery_Image(const _KRMImageEntry* filter, uint32_t, const void*, uint32_t, uint32_t,
                                       KRMSqlProgress)
{
    return Query(filter);
}

EXPORT tagSQLQueryResult DBRetrieve_Study(const char* study, const char* series, const char* sop, KRMSqlProgress)
{
    _KRMImageEntry filter{};
    SetField(filter.studyInstanceUid, 64, study ? study : "", true);
    SetField(filter.seriesInstanceUid, 64, series ? series : "", true);
    SetField(filter.sopInstanceUid, 64, sop ? sop : "", true);
    return Query(&filter);
}

EXPORT int64_t DBDeleteStudy() { return 0; }
EXPORT int64_t DBDeleteSeries() { return 0; }

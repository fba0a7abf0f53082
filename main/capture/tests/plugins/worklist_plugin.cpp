// A worklist plug-in for the tests. CAPTURE_TEST_ENTRIES (default 3) entries
// are returned: the first has no study UID and a scheduled start of 0, the
// second a pregnancy status of 7 and ";"-separated lists, the third a
// patient ID that fills its whole room without a terminator. With
// CAPTURE_TEST_STATUS set the second's study UID names no file. Every
// hand-over is logged to CAPTURE_TEST_LOG ("main", "translate", "storage
// <folder> <name>", "extension <folder>", "options", "import").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture_sdk/wkldll.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Log(const std::string& line)
{
    if (const char* path = std::getenv("CAPTURE_TEST_LOG"))
        if (FILE* file = std::fopen(path, "ab")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
}

int Text(const char* text, char* buffer, int size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
    return static_cast<int>(std::strlen(text));
}

template <size_t N>
void Put(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text);
}

WKLDLLWorklistEntry* MakeEntry(int index)
{
    auto* entry = new WKLDLLWorklistEntry;
    std::memset(entry, 0, sizeof(*entry));
    const std::string n = std::to_string(index + 1);
    Put(entry->patientId, ("PID-" + n).c_str());
    Put(entry->firstName, ("Ann" + n).c_str());
    Put(entry->lastName, "Smith");
    entry->birthDate = 29221.0;  // 1980/01/01
    Put(entry->sex, "F");
    Put(entry->modality, "IO");
    Put(entry->accessionNumber, ("ACC" + n).c_str());
    Put(entry->instanceNumber, n.c_str());
    Put(entry->referringPhysician, "Dr^Who");
    Put(entry->scheduledStationAeTitle, "STATION");
    Put(entry->requestedProcedureId, ("RP" + n).c_str());
    Put(entry->scheduledStepId, ("SPS" + n).c_str());
    Put(entry->requestedProcedureDescription, "Bitewings");
    Put(entry->scheduledStepDescription, "Four bitewings");
    entry->scheduledStart = 45000.5;  // 2023/03/14 12:00
    Put(entry->studyInstanceUid, ("1.2.826.0.1.3680043.2.1143.77." + n).c_str());
    if (index == 0) {
        entry->studyInstanceUid[0] = 0;
        entry->scheduledStart = 0;
    } else if (index == 1) {
        entry->pregnancyStatus = 7;
        Put(entry->otherPatientIds, "OTHER-A;OTHER-B");
        Put(entry->medicalAlerts, "Latex;Penicillin");
        Put(entry->patientComments, "first;second");
    } else if (index == 2) {
        std::memset(entry->patientId, 'Q', sizeof(entry->patientId));
    }
    if (index == 1 && std::getenv("CAPTURE_TEST_STATUS"))
        Put(entry->studyInstanceUid, "1.2/../../3");  // no file can be named by it

    return entry;
}

}  // namespace

EXPORT int WKLDLLGetDescriptiveName(char* buffer, int size) { return Text(PLUGIN_NAME, buffer, size); }
EXPORT int WKLDLLGetDescription(char* buffer, int size) { return Text("Imports from " PLUGIN_NAME, buffer, size); }
EXPORT int WKLDLLGetExendedVersionInformation(char* buffer, int size)
{
    // A getter that forgets the terminator: the host must stop at its buffer's end.
    if (std::getenv("CAPTURE_TEST_FILL") && buffer && size > 0) {
        std::memset(buffer, 'V', static_cast<size_t>(size));
        return size;
    }
    return Text("build 7", buffer, size);
}
EXPORT void WKLDLLSetMainWindow(HWND__*) { Log("main"); }
EXPORT void WKLDLLSetTranslateCallback(WKLDLLTranslateCallback callback) { Log(callback ? "translate" : "no translate"); }
EXPORT void WKLDLLSetStorageDirectory(const char* folder, const char* name)
{
    Log(std::string("storage ") + folder + " " + name);
}
EXPORT void WKLDLLSetExtensionDirectory(const char* folder) { Log(std::string("extension ") + folder); }
EXPORT void WKLDLLDisplayOptions() { Log("options " PLUGIN_NAME); }
EXPORT WKLDLLImportResult WKLDLLImportWorklistEntries()
{
    Log("import " PLUGIN_NAME);
    const char* count = std::getenv("CAPTURE_TEST_ENTRIES");
    const int entries = count ? std::atoi(count) : 3;
    WKLDLLImportResult result{};
    WKLDLLWorklistEntry** tail = &result.first;
    for (int i = 0; i < entries; ++i) {
        *tail = MakeEntry(i);
        tail = &(*tail)->next;
    }
    result.count = static_cast<uint32_t>(entries);
    result.reserved = 0xDEADBEEF;
    return result;
}

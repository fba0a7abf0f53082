// A patient-list plug-in for the tests: CAPTURE_TEST_ENTRIES (default 2)
// patients; the first with a 70-character patient ID, the others
// "PAT-<n>" named "Jones" unless CAPTURE_TEST_NAME says otherwise. Logs "import".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture_sdk/epldll.h"

// C linkage keeps the plain name the host looks up, and default visibility keeps it exported even
// in a build that hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Appends and closes for each line, so a test can read the log right after a call and several
// plug-ins can share it. Without the variable nothing is written.
void Log(const std::string& line)
{
    if (const char* path = std::getenv("CAPTURE_TEST_LOG"))
        if (FILE* file = std::fopen(path, "ab")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
}

// Returns the full length without the terminator even when the copy was cut, so a null buffer asks
// for the length alone.
int Text(const char* text, char* buffer, int size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
    return static_cast<int>(std::strlen(text));
}

// The room comes from the array's type, so a longer text is cut to N - 1 characters and still
// terminated.
template <size_t N>
void Put(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text);
}

}  // namespace

EXPORT int EPLDLLGetDescriptiveName(char* buffer, int size) { return Text(PLUGIN_NAME, buffer, size); }
EXPORT int EPLDLLGetDescription(char* buffer, int size) { return Text("Patients from " PLUGIN_NAME, buffer, size); }
EXPORT void EPLDLLDisplayOptions() { Log("options " PLUGIN_NAME); }
EXPORT void EPLDLLSetExtensionDirectory(const char* folder) { Log(std::string("extension ") + folder); }
EXPORT EPLDLLImportResult EPLDLLImportPatients()
{
    Log(std::string("import ") + PLUGIN_NAME);
    const char* count = std::getenv("CAPTURE_TEST_ENTRIES");
    const int entries = count ? std::atoi(count) : 2;
    const char* family = std::getenv("CAPTURE_TEST_NAME");
    EPLDLLImportResult result{};
    // Points at the link to fill next: first result.first, then each entry's next. The list keeps
    // its order, and with 0 entries first stays null.
    EPLDLLPatientEntry** tail = &result.first;
    for (int i = 0; i < entries; ++i) {
        auto* entry = new EPLDLLPatientEntry;
        // Plain new may leave the fields unset; zeroing also makes the last entry's next the null
        // that ends the list.
        std::memset(entry, 0, sizeof(*entry));
        if (i == 0)
            Put(entry->patientId, std::string(70, '7').c_str());
        else
            Put(entry->patientId, ("PAT-" + std::to_string(i)).c_str());
        Put(entry->firstName, "Bob");
        Put(entry->lastName, family ? family : "Jones");
        entry->birthDate = 25000.0;
        Put(entry->otherPatientIds, "OLD-1");
        Put(entry->sex, "M");
        *tail = entry;
        tail = &entry->next;
    }
    result.count = static_cast<uint32_t>(entries);
    return result;
}

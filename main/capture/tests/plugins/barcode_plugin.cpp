// A barcode plug-in for the tests: it recognises texts that begin with
// BARCODE_PREFIX and decodes "<prefix><primary>/<other>/<last>/<first>".
// GetData logs "<name> record <size> <clean|dirty>" (clean: every byte but
// the first word is zero) and answers CAPTURE_TEST_STATUS (default 1);
// with CAPTURE_TEST_FILL the family name fills its whole room unterminated,
// with CAPTURE_TEST_NO_BIRTH_DATE the record has no birth date.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "capture_sdk/bcdll.h"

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

template <size_t N>
void Put(char (&field)[N], const std::string& text)
{
    std::snprintf(field, N, "%s", text.c_str());
}

}  // namespace

EXPORT int BCDLL_IsBarcodeScannedData(const char* text)
{
    Log(std::string(PLUGIN_NAME) + " asked");
    return std::strncmp(text, BARCODE_PREFIX, std::strlen(BARCODE_PREFIX)) == 0;
}

EXPORT int BCDLL_GetData(const char* text, BCDLLScannedData* record)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    bool clean = true;
    for (size_t i = 4; i < sizeof(*record); ++i)
        clean = clean && bytes[i] == 0;
    Log(std::string(PLUGIN_NAME) + " record " + std::to_string(record->size) + (clean ? " clean" : " dirty"));
    const char* status = std::getenv("CAPTURE_TEST_STATUS");
    if (status && std::atoi(status) == 0)
        return 0;
    std::string fields[4];
    std::string rest = text + std::strlen(BARCODE_PREFIX);
    for (int i = 0; i < 4; ++i) {
        const size_t slash = rest.find('/');
        fields[i] = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    }
    Put(record->primaryId, fields[0]);
    Put(record->otherId, fields[1]);
    Put(record->lastName, fields[2]);
    Put(record->firstName, fields[3]);
    if (std::getenv("CAPTURE_TEST_FILL"))
        std::memset(record->lastName, 'L', sizeof(record->lastName));
    if (!std::getenv("CAPTURE_TEST_NO_BIRTH_DATE"))
        record->birthDate = 30000.0;
    Put(record->sex, "F");
    return 1;
}

EXPORT int BCDLL_GetDescription(char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "%s", PLUGIN_NAME);
    return 1;
}

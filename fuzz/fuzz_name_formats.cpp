// libFuzzer target for person names and name formats: the input is a format
// and a name separated by the first NUL; both go through the compiler, the
// matcher, the formatter and the PN splitters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "dicom_adapters/person_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const size_t formatLength = strnlen(text, size);
    const std::string format(text, formatLength);
    const std::string name = formatLength < size ? std::string(text + formatLength + 1, size - formatLength - 1) : "";
    CPersonNameFormat parser;
    parser.SetFormat(format.c_str(), (size & 1) ? 1 : 0);
    if (parser.Match(name.c_str())) {
        CString given, family;
        parser.GetNames(given, family);
        CPersonNameFormat::FormatName(format.c_str(), given, family);
    }
    CPersonNameFormat::FormatName(format.c_str(), name.c_str(), name.c_str());
    CString given, family, middle, rest;
    SplitPersonNameParts(name.c_str(), given, family, middle, rest);
    ParsePersonName(name.c_str(), given, family);
    BuildPersonName(given, middle, family, rest);
    RemoveInvalidFileNameCharacters(name.c_str());
    return 0;
}

#include "databases/csv_value.h"

#include <cstring>

CString KRMCsvValue(const char* value)
{
    if (value == nullptr)
        return CString();
    if (std::strpbrk(value, ",\"\r\n") == nullptr)
        return CString(value);
    CString quoted("\"");
    for (const char* c = value; *c; ++c) {
        if (*c == '"')
            quoted += '"';
        // Every line break becomes one line feed, which the text-mode file
        // writes as CR LF like the ends of the lines: a CR LF in the value
        // must not come out as CR CR LF.
        if (*c == '\r') {
            if (c[1] == '\n')
                ++c;
            quoted += '\n';
            continue;
        }
        quoted += *c;
    }
    quoted += '"';
    return quoted;
}

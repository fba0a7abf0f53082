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
        quoted += *c;
    }
    quoted += '"';
    return quoted;
}

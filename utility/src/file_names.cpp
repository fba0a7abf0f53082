#include "utility/file_names.h"

#include <ctime>

#include "utility/folders.h"
#include "utility/paths_status.h"

namespace {

bool IsLetterOrDigit(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'); }

bool HasExtension(const char* extension) { return extension != nullptr && *extension != '\0'; }

}  // namespace

CString OSPMakeSafeFileName(const char* text, BOOL keepSpaces, BOOL keepDots)
{
    CString safe;
    for (const char* p = text ? text : ""; *p; ++p) {
        const char ch = *p;
        if (IsLetterOrDigit(ch) || ch == '-' || ch == '~' || (ch == ' ' && keepSpaces) || (ch == '.' && keepDots))
            safe.AppendChar(ch);
        else
            safe.AppendChar('_');
    }
    if (safe.IsEmpty())
        safe.Format("%lx", static_cast<unsigned long>(static_cast<uint32_t>(std::time(nullptr))));
    return safe;
}

CString OSPMakeUniqueFilePath(const char* folder, const char* name, const char* extension)
{
    const CString safe = OSPMakeSafeFileName(name, TRUE, TRUE);
    const char* base = folder ? folder : "";
    CString candidate;
    if (HasExtension(extension))
        candidate.Format("%s/%s.%s", base, safe.GetString(), extension);
    else
        candidate.Format("%s/%s", base, safe.GetString());
    for (unsigned long number = 2; OSPFileExists(candidate) && number != 0; ++number) {
        if (HasExtension(extension))
            candidate.Format("%s/%s_%lu.%s", base, safe.GetString(), number, extension);
        else
            candidate.Format("%s/%s_%lu", base, safe.GetString(), number);
    }
    return candidate;
}

CString OSPMakeUniqueShortFilePath(const char* folder, const char* name, const char* extension)
{
    unsigned long next = 1;
    return OSPMakeUniqueShortFilePath(folder, name, extension, next);
}

CString OSPMakeUniqueShortFilePath(const char* folder, const char* name, const char* extension, unsigned long& next)
{
    CString stem = OSPMakeSafeFileName(name, TRUE, TRUE).Left(4);
    while (stem.GetLength() < 4)
        stem.AppendChar('0');
    const char* base = folder ? folder : "";
    CString candidate;
    for (unsigned long number = next == 0 ? 1 : next; number != 0; ++number) {
        if (HasExtension(extension))
            candidate.Format("%s/%s%04lu.%s", base, stem.GetString(), number, extension);
        else
            candidate.Format("%s/%s%04lu", base, stem.GetString(), number);
        if (!OSPFileExists(candidate)) {
            next = number;
            break;
        }
    }
    return candidate;
}

CString OSPMakeUniqueFolderPath(const char* parentFolder, const char* name, BOOL create)
{
    const CString path = OSPMakeUniqueFilePath(parentFolder, name, nullptr);
    if (create && !OSPCreateFolderPath(path))
        return CString();
    return path;
}

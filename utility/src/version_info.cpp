#include "utility/version_info.h"

#include <cstdlib>
#include <vector>

#include "platform/version_info.h"
#include "utility/command_line_args.h"
#include "utility/paths_status.h"
#include "utility/string_functions_replace.h"
#include "utility/string_parser.h"

namespace {

constexpr const char* kUnknownVersion = "<Unknown Version>";

DWORD RunValue(const CString& run)
{
    if (run.IsEmpty() || run[0] < '0' || run[0] > '9')
        return 0;
    return static_cast<DWORD>(std::strtoull(run, nullptr, 10));
}

CString LongForm(DWORD first, DWORD second, DWORD third, DWORD fourth)
{
    CString text;
    text.Format("Version %lu (%lu.%lu.%lu.%lu)", static_cast<unsigned long>(first), static_cast<unsigned long>(first),
                static_cast<unsigned long>(second), static_cast<unsigned long>(third),
                static_cast<unsigned long>(fourth));
    return text;
}

void ReplaceEach(CString& text, std::initializer_list<const char*> placeholders, const CString& value)
{
    for (const char* placeholder : placeholders)
        OSPReplaceAll(&text, placeholder, value);
}

// The running program's file: argument 0 when it names a file, else the
// file the system started.
CString ApplicationPath()
{
    const char* argument = OSPGetCommandLineArguments().GetArgument(0);
    if (argument != nullptr && CString(argument).Find('/') >= 0 && OSPFileExists(argument))
        return argument;
    return "/proc/self/exe";
}

}  // namespace

BOOL OSPQueryProductVersion(const void* versionBlock, CString& text)
{
    text.Empty();
    if (versionBlock == nullptr)
        return FALSE;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(versionBlock, "\\StringFileInfo\\040904B0\\ProductVersion", &value, &length)) {
        void* translation = nullptr;
        UINT size = 0;
        if (!VerQueryValue(versionBlock, "\\VarFileInfo\\Translation", &translation, &size) || size < 4)
            return FALSE;
        const auto* words = static_cast<const unsigned char*>(translation);
        const unsigned language = words[0] | (words[1] << 8);
        const unsigned codePage = words[2] | (words[3] << 8);
        CString name;
        name.Format("\\StringFileInfo\\%04x%04x\\ProductVersion", language, codePage);
        if (!VerQueryValue(versionBlock, name, &value, &length))
            return FALSE;
    }
    if (value == nullptr)
        return FALSE;
    text = static_cast<const char*>(value);
    return TRUE;
}

CString OSPGetFileProductVersion(const char* path)
{
    CString text;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(path, &handle);
    if (size == 0)
        return text;
    std::vector<unsigned char> block(size);
    if (GetFileVersionInfo(path, handle, size, block.data()))
        OSPQueryProductVersion(block.data(), text);
    return text;
}

BOOL OSPParseVersionText(const char* text, DWORD& first, DWORD& second, DWORD& third, DWORD& fourth)
{
    first = second = third = fourth = 0;
    COSPStringParser parser;
    parser.Parse(text ? text : "");
    parser.RemoveSeparators();
    const INT_PTR runs = parser.GetGlobCount();
    if (runs >= 1)
        first = RunValue(parser.GetGlobText(0));
    if (runs >= 2)
        second = RunValue(parser.GetGlobText(1));
    if (runs == 3)
        fourth = RunValue(parser.GetGlobText(2));
    if (runs >= 4) {
        third = RunValue(parser.GetGlobText(2));
        fourth = RunValue(parser.GetGlobText(3));
    }
    return TRUE;
}

BOOL OSPGetFileVersionNumbers(const char* path, DWORD& first, DWORD& second, DWORD& third, DWORD& fourth)
{
    first = second = third = fourth = 0;
    const CString text = OSPGetFileProductVersion(path);
    if (text.IsEmpty())
        return FALSE;
    OSPParseVersionText(text, first, second, third, fourth);
    return TRUE;
}

int OSPCompareVersions(DWORD a1, DWORD a2, DWORD a3, DWORD a4, DWORD b1, DWORD b2, DWORD b3, DWORD b4)
{
    if (a1 == 0)
        return 1;
    const DWORD a[] = {a1, a2, a3, a4};
    const DWORD b[] = {b1, b2, b3, b4};
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

CString OSPFormatVersionText(DWORD first, DWORD second, DWORD third, DWORD fourth, const char* format)
{
    CString text(format);
    const CString longForm = LongForm(first, second, third, fourth);
    CString dotted;
    dotted.Format("%lu.%lu.%lu.%lu", static_cast<unsigned long>(first), static_cast<unsigned long>(second),
                  static_cast<unsigned long>(third), static_cast<unsigned long>(fourth));
    const DWORD numbers[] = {first, second, third, fourth};
    CString number[4];
    for (int i = 0; i < 4; ++i)
        number[i].Format("%lu", static_cast<unsigned long>(numbers[i]));
    ReplaceEach(text, {"%s", "%S"}, longForm);
    ReplaceEach(text, {"%d", "%D"}, dotted);
    ReplaceEach(text, {"%v1", "%V1", "%1"}, number[0]);
    ReplaceEach(text, {"%v2", "%V2", "%2"}, number[1]);
    ReplaceEach(text, {"%v3", "%V3", "%3"}, number[2]);
    ReplaceEach(text, {"%v4", "%V4", "%4"}, number[3]);
    ReplaceEach(text, {"%v", "%V"}, longForm);
    return text;
}

CString OSPFormatFileVersion(const char* path, const char* format)
{
    DWORD first = 0, second = 0, third = 0, fourth = 0;
    if (!OSPGetFileVersionNumbers(path, first, second, third, fourth))
        return kUnknownVersion;
    return OSPFormatVersionText(first, second, third, fourth, format);
}

CString OSPGetFileVersionText(const char* path) { return OSPFormatFileVersion(path, "%s"); }

CString OSPGetApplicationVersionText() { return OSPFormatFileVersion(ApplicationPath(), "%s"); }

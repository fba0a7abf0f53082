#include "utility/path_variables.h"

#include <strings.h>

#include <cstring>

#include "utility/folders_names.h"
#include "utility/paths.h"

BOOL OSPReplacePathVariable(CString& text, const char* variable, const char* folder)
{
    if (!variable || !variable[0])
        return FALSE;
    const int length = static_cast<int>(std::strlen(variable));
    if (text.GetLength() < length || ::strncasecmp(text, variable, static_cast<size_t>(length)) != 0)
        return FALSE;
    CString rest = text.Mid(length);
    rest.Trim();
    OSPRemoveLeadingBackslashes(rest);
    // The result is a path on this system, so Windows separators in the rest
    // become ours.
    rest.Replace('\\', '/');
    CString result(folder);
    OSPRemoveTrailingBackslashes(result);
    if (!rest.IsEmpty())
        result += "/" + rest;
    else if (result.IsEmpty() && folder && OSPIsPathSeparator(folder[0]))
        result = "/";
    text = result;
    return TRUE;
}

CString OSPExpandPathVariables(const char* text)
{
    struct Variable {
        const char* name;
        CString folder;
    };
    // Every folder first, in the order of the table.
    const Variable variables[] = {
        {"%Windows%", OSPGetWindowsFolder()},
        {"%Win%", OSPGetWindowsFolder()},
        {"%System%", OSPGetSystemFolder()},
        {"%Sys%", OSPGetSystemFolder()},
        {"%Temp%", OSPGetTempFolder()},
        {"%Tmp%", OSPGetTempFolder()},
        {"%ProgramData%", OSPGetProgramDataFolder()},
        {"%CommonAppData%", OSPGetCommonAppDataFolder()},
        {"%UserAppData%", OSPGetUserAppDataFolder()},
        {"%Application%", OSPGetApplicationFolder()},
        {"%App%", OSPGetApplicationFolder()},
        {"%EXE%", OSPGetApplicationFolder()},
        {"%Common%", OSPGetCommonFilesFolder()},
        {"%Documents%", OSPGetCommonDocumentsFolder()},
        {"%Favorites%", OSPGetCommonFavoritesFolder()},
    };
    CString result(text);
    for (const Variable& variable : variables)
        OSPReplacePathVariable(result, variable.name, variable.folder);
    return result;
}

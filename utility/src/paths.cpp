#include "utility/paths.h"

#include "platform/file_system.h"

namespace {

int LastSeparator(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (OSPIsPathSeparator(path[i]))
            return i;
    return -1;
}

int NextSeparator(const CString& path, int start)
{
    for (int i = start; i < path.GetLength(); ++i)
        if (OSPIsPathSeparator(path[i]))
            return i;
    return -1;
}

// Replaces each separator pair (or separator, dot, separator) found at index
// 1 or later by its first separator, until none is left.
void CollapseFrom1(CString& path, bool dotSegment)
{
    const int width = dotSegment ? 3 : 2;
    for (int i = 1; i + width <= path.GetLength();) {
        const bool match = OSPIsPathSeparator(path[i]) && OSPIsPathSeparator(path[i + width - 1]) &&
                           (!dotSegment || path[i + 1] == '.');
        if (match) {
            path.Delete(i + 1, width - 1);
            i = 1;  // a new pair may have formed before this point
        } else {
            ++i;
        }
    }
}

}  // namespace

BOOL OSPIsPathSeparator(char ch) { return ch == '/' || ch == '\\'; }

BOOL OSPIsUNCPath(const char* path)
{
    const CString text(path);
    return text.GetLength() > 2 && OSPIsPathSeparator(text[0]) && OSPIsPathSeparator(text[1]);
}

BOOL OSPIsNetworkRoot(const char* path)
{
    const CString text(path);
    return OSPIsUNCPath(text) && OSPGetRoot(text).GetLength() == text.GetLength();
}

void OSPGetPathRoot(const char* path, CString& root)
{
    root.Empty();
    const CString text(path);
    if (text.GetLength() < 2)
        return;
    if (text[1] == ':') {
        root = text.Left(2);
        return;
    }
    if (OSPIsPathSeparator(text[0]) && OSPIsPathSeparator(text[1])) {
        const int afterServer = NextSeparator(text, 2);
        const int afterShare = afterServer < 0 ? -1 : NextSeparator(text, afterServer + 1);
        root = afterShare < 0 ? text : text.Left(afterShare);
    }
}

CString OSPGetRoot(const char* path)
{
    CString root;
    OSPGetPathRoot(path, root);
    return root;
}

void OSPSplitRoot(const char* path, CString& root, CString& rest)
{
    const CString text(path);
    OSPGetPathRoot(text, root);
    rest = root.IsEmpty() ? text : text.Mid(root.GetLength() + 1);
}

void OSPSplitPath(const char* path, CString& fileName, CString& folder)
{
    const CString text(path);
    const int last = LastSeparator(text);
    fileName = last < 0 ? text : text.Mid(last + 1);
    folder = last < 0 ? CString() : text.Left(last);
}

void OSPSplitExtension(const char* text, CString& base, CString& extension)
{
    const CString whole(text);
    const int dot = whole.ReverseFind('.');
    base = dot < 0 ? whole : whole.Left(dot);
    extension = dot < 0 ? CString() : whole.Mid(dot + 1);
}

void OSPSplitPathParts(const char* path, CString& folder, CString& base, CString& extension)
{
    CString fileName;
    OSPSplitPath(path, fileName, folder);
    OSPSplitExtension(fileName, base, extension);
}

CString OSPGetFileName(const char* path)
{
    CString fileName, folder;
    OSPSplitPath(path, fileName, folder);
    return fileName;
}

CString OSPGetFolder(const char* path)
{
    CString fileName, folder;
    OSPSplitPath(path, fileName, folder);
    return folder;
}

CString OSPGetBaseName(const char* path)
{
    CString folder, base, extension;
    OSPSplitPathParts(path, folder, base, extension);
    return base;
}

CString OSPGetExtension(const char* path)
{
    CString base, extension;
    OSPSplitExtension(path, base, extension);
    return extension;
}

void OSPRemoveExtension(const char* path, CString& result)
{
    CString extension;
    OSPSplitExtension(path, result, extension);
}

CString OSPChangeExtension(const char* path, const char* extension)
{
    CString result;
    OSPRemoveExtension(path, result);
    result.AppendFormat(".%s", extension ? extension : "");
    return result;
}

CString OSPReplaceFolder(const char* path, const char* folder)
{
    CString result;
    result.Format("%s/%s", folder ? folder : "", OSPGetFileName(path).GetString());
    return result;
}

BOOL OSPHasExtension(const char* path, const char* extension)
{
    return OSPGetExtension(path).CompareNoCase(extension ? extension : "") == 0;
}

BOOL OSPCheckNameLengths(const char* path, int baseLength, int extensionLength, BOOL exact)
{
    if (path == nullptr || *path == '\0')
        return FALSE;
    CString folder, base, extension;
    OSPSplitPathParts(path, folder, base, extension);
    if (exact)
        return base.GetLength() == baseLength && extension.GetLength() == extensionLength;
    return base.GetLength() <= baseLength && extension.GetLength() <= extensionLength;
}

BOOL OSPEndsWithBackslash(const char* text)
{
    const CString whole(text);
    return !whole.IsEmpty() && OSPIsPathSeparator(whole[whole.GetLength() - 1]);
}

void OSPRemoveTrailingBackslashes(CString& path)
{
    int length = path.GetLength();
    while (length > 0 && OSPIsPathSeparator(path[length - 1]))
        --length;
    path.Truncate(length);
}

void OSPRemoveLeadingBackslashes(CString& path)
{
    int count = 0;
    while (count < path.GetLength() && OSPIsPathSeparator(path[count]))
        ++count;
    path.Delete(0, count);
}

void OSPCollapseDotSegments(CString& path) { CollapseFrom1(path, true); }

void OSPCollapseDoubleBackslashes(CString& path) { CollapseFrom1(path, false); }

CString OSPGetUNCPath(const char* path)
{
    const CString text(path);
    if (text.IsEmpty() || OSPIsUNCPath(text))
        return text;
    const CString network = qm::platform::NetworkPathOf(text);
    return network.IsEmpty() ? text : network;
}

#include "utility/registry_values.h"

#include <cstring>
#include <memory>
#include <new>

#include "utility/translator.h"

namespace {

// Closes the key when the read ends, on every path.
class KeyCloser {
public:
    explicit KeyCloser(HKEY key) : m_key(key) {}
    ~KeyCloser() { RegCloseKey(m_key); }
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    HKEY m_key;
};

}  // namespace

HKEY OSPParseRegistryRoot(const char* rootName)
{
    struct Root {
        const char* name;
        HKEY key;
    };
    const Root roots[] = {
        {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},   {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", HKEY_USERS},
    };
    for (const Root& root : roots) {
        if (rootName && std::strcmp(rootName, root.name) == 0)
            return root.key;
    }
    return HKEY_LOCAL_MACHINE;
}

BOOL OSPOpenRegistryKey(HKEY root, const char* keyPath, REGSAM access, HKEY& key)
{
    key = nullptr;
    for (const REGSAM view : {REGSAM{0}, KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        if (RegOpenKeyEx(root, keyPath, 0, access | view, &key) == ERROR_SUCCESS)
            return TRUE;
    }
    key = nullptr;
    OSPSetLastErrorFormatted("Unable to open the key %s", keyPath ? keyPath : "");
    return FALSE;
}

BOOL OSPIsRegistryTextType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

BOOL OSPSplitRegistryValuePathText(const char* fullPath, CString& rootName, CString& keyPath, CString& valueName)
{
    rootName.Empty();
    keyPath.Empty();
    valueName.Empty();
    const CString path(fullPath);
    const int first = path.Find('\\');
    const int last = path.ReverseFind('\\');
    if (first < 0 || last <= first)
        return FALSE;
    const CString key = path.Mid(first + 1, last - first - 1);
    const CString value = path.Mid(last + 1);
    if (key.IsEmpty() || value.IsEmpty())
        return FALSE;
    rootName = path.Left(first);
    keyPath = key;
    valueName = value;
    return TRUE;
}

BOOL OSPSplitRegistryValuePath(const char* fullPath, HKEY& root, CString& keyPath, CString& valueName)
{
    CString rootName;
    if (!OSPSplitRegistryValuePathText(fullPath, rootName, keyPath, valueName))
        return FALSE;
    root = OSPParseRegistryRoot(rootName);
    return TRUE;
}

BOOL OSPReadRegistryText(HKEY root, const char* keyPath, const char* valueName, CString& text)
{
    HKEY key = nullptr;
    if (!OSPOpenRegistryKey(root, keyPath, KEY_QUERY_VALUE, key))
        return FALSE;
    KeyCloser closer(key);
    const char* const keyText = keyPath ? keyPath : "";
    const char* const valueText = valueName ? valueName : "";

    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueEx(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        OSPSetLastErrorFormatted("Unable to open the value '%s' under the key %s", valueText, keyText);
        return FALSE;
    }
    if (!OSPIsRegistryTextType(type)) {
        OSPLastError = OSPTranslate("The specified key and value contained an incompatible type");
        return FALSE;
    }
    // One byte more than the data, zero-filled: a value stored without its
    // terminator still ends, and a multi-string ends after its first string.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size) + 1]());
    if (!buffer) {
        OSPLastError = OSPTranslate("There was not enough memory to retrieve the value");
        return FALSE;
    }
    DWORD read = size;
    if (RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.get()), &read) !=
        ERROR_SUCCESS) {
        OSPSetLastErrorFormatted("Unable to obtain the value '%s' under the key %s", valueText, keyText);
        return FALSE;
    }
    text = buffer.get();
    return TRUE;
}

BOOL OSPReadRegistryTextByPath(const char* fullPath, CString& text)
{
    HKEY root = nullptr;
    CString keyPath;
    CString valueName;
    if (!OSPSplitRegistryValuePath(fullPath, root, keyPath, valueName))
        return FALSE;
    return OSPReadRegistryText(root, keyPath, valueName, text);
}

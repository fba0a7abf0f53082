#include "utility/application_variables.h"

#include <strings.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>

#include "platform/process.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility/temp_files.h"
#include "utility/translator.h"

namespace {

std::atomic<OSPVariableHook> g_hook{nullptr};

CString LocalTimeText(const char* format)
{
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[32] = {};
    strftime(text, sizeof text, format, &local);
    return CString(text);
}

CString UniqueTempFolder(BOOL preview)
{
    COSPTempFileTracker* tracker = OSPGetProcessTempFileTracker();
    if (tracker == nullptr)
        return CString();
    if (preview) {
        CString text;
        text.Format("%s/SomeUniquePathName", tracker->GetBaseFolder().GetString());
        return text;
    }
    int id = tracker->CreateWorkFolder();
    return id < 0 ? CString() : tracker->GetWorkFolderPath(id);
}

bool HoldsControlCharacter(const CString& value)
{
    for (unsigned char c : value.str()) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

bool StartsWithMarker(const char* p) { return p[0] == '<' && p[1] == '<'; }
bool EndsWithMarker(const char* p) { return p[0] == '>' && p[1] == '>'; }

// A patient or image value inside a file specification becomes part of a
// path: a family name "A/B" must not reach another folder.
void MakePathComponentSafe(CString& value)
{
    std::string text = value.str();
    for (char& c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr)
            c = '_';
    }
    value = text.c_str();
}

class Expander {
public:
    Expander(uintptr_t userValue, BOOL preview) : m_userValue(userValue), m_preview(preview) {}

    // Expands the whole text into result.
    bool Run(const char* text, CString& result)
    {
        const char* p = text;
        while (*p) {
            if (StartsWithMarker(p)) {
                CString value;
                bool ok = ExpandOne(p, 1, nullptr, value);
                result += value;
                if (!ok)
                    return false;
                continue;
            }
            result += *p++;
        }
        return true;
    }

private:
    // p points at "<<"; on return it points past the variable. enclosing is
    // the name collected so far of the variable this one is nested in.
    bool ExpandOne(const char*& p, int depth, const CString* enclosing, CString& value)
    {
        if (depth > kOSPMaxVariableNesting) {
            OSPSetLastErrorFormatted("The variables of the text are nested more than %d deep",
                                     kOSPMaxVariableNesting);
            return false;
        }
        p += 2;
        CString name;
        while (*p) {
            if (StartsWithMarker(p)) {
                CString inner;
                if (!ExpandOne(p, depth + 1, &name, inner))
                    return false;
                name += inner;
                continue;
            }
            if (EndsWithMarker(p)) {
                p += 2;
                return Resolve(name, enclosing, value);
            }
            name += *p++;
        }
        // The text ended inside the variable: the name stands for itself.
        value = name;
        return true;
    }

    bool Resolve(const CString& name, const CString* enclosing, CString& value)
    {
        value.Empty();
        if (!OSPGetVariableValue(name, m_preview, value)) {
            OSPVariableHook hook = g_hook.load();
            if (hook != nullptr) {
                int outcome = hook(value, name, m_preview, m_userValue);
                if (outcome < 0)
                    return false;
                if (outcome == 0)
                    value.Empty();
                if (enclosing != nullptr &&
                    (OSPIsFileSpecification(*enclosing) || OSPIsTempFileSpecification(*enclosing)))
                    MakePathComponentSafe(value);
            }
        }
        if (HoldsControlCharacter(value)) {
            OSPSetLastErrorFormatted("The value of the variable %s holds a control character and cannot be used",
                                     name.GetString());
            value.Empty();
            return false;
        }
        return true;
    }

    uintptr_t m_userValue;
    BOOL m_preview;
};

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

const char* SkipOpeningMarker(const char* text) { return StartsWithMarker(text) ? text + 2 : text; }

const char* const kFormHint = "Should be of the form PARAMETER(format; compression; filename)";

void SetSpecificationError(const char* what)
{
    CString format;
    format.Format("Unable to find filename %sspecification.  %s", what, kFormHint);
    OSPLastError = OSPTranslate(format);
}

}  // namespace

void OSPSetVariableHook(OSPVariableHook hook) { g_hook.store(hook); }

OSPVariableHook OSPGetVariableHook() { return g_hook.load(); }

BOOL OSPGetVariableValue(const char* name, BOOL preview, CString& value)
{
    value.Empty();
    if (name == nullptr)
        return FALSE;
    auto is = [name](std::initializer_list<const char*> names) {
        for (const char* candidate : names) {
            if (strcasecmp(name, candidate) == 0)
                return true;
        }
        return false;
    };
    if (is({"TIMETAG", "TIME"}))
        value = LocalTimeText("%H%M%S");
    else if (is({"DATETAG", "DATE"}))
        value = LocalTimeText("%Y%m%d");
    else if (is({"COMPUTERNAME"}))
        value = OSPGetComputerName(FALSE);
    else if (is({"USERNAME"}))
        value = OSPGetUserName();
    else if (is({"CLIENTNAME"})) {
        std::string client;
        if (qm::platform::GetEnvironmentValue("CLIENTNAME", client))
            value = client;
    } else if (is({"APPLICATIONNAME", "APPNAME"}))
        value = OSPGetApplicationFileName();
    else if (is({"TEMP", "TEMPPATH", "TEMPDIRECTORY"}))
        value = OSPGetTempFolder();
    else if (is({"UNIQUETEMP", "UNIQUETEMPPATH", "UNIQUETEMPDIRECTORY"}))
        value = UniqueTempFolder(preview);
    else if (is({"WINDOWSPATH", "WINPATH"}))
        value = OSPGetWindowsFolder();
    else if (is({"SYSTEMPATH", "SYSPATH"}))
        value = OSPGetSystemFolder();
    else if (is({"EXEPATH"}))
        value = OSPGetApplicationFolder();
    else if (is({"DLLPATH"}))
        value = OSPGetModuleFolder();
    else
        return FALSE;
    return TRUE;
}

BOOL OSPExpandVariables(const char* text, uintptr_t userValue, BOOL preview, CString& result)
{
    result.Empty();
    if (text == nullptr)
        return TRUE;
    Expander expander(userValue, preview);
    return expander.Run(text, result) ? TRUE : FALSE;
}

std::vector<CString> OSPSplitArgumentTemplate(const char* text)
{
    std::vector<CString> arguments;
    if (text == nullptr)
        return arguments;
    CString current;
    bool started = false;
    bool quoted = false;
    int depth = 0;
    for (const char* p = text; *p;) {
        if (StartsWithMarker(p)) {
            current += "<<";
            p += 2;
            ++depth;
            started = true;
            continue;
        }
        if (depth > 0) {
            if (EndsWithMarker(p)) {
                current += ">>";
                p += 2;
                --depth;
                continue;
            }
            current += *p++;
            continue;
        }
        const char c = *p++;
        if (c == '"') {
            quoted = !quoted;
            started = true;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (started)
                arguments.push_back(current);
            current.Empty();
            started = false;
            continue;
        }
        current += c;
        started = true;
    }
    if (started)
        arguments.push_back(current);
    return arguments;
}

BOOL OSPExpandArgumentVector(const char* text, uintptr_t userValue, BOOL preview, std::vector<CString>& arguments)
{
    arguments.clear();
    for (const CString& part : OSPSplitArgumentTemplate(text)) {
        CString expanded;
        BOOL ok = OSPExpandVariables(part, userValue, preview, expanded);
        arguments.push_back(expanded);
        if (!ok)
            return FALSE;
    }
    return TRUE;
}

BOOL OSPIsFileSpecification(const char* text)
{
    if (text == nullptr)
        return FALSE;
    const char* p = SkipOpeningMarker(text);
    return StartsWithNoCase(p, "FILENAME") || StartsWithNoCase(p, "FILE");
}

BOOL OSPIsTempFileSpecification(const char* text)
{
    if (text == nullptr)
        return FALSE;
    const char* p = SkipOpeningMarker(text);
    return StartsWithNoCase(p, "TEMPORARYFILENAME") || StartsWithNoCase(p, "TEMPFILENAME") ||
           StartsWithNoCase(p, "TEMPFILE");
}

BOOL OSPParseFileSpecification(const char* text, CString& format, CString& flag, CString& compression,
                               CString& fileName, BOOL& temporary)
{
    format.Empty();
    flag.Empty();
    compression.Empty();
    fileName.Empty();
    temporary = FALSE;
    CString spec = text != nullptr ? text : "";
    if (spec.GetLength() > 0 && spec[0] == '"')
        spec.Delete(0);
    if (spec.GetLength() > 0 && spec[spec.GetLength() - 1] == '"')
        spec.Delete(spec.GetLength() - 1);
    if (spec.IsEmpty())
        return FALSE;
    temporary = OSPIsTempFileSpecification(spec);
    if (!temporary && !OSPIsFileSpecification(spec))
        return FALSE;

    int open = spec.Find('(');
    int close = open >= 0 ? spec.Find(')', open + 1) : -1;
    if (open < 0 || close < 0) {
        SetSpecificationError("");
        return FALSE;
    }
    CString definition = spec.Mid(open + 1, close - open - 1);
    int first = definition.Find(';');
    if (first >= 0)
        format = definition.Left(first);
    format.Trim();
    if (first < 0 || format.IsEmpty()) {
        SetSpecificationError("format ");
        return FALSE;
    }
    int second = definition.Find(';', first + 1);
    if (second < 0) {
        SetSpecificationError("flag ");
        return FALSE;
    }
    flag = definition.Mid(first + 1, second - first - 1);
    flag.Trim();
    int third = definition.Find(';', second + 1);
    if (third < 0) {
        SetSpecificationError("compression ");
        return FALSE;
    }
    compression = definition.Mid(second + 1, third - second - 1);
    compression.Trim();
    fileName = definition.Mid(third + 1);
    fileName.Trim();
    if (fileName.IsEmpty()) {
        SetSpecificationError("file ");
        return FALSE;
    }
    return TRUE;
}

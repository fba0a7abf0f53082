#include "capture/import_extension_object.h"

#include "capture/plugin_texts.h"
#include "configuration/program_configuration.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility/translator.h"
#include "utility/version_info.h"

namespace qm::capture {

namespace {
using SetMainWindowProc = void (*)(HWND__*);
using SetTranslateCallbackProc = void (*)(int (*)(const char*, char*, int));
using SetStorageDirectoryProc = void (*)(const char*, const char*);
using SetExtensionDirectoryProc = void (*)(const char*);
}  // namespace

CImportExtensionObject::CImportExtensionObject(const char* path, const char* prefix, const ExtensionMountTexts& texts)
    : m_library(path), m_prefix(prefix), m_texts(texts)
{
}

// The library goes with m_library; the derived pointers are gone by now.
CImportExtensionObject::~CImportExtensionObject() = default;

FARPROC CImportExtensionObject::BindExport(const char* name) const { return m_library.Bind(m_prefix + name); }

void CImportExtensionObject::ClearExports()
{
    m_getErrorMessage = nullptr;
    m_getExtendedVersion = m_getDescriptiveName = m_getDescription = nullptr;
    m_displayOptions = nullptr;
}

BOOL CImportExtensionObject::Mount()
{
    if (m_library.IsLoaded())
        return TRUE;
    ClearExports();
    ClearImportExports();
    if (!m_library.Load(m_texts))
        return FALSE;
    m_getErrorMessage = BindExport("GetErrorMessage");
    m_getExtendedVersion = reinterpret_cast<TextProc>(BindExport("GetExendedVersionInformation"));
    m_getDescriptiveName = reinterpret_cast<TextProc>(BindExport("GetDescriptiveName"));
    m_getDescription = reinterpret_cast<TextProc>(BindExport("GetDescription"));
    auto setMainWindow = reinterpret_cast<SetMainWindowProc>(BindExport("SetMainWindow"));
    auto setTranslateCallback = reinterpret_cast<SetTranslateCallbackProc>(BindExport("SetTranslateCallback"));
    auto setStorageDirectory = reinterpret_cast<SetStorageDirectoryProc>(BindExport("SetStorageDirectory"));
    auto setExtensionDirectory = reinterpret_cast<SetExtensionDirectoryProc>(BindExport("SetExtensionDirectory"));
    m_displayOptions = reinterpret_cast<void (*)()>(BindExport("DisplayOptions"));
    BindImportExports();
    if (setMainWindow) {
        CWnd* main = AfxGetMainWnd();
        setMainWindow(main ? main->GetSafeHwnd() : nullptr);
    }
    if (setTranslateCallback)
        setTranslateCallback(OSPTranslateIntoBuffer);
    if (setStorageDirectory)
        setStorageDirectory(theConfiguration.GetConfigsFolder(), theConfiguration.GetConfigurationName());
    if (setExtensionDirectory)
        setExtensionDirectory(theConfiguration.GetBinFolder());
    return TRUE;
}

void CImportExtensionObject::Unload()
{
    m_library.Free();
    ClearExports();
    ClearImportExports();
}

CString CImportExtensionObject::GetDescriptiveName()
{
    return Mount() && m_getDescriptiveName ? CallTextGetter(m_getDescriptiveName) : OSPTranslate("<Unknown>");
}

CString CImportExtensionObject::GetDescription()
{
    return Mount() && m_getDescription ? CallTextGetter(m_getDescription) : OSPTranslate("<Unknown>");
}

CString CImportExtensionObject::GetExtendedVersionInformation()
{
    return Mount() && m_getExtendedVersion ? CallTextGetter(m_getExtendedVersion) : CString();
}

CString CImportExtensionObject::GetVersionText()
{
    CString text = OSPGetFileVersionText(GetPath());
    const CString extended = GetExtendedVersionInformation();
    if (!extended.IsEmpty())
        text += " / " + extended;
    return text;
}

void CImportExtensionObject::DisplayOptions()
{
    if (Mount() && m_displayOptions)
        m_displayOptions();
}

}  // namespace qm::capture

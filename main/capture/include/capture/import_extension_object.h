// One plug-in file of the kinds that import records into the local
// databases (worklist and patient-list plug-ins): loaded on first use, its
// exports bound by name under the kind's prefix, then handed the main
// window, the translation callback, the configuration folder with the
// configuration name and the program folder. The kinds add their import.
#pragma once

#include "capture/extension_library.h"
#include "platform/afx.h"

namespace qm::capture {

class CImportExtensionObject {
public:
    // prefix: "WKLDLL" or "EPLDLL"; texts outlive the object.
    CImportExtensionObject(const char* path, const char* prefix, const ExtensionMountTexts& texts);
    virtual ~CImportExtensionObject();
    CImportExtensionObject(const CImportExtensionObject&) = delete;
    CImportExtensionObject& operator=(const CImportExtensionObject&) = delete;

    BOOL Mount();
    void Unload();
    BOOL IsLoaded() const { return m_library.IsLoaded(); }
    const CString& GetPath() const { return m_library.GetPath(); }
    CString GetFileTitle() const { return m_library.GetFileTitle(); }

    // "<Unknown>" (translated) when unavailable.
    CString GetDescriptiveName();
    CString GetDescription();
    // Empty when unavailable.
    CString GetExtendedVersionInformation();
    // The file's version, then " / " and the extended information when any.
    CString GetVersionText();
    void DisplayOptions();

protected:
    // The export "<prefix><name>", null while not loaded or when absent.
    FARPROC BindExport(const char* name) const;
    virtual void BindImportExports() = 0;
    virtual void ClearImportExports() = 0;

private:
    using TextProc = int (*)(char*, int);
    void ClearExports();

    CExtensionLibrary m_library;
    CString m_prefix;
    const ExtensionMountTexts& m_texts;
    FARPROC m_getErrorMessage = nullptr;  // bound, never called
    TextProc m_getExtendedVersion = nullptr;
    TextProc m_getDescriptiveName = nullptr;
    TextProc m_getDescription = nullptr;
    void (*m_displayOptions)() = nullptr;
};

// Mount texts of the two kinds.
inline constexpr ExtensionMountTexts kWKLDLLMountTexts{
    "Mount WKLDLL File Error",
    "The WKLDLL file '%s' could not be mounted!\n\nThe imaging device definitions contained in this WKLDLL will be "
    "unavailable.\n\nOperating system reported error #%lu",
    "The WKLDLL file '%s' could not be loaded!\n\nThe imaging device contained in this WKLDLL will be "
    "unavailable.\n\nOperating system reported error #%lu"};
inline constexpr ExtensionMountTexts kEPLDLLMountTexts{
    "Mount EPLDLL File Error",
    "The EPLDLL file '%s' could not be mounted!\n\nThe imaging device definitions contained in this EPLDLL will be "
    "unavailable.\n\nOperating system reported error #%lu",
    "The EPLDLL file '%s' could not be loaded!\n\nThe imaging device contained in this EPLDLL will be "
    "unavailable.\n\nOperating system reported error #%lu"};

}  // namespace qm::capture

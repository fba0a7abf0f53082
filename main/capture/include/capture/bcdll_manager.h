// The barcode reader plug-ins ("*.BCDLL" in the program folder, scanned
// once at start-up): the first plug-in, in the order found, that recognises
// a scanned text decodes it. The manager answers the databases' barcode
// interface once installed.
#pragma once

#include "capture/extension_library.h"
#include "capture/extension_list.h"
#include "capture_sdk/bcdll.h"
#include "databases/bcdll_manager.h"
#include "platform/afx.h"

namespace qm::capture {

class CBCDLLObject {
public:
    explicit CBCDLLObject(const char* path);
    virtual ~CBCDLLObject();
    CBCDLLObject(const CBCDLLObject&) = delete;
    CBCDLLObject& operator=(const CBCDLLObject&) = delete;

    BOOL Mount();
    void Unload();
    BOOL IsLoaded() const { return m_library.IsLoaded(); }
    const CString& GetPath() const { return m_library.GetPath(); }

    // 0 when the file cannot be mounted or lacks the export.
    int IsBarcodeScannedData(const char* text);
    // The record is zeroed with 1328 in its first word before the plug-in
    // fills it; untouched and 0 when the plug-in cannot be asked.
    int GetData(const char* text, BCDLLScannedData& record);
    // Empty when unavailable.
    CString GetDescription();

private:
    void ClearExports();

    CExtensionLibrary m_library;
    BCDLLIsScannedDataProc m_isScannedData = nullptr;
    BCDLLGetDataProc m_getData = nullptr;
    BCDLLTextProc m_getDescription = nullptr;
};

class CBCDLLManager : public CExtensionList<CBCDLLObject>, public IBCDLLManager {
public:
    void LoadExtensions();
    void LoadExtensionsFrom(const char* folder);

    // The first plug-in that recognises the text, else null.
    CBCDLLObject* FindScannerForData(const char* text);
    // The databases' question: recognised and decoded, the person's fields
    // read within their room.
    BOOL FindScannerForData(const char* text, tagBCScannedPerson& person) override;
};

CBCDLLManager& GetBCDLLManager();

// The person's fields of a filled record, each read within its room.
void ReadScannedPerson(const BCDLLScannedData& record, tagBCScannedPerson& person);

inline constexpr ExtensionMountTexts kBCDLLMountTexts{
    "Mount BCDLL File Error",
    "The BCDLL file '%s' could not be mounted!\n\nThe imaging device definitions contained in this BCDLL will be "
    "unavailable.\n\nOperating system reported error #%lu",
    "The BCDLL file '%s' could not be loaded!\n\nThe imaging device contained in this BCDLL will be "
    "unavailable.\n\nOperating system reported error #%lu"};

}  // namespace qm::capture

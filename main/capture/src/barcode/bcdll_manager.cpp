/*
 * Loads barcode plug-ins on demand and asks them in turn which one recognises a scanned text. The
 * first that answers non-zero is asked for the data, and its fixed-size record is turned into a
 * person. The wrapper's calls mount the library themselves, so no caller has to load it first.
 * Export pointers are valid just while the library stays loaded, and a null one makes its call
 * return zero or an empty text.
 */
#include "capture/bcdll_manager.h"

#include <cmath>
#include <cstring>

#include "capture/plugin_texts.h"
#include "configuration/program_configuration.h"

namespace qm::capture {

CBCDLLObject::CBCDLLObject(const char* path) : m_library(path) {}

CBCDLLObject::~CBCDLLObject() { Unload(); }

void CBCDLLObject::ClearExports()
{
    m_isScannedData = nullptr;
    m_getData = nullptr;
    m_getDescription = nullptr;
}

BOOL CBCDLLObject::Mount()
{
    if (m_library.IsLoaded())
        return TRUE;
    ClearExports();
    if (!m_library.Load(kBCDLLMountTexts))
        return FALSE;
    m_isScannedData = m_library.BindAs<BCDLLIsScannedDataProc>("BCDLL_IsBarcodeScannedData");
    m_getData = m_library.BindAs<BCDLLGetDataProc>("BCDLL_GetData");
    m_getDescription = m_library.BindAs<BCDLLTextProc>("BCDLL_GetDescription");
    return TRUE;
}

void CBCDLLObject::Unload()
{
    // The pointers go together with the library: left set, they would pass the null checks and
    // lead into unloaded code.
    m_library.Free();
    ClearExports();
}

int CBCDLLObject::IsBarcodeScannedData(const char* text)
{
    if (!Mount() || !m_isScannedData)
        return 0;
    return m_isScannedData(text ? text : "");
}

int CBCDLLObject::GetData(const char* text, BCDLLScannedData& record)
{
    if (!Mount() || !m_getData)
        return 0;
    // Zeroed before the call, so a field the plug-in leaves alone reads as empty and not as what
    // the caller's record held before.
    std::memset(&record, 0, sizeof(record));
    record.size = sizeof(BCDLLScannedData);
    return m_getData(text ? text : "", &record);
}

CString CBCDLLObject::GetDescription()
{
    return Mount() && m_getDescription ? CallTextGetter(m_getDescription) : CString();
}

void CBCDLLManager::LoadExtensions() { LoadExtensionsFrom(theConfiguration.GetBinFolder()); }

void CBCDLLManager::LoadExtensionsFrom(const char* folder) { ScanFolder(folder, "BCDLL"); }

CBCDLLObject* CBCDLLManager::FindScannerForData(const char* text)
{
    // List order decides when several plug-ins would accept the same text: the first one wins and
    // the rest are not asked.
    for (const auto& extension : m_extensions)
        if (extension->IsBarcodeScannedData(text))
            return extension.get();
    return nullptr;
}

BOOL CBCDLLManager::FindScannerForData(const char* text, tagBCScannedPerson& person)
{
    CBCDLLObject* scanner = FindScannerForData(text);
    if (!scanner)
        return FALSE;
    BCDLLScannedData record{};
    if (!scanner->GetData(text, record))
        return FALSE;
    ReadScannedPerson(record, person);
    return TRUE;
}

void ReadScannedPerson(const BCDLLScannedData& record, tagBCScannedPerson& person)
{
    person.primaryId = FieldText(record.primaryId);
    person.otherId = FieldText(record.otherId);
    person.firstName = FieldText(record.firstName);
    person.lastName = FieldText(record.lastName);
    // The date is the plug-in's: one that is no number is taken as none.
    person.birthDate = std::isfinite(record.birthDate) ? record.birthDate : 0;
    person.sex = FieldText(record.sex);
}

CBCDLLManager& GetBCDLLManager()
{
    // Built on the first call and shared by every later one.
    static CBCDLLManager manager;
    return manager;
}

}  // namespace qm::capture

#include "capture/ixdll_manager.h"

#include "configuration/program_configuration.h"

namespace qm::capture {

namespace {

void AddUniqueExact(CStringArray& out, const CString& token)
{
    for (INT_PTR i = 0; i < out.GetSize(); ++i)
        if (out[i] == token)
            return;
    out.Add(token);
}

}  // namespace

CIXDLLManager::CIXDLLManager() : m_onOffList(*this) {}

CIXDLLManager::~CIXDLLManager() { UnloadAll(); }

CString CIXDLLManager::GetProgramFolder() { return theConfiguration.GetBinFolder(); }

void CIXDLLManager::LoadExtensions() { LoadExtensionsFrom(GetProgramFolder()); }

void CIXDLLManager::LoadExtensionsFrom(const char* folder)
{
    ScanFolder(folder, "IXDLL", [this](const CString& path) { return std::make_unique<CIXDLLObject>(*this, path); });
    m_onOffList.LoadFrom(folder);
}

void CIXDLLManager::UnloadAll()
{
    m_messageReceiver = nullptr;
    CExtensionList::UnloadAll();
}

CIXDLLObject* CIXDLLManager::FindByFileName(const char* name) const
{
    const int index = IndexOfFileName(name);
    return index >= 0 ? GetAt(index) : nullptr;
}

int CIXDLLManager::IndexOfFileName(const char* name) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->GetFileTitle().CompareNoCase(name ? name : "") == 0)
            return i;
    return -1;
}

BOOL CIXDLLManager::FindByGUID(const char* guid, CIXDLLObject*& found)
{
    found = nullptr;
    for (const auto& extension : m_extensions) {
        if (extension->GetGUID().CompareNoCase(guid ? guid : "") == 0) {
            found = extension.get();
            return TRUE;
        }
    }
    return FALSE;
}

void CIXDLLManager::GetExtensionsOfType(int type, IXDLLObjectList& out)
{
    out.clear();
    for (const auto& extension : m_extensions)
        if (extension->GetType() == type)
            out.push_back(extension.get());
}

void CIXDLLManager::GetExtensionsForModality(const char* modality, IXDLLObjectList& out, BOOL skipSwitchedOff)
{
    out.clear();
    const bool any = !modality || !*modality;
    for (const auto& extension : m_extensions) {
        if (skipSwitchedOff && IsSwitchedOff(*extension))
            continue;
        if (any || extension->SupportsModality(modality))
            out.push_back(extension.get());
    }
}

void CIXDLLManager::GetEmbeddedFileExtensionsForModality(const char* modality, IXDLLObjectList& out,
                                                         BOOL skipSwitchedOff)
{
    GetExtensionsForModality(modality, out, skipSwitchedOff);
    std::erase_if(out, [](CIXDLLObject* extension) { return !extension->HasEmbeddedFileSupport(); });
}

void CIXDLLManager::GetExtensionsNotSupportingModality(const char* modality, IXDLLObjectList& out,
                                                       BOOL skipSwitchedOff)
{
    out.clear();
    for (const auto& extension : m_extensions) {
        if (skipSwitchedOff && IsSwitchedOff(*extension))
            continue;
        if (!extension->SupportsModality(modality ? modality : ""))
            out.push_back(extension.get());
    }
}

void CIXDLLManager::GetAllSupportedModalities(CStringArray& out, BOOL skipSwitchedOff, BOOL defaultsWhenEmpty)
{
    out.RemoveAll();
    for (const auto& extension : m_extensions) {
        if (skipSwitchedOff && IsSwitchedOff(*extension))
            continue;
        const CString text = extension->GetSupportedModalities();
        int start = 0;
        // Tokenize skips empty fields; empty tokens would be dropped anyway.
        for (CString token = text.Tokenize(";", start); start >= 0; token = text.Tokenize(";", start)) {
            token.Trim();
            if (!token.IsEmpty())
                AddUniqueExact(out, token);
        }
    }
    if (out.GetSize() == 0 && defaultsWhenEmpty)
        for (const char* code : {"XC", "OT", "DX", "IO", "PX", "CR", "ES", "CT"})
            out.Add(code);
}

void CIXDLLManager::GetDeviceTypes(std::vector<tagIXDLLDeviceType>& out, BOOL includeUnavailable)
{
    out.clear();
    for (const auto& extension : m_extensions) {
        tagIXDLLDeviceType entry{};
        if (!extension->GetTypeAndDescription(entry.type, entry.text) && !includeUnavailable)
            continue;
        bool present = false;
        for (const tagIXDLLDeviceType& known : out)
            present = present || known.type == entry.type;
        if (!present)
            out.push_back(entry);
    }
}

void CIXDLLManager::RegisterMessageExtension(CIXDLLObject* extension)
{
    if (extension && extension->IsMessageExtension())
        m_messageReceiver = extension;
}

BOOL CIXDLLManager::PreTranslateMessage(MSG* message)
{
    if (!m_messageReceiver || !m_messageReceiver->IsLoaded() || !m_messageReceiver->GetMessageProc())
        return FALSE;
    return m_messageReceiver->GetMessageProc()(message) != 0 ? TRUE : FALSE;
}

BOOL CIXDLLManager::IsSwitchedOff(const CIXDLLObject& extension) const
{
    return m_onOffList.IsDisabled(extension.GetFileTitle());
}

void CIXDLLManager::OnLoadFailureReported(CIXDLLObject& extension)
{
    if (!theConfiguration.Read([](const CProgramConfigurationFields& fields) {
            return fields.m_autoDisableMissingExtensions != 0;
        }))
        return;
    m_onOffList.SetState(extension.GetFileTitle(), 0);
    m_onOffList.Save();
}

CIXDLLManager& GetIXDLLManager()
{
    static CIXDLLManager manager;
    return manager;
}

}  // namespace qm::capture

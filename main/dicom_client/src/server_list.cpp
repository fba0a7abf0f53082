#include "dicom_client/server_list.h"

#include <algorithm>

#include "server_list_installation.h"
#include "utility/last_error.h"
#include "utility/translator.h"

DicomServerList::DicomServerList() = default;

DicomServerList::~DicomServerList()
{
    if (m_installation)
        m_installation->Uninstall();
}

CKoDicomServerEntry* DicomServerList::FindByHost(const char* host) const
{
    const CString wanted(host ? host : "");
    for (const auto& entry : m_entries) {
        if (entry->m_host == wanted)
            return entry.get();
    }
    return nullptr;
}

int DicomServerList::IndexOf(const CKoDicomServerEntry* entry) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].get() == entry)
            return static_cast<int>(i);
    }
    return -1;
}

CString DicomServerList::MakeUniqueName(const char* name, const char* suffix) const
{
    CString base(name ? name : "");
    if (!FindByName(base))
        return base;
    if (suffix && *suffix) {
        CString withSuffix;
        withSuffix.Format("%s_%s", base.GetString(), suffix);
        if (!FindByName(withSuffix))
            return withSuffix;
        base = withSuffix;
    }
    for (unsigned long n = 2;; ++n) {
        CString candidate;
        candidate.Format("%s%lu", base.GetString(), n);
        if (!FindByName(candidate))
            return candidate;
    }
}

BOOL DicomServerList::Add(CKoDicomServerEntry& definition, BOOL makeUnique, BOOL save)
{
    if (FindByName(definition.m_name)) {
        if (!makeUnique)
            return FALSE;
        definition.m_name = MakeUniqueName(definition.m_name, definition.m_clientAeTitle);
    }
    auto copy = std::make_unique<CKoDicomServerEntry>();
    copy->CopyFrom(definition);
    m_entries.push_back(std::move(copy));
    return save ? Save() : TRUE;
}

BOOL DicomServerList::AddTemporary(CKoDicomServerEntry& definition, BOOL makeUnique)
{
    if (FindByName(definition.m_name)) {
        if (!makeUnique)
            return FALSE;
        definition.m_name = MakeUniqueName(definition.m_name, definition.m_clientAeTitle);
    }
    auto copy = std::make_unique<CKoDicomServerEntry>();
    copy->CopyFrom(definition);
    copy->m_temporary = TRUE;
    m_entries.push_back(std::move(copy));
    return Save();
}

void DicomServerList::RemoveTemporary()
{
    std::erase_if(m_entries, [](const auto& entry) { return entry->m_temporary != FALSE; });
}

int DicomServerList::CountStorageServers() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const auto& entry) { return entry->IsStorageServer(); }));
}

int DicomServerList::CountWorklistServers() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                          [](const auto& entry) { return entry->IsWorklistServer(); }));
}

BOOL DicomServerList::HasForwardingTarget() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const auto& entry) { return entry->IsStorageServer() && entry->m_forwardingTarget; });
}

int DicomServerList::AppendStorageServerNames(CStringArray& names, BOOL enabledOnly, BOOL withDetails) const
{
    for (const auto& entry : m_entries) {
        if (!entry->IsStorageServer() || (enabledOnly && !entry->m_enabled))
            continue;
        CString text = entry->m_name;
        if (withDetails)
            text.Format("%s (%s, %s)", entry->m_name.GetString(), entry->m_serverAeTitle.GetString(),
                        entry->m_host.GetString());
        names.Add(text);
    }
    return static_cast<int>(names.GetSize());
}

void DicomServerList::SortByName()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto& a, const auto& b) { return a->m_name.CompareNoCase(b->m_name) < 0; });
}

void DicomServerList::Clear() { ClearEntries(TRUE); }

BOOL DicomServerList::Load(const char* path)
{
    Clear();
    Install();
    return LoadFrom(path, FALSE);
}

unsigned int DicomServerList::WrittenMagic() const { return CKoDicomServerEntry::kListMagic; }

unsigned int DicomServerList::WrittenVersion() const { return CKoDicomServerEntry::kCurrentVersion; }

BOOL DicomServerList::AcceptsPreamble(unsigned int magic, unsigned int version) const
{
    if (magic == CKoDicomServerEntry::kListMagic && version > CKoDicomServerEntry::kCurrentVersion) {
        OSPLastError = OSPTranslate("New, unsupported, newer version of the DICOM server definitions detected.  "
                                    "Unable to read the DICOM servers.");
        return FALSE;
    }
    if (magic != CKoDicomServerEntry::kListMagic && magic != CKoDicomServerEntry::kFirstListMagic) {
        OSPLastError = OSPTranslate("New, unsupported version of the DICOM servers definitions detected.  Unable to "
                                    "read the DICOM servers.");
        return FALSE;
    }
    return TRUE;
}

void DicomServerList::Install()
{
    if (!m_installation)
        m_installation = std::make_unique<ServerListInstallation>(*this);
    m_installation->Install();
}

DicomServerList& theDicomServers()
{
    static DicomServerList list;
    return list;
}

#include "dicom_client/server_list.h"

#include <algorithm>

#include "list_file_stamp.h"
#include "server_list_installation.h"
#include "utility/buffered_file.h"
#include "utility/file_operations.h"
#include "utility/last_error.h"
#include "utility/memory_file.h"
#include "utility/translator.h"

namespace {

int64_t FileWriteTime(const char* path) { return ListFileStamp::Of(path).writeTime; }
uint64_t FileIdentity(const char* path) { return ListFileStamp::Of(path).identity; }

}  // namespace

DicomServerList::DicomServerList() = default;

DicomServerList::~DicomServerList()
{
    if (m_installation)
        m_installation->Uninstall();
}

CKoDicomServerEntry* DicomServerList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

CKoDicomServerEntry* DicomServerList::FindByName(const char* name) const
{
    const CString wanted(name ? name : "");
    for (const auto& entry : m_entries) {
        if (entry->m_name == wanted)
            return entry.get();
    }
    return nullptr;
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

void DicomServerList::Remove(int index, BOOL save)
{
    if (index < 0 || index >= GetCount())
        return;
    m_entries.erase(m_entries.begin() + index);
    if (save)
        Save();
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

void DicomServerList::Clear()
{
    m_entries.clear();
    m_path.Empty();
    m_recordedTime = 0;
    m_recordedIdentity = 0;
}

BOOL DicomServerList::Load(const char* path)
{
    Clear();
    m_path = path ? path : "";
    m_recordedTime = FileWriteTime(m_path);
    m_recordedIdentity = FileIdentity(m_path);
    Install();
    COSPBufferedFile file(51200);
    if (!file.OpenRead(m_path, _SH_DENYNO))
        return FALSE;
    const BOOL ok = ReadFrom(file);
    file.Close();
    return ok;
}

BOOL DicomServerList::Save()
{
    if (m_path.IsEmpty()) {
        OSPLastError = OSPTranslate("Server definition list filename not specified.");
        return FALSE;
    }
    return SaveAs(m_path);
}

BOOL DicomServerList::SaveAs(const char* path)
{
    const CString target(path ? path : "");
    COSPMemoryFile bytes;
    const BOOL written = WriteTo(bytes);
    unsigned int size = 0;
    BYTE* data = bytes.GetData(&size);
    if (!written || !OSPWriteWholeFile(target, data, size)) {
        OSPSetLastErrorFormatted("Unable to open the specified file '%s'.", target.GetString());
        return FALSE;
    }
    m_path = target;
    m_recordedTime = FileWriteTime(target);
    m_recordedIdentity = FileIdentity(target);
    return TRUE;
}

BOOL DicomServerList::ReloadIfChanged()
{
    if (m_path.IsEmpty() || (FileWriteTime(m_path) == m_recordedTime && FileIdentity(m_path) == m_recordedIdentity))
        return FALSE;
    return Load(CString(m_path));
}

BOOL DicomServerList::ReadFrom(COSPBufferedFile& file)
{
    if (!file.IsOpenForReading()) {
        OSPLastError = OSPTranslate("The file handle is not opened for reading.");
        return FALSE;
    }
    unsigned int magic = 0, version = 0, count = 0;
    if (!file.Read(magic) || !file.Read(version) || !file.Read(count)) {
        OSPLastError = OSPTranslate("Unable to read definition preamble.");
        return FALSE;
    }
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
    // The count only bounds the loop; entries are created one at a time as
    // they are read, so a damaged count cannot make the list allocate.
    const int64_t size = OSPStatFileSize(file.GetFileName());
    for (unsigned int i = 0; i < count && file.GetPosition() < size; ++i) {
        auto entry = std::make_unique<CKoDicomServerEntry>();
        if (!entry->Read(file, magic, version))
            return FALSE;
        m_entries.push_back(std::move(entry));
    }
    return TRUE;
}

BOOL DicomServerList::WriteTo(COSPMemoryFile& file) const
{
    if (!file.Write(static_cast<unsigned int>(CKoDicomServerEntry::kListMagic)) ||
        !file.Write(static_cast<unsigned int>(CKoDicomServerEntry::kCurrentVersion)) ||
        !file.Write(static_cast<unsigned int>(m_entries.size())))
        return FALSE;
    for (const auto& entry : m_entries) {
        if (!entry->Write(file))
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

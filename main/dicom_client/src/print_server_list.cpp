#include "dicom_client/print_server_list.h"

#include "list_file_stamp.h"
#include "utility/buffered_file.h"
#include "utility/file_operations.h"
#include "utility/last_error.h"
#include "utility/memory_file.h"
#include "utility/translator.h"

CKoDicomPrintServerEntry* DicomPrintServerList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

CKoDicomPrintServerEntry* DicomPrintServerList::FindByName(const char* name) const
{
    const CString wanted(name ? name : "");
    for (const auto& entry : m_entries) {
        if (entry->m_name == wanted)
            return entry.get();
    }
    return nullptr;
}

BOOL DicomPrintServerList::AddIfNew(const CKoDicomPrintServerEntry& definition, BOOL save)
{
    for (const auto& entry : m_entries) {
        if (entry->Equals(definition))
            return TRUE;
    }
    m_entries.push_back(std::make_unique<CKoDicomPrintServerEntry>(definition));
    return save ? Save() : TRUE;
}

BOOL DicomPrintServerList::AddOrReplace(const CKoDicomPrintServerEntry& definition, BOOL save)
{
    if (CKoDicomPrintServerEntry* same = FindByName(definition.m_name))
        same->CopyFrom(definition);
    else
        m_entries.push_back(std::make_unique<CKoDicomPrintServerEntry>(definition));
    return save ? Save() : TRUE;
}

void DicomPrintServerList::Remove(int index, BOOL save)
{
    if (index < 0 || index >= GetCount())
        return;
    m_entries.erase(m_entries.begin() + index);
    if (save)
        Save();
}

void DicomPrintServerList::Clear() { m_entries.clear(); }

BOOL DicomPrintServerList::Load(const char* path)
{
    Clear();
    m_path = path ? path : "";
    const ListFileStamp stamp = ListFileStamp::Of(m_path);
    m_recordedTime = stamp.writeTime;
    m_recordedIdentity = stamp.identity;
    COSPBufferedFile file(51200);
    if (!file.OpenRead(m_path, _SH_DENYNO)) {
        OSPSetLastErrorFormatted("Unable to open the specified file '%s'.", m_path.GetString());
        return FALSE;
    }
    const BOOL ok = ReadFrom(file);
    file.Close();
    return ok;
}

BOOL DicomPrintServerList::Save()
{
    if (m_path.IsEmpty()) {
        OSPLastError = OSPTranslate("Server definition list filename not specified.");
        return FALSE;
    }
    return SaveAs(m_path);
}

BOOL DicomPrintServerList::SaveAs(const char* path)
{
    const CString target(path ? path : "");
    COSPMemoryFile bytes;
    const BOOL written = WriteTo(bytes);
    unsigned int size = 0;
    BYTE* data = bytes.GetData(&size);
    if (target.IsEmpty() || !written || !OSPWriteWholeFile(target, data, size)) {
        OSPSetLastErrorFormatted("Unable to open the specified file '%s'.", target.GetString());
        return FALSE;
    }
    m_path = target;
    const ListFileStamp stamp = ListFileStamp::Of(target);
    m_recordedTime = stamp.writeTime;
    m_recordedIdentity = stamp.identity;
    return TRUE;
}

BOOL DicomPrintServerList::ReloadIfChanged()
{
    if (m_path.IsEmpty())
        return FALSE;
    const ListFileStamp stamp = ListFileStamp::Of(m_path);
    if (stamp.writeTime == m_recordedTime && stamp.identity == m_recordedIdentity)
        return FALSE;
    return Load(CString(m_path));
}

BOOL DicomPrintServerList::ReadFrom(COSPBufferedFile& file)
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
    if (magic != CKoDicomPrintServerEntry::kPrinterListMagic &&
        magic != CKoDicomPrintServerEntry::kOlderPrinterListMagic &&
        magic != CKoDicomPrintServerEntry::kBaseLayoutPrinterListMagic) {
        OSPLastError = OSPTranslate("New, unsupported version of the DICOM servers definitions detected.  Unable to "
                                    "read the DICOM servers.");
        return FALSE;
    }
    // The count only bounds the loop: printers are made one at a time as
    // they are read, so a damaged count cannot make the list allocate.
    const int64_t size = OSPStatFileSize(file.GetFileName());
    for (unsigned int i = 0; i < count && file.GetPosition() < size; ++i) {
        auto entry = std::make_unique<CKoDicomPrintServerEntry>();
        if (!entry->Read(file, magic, version))
            return FALSE;
        m_entries.push_back(std::move(entry));
    }
    return TRUE;
}

BOOL DicomPrintServerList::WriteTo(COSPMemoryFile& file) const
{
    if (!file.Write(static_cast<unsigned int>(CKoDicomPrintServerEntry::kPrinterListMagic)) ||
        !file.Write(static_cast<unsigned int>(CKoDicomPrintServerEntry::kPrinterListVersion)) ||
        !file.Write(static_cast<unsigned int>(m_entries.size())))
        return FALSE;
    for (const auto& entry : m_entries) {
        if (!entry->Write(file))
            return FALSE;
    }
    return TRUE;
}

DicomPrintServerList& theDicomPrintServers()
{
    static DicomPrintServerList list;
    return list;
}

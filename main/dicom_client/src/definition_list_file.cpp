/*
 * Keeps a list of definitions in memory and in one binary file: a preamble of magic, version and
 * count, then the entries one after another. The template does the file handling, while each entry
 * type reads and writes itself. Loading and saving both record the path and a stamp of the file,
 * and ReloadIfChanged compares that stamp with the file's present one to decide whether to load
 * again.
 */
#include "dicom_client/definition_list_file.h"

#include "dicom_client/print_server_entry.h"
#include "dicom_client/server_entry.h"
#include "list_file_stamp.h"
#include "utility/buffered_file.h"
#include "utility/file_operations.h"
#include "utility/last_error.h"
#include "utility/memory_file.h"
#include "utility/translator.h"

template <class Entry>
CDefinitionListFile<Entry>::~CDefinitionListFile() = default;

template <class Entry>
Entry* CDefinitionListFile<Entry>::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

template <class Entry>
Entry* CDefinitionListFile<Entry>::FindByName(const char* name) const
{
    // A null name looks for an entry with an empty name; among duplicates the first one is
    // returned.
    const CString wanted(name ? name : "");
    for (const auto& entry : m_entries) {
        if (entry->m_name == wanted)
            return entry.get();
    }
    return nullptr;
}

template <class Entry>
void CDefinitionListFile<Entry>::Remove(int index, BOOL save)
{
    if (index < 0 || index >= GetCount())
        return;
    m_entries.erase(m_entries.begin() + index);
    if (save)
        Save();
}

template <class Entry>
void CDefinitionListFile<Entry>::ClearEntries(BOOL andFile)
{
    m_entries.clear();
    if (!andFile)
        return;
    // Only the link to the file is forgotten, the file itself stays on disk. From here Save fails
    // and ReloadIfChanged does nothing until a path is set again.
    m_path.Empty();
    m_recordedTime = 0;
    m_recordedIdentity = 0;
}

template <class Entry>
void CDefinitionListFile<Entry>::RecordStamp(const char* path)
{
    const ListFileStamp stamp = ListFileStamp::Of(path);
    m_recordedTime = stamp.writeTime;
    m_recordedIdentity = stamp.identity;
}

template <class Entry>
BOOL CDefinitionListFile<Entry>::LoadFrom(const char* path, BOOL reportOpenFailure)
{
    m_path = path ? path : "";
    // Stamped before the read, so a write that lands during loading still differs from the record
    // and is picked up by the next ReloadIfChanged. It is stamped even if the open fails, so a
    // failed file is not tried again until it changes.
    RecordStamp(m_path);
    COSPBufferedFile file(51200);
    if (!file.OpenRead(m_path, _SH_DENYNO)) {
        if (reportOpenFailure)
            OSPSetLastErrorFormatted("Unable to open the specified file '%s'.", m_path.GetString());
        return FALSE;
    }
    const BOOL ok = ReadFrom(file);
    file.Close();
    return ok;
}

template <class Entry>
BOOL CDefinitionListFile<Entry>::Save()
{
    if (m_path.IsEmpty()) {
        OSPLastError = OSPTranslate("Server definition list filename not specified.");
        return FALSE;
    }
    return SaveAs(m_path);
}

template <class Entry>
BOOL CDefinitionListFile<Entry>::SaveAs(const char* path)
{
    const CString target(path ? path : "");
    // The whole list is built in memory first, so an entry that fails to write leaves the file on
    // disk untouched.
    COSPMemoryFile bytes;
    const BOOL written = WriteTo(bytes);
    unsigned int size = 0;
    BYTE* data = bytes.GetData(&size);
    if (target.IsEmpty() || !written || !OSPWriteWholeFile(target, data, size)) {
        OSPSetLastErrorFormatted("Unable to open the specified file '%s'.", target.GetString());
        return FALSE;
    }
    // The new path is adopted only once the file is written, and stamped again so that our own
    // save is not taken for a change from outside.
    m_path = target;
    RecordStamp(target);
    return TRUE;
}

template <class Entry>
BOOL CDefinitionListFile<Entry>::ReloadIfChanged()
{
    if (m_path.IsEmpty())
        return FALSE;
    const ListFileStamp stamp = ListFileStamp::Of(m_path);
    if (stamp.writeTime == m_recordedTime && stamp.identity == m_recordedIdentity)
        return FALSE;
    // Load gets its own copy of the name, which stays valid whatever happens to m_path during the
    // load.
    return Load(CString(m_path));
}

template <class Entry>
BOOL CDefinitionListFile<Entry>::ReadFrom(COSPBufferedFile& file)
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
    if (!AcceptsPreamble(magic, version))
        return FALSE;
    // The count only bounds the loop: definitions are made one at a time
    // as they are read, so a damaged count cannot make the list allocate.
    const int64_t size = OSPStatFileSize(file.GetFileName());
    // Running out of bytes ends the loop without an error: a count of 5 over a file that ends
    // after three whole definitions loads three and returns TRUE.
    for (unsigned int i = 0; i < count && file.GetPosition() < size; ++i) {
        auto entry = std::make_unique<Entry>();
        if (!entry->Read(file, magic, version))
            return FALSE;
        // Entries are appended, and those read before a failing one stay in the list.
        m_entries.push_back(std::move(entry));
    }
    return TRUE;
}

template <class Entry>
BOOL CDefinitionListFile<Entry>::WriteTo(COSPMemoryFile& file) const
{
    // Same order and widths as ReadFrom expects: magic, version, count.
    if (!file.Write(WrittenMagic()) || !file.Write(WrittenVersion()) ||
        !file.Write(static_cast<unsigned int>(m_entries.size())))
        return FALSE;
    for (const auto& entry : m_entries) {
        if (!entry->Write(file))
            return FALSE;
    }
    return TRUE;
}

// The template bodies live in this source file, so each entry type in use needs its instantiation
// here.
template class CDefinitionListFile<CKoDicomServerEntry>;
template class CDefinitionListFile<CKoDicomPrintServerEntry>;

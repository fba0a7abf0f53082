/*
 * Keeps the program's DICOM printers in memory, adds or replaces entries with an optional save,
 * and decides which list files may be read by their magic.
 */
#include "dicom_client/print_server_list.h"

#include <memory>

#include "utility/last_error.h"
#include "utility/translator.h"

// A duplicate in every field returns TRUE at once, without saving even if asked. An entry with the
// same name but other settings is added beside it.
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
    // Overwriting in place keeps the entry's position and address.
    if (CKoDicomPrintServerEntry* same = FindByName(definition.m_name))
        same->CopyFrom(definition);
    else
        m_entries.push_back(std::make_unique<CKoDicomPrintServerEntry>(definition));
    return save ? Save() : TRUE;
}

void DicomPrintServerList::Clear() { ClearEntries(FALSE); }

BOOL DicomPrintServerList::Load(const char* path)
{
    // Old entries are dropped before reading, so they are gone even if the load fails.
    Clear();
    return LoadFrom(path, TRUE);
}

unsigned int DicomPrintServerList::WrittenMagic() const { return CKoDicomPrintServerEntry::kPrinterListMagic; }

unsigned int DicomPrintServerList::WrittenVersion() const { return CKoDicomPrintServerEntry::kPrinterListVersion; }

// Only the magic is tested; the version is ignored. A refusal leaves its reason in OSPLastError.
BOOL DicomPrintServerList::AcceptsPreamble(unsigned int magic, unsigned int) const
{
    if (magic != CKoDicomPrintServerEntry::kPrinterListMagic &&
        magic != CKoDicomPrintServerEntry::kOlderPrinterListMagic &&
        magic != CKoDicomPrintServerEntry::kBaseLayoutPrinterListMagic) {
        OSPLastError = OSPTranslate("New, unsupported version of the DICOM servers definitions detected.  Unable to "
                                    "read the DICOM servers.");
        return FALSE;
    }
    return TRUE;
}

DicomPrintServerList& theDicomPrintServers()
{
    static DicomPrintServerList list;
    return list;
}

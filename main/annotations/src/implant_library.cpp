/*
 * Keeps the process-wide list of known implants and fills it from a folder tree. Single definition
 * files are listed without their outlines, while library files bring in complete implants. Callers
 * address entries by index, and GetImplant makes a full copy, reading the outline from the source
 * file when the entry lacks it. A reload empties the list first, so indices and entry pointers
 * obtained earlier must not be used after it.
 */
#include "annotations/implant_library.h"

#include <memory>
#include <sys/stat.h>
#include <vector>

#include "configuration/program_configuration.h"
#include "platform/crt_file.h"
#include "utility/buffered_file.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

constexpr const char* kLibraryCaption = "Implant Library Error";

// Built on first use, so it does not depend on the order in which static objects are initialised.
// Holding pointers keeps an entry at its address while the vector grows.
std::vector<std::unique_ptr<CImplantObject>>& Library()
{
    static std::vector<std::unique_ptr<CImplantObject>> library;
    return library;
}

// The format passes through translation first, so a translated text must keep the single %s for
// the path.
void LibraryError(const char* format, const char* path)
{
    OSPMessageBoxWarning(OSPTranslate(kLibraryCaption), OSPTranslate(format).GetString(), path);
}

// stat follows symbolic links, so a link to a regular file counts, while a folder whose name
// happens to match the pattern does not.
bool IsRegularFile(const char* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// Returns a reference that callers also assign through; the value lasts until the process ends.
CString& RememberedImplantManufacturer()
{
    static CString text;
    return text;
}

CString& RememberedImplantFamily()
{
    static CString text;
    return text;
}

void FreeImplantLibrary()
{
    Library().clear();
}

CString GetImplantFolder()
{
    CString folder;
    folder.Format("%s/Implants", theConfiguration.GetBinFolder().GetString());
    return folder;
}

void LoadImplantLibrary()
{
    FreeImplantLibrary();
    ScanImplantFolder(GetImplantFolder());
}

// Adds to the list without clearing it, which lets it call itself for subfolders. The order sets
// the indices: definitions in this folder, then everything below it, then this folder's library
// files.
void ScanImplantFolder(const char* folder)
{
    if (folder == nullptr)
        return;
    CStringArray found;
    OSPFindFiles(folder, "*.IPlant", found, FALSE, TRUE);
    for (INT_PTR i = 0; i < found.GetSize(); ++i) {
        if (!IsRegularFile(found[i]))
            continue;
        auto implant = std::make_unique<CImplantObject>();
        // FALSE leaves the outline unread, which keeps the scan short. A definition that fails is
        // left out and the scan goes on.
        if (implant->ReadDefinitionFile(found[i], FALSE))
            Library().push_back(std::move(implant));
    }
    CStringArray folders;
    OSPFindFolders(folder, "*.*", folders, TRUE, FALSE);
    for (INT_PTR i = 0; i < folders.GetSize(); ++i)
        ScanImplantFolder(folders[i]);
    OSPFindFiles(folder, "*.IPlantLib", found, FALSE, TRUE);
    for (INT_PTR i = 0; i < found.GetSize(); ++i)
        if (IsRegularFile(found[i]))
            ReadImplantLibraryFile(found[i]);
}

// Returns FALSE if the file cannot be opened or its header is not accepted. Once the header is
// good it returns TRUE, even if a later implant fails; the implants read before that one stay in
// the list.
BOOL ReadImplantLibraryFile(const char* path)
{
    if (path == nullptr)
        return FALSE;
    COSPBufferedFile file(51200);
    if (!file.OpenRead(path, _SH_DENYWR))
        return FALSE;
    unsigned int identifier = 0, version = 0, count = 0;
    CString title, manufacturer;
    const char* invalid = "The implant library could not be read due to an invalid library file.  The library could "
                          "not be processed in file '%s'";
    if (!file.Read(identifier) || identifier != kImplantLibraryIdentifier || !file.Read(version)) {
        LibraryError(invalid, path);
        return FALSE;
    }
    // Versions 0 and 1 are accepted.
    if (version >= 2) {
        LibraryError("The implant library could not be read due to an unsupported library version.  The library "
                     "could not be processed in file '%s'",
                     path);
        return FALSE;
    }
    // The title is not used here, but it has to be read to reach the manufacturer stored behind
    // it.
    if (!file.ReadString(title) || !file.ReadString(manufacturer)) {
        LibraryError(invalid, path);
        return FALSE;
    }
    // The manufacturer is stored once per file and given to each implant in it, so a blank one
    // would leave them all without.
    if (manufacturer.IsEmpty()) {
        LibraryError("The implant library could not be read due to a blank manufacturer name.  The library could "
                     "not be processed in file '%s'",
                     path);
        return FALSE;
    }
    if (!file.Read(count)) {
        LibraryError(invalid, path);
        return FALSE;
    }
    for (unsigned int i = 1; i <= count && i != 0; ++i) {
        auto implant = std::make_unique<CImplantObject>();
        if (!implant->ReadFromLibrary(file, manufacturer)) {
            OSPMessageBoxWarning(OSPTranslate(kLibraryCaption),
                                 OSPTranslate("Implant #%lu could not be read due to: %s.  The library could not be "
                                              "processed in file '%s'")
                                     .GetString(),
                                 static_cast<unsigned long>(i), OSPLastError.GetString(), path);
            // Records follow one another with no length in front, so after a failed one the start
            // of the next is unknown and reading must stop.
            break;
        }
        Library().push_back(std::move(implant));
        // With a count of UINT_MAX the loop condition would hold for each value of i, so the loop
        // is left before i wraps to 0.
        if (i == UINT_MAX)
            break;
    }
    file.Close();
    return TRUE;
}

int GetImplantCount()
{
    return static_cast<int>(Library().size());
}

// The library keeps ownership; the pointer is valid until the list is cleared. An index out of
// range gives null.
const CImplantObject* GetImplantEntry(int index)
{
    if (index < 0 || index >= GetImplantCount())
        return nullptr;
    return Library()[size_t(index)].get();
}

// The caller owns the returned object. Null means a bad index, or a definition file that can no
// longer be read.
CImplantObject* GetImplant(int index)
{
    const CImplantObject* entry = GetImplantEntry(index);
    if (entry == nullptr)
        return nullptr;
    auto copy = std::make_unique<CImplantObject>();
    // Complete entries are copied from memory; others are read again from their file, this time
    // with the outline.
    if (entry->complete)
        copy->CopyFrom(*entry);
    else if (!copy->ReadDefinitionFile(entry->sourceFile, TRUE))
        return nullptr;
    return copy.release();
}

// Names that differ only in case are merged, and the spelling met first is kept: "Abc" followed by
// "ABC" gives just "Abc".
void GetImplantManufacturers(CStringArray& out)
{
    out.RemoveAll();
    for (const auto& implant : Library()) {
        bool seen = false;
        for (INT_PTR i = 0; i < out.GetSize() && !seen; ++i)
            seen = out[i].CompareNoCase(implant->manufacturer) == 0;
        if (!seen)
            out.Add(implant->manufacturer);
    }
}

// The manufacturer is matched without regard to case, with null treated as empty. Families are
// compared exactly, so two spellings of one family give two entries.
void GetImplantFamilies(const char* manufacturer, CStringArray& out)
{
    out.RemoveAll();
    for (const auto& implant : Library()) {
        if (implant->manufacturer.CompareNoCase(manufacturer != nullptr ? manufacturer : "") != 0)
            continue;
        bool seen = false;
        for (INT_PTR i = 0; i < out.GetSize() && !seen; ++i)
            seen = out[i] == implant->productFamily;
        if (!seen)
            out.Add(implant->productFamily);
    }
}

/*
 * Maps the set of modalities found in a study to a print layout file and turns that layout into
 * the organizer entry in which the study is shown. Rows come from a block of a buffered file or
 * from built-in pairs, and the map deletes them when it is emptied. Control goes from Find by
 * modalities to LoadLayout on the row and then to CreateOrganizerEntry, which gives null until a
 * layout is loaded. Beside the rows the map holds a list of the layout files in a folder, filled
 * again when it no longer matches the disk.
 */
#include "pages/mixed_modality_map.h"

#include "configuration/program_configuration.h"
#include "print_layout/print_image_layout.h"
#include "layouts/layout_organizer.h"
#include "utility/buffered_file.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility/paths_status.h"
#include "utility/string_array.h"
#include "utility/translator.h"

namespace {

// Written in front of the rows. ReadBlock refuses a higher number and accepts this one and lower
// ones, so a change of the row format needs a higher number here.
constexpr unsigned int kBlockVersion = 1;

// What follows the last folder separator; stored rows came from Windows
// paths, so a backslash counts as one too.
CString FileNamePart(const CString& text)
{
    // The later of the two separators wins: in "C:\Layouts/a.PIL" they stand at 2 and 10, and
    // "a.PIL" is left. Without a separator both searches give -1 and the whole text is the name.
    const int slash = std::max(text.ReverseFind('\\'), text.ReverseFind('/'));
    return slash >= 0 ? text.Mid(slash + 1) : text;
}

// A null or empty folder gives the bare name, which is then looked up in the current directory.
CString JoinPath(const char* folder, const CString& name)
{
    CString path = folder ? folder : "";
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '/')
        path += '/';
    return path + name;
}

}  // namespace

CDisplayStudyMixedModalities_MapEntry::CDisplayStudyMixedModalities_MapEntry() = default;
CDisplayStudyMixedModalities_MapEntry::~CDisplayStudyMixedModalities_MapEntry() = default;

void CDisplayStudyMixedModalities_MapEntry::SetModalities(const char* text)
{
    m_modalities.RemoveAll();
    if (!text)
        return;
    CString rest = text;
    while (!rest.IsEmpty()) {
        // Each separator character cuts, so "DX; PX" gives "DX", then an empty piece between the
        // semicolon and the space, then "PX". Empty pieces are dropped; a modality named twice
        // stays twice.
        const int cut = rest.FindOneOf(";, ");
        CString piece = cut < 0 ? rest : rest.Left(cut);
        rest = cut < 0 ? CString() : rest.Mid(cut + 1);
        piece.Trim();
        if (!piece.IsEmpty())
            m_modalities.Add(piece);
    }
    // Sorted, so that the same modalities typed in another order give the same array for
    // IsSameMixedModalityEntry.
    OSPSortStringArray(m_modalities);
}

CString CDisplayStudyMixedModalities_MapEntry::GetModalitiesText() const
{
    CString text;
    for (INT_PTR i = 0; i < m_modalities.GetSize(); ++i) {
        if (i > 0)
            text += "; ";
        text += m_modalities[i];
    }
    return text;
}

void CDisplayStudyMixedModalities_MapEntry::SetLayoutFile(const char* text)
{
    // The folder is cut off here and given again at LoadLayout. A layout loaded before stays in
    // place until it is reloaded or cleared.
    m_layoutFile = FileNamePart(text ? CString(text) : CString());
}

// A layout once loaded is kept, so later calls do not touch the disk unless reload is set. A
// reload drops the old layout first; when it fails, the row has none.
BOOL CDisplayStudyMixedModalities_MapEntry::LoadLayout(const char* folder, BOOL reload)
{
    if (reload)
        m_layout.reset();
    if (m_layout)
        return TRUE;
    if (m_layoutFile.IsEmpty())
        return FALSE;
    const CString path = JoinPath(folder, m_layoutFile);
    if (!OSPFileExists(path))
        return FALSE;
    // Loaded into a local object, so a file that fails halfway leaves m_layout empty.
    auto layout = std::make_unique<COPPPrintImageLayout>();
    if (!layout->LoadFromFile(path))
        return FALSE;
    m_layout = std::move(layout);
    return TRUE;
}

// The caller owns the entry. Tiles of other types than images are left out, and a tile that cannot
// be added gives up the whole entry.
COLPLayoutOrganizerEntry* CDisplayStudyMixedModalities_MapEntry::CreateOrganizerEntry() const
{
    if (!m_layout)
        return nullptr;
    auto entry = std::make_unique<COLPLayoutOrganizerEntry>();
    entry->IsFixed = TRUE;
    for (COPPPrintImageLayoutTileBase* base : m_layout->m_tiles) {
        if (!base || base->m_type != COPPPrintImageLayoutTileBase::TypeImage)
            continue;
        const auto* imageTile = static_cast<const COPPPrintImageLayoutImageTile*>(base);
        const CRect& r = imageTile->m_rect;
        COLPLayoutTile* tile = entry->Layout.AddTileRect(r.left, r.top, r.right, r.bottom);
        if (!tile)
            return nullptr;
        // A tile may name several modalities; the first one is carried over.
        if (imageTile->m_modalities.GetSize() > 0)
            tile->Modality = imageTile->m_modalities[0];
        tile->AdultTeeth = imageTile->m_teeth.adultTeeth;
        tile->DeciduousTeeth = imageTile->m_teeth.deciduousTeeth;
        tile->MatchKey1 = static_cast<int32_t>(imageTile->m_instance);
        tile->MatchKey2 = static_cast<int32_t>(imageTile->m_group);
    }
    return entry.release();
}

// A failure can leave the row half filled; ReadMixedModalityEntry then deletes it.
BOOL CDisplayStudyMixedModalities_MapEntry::Read(COSPBufferedFile& file)
{
    Clear();
    if (!file.ReadStringArray(m_modalities) || !file.ReadString(m_layoutFile))
        return FALSE;
    OSPSortStringArray(m_modalities);
    return TRUE;
}

BOOL CDisplayStudyMixedModalities_MapEntry::Write(COSPBufferedFile& file)
{
    OSPSortStringArray(m_modalities);
    return file.WriteStringArray(m_modalities) && file.WriteString(m_layoutFile);
}

void CDisplayStudyMixedModalities_MapEntry::Clear()
{
    m_modalities.RemoveAll();
    m_layoutFile.Empty();
    m_layout.reset();
}

// The loaded layout is not copied: the new row, which the caller owns, reads its file at its own
// first LoadLayout.
CDisplayStudyMixedModalities_MapEntry* CDisplayStudyMixedModalities_MapEntry::Clone() const
{
    auto* row = new CDisplayStudyMixedModalities_MapEntry;
    row->m_modalities.Copy(m_modalities);
    row->m_layoutFile = m_layoutFile;
    return row;
}

CDisplayStudyMixedModalities::~CDisplayStudyMixedModalities() { RemoveAll(); }

// FALSE still leaves a usable map: rows read before the failure stay, and the built-in ones they
// lack are added after them.
BOOL CDisplayStudyMixedModalities::Read(COSPBufferedFile& file)
{
    if (ReadBlock(file))
        return TRUE;
    AddDefaults();
    return FALSE;
}

BOOL CDisplayStudyMixedModalities::ReadBlock(COSPBufferedFile& file)
{
    RemoveAll();
    if (!file.IsOpenForReading())
        return FALSE;
    unsigned int version = 0, count = 0;
    if (!file.Read(version) || !file.Read(count))
        return FALSE;
    if (version > kBlockVersion) {
        OSPSetLastErrorFormatted("Unknown version %lu of Study Mixed Modality layout format detected.",
                                 static_cast<unsigned long>(version));
        return FALSE;
    }
    // The count comes from the file; a file that ends early stops the loop at the first row that
    // cannot be read.
    for (unsigned int i = 0; i < count; ++i) {
        CDisplayStudyMixedModalities_MapEntry* row = ReadMixedModalityEntry(file);
        if (!row)
            return FALSE;
        m_rows.Add(row);
    }
    return TRUE;
}

BOOL CDisplayStudyMixedModalities::Write(COSPBufferedFile& file)
{
    if (!file.IsOpenForWriting())
        return FALSE;
    if (!file.Write(kBlockVersion) || !file.Write(static_cast<unsigned int>(m_rows.GetSize())))
        return FALSE;
    for (CDisplayStudyMixedModalities_MapEntry* row : m_rows)
        if (!row->Write(file))
            return FALSE;
    return TRUE;
}

void CDisplayStudyMixedModalities::AddDefaults()
{
    static const char* const kBuiltIn[][2] = {
        {"DX; PX; XC; ES", "Study DX PX XC and ES.PIL"},
        {"DX; PX; XC", "Study DX PX XC.PIL"},
        {"IO; XC", "Study IO and XC.PIL"},
    };
    for (const auto& builtIn : kBuiltIn) {
        std::unique_ptr<CDisplayStudyMixedModalities_MapEntry> row(CreateMixedModalityEntry(builtIn[0], builtIn[1]));
        // A second call adds nothing, since the rows are there already. A row not added is deleted
        // by its unique_ptr.
        if (!Contains(*row))
            m_rows.Add(row.release());
    }
}

void CDisplayStudyMixedModalities::RemoveAll()
{
    for (CDisplayStudyMixedModalities_MapEntry* row : m_rows)
        delete row;
    m_rows.RemoveAll();
}

void CDisplayStudyMixedModalities::CopyFrom(const CDisplayStudyMixedModalities& other)
{
    // Without this check RemoveAll would delete the very rows that are to be copied.
    if (&other == this)
        return;
    RemoveAll();
    for (const CDisplayStudyMixedModalities_MapEntry* row : other.m_rows)
        m_rows.Add(row->Clone());
}

BOOL CDisplayStudyMixedModalities::Contains(const CDisplayStudyMixedModalities_MapEntry& row) const
{
    for (const CDisplayStudyMixedModalities_MapEntry* existing : m_rows)
        if (IsSameMixedModalityEntry(*existing, row))
            return TRUE;
    return FALSE;
}

// The first match wins when several rows name the same modalities with different files. The row
// still belongs to the map.
CDisplayStudyMixedModalities_MapEntry* CDisplayStudyMixedModalities::Find(const CStringArray& modalities) const
{
    for (CDisplayStudyMixedModalities_MapEntry* row : m_rows)
        if (row->GetModalities().GetSize() == modalities.GetSize() &&
            OSPCompareStringArraysUnordered(row->GetModalities(), modalities) == 0)
            return row;
    return nullptr;
}

// The map takes the row over and deletes it in RemoveAll. Duplicates are not looked for here.
void CDisplayStudyMixedModalities::Add(CDisplayStudyMixedModalities_MapEntry* row)
{
    if (row)
        m_rows.Add(row);
}

CDisplayStudyMixedModalities_MapEntry* CDisplayStudyMixedModalities::GetAt(INT_PTR index) const
{
    return index >= 0 && index < m_rows.GetSize() ? m_rows[index] : nullptr;
}

// Checks both ways: each listed file must still exist, and each file found must be listed. Names
// alone are compared, and an empty list counts as out of date.
BOOL CDisplayStudyMixedModalities::IsLayoutListCurrent(const char* binFolder) const
{
    if (m_layouts.IsEmpty())
        return FALSE;
    for (const tagDisplayLayoutEntry& layout : m_layouts)
        if (!OSPFileExists(layout.path))
            return FALSE;
    CStringArray files;
    OSPFindFiles(binFolder, "*.PIL", files, FALSE, TRUE);
    for (const CString& file : files) {
        BOOL listed = FALSE;
        for (const tagDisplayLayoutEntry& layout : m_layouts)
            listed = listed || layout.path.CompareNoCase(file) == 0;
        if (!listed)
            return FALSE;
    }
    return TRUE;
}

void CDisplayStudyMixedModalities::RefreshLayoutList(const char* binFolder)
{
    if (IsLayoutListCurrent(binFolder))
        return;
    m_layouts.RemoveAll();
    CStringArray files;
    OSPFindFiles(binFolder, "*.PIL", files, FALSE, TRUE);
    for (const CString& file : files) {
        COPPPrintImageLayout layout;
        // A file that cannot be loaded is left out of the list.
        if (layout.LoadFromFile(file))
            m_layouts.Add(tagDisplayLayoutEntry{file, layout.m_name, layout.m_description});
    }
}

void CDisplayStudyMixedModalities::RefreshLayoutList() { RefreshLayoutList(theConfiguration.GetBinFolder()); }

void CDisplayStudyMixedModalities::ReloadLayouts()
{
    const CString bin = theConfiguration.GetBinFolder();
    RefreshLayoutList(bin);
    for (CDisplayStudyMixedModalities_MapEntry* row : m_rows)
        if (row)
            row->LoadLayout(bin, TRUE);
}

// The result points into m_layouts and must not be kept across RefreshLayoutList, which may empty
// that array.
const tagDisplayLayoutEntry* CDisplayStudyMixedModalities::FindLayout(const char* fileName) const
{
    const CString wanted = FileNamePart(fileName ? CString(fileName) : CString());
    for (const tagDisplayLayoutEntry& layout : m_layouts)
        if (FileNamePart(layout.path).CompareNoCase(wanted) == 0)
            return &layout;
    return nullptr;
}

void CDisplayStudyMixedModalities::GetLayoutFileNames(CStringArray& names) const
{
    names.RemoveAll();
    for (const tagDisplayLayoutEntry& layout : m_layouts)
        names.Add(FileNamePart(layout.path));
}

CDisplayStudyMixedModalities_MapEntry* CreateMixedModalityEntry(const char* modalities, const char* layoutFile)
{
    auto* row = new CDisplayStudyMixedModalities_MapEntry;
    row->SetModalities(modalities);
    row->SetLayoutFile(layoutFile);
    return row;
}

CDisplayStudyMixedModalities_MapEntry* ReadMixedModalityEntry(COSPBufferedFile& file)
{
    auto row = std::make_unique<CDisplayStudyMixedModalities_MapEntry>();
    return row->Read(file) ? row.release() : nullptr;
}

// The file counts too: a row "IO; XC" with another layout does not keep AddDefaults from adding
// the built-in one.
BOOL IsSameMixedModalityEntry(const CDisplayStudyMixedModalities_MapEntry& a,
                              const CDisplayStudyMixedModalities_MapEntry& b)
{
    return a.GetModalities().GetSize() == b.GetModalities().GetSize() &&
           OSPCompareStringArrays(a.GetModalities(), b.GetModalities()) == 0 &&
           a.GetLayoutFile().CompareNoCase(b.GetLayoutFile()) == 0;
}

CDisplayStudyMixedModalities& GetDisplayStudyMixedModalities()
{
    // Made at the first call and without rows until Read, AddDefaults or Add fills it.
    static CDisplayStudyMixedModalities map;
    return map;
}

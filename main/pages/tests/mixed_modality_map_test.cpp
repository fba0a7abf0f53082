// The mixed-modality map: its configuration block against python's struct,
// the lookup by modality set, the built-in rows, and the layout files it loads
// and lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "configuration/mixed_modality_block.h"
#include "pages/install.h"
#include "pages/mixed_modality_map.h"
#include "platform/crt_file.h"
#include "print_layout/print_image_layout.h"
#include "layouts/layout_organizer.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer_process.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;

// The block as python's struct packs it: version, rows of (modalities, layout).
// A modality or layout given as "#N" is a text of N bytes.
void PythonWriteBlock(const std::string& path, unsigned version, const std::string& rows, const std::string& tail = "")
{
    // The rows text is pasted into the script as Python source, so callers pass a list literal of
    // tuples, while tail is hex digits for bytes placed after the last row. Counts and text
    // lengths are little-endian 32-bit numbers. Version 1 with [(['CR'], 'A.PIL')] gives 4 + 4 + 4
    // + (4 + 2) + (4 + 5) = 27 bytes.
    const std::string script = "import struct, sys\n"
                               "def s(t):\n"
                               "    b = (b'x' * int(t[1:])) if t.startswith('#') else t.encode()\n"
                               "    return struct.pack('<I', len(b)) + b\n"
                               "rows = " + rows + "\n"
                               "out = struct.pack('<II', " + std::to_string(version) + ", len(rows))\n"
                               "for mods, layout in rows:\n"
                               "    out += struct.pack('<I', len(mods)) + b''.join(s(m) for m in mods) + s(layout)\n"
                               "out += bytes.fromhex('" + tail + "')\n"
                               "open(sys.argv[1], 'wb').write(out)\n";
    const auto result = qm::test::RunCommand({"python3", "-c", script, path});
    // ASSERT returns from the function it stands in, which works here because the helper returns
    // void.
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

// Python's reading of a block: "version|mods:layout|..." and what follows it.
std::string PythonReadBlock(const std::string& path)
{
    // The offset p moves on with each read, and leftover bytes are reported as " +N" at the end,
    // so a plain result also proves that the block has no extra bytes. The modality count is read
    // before the texts it governs, and the layout name last.
    const std::string script = "import struct, sys\n"
                               "d = open(sys.argv[1], 'rb').read()\n"
                               "p = 0\n"
                               "def u():\n"
                               "    global p\n"
                               "    v, = struct.unpack_from('<I', d, p); p += 4; return v\n"
                               "def s():\n"
                               "    global p\n"
                               "    n = u(); t = d[p:p + n].decode(); p += n; return t\n"
                               "version = u(); count = u()\n"
                               "parts = [str(version)]\n"
                               "for _ in range(count):\n"
                               "    mods = [s() for _ in range(u())]\n"
                               "    parts.append(','.join(mods) + ':' + s())\n"
                               "print('|'.join(parts) + ('' if p == len(d) else ' +%d' % (len(d) - p)))\n";
    const auto result = qm::test::RunCommand({"python3", "-c", script, path});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string text = result.output;
    // Python's print ends the line, and on some platforms with a carriage return too, so both are
    // stripped before callers compare the whole text.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Flattens the map to "modalities:layout|..." in map order, so comparing two results checks the
// order of the rows as well as their content.
std::string Rows(const CDisplayStudyMixedModalities& map)
{
    std::string text;
    for (INT_PTR i = 0; i < map.GetCount(); ++i) {
        if (i > 0)
            text += "|";
        text += std::string(map.GetAt(i)->GetModalitiesText()) + ":" + std::string(map.GetAt(i)->GetLayoutFile());
    }
    return text;
}

// The rows AddDefaults supplies, in the order it adds them. Each modality list is in sorted form,
// as GetModalitiesText returns it.
const char* const kBuiltInRows = "DX; ES; PX; XC:Study DX PX XC and ES.PIL|DX; PX; XC:Study DX PX XC.PIL|"
                                 "IO; XC:Study IO and XC.PIL";

// A failed open is reported on its own here, so a FALSE result in a test that expects one can be
// told from a file that was never opened.
BOOL ReadMapFrom(CDisplayStudyMixedModalities& map, const std::string& path)
{
    COSPBufferedFile file(51200);
    EXPECT_TRUE(file.OpenRead(path.c_str(), _SH_DENYNO));
    return map.Read(file);
}

CStringArray Strings(std::initializer_list<const char*> items)
{
    CStringArray array;
    for (const char* item : items)
        array.Add(item);
    return array;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own folder
// member and files written by one test are not expected by the next.
class MixedModalityMap : public ::testing::Test {
protected:
    std::string File(const char* name) const { return (folder.path() / name).string(); }
    qm::test::TempFolder folder{"qm-mixed-modality"};
};

TEST_F(MixedModalityMap, WrittenBlockIsWhatPythonReads)
{
    CDisplayStudyMixedModalities map;
    // The three rows cover what entry creation does to its input: semicolons, commas and runs of
    // blanks all separate modalities, the list is sorted with its letter case kept, and the
    // directory is dropped from the layout path. A list of separators alone gives no modalities.
    map.Add(CreateMixedModalityEntry("XC; IO", "Study IO and XC.PIL"));
    map.Add(CreateMixedModalityEntry("es,dx  px;xc", "C:\\Program Files\\KRM\\Bin\\Mine.PIL"));
    map.Add(CreateMixedModalityEntry(" ; ,", "Empty.PIL"));
    const std::string path = File("block.bin");
    {
        // The inner block ends the life of the buffered file before Python opens the same path,
        // because the comparison needs all buffered bytes on disk.
        COSPBufferedFile file(51200);
        ASSERT_TRUE(file.OpenWrite(path.c_str(), _SH_DENYNO, TRUE));
        ASSERT_TRUE(map.Write(file));
    }
    // The last row has a modality count of 0, which reads back as nothing before the colon. The
    // missing " +N" shows that Write adds nothing after the last layout name.
    EXPECT_EQ(PythonReadBlock(path), "1|IO,XC:Study IO and XC.PIL|dx,es,px,xc:Mine.PIL|:Empty.PIL");
}

TEST_F(MixedModalityMap, ReadsPythonsBlockAndSortsItsModalities)
{
    const std::string path = File("python.bin");
    PythonWriteBlock(path, 1, "[(['XC', 'IO'], 'Study IO and XC.PIL'), (['px', 'CR', 'dx'], 'Other.PIL')]", "ff");
    CDisplayStudyMixedModalities map;
    COSPBufferedFile file(51200);
    ASSERT_TRUE(file.OpenRead(path.c_str(), _SH_DENYNO));
    ASSERT_TRUE(map.Read(file));
    // The second row was packed as px, CR, dx and comes back sorted, with the case of each
    // modality unchanged.
    EXPECT_EQ(Rows(map), "IO; XC:Study IO and XC.PIL|CR; dx; px:Other.PIL");
    // The block ends where its last row ends: the configuration's next field follows.
    unsigned char next = 0;
    EXPECT_TRUE(file.Read(next));
    EXPECT_EQ(next, 0xff);
}

// Blocks the loader cannot use: the map keeps the rows read before the
// failure and then takes the built-in rows it does not hold yet.
TEST_F(MixedModalityMap, UnreadableBlocksGiveTheBuiltInRows)
{
    // A null expectedRows marks the block that is cut short, which has its own expectation below.
    // A null expectedError means the error text is not checked.
    struct Case {
        const char* name;
        unsigned version;
        const char* rows;
        const char* tail;
        bool truncateToZero;
        const char* expectedRows;
        const char* expectedError;
    } cases[] = {
        {"file ends before the block", 1, "[]", "", true, kBuiltInRows, nullptr},
        {"version 2", 2, "[(['CR'], 'A.PIL')]", "", false, kBuiltInRows,
         "Unknown version 2 of Study Mixed Modality layout format detected."},
        {"text of 65536 bytes", 1, "[(['XC', 'IO'], 'Study IO and XC.PIL'), (['#65536'], 'B.PIL')]", "", false,
         "IO; XC:Study IO and XC.PIL|DX; ES; PX; XC:Study DX PX XC and ES.PIL|DX; PX; XC:Study DX PX XC.PIL",
         nullptr},
        {"row cut short", 1, "[(['CR'], 'A.PIL'), (['MR'], 'B.PIL')]", "", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("case.bin");
        PythonWriteBlock(path, c.version, c.rows, c.tail);
        // Cutting two bytes leaves the last text, B.PIL, with a length of 5 but only 3 bytes to
        // read. The CR row before it is complete and must survive.
        if (c.truncateToZero)
            fs::resize_file(path, 0);
        else if (!c.expectedRows)
            fs::resize_file(path, fs::file_size(path) - 2);
        // Emptied for each case so that an error text found afterwards comes from this read and
        // not from the previous case.
        OSPLastError.Empty();
        CDisplayStudyMixedModalities map;
        // A row held before the read must be gone afterwards, even when the read fails: MG appears
        // in none of the expected results.
        map.Add(CreateMixedModalityEntry("MG", "Stale.PIL"));
        // Read reports FALSE although it leaves usable rows behind, so the result tells whether
        // the block was good, not whether the map is filled.
        EXPECT_FALSE(ReadMapFrom(map, path));
        if (c.expectedRows) {
            // In the 65536-byte case the row read first equals a built-in one. It keeps its first
            // place and is not added again, so the other two built-in rows follow it.
            EXPECT_EQ(Rows(map), c.expectedRows);
        } else {
            EXPECT_EQ(Rows(map), std::string("CR:A.PIL|") + kBuiltInRows);
        }
        if (c.expectedError) {
            EXPECT_STREQ(OSPLastError, c.expectedError);
        }
    }
}

// The counterpart of the 65536-byte case above: together they fix the longest accepted text at
// exactly 65535 bytes.
TEST_F(MixedModalityMap, A65535ByteTextIsStillRead)
{
    const std::string path = File("long.bin");
    PythonWriteBlock(path, 1, "[(['#65535'], 'L.PIL')]");
    CDisplayStudyMixedModalities map;
    ASSERT_TRUE(ReadMapFrom(map, path));
    ASSERT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.GetAt(0)->GetModalities()[0].GetLength(), 65535);
}

TEST_F(MixedModalityMap, FindMatchesTheSameSetIgnoringOrderAndCase)
{
    CDisplayStudyMixedModalities map;
    map.AddDefaults();
    // Has the same modality set as a built-in row but stands after it. Find must return the
    // earlier row, so this layout never appears in the expectations.
    map.Add(CreateMixedModalityEntry("IO XC", "Second IO XC.PIL"));
    struct Case {
        CStringArray study;
        const char* layout;
    };
    // Only an equal set matches. IO, XC, PX contains the IO, XC row and IO alone is part of it,
    // yet neither finds a layout. The empty study finds nothing as long as no row has an empty
    // list.
    const Case cases[] = {
        {Strings({"XC", "io"}), "Study IO and XC.PIL"},
        {Strings({"IO", "XC", "PX"}), nullptr},
        {Strings({"XC", "PX", "DX"}), "Study DX PX XC.PIL"},
        {Strings({"es", "xc", "dx", "px"}), "Study DX PX XC and ES.PIL"},
        {Strings({"IO"}), nullptr},
        {Strings({}), nullptr},
    };
    for (const Case& c : cases) {
        const CDisplayStudyMixedModalities_MapEntry* row = map.Find(c.study);
        if (!c.layout) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr) << c.layout;
        EXPECT_STREQ(row->GetLayoutFile(), c.layout);
    }
    // An empty modality list matches only a study without modalities.
    map.Add(CreateMixedModalityEntry(" ;;", "None.PIL"));
    ASSERT_NE(map.Find(Strings({})), nullptr);
    EXPECT_STREQ(map.Find(Strings({}))->GetLayoutFile(), "None.PIL");
}

TEST_F(MixedModalityMap, AddDefaultsKeepsExistingRowsFirstAndAddsOnlyWhatIsMissing)
{
    CDisplayStudyMixedModalities map;
    // Differs from the built-in IO, XC row only in order and case, so AddDefaults treats that row
    // as present and does not add it again.
    map.Add(CreateMixedModalityEntry("xc,io", "study io and xc.pil"));
    // The same modalities with another layout file make a different row: it is kept, and it would
    // not by itself stop the built-in row from being added.
    map.Add(CreateMixedModalityEntry("IO; XC", "Another.PIL"));
    map.AddDefaults();
    EXPECT_EQ(Rows(map), "io; xc:study io and xc.pil|IO; XC:Another.PIL|DX; ES; PX; XC:Study DX PX XC and ES.PIL|"
                         "DX; PX; XC:Study DX PX XC.PIL");
    CDisplayStudyMixedModalities copy;
    copy.CopyFrom(map);
    EXPECT_EQ(Rows(copy), Rows(map));
    // Index 3 is the last row, the built-in DX; PX; XC one.
    EXPECT_TRUE(copy.Contains(*map.GetAt(3)));
}

// A PIL file written by the layout model itself, with an image tile, a text
// tile and a second image tile.
void WriteLayoutFile(const std::string& path, const char* name)
{
    COPPPrintImageLayout layout;
    layout.m_name = name;
    layout.m_description = CString(name) + " description";
    auto* first = new COPPPrintImageLayoutImageTile;
    first->m_rect = CRect(10, 20, 110, 220);
    first->SetModalities("IO", "XC");
    // Bits 8 to 11 of the adult mask and bits 0 and 1 of the deciduous mask are set. The values
    // differ from each other, as do instance and group below, so fields swapped on the way to the
    // organizer tile would show.
    first->m_teeth.adultTeeth = 0x0000000000000F00ull;
    first->m_teeth.deciduousTeeth = 0x3ull;
    first->m_instance = 3;
    first->m_group = 2;
    first->m_id = 1;
    layout.m_tiles.Add(first);
    // Placed between the two image tiles so that leaving it out has to close the gap: the second
    // image tile must become index 1 of the organizer layout.
    auto* text = new COPPPrintImageLayoutTextTile;
    text->m_rect = CRect(0, 0, 50, 10);
    text->m_template = "<PATIENTNAME>";
    text->m_id = 2;
    layout.m_tiles.Add(text);
    auto* second = new COPPPrintImageLayoutImageTile;
    second->m_rect = CRect(120, 20, 320, 220);
    second->SetModalities("XC", "");
    second->m_id = 3;
    layout.m_tiles.Add(second);
    ASSERT_TRUE(layout.SaveToFile(path.c_str()));
}

TEST_F(MixedModalityMap, LoadedLayoutBecomesAPredefinedOrganizerEntry)
{
    // The directory in the path does not exist for this test and does not matter: the row keeps
    // the file name, and LoadLayout looks for it in the folder it is given.
    std::unique_ptr<CDisplayStudyMixedModalities_MapEntry> row(
        CreateMixedModalityEntry("IO; XC", "D:\\Elsewhere\\Study IO and XC.PIL"));
    EXPECT_EQ(row->CreateOrganizerEntry(), nullptr);
    // The file is not there yet. This failure must not be remembered, since the same call succeeds
    // once the file has been written.
    EXPECT_FALSE(row->LoadLayout(folder.path().c_str(), FALSE));

    WriteLayoutFile(File("Study IO and XC.PIL"), "IO and XC");
    ASSERT_TRUE(row->LoadLayout(folder.path().c_str(), FALSE));
    // The caller owns the entry CreateOrganizerEntry returns, hence the unique_ptr.
    std::unique_ptr<COLPLayoutOrganizerEntry> entry(row->CreateOrganizerEntry());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->IsFixed);
    // Three tiles were written, but only the two image tiles are carried over.
    ASSERT_EQ(entry->Layout.GetTileCount(), 2);
    const COLPLayoutTile* first = entry->Layout.GetTileAt(0);
    EXPECT_EQ(first->Rect, CRect(10, 20, 110, 220));
    // The tile was given IO and XC, and the organizer tile takes the first of them.
    EXPECT_STREQ(first->Modality, "IO");
    EXPECT_EQ(first->AdultTeeth, 0xF00ull);
    EXPECT_EQ(first->DeciduousTeeth, 0x3ull);
    // The instance, 3, arrives as the first match key and the group, 2, as the second.
    EXPECT_EQ(first->MatchKey1, 3);
    EXPECT_EQ(first->MatchKey2, 2);
    EXPECT_STREQ(entry->Layout.GetTileAt(1)->Modality, "XC");
    EXPECT_EQ(entry->Layout.GetTileAt(1)->Rect, CRect(120, 20, 320, 220));

    // Loaded once: a damaged file does not matter until a reload asks again.
    std::ofstream(File("Study IO and XC.PIL"), std::ios::trunc) << "damaged";
    EXPECT_TRUE(row->LoadLayout(folder.path().c_str(), FALSE));
    // A reload that fails also drops the layout loaded earlier, so the row is back to having
    // nothing to build an entry from.
    EXPECT_FALSE(row->LoadLayout(folder.path().c_str(), TRUE));
    EXPECT_EQ(row->CreateOrganizerEntry(), nullptr);
}

TEST_F(MixedModalityMap, LayoutListFollowsTheFolder)
{
    WriteLayoutFile(File("A.PIL"), "Layout A");
    WriteLayoutFile(File("B.PIL"), "Layout B");
    // Has the right extension but cannot be loaded as a layout, so it must be left out of the list
    // just like the text file.
    std::ofstream(File("Broken.PIL")) << "not a layout";
    std::ofstream(File("Notes.TXT")) << "ignored";
    CDisplayStudyMixedModalities map;
    map.RefreshLayoutList(folder.path().c_str());
    CStringArray names;
    map.GetLayoutFileNames(names);
    std::vector<std::string> listed(names.begin(), names.end());
    // The order in which a folder is enumerated is not fixed, so the names are sorted before the
    // comparison.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"A.PIL", "B.PIL"}));
    // Only the file name part of the path counts, and case is ignored: this finds B.PIL although
    // the directory is a different one.
    const tagDisplayLayoutEntry* b = map.FindLayout("c:\\somewhere\\b.pil");
    ASSERT_NE(b, nullptr);
    // The name and description come from inside the layout file, not from its file name.
    EXPECT_STREQ(b->name, "Layout B");
    EXPECT_STREQ(b->description, "Layout B description");

    WriteLayoutFile(File("C.PIL"), "Layout C");
    fs::remove(File("A.PIL"));
    // A second refresh must both pick up the new file and forget the deleted one.
    map.RefreshLayoutList(folder.path().c_str());
    EXPECT_NE(map.FindLayout("C.PIL"), nullptr);
    EXPECT_EQ(map.FindLayout("A.PIL"), nullptr);
}

TEST(MixedModalityInstall, TheProgramsMapReadsAndWritesTheConfigurationBlock)
{
    qm::pages::InstallPages();
    // The cast gives the address of the interface part of the map, which is the pointer the
    // getter's reference yields; the two can only be compared in that form.
    EXPECT_EQ(&GetMixedModalityBlock(), static_cast<IMixedModalityBlock*>(&GetDisplayStudyMixedModalities()));
    qm::pages::UninstallPages();
    // After uninstalling, the configuration block is no longer this map, so the map is tied to the
    // configuration only between the two calls.
    EXPECT_NE(&GetMixedModalityBlock(), static_cast<IMixedModalityBlock*>(&GetDisplayStudyMixedModalities()));
}

}  // namespace

// PIL files written by an independent python3 struct writer (tests/data/
// pil_files.py, from the file's record tables) are read and written back.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "print_layout/print_image_layout.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"
#include "utility/last_error.h"

namespace fs = std::filesystem;

namespace print_image_layout_file_test {

// Binary mode keeps every byte as it is on disk. A file that cannot be opened gives an empty
// string.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The stream closes on return, so the bytes are written before the caller
// loads the file.
void Put(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Each test gets its own folder with freshly generated files, so a test may overwrite them without
// affecting another. The folder is a member and therefore exists before SetUp passes its path to
// the script.
class PilFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HaveTool("python3"), "python3");
        const std::string script = std::string(QM_TEST_DATA_DIR) + "/pil_files.py";
        const qm::test::Ran ran = qm::test::Shell("python3 " + qm::test::Quote(script) + " " + qm::test::Quote(m_folder.path()));
        // A fatal failure in SetUp keeps the test body from running, so no test works on files
        // that were not generated; the script's output is shown as the reason.
        ASSERT_EQ(ran.status, 0) << ran.output;
    }
    fs::path File(const std::string& name) const { return m_folder.path() / name; }
    qm::test::TempFolder m_folder{"qm-pil"};
};

TEST_F(PilFiles, EveryVersionReadsAndWritesBackAsVersion4)
{
    // The rows show from which version a field is in the file. Face and size differ from the
    // defaults from version 2 on, instance and group from version 3, and the list of several
    // modalities appears with version 4. Below those versions the expected values are what the
    // layout falls back to.
    struct Case {
        int version;
        const char* modalities;
        UINT instance, group;
        const char* face;
        UINT size;
    } cases[] = {
        {0, "PX", 1, 1, "MS Shell Dlg", 1200}, {1, "PX", 1, 1, "MS Shell Dlg", 1200}, {2, "PX", 1, 1, "Arial", 900},
        {3, "ES", 7, 3, "Arial", 900},        {4, "ES; XC; IO", 7, 3, "Arial", 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        const std::string name = "layout_v" + std::to_string(c.version) + ".pil";
        COPPPrintImageLayout layout;
        ASSERT_TRUE(layout.LoadFromFile(File(name).c_str())) << OSPLastError.GetString();
        EXPECT_STREQ(layout.m_path.GetString(), File(name).c_str());
        EXPECT_STREQ(layout.m_name.GetString(), "Mixed study");
        EXPECT_STREQ(layout.m_description.GetString(), "Bitewings and a panoramic");
        EXPECT_EQ(layout.m_background, 0x00F0F0F0u);
        EXPECT_EQ(layout.m_orientation, 0u);
        EXPECT_EQ(layout.m_associationColor, 0x00808080u);
        EXPECT_DOUBLE_EQ(layout.m_associationWidth, 0.0625);
        ASSERT_EQ(layout.m_tiles.GetSize(), 2);
        // Asserted, not just expected, because the casts below are valid only for an image tile
        // (0) followed by a text tile (1).
        ASSERT_EQ(layout.m_tiles[0]->m_type, 0u);
        ASSERT_EQ(layout.m_tiles[1]->m_type, 1u);
        auto* image = static_cast<COPPPrintImageLayoutImageTile*>(layout.m_tiles[0]);
        auto* text = static_cast<COPPPrintImageLayoutTextTile*>(layout.m_tiles[1]);
        // The negative left edge is kept: loading does not shift the tiles to the origin.
        EXPECT_EQ(image->m_rect, CRect(-10, 20, 90, 100));
        EXPECT_EQ(image->m_id, 0x1122334455667788ull);
        EXPECT_STREQ(image->GetModalitiesText().GetString(), c.modalities);
        EXPECT_EQ(image->m_instance, c.instance);
        EXPECT_EQ(image->m_group, c.group);
        // Teeth are a bit mask; bits 7 and 8 are set here.
        EXPECT_EQ(image->m_teeth.adultTeeth, (1ull << 7) | (1ull << 8));
        EXPECT_EQ(text->m_reference, image->m_id);
        // A text tile finds its image tile through the identifier it refers to, so identifiers
        // must survive loading unchanged.
        EXPECT_EQ(layout.FindImageTileForTextTile(text), image);
        EXPECT_EQ(text->m_format, 0x815u);
        EXPECT_EQ(text->m_color, 0x0000FFu);
        EXPECT_STREQ(text->m_template.GetString(), "<PATIENTNAME>\n<TAKENDATE>");
        EXPECT_STREQ(text->m_face.GetString(), c.face);
        EXPECT_EQ(text->m_maxSize, c.size);

        // Comparing whole files also covers fields that the checks above do not look at. Each
        // version has its own expected file, since fields missing in the source are written with
        // their fallback values.
        const fs::path copy = File("copy.pil");
        ASSERT_TRUE(layout.SaveToFile(copy.c_str())) << OSPLastError.GetString();
        EXPECT_EQ(Bytes(copy), Bytes(File("expected_v" + std::to_string(c.version) + ".pil")));
    }
}

TEST_F(PilFiles, AFileCutAfterEachFieldGivesThatFieldsMessage)
{
    const std::string whole = Bytes(File("layout_v4.pil"));
    std::ifstream cuts(File("cuts.txt"));
    std::string line;
    int checked = 0;
    // A line holds a length, one space and the expected message; an empty message means the
    // shortened file must still load. The space is needed even then: without it npos + 1 wraps to
    // 0 and the whole line would be taken as the message.
    while (std::getline(cuts, line)) {
        const size_t space = line.find(' ');
        const size_t length = std::stoul(line.substr(0, space));
        const std::string message = line.substr(space + 1);
        SCOPED_TRACE("cut at " + std::to_string(length));
        Put(File("cut.pil"), whole.substr(0, length));
        COPPPrintImageLayout layout;
        // Cleared for each cut, so a message left by the previous one cannot satisfy the
        // comparison.
        OSPLastError = "";
        const BOOL read = layout.LoadFromFile(File("cut.pil").c_str());
        if (message.empty()) {
            EXPECT_TRUE(read) << OSPLastError.GetString();
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(std::string(OSPLastError.GetString()), message);
            // After a failed load the fresh layout is still empty: no tiles read before the cut,
            // and no path.
            EXPECT_EQ(layout.m_tiles.GetSize(), 0);
            EXPECT_TRUE(layout.m_path.IsEmpty());
        }
        ++checked;
    }
    // If cuts.txt were missing or empty the loop would not run at all and the test would pass
    // without checking anything.
    EXPECT_GT(checked, 30);
}

TEST_F(PilFiles, Version5NamesFiveAndFour)
{
    // The message has to name both the version found in the file and the highest one supported.
    COPPPrintImageLayout layout;
    EXPECT_FALSE(layout.LoadFromFile(File("layout_v5.pil").c_str()));
    EXPECT_STREQ(OSPLastError.GetString(), "Unsupported version number encountered (5).  The maximum version "
                                           "currently supported is Version 4.");
}

// A failed load used to leave the tiles read so far under the layout's old
// path, and the designer's next Save wrote that fragment over the old file.
TEST_F(PilFiles, AFailedLoadLeavesTheLayoutAsItWas)
{
    COPPPrintImageLayout layout;
    ASSERT_TRUE(layout.LoadFromFile(File("layout_v4.pil").c_str()));
    const std::string whole = Bytes(File("layout_v4.pil"));
    Put(File("cut.pil"), whole.substr(0, whole.size() - 3));  // inside the second tile
    EXPECT_FALSE(layout.LoadFromFile(File("cut.pil").c_str()));
    EXPECT_STREQ(OSPLastError.GetString(), "Unable to read tile #2 in the image layout.");
    // Path, tiles and name all come from the first load, although the second one read the header
    // and a complete first tile before it failed.
    EXPECT_STREQ(layout.m_path.GetString(), File("layout_v4.pil").c_str());
    EXPECT_EQ(layout.m_tiles.GetSize(), 2);
    EXPECT_STREQ(layout.m_name.GetString(), "Mixed study");
    // A file that does not exist must not change the path either, because Save below writes to the
    // path of the last successful load.
    EXPECT_FALSE(layout.LoadFromFile(File("missing.pil").c_str()));
    ASSERT_TRUE(layout.Save());
    // Saving after two failed loads reproduces the original file byte for byte.
    EXPECT_EQ(Bytes(File("layout_v4.pil")), whole);
}

// SaveToFile used to truncate the file before writing, so a failed write lost
// the layout on disk; now the old file stays until the new one is complete.
TEST_F(PilFiles, AFailedSaveKeepsTheOldFile)
{
    const std::string old = Bytes(File("layout_v4.pil"));
    COPPPrintImageLayout layout;
    ASSERT_TRUE(layout.LoadFromFile(File("layout_v4.pil").c_str()));
    layout.m_name = "Changed";
    {
        qm::test::SavedEnvironment saved({"TMPDIR"});
        // The save must fail when TMPDIR names a folder that does not exist. The change is limited
        // to this block because the last save of the test has to succeed.
        setenv("TMPDIR", File("no-such-folder").c_str(), 1);
        EXPECT_FALSE(layout.SaveToFile(File("layout_v4.pil").c_str()));
    }
    EXPECT_EQ(Bytes(File("layout_v4.pil")), old);
    EXPECT_FALSE(layout.SaveToFile(File("missing-folder/x.pil").c_str()));
    // Saving does not create folders that are missing from the path.
    EXPECT_FALSE(fs::exists(File("missing-folder")));
    ASSERT_TRUE(layout.SaveToFile(File("layout_v4.pil").c_str()));
    COPPPrintImageLayout again;
    ASSERT_TRUE(again.LoadFromFile(File("layout_v4.pil").c_str()));
    EXPECT_STREQ(again.m_name.GetString(), "Changed");
    // Neither the failed saves nor the successful one may leave a temporary file behind in the
    // target folder.
    for (const auto& entry : fs::directory_iterator(m_folder.path()))
        EXPECT_EQ(entry.path().filename().string().find("qm-layout-"), std::string::npos) << entry.path();
}

TEST(PrintImageLayoutFile, MissingFileObjectAndUnknownTileTypes)
{
    COPPPrintImageLayout layout;
    EXPECT_FALSE(layout.Read(nullptr));
    EXPECT_STREQ(OSPLastError.GetString(), "An invalid file handle was specified.");
    EXPECT_FALSE(layout.Write(nullptr));
    EXPECT_STREQ(OSPLastError.GetString(), "An invalid file handle was specified.");

    // A tile of an unknown type is skipped after its type word and still counts.
    qm::test::TempFolder folder("qm-pil");
    const fs::path path = folder.path() / "unknown.pil";
    std::string bytes;
    // Appends the value in the machine's byte order, so these hand-made files match the format on
    // a little-endian machine.
    auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    // The header is seven 32-bit values, with the two zeros as the lengths of empty strings,
    // followed by the line width as a double: 7 × 4 + 8 = 36 bytes.
    u32(4);
    u32(0);
    u32(0);
    u32(0xFFFFFFFF);
    u32(1);
    u32(1);
    u32(0xC0C0C0);
    const double width = 0.03125;
    bytes.append(reinterpret_cast<const char*>(&width), 8);
    // The file announces two tiles. Since an unknown tile consumes only its type word, the two
    // words below use up the count and the load succeeds with no tiles.
    u32(2);
    u32(9);  // unknown type
    u32(9);  // read as the second tile's type: unknown too
    Put(path, bytes);
    ASSERT_TRUE(layout.LoadFromFile(path.c_str())) << OSPLastError.GetString();
    EXPECT_EQ(layout.m_tiles.GetSize(), 0);

    // Coordinates beyond 30 bits would overflow the layout's widths and
    // shifts: such a tile is not readable.
    const std::string header = bytes.substr(0, 36);  // version to line width
    // The first value is the largest coordinate accepted and the second is one above it. With the
    // left edge at -0x3FFFFFFF the first gives a width of 0x7FFFFFFE.
    for (int32_t right : {0x3FFFFFFF, 0x40000000}) {
        bytes = header;
        u32(1);  // one tile
        u32(1);  // a text tile
        for (int32_t v : {-0x3FFFFFFF, 0, right, 10})
            u32(static_cast<uint32_t>(v));
        bytes.append(8, '\x01');  // identifier
        // The type is repeated inside the record and must equal the one before the rectangle, or
        // the tile is refused.
        u32(1);
        bytes.append(8, '\0');  // reference
        u32(0x810);
        u32(0);
        u32(0);  // empty template
        u32(0);  // empty face
        u32(1200);
        Put(path, bytes);
        // The same layout object is loaded again each time, so the second round also runs over a
        // layout that already holds a tile.
        const BOOL read = layout.LoadFromFile(path.c_str());
        EXPECT_EQ(read, right == 0x3FFFFFFF) << right << " " << OSPLastError.GetString();
        if (!read) {
            EXPECT_STREQ(OSPLastError.GetString(), "Unable to read tile #1 in the image layout.");
        }
    }
}

TEST(PrintImageLayoutFile, ModalityCodesAndTheWrittenModalityList)
{
    // Codes are found regardless of case. A modality without a code of its own gives 0, the same
    // as no modality, so the code alone cannot tell "ES" from an empty one.
    struct Case {
        const char* modality;
        UINT code;
    } cases[] = {{"IO", 1}, {"px", 2}, {"Dx", 3}, {"ES", 0}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(COPPPrintImageLayoutImageTile::ModalityToCode(c.modality), c.code) << c.modality;
    // An unknown code gives a visible placeholder, while 0 gives an empty text.
    EXPECT_STREQ(COPPPrintImageLayoutImageTile::ModalityFromCode(7).GetString(), "??");
    EXPECT_TRUE(COPPPrintImageLayoutImageTile::ModalityFromCode(0).IsEmpty());

    // "ES" and "XC": code 0, the primary "ES", then both.
    qm::test::TempFolder folder("qm-pil");
    COPPPrintImageLayout layout;
    auto* tile = new COPPPrintImageLayoutImageTile();
    tile->m_rect = CRect(0, 0, 10, 10);
    tile->SetModalities("ES", "XC");
    layout.m_tiles.Add(tile);
    const fs::path path = folder.path() / "es.pil";
    ASSERT_TRUE(layout.SaveToFile(path.c_str()));
    const std::string bytes = Bytes(path);
    // Header: 4 + 4 + 4 + 4 × 4 + 8 + 4 = 40 bytes; then type, rect, id, type.
    const size_t code = 40 + 4 + 16 + 8 + 4;
    // The code sits at offset 72. Checking the size first keeps substr below from throwing on a
    // file that is too short.
    ASSERT_GT(bytes.size(), code + 4 + 44 + 6);
    EXPECT_EQ(bytes.substr(code, 4), std::string("\0\0\0\0", 4));
    EXPECT_EQ(bytes.substr(code + 4, 4), std::string("\x28\0\0\0", 4));
    // Strings are written as a 32-bit length followed by the characters, without a terminator.
    EXPECT_EQ(bytes.substr(code + 48, 6), std::string("\x02\0\0\0ES", 6));
    // The record ends with the full list: a count of 2, then "ES" and "XC", each with its length,
    // which makes 4 + 6 + 6 = 16 bytes.
    EXPECT_EQ(bytes.substr(bytes.size() - 16), std::string("\x02\0\0\0\x02\0\0\0ES\x02\0\0\0XC", 16));
}

}  // namespace print_image_layout_file_test

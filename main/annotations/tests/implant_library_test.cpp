// The implant catalogue: text definitions (each failure's message, the
// non-finite numbers refused), binary libraries written by the Python peer
// (the failing implant stops the reading, the ones before it stay; counts
// larger than the file), the folder scan, manufacturers and families, the
// description and size, and the implant block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "annotations/implant_library.h"
#include "annotations/implant_object.h"
#include "implant_support.h"
#include "platform/ui/gdi_bitmap.h"

namespace {

using annotations_test::Definition;
using annotations_test::MessageBoxes;
using annotations_test::WriteText;

// Fixture for the catalogue tests. Implants read by one test land in a catalogue reached through
// free functions, not through an object the test owns, so it would outlive the test. The temporary
// folder is a member, which gives a test its own empty directory for the files it writes.
class ImplantCatalogue : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so a test that stops half way still leaves an empty
    // catalogue and no remembered manufacturer or family for the next one. It runs before the
    // folder member is destroyed.
    void TearDown() override
    {
        FreeImplantLibrary();
        RememberedImplantManufacturer().Empty();
        RememberedImplantFamily().Empty();
    }
    // Joins a name to the temporary folder; a relative name such as "sub/b.IPlant" works as well,
    // provided the sub-folder has been created.
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    qm::test::TempFolder folder;
};

// The tail of a definition file, placed after the dimension line: one shape, four points, then an
// x and y pair for each point. Its 1 to 3 proportion is what the size and bounds figures in the
// tests are derived from.
constexpr const char* kSquareOutline = "1\n4\n0 0\n2 0\n2 6\n0 6\n";  // 2 wide, 6 tall

// Reads one definition per case with the outline wanted, and checks the answer together with the
// message. Cases that fail differ from a good file in one place, so the message shows which check
// stopped the reading.
TEST_F(ImplantCatalogue, DefinitionFilesAndTheirMessages)
{
    struct Case {
        const char* what;
        std::string content;
        BOOL ok;
        const char* message;  // part of the one message shown, or null for none
    } cases[] = {
        {"complete", Definition(std::string("Version 1\n4 10\n") + kSquareOutline), TRUE, nullptr},
        {"lower-case version word", Definition(std::string("version 1\n4 10\n") + kSquareOutline), TRUE, nullptr},
        {"length only", Definition(std::string("Version 1\n0 12\n") + kSquareOutline), TRUE, nullptr},
        {"no shapes", Definition("Version 1\n4 10\n0\n"), TRUE, nullptr},
        {"empty manufacturer", Definition("Version 1\n4 10\n0\n", ""), FALSE, "did not contain a manufaturer name"},
        {"empty family", Definition("Version 1\n4 10\n0\n", "Acme", "  "), FALSE,
         "did not contain a product family.  The definition could not be processed in file"},
        {"version 2", Definition("Version 2\n4 10\n0\n"), FALSE, "was of an unsupported version"},
        {"no version word", Definition("Release 1\n4 10\n0\n"), FALSE, "was of an unsupported version"},
        {"one dimension", Definition("Version 1\n4\n"), FALSE, "did not contain a valid dimension"},
        {"NaN diameter", Definition("Version 1\nnan 10\n0\n"), FALSE, "did not contain a valid dimension"},
        {"infinite length", Definition("Version 1\n4 inf\n0\n"), FALSE, "did not contain a valid dimension"},
        {"both zero", Definition("Version 1\n0 0\n0\n"), FALSE, "did contained a NULL dimension"},
        {"no shape count", Definition("Version 1\n4 10\n"), FALSE, "number of objects in the implant"},
        {"no point count", Definition("Version 1\n4 10\n2\n3\n0 0\n1 0\n1 1\n"), FALSE,
         "number of points for object #2."},
        {"one number on a point line", Definition("Version 1\n4 10\n1\n3\n0 0\n1\n"), FALSE,
         "error for point #2 in object #1."},
        {"end of file in the points", Definition("Version 1\n4 10\n1\n4\n0 0\n1 0\n"), FALSE,
         "error for point #3 in object #1."},
        {"infinite coordinate", Definition("Version 1\n4 10\n1\n3\n0 0\ninf 0\n1 1\n"), FALSE,
         "error for point #2 in object #1."},
        {"huge point count", Definition("Version 1\n4 10\n1\n4294967295\n0 0\n"), FALSE,
         "error for point #2 in object #1."},
    };
    // The same file name is rewritten on each pass, while the implant and the message collector
    // are new, so neither texts nor boxes carry over from the case before.
    for (const Case& c : cases) {
        const std::string path = Path("case.IPlant");
        WriteText(path, c.content);
        // Must live inside the loop: its destructor removes the hook at the end of the pass, also
        // when the pass ends by continue, before the next collector installs its own.
        MessageBoxes boxes;
        CImplantObject implant;
        // The huge point count has a single point line behind it. The expected error names point
        // #2, so reading ends at the first missing line and the count of 4294967295 is never
        // worked through.
        EXPECT_EQ(implant.ReadDefinitionFile(path.c_str(), TRUE), c.ok) << c.what;
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.texts.empty()) << c.what << ": " << (boxes.texts.empty() ? "" : boxes.texts[0]);
            continue;
        }
        // An ASSERT, because the checks below index texts[0]. It also fixes that a failure shows
        // one box and not a second one from a later stage.
        ASSERT_EQ(boxes.texts.size(), 1u) << c.what;
        EXPECT_NE(boxes.texts[0].find(c.message), std::string::npos) << c.what << ": " << boxes.texts[0];
        // The message has to name the file, since a scan of a folder reads many of them.
        EXPECT_NE(boxes.texts[0].find(path), std::string::npos) << c.what;
        EXPECT_EQ(boxes.captions[0], "Implant Error") << c.what;
    }
    // Without the outline a broken point list is never reached.
    WriteText(Path("texts.IPlant"), Definition("Version 1\n4 10\n1\n3\nbroken"));
    // One collector covers both reads that follow; neither the unread broken outline nor the
    // missing file may add a box.
    MessageBoxes boxes;
    CImplantObject texts;
    EXPECT_TRUE(texts.ReadDefinitionFile(Path("texts.IPlant").c_str(), FALSE));
    EXPECT_TRUE(boxes.texts.empty());
    // Reading the texts alone leaves the implant without an outline and not marked complete, which
    // tells it apart from one that was read in full.
    EXPECT_FALSE(texts.outline);
    EXPECT_FALSE(texts.complete);
    EXPECT_EQ(texts.sourceFile, CString(Path("texts.IPlant").c_str()));
    // A file that cannot be opened fails silently.
    EXPECT_FALSE(texts.ReadDefinitionFile(Path("missing.IPlant").c_str(), TRUE));
    EXPECT_TRUE(boxes.texts.empty());
}

// Checks the turn and scaling of the outline, and the size worked out from it. The upright 2 by 6
// drawing is laid on its side, centred on the origin and scaled by 2/6, so x runs from -1 to 1 and
// y from -1/3 to 1/3 whatever the dimensions say.
TEST_F(ImplantCatalogue, OutlineIsNormalisedAndTurnedAndSizesFollowTheDimensions)
{
    struct Case {
        const char* dimensions;
        const char* description;
        double sizeX, sizeY;
    } cases[] = {
        {"4 10", "Dimensions: 4.0 mm diameter by 10.0 mm long ", 10, 4},
        // The 2 by 6 outline lies along x after the turn: 2 wide, 2/3 high.
        {"0 12", "Dimensions: 12.0 mm long", 12, 4},
        {"3 0", "Dimensions: 3.0 mm diameter", 9, 3},
        {"-1 5", "Dimensions: -1.0 mm diameter by 5.0 mm long ", 5, -1},
    };
    // A dimension of 0 means not given and is filled in from the outline's proportion. With "0 12"
    // the height is 12 / 3 = 4; with "3 0" the length is 3 * 3 = 9. With "-1 5" neither is 0, so
    // both are used as they stand.
    for (const Case& c : cases) {
        WriteText(Path("d.IPlant"), Definition(std::string("Version 1\n") + c.dimensions + "\n" + kSquareOutline));
        CImplantObject implant;
        ASSERT_TRUE(implant.ReadDefinitionFile(Path("d.IPlant").c_str(), TRUE)) << c.dimensions;
        // The tail comes from the default texts of Definition(). The description leaves out the
        // manufacturer and the name, and the form with both dimensions keeps a blank before its
        // line break.
        EXPECT_EQ(std::string(implant.GetDescription().GetString()),
                  std::string(c.description) + "\nProduct Family: Tapered\nProduct Code: AC-410\nNotes: Bone level");
        double x = 0, y = 0;
        implant.GetSizeInMillimetres(x, y);
        EXPECT_DOUBLE_EQ(x, c.sizeX) << c.dimensions;
        EXPECT_DOUBLE_EQ(y, c.sizeY) << c.dimensions;
        // The bounds are the same for all four cases, because the dimensions take no part in the
        // normalising.
        const OSPShapeBounds b = implant.outline->GetBounds();
        EXPECT_NEAR(b.minX, -1, 1e-12);
        EXPECT_NEAR(b.maxX, 1, 1e-12);
        EXPECT_NEAR(b.minY, -1.0 / 3, 1e-12);
        EXPECT_NEAR(b.maxY, 1.0 / 3, 1e-12);
        // (0, 0) of the upright drawing is its bottom left: after the turn it is the right end.
        const COSPRealPoint first = implant.outline->GetAt(0)->GetPoints()[0];
        // The bounds are symmetric and cannot show which way the drawing was turned; this point
        // can. From the centre (1, 3) it lies at (-1, -3); a quarter turn to the left gives (3,
        // -1), and a third of that is (1, -1/3). A turn to the right would give (-1, 1/3).
        EXPECT_NEAR(first.x, 1, 1e-12);
        EXPECT_NEAR(first.y, -1.0 / 3, 1e-12);
    }
    // An implant with no texts: the description then ends after the dimensions, with no empty
    // family, code or notes lines.
    CImplantObject bare;
    bare.length = 10;
    EXPECT_EQ(std::string(bare.GetDescription().GetString()), "Dimensions: 10.0 mm long");
    bare.length = 0;
    EXPECT_EQ(std::string(bare.GetDescription().GetString()), "Dimensions: <No Dimensions Specified>");
    // Both start at 1, so the zeros below must have been written by the call.
    double x = 1, y = 1;
    bare.GetSizeInMillimetres(x, y);  // no outline
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

// Reads library files made by the Python script, so the format is checked against a second
// implementation. An error in the file's head refuses the file; an error in an implant stops the
// reading there but keeps the answer TRUE and the implants before it.
TEST_F(ImplantCatalogue, LibraryFilesFromThePeer)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    // Two good implants, with two shapes and one shape. The spec is also the base of the cut-off
    // case, which relies on the last thing in it being the second implant's fourth point.
    const std::string two = R"({"manufacturer":"Nordic Dental","implants":[
        {"name":"Conical 4.3","code":"NC43","family":"Conical","notes":"","diameter":4.3,"length":11.5,
         "shapes":[[[0,0],[4,0],[4,10],[2,12],[0,10]],[[1,1],[3,1],[3,3]]]},
        {"name":"Straight 3.5","code":"NS35","family":"Straight","diameter":3.5,"length":8,
         "shapes":[[[0,0],[3,0],[3,8],[0,8]]]}]})";
    struct Case {
        const char* what;
        std::string spec;
        // Whether the head of the file was accepted, not whether its implants were: "empty name"
        // answers TRUE with no implant kept.
        BOOL ok;
        int implants;
        const char* message;
    } cases[] = {
        {"two implants", two, TRUE, 2, nullptr},
        {"version 0", R"({"version":0,"manufacturer":"M","implants":[{"name":"A","family":"F","length":5}]})", TRUE,
         1, nullptr},
        {"no implants", R"({"manufacturer":"M","implants":[]})", TRUE, 0, nullptr},
        {"no shapes", R"({"manufacturer":"M","implants":[{"name":"A","family":"F","diameter":3}]})", TRUE, 1, nullptr},
        {"version 2", R"({"version":2,"manufacturer":"M","implants":[]})", FALSE, 0, "unsupported library version"},
        {"another identifier", R"({"identifier":305419896,"manufacturer":"M","implants":[]})", FALSE, 0,
         "invalid library file"},
        {"blank manufacturer", R"({"manufacturer":"","implants":[]})", FALSE, 0, "blank manufacturer name"},
        {"no count", R"({"manufacturer":"M","implants":[],"cut":4})", FALSE, 0, "invalid library file"},
        {"second implant without its last coordinate", [&] {
             // Replaces the closing brace of the spec by a cut of 8 bytes, the size of one double.
             // The y of the last point is lost, so implant #2 fails at point #4 while implant #1
             // stays.
             std::string s = two;
             return s.substr(0, s.size() - 1) + R"(,"cut":8})";
         }(), TRUE, 1,
         "Implant #2 could not be read due to: The implant definition had an error for point #4 in object #1..  The "
         "library could not be processed in file"},
        {"more implants than the file holds", R"({"manufacturer":"M","count":4000000000,"implants":[
            {"name":"A","family":"F","length":5,"shapes":[[[0,0],[1,2]]]}]})",
         TRUE, 1, "Implant #2 could not be read due to: The standard definition fields could not be read."},
        {"empty name", R"({"manufacturer":"M","implants":[{"name":"","family":"F","length":5}]})", TRUE, 0,
         "due to: The definition did not contain a valid name."},
        {"empty family", R"({"manufacturer":"M","implants":[{"name":"A","family":"","length":5}]})", TRUE, 0,
         "due to: The definition did not contain a valid product family."},
        {"NaN coordinate", R"({"manufacturer":"M","implants":[{"name":"A","family":"F","length":5,
            "shapes":[[[0,0],[NaN,1]]]}]})",
         TRUE, 0, "error for point #2 in object #1."},
    };
    for (const Case& c : cases) {
        const std::string path = Path("test.IPlantLib");
        ASSERT_TRUE(annotations_test::PeerLibrary(path, c.spec)) << c.what;
        // A read that fails leaves earlier entries in place, as the missing file at the end shows,
        // so the catalogue is emptied before each case to make the counts below its own.
        FreeImplantLibrary();
        MessageBoxes boxes;
        EXPECT_EQ(ReadImplantLibraryFile(path.c_str()), c.ok) << c.what;
        // With a claimed count of 4000000000 and one implant present, one is kept: the count does
        // not decide how much is read, the data does.
        EXPECT_EQ(GetImplantCount(), c.implants) << c.what;
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.texts.empty()) << c.what << ": " << (boxes.texts.empty() ? "" : boxes.texts[0]);
            continue;
        }
        // One box per file. Reading stops at the first implant that fails, so a false count cannot
        // produce a box for each implant it promises.
        ASSERT_EQ(boxes.texts.size(), 1u) << c.what;
        EXPECT_NE(boxes.texts[0].find(c.message), std::string::npos) << c.what << ": " << boxes.texts[0];
        EXPECT_EQ(boxes.captions[0], "Implant Library Error") << c.what;
    }
    // The two implants as read: texts, dimensions and the normalised outline.
    ASSERT_TRUE(annotations_test::PeerLibrary(Path("two.IPlantLib"), two));
    FreeImplantLibrary();
    ASSERT_TRUE(ReadImplantLibraryFile(Path("two.IPlantLib").c_str()));
    ASSERT_EQ(GetImplantCount(), 2);
    // Points at the catalogue's own entry and is not deleted here; copies that the caller owns
    // come from GetImplant().
    const CImplantObject* first = GetImplantEntry(0);
    // The manufacturer stands once at the head of the library spec and is handed on to the
    // implants read from it.
    EXPECT_EQ(first->manufacturer, CString("Nordic Dental"));
    EXPECT_EQ(first->name, CString("Conical 4.3"));
    EXPECT_EQ(first->productCode, CString("NC43"));
    // A library implant is complete at once, with its outline, unlike a definition read for its
    // texts alone.
    EXPECT_TRUE(first->complete);
    EXPECT_DOUBLE_EQ(first->diameter, 4.3);
    EXPECT_DOUBLE_EQ(first->length, 11.5);
    ASSERT_TRUE(first->outline);
    EXPECT_EQ(first->outline->GetCount(), 2);
    EXPECT_NEAR(first->outline->GetBounds().Width(), 2, 1e-12);  // the 12-unit height along x
    // A file that is not there: nothing, no message.
    MessageBoxes boxes;
    EXPECT_FALSE(ReadImplantLibraryFile(Path("none.IPlantLib").c_str()));
    EXPECT_TRUE(boxes.texts.empty());
    // The failed read neither added to the catalogue nor emptied it.
    EXPECT_EQ(GetImplantCount(), 2);
}

// Scans a folder tree holding definitions, libraries and one bad file, then follows the entries
// through the manufacturer and family lists to the copies made for labels.
TEST_F(ImplantCatalogue, FolderScanManufacturersFamiliesAndCopiesForLabels)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    std::filesystem::create_directories(folder / "sub");
    // The manufacturer is spelt Acme, ACME and acme across the files, and one family Tapered and
    // tapered, to show which comparisons ignore case.
    WriteText(Path("a.IPlant"), Definition(std::string("Version 1\n4 10\n") + kSquareOutline, "Acme", "Tapered"));
    WriteText(Path("sub/b.IPlant"), Definition(std::string("Version 1\n4 12\n") + kSquareOutline, "ACME", "Straight"));
    WriteText(Path("bad.IPlant"), Definition("Version 9\n"));
    ASSERT_TRUE(annotations_test::PeerLibrary(
        Path("lib.IPlantLib"),
        R"({"manufacturer":"acme","implants":[{"name":"L1","family":"Tapered","length":9,"shapes":[[[0,0],[1,3]]]},
            {"name":"L2","family":"tapered","length":9,"shapes":[[[0,0],[1,3]]]}]})"));
    ASSERT_TRUE(annotations_test::PeerLibrary(
        Path("sub/other.IPlantLib"),
        R"({"manufacturer":"Zeta","implants":[{"name":"Z1","family":"Z","length":9,"shapes":[[[0,0],[1,3]]]}]})"));
    MessageBoxes boxes;
    ScanImplantFolder(folder.path().string().c_str());
    EXPECT_EQ(boxes.texts.size(), 1u);  // the bad definition, skipped
    // Depth first: the definitions of the folder, its sub-folders, then its libraries.
    ASSERT_EQ(GetImplantCount(), 5);
    EXPECT_EQ(GetImplantEntry(0)->sourceFile, CString(Path("a.IPlant").c_str()));
    EXPECT_EQ(GetImplantEntry(1)->sourceFile, CString(Path("sub/b.IPlant").c_str()));
    // Z1 comes before L1 because the sub-folder is finished, its libraries included, before the
    // libraries of the folder above are read.
    EXPECT_EQ(GetImplantEntry(2)->name, CString("Z1"));
    EXPECT_EQ(GetImplantEntry(3)->name, CString("L1"));
    EXPECT_FALSE(GetImplantEntry(0)->outline);  // definitions are read again when needed

    CStringArray manufacturers;
    // The three spellings of Acme merge into one entry that keeps the spelling met first, from
    // a.IPlant.
    GetImplantManufacturers(manufacturers);
    ASSERT_EQ(manufacturers.GetSize(), 2);
    EXPECT_EQ(manufacturers[0], CString("Acme"));
    EXPECT_EQ(manufacturers[1], CString("Zeta"));
    CStringArray families;
    // The manufacturer is matched without regard to case, but families are compared exactly:
    // Tapered from a.IPlant and L1 is listed once, and tapered from L2 is an entry of its own. The
    // order is that of the catalogue, not the alphabet.
    GetImplantFamilies("aCmE", families);
    ASSERT_EQ(families.GetSize(), 3);
    EXPECT_EQ(families[0], CString("Tapered"));
    EXPECT_EQ(families[1], CString("Straight"));
    EXPECT_EQ(families[2], CString("tapered"));

    // A copy for a label holds the outline; an edited definition shows in the next copy.
    std::unique_ptr<CImplantObject> copy(GetImplant(0));
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->outline);
    EXPECT_DOUBLE_EQ(copy->length, 10);
    WriteText(Path("a.IPlant"), Definition(std::string("Version 1\n4 14\n") + kSquareOutline));
    // No new scan takes place in between; the length of 14 comes straight from the rewritten file.
    copy.reset(GetImplant(0));
    ASSERT_TRUE(copy);
    EXPECT_DOUBLE_EQ(copy->length, 14);
    std::filesystem::remove(Path("a.IPlant"));
    // The entry is still in the catalogue, but its file is gone, so no copy can be made and the
    // answer is null.
    EXPECT_EQ(GetImplant(0), nullptr);
    // Five entries have the indices 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(GetImplant(5), nullptr);
    EXPECT_EQ(GetImplant(-1), nullptr);
    std::unique_ptr<CImplantObject> fromLibrary(GetImplant(3));
    ASSERT_TRUE(fromLibrary);
    EXPECT_TRUE(fromLibrary->outline);
    // The copy has an outline of its own rather than a share in the entry's, so it stays usable
    // when the catalogue is freed below.
    EXPECT_NE(fromLibrary->outline.get(), GetImplantEntry(3)->outline.get());

    // The one argument sets both sides: the bitmap is square although this outline is drawn 1 by
    // 3.
    auto thumbnail = GetImplantEntry(3)->CreateThumbnail(48);
    ASSERT_TRUE(thumbnail);
    BITMAP info{};
    thumbnail->GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 48);
    EXPECT_EQ(info.bmHeight, 48);
    FreeImplantLibrary();
    EXPECT_EQ(GetImplantCount(), 0);
}

// Saves an implant as a memory block and loads it back, then cuts or changes the block to see it
// refused. The sizes are worked out by hand, so a change of the layout shows up here.
TEST_F(ImplantCatalogue, ImplantBlockRoundTripAndRefusals)
{
    WriteText(Path("d.IPlant"), Definition(std::string("Version 1\n4 10\n") + kSquareOutline));
    CImplantObject implant;
    ASSERT_TRUE(implant.ReadDefinitionFile(Path("d.IPlant").c_str(), TRUE));
    int size = 0;
    // The block is an array that the caller owns, hence the array form of unique_ptr.
    std::unique_ptr<BYTE[]> block(implant.SaveToMemory(&size));
    ASSERT_TRUE(block);
    // 8 + five texts + two doubles + the flag + the outline (8 + 4 + 4 * 16).
    const int texts = 4 * 5 + 4 + 12 + 6 + 7 + 10;
    // Each text takes 4 bytes besides its characters: 20 + 39 = 59. The whole is 8 + 59 + 16 + 4 +
    // 76 = 163 bytes.
    EXPECT_EQ(size, 8 + texts + 16 + 4 + 8 + 4 + 64);
    int used = 0;
    std::unique_ptr<CImplantObject> back(LoadImplantFromMemory(block.get(), size, &used));
    ASSERT_TRUE(back);
    // The number of bytes used lets a caller find what follows the block in a larger buffer.
    EXPECT_EQ(used, size);
    EXPECT_EQ(back->manufacturer, implant.manufacturer);
    EXPECT_EQ(back->notes, implant.notes);
    EXPECT_DOUBLE_EQ(back->length, 10);
    ASSERT_TRUE(back->outline);
    for (int i = 0; i < 4; ++i) {
        // Compared exactly, not with a tolerance: the normalised coordinates are stored as doubles
        // and must come back unchanged.
        EXPECT_EQ(back->outline->GetAt(0)->GetPoints()[size_t(i)].x, implant.outline->GetAt(0)->GetPoints()[size_t(i)].x);
        EXPECT_EQ(back->outline->GetAt(0)->GetPoints()[size_t(i)].y, implant.outline->GetAt(0)->GetPoints()[size_t(i)].y);
    }
    // Trailing bytes are not part of the block.
    std::vector<BYTE> longer(block.get(), block.get() + size);
    longer.resize(size_t(size) + 10, 0xAB);
    back.reset(LoadImplantFromMemory(longer.data(), int(longer.size()), &used));
    EXPECT_TRUE(back);
    EXPECT_EQ(used, size);
    // Cut anywhere inside, another identifier, version 2: refused.
    for (int cut : {0, 7, 8, 20, size - 65, size - 1}) {
        // Set to 99 so that the 0 below must come from the refusal itself. Of the 163 bytes the
        // cuts keep nothing, part of the 8-byte head, the head alone, some of the texts, all but
        // one byte of what precedes the coordinates (98), and all but the last byte.
        used = 99;
        EXPECT_EQ(LoadImplantFromMemory(block.get(), cut, &used), nullptr) << cut;
        EXPECT_EQ(used, 0);
    }
    EXPECT_EQ(LoadImplantFromMemory(nullptr, size, &used), nullptr);
    std::vector<BYTE> changed(block.get(), block.get() + size);
    // The version starts at byte 4, after the 4-byte identifier, with its low byte first.
    changed[4] = 2;
    EXPECT_EQ(LoadImplantFromMemory(changed.data(), size, &used), nullptr);
    changed[4] = 0;  // version 0 is read
    back.reset(LoadImplantFromMemory(changed.data(), size, &used));
    EXPECT_TRUE(back);
    // Flips one bit of the identifier. The version was put back to an accepted value above, so
    // this refusal is due to the identifier alone.
    changed[0] ^= 1;
    EXPECT_EQ(LoadImplantFromMemory(changed.data(), size, &used), nullptr);
    // No outline: the flag is 0 and nothing follows it.
    implant.outline.reset();
    block.reset(implant.SaveToMemory(&size));
    ASSERT_TRUE(block);
    // 163 less the 76 bytes of the outline gives 87.
    EXPECT_EQ(size, 8 + texts + 16 + 4);
    back.reset(LoadImplantFromMemory(block.get(), size, &used));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->outline);
    EXPECT_EQ(used, size);
}

}  // namespace

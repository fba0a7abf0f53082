// The definitions file of other applications at start-up, read and checked
// by an independent Python reader: presets, old and newer files, and the
// site's definitions kept when the file cannot be read.
#include "shell/other_applications.h"

#include "other_app_test_support.h"
#include "shell/command_line_macros.h"

namespace other_applications_test {
namespace {

namespace fs = std::filesystem;
using qm::test::OtherAppTest;
using qm::test::ReadFile;

// The first line goes to version; each further line becomes one row of fields separated by tabs.
std::vector<std::vector<std::string>> ParseListing(const std::string& output, std::string& version)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, version);
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        // The last field has no tab after it and is added here, even when empty. A line with ten
        // tabs thus gives eleven fields, and "a", two tabs, "b" gives "a", "", "b". Dropping empty
        // fields would shift the columns the tests address by number.
        fields.push_back(line.substr(start));
        rows.push_back(fields);
    }
    return rows;
}

class OtherApplicationsFileTest : public OtherAppTest {
protected:
    std::vector<std::vector<std::string>> ReadBack()
    {
        const qm::test::CommandResult listing = Python({"read", DefinitionsFile().string()});
        // ASSERT_EQ returns without a value and cannot be used in a function that returns rows, so
        // a failed reader is reported here and the caller goes on with what was parsed.
        EXPECT_EQ(listing.exitCode, 0) << listing.output;
        std::string version;
        auto rows = ParseListing(listing.output, version);
        // Applies to every file read back, so a fixture in an older or newer format must have been
        // rewritten in the current one by then.
        EXPECT_EQ(version, "version 0x40000");
        return rows;
    }
    // A failed assertion leaves this function but not the test that called it. The folder is made
    // first because the fixture is written before Initialize runs.
    void WriteFixture(const char* kind)
    {
        fs::create_directories(Configs());
        const qm::test::CommandResult written = Python({"write", kind, DefinitionsFile().string()});
        ASSERT_EQ(written.exitCode, 0) << written.output;
    }
};

// In the order in which Initialize writes them; the tests below refer to the presets by these
// positions.
const char* const kPresetNames[] = {
    "Orvane Quillmoss", "Orvane Quillmoss - Permanently Exported Image", "Partner A 3D Viewer",
    "Partner B 3D Viewer", "Partner C Classic 3D Viewer", "Partner C Volume 3D Viewer", "Partner C Exam 3D Viewer",
};

TEST_F(OtherApplicationsFileTest, FirstStartWritesTheSevenPresetsAndConvertsTheirCommandLinesInMemory)
{
    theOtherApplications.Initialize();
    const auto rows = ReadBack();
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        ASSERT_EQ(rows[i].size(), 11u);
        EXPECT_EQ(rows[i][0], kPresetNames[i]);
        // Holds for a first start without a file. When a file was there, presets that have to be
        // added come in disabled, these two included.
        EXPECT_EQ(rows[i][1], i < 2 ? "1" : "0") << rows[i][0];  // the assistant presets only
        EXPECT_EQ(rows[i][2], "0");
        EXPECT_EQ(rows[i][5], "");
        EXPECT_EQ(rows[i][8], "0");
        EXPECT_EQ(rows[i][7].front(), '"');
        EXPECT_EQ(rows[i][7].back(), '"');
    }
    EXPECT_EQ(rows[0][3], "2");
    EXPECT_EQ(rows[0][4], "RUVezidovov.exe");
    EXPECT_EQ(rows[0][6], "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvane\\ApplicationLocations\\QMe4");
    EXPECT_EQ(rows[0][7], "\"<<TempImageFile_JPEG>>\"");
    EXPECT_EQ(rows[3][3], "0");
    EXPECT_EQ(rows[3][6], "");
    EXPECT_EQ(rows[1][7], "\"<<ImageFile_JPEG(C:\\[[LastName]]_[[FirstName]]_[[Last4ID]]_[[DateTag]][[TimeTag]].JPG)>>\"");

    // The rows above came from the file and still have the short forms; the list holds the
    // converted specifications. Conversion therefore happens after the presets are written, and
    // the file keeps the text as it was.
    const COSPOtherApplicationList& list = theOtherApplications.GetList();
    ASSERT_EQ(list.GetCount(), 7);
    EXPECT_STREQ(list.GetAt(0)->m_arguments, "\"<<TEMPFILE(JPEG; UNIQUEFILENAME; NONE; KRMExport.JPG)>>\"");
    EXPECT_STREQ(list.GetAt(1)->m_arguments,
                 "\"<<FILE(JPEG; NONE; NONE; C:\\<<LastName>>_<<FirstName>>_<<Last4ID>>_<<DateTag>><<TimeTag>>.JPG)>>\"");
    EXPECT_STREQ(list.GetAt(2)->m_arguments, "\"<<TEMPFILE(DICOM; TOUCHUP, SINGLEFRAME; NONE; Slice.DCM)>>\"");
    EXPECT_STREQ(list.GetAt(3)->m_arguments,
                 "\"<<FILE(DICOM; NONE; CURRENT; C:\\Program Files\\PartnerB\\Viewer\\Dicom3DVolume.DCM)>>\"");
    EXPECT_STREQ(theOtherApplications.GetName(6), "Partner C Exam 3D Viewer");
    // The valid positions are 0 to 6. One past the end and a negative index both give a fixed text
    // that callers can display.
    EXPECT_STREQ(theOtherApplications.GetName(7), "<Unknown>");
    EXPECT_STREQ(theOtherApplications.GetName(-1), "<Unknown>");
    EXPECT_FALSE(fs::exists(DefinitionsFile().string() + ".unreadable"));
}

TEST_F(OtherApplicationsFileTest, FilesWrittenByOthersAtStartUp)
{
    // The file's own definitions come first and missing presets follow in their usual order. From
    // "v3" two definitions remain and six presets are added, eight in total. From "newer" nothing
    // is taken, so the seven presets stand alone, all disabled, and the file is kept aside.
    const struct {
        const char* kind;
        std::vector<std::string> names;   // the rewritten file, in order
        std::vector<std::string> enabled;
        bool keptUnreadable;
    } cases[] = {
        // The old version's fields take their defaults; its assistant preset stays the only one of that name.
        {"v3",
         {"Old Viewer", "Orvane Quillmoss", kPresetNames[1], kPresetNames[2], kPresetNames[3], kPresetNames[4],
          kPresetNames[5], kPresetNames[6]},
         {"1", "1", "0", "0", "0", "0", "0", "0"},
         false},
        {"newer", {std::begin(kPresetNames), std::end(kPresetNames)}, {"0", "0", "0", "0", "0", "0", "0"}, true},
        {"enabled_twins",
         {"Twin", kPresetNames[0], kPresetNames[1], kPresetNames[2], kPresetNames[3], kPresetNames[4], kPresetNames[5],
          kPresetNames[6]},
         {"0", "0", "0", "0", "0", "0", "0", "0"},
         false},
        // The definition read before the damage is kept, and so is the file.
        {"damaged",
         {"Site Viewer", kPresetNames[0], kPresetNames[1], kPresetNames[2], kPresetNames[3], kPresetNames[4],
          kPresetNames[5], kPresetNames[6]},
         {"1", "0", "0", "0", "0", "0", "0", "0"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The list is shared by the cases, and the kept copy stays on disk between them. Clearing
        // both makes what is found afterwards the result of this case alone.
        theOtherApplications.GetList().RemoveAll();
        fs::remove(DefinitionsFile().string() + ".unreadable");
        WriteFixture(c.kind);
        // Has to be read before Initialize, which replaces the file with the rewritten one.
        const std::string original = ReadFile(DefinitionsFile());
        theOtherApplications.Initialize();
        const auto rows = ReadBack();
        // Guards the loop below, which uses one index for the rows and both expected lists.
        ASSERT_EQ(rows.size(), c.names.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0], c.names[i]);
            EXPECT_EQ(rows[i][1], c.enabled[i]) << rows[i][0];
        }
        const fs::path kept = DefinitionsFile().string() + ".unreadable";
        EXPECT_EQ(fs::exists(kept), c.keptUnreadable);
        if (c.keptUnreadable) {
            // The kept copy is the file byte for byte, not a repaired version, so nothing the site
            // had in it is lost.
            EXPECT_EQ(ReadFile(kept), original);
        }
        if (std::string(c.kind) == "v3") {
            EXPECT_EQ(rows[0][2], "0");   // no waiting
            EXPECT_EQ(rows[0][3], "0");   // kind 0
            EXPECT_EQ(rows[0][4], "/opt/old/viewer");
            EXPECT_EQ(rows[0][6], "");    // no registry path
            EXPECT_EQ(rows[0][8], "1");
            EXPECT_EQ(rows[0][9], "Old");
            EXPECT_EQ(rows[0][10], "OldClass");
        }
    }
}

TEST_F(OtherApplicationsFileTest, PresetsMissingByExactNameComeBackAndAKeptCopyIsReplaced)
{
    theOtherApplications.Initialize();
    COSPOtherApplicationList& list = theOtherApplications.GetList();
    list.RemoveAt(2);                                       // "Partner A 3D Viewer" deleted
    list.GetAt(0)->m_name = "orvane quillmoss";             // differs in case only
    // Removing position 2 moved the later entries up, so this is the fourth preset, "Partner B 3D
    // Viewer".
    list.GetAt(2)->m_name = "My Partner B";                 // renamed
    ASSERT_TRUE(theOtherApplications.Save());
    // Empties the memory so that what comes back has been read from the saved file.
    list.RemoveAll();
    theOtherApplications.Initialize();
    const auto rows = ReadBack();
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row[0]);
    // Six saved definitions keep their order, and the three presets no longer found by exact name
    // are appended. A change of case is enough to count as missing, so the list ends up with both
    // spellings of the first preset.
    const std::vector<std::string> expected = {
        "orvane quillmoss", kPresetNames[1], "My Partner B", kPresetNames[4], kPresetNames[5], kPresetNames[6],
        kPresetNames[0], kPresetNames[2], kPresetNames[3]};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(rows[6][1], "0");  // added back disabled
    EXPECT_EQ(rows[7][1], "0");

    // A second unreadable file replaces the copy kept of the first.
    fs::create_directories(Configs());
    std::ofstream(DefinitionsFile(), std::ios::binary | std::ios::trunc) << "first";
    theOtherApplications.Initialize();
    // The Initialize before this line replaced the unreadable file with a valid one, so it has to
    // be damaged again for a second copy to be made.
    std::ofstream(DefinitionsFile(), std::ios::binary | std::ios::trunc) << "second";
    theOtherApplications.Initialize();
    EXPECT_EQ(ReadFile(DefinitionsFile().string() + ".unreadable"), "second");
    // Nine definitions were in memory before the damage, yet only the seven presets come out: an
    // unreadable file does not bring back what the list held.
    EXPECT_EQ(ReadBack().size(), 7u);
}

TEST_F(OtherApplicationsFileTest, ShortFormsBecomeFileSpecifications)
{
    // Names match regardless of case. Double square brackets turn into "<<" and ">>" only inside a
    // macro, so "<<LastName>> [[x]]" stays as it is. An empty or unclosed macro is left alone, and
    // "%s%n" must come through unchanged, which it would not if the text were used as a printf
    // format.
    const struct {
        const char* text;
        const char* converted;
    } cases[] = {
        {"\"<<TempImageFile_JPEG>>\"", "\"<<TEMPFILE(JPEG; UNIQUEFILENAME; NONE; KRMExport.JPG)>>\""},
        {"<<tempimagefile_bmp>>", "<<TEMPFILE(BMP; UNIQUEFILENAME; NONE; KRMExport.BMP)>>"},
        {"<<TempImageFile_DICOM_DCM>>", "<<TEMPFILE(DICOM; UNIQUEFILENAME; CURRENT; KRMExport.DCM)>>"},
        {"<<TempImageFile_DICOM>>", "<<TEMPFILE(DICOM; UNIQUEFILENAME; CURRENT; KRMExport.DIC)>>"},
        {"<<TempImageFile_TouchedUpDICOM_DCM>>", "<<TEMPFILE(DICOM; UNIQUEFILENAME, TOUCHUP; CURRENT; KRMExport.DCM)>>"},
        {"<<TempImageFile_TouchedUpDICOM>>", "<<TEMPFILE(DICOM; UNIQUEFILENAME, TOUCHUP; CURRENT; KRMExport.DIC)>>"},
        {"<<ImageFile_JPEG(/a/[[LastName]].JPG)>>", "<<FILE(JPEG; NONE; NONE; /a/<<LastName>>.JPG)>>"},
        {"<<ImageFile_BMP(/a/b.BMP)>>", "<<FILE(BMP; NONE; NONE; /a/b.BMP)>>"},
        {"<<ImageFile_DICOM(/a/%s%n.DCM)>>", "<<FILE(DICOM; NONE; CURRENT; /a/%s%n.DCM)>>"},
        {"<<ImageFile_TouchedUpDICOM(/a.DCM)>>", "<<FILE(DICOM; TOUCHUP; CURRENT; /a.DCM)>>"},
        {"<<ImageFile_CompressedDICOM(/a.DCM)>>", "<<FILE(DICOM; NONE; J2K; /a.DCM)>>"},
        {"<<ImageFile_CompressedTouchedUpDICOM(/a.DCM)>>", "<<FILE(DICOM; TOUCHUP; J2K; /a.DCM)>>"},
        {"<<TempImageDir_DICOMSF_DCM>>", "<<TEMPFILE(DICOM; TOUCHUP, SINGLEFRAME; NONE; Slice.DCM)>>"},
        {"<<TempImageDir_DICOMSF>>", "<<TEMPFILE(DICOM; TOUCHUP, SINGLEFRAME; NONE; Slice.DIC)>>"},
        {"<<ImageDir_DICOMSF(/v/Slice.DCM)>>", "<<FILE(DICOM; TOUCHUP, SINGLEFRAME; NONE; /v/Slice.DCM)>>"},
        {"<<ImageFile_JPEG>>", "<<FILE(JPEG; NONE; NONE; )>>"},  // no argument: an empty file part
        {"a <<>> b", "a <<>> b"},
        {"tail <<TempImageFile_JPEG", "tail <<TempImageFile_JPEG"},
        {"<<LastName>> [[x]]", "<<LastName>> [[x]]"},
        {"<<Other[[x]]>>", "<<Other<<x>>>>"},
        {"<<FILE(JPEG; NONE; NONE; /x/<<LastName>>.JPG)>>", "<<FILE(JPEG; NONE; NONE; /x/<<LastName>>.JPG)>>"},
    };
    for (const auto& c : cases) {
        const CString converted = ConvertCommandLineMacros(c.text);
        EXPECT_STREQ(converted, c.converted) << c.text;
        // Definitions are converted when they are loaded, so one saved in the long form passes
        // through again and must not change. Inputs with square brackets are left out of this
        // check.
        if (CString(c.text).Find("[[") < 0) {
            EXPECT_STREQ(ConvertCommandLineMacros(converted), converted) << c.text;  // stable
        }
    }
    // Cleared so that the message checked below must come from the next call.
    OSPLastError.Empty();
    EXPECT_STREQ(ExtractMacroArgument("ImageFile_JPEG"), "");
    EXPECT_STREQ(OSPLastError, "Unable to find filename specification.  Should be of the form PARAMETER(definition)");
    // The argument runs from the first "(" to the first ")", without pairing them, so a file name
    // that contains ")" is cut off there.
    EXPECT_STREQ(ExtractMacroArgument("X(a(b)c)"), "a(b");
}

}  // namespace
}  // namespace other_applications_test

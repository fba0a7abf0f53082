// Printer definitions and their file, against fixtures written by
// tests/data's python3 writer from the documented layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "dicom_client/client_logging.h"
#include "dicom_client/print_server_list.h"
#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

namespace {

using qm::test::TempFolder;

// Runs the python3 script with the fixture's name and a target path, and returns that path whether
// or not the script succeeded. A failed script is recorded here, and the test then normally stops
// at its own ASSERT on Load.
std::string Fixture(const TempFolder& folder, const std::string& which)
{
    // The fixture's name is also the file's name, so "first_magic" becomes first_magic.dat.
    // Several fixtures can therefore share one folder without overwriting each other.
    const std::string path = (folder / (which + ".dat")).string();
    const std::string command = "/usr/bin/python3 " + std::string(QM_TEST_DATA_DIR) + "/printer_definitions.py " +
                                which + " " + path;
    // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function that
    // returns void.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// Reads the whole file for byte comparisons. A file that cannot be opened gives an empty string,
// so two unreadable files would compare equal; callers first assert that the load or save worked.
std::string Bytes(const std::string& path)
{
    // Binary mode keeps line ends and control bytes exactly as they are on disk.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Checks the printer fields that have the same values in the fixtures it is called for. The name,
// the server fields, the medium and the five text placement words are left out because they differ
// between records, so each test checks those itself. Changing a value here means changing the
// python3 writer as well.
void ExpectFixturePrinterFields(const CKoDicomPrintServerEntry& p)
{
    // The two printable types combined: 1 for grayscale plus 2 for color, as FormatPrintableTypes
    // reads them.
    EXPECT_EQ(p.m_printableTypes, 3u);
    EXPECT_STREQ(p.m_displayFormat, "STANDARD\\1,1");
    EXPECT_STREQ(p.m_priority, "HIGH");
    EXPECT_EQ(p.m_copies, 3u);
    EXPECT_STREQ(p.m_orientation, "PORTRAIT");
    EXPECT_STREQ(p.m_filmSize, "14INX17IN");
    EXPECT_STREQ(p.m_destination, "MAGAZINE");
    EXPECT_STREQ(p.m_configurationInformation, "cfg=1");
    EXPECT_STREQ(p.m_resolution, "STANDARD");
    EXPECT_STREQ(p.m_magnification, "CUBIC");
    EXPECT_STREQ(p.m_smoothing, "MEDIUM");
    EXPECT_STREQ(p.m_trim, "NO");
    EXPECT_EQ(p.m_minimumDensity, 20);
    EXPECT_EQ(p.m_maximumDensity, 310);
    // A density's word and its number are separate fields. Here the border has a number and an
    // empty word, and the empty image has a word and -1 as its number, so a reader that derived
    // one from the other would fail.
    EXPECT_STREQ(p.m_borderDensity, "");
    EXPECT_EQ(p.m_borderDensityValue, 150);
    EXPECT_STREQ(p.m_emptyImageDensity, "WHITE");
    EXPECT_EQ(p.m_emptyImageDensityValue, -1);
    EXPECT_STREQ(p.m_polarity, "REVERSE");
    EXPECT_STREQ(p.m_decimateCrop, "DECIMATE");
    EXPECT_EQ(p.m_patientInFilmSession, 1u);
    EXPECT_EQ(p.m_annotationObject, 1u);
    EXPECT_STREQ(p.m_annotationDisplayFormat, "ANN1");
    EXPECT_EQ(p.m_annotationPosition, 2u);
    EXPECT_EQ(p.m_patientTextOnImage, 1u);
    EXPECT_EQ(p.m_informationAmount, 2u);
}

// Three fields are changed before Reset, so the test shows that Reset overwrites old values and
// does not merely leave what the constructor set.
TEST(PrintServerEntry, ResetGivesTheDocumentedPrinter)
{
    CKoDicomPrintServerEntry p;
    p.m_name = "x";
    p.m_copies = 7;
    p.m_encryption = CKoDicomServerEntry::Tls;
    p.Reset();
    EXPECT_EQ(p.m_serverType, CKoDicomServerEntry::Printer);
    EXPECT_TRUE(p.m_enabled);
    EXPECT_STREQ(p.m_name, "");
    EXPECT_EQ(p.m_port, 0u);
    EXPECT_EQ(p.m_encryption, CKoDicomServerEntry::NoEncryption);
    EXPECT_EQ(p.m_printableTypes, 1u);
    EXPECT_EQ(p.m_copies, 1u);
    EXPECT_STREQ(p.m_filmSize, "8_5INX11IN");
    EXPECT_STREQ(p.m_medium, "BLUE FILM");
    EXPECT_STREQ(p.m_orientation, "LANDSCAPE");
    EXPECT_STREQ(p.m_destination, "PROCESSOR");
    EXPECT_STREQ(p.m_priority, "MED");
    EXPECT_STREQ(p.m_displayFormat, "STANDARD\\1,1");
    EXPECT_STREQ(p.m_resolution, kDoNotSpecify);
    EXPECT_STREQ(p.m_decimateCrop, kDoNotSpecify);
    // Densities are signed, unlike the copies and the text size, so that -1 can be held beside
    // real values such as 20 or 310.
    EXPECT_EQ(p.m_minimumDensity, -1);
    EXPECT_EQ(p.m_textSize, 12u);
    EXPECT_EQ(p.m_whiteOnBlack, 1u);
}

// Metric names are converted with the factor 0.393700787 inches per cm: 18 * 0.393700787 =
// 7.086614166 and 24 * 0.393700787 = 9.448818888. EXPECT_DOUBLE_EQ allows only a few units in the
// last place, so dividing by 2.54 instead would fail from about the ninth digit. The lower-case
// names show that letter case does not matter.
TEST(PrintServerEntry, FilmSizesAndPrintableTypes)
{
    struct Case {
        const char* text;
        bool known;
        double width, height;
    } const cases[] = {
        {"a4", true, 8.267716527, 11.6929133739},   {"8_5INX11IN", true, 8.5, 11},
        {"18cmx24cm", true, 7.086614166, 9.448818888}, {"35CMX43CM", true, 13.779527545, 16.929133841},
        {"<DO NOT SPECIFY>", false, 0, 0},          {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that an unknown size sets both outputs to 0 and does not leave them
        // as they were.
        double w = -1, h = -1;
        // The comparison with FALSE turns the BOOL into a bool, so it can be compared with the
        // table's flag.
        EXPECT_EQ(GetFilmSizeInches(c.text, w, h) != FALSE, c.known) << c.text;
        EXPECT_DOUBLE_EQ(w, c.width) << c.text;
        EXPECT_DOUBLE_EQ(h, c.height) << c.text;
    }
    // The types are bits: 1 and 2 each give one word, 3 gives both joined by a comma, and 0 gives
    // an empty text.
    EXPECT_STREQ(FormatPrintableTypes(1), "Grayscale");
    EXPECT_STREQ(FormatPrintableTypes(2), "Color");
    EXPECT_STREQ(FormatPrintableTypes(3), "Grayscale, Color");
    EXPECT_STREQ(FormatPrintableTypes(0), "");
}

// Checks the reading field by field, then writes the list to a second file and compares the bytes.
// The byte comparison also covers what is not checked by name, such as most of the second record.
TEST(PrintServerFile, CurrentFileReadsEveryFieldAndSavesTheSameBytes)
{
    TempFolder folder;
    const std::string path = Fixture(folder, "current");
    DicomPrintServerList list;
    ASSERT_TRUE(list.Load(path.c_str())) << OSPLastError.GetString();
    // This must be fatal, since the entries are dereferenced by index right after it.
    ASSERT_EQ(list.GetCount(), 2);
    const CKoDicomPrintServerEntry& p = *list.GetAt(0);
    EXPECT_STREQ(p.m_name, "Laser");
    EXPECT_EQ(p.m_serverType, 8u);
    EXPECT_STREQ(p.m_serverAeTitle, "PACS_AE");
    EXPECT_EQ(p.m_port, 104u);
    EXPECT_STREQ(p.m_medium, "CLEAR FILM");
    ExpectFixturePrinterFields(p);
    EXPECT_EQ(p.m_textAtTop, 1u);
    EXPECT_EQ(p.m_textOverlay, 1u);
    EXPECT_EQ(p.m_textSize, 24u);
    EXPECT_EQ(p.m_bold, 0u);
    EXPECT_EQ(p.m_whiteOnBlack, 1u);
    EXPECT_STREQ(list.GetAt(1)->m_medium, "PAPER");

    // The copy goes to another path so that the fixture stays as the reference for the comparison.
    const std::string copy = (folder / "copy.dat").string();
    ASSERT_TRUE(list.SaveAs(copy.c_str()));
    EXPECT_EQ(Bytes(copy), Bytes(path));
}

// Files with an older magic or an older base layout must end up in the same entry fields as a
// current one. A wrong length for the base part would shift all the printer fields after it, which
// the shared field check would notice.
TEST(PrintServerFile, OlderMagicsAndBaseLayouts)
{
    struct Case {
        const char* fixture;
        const char* name;
    } const cases[] = {
        {"older_magic", "Older"}, {"base_layout_current", "BaseCurrent"}, {"base_layout_second", "Second"}};
    for (const Case& c : cases) {
        // A new folder and list for each case, so that no entry from the case before can satisfy
        // the checks.
        TempFolder folder;
        DicomPrintServerList list;
        ASSERT_TRUE(list.Load(Fixture(folder, c.fixture).c_str())) << c.fixture << ": " << OSPLastError.GetString();
        ASSERT_EQ(list.GetCount(), 1) << c.fixture;
        EXPECT_STREQ(list.GetAt(0)->m_name, c.name) << c.fixture;
        ExpectFixturePrinterFields(*list.GetAt(0));
    }
    // Loaded again outside the loop because these server values are expected of this one fixture
    // only.
    TempFolder folder;
    DicomPrintServerList list;
    ASSERT_TRUE(list.Load(Fixture(folder, "base_layout_second").c_str()));
    // The second layout's own fields, read as the server list reads them.
    EXPECT_STREQ(list.GetAt(0)->m_serverAeTitle, "OLD_AE");
    EXPECT_EQ(list.GetAt(0)->m_encryption, CKoDicomServerEntry::Tls);
    EXPECT_EQ(list.GetAt(0)->m_maximumPduLength, 32768u);
}

// The digit in the fixture's name is how many of the five placement words the last record still
// has. With last_tail_2 the first two are read as 1 and 1, and the others become 12, 1 and 0; with
// last_tail_4 only the colour word falls back. An absent colour word reads as 0, although Reset
// gives 1, so the reader's fallback values are not simply those of Reset.
TEST(PrintServerFile, MissingTextPlacementWordsAtTheEnd)
{
    struct Case {
        const char* fixture;
        uint32_t top, overlay, size, bold, whiteOnBlack;
    } const cases[] = {
        // The last record without the text size, weight and colour words.
        {"last_tail_2", 1, 1, 12, 1, 0},
        // Without any of the five placement words.
        {"last_tail_0", 0, 0, 12, 1, 0},
        {"last_tail_4", 1, 1, 24, 0, 0},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        DicomPrintServerList list;
        ASSERT_TRUE(list.Load(Fixture(folder, c.fixture).c_str())) << c.fixture << ": " << OSPLastError.GetString();
        ASSERT_EQ(list.GetCount(), 2) << c.fixture;
        // The shortened record is the second and last one. Its other printer fields must still be
        // read in full.
        const CKoDicomPrintServerEntry& p = *list.GetAt(1);
        ExpectFixturePrinterFields(p);
        EXPECT_EQ(p.m_textAtTop, c.top) << c.fixture;
        EXPECT_EQ(p.m_textOverlay, c.overlay) << c.fixture;
        EXPECT_EQ(p.m_textSize, c.size) << c.fixture;
        EXPECT_EQ(p.m_bold, c.bold) << c.fixture;
        EXPECT_EQ(p.m_whiteOnBlack, c.whiteOnBlack) << c.fixture;
    }
}

// One list goes through three loads, each of which replaces what the list held. The three results
// differ: a refused magic gives FALSE and no entries, a cut record gives FALSE but keeps the
// entries read before it, and too high a count gives TRUE. A caller therefore cannot take FALSE to
// mean an empty list.
TEST(PrintServerFile, RefusedAndDamagedFiles)
{
    TempFolder folder;
    DicomPrintServerList list;
    EXPECT_FALSE(list.Load(Fixture(folder, "first_magic").c_str()));
    EXPECT_STREQ(OSPLastError, "New, unsupported version of the DICOM servers definitions detected.  Unable to read "
                               "the DICOM servers.");
    EXPECT_EQ(list.GetCount(), 0);

    // A record cut inside its printer fields fails the read; the whole one
    // before it stays.
    EXPECT_FALSE(list.Load(Fixture(folder, "cut_inside_fields").c_str()));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(list.GetAt(0)->m_name, "Whole");

    // A count far above the data reads what is there.
    EXPECT_TRUE(list.Load(Fixture(folder, "count_above").c_str()));
    // One entry and not two: the printer kept from the load before is gone.
    EXPECT_EQ(list.GetCount(), 1);
}

// AddIfNew compares by value and returns TRUE also when an equal printer is already there. The
// second argument asks for the list to be saved to its file.
TEST(PrintServerFile, AddIfNewOfAnEqualPrinterLeavesTheFileByteIdentical)
{
    TempFolder folder;
    const std::string path = Fixture(folder, "current");
    const std::string before = Bytes(path);
    DicomPrintServerList list;
    ASSERT_TRUE(list.Load(path.c_str()));
    // A copy of the entry, so that the match cannot come from comparing addresses.
    CKoDicomPrintServerEntry same(*list.GetAt(1));
    ASSERT_TRUE(list.AddIfNew(same, TRUE));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Bytes(path), before);

    // Any one field different makes it new, and the save replaces the file.
    same.m_emptyImageDensityValue = 5;
    ASSERT_TRUE(list.AddIfNew(same, TRUE));
    EXPECT_EQ(list.GetCount(), 3);
    // A second list reads from disk, which proves that the new entry reached the file and not only
    // the first list's memory.
    DicomPrintServerList reread;
    ASSERT_TRUE(reread.Load(path.c_str()));
    ASSERT_EQ(reread.GetCount(), 3);
    EXPECT_EQ(reread.GetAt(2)->m_emptyImageDensityValue, 5);
    EXPECT_TRUE(reread.GetAt(2)->Equals(same));
}

// Load returns FALSE when there is no file but still remembers the path, and the first save
// depends on that. The second AddOrReplace changes only the copies, so it replaces the entry: the
// file then holds one printer with 4 copies, not two printers.
TEST(PrintServerFile, WithNoFileTheFirstSaveCreatesItAtTheConfiguredPath)
{
    TempFolder folder;
    const std::string path = (folder / "DICOMPrintServersV16.DAT").string();
    DicomPrintServerList list;
    EXPECT_FALSE(list.Load(path.c_str()));
    EXPECT_STREQ(list.GetPath(), path.c_str());
    CKoDicomPrintServerEntry printer;
    printer.m_name = "Film";
    printer.m_host = "127.0.0.1";
    ASSERT_TRUE(list.AddOrReplace(printer, TRUE)) << OSPLastError.GetString();
    printer.m_copies = 4;
    ASSERT_TRUE(list.AddOrReplace(printer, TRUE));
    DicomPrintServerList reread;
    ASSERT_TRUE(reread.Load(path.c_str()));
    ASSERT_EQ(reread.GetCount(), 1);
    EXPECT_EQ(reread.GetAt(0)->m_copies, 4u);

    // Another process's save is seen; our own is not.
    EXPECT_FALSE(list.ReloadIfChanged());
    // The second list plays the other process: it removes the only entry and saves, so the first
    // list must notice the changed file and end up empty.
    reread.Remove(0, TRUE);
    EXPECT_TRUE(list.ReloadIfChanged());
    EXPECT_EQ(list.GetCount(), 0);

    // A list that was never given a path has nowhere to save to, and says so in the last error.
    DicomPrintServerList unnamed;
    EXPECT_FALSE(unnamed.Save());
    EXPECT_STREQ(OSPLastError, "Server definition list filename not specified.");
}

// Besides leaving the file alone, a failed SaveAs must not change the list's own path: the later
// Save still writes to the first file, where the reread finds one printer.
TEST(PrintServerFile, FailedSaveLeavesTheSharedFileWhole)
{
    TempFolder folder;
    const std::string path = Fixture(folder, "current");
    const std::string before = Bytes(path);
    DicomPrintServerList list;
    ASSERT_TRUE(list.Load(path.c_str()));
    // FALSE changes the list in memory only, so the file must still equal its earlier bytes until
    // Save is called.
    list.Remove(0, FALSE);
    // A target whose folder is missing cannot be written; the file that was
    // there is untouched by the attempt.
    EXPECT_FALSE(list.SaveAs((folder / "missing" / "x.dat").string().c_str()));
    EXPECT_EQ(Bytes(path), before);
    ASSERT_TRUE(list.Save());
    DicomPrintServerList reread;
    ASSERT_TRUE(reread.Load(path.c_str()));
    EXPECT_EQ(reread.GetCount(), 1);
}

// Writes one printer and one null printer to a log file and looks for the expected lines. The
// search ignores the order of the lines, and the fields not set here show their default values.
TEST(PrintServerFile, LogBlock)
{
    qm::test::TempFolder folder;
    CKoDicomLogging log;
    log.SetTimestamps(FALSE);
    log.OpenFile(folder.path().c_str(), "comm.log");
    CKoDicomPrintServerEntry printer;
    // The percent sign must reach the log unchanged, which would fail if the name were used as a
    // format string.
    printer.m_name = "Film 5%";
    printer.m_host = "10.0.0.9";
    printer.m_port = 105;
    printer.m_minimumDensity = 20;
    printer.m_patientTextOnImage = 1;
    LogPrinterDefinition(log, 0, "Printer", &printer);
    LogPrinterDefinition(log, 0, "None", nullptr);
    // The log is closed before it is read, so that all its text is in the file.
    log.Close();
    std::ifstream in(folder / "comm.log", std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // "Density" is searched with its CR LF so that it matches the heading alone and not the lines
    // that begin with the same word. The border appears twice, once with its word and once with
    // its number.
    for (const char* line : {"Printer", "     Film 5%", "     IP: 10.0.0.9  (port 105)", "     Medium: BLUE FILM",
                             "     Copies: 1", "     FilmSize: 8_5INX11IN", "     Density\r\n",
                             "          Density Min: 20", "          Density Max: -1",
                             "          Density Border: BLACK", "          Density Border: -1",
                             "     Include Patient Info in FilmSession: No", "     Print Patient Info Manually: Yes",
                             "     NULL Printer Definition"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace

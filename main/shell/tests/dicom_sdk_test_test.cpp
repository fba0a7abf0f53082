// The shared-library self-test: run by TESTDICOMSDK with the
// questions answered, its logs read back, the saved dataset and the encoded
// and operated images read by pydicom.
#include "shell/dicom_sdk_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../dicom_client/tests/peer_support.h"
#include "configuration/program_configuration.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "recording_main_dialog.h"
#include "shell/application_command_line.h"
#include "imaging/image.h"
#include "shell/print_dlg.h"
#include "testsupport/isolated_folders.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"

namespace dicom_sdk_test_test {
namespace {

namespace fs = std::filesystem;
using qm::platform::ui::MessageBoxRequest;

// A file that can't be opened gives an empty string, not an exception, so a missing log shows up
// in the tests as a text that isn't found. Binary mode keeps the bytes as written.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text may stand anywhere in the file name, and the first match in directory order wins, which
// the file system decides. It therefore relies on each test having its own folder with a single
// log of each kind. No match gives an empty string.
std::string LogNamed(const fs::path& folder, const std::string& prefix)
{
    for (const auto& file : fs::directory_iterator(folder))
        if (file.path().filename().string().find(prefix) != std::string::npos)
            return ReadAll(file.path());
    return {};
}

// Starts the same interpreter the checks use, so a positive answer holds for them too. Each call
// runs a new process. The tests that need it skip themselves when the import fails.
bool HavePydicom()
{
    return qm::test::RunCommand({"/usr/bin/python3", "-c", "import pydicom"}).exitCode == 0;
}

// A 240 x 160 8-bit grey image by pydicom.
bool MakeGreyImage(const fs::path& image)
{
    // Width and height differ so that a quarter turn can be told from the sizes alone. Pixel
    // values run in both directions, for instance x = 30, y = 5 gives 305 % 256 = 49, so the
    // picture isn't uniform. write_like_original=False makes pydicom write a complete file with
    // preamble and meta header.
    const auto made = qm::test::RunCommand(
        {"/usr/bin/python3", "-c",
         "import sys, pydicom\n"
         "from pydicom.dataset import Dataset, FileMetaDataset\n"
         "from pydicom.uid import ExplicitVRLittleEndian\n"
         "m = FileMetaDataset(); m.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
         "m.MediaStorageSOPInstanceUID = '1.2.3.4.5'; m.TransferSyntaxUID = ExplicitVRLittleEndian\n"
         "d = Dataset(); d.file_meta = m; d.SOPClassUID = m.MediaStorageSOPClassUID\n"
         "d.SOPInstanceUID = '1.2.3.4.5'; d.Modality = 'OT'; d.Rows = 160; d.Columns = 240\n"
         "d.SamplesPerPixel = 1; d.PhotometricInterpretation = 'MONOCHROME2'\n"
         "d.BitsAllocated = 8; d.BitsStored = 8; d.HighBit = 7; d.PixelRepresentation = 0\n"
         "d.PixelData = bytes((x * 10 + y) % 256 for y in range(160) for x in range(240))\n"
         "d.save_as(sys.argv[1], write_like_original=False)\n",
         image.string()});
    // gtest's ASSERT macros can't be used in a function that returns a value, so the failure is
    // recorded here with Python's output and the result handed back. The callers wrap the call in
    // ASSERT_TRUE to stop there.
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return made.exitCode == 0;
}

// Gives each test its own temporary folder, switches the login off and answers the message boxes
// from a hook. The tests read the outcome from two places: the boxes kept in asked and the files
// left in m_temp.
class DicomSdkTestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The variable is set first and the folder cache dropped after it, so that the next lookup
        // finds this test's folder. With a folder remembered from an earlier test the logs would
        // not land where LogNamed searches.
        setenv("TMPDIR", m_temp.path().c_str(), 1);
        OSPClearFolderCache();
        theConfiguration.m_requireLogin = 0;
        // Each box is recorded in the order shown, and none waits for a user. The hook reads
        // answer at the moment a question comes, so a test may still change it after SetUp. Boxes
        // that aren't one of the "Did you want" questions get IDOK.
        qm::platform::ui::SetMessageBoxHook([this](const MessageBoxRequest& r) {
            asked.push_back(r);
            return r.text.find("Did you want") != std::string::npos ? answer : IDOK;
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it has to go before the fixture does.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        // Dropped again so that a later test in the same process doesn't get this test's folder
        // from the cache.
        OSPClearFolderCache();
    }

    qm::test::TempFolder m_temp{"qm-sdk-test"};
    // Built with the fixture, thus before SetUp redirects TMPDIR. Being declared after m_temp, it
    // is also destroyed before the folder object.
    qm::test::SavedEnvironment m_environment{"TMPDIR"};
    std::vector<MessageBoxRequest> asked;
    // No by default: both image tests are declined and just the dataset steps run.
    int answer = IDNO;
};

// With both questions answered No, the run is down to the dataset steps. They are checked three
// ways: the boxes shown, the two logs, and the saved file as pydicom reads it.
TEST_F(DicomSdkTestTest, DatasetStepsPassAndTheSavedFileHoldsEveryValue)
{
    qm::test::RecordingMainDialog dialog;
    CApplicationCommandLine commandLine;
    ASSERT_TRUE(commandLine.Dispatch("TESTDICOMSDK", "")) << OSPLastError.GetString();
    // Two questions and the closing message. The check is fatal because the lines below index the
    // vector up to 2.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].text, "Did you want to run the DICOM SDK's Image Compression Test Routines?");
    EXPECT_EQ(asked[1].text, "Did you want to run the DICOM SDK's Image Operation Test Routines?");
    const std::string overview = LogNamed(m_temp.path(), "DICOMSDKTestOverview");
    const std::string details = LogNamed(m_temp.path(), "DICOMSDKTestDetails");
    // Gathered for the failure message alone: when a log is missing, the list shows what was
    // written instead.
    std::string names;
    for (const auto& file : fs::directory_iterator(m_temp.path()))
        names += file.path().filename().string() + "\n";
    // One finding: Image Comments is LT, a single value by the standard, so
    // the three values written come back from the file as one text with
    // backslashes (pydicom reads it so too, below).
    EXPECT_EQ(asked[2].text, "DICOM SDK Test completed.  1 error(s) detected.") << names << details;
    EXPECT_NE(details.find("Saved/Read Test of Dataset data: Failed"), std::string::npos);
    EXPECT_NE(details.find("Errors: 1"), std::string::npos);
    // Findings are numbered from 1 within the details log and carry the tag and its name.
    EXPECT_NE(details.find(" 1: (0020:4000) - ImageComments"), std::string::npos) << details;
    // Each double backslash in this literal is one backslash in the log. The value read is one
    // joined text, while the expected side lists its three values with semicolons.
    EXPECT_NE(details.find("Value(Comment 1\\Comment 2\\Comment 3)  Expected(Comment 1; Comment 2; Comment 3)"),
              std::string::npos);
    // The result of each step has to stand in both logs, so each line is searched twice. A step
    // that was left out fails here as well as one that reports another result.
    for (const char* line :
         {"Creation of Datasets: Succeeded", "Setting Standard Tags: Succeeded", "Setting Custom Tags: Succeeded",
          "Setting Multiple Values: Succeeded", "Setting Date Range: Succeeded",
          "Initial Test of Dataset data: Succeeded", "Saving DS: Succeeded", "Reading back DS: Succeeded",
          "Copy Dataset Values: Succeeded", "Clone test: Succeeded",
          "File Exists? No"}) {
        EXPECT_NE(overview.find(line), std::string::npos) << line << "\n" << overview;
        EXPECT_NE(details.find(line), std::string::npos) << line;
    }
    // The dumped values belong to the details log. The overview must stay free of them, which the
    // second check holds.
    EXPECT_NE(details.find("ds(M1) = "), std::string::npos) << details;
    EXPECT_EQ(overview.find("ds(M1) = "), std::string::npos);

    // Read by another implementation: the standard and private values.
    if (!HavePydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const fs::path saved = m_temp / "DICOMSDKTest.DIC";
    ASSERT_TRUE(fs::exists(saved));
    // force=True lets pydicom go on even if the file lacks the usual header. The script indexes
    // the elements directly, so an element that isn't in the file raises an error and ends in a
    // non-zero exit code.
    const auto read = qm::test::RunCommand(
        {"/usr/bin/python3", "-c",
         "import sys, pydicom\n"
         "d = pydicom.dcmread(sys.argv[1], force=True)\n"
         "print(d[0x00100010].value, d[0x00181003].value, d[0x00280010].value, d[0x0040A162].value)\n"
         "print(repr(d[0x00204000].value))\n"
         "print(bytes(d[0x04000120].value) == bytes(range(128)), bytes(d[0xC100000C].value) == bytes(range(128)))\n"
         "print(d[0xC100000D].value, d[0xC1000016].value, d[0xC1000008].value)\n",
         saved.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_NE(read.output.find("Person Name Long String 12345 123456789"), std::string::npos) << read.output;
    // repr doubles a backslash and the C++ literal doubles it once more, so four here stand for
    // one in the value. The quotes around the whole text prove a single string; three separate
    // values would print as a list.
    EXPECT_NE(read.output.find("'Comment 1\\\\Comment 2\\\\Comment 3'"), std::string::npos) << read.output;
    // Two binary elements, each compared in Python with the 128 bytes 0 to 127. This includes the
    // zero byte, which would cut the value short if it were handled as text.
    EXPECT_NE(read.output.find("True True"), std::string::npos) << read.output;
    EXPECT_NE(read.output.find("Person Name 12345 1.23456789"), std::string::npos) << read.output;
}

// One obstacle costs three errors: the save fails, the read back fails, and the comparison then
// has no dataset to look at. The Image Comments finding doesn't come on top, as there are no
// values read back to compare.
TEST_F(DicomSdkTestTest, AFileThatCannotBeSavedOrReadCountsThreeErrors)
{
    // A folder where the saved dataset goes: saving and reading back fail.
    fs::create_directory(m_temp / "DICOMSDKTest.DIC");
    qm::test::RecordingMainDialog dialog;
    CApplicationCommandLine commandLine;
    ASSERT_TRUE(commandLine.Dispatch("TESTDICOMSDK", ""));
    const std::string details = LogNamed(m_temp.path(), "DICOMSDKTestDetails");
    EXPECT_EQ(asked.back().text, "DICOM SDK Test completed.  3 error(s) detected.") << details;
    // The texts are matched exactly as the log spells them, "Datset" included. The last two show
    // that the steps working in memory still succeed after the file steps failed.
    for (const char* line : {"Saving DS: Failed (", "Reading back DS: Failed (",
                             "Saved/Read Test of Dataset data: Failed", " 1: NULL Datset",
                             "Initial Test of Dataset data: Succeeded", "Copy Dataset Values: Succeeded"})
        EXPECT_NE(details.find(line), std::string::npos) << line << "\n" << details;
}

// Both questions are answered Yes while the three test images are absent. Each of the two tests
// warns for each image, 3 x 2 = 6 errors, and a missing image doesn't end the run.
TEST_F(DicomSdkTestTest, MissingTestImagesWarnOncePerImageAndTest)
{
    // Must be set before Dispatch, as the hook looks at it when the questions come up.
    answer = IDYES;
    qm::test::RecordingMainDialog dialog;
    CApplicationCommandLine commandLine;
    ASSERT_TRUE(commandLine.Dispatch("TESTDICOMSDK", "")) << OSPLastError.GetString();
    // Two questions, three warnings for each test, the final box (the
    // Image Comments finding is the seventh error).
    ASSERT_EQ(asked.size(), 2u + 6u + 1u);
    // Index 1 is already a warning and not the second question: the compression test runs right
    // after its own question is answered, before the operations are asked about.
    EXPECT_NE(asked[1].text.find("is not available '"), std::string::npos) << asked[1].text;
    EXPECT_NE(asked[1].text.find("DICOMSDKTestImageGray8Bit.DCM'"), std::string::npos) << asked[1].text;
    EXPECT_EQ(asked.back().text, "DICOM SDK Test completed.  7 error(s) detected.");
    const std::string overview = LogNamed(m_temp.path(), "DICOMSDKTestOverview");
    // The overview announces an image before it is known to be usable, so these lines appear even
    // though the files are missing.
    EXPECT_NE(overview.find("Testing compression on '"), std::string::npos);
    EXPECT_NE(overview.find("Testing image operations on '"), std::string::npos);
    EXPECT_NE(overview.find("DICOMSDKTestImageColor.DCM'"), std::string::npos);
}

// Drives the test class directly, without the command line and its questions. Five encodings and
// seven operations saved in two forms make 5 + 7 x 2 = 19 files, which the script opens one by
// one.
TEST_F(DicomSdkTestTest, ATestImageIsEncodedFiveWaysAndOperatedSevenTimesTwice)
{
    if (!HavePydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const fs::path image = m_temp / "Grey.DCM";
    ASSERT_TRUE(MakeGreyImage(image));

    // Emptied so that the text printed on a failure comes from this run and not from an earlier
    // test.
    OSPLastError = "";
    CDicomSdkTest test;
    test.PrepareTestValues();
    test.TestCompressionOnFile(image.c_str());
    test.TestImageOperationsOnFile(image.c_str());
    EXPECT_EQ(test.GetErrorCount(), 0u) << OSPLastError.GetString();
    // No box at all: the image exists, so there is no warning, and the questions belong to the
    // command.
    EXPECT_TRUE(asked.empty());

    // The output names are built from the source's base name and the operation, for example "Grey
    // Rot90 - JPEGBaseline.DCM". A file that is missing or unreadable raises an error in Python
    // and fails the exit code check.
    const auto check = qm::test::RunCommand(
        {"/usr/bin/python3", "-c",
         "import sys, os, pydicom\n"
         "f = sys.argv[1]\n"
         "for n in ['No Compression', 'JPEG Lossless', 'JPEG Baseline', 'J2K Lossless', 'J2K Lossy']:\n"
         "    d = pydicom.dcmread(os.path.join(f, 'Grey ' + n + '.DCM'))\n"
         "    print(n, d.file_meta.TransferSyntaxUID)\n"
         "for n in ['FlipV', 'FlipH', 'Invert', 'Rot90', 'Rot180', 'Rot270', 'Stamp Creation']:\n"
         "    for p in ['', ' - JPEGBaseline']:\n"
         "        d = pydicom.dcmread(os.path.join(f, 'Grey ' + n + p + '.DCM'))\n"
         "        print(n + p, d.Rows, d.Columns)\n",
         m_temp.path().string()});
    ASSERT_EQ(check.exitCode, 0) << check.output;
    // The script prints rows before columns. The source is 160 by 240, a quarter turn makes it 240
    // by 160, and a half turn leaves it alone. The stamp is 128 by 192, smaller by the factor 0.8
    // in both directions. The newline at the end of each text makes sure that the whole number or
    // UID matched and not just its beginning.
    for (const char* line : {"No Compression 1.2.840.10008.1.2.1\n", "JPEG Lossless 1.2.840.10008.1.2.4.70\n",
                             "JPEG Baseline 1.2.840.10008.1.2.4.50\n", "J2K Lossless 1.2.840.10008.1.2.4.90\n",
                             "J2K Lossy 1.2.840.10008.1.2.4.91\n", "FlipV 160 240\n", "Rot90 240 160\n",
                             "Rot180 160 240\n", "Rot270 - JPEGBaseline 240 160\n", "Stamp Creation 128 192\n",
                             "Stamp Creation - JPEGBaseline 128 192\n"})
        EXPECT_NE(check.output.find(line), std::string::npos) << line << check.output;
}

// Takes the reports the self-test prints, on the printer it chose.
class RecordingPrinting : public IShellPrinting {
public:
    // Installs itself for its own lifetime and withdraws in the destructor, so no pointer to a
    // dead object stays behind. The tests declare it before the CDicomSdkTest, which is therefore
    // destroyed first.
    RecordingPrinting() { InstallShellPrinting(this); }
    ~RecordingPrinting() override { InstallShellPrinting(nullptr); }
    BOOL PrintColumnReport(CWnd*, const CShellColumnReport&) override { return FALSE; }
    BOOL ChooseImageReportPrinter(CWnd*, CString& printer) override
    {
        // Counted before the cancel check, so a refused choice counts too. On a refusal the
        // caller's printer text is left untouched.
        ++choices;
        if (cancel)
            return FALSE;
        printer = "Radiology";
        return TRUE;
    }
    // Keeps copies of the name and the report, since both arrive as references and the tests look
    // at them after printing has returned.
    BOOL PrintImageReport(const CString& printer, const CShellImageReport& report) override
    {
        printers.emplace_back(printer.GetString());
        reports.push_back(report);
        return TRUE;
    }
    bool cancel = false;
    int choices = 0;
    std::vector<std::string> printers;
    std::vector<CShellImageReport> reports;
};

// Keeps the order of the entries, so comparing the result also checks the sequence of the pictures
// on the pages.
std::vector<std::string> Captions(const CShellImageReport& report)
{
    std::vector<std::string> captions;
    for (const auto& entry : report.entries)
        captions.emplace_back(entry.caption.GetString());
    return captions;
}

// Each report goes through prepare, test and print in that order: preparing asks for the printer,
// testing adds the pictures, printing hands over the collected report.
TEST_F(DicomSdkTestTest, EachImageTestPrintsItsPicturesFourToAPageOnThePrinterChosenFirst)
{
    if (!HavePydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const fs::path image = m_temp / "Grey.DCM";
    ASSERT_TRUE(MakeGreyImage(image));
    RecordingPrinting printing;
    CDicomSdkTest test;
    test.PrepareTestValues();
    test.PrepareCompressionReport();
    test.TestCompressionOnFile(image.c_str());
    test.PrintCompressionReport();
    test.PrepareImageOpsReport();
    test.TestImageOperationsOnFile(image.c_str());
    test.PrintImageOpsReport();
    EXPECT_EQ(test.GetErrorCount(), 0u) << OSPLastError.GetString();
    // One choice for each report, not one for each picture or page.
    EXPECT_EQ(printing.choices, 2);
    ASSERT_EQ(printing.reports.size(), 2u);
    EXPECT_EQ(printing.printers, (std::vector<std::string>{"Radiology", "Radiology"}));

    const CShellImageReport& compression = printing.reports[0];
    EXPECT_STREQ(compression.documentName, "DICOM SDK Compression Test");
    EXPECT_STREQ(compression.headerLeft, "DICOM SDK Compression Test");
    // The placeholder reaches the printing interface as it stands; the report itself doesn't fill
    // in page numbers.
    EXPECT_STREQ(compression.headerRight, "<PAGEOFPAGE>");
    EXPECT_EQ(compression.imagesPerPage, 4u);
    EXPECT_DOUBLE_EQ(compression.marginInches, 0.25);
    // Captioned by the transfer syntax each encoding gave.
    EXPECT_EQ(Captions(compression),
              (std::vector<std::string>{"1.2.840.10008.1.2.1", "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.50",
                                        "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91"}));
    // Encoding must not change the size, so each picture is still 240 wide. The fatal checks
    // protect the pointer and the two line entries used after them.
    for (const auto& entry : compression.entries) {
        ASSERT_TRUE(entry.image) << entry.caption.GetString();
        EXPECT_EQ(entry.image->GetWidth(), 240u);
        ASSERT_EQ(entry.lines.size(), 2u);
        EXPECT_STREQ(entry.lines[0].first, "Compression");
        EXPECT_NE(entry.lines[0].second.Find(entry.caption), -1) << entry.lines[0].second.GetString();
        EXPECT_STREQ(entry.lines[1].first, "Image Info");
        EXPECT_FALSE(entry.lines[1].second.IsEmpty());
    }

    const CShellImageReport& operations = printing.reports[1];
    EXPECT_STREQ(operations.documentName, "DICOM SDK Image Ops Test");
    EXPECT_STREQ(operations.headerLeft, "DICOM SDK ImageOps Test");
    // The same seven operations run on the original and again on its JPEG Baseline form, each pass
    // led by its unchanged picture: 1 + 7 + 1 + 7 = 16 entries.
    const std::vector<std::string> pass = {"FlipV", "FlipH", "Invert", "Rot90", "Rot180", "Rot270", "Stamp Creation"};
    std::vector<std::string> expected = {"Original"};
    expected.insert(expected.end(), pass.begin(), pass.end());
    expected.push_back("Original (JPEG Baseline)");
    expected.insert(expected.end(), pass.begin(), pass.end());
    EXPECT_EQ(Captions(operations), expected);
    ASSERT_EQ(operations.entries.size(), expected.size());
    // The pictures are the operated images: turned a quarter, 160 wide.
    ASSERT_TRUE(operations.entries[4].image);
    // Index 4 is Rot90 of the first pass: Original is 0, then FlipV, FlipH and Invert.
    EXPECT_EQ(operations.entries[4].image->GetWidth(), 160u);
    // Index 8 is the second pass's original, so 9 is its FlipV. Its first line has to name the
    // JPEG Baseline syntax.
    EXPECT_NE(operations.entries[9].lines[0].second.Find("(1.2.840.10008.1.2.4.50)"), -1)
        << operations.entries[9].lines[0].second.GetString();
}

// Cancelling drops the report but not the work: the image is still encoded and its files are
// written, without an error being counted.
TEST_F(DicomSdkTestTest, ACancelledPrinterChoiceTestsAndPrintsNothing)
{
    if (!HavePydicom())
        GTEST_SKIP() << "pydicom is not installed";
    const fs::path image = m_temp / "Grey.DCM";
    ASSERT_TRUE(MakeGreyImage(image));
    RecordingPrinting printing;
    // Has to be set before PrepareCompressionReport, which is where the printer is asked for.
    printing.cancel = true;
    CDicomSdkTest test;
    test.PrepareCompressionReport();
    test.TestCompressionOnFile(image.c_str());
    test.PrintCompressionReport();
    EXPECT_EQ(test.GetErrorCount(), 0u);
    // Still one after PrintCompressionReport, so printing doesn't ask a second time.
    EXPECT_EQ(printing.choices, 1);
    EXPECT_TRUE(printing.reports.empty());
    EXPECT_TRUE(fs::exists(m_temp / "Grey JPEG Lossless.DCM"));
}

}  // namespace
}  // namespace dicom_sdk_test_test

// The export engine over real files: names from the settings, the picture
// formats read by ImageMagick, DICOM exports read by DCMTK, dicom3tools,
// GDCM and pydicom, XML by xmllint, and the split of a multi-frame CT.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "imaging/image.h"
#include "import_export/export_file_naming.h"
#include "import_export/export_image_saving.h"
#include "import_export/install.h"
#include "import_export_test_support.h"
#include "shell/import_export_services.h"
#include "testsupport/peer.h"
#include "utility/last_error.h"

namespace qm::test::export_engine_test {
namespace {

namespace fs = std::filesystem;
using namespace qm::import_export;

// An absolute path, so the PATH of the test run does not choose the interpreter that has to import
// pydicom.
const char* const kPython = "/usr/bin/python3";

bool HaveTool(const char* tool) { return RunCommand(std::string("command -v ") + tool + " >/dev/null") == ""; }

// Runs a command that must succeed and returns its output. The status starts at -1, so a run that
// never sets it counts as a failure too. The expectation is non-fatal because the function has to
// return a value: after a failure the caller still gets the output and goes on.
std::string Shell(const std::string& command)
{
    int status = -1;
    std::string output = RunCommand(command, &status);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

// Reads in binary mode so the bytes come back unchanged. A file that cannot be opened gives an
// empty string, not an error.
std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Has the Python script write a DICOM source file. Nothing is quoted for the shell, so options can
// carry several key=value words at once, and for the same reason the output path must not contain
// spaces.
std::string Write(const std::string& kind, const fs::path& out, const std::string& options = "")
{
    return Shell(std::string(kPython) + " " QM_TEST_DATA_DIR "/write_export_sources.py " + kind + " " + out.string() +
               " " + options);
}

// The caller owns the returned wrapper; the tests put it straight into a unique_ptr. A failed load
// is recorded but the wrapper is still returned, so callers assert on LoadImages before they take
// a frame.
CKoDicomImageWrapper* Load(const fs::path& file)
{
    auto* wrapper = new CKoDicomImageWrapper;
    EXPECT_TRUE(wrapper->LoadFromFile(file.c_str())) << file << ": " << OSPLastError.GetString();
    return wrapper;
}

// Gives each test an output folder inside the data folder and a known set of export settings. A
// test then changes just the fields it is about.
class ExportEngineTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        ImportExportTest::SetUp();
        out = data / "Out";
        fs::create_directories(out);
        // The settings live in the shared theConfiguration, so the fields are put back here to
        // keep one test from seeing what another left. The resize width and height are not reset;
        // they have no effect while m_exportResize is 0.
        Configure([this](CProgramConfigurationFields& f) {
            f.m_exportTargetFolder = out.c_str();
            f.m_exportFileFormat = 0;
            // With 1 a taken name is passed over for the next free number; with 0 the taken name
            // is handed out again and the file is replaced.
            f.m_exportOverwriteAction = 1;
            f.m_exportFileNameSpecification = 2;
            f.m_exportFileNameBase.Empty();
            f.m_exportXmlImageInformation = 0;
            f.m_exportCompression = 0;
            f.m_exportSelectedSection = 0;
            f.m_exportResize = 0;
            f.m_exportWithRealTimeFilters = 0;
            f.m_exportSplitMultiFrameCt = 0;
        });
    }
    // Passes the change on to the shared configuration. Fields the callable does not touch keep
    // their values, so tests can layer calls: a fixed part before a loop, then the varying part
    // inside it.
    template <class F>
    void Configure(F change)
    {
        theConfiguration.Change(change);
    }
    // Builds an image in memory with the given patient name and ID (0010,0020). The naming tests
    // need no file on disk, because the name is made from the dataset and the settings.
    std::unique_ptr<CKoDicomImageWrapper> Patient(const char* name, const char* id)
    {
        auto wrapper = std::make_unique<CKoDicomImageWrapper>();
        Ko::Dicom::Dataset dataset = MakeImage("1.2.3.4.5", name);
        SetDicomString(dataset, 0x00100020, id, TRUE);
        wrapper->Attach(dataset);
        return wrapper;
    }
    fs::path out;
};

// Kind 0 uses the typed name, kind 1 the patient name, and kind 2 the patient name plus the last
// four characters of the ID, so 123456 gives 3456 and a shorter ID is used whole. Kind 7 behaves
// like kind 2. Replacement works on bytes: the two UTF-8 bytes of an accented letter become two
// underscores, and with the separator before the ID the name ends in "Ren___9". The path
// characters in "../../" turn into six underscores, so a patient name cannot lead out of the
// target folder.
TEST_F(ExportEngineTest, BaseNamesFollowTheKindAndAreSanitised)
{
    struct Case {
        int kind;
        const char* typed;
        const char* name;
        const char* id;
        const char* base;
    } cases[] = {
        {2, "", "Doe^John", "123456", "Doe_John_3456"},
        {1, "", "Doe^John", "123456", "Doe_John"},
        {2, "", "", "12", "12"},
        {2, "", "", "", "NoName_NoName"},
        {2, "", "Doe", "123456", "Doe_3456"},
        {2, "", "^John", "", "John"},
        {1, "", "Doe", "1", "Doe"},
        {1, "", "", "1", "NoName_NoName"},
        {0, "Case 7/A.b", "Doe^John", "1", "Case_7_A_b"},
        {0, "", "Doe^John", "1", "ImageFile"},
        {2, "", "M\xc3\xbcller^Ren\xc3\xa9", "9", "M__ller_Ren___9"},
        {7, "", "Doe^John", "123", "Doe_John_123"},
        {1, "", "../../etc^passwd", "", "______etc_passwd"},
    };
    for (const Case& c : cases) {
        Configure([&](CProgramConfigurationFields& f) {
            f.m_exportFileNameSpecification = c.kind;
            f.m_exportFileNameBase = c.typed;
        });
        auto wrapper = Patient(c.name, c.id);
        EXPECT_EQ(std::string(BuildExportFileBase(wrapper.get())), c.base) << c.name << " kind " << c.kind;
    }
    // The last row left kind 1 in force, where an empty patient name would give NoName_NoName. A
    // null image gives the fixed ImageFile instead.
    EXPECT_EQ(std::string(BuildExportFileBase(nullptr)), "ImageFile");
}

// Index 0 gets no number and index n gets n + 1, so index 2 starts at _3. In append mode the
// number rises until the name is free: with the plain name, _2 and _3 present, index 0 ends at _4.
// The check covers the whole file name, so a JPG does not block a TIF of the same base. Formats 0
// to 4 give JPG, TIF, BMP, DIC and DCM; the out-of-range values 9 and -1 fall back to JPG.
TEST_F(ExportEngineTest, FileNamesNumberFramesAndSkipTakenNames)
{
    struct Case {
        uint32_t index;
        int format;
        int append;
        // Files that already exist in the target folder before the name is built.
        std::vector<std::string> present;
        const char* expected;
    } cases[] = {
        {2, 3, 0, {}, "Doe_John_3.DIC"},
        {2, 3, 1, {"Doe_John_3.DIC"}, "Doe_John_4.DIC"},
        {0, 0, 1, {"Doe_John.JPG"}, "Doe_John_2.JPG"},
        {0, 0, 1, {"Doe_John.JPG", "Doe_John_2.JPG", "Doe_John_3.JPG"}, "Doe_John_4.JPG"},
        {0, 0, 0, {"Doe_John.JPG"}, "Doe_John.JPG"},
        {0, 1, 1, {"Doe_John.JPG"}, "Doe_John.TIF"},
        {0, 2, 1, {}, "Doe_John.BMP"},
        {0, 4, 1, {}, "Doe_John.DCM"},
        {0, 9, 1, {}, "Doe_John.JPG"},
        {0, -1, 1, {}, "Doe_John.JPG"},
    };
    Configure([](CProgramConfigurationFields& f) { f.m_exportFileNameSpecification = 1; });
    auto wrapper = Patient("Doe^John", "1");
    for (const Case& c : cases) {
        // Starts each row with an empty folder; a file left from the row before would push the
        // number up.
        fs::remove_all(out);
        fs::create_directories(out);
        for (const std::string& name : c.present)
            std::ofstream(out / name) << "x";
        Configure([&](CProgramConfigurationFields& f) {
            f.m_exportFileFormat = c.format;
            f.m_exportOverwriteAction = c.append;
        });
        EXPECT_EQ(std::string(BuildExportFileName(c.index, wrapper.get(), FALSE)), (out / c.expected).string())
            << c.index << " " << c.format << " " << c.append;
    }
    // A folder typed with a trailing slash gives the same names.
    Configure([&](CProgramConfigurationFields& f) { f.m_exportTargetFolder = (out.string() + "/").c_str(); });
    // The folder is still empty after the last row, so the plain name is free and a difference
    // could come only from the extra slash.
    EXPECT_EQ(std::string(BuildExportFileName(0, wrapper.get(), FALSE)), (out / "Doe_John.JPG").string());
}

TEST_F(ExportEngineTest, OneRunNeverReplacesItsOwnFiles)
{
    // Overwrite mode: a file from before the run is replaced, but five
    // images of one patient in one run leave five files.
    Configure([](CProgramConfigurationFields& f) {
        f.m_exportFileNameSpecification = 1;
        f.m_exportOverwriteAction = 0;
    });
    std::ofstream(out / "Doe_John.JPG") << "old";
    auto wrapper = Patient("Doe^John", "1");
    // Holds the names already given out in this run. Overwrite mode ignores files on disk, so this
    // record is what keeps later images off the earlier ones.
    CExportRunNames run;
    std::set<std::string> names;
    for (int i = 0; i < 5; ++i) {
        const CString name = BuildExportFileName(0, wrapper.get(), FALSE, &run);
        // No file is written in this loop, so the numbers 2 to 5 come from the noted names alone.
        // Without this call, each pass would get Doe_John.JPG again.
        run.Note(name);
        names.insert(name.GetString());
    }
    // A set drops repeats, so a name given out twice would leave fewer than five entries and fail
    // the comparison.
    EXPECT_EQ(names, (std::set<std::string>{(out / "Doe_John.JPG").string(), (out / "Doe_John_2.JPG").string(),
                                            (out / "Doe_John_3.JPG").string(), (out / "Doe_John_4.JPG").string(),
                                            (out / "Doe_John_5.JPG").string()}));
}

// A split export writes base0001.DCM, base0002.DCM and so on, never base.DCM itself. Whether a
// base is free must therefore be judged by its 0001 file.
TEST_F(ExportEngineTest, SplitProbeTestsTheFirstFileOfTheSeries)
{
    Configure([](CProgramConfigurationFields& f) {
        f.m_exportFileNameSpecification = 1;
        f.m_exportFileFormat = 4;
    });
    auto wrapper = Patient("Doe^John", "1");
    std::ofstream(out / "Doe_John0001.DCM") << "x";
    // This is the first split file of the base Doe_John_2, not number 20001 of Doe_John.
    std::ofstream(out / "Doe_John_20001.DCM") << "x";
    // Without splitting the probe is ignored: Doe_John.DCM is free.
    EXPECT_EQ(std::string(BuildExportFileName(0, wrapper.get(), TRUE)), (out / "Doe_John.DCM").string());
    Configure([](CProgramConfigurationFields& f) { f.m_exportSplitMultiFrameCt = 1; });
    // Doe_John is taken through Doe_John0001.DCM and Doe_John_2 through Doe_John_20001.DCM, so the
    // third base is chosen. The returned name does not carry the frame number; that is added when
    // the object is saved.
    EXPECT_EQ(std::string(BuildExportFileName(0, wrapper.get(), TRUE)), (out / "Doe_John_3.DCM").string());
}

// Adds real source files and outside readers, so that what the engine writes is judged by programs
// other than itself.
class ExportFilesTest : public ExportEngineTest {
protected:
    void SetUp() override
    {
        // Must run first: it sets up the folders and settings that the source files below depend
        // on.
        ExportEngineTest::SetUp();
        QM_REQUIRE_PEER(HaveTool(kPython) && Shell(std::string(kPython) + " -c 'import pydicom'").empty(), "pydicom");
        for (const char* tool : {"dcmdump", "dciodvfy", "gdcmconv", "dcmdrle", "identify", "xmllint"})
            QM_REQUIRE_PEER(HaveTool(tool), tool);
        cr = data / "cr12.dcm";
        // The SOP Instance UID is fixed so that a test can later check that the source file still
        // has it.
        Write("cr12", cr, "sop=1.2.826.0.1.3680043.9.7777.100.1");
        colour = data / "colour.dcm";
        Write("colour", colour, "sop=1.2.826.0.1.3680043.9.7777.100.2 width=320 height=200");
    }
    // The transfer syntax of a file as dcmdump reads it.
    std::string Syntax(const fs::path& file)
    {
        // With -Un dcmdump prints the UID itself in square brackets and not its name, which is
        // what the bracket search relies on. If there is no bracket the whole output is returned,
        // so a failed comparison shows what dcmdump said.
        std::string text = Shell("dcmdump -Un -s +P 0002,0010 " + file.string());
        const auto open = text.find('['), close = text.find(']');
        return open == std::string::npos ? text : text.substr(open + 1, close - open - 1);
    }
    // Collects the distinct lines that start with "Error". The exit status is deliberately not
    // checked as Shell would do, because a source may have errors of its own. Being a set, it does
    // not show how often an error occurs.
    std::set<std::string> VerifierErrors(const fs::path& file)
    {
        std::set<std::string> errors;
        std::istringstream lines(RunCommand("dciodvfy " + file.string()));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Error", 0) == 0)
                errors.insert(line);
        return errors;
    }
    fs::path cr, colour;
};

// Each row loads a source, exports frame 0 with one compression code and has the result read by
// the peers. The row with code 0 must come before the other lossless rows of the same source,
// because its file is the reference for their pixels.
TEST_F(ExportFilesTest, DicomExportsTakeEachCompressionAndStayLossless)
{
    struct Case {
        const char* source;
        int compression;
        const char* syntax;
        bool lossless;
    } cases[] = {
        {"cr12", 0, "1.2.840.10008.1.2.1", true},
        {"cr12", 1, "1.2.840.10008.1.2.5", true},
        {"cr12", 6, "1.2.840.10008.1.2.4.90", true},
        {"colour", 0, "1.2.840.10008.1.2.1", true},
        {"colour", 1, "1.2.840.10008.1.2.5", true},
        {"colour", 6, "1.2.840.10008.1.2.4.90", true},
        {"colour", 3, "1.2.840.10008.1.2.4.50", false},
    };
    Configure([](CProgramConfigurationFields& f) {
        f.m_exportFileFormat = 4;
        f.m_exportOverwriteAction = 1;
        f.m_exportFileNameSpecification = 0;
    });
    for (const Case& c : cases) {
        const fs::path source = std::string(c.source) == "cr12" ? cr : colour;
        std::unique_ptr<CKoDicomImageWrapper> wrapper(Load(source));
        // The frames must be loaded before GetFrameImage(0) is used below; stopping here avoids
        // working with an image that is not there.
        ASSERT_GT(wrapper->LoadImages(nullptr), 0u);
        Configure([&](CProgramConfigurationFields& f) {
            f.m_exportCompression = c.compression;
            // Gives names such as cr12-1.DCM, different for each row. The pixel comparison below
            // rebuilds the name of the uncompressed file from the same pattern.
            f.m_exportFileNameBase.Format("%s-%d", c.source, c.compression);
        });
        const CString path = BuildExportFileName(0, wrapper.get(), FALSE);
        std::unique_ptr<COIPImage> prepared(PrepareImageForExport(wrapper->GetFrameImage(0), wrapper.get(), RECT{}, FALSE));
        ASSERT_TRUE(prepared);
        ASSERT_TRUE(SaveExportImage(prepared.get(), wrapper.get(), path)) << OSPLastError.GetString();
        EXPECT_EQ(Syntax(path.GetString()), c.syntax) << path.GetString();
        // dciodvfy finds nothing the source did not have.
        const std::set<std::string> before = VerifierErrors(source), after = VerifierErrors(path.GetString());
        // The check goes one way: errors that the source already had are allowed, and the export
        // may have fewer.
        for (const std::string& error : after)
            EXPECT_TRUE(before.count(error)) << path.GetString() << ": " << error << "\nsource: " << ::testing::PrintToString(before);
        // A new instance that names the source as its source image.
        const std::string check = Shell(std::string(kPython) + " -c \"import pydicom,sys; a=pydicom.dcmread(sys.argv[1]); "
                                      "b=pydicom.dcmread(sys.argv[2]); "
                                      "print(a.SOPInstanceUID!=b.SOPInstanceUID, "
                                      "b.SourceImageSequence[0].ReferencedSOPInstanceUID==a.SOPInstanceUID)\" " +
                                      source.string() + " " + path.GetString());
        EXPECT_EQ(check, "True True\n") << path.GetString();
        // Its meta group names the new instance and a writer; its lossy mark
        // says what the export's coding did.
        const std::string meta =
            Shell(std::string(kPython) + " -c \"import pydicom,sys; b=pydicom.dcmread(sys.argv[1]); m=b.file_meta; "
                  "print(m.MediaStorageSOPClassUID==b.SOPClassUID, m.MediaStorageSOPInstanceUID==b.SOPInstanceUID, "
                  "bool(m.get('ImplementationClassUID')), bool(m.get('ImplementationVersionName')), "
                  "b.get('LossyImageCompression'), b.get('LossyImageCompressionMethod'))\" " +
                  std::string(path.GetString()));
        // A lossless export is marked 00 and has no method, which pydicom's get returns as None.
        // The JPEG baseline export is marked 01 with ISO_10918_1.
        EXPECT_EQ(meta, c.lossless ? "True True True True 00 None\n" : "True True True True 01 ISO_10918_1\n")
            << path.GetString();
        // Code 0 is itself the reference, and lossy coding changes pixel values, so neither is
        // compared.
        if (c.lossless && c.compression != 0) {
            // Decoded by the peers, the pixels equal the uncompressed export's.
            const fs::path plain = out / (std::string(c.source) + "-0.DCM");
            const fs::path decoded = data / "decoded.dcm";
            // Each decoder handles one coding: dcmdrle unpacks RLE, and gdcmconv --raw unpacks
            // JPEG 2000.
            if (c.compression == 1)
                Shell("dcmdrle " + std::string(path.GetString()) + " " + decoded.string());
            else
                Shell("gdcmconv --raw " + std::string(path.GetString()) + " " + decoded.string());
            EXPECT_EQ(Shell(std::string(kPython) + " -c \"import pydicom,sys; "
                          "print((pydicom.dcmread(sys.argv[1]).pixel_array==pydicom.dcmread(sys.argv[2]).pixel_array).all())\" " +
                          plain.string() + " " + decoded.string()),
                      "True\n")
                << path.GetString();
        }
    }
    // The source stays as it was.
    std::unique_ptr<CKoDicomImageWrapper> reread(Load(cr));
    // Loaded again from disk, so this checks the file and not just the wrapper in memory.
    EXPECT_EQ(std::string(GetDicomString(*reread, 0x00080018, FALSE, "")), "1.2.826.0.1.3680043.9.7777.100.1");
}

// The image is fitted into the box with its proportions kept. For 640x480 in 320x320 the factor is
// 0.5, giving 320x240; in 50x50 the width sets the factor and the height of 37.5 is rounded to 38.
// BMP output stays at full size even with resizing on, and the box is ignored when resizing is
// off.
TEST_F(ExportFilesTest, PictureFormatsAndTheResizeBox)
{
    struct Case {
        int format;
        int resize;
        int width, height;
        const char* identified;
    } cases[] = {
        {0, 0, 800, 600, "JPEG 640x480 100"},
        {0, 1, 320, 320, "JPEG 320x240 100"},
        {1, 1, 50, 50, "TIFF 50x38"},
        {2, 1, 40, 40, "BMP3 640x480"},
        {2, 0, 50, 50, "BMP3 640x480"},
    };
    std::unique_ptr<CKoDicomImageWrapper> wrapper(Load(cr));
    ASSERT_GT(wrapper->LoadImages(nullptr), 0u);
    int row = 0;
    for (const Case& c : cases) {
        Configure([&](CProgramConfigurationFields& f) {
            f.m_exportFileFormat = c.format;
            f.m_exportResize = c.resize;
            f.m_exportResizeWidth = c.width;
            f.m_exportResizeHeight = c.height;
            f.m_exportFileNameSpecification = 0;
            // A new base for each row keeps two exports of the same format apart without relying
            // on the numbering.
            f.m_exportFileNameBase.Format("row%d", row++);
        });
        const CString path = BuildExportFileName(0, wrapper.get(), FALSE);
        std::unique_ptr<COIPImage> prepared(PrepareImageForExport(wrapper->GetFrameImage(0), wrapper.get(), RECT{}, TRUE));
        ASSERT_TRUE(prepared);
        ASSERT_TRUE(SaveExportImage(prepared.get(), wrapper.get(), path)) << OSPLastError.GetString();
        // The quality is asked for only with JPEG, where 100 is expected; the other rows expect
        // just format and size.
        const std::string format = c.format == 0 ? "%m %wx%h %Q" : "%m %wx%h";
        EXPECT_EQ(Shell("identify -format '" + format + "' " + std::string(path.GetString())), c.identified);
    }
}

// Right and bottom are exclusive, so 10 to 110 by 20 to 70 gives 100x50. A rectangle with no
// width, such as 50 to 50, counts as no selection even though it has a height, and the full frame
// is exported.
TEST_F(ExportFilesTest, SelectionCropsOnlyWhenAskedAndNotEmpty)
{
    std::unique_ptr<CKoDicomImageWrapper> wrapper(Load(cr));
    ASSERT_GT(wrapper->LoadImages(nullptr), 0u);
    const COIPImage* frame = wrapper->GetFrameImage(0);
    struct Case {
        int selected;
        RECT rect;
        DWORD width, height;
    } cases[] = {
        {1, RECT{10, 20, 110, 70}, 100, 50},
        {0, RECT{10, 20, 110, 70}, 640, 480},
        {1, RECT{}, 640, 480},
        {1, RECT{50, 50, 50, 90}, 640, 480},
    };
    for (const Case& c : cases) {
        Configure([&](CProgramConfigurationFields& f) { f.m_exportSelectedSection = c.selected; });
        std::unique_ptr<COIPImage> prepared(PrepareImageForExport(frame, wrapper.get(), c.rect, FALSE));
        ASSERT_TRUE(prepared);
        EXPECT_EQ(prepared->GetWidth(), c.width);
        EXPECT_EQ(prepared->GetHeight(), c.height);
    }
    // Cropping produces a separate image; the loaded frame keeps its size and can be exported
    // again.
    EXPECT_EQ(frame->GetWidth(), 640u);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ExportFilesTest, XmlInformationFileBesideTheExport)
{
    Configure([](CProgramConfigurationFields& f) {
        f.m_exportXmlImageInformation = 1;
        f.m_exportFileNameSpecification = 1;
    });
    std::unique_ptr<CKoDicomImageWrapper> wrapper(Load(cr));
    ASSERT_GT(wrapper->LoadImages(nullptr), 0u);
    const CString path = BuildExportFileName(0, wrapper.get(), FALSE);
    EXPECT_EQ(std::string(path.GetString()), (out / "Doe_John.JPG").string());
    std::unique_ptr<COIPImage> prepared(PrepareImageForExport(wrapper->GetFrameImage(0), wrapper.get(), RECT{}, FALSE));
    // The XML file is written by this same call, with its suffix added after the picture's full
    // name including the extension.
    ASSERT_TRUE(SaveExportImage(prepared.get(), wrapper.get(), path));
    const fs::path xml = out / "Doe_John.JPG_XML_DICOM_Info";
    ASSERT_TRUE(fs::exists(xml));
    // With --noout xmllint prints no document, and its exit status, checked by Shell, tells
    // whether the XML is well-formed.
    Shell("xmllint --noout " + xml.string());
    EXPECT_NE(Contents(xml).find("Doe^John"), std::string::npos);
    // Nothing but the two files: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
}

TEST_F(ExportFilesTest, ReplacedFileIsSwappedNotRewritten)
{
    // A second name of the old file still shows the old bytes: the export
    // went into a new file that took the name, so a failure half-way could
    // not have destroyed the old one.
    Configure([](CProgramConfigurationFields& f) {
        f.m_exportOverwriteAction = 0;
        f.m_exportFileNameSpecification = 1;
    });
    std::ofstream(out / "Doe_John.JPG") << "old picture";
    // The link is kept outside the output folder and shares the old file's data, so writing into
    // that file in place would change what kept.JPG shows.
    fs::create_hard_link(out / "Doe_John.JPG", data / "kept.JPG");
    std::unique_ptr<CKoDicomImageWrapper> wrapper(Load(cr));
    ASSERT_GT(wrapper->LoadImages(nullptr), 0u);
    std::unique_ptr<COIPImage> prepared(PrepareImageForExport(wrapper->GetFrameImage(0), wrapper.get(), RECT{}, FALSE));
    ASSERT_TRUE(SaveExportImage(prepared.get(), wrapper.get(), BuildExportFileName(0, wrapper.get(), FALSE)));
    EXPECT_EQ(Contents(data / "kept.JPG"), "old picture");
    EXPECT_EQ(Shell("identify -format '%m' " + (out / "Doe_John.JPG").string()), "JPEG");
}

// SaveExportDataset writes the object as a whole rather than one prepared picture, so it accepts a
// DICOM format and refuses JPEG with an error text. The same call writes one file, or one per
// frame once splitting is on.
TEST_F(ExportFilesTest, WholeCtObjectsAndTheirSplit)
{
    const fs::path ct = data / "ct.dcm";
    Write("ct", ct, "frames=4 sop=1.2.826.0.1.3680043.9.7777.100.3");
    std::unique_ptr<CKoDicomImageWrapper> wrapper(Load(ct));
    Configure([](CProgramConfigurationFields& f) { f.m_exportFileFormat = 0; });
    EXPECT_FALSE(SaveExportDataset(wrapper.get(), (out / "x.JPG").c_str()));
    EXPECT_EQ(std::string(OSPLastError.GetString()), "An invalid export format was specified");

    Configure([](CProgramConfigurationFields& f) {
        f.m_exportFileFormat = 4;
        f.m_exportFileNameSpecification = 1;
        f.m_exportCompression = 1;
    });
    const CString whole = BuildExportFileName(0, wrapper.get(), TRUE);
    ASSERT_TRUE(SaveExportDataset(wrapper.get(), whole)) << OSPLastError.GetString();
    EXPECT_EQ(Syntax(whole.GetString()), "1.2.840.10008.1.2.5");
    // A whole-object export keeps the SOP Instance UID of its source, unlike the single-image
    // export, which makes a new instance.
    EXPECT_EQ(Shell(std::string(kPython) + " -c \"import pydicom,sys; print(pydicom.dcmread(sys.argv[1]).SOPInstanceUID)\" " +
                  whole.GetString()),
              "1.2.826.0.1.3680043.9.7777.100.3\n");

    Configure([](CProgramConfigurationFields& f) {
        f.m_exportSplitMultiFrameCt = 1;
        f.m_exportCompression = 0;
    });
    const CString split = BuildExportFileName(0, wrapper.get(), TRUE);
    // Doe_John.DCM already exists from the unsplit export above, yet the base is still free: with
    // splitting on, only Doe_John0001.DCM is looked for.
    EXPECT_EQ(std::string(split.GetString()), (out / "Doe_John.DCM").string());
    ASSERT_TRUE(SaveExportDataset(wrapper.get(), split)) << OSPLastError.GetString();
    // Frame i of the source, counted from 0, must equal the file numbered i + 1 in four digits, so
    // frame 0 is in Doe_John0001.DCM and frame 3 in Doe_John0004.DCM.
    EXPECT_EQ(Shell(std::string(kPython) + " -c \"import pydicom,sys,numpy; s=pydicom.dcmread(sys.argv[1]).pixel_array; "
                  "print(all((pydicom.dcmread(sys.argv[2]+'%04d.DCM'%(i+1)).pixel_array==s[i]).all() for i in range(4)))\" " +
                  ct.string() + " " + (out / "Doe_John").string()),
              "True\n");
    // The source has four frames, so a fifth file would mean the split ran past the end.
    EXPECT_FALSE(fs::exists(out / "Doe_John0005.DCM"));
    // The next whole object is probed by its first split file.
    EXPECT_EQ(std::string(BuildExportFileName(0, wrapper.get(), TRUE)), (out / "Doe_John_2.DCM").string());
}

TEST_F(ExportFilesTest, ExportImageFileSeamWritesTheFormatOfTheExtension)
{
    // Must come before ExportImageFile, which reaches the engine through the services that this
    // call installs.
    InstallImportExport();
    struct Case {
        const char* name;
        const char* identified;
    } cases[] = {{"a.jpg", "JPEG 640x480"}, {"a.TIF", "TIFF 640x480"}, {"a.bmp", "BMP3 640x480"}};
    // The configured format is still 0 from SetUp, so the TIFF and BMP results show that the
    // extension decides. Its case does not matter.
    for (const Case& c : cases) {
        ASSERT_TRUE(ExportImageFile(cr.c_str(), (out / c.name).c_str())) << OSPLastError.GetString();
        EXPECT_EQ(Shell("identify -format '%m %wx%h' " + (out / c.name).string()), c.identified);
    }
    ASSERT_TRUE(ExportImageFile(cr.c_str(), (out / "a.dcm").c_str()));
    // A DICOM file starts with a 128-byte preamble followed by these four characters.
    EXPECT_EQ(Contents(out / "a.dcm").substr(128, 4), "DICM");
    EXPECT_FALSE(ExportImageFile((data / "missing.dcm").c_str(), (out / "b.jpg").c_str()));
    // A source that cannot be loaded must not leave an empty or partial target behind.
    EXPECT_FALSE(fs::exists(out / "b.jpg"));
}

}  // namespace
}  // namespace qm::test::export_engine_test

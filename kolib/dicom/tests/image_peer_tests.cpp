// Images against DCMTK and GDCM: fixtures made by pydicom and compressed by
// dcmcrle, dcmcjpeg, dcmcjpls and gdcmconv decode to the pixels their own
// decompressors give back; the display of a frame through its presentation
// state matches dcm2pnm +Wi 1; pixel data we re-encode decode in DCMTK and
// GDCM to the same pixels and pass dciodvfy as the input did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/DicomImage.h"
#include "image_support.h"
#include "testsupport/build_cache.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace image_peer_tests {

namespace fs = std::filesystem;
using Ko::Dicom::Dataset;
using Ko::Dicom::Image;
using qm::test::HaveTool;
using qm::test::Quote;
using qm::test::Ran;
using qm::test::Shell;

struct Form {
    std::string fixture;
    std::string form;
};

struct Fixtures {
    std::unique_ptr<qm::test::TempFolder> folder;
    fs::path dir;
    std::vector<Form> forms;
    std::vector<std::string> display;
    std::string problem;
};

// The fixtures are made once for this build of the test program and copied
// for each of its processes (every case is one under CTest): making them
// takes about 8 s. The copy is keyed by the script's text, the tools and
// the versions of pydicom and numpy, as well as by the test program.
const Fixtures& TheFixtures()
{
    static const Fixtures fixtures = [] {
        Fixtures made;
        static const char* const tools[] = {"dcmcrle", "dcmdrle",  "dcm2pnm",  "dcmj2pnm", "dcml2pnm", "dcmcjpeg",
                                            "dcmdjpeg", "dcmcjpls", "dcmdjpls", "gdcmconv"};
        std::string inputs;
        for (const char* tool : tools) {
            if (!HaveTool(tool))
                made.problem += std::string(tool) + " is missing; ";
            inputs += qm::test::ProgramIdentity(tool);
        }
        const Ran python =
            Shell("/usr/bin/python3 -c 'import pydicom, numpy; print(pydicom.__version__, numpy.__version__)'");
        if (python.status != 0)
            made.problem += "pydicom is missing; ";
        if (!made.problem.empty())
            return made;
        const fs::path script = fs::path(QM_TEST_DATA_DIR) / "make_dcmtk_corpus.sh";
        std::ifstream scriptText(script, std::ios::binary);
        inputs += qm::test::ProgramIdentity("/usr/bin/python3") + python.output +
                  std::string(std::istreambuf_iterator<char>(scriptText), {});
        const auto makeInto = [&](const fs::path& dir) {
            const Ran ran = Shell(Quote(script) + " " + Quote(dir) + " --images");
            if (ran.status != 0)
                made.problem = ran.output;
            return ran.status == 0;
        };
        made.folder = std::make_unique<qm::test::TempFolder>("qm-images");
        made.dir = made.folder->path() / "images";
        const fs::path once = qm::test::FolderMadeOncePerBuild("image-fixtures", makeInto, inputs);
        if (!made.problem.empty())
            return made;
        if (once.empty()) {
            if (!makeInto(made.dir))
                return made;
        } else {
            fs::copy(once, made.dir, fs::copy_options::recursive);
        }
        std::ifstream forms(made.dir / "forms.txt");
        for (Form form; forms >> form.fixture >> form.form;)
            made.forms.push_back(form);
        std::ifstream display(made.dir / "display.txt");
        for (std::string name; display >> name;)
            made.display.push_back(name);
        return made;
    }();
    return fixtures;
}

#define REQUIRE_FIXTURES(name)                                                     \
    const Fixtures& name = TheFixtures();                                          \
    QM_REQUIRE_PEER(name.problem.empty(), "the image fixtures (" + name.problem + ")")

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Image ImageOfFile(const fs::path& file)
{
    const Dataset dataset{Ko::Path(file.string())};
    EXPECT_TRUE(dataset.Get()) << file;
    Image image(dataset);
    EXPECT_TRUE(image.Get()) << file << ": " << image_test::LastError().detail;
    return image;
}

// Every frame's pixels back to back.
std::vector<uint8_t> AllFrames(const Image& image)
{
    std::vector<uint8_t> pixels;
    for (UINT i = 0; i < image.GetFrameCount(); ++i) {
        const Ko::Bitmap frame = image.GetFrame(i);
        if (!frame.Get()) {
            ADD_FAILURE() << "frame " << i << ": " << image_test::LastError().detail;
            return {};
        }
        const size_t size = size_t{frame.GetWidth()} * frame.GetHeight() *
                            ((frame.GetPixelFormat() & 0xFF) / 8) * ((frame.GetPixelFormat() >> 12) & 0xF);
        pixels.insert(pixels.end(), frame.GetPixels(), frame.GetPixels() + size);
    }
    return pixels;
}

bool IsLossy(const std::string& form) { return form.find("lossy") != std::string::npos; }

// Largest difference between two sample arrays of the fixture's width.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool wide)
{
    int largest = 0;
    if (wide) {
        for (size_t i = 0; i + 1 < a.size() && i + 1 < b.size(); i += 2) {
            const int x = a[i] | a[i + 1] << 8, y = b[i] | b[i + 1] << 8;
            largest = std::max(largest, std::abs(x - y));
        }
    } else {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            largest = std::max(largest, std::abs(int{a[i]} - int{b[i]}));
    }
    return largest;
}

TEST(ImagePeers, EveryCompressedFormDecodesToItsDecompressorsPixels)
{
    REQUIRE_FIXTURES(fixtures);
    ASSERT_FALSE(fixtures.forms.empty());
    for (const Form& form : fixtures.forms) {
        SCOPED_TRACE(form.fixture + " " + form.form);
        const fs::path file = fixtures.dir / ("image_" + form.fixture + "." + form.form + ".dcm");
        const Image image = ImageOfFile(file);
        if (!image.Get())
            continue;
        const std::vector<uint8_t> ours = AllFrames(image);
        const std::vector<uint8_t> theirs =
            ReadBytes(fixtures.dir / ("image_" + form.fixture + "." + form.form + ".raw"));
        ASSERT_EQ(ours.size(), theirs.size());
        if (IsLossy(form.form))
            EXPECT_LE(LargestDifference(ours, theirs, false), 1);
        else
            EXPECT_TRUE(ours == theirs) << "largest difference "
                                        << LargestDifference(ours, theirs, (image.GetPixelFormat() & 0xFF) == 16);
    }
}

TEST(ImagePeers, NativeFixturesDecodeToTheirStoredPixels)
{
    REQUIRE_FIXTURES(fixtures);
    for (const char* name : {"gray8", "cr12", "ct16s", "mono1", "rgb", "frames16"}) {
        SCOPED_TRACE(name);
        const Image image = ImageOfFile(fixtures.dir / (std::string("image_") + name + ".dcm"));
        // dcmdrle's output of the RLE form holds the same pixels as the original.
        const std::vector<uint8_t> theirs = ReadBytes(fixtures.dir / (std::string("image_") + name + ".rle.raw"));
        EXPECT_TRUE(AllFrames(image) == theirs);
    }
}

// The PGM dcm2pnm wrote: its pixels, width and height.
struct Pgm {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Pgm ReadPgm(const fs::path& path)
{
    Pgm pgm;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic;
    auto number = [&]() {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        uint32_t value = 0;
        in >> value;
        return value;
    };
    pgm.width = number();
    pgm.height = number();
    const uint32_t top = number();
    in.get();
    if (magic != "P5" || top != 255)
        return {};
    pgm.pixels.resize(size_t{pgm.width} * pgm.height);
    in.read(reinterpret_cast<char*>(pgm.pixels.data()), static_cast<std::streamsize>(pgm.pixels.size()));
    return pgm;
}

TEST(ImagePeers, DisplayThroughThePresentationStateMatchesDcm2pnm)
{
    REQUIRE_FIXTURES(fixtures);
    ASSERT_EQ(fixtures.display.size(), 5u);
    std::vector<std::string> shown;
    for (const std::string& name : fixtures.display)
        for (const char* form : {"", ".jpeg_lossless", ".jpls_lossless"})
            shown.push_back(name + form);
    for (const std::string& name : shown) {
        SCOPED_TRACE(name);
        const Image image = ImageOfFile(fixtures.dir / ("image_" + name + ".dcm"));
        ASSERT_TRUE(image.Get());
        const Ko::Bitmap frame = image.GetFrame(0, image.CreatePresentationState(), 31);
        ASSERT_TRUE(frame.Get()) << image_test::LastError().detail;
        const Ko::Bitmap grey = frame.Convert(Ko::Gray8);
        ASSERT_TRUE(grey.Get());
        const Pgm pgm = ReadPgm(fixtures.dir / ("image_" + name + ".pgm"));
        ASSERT_EQ(pgm.width, grey.GetWidth());
        ASSERT_EQ(pgm.height, grey.GetHeight());
        const std::vector<uint8_t> ours(grey.GetPixels(), grey.GetPixels() + pgm.pixels.size());
        EXPECT_LE(LargestDifference(ours, pgm.pixels, false), 1);
    }
}

// ---- pixel data we encode ------------------------------------------------

// The pixels pydicom reads from a file, every frame, little-endian.
// The pixels pydicom decodes from each file, little-endian, by one start of
// Python for all of them (a start with pydicom and numpy costs more than
// re-encoding a fixture).
std::vector<std::vector<uint8_t>> PydicomPixels(const std::vector<fs::path>& files)
{
    std::string command = "/usr/bin/python3 -c \"import sys, pydicom\n"
                          "for f in sys.argv[1:]:\n"
                          "    a = pydicom.dcmread(f).pixel_array\n"
                          "    open(f + '.raw', 'wb').write(a.astype(a.dtype.newbyteorder('<')).tobytes())\"";
    for (const fs::path& file : files)
        command += " " + Quote(file);
    const Ran ran = Shell(command);
    EXPECT_EQ(ran.status, 0) << ran.output;
    std::vector<std::vector<uint8_t>> pixels;
    for (const fs::path& file : files)
        pixels.push_back(ReadBytes(file.string() + ".raw"));
    return pixels;
}

struct Target {
    const char* uid;
    const char* name;
    const char* dcmtkDecompressor;  // null: DCMTK reads it as it is, or cannot (JPEG 2000)
    bool lossy;
};

const Target kTargets[] = {
    {"1.2.840.10008.1.2", "implicit", nullptr, false},
    {"1.2.840.10008.1.2.1", "explicit", nullptr, false},
    {"1.2.840.10008.1.2.5", "rle", "dcmdrle", false},
    {"1.2.840.10008.1.2.4.57", "jpeg_lossless", "dcmdjpeg", false},
    {"1.2.840.10008.1.2.4.70", "jpeg_sv1", "dcmdjpeg", false},
    {"1.2.840.10008.1.2.4.80", "jpls_lossless", "dcmdjpls", false},
    {"1.2.840.10008.1.2.4.90", "j2k", nullptr, false},
    {"1.2.840.10008.1.2.4.50", "jpeg_baseline", "dcmdjpeg", true},
    {"1.2.840.10008.1.2.4.81", "jpls_near", "dcmdjpls", true},
    {"1.2.840.10008.1.2.4.91", "j2k_lossy", nullptr, true},
};

// A fixture re-encoded by SetTransferSyntax and written; empty when the
// target does not take the fixture (8-bit JPEG baseline of 16-bit data).
fs::path Reencoded(const Fixtures& fixtures, const std::string& fixture, const Target& target, HRESULT& result)
{
    const Dataset dataset{Ko::Path((fixtures.dir / ("image_" + fixture + ".dcm")).string())};
    const Image image(dataset);
    result = image->SetTransferSyntax(Ko::String(target.uid).Get());
    if (FAILED(result))
        return {};
    const fs::path out = fixtures.dir / "ours" / (fixture + "." + target.name + ".dcm");
    fs::create_directories(out.parent_path());
    EXPECT_EQ(Ko_WriteDicomFile(dataset.Get(), Ko::Path(out.string()).Get()), S_OK);
    return out;
}

TEST(ImagePeers, ReencodedPixelDataDecodeInDcmtkAndGdcm)
{
    REQUIRE_FIXTURES(fixtures);
    QM_REQUIRE_PEER(HaveTool("dciodvfy"), "dciodvfy (dicom3tools)");
    // Each fixture in each syntax, decoded by the peers' tools; pydicom reads
    // what they wrote, all at once, afterwards.
    struct Decoded {
        std::string fixture;
        const Target* target;
        fs::path gdcm;
        fs::path dcmtk;  // empty: no DCMTK decoder for the syntax
    };
    std::vector<Decoded> decoded;
    for (const char* fixture : {"gray8", "cr12", "ct16s", "mono1", "rgb", "frames16"}) {
        const fs::path input = fixtures.dir / (std::string("image_") + fixture + ".dcm");
        const std::set<std::string> inputErrors = qm::test::VerifierErrors(input);
        for (const Target& target : kTargets) {
            SCOPED_TRACE(std::string(fixture) + " to " + target.name);
            HRESULT result = S_OK;
            const fs::path ours = Reencoded(fixtures, fixture, target, result);
            const bool eightBitOnly = std::string(target.name) == "jpeg_baseline";
            if (ours.empty()) {
                // Only 8-bit JPEG baseline may refuse deeper samples.
                EXPECT_TRUE(eightBitOnly && std::string(fixture) != "gray8" && std::string(fixture) != "rgb")
                    << image_test::LastError().detail;
                continue;
            }
            // GDCM decodes every syntax.
            const fs::path gdcm = ours.string() + ".gdcm.dcm";
            const Ran raw = Shell("gdcmconv --raw " + Quote(ours) + " " + Quote(gdcm));
            ASSERT_EQ(raw.status, 0) << raw.output;
            // DCMTK's own decompressor where it has one, else DCMTK reads it directly.
            fs::path dcmtk = ours;
            if (target.dcmtkDecompressor) {
                dcmtk = ours.string() + ".dcmtk.dcm";
                const Ran back = Shell(std::string(target.dcmtkDecompressor) + " " + Quote(ours) + " " + Quote(dcmtk));
                ASSERT_EQ(back.status, 0) << back.output;
            } else if (std::string(target.name).rfind("j2k", 0) == 0) {
                dcmtk.clear();  // DCMTK 3.6.7 has no JPEG 2000 decoder
            }
            for (const std::string& error : qm::test::VerifierErrors(ours))
                EXPECT_TRUE(inputErrors.count(error)) << "new error: " << error;
            decoded.push_back({fixture, &target, gdcm, dcmtk});
        }
    }
    std::vector<fs::path> files;
    for (const Decoded& d : decoded) {
        files.push_back(d.gdcm);
        if (!d.target->lossy && !d.dcmtk.empty())
            files.push_back(d.dcmtk);
    }
    const std::vector<std::vector<uint8_t>> pixels = PydicomPixels(files);
    size_t next = 0;
    for (const Decoded& d : decoded) {
        SCOPED_TRACE(d.fixture + " to " + d.target->name);
        const std::vector<uint8_t> original = ReadBytes(fixtures.dir / ("image_" + d.fixture + ".rle.raw"));
        const std::vector<uint8_t>& byGdcm = pixels[next++];
        ASSERT_EQ(byGdcm.size(), original.size());
        const bool wide = d.fixture != "gray8" && d.fixture != "rgb";
        if (d.target->lossy) {
            EXPECT_LE(LargestDifference(byGdcm, original, wide), wide ? 64 : 8);
        } else {
            EXPECT_TRUE(byGdcm == original) << "largest difference " << LargestDifference(byGdcm, original, wide);
            if (!d.dcmtk.empty()) {
                EXPECT_TRUE(pixels[next++] == original);
            }
        }
    }
}

// A new colour image made by CreateImage over the pydicom fixture's
// dataset, stored in each syntax, passes dciodvfy as the fixture did (Pixel
// Representation is Type 1 for colour too) and reads back with its pixels.
TEST(ImagePeers, NewColourImagesPassDciodvfyInEverySyntax)
{
    REQUIRE_FIXTURES(fixtures);
    QM_REQUIRE_PEER(HaveTool("dciodvfy"), "dciodvfy (dicom3tools)");
    const fs::path input = fixtures.dir / "image_rgb.dcm";
    const std::set<std::string> inputErrors = qm::test::VerifierErrors(input);
    const Ko::Bitmap pixels = ImageOfFile(input).GetFrame(0);
    ASSERT_TRUE(pixels.Get());
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.name);
        const Dataset dataset{Ko::Path(input.string())};
        Image image;
        ASSERT_EQ(dataset->CreateImage(static_cast<INT>(pixels.GetWidth()), static_cast<INT>(pixels.GetHeight()),
                                       Ko::Rgb24, 96, 96, image.ReleaseAndGetAddressOf()),
                  S_OK);
        ASSERT_TRUE(image.SetFrame(0, pixels));
        ASSERT_EQ(image->SetTransferSyntax(Ko::String(target.uid).Get()), S_OK) << image_test::LastError().detail;
        const fs::path ours = fixtures.dir / "ours" / (std::string("new_rgb.") + target.name + ".dcm");
        fs::create_directories(ours.parent_path());
        ASSERT_EQ(Ko_WriteDicomFile(dataset.Get(), Ko::Path(ours.string()).Get()), S_OK);
        const Ran dumped = Shell("dcmdump +P 0028,0103 " + Quote(ours));
        EXPECT_NE(dumped.output.find("(0028,0103) US 0"), std::string::npos) << dumped.output;
        for (const std::string& error : qm::test::VerifierErrors(ours))
            EXPECT_TRUE(inputErrors.count(error)) << "new error: " << error;
        if (!target.lossy) {
            const Ko::Bitmap back = ImageOfFile(ours).GetFrame(0);
            ASSERT_TRUE(back.Get());
            const size_t size = size_t{back.GetWidth()} * back.GetHeight() * 3;
            EXPECT_TRUE(std::equal(back.GetPixels(), back.GetPixels() + size, pixels.GetPixels()));
        }
    }
}

// Spacing values are row spacing (vertical) then column spacing
// (horizontal), as pydicom and every DICOM reader take them: read from a
// file pydicom wrote, and written by CreateImage for pydicom to read.
TEST(ImagePeers, PixelSpacingIsRowsThenColumnsAsPydicomHasIt)
{
    REQUIRE_FIXTURES(fixtures);
    struct Case {
        const char* keyword;
        const char* values;  // as a Python list: row spacing, column spacing
        double dpiX, dpiY;
    };
    const Case cases[] = {
        {"PixelSpacing", "[0.1, 0.2]", 127.0, 254.0},
        {"ImagerPixelSpacing", "[0.2, 0.1]", 254.0, 127.0},
        {"ImagerPixelSpacing", "[0.25, 0.25]", 101.6, 101.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " " + c.values);
        const fs::path file = fixtures.dir / "ours" / "spacing.dcm";
        fs::create_directories(file.parent_path());
        const Ran made = Shell("/usr/bin/python3 -c \"import sys, pydicom; d = pydicom.dcmread(sys.argv[1]); d." +
                               std::string(c.keyword) + " = " + c.values + "; d.save_as(sys.argv[2])\" " +
                               Quote(fixtures.dir / "image_gray8.dcm") + " " + Quote(file));
        ASSERT_EQ(made.status, 0) << made.output;
        const Image read = ImageOfFile(file);
        EXPECT_NEAR(read.GetDpiX(), c.dpiX, 1e-9);
        EXPECT_NEAR(read.GetDpiY(), c.dpiY, 1e-9);
    }

    // Written: 127 dots per inch across and 254 down is 0.1 mm between rows.
    const Dataset dataset{Ko::Path((fixtures.dir / "image_gray8.dcm").string())};
    const Ko::Bitmap pixels = Image(dataset).GetFrame(0);
    ASSERT_TRUE(pixels.Get());
    Image image;
    ASSERT_EQ(dataset->CreateImage(static_cast<INT>(pixels.GetWidth()), static_cast<INT>(pixels.GetHeight()),
                                   Ko::Gray8, 127, 254, image.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_TRUE(image.SetFrame(0, pixels));
    const fs::path written = fixtures.dir / "ours" / "spacing_written.dcm";
    ASSERT_EQ(Ko_WriteDicomFile(dataset.Get(), Ko::Path(written.string()).Get()), S_OK);
    const Ran read = Shell("/usr/bin/python3 -c \"import sys, pydicom; d = pydicom.dcmread(sys.argv[1]); "
                           "print([round(float(v), 9) for v in d.ImagerPixelSpacing], d.Rows, d.Columns)\" " + Quote(written));
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "[0.1, 0.2] " + std::to_string(pixels.GetHeight()) + " " +
                               std::to_string(pixels.GetWidth()) + "\n");
    const Image back = ImageOfFile(written);
    EXPECT_NEAR(back.GetDpiX(), 127.0, 1e-9);
    EXPECT_NEAR(back.GetDpiY(), 254.0, 1e-9);
}

}  // namespace image_peer_tests

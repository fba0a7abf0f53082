// The print request built from a printer definition and an image made by
// pydicom, read back as datasets; the patient text band checked by pixels;
// and the whole job against DCMTK's dcmprscp, whose stored print objects
// and hardcopy images are read with dcmdump.
#include "dicom_client/print_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "Ko/DicomImage.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/print_server_entry.h"
#include "dicom_client/service_runners.h"
#include "peer_support.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;
using Ko::Dicom::Dataset;

// The size of the images that print_image.py makes; the pixel offsets and sizes checked below are
// worked out from it.
constexpr int kWidth = 64, kHeight = 48;

// Runs the script once per call, writing a file named after the kind into the test's folder. A
// failed script is reported with its command, and the test goes on to the read.
Dataset SourceImage(const qm::test::TempFolder& folder, const char* kind)
{
    const fs::path path = folder / (std::string(kind) + ".dcm");
    const std::string command = "/usr/bin/python3 " + std::string(QM_TEST_DATA_DIR) + "/print_image.py " + kind +
                                " " + path.string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Dataset(Ko::Path(path.c_str()));
}

// A missing element or an index past its last item gives a null dataset, so a test can check for
// "no such item" with a plain truth test.
Dataset Item(const Dataset& d, uint32_t tag, UINT index = 0)
{
    const Ko::Dicom::Element element = d.GetElement(tag);
    return !!element && element.GetCount() > index ? element.GetItem(index) : Dataset(nullptr);
}

// A request is nested: the film session is the outer dataset, its film box is the first item of
// (2000,0500), and the image box is the first item of (2010,0510) inside that.
Dataset FilmBoxOf(const Dataset& session) { return Item(session, 0x20000500); }
Dataset ImageBoxOf(const Dataset& session) { return Item(FilmBoxOf(session), 0x20100510); }

// Keeps two results apart that matter on the wire: nullopt for an attribute that is not there, and
// an empty string for one sent without a value. Several values are joined by a backslash, as in
// STANDARD\1,1.
std::optional<std::string> Text(const Dataset& d, uint32_t tag)
{
    if (!d || !d.Contains(tag))
        return std::nullopt;
    return std::string(GetDicomString(d, tag, TRUE, "\\").GetString());
}

// Frame 0 as stored, rows top-down without padding.
std::vector<uint8_t> Pixels(const Dataset& item)
{
    const Ko::Bitmap frame = Ko::Dicom::Image(item).GetFrame(0);
    // An empty result makes the callers' size assertions fail before they index into it.
    if (!frame || !frame.GetPixels())
        return {};
    // Bits 12 to 15 of the format are taken as the channel count and the low byte as bits per
    // channel. Three channels of 8 bits give 3 bytes a pixel, so a 64 by 48 frame is 9216 bytes.
    const size_t bytesPerPixel = (frame.GetPixelFormat() >> 12 & 0xF) * ((frame.GetPixelFormat() & 0xFF) / 8);
    const size_t size = bytesPerPixel * frame.GetWidth() * frame.GetHeight();
    return std::vector<uint8_t>(frame.GetPixels(), frame.GetPixels() + size);
}

// The grey test image's value at column x, row y. Ramp(7, 5) is 33; larger sums wrap at 256, so
// Ramp(63, 47) is 299 - 256 = 43. A shift by one row or column changes the value.
uint8_t Ramp(int x, int y) { return static_cast<uint8_t>((x * 4 + y) & 0xFF); }

class PrintJob : public ::testing::Test {
protected:
    qm::test::TempFolder m_folder{"qm-print-job"};
};

TEST_F(PrintJob, SettingsBecomeTheRequestsTerms)
{
    // One image serves all the rows, so the differences between requests come from the printer
    // definition.
    const Dataset image = SourceImage(m_folder, "grey");
    ASSERT_TRUE(!!image);
    enum Level { Session, Film, Box };
    // Each row changes one or two settings of a default printer and names the attribute to look
    // at. A sent value of nullopt means the attribute must be absent, and "" that it must be there
    // but empty: BIN_20 is sent empty, while SHELF falls back to BIN_1. The sizes in the last rows
    // are millimetres of film width: 25.4 / 0.5 = 50.8 rounds to 51 pixels per inch, and 64 / 51 *
    // 25.4 = 31.8745; fitted, 64 / 8.5 = 7.5 rounds to 8, and 64 / 8 * 25.4 = 203.2.
    struct Case {
        std::function<void(CKoDicomPrintServerEntry&)> set;
        Level level;
        uint32_t tag;
        std::optional<std::string> sent;
    } const cases[] = {
        {[](auto& p) { p.m_priority = "HIGH"; }, Session, 0x20000020, "HIGH"},
        {[](auto& p) { p.m_priority = "MED"; }, Session, 0x20000020, "MED"},
        {[](auto& p) { p.m_priority = "low"; }, Session, 0x20000020, "LOW"},
        {[](auto& p) { p.m_priority = kDoNotSpecify; }, Session, 0x20000020, std::nullopt},
        {[](auto& p) { p.m_destination = "BIN_3"; }, Session, 0x20000040, "BIN_3"},
        {[](auto& p) { p.m_destination = "BIN_0"; }, Session, 0x20000040, "BIN_1"},
        {[](auto& p) { p.m_destination = "SHELF"; }, Session, 0x20000040, "BIN_1"},
        {[](auto& p) { p.m_destination = "BIN_20"; }, Session, 0x20000040, ""},
        {[](auto& p) { p.m_destination = "PROCESSOR"; }, Session, 0x20000040, "PROCESSOR"},
        {[](auto& p) { p.m_medium = "clear film"; }, Session, 0x20000030, "CLEAR FILM"},
        {[](auto& p) { p.m_medium = "VELLUM"; }, Session, 0x20000030, "PAPER"},
        {[](auto& p) { p.m_copies = 3; }, Session, 0x20000010, "3"},
        {[](auto&) {}, Session, 0x20000050, kFilmSessionLabel},
        {[](auto&) {}, Session, 0x213000A0, std::nullopt},
        {[](auto& p) { p.m_filmSize = "18CMX24CM"; }, Film, 0x20100050, "8_5INX11IN"},
        {[](auto& p) { p.m_filmSize = "14inx17in"; }, Film, 0x20100050, "14INX17IN"},
        {[](auto& p) { p.m_filmSize = kDoNotSpecify; }, Film, 0x20100050, std::nullopt},
        {[](auto& p) { p.m_displayFormat = kDoNotSpecify; }, Film, 0x20100010, "STANDARD\\1,1"},
        {[](auto& p) { p.m_displayFormat = "slide"; }, Film, 0x20100010, "SLIDE\\1,1"},
        {[](auto& p) { p.m_orientation = "landscape"; }, Film, 0x20100040, "LANDSCAPE"},
        {[](auto& p) { p.m_orientation = "SIDEWAYS"; }, Film, 0x20100040, "PORTRAIT"},
        {[](auto& p) { p.m_borderDensity = ""; p.m_borderDensityValue = 150; }, Film, 0x20100100, "150"},
        {[](auto& p) { p.m_borderDensity = ""; p.m_borderDensityValue = -1; }, Film, 0x20100100, std::nullopt},
        {[](auto& p) { p.m_borderDensity = ""; p.m_borderDensityValue = 500; }, Film, 0x20100100, ""},
        {[](auto& p) { p.m_emptyImageDensity = "white"; }, Film, 0x20100110, "WHITE"},
        {[](auto& p) { p.m_minimumDensity = 20; }, Film, 0x20100120, "20"},
        {[](auto& p) { p.m_minimumDensity = -1; }, Film, 0x20100120, std::nullopt},
        {[](auto& p) { p.m_maximumDensity = 0; }, Film, 0x20100130, "0"},
        {[](auto& p) { p.m_trim = "yes"; }, Film, 0x20100140, "NO"},
        {[](auto& p) { p.m_resolution = "high"; }, Film, 0x20200050, "HIGH"},
        {[](auto&) {}, Film, 0x20200050, std::nullopt},
        {[](auto& p) { p.m_configurationInformation = ""; }, Film, 0x20100150, std::nullopt},
        {[](auto& p) { p.m_smoothing = "MEDIUM"; }, Film, 0x20100080, std::nullopt},
        {[](auto& p) { p.m_decimateCrop = kAutoDecimate; }, Box, 0x20200040, "DECIMATE"},
        {[](auto& p) { p.m_decimateCrop = kAutoZoomToFit; }, Box, 0x20200040, "DECIMATE"},
        {[](auto& p) { p.m_decimateCrop = "crop"; }, Box, 0x20200040, "CROP"},
        {[](auto&) {}, Box, 0x20200040, std::nullopt},
        {[](auto& p) { p.m_polarity = "Reverse"; }, Box, 0x20200020, "REVERSE"},
        {[](auto& p) { p.m_magnification = "CUBIC"; }, Box, 0x20100060, "CUBIC"},
        {[](auto&) {}, Box, 0x20200010, "1"},
        // 64 pixels at 0.5 mm, the resolution rounded to 51 pixels per inch.
        {[](auto&) {}, Box, 0x20200030, "31.8745"},
        // Fitted to the 8.5 x 11 inch portrait film: 8 pixels per inch fill
        // its width; a smaller image is not decimated to fit.
        {[](auto& p) { p.m_decimateCrop = kAutoZoomToFit; p.m_orientation = "PORTRAIT"; }, Box, 0x20200030, "203.2"},
        {[](auto& p) { p.m_decimateCrop = kAutoDecimate; p.m_orientation = "PORTRAIT"; }, Box, 0x20200030, "31.8745"},
    };
    // Names the failing table row in the messages, counted from 0.
    int row = 0;
    for (const Case& c : cases) {
        // A fresh definition for each row, so no setting carries over from the row before.
        CKoDicomPrintServerEntry printer;
        c.set(printer);
        const Dataset request = DicomPrintImages(&printer, image, nullptr);
        // Picks the dataset the attribute belongs to: the request itself, its film box or its
        // image box.
        const Dataset at = c.level == Session ? request : c.level == Film ? FilmBoxOf(request) : ImageBoxOf(request);
        ASSERT_TRUE(!!at) << "row " << row;
        // Does not end the test, so one run shows all the rows that differ. Comparing optionals
        // also catches an attribute that was sent empty where it should be absent.
        EXPECT_EQ(Text(at, c.tag), c.sent) << "row " << row;
        ++row;
    }
}

TEST_F(PrintJob, PatientStudyAndAnnotationItems)
{
    const Dataset image = SourceImage(m_folder, "grey");
    CKoDicomPrintServerEntry printer;
    // Adds the study item (2130,00A0) to the film session; a default definition sends none, as the
    // settings table above checks.
    printer.m_patientInFilmSession = 1;
    printer.m_annotationObject = 1;
    printer.m_annotationPosition = 2;
    const Dataset request = DicomPrintImages(&printer, image, nullptr);
    const Dataset study = Item(request, 0x213000A0);
    EXPECT_EQ(Text(study, 0x00100010), "Doe^Jane");
    EXPECT_EQ(Text(study, 0x00080050), "ACC9");
    EXPECT_EQ(Text(study, 0x00200011), "3");
    // The series number is passed on, but the image's own instance number is not.
    EXPECT_EQ(Text(study, 0x00200013), std::nullopt);
    const Dataset annotation = Item(FilmBoxOf(request), 0x20100520);
    EXPECT_EQ(Text(annotation, 0x20300010), "2");
    const std::optional<std::string> text = Text(annotation, 0x20300020);
    ASSERT_TRUE(text);
    // The start and the end of the line are compared; what stands between the patient ID and the
    // sex is left open.
    EXPECT_EQ(text->rfind("Doe^Jane, PID-7, ", 0), 0u) << *text;
    EXPECT_EQ(text->substr(text->size() - 3), ", F") << *text;

    // Position 0 drops the annotation item even though m_annotationObject is still set.
    printer.m_annotationPosition = 0;
    EXPECT_FALSE(Item(FilmBoxOf(DicomPrintImages(&printer, image, nullptr)), 0x20100520));
}

TEST_F(PrintJob, NullInputsGiveOnlyTheEmptyFilmBoxSequence)
{
    CKoDicomPrintServerEntry printer;
    // A null printer and a null image are tried in turn; both give a request that can be read but
    // holds nothing to print.
    for (const Dataset& request : {DicomPrintImages(nullptr, SourceImage(m_folder, "grey"), nullptr),
                                   DicomPrintImages(&printer, Dataset(nullptr), nullptr)}) {
        ASSERT_TRUE(!!request);
        // GetCount on the dataset counts its elements, and on the element below its items: one
        // element, no items.
        EXPECT_EQ(request.GetCount(), 1u);
        ASSERT_TRUE(request.Contains(0x20000500));
        EXPECT_EQ(request.GetElement(0x20000500).GetCount(), 0u);
    }
    // An image without pixels: the image box is sent without an image item.
    Dataset noPixels;
    // This dataset is not null, so the request is built in full down to the image box.
    SetDicomString(noPixels, 0x00100010, "Nobody", TRUE);
    const Dataset request = DicomPrintImages(&printer, noPixels, nullptr);
    const Dataset box = ImageBoxOf(request);
    ASSERT_TRUE(!!box);
    // Neither the grey sequence (2020,0110) nor the colour sequence (2020,0111) gets an item.
    EXPECT_EQ(box.GetElement(0x20200110).GetCount(), 0u);
    EXPECT_EQ(box.GetElement(0x20200111).GetCount(), 0u);
}

// The film takes the printer's kind: grey and colour images to a printer
// of both go as they are; to a grey printer a colour image goes as its
// grey, to a colour printer a grey image as RGB.
TEST_F(PrintJob, ImagesGoIntoTheSequenceOfThePrintersKind)
{
    using Entry = CKoDicomPrintServerEntry;
    // greyFilm tells which of the two image sequences must carry the picture, and with it the
    // expected number of channels.
    struct Case {
        const char* name;
        uint32_t kinds;
        const char* image;
        bool greyFilm;
    };
    // The kinds are bit flags, so a printer may have both, one or none. With none set, a colour
    // image is treated as for a grey printer.
    const Case cases[] = {
        {"grey to both", Entry::Grayscale | Entry::Color, "grey", true},
        {"colour to both", Entry::Grayscale | Entry::Color, "colour", false},
        {"colour to grey", Entry::Grayscale, "colour", true},
        {"colour to a printer of no kind (shown as grey)", 0, "colour", true},
        {"grey to grey", Entry::Grayscale, "grey", true},
        {"grey to colour", Entry::Color, "grey", false},
        {"colour to colour", Entry::Color, "colour", false},
    };
    for (const Case& c : cases) {
        CKoDicomPrintServerEntry printer;
        printer.m_printableTypes = c.kinds;
        const Dataset box = ImageBoxOf(DicomPrintImages(&printer, SourceImage(m_folder, c.image), nullptr));
        // One sequence holds the single item and the other is empty. These are assertions because
        // the item read next would otherwise be null.
        ASSERT_EQ(box.GetElement(0x20200110).GetCount(), c.greyFilm ? 1u : 0u) << c.name;
        ASSERT_EQ(box.GetElement(0x20200111).GetCount(), c.greyFilm ? 0u : 1u) << c.name;
        const Dataset item = Item(box, c.greyFilm ? 0x20200110 : 0x20200111);
        EXPECT_EQ(Text(item, 0x00280004), c.greyFilm ? "MONOCHROME2" : "RGB") << c.name;
        EXPECT_EQ(Text(item, 0x00280002), c.greyFilm ? "1" : "3") << c.name;
        EXPECT_EQ(Text(item, 0x00280010), std::to_string(kHeight)) << c.name;
        EXPECT_EQ(Text(item, 0x00280100), "8") << c.name;
        const std::vector<uint8_t> pixels = Pixels(item);
        // 64 * 48 is 3072 bytes for grey and 9216 for RGB; the check also guards the indexing
        // below.
        ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight * (c.greyFilm ? 1 : 3))) << c.name;
        // The sample is row 5, column 7: pixel 5 * 64 + 7 = 327, which is byte 327 in grey and
        // byte 981 in RGB.
        const size_t at = size_t(5 * kWidth + 7) * (c.greyFilm ? 1 : 3);
        if (std::string(c.image) == "grey") {
            // A grey image sent as RGB repeats its value, here 33, in all three channels.
            for (size_t channel = 0; channel < (c.greyFilm ? 1u : 3u); ++channel)
                EXPECT_EQ(pixels[at + channel], Ramp(7, 5)) << c.name;
        } else if (!c.greyFilm) {
            // The three bytes are read in the order red, green, blue, so swapped channels would
            // show up as 128 in front.
            EXPECT_EQ(pixels[at], 28) << c.name;
            EXPECT_EQ(pixels[at + 1], 25) << c.name;
            EXPECT_EQ(pixels[at + 2], 128) << c.name;
        } else {
            // (28, 25, 128) as grey: its luminance, between the channels.
            EXPECT_GT(pixels[at], 25) << c.name;
            // With the usual weights, 0.299 * 28 + 0.587 * 25 + 0.114 * 128 is about 38. The limit
            // also rules out a plain average, which would be 181 / 3, about 60.
            EXPECT_LT(pixels[at], 60) << c.name;
        }
    }
}

// The band of patient text: its height, its edge and that the picture is
// kept whole beside it; over the picture no band is added.
TEST_F(PrintJob, PatientTextBandByPixels)
{
    const Dataset image = SourceImage(m_folder, "grey");
    struct Case {
        // The rows cover a band above the picture, one below it, one in black on white, and text
        // drawn over the picture.
        uint32_t top, overlay, whiteOnBlack;
    } const cases[] = {{1, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 1, 1}};
    for (const Case& c : cases) {
        CKoDicomPrintServerEntry printer;
        printer.m_patientTextOnImage = 1;
        printer.m_informationAmount = 1;
        // Over the picture the text is kept small, so that four lines stay clear of the top rows
        // checked below. Beside the picture, 24 points at 51 pixels per inch make 24 * 51 / 72 =
        // 17 pixels.
        printer.m_textSize = c.overlay ? 8 : 24;
        printer.m_textAtTop = c.top;
        printer.m_textOverlay = c.overlay;
        printer.m_whiteOnBlack = c.whiteOnBlack;
        const Dataset item = Item(ImageBoxOf(DicomPrintImages(&printer, image, nullptr)), 0x20200110);
        ASSERT_TRUE(!!item);
        // A missing attribute becomes "0", so the checks below fail with a message instead of
        // std::stoi throwing.
        const int rows = std::stoi(Text(item, 0x00280010).value_or("0"));
        const int columns = std::stoi(Text(item, 0x00280011).value_or("0"));
        // The band adds rows; the width stays that of the picture, so kWidth can be used as the
        // row length throughout.
        ASSERT_EQ(columns, kWidth);
        const std::vector<uint8_t> pixels = Pixels(item);
        // Guards the direct indexing in the rest of the loop.
        ASSERT_EQ(pixels.size(), size_t(rows * columns));
        if (c.overlay) {
            // Text over the picture must not make the image taller.
            EXPECT_EQ(rows, kHeight);
            // Text drawn over the bottom rows; the top rows untouched.
            EXPECT_EQ(pixels[1 * kWidth + 30], Ramp(30, 1));
            // Counts the pixels in the lower half that no longer match the ramp. The exact shapes
            // depend on the font, so a minimum is asked for and not a pattern.
            int changed = 0;
            for (int y = kHeight / 2; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    changed += pixels[y * kWidth + x] != Ramp(x, y);
            EXPECT_GT(changed, 20);
            continue;
        }
        // Four lines of 24 points at the image's 51 pixels per inch (a 17
        // pixel font), plus 20 rows of padding.
        const int band = rows - kHeight;
        // The limits are 52 and 156 rows. Four lines of the 17 pixel font with the padding would
        // be 20 + 4 * 17 = 88; the room of about half to twice the font size allows for different
        // line heights.
        EXPECT_GE(band, 20 + 4 * 8) << "top " << c.top;
        EXPECT_LE(band, 20 + 4 * 34) << "top " << c.top;
        // With the text at the top the picture starts below the band; otherwise it starts at row 0
        // and the band follows at row 48.
        const int pictureTop = c.top ? band : 0;
        const int bandTop = c.top ? 0 : kHeight;
        // Nine points, with the four corners among them, show that the picture was neither cut nor
        // moved nor scaled.
        for (int y : {0, kHeight / 2, kHeight - 1})
            for (int x : {0, 31, 63})
                EXPECT_EQ(pixels[(pictureTop + y) * kWidth + x], Ramp(x, y)) << x << "," << y;
        // White on black means a black background, value 0; the other way round it is 255.
        const uint8_t background = c.whiteOnBlack ? 0 : 255;
        const uint8_t ink = c.whiteOnBlack ? 255 : 0;
        int backgroundCount = 0, inkCount = 0;
        for (int y = bandTop; y < bandTop + band; ++y)
            for (int x = 0; x < kWidth; ++x) {
                backgroundCount += pixels[y * kWidth + x] == background;
                // Anything that is not background counts as ink, so the grey edges of smoothed
                // letters are included.
                inkCount += pixels[y * kWidth + x] != background;
            }
        // Text covers less of the band than its background does; swapped colours would turn this
        // round.
        EXPECT_GT(backgroundCount, inkCount) << "top " << c.top;
        // Shows that something was drawn, since an empty band would pass the comparison above.
        EXPECT_GT(inkCount, 10) << "top " << c.top;
        (void)ink;
        // The band's first rows are padding.
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(pixels[(bandTop + 2) * kWidth + x], background) << x;
    }
}

TEST(PrintTerms, TextBlocksAndCodes)
{
    Dataset image;
    // A name made of nothing but the component separator counts as not specified, the same as the
    // patient ID that is missing altogether.
    SetDicomString(image, 0x00100010, "^", TRUE);
    SetDicomString(image, 0x00100030, "19991231", TRUE);
    CString first, second;
    // Amount 2 fills both blocks. The birth date is rewritten from 19991231 to 1999/12/31.
    ASSERT_TRUE(BuildPatientTextBlocks(image, 2, first, second));
    EXPECT_STREQ(first, "Patient Name: <Not Specified>\nPatient ID: <Not Specified>\nPatient DOB: 1999/12/31\n"
                        "Patient Gender: <Not Specified>");
    EXPECT_NE(std::string(second.GetString()).find("Study ID: <Not Specified>\n"), std::string::npos) << second;
    EXPECT_NE(std::string(second.GetString()).find("Study Date: <Not Specified>"), std::string::npos) << second;
    // The same strings are used again, so this also shows that the second block is cleared and
    // does not keep the text from the call before.
    ASSERT_TRUE(BuildPatientTextBlocks(image, 0, first, second));
    EXPECT_STREQ(second, "");
    // An amount beyond the known ones is refused with FALSE.
    EXPECT_FALSE(BuildPatientTextBlocks(image, 3, first, second));

    // The codes are tried at the end of a range: 0x30012 is still BIN_17, while the next code
    // gives an empty text and not a neighbouring term. The pair 0xB0192 and 0xB0193 does the same
    // for 400.
    EXPECT_STREQ(PrintTermToText(0x30012), "BIN_17");
    EXPECT_STREQ(PrintTermToText(0x30013), "");
    EXPECT_STREQ(PrintTermToText(0xB0192), "400");
    EXPECT_STREQ(PrintTermToText(0xB0193), "");
    EXPECT_STREQ(PrintTermToText(0x6000B), "A3");
    // An unknown kind of term gives code 0, whatever the text is.
    EXPECT_EQ(PrintTextToTerm("anything", 99), 0u);
    // The way back from text to code ignores letter case and meets the code checked above.
    EXPECT_EQ(PrintTextToTerm("bin_17", kPrintDestination), 0x30012u);
}

// The whole job through DicomPrint against dcmprscp.
class PrintToPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked first, so nothing is prepared when the tools are not installed.
        QM_REQUIRE_PEER(qm::test::HavePeer("dcmprscp") && qm::test::HavePeer("dcmdump"), "DCMTK's dcmprscp and dcmdump");
        // The configuration written by StartPrinter names both folders, so they are made before
        // dcmprscp is started.
        fs::create_directories(m_folder.path() / "db");
        fs::create_directories(m_folder.path() / "spool");
    }

    // Starts dcmprscp on a port chosen by StartListener, which is handed back through port. The
    // caller keeps the returned process for as long as it needs the printer.
    std::unique_ptr<qm::test::PeerProcess> StartPrinter(int& port)
    {
        return client_test::StartListener(
            [&](int p) {
                // The file is written inside the callback because it has to contain the port,
                // which is known only here.
                const fs::path config = m_folder.path() / "dcmpstat.cfg";
                // The stream is a temporary that closes at the end of this statement, so the file
                // is complete before dcmprscp reads it. Film sizes, media and destinations used by
                // the tests are listed here; a new test value may need an entry as well.
                std::ofstream(config) << "[[GENERAL]]\n[PRINT]\nDirectory = " << (m_folder.path() / "spool").string()
                                      << "\nDetailedLog = false\nBinaryLog = false\n[DATABASE]\nDirectory = "
                                      << (m_folder.path() / "db").string()
                                      << "\n[[COMMUNICATION]]\n[QMPRINTER]\nAetitle = QMPRINT\n"
                                         "Description = test printer\nHostname = localhost\nPort = "
                                      << p
                                      << "\nType = LOCALPRINTER\nDisplayFormat = 1,1\n"
                                         "FilmSizeID = 8INX10IN\\8_5INX11IN\\14INX17IN\n"
                                         "MagnificationType = REPLICATE\\NONE\nMediumType = PAPER\\CLEAR FILM\\BLUE FILM\n"
                                         "FilmDestination = MAGAZINE\\PROCESSOR\\BIN_3\nMaxDensity = 320\nMinDensity = 20\n"
                                         "MaxPDU = 32768\nImplicitOnly = false\nDisableNewVRs = false\n"
                                         "Supports12Bit = true\nSupportsPresentationLUT = false\n"
                                         "PresentationLUTinFilmSession = false\nPresentationLUTMatchRequired = false\n"
                                         "OmitSOPClassUIDFromCreateResponse = false\n"
                                         "SupportsTrim = true\nSupportsImageSize = true\n"
                                         "SupportsDecimateCrop = true\n";
                // The name after -p must match the section QMPRINTER in the configuration. With +d
                // the printer prints the messages it exchanges, which the first test searches for
                // the film session's attributes.
                return std::vector<std::string>{"dcmprscp", "+d", "-c", config.string(), "-p", "QMPRINTER"};
            },
            port, m_folder.path().c_str());
    }

    // Holds the configuration, the printer's folders, the source image and the client's log.
    qm::test::TempFolder m_folder{"qm-print-peer"};
};

TEST_F(PrintToPeer, AGreyImagePrintsWithItsFilmSettings)
{
    int port = 0;
    auto peer = StartPrinter(port);
    ASSERT_TRUE(peer);
    CKoDicomPrintServerEntry printer;
    // Assigns just the server part of the definition: address, port and titles. The print settings
    // keep their defaults until they are set below.
    static_cast<CKoDicomServerEntry&>(printer) = client_test::ServerAt(port, "QMPRINT", "QMTEST");
    printer.m_serverType = CKoDicomServerEntry::Printer;
    printer.m_copies = 2;
    printer.m_medium = "CLEAR FILM";
    printer.m_destination = "BIN_3";
    // This size is sent as 8_5INX11IN, as the settings table shows, and that is the size looked
    // for in the stored print.
    printer.m_filmSize = "18CMX24CM";
    printer.m_orientation = "PORTRAIT";
    printer.m_priority = "HIGH";
    printer.m_borderDensity = "";
    printer.m_emptyImageDensity = "";
    const Dataset request = DicomPrintImages(&printer, SourceImage(m_folder, "grey"), nullptr);
    Dataset reply;
    CKoDicomLogging log;
    log.SetTimestamps(FALSE);
    log.OpenFile(m_folder.path().c_str(), "print.log");
    // The result is 1 when the whole job went through.
    const int result = DicomPrint(&printer, request, reply, &log, nullptr, 0);
    // Closed before it may be read below, so that all its lines are in the file.
    log.Close();
    if (result != 1) {
        // Gives the printer half a second to finish its own output before that is added to the
        // message.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::ifstream logged(m_folder / "print.log");
        ADD_FAILURE() << std::string(std::istreambuf_iterator<char>(logged), {}) << "\n" << peer->Output();
    }
    ASSERT_EQ(result, 1) << OSPLastError.GetString();
    // The printer's UIDs came back into the request.
    EXPECT_EQ(Text(request, 0x00080016), "1.2.840.10008.5.1.1.1");
    // The SOP class of a grey image box, which shows that the image went as a grey one.
    EXPECT_EQ(Text(ImageBoxOf(request), 0x00080016), "1.2.840.10008.5.1.1.4");

    // Two files are looked for: the stored print, kept as its dump, and the hardcopy image, kept
    // as its path because its pixels are extracted later.
    std::string storedPrint;
    fs::path hardcopy;
    // The files may appear some time after the reply. Up to 100 passes with 100 ms between them
    // wait about ten seconds, and the loop ends as soon as both are found.
    for (int attempt = 0; attempt < 100 && (storedPrint.empty() || hardcopy.empty()); ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& entry : fs::directory_iterator(m_folder.path() / "db")) {
            if (!entry.is_regular_file() || entry.path().extension() != ".dcm")
                continue;
            // With -Un the dump shows UIDs as numbers and not as names, which the searches below
            // rely on. A file that cannot be read yet matches neither and is tried again in the
            // next pass.
            const auto dumped = qm::test::RunCommand({"dcmdump", "-q", "-Un", entry.path().string()});
            // The SOP class tells the files apart: ending in 1.27 it is a stored print, in 1.29 a
            // grey hardcopy image.
            if (dumped.output.find("(0008,0016) UI [1.2.840.10008.5.1.1.27]") != std::string::npos)
                storedPrint = dumped.output;
            else if (dumped.output.find("(0008,0016) UI [1.2.840.10008.5.1.1.29]") != std::string::npos)
                hardcopy = entry.path();
        }
    }
    ASSERT_FALSE(storedPrint.empty()) << peer->Output();
    // The stored print keeps the film box; the film session's attributes are
    // read from the printer's own dump of the film session it created.
    for (const char* expected : {"(2010,0010) ST [STANDARD\\1,1]", "(2010,0050) CS [8_5INX11IN]",
                                 "(2010,0040) CS [PORTRAIT]", "(2010,0140) CS [YES]"})
        EXPECT_NE(storedPrint.find(expected), std::string::npos) << expected << "\n" << storedPrint;
    // Film session attributes such as copies, medium and priority are searched in the printer's
    // own output.
    const std::string conversation = peer->Output();
    for (const char* expected : {"(2000,0050) LO [Orvane DICOM Print]", "(2000,0010) IS [2]",
                                 "(2000,0030) CS [CLEAR FILM]", "(2000,0040) CS [BIN_3]", "(2000,0020) CS [HIGH]"})
        EXPECT_NE(conversation.find(expected), std::string::npos) << expected;
    ASSERT_FALSE(hardcopy.empty()) << peer->Output();
    const fs::path scratch = m_folder.path() / "px";
    // dcmdump writes the raw pixel file into this folder, so it has to exist first.
    fs::create_directories(scratch);
    const auto dumped = qm::test::RunCommand({"dcmdump", "-q", "+W", scratch.string(), hardcopy.string()});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.output;
    // With +W the pixel data goes to a file named after the image, followed by .0.raw.
    std::ifstream raw(scratch / (hardcopy.filename().string() + ".0.raw"), std::ios::binary);
    const std::vector<uint8_t> kept((std::istreambuf_iterator<char>(raw)), {});
    // 3072 bytes mean one 8-bit channel at the original size. A raw file that is missing gives 0
    // bytes and stops here, before the indexing.
    ASSERT_EQ(kept.size(), size_t(kWidth * kHeight));
    // Steps of 7 rows and 9 columns give 7 * 8 = 56 points across the image, each of which must
    // have its original grey value.
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 9)
            EXPECT_EQ(kept[y * kWidth + x], Ramp(x, y)) << x << "," << y;
}

// A 24-bit page to a printer of grey films (the definition's default kind):
// dcmprscp, which offers grey print management only, prints it as a
// MONOCHROME2 grey image box.
TEST_F(PrintToPeer, AColourPageToAGreyPrinterPrintsAsGrey)
{
    int port = 0;
    auto peer = StartPrinter(port);
    ASSERT_TRUE(peer);
    CKoDicomPrintServerEntry printer;
    static_cast<CKoDicomServerEntry&>(printer) = client_test::ServerAt(port, "QMPRINT", "QMTEST");
    printer.m_serverType = CKoDicomServerEntry::Printer;
    // Set explicitly, because the test depends on a printer that takes no colour.
    printer.m_printableTypes = CKoDicomPrintServerEntry::Grayscale;
    printer.m_medium = "PAPER";
    printer.m_filmSize = "8INX10IN";
    printer.m_borderDensity = "";
    printer.m_emptyImageDensity = "";
    // The colour image is turned into grey here, while the request is built; DicomPrint then sends
    // a request that already holds a grey image box.
    const Dataset request = DicomPrintImages(&printer, SourceImage(m_folder, "colour"), nullptr);
    Dataset reply;
    CKoDicomLogging log;
    log.SetTimestamps(FALSE);
    log.OpenFile(m_folder.path().c_str(), "print.log");
    const int result = DicomPrint(&printer, request, reply, &log, nullptr, 0);
    log.Close();
    if (result != 1) {
        std::ifstream logged(m_folder / "print.log");
        ADD_FAILURE() << std::string(std::istreambuf_iterator<char>(logged), {}) << "\n" << peer->Output();
    }
    ASSERT_EQ(result, 1) << OSPLastError.GetString();
    // The same class as for the image that was grey from the start.
    EXPECT_EQ(Text(ImageBoxOf(request), 0x00080016), "1.2.840.10008.5.1.1.4");
    std::string hardcopy;
    // Waits for the hardcopy image alone, with the same limit of about ten seconds; the stored
    // print is not examined here.
    for (int attempt = 0; attempt < 100 && hardcopy.empty(); ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& entry : fs::directory_iterator(m_folder.path() / "db")) {
            if (!entry.is_regular_file() || entry.path().extension() != ".dcm")
                continue;
            const auto dumped = qm::test::RunCommand({"dcmdump", "-q", "-Un", entry.path().string()});
            if (dumped.output.find("(0008,0016) UI [1.2.840.10008.5.1.1.29]") != std::string::npos)
                hardcopy = dumped.output;
        }
    }
    ASSERT_FALSE(hardcopy.empty()) << peer->Output();
    // One channel at the source's 48 rows and 64 columns: the conversion changed the colour but
    // not the size.
    for (const char* expected : {"(0028,0004) CS [MONOCHROME2]", "(0028,0002) US 1", "(0028,0010) US 48",
                                 "(0028,0011) US 64"})
        EXPECT_NE(hardcopy.find(expected), std::string::npos) << expected << "\n" << hardcopy;
}

}  // namespace

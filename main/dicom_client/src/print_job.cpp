/*
 * Turns one image and the settings of a print server entry into the nested DICOM dataset of a
 * print job: a film session holding one film box, which holds one image box. DicomPrintImages
 * builds that tree from the outside in, and PutImage then renders the first frame, draws patient
 * text on it if asked and stores it as grey or colour pixels. Many settings reach the dataset
 * through PrintTextToTerm and PrintTermToText, which share one numbering of terms, so the two must
 * change together. The helpers write straight into the Dataset they are handed.
 */
#include "dicom_client/print_job.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Ko/DicomImage.h"
#include "dicom_adapters/bitmap_conversion.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/client_logging.h"
#include "dicom_client/print_server_entry.h"
#include "imaging/flips.h"
#include "imaging/image.h"
#include "imaging/image_text_overlay.h"

namespace {

using Ko::Dicom::Dataset;

namespace tag {
constexpr uint32_t PatientName = 0x00100010, PatientId = 0x00100020, BirthDate = 0x00100030, Sex = 0x00100040;
constexpr uint32_t StudyDate = 0x00080020, Accession = 0x00080050, Modality = 0x00080060, Referring = 0x00080090;
constexpr uint32_t StudyUid = 0x0020000D, StudyId = 0x00200010, SeriesNumber = 0x00200011;
constexpr uint32_t BitsStored = 0x00280101, WindowCenter = 0x00281050, WindowWidth = 0x00281051;
constexpr uint32_t Copies = 0x20000010, Priority = 0x20000020, Medium = 0x20000030, Destination = 0x20000040;
constexpr uint32_t SessionLabel = 0x20000050, FilmBoxes = 0x20000500, ProposedStudy = 0x213000A0;
constexpr uint32_t DisplayFormat = 0x20100010, Orientation = 0x20100040, FilmSize = 0x20100050;
constexpr uint32_t Magnification = 0x20100060, BorderDensity = 0x20100100, EmptyDensity = 0x20100110;
constexpr uint32_t MinDensity = 0x20100120, MaxDensity = 0x20100130, Trim = 0x20100140, Configuration = 0x20100150;
constexpr uint32_t ImageBoxes = 0x20100510, AnnotationBoxes = 0x20100520, Resolution = 0x20200050;
constexpr uint32_t AnnotationPosition = 0x20300010, TextString = 0x20300020;
constexpr uint32_t ImageBoxPosition = 0x20200010, Polarity = 0x20200020, ImageSize = 0x20200030;
constexpr uint32_t DecimateCrop = 0x20200040, GrayscaleImage = 0x20200110, ColorImage = 0x20200111;
}  // namespace tag

constexpr const char* kNotSpecified = "<Not Specified>";

CString Upper(const char* text)
{
    CString upper(text ? text : "");
    upper.MakeUpper();
    return upper;
}

bool Specified(const CString& setting) { return setting != kDoNotSpecify; }

void SetText(const Dataset& dataset, uint32_t tag, const char* text) { SetDicomString(dataset, tag, text, TRUE); }

// The term of a setting through its category, unless the setting says not
// to send the attribute.
void SetTerm(const Dataset& dataset, uint32_t tag, const CString& setting, int category)
{
    // The round trip through the code replaces the setting by a term of the table: "high" becomes
    // 0x10002 and then "HIGH", while a priority the table does not know becomes "MED".
    if (Specified(setting))
        SetText(dataset, tag, PrintTermToText(PrintTextToTerm(setting, category)));
}

// "<Not Specified>" for an empty text.
CString OrNotSpecified(const CString& text) { return text.IsEmpty() ? CString(kNotSpecified) : text; }

// Turns 19700131 into 1970/01/31. The characters are not checked to be digits, and those past the
// eighth are ignored. A shorter value gives the placeholder, which also keeps the offsets 4 and 6
// inside the text.
CString SlashedDate(const Dataset& image, uint32_t tag)
{
    const CString value = GetDicomString(image, tag);
    if (value.GetLength() < 8)
        return kNotSpecified;
    CString text;
    text.Format("%.4s/%.2s/%.2s", value.GetString(), value.GetString() + 4, value.GetString() + 6);
    return text;
}

// Density: a term, or the number in hundredths when the text is empty.
void SetDensity(const Dataset& filmBox, uint32_t tag, const CString& text, int32_t value)
{
    // A text wins over the number. It may itself be a number: "150" passes through the density
    // category and comes back as "150", while one above 400 comes back empty.
    if (!text.IsEmpty()) {
        SetText(filmBox, tag, PrintTermToText(PrintTextToTerm(text, kPrintDensity)));
        return;
    }
    if (value < 0)
        return;
    if (value > 400) {
        SetText(filmBox, tag, "");
        return;
    }
    CString number;
    number.Format("%d", value);
    SetText(filmBox, tag, number);
}

COIPImage* UprightImage(const Ko::Bitmap& bitmap)
{
    // The conversion keeps the bitmap's row order in the image's bottom-up
    // rows, which shows it upside down: text must be drawn on it upright.
    std::unique_ptr<COIPImage> stored(CreateImageFromBitmap(bitmap));
    if (!stored)
        return nullptr;
    // The flip yields a second image, which the caller owns and must delete; the unflipped one is
    // released on return.
    return OIPFlipVertical(stored.get(), nullptr);
}

// A failure on the way, be it no text for the chosen amount, an image that cannot be built or a
// rendering that gives nothing, returns the bitmap as it came in, so the film is printed without
// the text. On success the result may be taller than the input and in another pixel format;
// PutImage allows for both.
Ko::Bitmap DrawPatientText(const CKoDicomPrintServerEntry& printer, const Dataset& image, const Ko::Bitmap& bitmap)
{
    CString first, second;
    if (!BuildPatientTextBlocks(image, printer.m_informationAmount, first, second))
        return bitmap;
    std::unique_ptr<COIPImage> upright(UprightImage(bitmap));
    if (!upright)
        return bitmap;
    if (bitmap.GetDpiX() > 0 && bitmap.GetDpiY() > 0)
        upright->SetResolution(static_cast<LONG>(bitmap.GetDpiX() + 0.5), static_cast<LONG>(bitmap.GetDpiY() + 0.5));
    COIPTextOverlay overlay;
    overlay.font.lfWeight = printer.m_bold ? 800 : 400;
    overlay.pointSize = static_cast<int>(printer.m_textSize);
    overlay.referenceResolution = 600;
    overlay.overlay = printer.m_textOverlay ? TRUE : FALSE;
    if (printer.m_whiteOnBlack) {
        overlay.textColor = 0xFFFFFF;
        overlay.backgroundColor = 0x000000;
    }
    if (printer.m_textAtTop) {
        overlay.topFirst = first;
        overlay.topSecond = second;
    } else {
        overlay.bottomFirst = first;
        overlay.bottomSecond = second;
    }
    std::unique_ptr<COIPImage> drawn(overlay.Render(upright.get(), 0));
    if (!drawn)
        return bitmap;
    Ko::Bitmap result = CreateBitmapFromImage(drawn.get(), TRUE);
    if (!result)
        return bitmap;
    // Grey images stay grey; the conversion gives colour ones as RGB.
    return result;
}

// The automatic decimate settings also fit the image to the film: the
// resolution at which the image fills the film in its tighter dimension
// ("<AUTO DECIMATE>" only when the image is larger than the film). It takes
// effect through Requested Image Size: printers refuse a pixel spacing in
// the image item. Unchanged when the film size or a resolution is unknown.
void FitToFilm(const CKoDicomPrintServerEntry& printer, UINT width, UINT height, long& dpiX, long& dpiY)
{
    const bool zoom = printer.m_decimateCrop == kAutoZoomToFit;
    if (!zoom && printer.m_decimateCrop != kAutoDecimate)
        return;
    double filmWidth = 0, filmHeight = 0;
    if (!printer.GetFilmSizeInches(filmWidth, filmHeight) || dpiX <= 0 || dpiY <= 0 || width == 0 || height == 0)
        return;
    if (printer.m_orientation == "LANDSCAPE")
        std::swap(filmWidth, filmHeight);
    const double imageWidth = static_cast<double>(width) / dpiX;
    const double imageHeight = static_cast<double>(height) / dpiY;
    if (!zoom && imageWidth <= filmWidth && imageHeight <= filmHeight)
        return;
    // The smaller ratio fills the tighter side and keeps the other within the film. An image of
    // 2000 by 2500 pixels at 100 dpi is 20 by 25 inches; on a 14 by 17 film the ratios are 0.7 and
    // 0.68, so the factor is 0.68 and 100 dpi becomes 147. One factor for both directions keeps
    // the shape of the pixels, apart from rounding.
    const double factor = std::min(filmWidth / imageWidth, filmHeight / imageHeight);
    // Written as a negation so that a factor that is not a number is turned away along with zero,
    // before anything is divided by it.
    if (!(factor > 0))
        return;
    const long fittedX = std::lround(dpiX / factor);
    const long fittedY = std::lround(dpiY / factor);
    // Both values change together or not at all. A very large factor could round one to 0, and
    // PutImage divides by the horizontal one.
    if (fittedX > 0 && fittedY > 0) {
        dpiX = fittedX;
        dpiY = fittedY;
    }
}

// The image item carries the image pixel module only: the encoder's
// transfer syntax, spacing and presentation LUT shape are refused there.
void KeepImagePixelModule(const Dataset& item, long dpiX, long dpiY)
{
    // PutImage calls this after SetFrame, so that it strips what creating and encoding the image
    // put into the item; called earlier, there would be nothing to strip yet.
    for (uint32_t t : {0x00020010u, 0x00181164u, 0x00280030u, 0x20500020u})
        item.Remove(t);
    // Pixel Aspect Ratio is vertical size to horizontal size, and a pixel's size is the inverse of
    // its resolution, hence X first: 200 by 100 dpi means pixels twice as high as wide and gives
    // "200\100".
    CString aspect("1\\1");
    if (dpiX > 0 && dpiY > 0 && dpiX != dpiY)
        aspect.Format("%ld\\%ld", dpiX, dpiY);
    SetDicomStringList(item, 0x00280034, aspect, TRUE, "\\");
}

// Stores the first frame in the image box, together with its requested printed width. The order of
// the steps matters: the pixel format is settled before the text is drawn, the text is drawn
// before the item is created because it can change the size, and the pixels are in place before
// KeepImagePixelModule removes elements. FALSE means the picture was not stored; DicomPrintImages
// returns the session in either case.
BOOL PutImage(const CKoDicomPrintServerEntry& printer, const Dataset& image, const Dataset& imageBox)
{
    const Ko::Dicom::Image source(image);
    if (!source || source.GetFrameCount() == 0)
        return FALSE;
    // The film takes the printer's kind: a printer of grey films only is sent
    // a colour image (a 24-bit page, a photograph) as its grey, one of colour
    // films only a grey image as colour; a printer of both, the image's own.
    // A grey printer refuses the colour print class and the whole job with it.
    const bool greyImage = (source.GetPixelFormat() & 0xF000) == 0x1000;
    const uint32_t kinds = printer.m_printableTypes & (CKoDicomPrintServerEntry::Grayscale |
                                                       CKoDicomPrintServerEntry::Color);
    // With neither kind set the film is grey. The image's own format decides just when both are
    // set.
    const bool grey = kinds == CKoDicomPrintServerEntry::Color ? false
                      : kinds == CKoDicomPrintServerEntry::Grayscale || kinds == 0 ? true
                                                                                   : greyImage;
    const Ko::Dicom::PresentationState state = source.CreatePresentationState();
    Ko::Bitmap bitmap = source.GetFrame(0, state, NeedsGrayscaleRendering(image) ? 4u : 31u);
    if (!bitmap)
        bitmap = source.GetFrame(0);
    if (!bitmap)
        return FALSE;
    // A film printer takes 8-bit grey or 24-bit colour samples.
    const Ko::PixelFormat wanted = grey ? Ko::Gray8 : Ko::Rgb24;
    if (bitmap.GetPixelFormat() != wanted)
        bitmap = bitmap.Convert(wanted);
    if (!bitmap)
        return FALSE;
    if (printer.m_patientTextOnImage) {
        bitmap = DrawPatientText(printer, image, bitmap);
        if (bitmap.GetPixelFormat() != wanted)
            bitmap = bitmap.Convert(wanted);
        if (!bitmap)
            return FALSE;
    }
    const Dataset item = AddSequenceItem(imageBox, grey ? tag::GrayscaleImage : tag::ColorImage);
    if (!item)
        return FALSE;
    // The item takes the stored bitmap's size: a band of patient text makes
    // it taller than the source.
    Ko::Dicom::Image itemImage;
    // 72 dpi stands in for a missing resolution when the image is created. It does not reach the
    // requested size, which is left out when GetPixelSpacing finds no spacing.
    const double dpiX = source.GetDpiX() > 0 ? source.GetDpiX() : 72.0;
    const double dpiY = source.GetDpiY() > 0 ? source.GetDpiY() : 72.0;
    if (FAILED(item->CreateImage(static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()), wanted,
                                 dpiX, dpiY, itemImage.ReleaseAndGetAddressOf())) ||
        !itemImage)
        return FALSE;
    if (!itemImage.SetFrame(0, bitmap))
        return FALSE;
    long ppiX = 0, ppiY = 0;
    const BOOL spaced = GetPixelSpacing(image, ppiX, ppiY);
    // Called with the image's own resolution, before FitToFilm can alter it, so the aspect ratio
    // describes the source pixels.
    KeepImagePixelModule(item, ppiX, ppiY);
    if (spaced && ppiX > 0 && bitmap.GetWidth() != 0) {
        FitToFilm(printer, bitmap.GetWidth(), bitmap.GetHeight(), ppiX, ppiY);
        // Printed width in millimetres: 2000 pixels at 147 dpi are about 13.6 inches and are sent
        // as "345.578". Six significant digits keep the text within the 16 characters of a DICOM
        // decimal string. The height is not sent, as it follows from the aspect ratio.
        const float size = static_cast<float>(bitmap.GetWidth()) / static_cast<float>(ppiX) * 25.4f;
        CString text;
        text.Format("%.6g", static_cast<double>(size));
        SetText(imageBox, tag::ImageSize, text);
    }
    return TRUE;
}

}  // namespace

// The upper 16 bits of the code choose the table and the lower 16 the row. The order of each table
// fixes the codes PrintTextToTerm must give, so a term moved or inserted here has to move there as
// well. An unknown category or a row past the end gives an empty text.
CString PrintTermToText(uint32_t code)
{
    static const char* const kPriority[] = {"LOW", "MED", "HIGH"};
    static const char* const kMedium[] = {"PAPER", "CLEAR FILM", "BLUE FILM", "MAMMO CLEAR FILM", "MAMMO BLUE FILM"};
    static const char* const kFormat[] = {"STANDARD", "ROW", "COL", "SLIDE", "SUPERSLIDE", "CUSTOM"};
    static const char* const kOrientation[] = {"PORTRAIT", "LANDSCAPE"};
    static const char* const kFilmSize[] = {"8INX10IN",  "8_5INX11IN", "10INX12IN", "10INX14IN",
                                            "11INX14IN", "11INX17IN",  "14INX14IN", "14INX17IN",
                                            "24CMX24CM", "24CMX30CM",  "A4",        "A3"};
    static const char* const kMagnification[] = {"REPLICATE", "BILINEAR", "CUBIC", "NONE"};
    static const char* const kResolution[] = {"STANDARD", "HIGH"};
    static const char* const kPolarity[] = {"NORMAL", "REVERSE"};
    static const char* const kDecimate[] = {"DECIMATE", "CROP", "FAIL"};
    const uint32_t category = code >> 16;
    const uint32_t term = code & 0xFFFF;
    const auto pick = [term](const char* const* names, uint32_t count) -> CString {
        return term < count ? CString(names[term]) : CString();
    };
    CString text;
    switch (category) {
    case 1: return pick(kPriority, 3);
    case 2: return pick(kMedium, 5);
    case 3:
        if (term == 0)
            return "MAGAZINE";
        if (term == 1)
            return "PROCESSOR";
        // Bins start at term 2, after the two named places: term 2 is BIN_1 and term 0x12 is
        // BIN_17.
        if (term <= 0x12) {
            text.Format("BIN_%u", term - 1);
            return text;
        }
        return "";
    case 4: return pick(kFormat, 6);
    case 5: return pick(kOrientation, 2);
    case 6: return pick(kFilmSize, 12);
    case 7: return pick(kMagnification, 4);
    case 8: return pick(kResolution, 2);
    case 9: return pick(kPolarity, 2);
    case 10: return pick(kDecimate, 3);
    case 11:
        if (term == 0)
            return "BLACK";
        if (term == 1)
            return "WHITE";
        if (term <= 0x192) {
            text.Format("%u", term - 2);
            return text;
        }
        return "";
    default: return "";
    }
}

// Ignores case and reads a null text as empty. A word that a category does not know is no error
// but gets a default, for instance MED for the priority, PAPER for the medium and 8_5INX11IN for
// the film size. A category outside the switch gives 0, whose text is empty.
uint32_t PrintTextToTerm(const char* text, int category)
{
    const CString t = Upper(text);
    // Names are numbered upward from the first code, in the order of the table in PrintTermToText.
    // The table's first term is left out of the lists below because the fallback stands for it:
    // PAPER matches none of the medium names and so gives 0x20000.
    const auto among = [&t](std::initializer_list<const char*> names, uint32_t first, uint32_t fallback) {
        uint32_t code = first;
        for (const char* name : names) {
            if (t == name)
                return code;
            ++code;
        }
        return fallback;
    };
    switch (category) {
    case kPrintPriority: return t == "LOW" ? 0x10000u : t == "HIGH" ? 0x10002u : 0x10001u;
    case kPrintMedium:
        return among({"CLEAR FILM", "BLUE FILM", "MAMMO CLEAR FILM", "MAMMO BLUE FILM"}, 0x20001, 0x20000);
    case kPrintDestination: {
        if (t == "MAGAZINE")
            return 0x30000;
        if (t == "PROCESSOR")
            return 0x30001;
        // The first four characters are skipped unread, as in "BIN_3", which gives 3 and the code
        // 0x30004, turned back into BIN_3 by PrintTermToText. Texts of up to four characters and
        // numbers below 1 give BIN_1.
        const long number = t.GetLength() > 4 ? std::strtol(t.GetString() + 4, nullptr, 10) : 0;
        // A number past the table gives a code whose text is empty.
        if (number < 1)
            return 0x30002;
        // The cap holds the sum to 0x3FFFF; a larger number would carry into the category bits and
        // name a term of another table.
        return static_cast<uint32_t>(std::min<long>(number, 0xFFFE)) + 0x30001;
    }
    case kPrintDisplayFormat: return among({"ROW", "COL", "SLIDE", "SUPERSLIDE", "CUSTOM"}, 0x40001, 0x40000);
    case kPrintOrientation: return t == "LANDSCAPE" ? 0x50001u : 0x50000u;
    case kPrintFilmSize: {
        static const char* const kSizes[] = {"8INX10IN",  "8_5INX11IN", "10INX12IN", "10INX14IN",
                                             "11INX14IN", "11INX17IN",  "14INX14IN", "14INX17IN",
                                             "24CMX24CM", "24CMX30CM",  "A4",        "A3"};
        for (uint32_t i = 0; i < 12; ++i) {
            if (t == kSizes[i])
                return 0x60000 + i;
        }
        return 0x60001;
    }
    case kPrintMagnification: return among({"BILINEAR", "CUBIC", "NONE"}, 0x70001, 0x70000);
    case kPrintResolution: return t == "HIGH" ? 0x80001u : 0x80000u;
    case kPrintPolarity: return t == "REVERSE" ? 0x90001u : 0x90000u;
    case kPrintDecimateCrop: return t == "CROP" ? 0xA0001u : t == "FAIL" ? 0xA0002u : 0xA0000u;
    case kPrintDensity: {
        if (t == "WHITE")
            return 0xB0001;
        if (t == "BLACK")
            return 0xB0000;
        // Text without leading digits reads as 0. BLACK and WHITE take terms 0 and 1, hence the
        // offset of 2: "150" gives 0xB0098. 0xFFFD is the largest number whose code stays in this
        // category.
        const long number = std::strtol(t.GetString(), nullptr, 10);
        // Out of the table's range the code's text is empty.
        if (number < 0 || number > 0xFFFD)
            return 0xBFFFF;
        return static_cast<uint32_t>(number) + 0xB0002;
    }
    default: return 0;
    }
}

// TRUE for an 8 or 16-bit grey image whose window centre lies beyond 2 to the power of its stored
// bits. With 12 bits stored the limit is 4096: a centre of 5000 gives TRUE, one of 2048 FALSE. The
// width is compared instead when there is no centre. PutImage picks its rendering flags by the
// result.
BOOL NeedsGrayscaleRendering(const Dataset& image)
{
    const Ko::Dicom::Image pixels(image);
    if (!pixels)
        return FALSE;
    const UINT format = pixels.GetPixelFormat();
    const UINT bits = format & 0xFF;
    if ((format & 0xF000) != 0x1000 || (bits != 8 && bits != 16))
        return FALSE;
    // A missing or impossible count falls back to the size of the pixel format, so the shift at
    // the end stays between 1 and 16 bits.
    int64_t stored = GetDicomInt64(image, tag::BitsStored);
    if (stored <= 0 || stored > 16)
        stored = bits;
    const uint32_t windowTag = image.Contains(tag::WindowCenter) ? tag::WindowCenter : tag::WindowWidth;
    if (!image.Contains(windowTag))
        return FALSE;
    return GetDicomDouble(image, windowTag) > static_cast<double>(int64_t{1} << stored);
}

// Amount 0 fills the first block with three lines and leaves the second empty; 1 adds the sex and
// a second block about the study; 2 adds three more lines to that block. A larger amount gives
// FALSE with both texts emptied, and DrawPatientText then leaves the image alone.
BOOL BuildPatientTextBlocks(const Dataset& image, uint32_t amount, CString& first, CString& second)
{
    first.Empty();
    second.Empty();
    if (amount > 2)
        return FALSE;
    CString name = OrNotSpecified(GetDicomString(image, tag::PatientName, TRUE));
    // A caret separates the parts of a DICOM name, so a lone one is a name with nothing in it.
    if (name == "^")
        name = kNotSpecified;
    const CString id = OrNotSpecified(GetDicomString(image, tag::PatientId, TRUE));
    const CString sex = OrNotSpecified(GetDicomString(image, tag::Sex, TRUE));
    const CString accession = OrNotSpecified(GetDicomString(image, tag::Accession, TRUE));
    const CString studyId = OrNotSpecified(GetDicomString(image, tag::StudyId, TRUE));
    const CString referring = OrNotSpecified(GetDicomString(image, tag::Referring, TRUE));
    const CString studyUid = OrNotSpecified(GetDicomString(image, tag::StudyUid));
    const CString modality = OrNotSpecified(GetDicomString(image, tag::Modality));
    const CString birth = SlashedDate(image, tag::BirthDate);
    const CString studyDate = SlashedDate(image, tag::StudyDate);
    if (amount == 0) {
        first.Format("Patient Name: %s\nPatient ID: %s\nPatient DOB: %s", name.GetString(), id.GetString(),
                     birth.GetString());
        return TRUE;
    }
    first.Format("Patient Name: %s\nPatient ID: %s\nPatient DOB: %s\nPatient Gender: %s", name.GetString(),
                 id.GetString(), birth.GetString(), sex.GetString());
    second.Format("Accesssion Number: %s\nStudy Date: %s\nModality: %s", accession.GetString(), studyDate.GetString(),
                  modality.GetString());
    if (amount == 2) {
        CString more;
        more.Format("\nStudy Instance UID: %s\nStudy ID: %s\nReferring Doctor: %s", studyUid.GetString(),
                    studyId.GetString(), referring.GetString());
        second += more;
    }
    return TRUE;
}

// Without a printer or an image the result is a session with an empty film box sequence and
// nothing else. The log may be null; it is written last, so that the dump includes what PutImage
// added.
Dataset DicomPrintImages(const CKoDicomPrintServerEntry* printer, const Dataset& image, CKoDicomLogging* log)
{
    Dataset session;
    session.GetOrCreate(tag::FilmBoxes);
    if (!printer || !image)
        return session;
    const CKoDicomPrintServerEntry& p = *printer;
    Dataset filmBox;
    filmBox.GetOrCreate(tag::DisplayFormat);
    SetDicomInt64(session, tag::Copies, p.m_copies, TRUE);
    SetTerm(session, tag::Priority, p.m_priority, kPrintPriority);
    SetTerm(session, tag::Destination, p.m_destination, kPrintDestination);
    SetTerm(session, tag::Medium, p.m_medium, kPrintMedium);
    SetText(session, tag::SessionLabel, kFilmSessionLabel);
    if (p.m_patientInFilmSession) {
        const Dataset study = AddSequenceItem(session, tag::ProposedStudy);
        for (uint32_t t : {tag::PatientName, tag::BirthDate, tag::Sex, tag::PatientId, tag::StudyDate, tag::Accession,
                           tag::StudyUid, tag::StudyId, tag::SeriesNumber, tag::Referring}) {
            if (image.Contains(t))
                CopyDicomElement(image, study, t);
        }
    }
    const CString format = Upper(p.m_displayFormat);
    // One column and one row in every format.
    const char* display = format == "SLIDE" ? "SLIDE\\1,1" : format == "SUPERSLIDE" ? "SUPERSLIDE\\1,1" : "STANDARD\\1,1";
    // Set without asking Specified: a format other than SLIDE and SUPERSLIDE, even the setting not
    // to send it, goes out as STANDARD\1,1.
    SetText(filmBox, tag::DisplayFormat, display);
    // The film box goes into the session here but is filled in further down, which relies on the
    // stored item and this variable being the same dataset.
    session.GetElement(tag::FilmBoxes).SetItem(0, filmBox);
    filmBox.GetOrCreate(tag::ImageBoxes);
    if (Specified(p.m_orientation))
        SetText(filmBox, tag::Orientation, Upper(p.m_orientation) == "LANDSCAPE" ? "LANDSCAPE" : "PORTRAIT");
    SetTerm(filmBox, tag::FilmSize, p.m_filmSize, kPrintFilmSize);
    SetTerm(filmBox, tag::Magnification, p.m_magnification, kPrintMagnification);
    if (!p.m_configurationInformation.IsEmpty())
        SetText(filmBox, tag::Configuration, p.m_configurationInformation);
    if (p.m_maximumDensity >= 0)
        SetDicomInt64(filmBox, tag::MaxDensity, p.m_maximumDensity, TRUE);
    if (p.m_minimumDensity >= 0)
        SetDicomInt64(filmBox, tag::MinDensity, p.m_minimumDensity, TRUE);
    SetDensity(filmBox, tag::BorderDensity, p.m_borderDensity, p.m_borderDensityValue);
    SetDensity(filmBox, tag::EmptyDensity, p.m_emptyImageDensity, p.m_emptyImageDensityValue);
    if (Specified(p.m_trim))
        SetText(filmBox, tag::Trim, p.m_trim == "YES" ? "YES" : "NO");
    if (Specified(p.m_resolution))
        SetText(filmBox, tag::Resolution, Upper(p.m_resolution) == "HIGH" ? "HIGH" : "STANDARD");
    // Position 0 counts as not set, so no annotation box is made for it even when the option is
    // on.
    if (p.m_annotationObject && p.m_annotationPosition != 0) {
        CString text;
        text.Format("%s, %s, %s, %s", GetDicomString(image, tag::PatientName).GetString(),
                    GetDicomString(image, tag::PatientId).GetString(),
                    FormatDicomDate(image, tag::BirthDate, "", FALSE).GetString(),
                    GetDicomString(image, tag::Sex).GetString());
        const Dataset annotation = AddSequenceItem(filmBox, tag::AnnotationBoxes);
        SetDicomInt64(annotation, tag::AnnotationPosition, p.m_annotationPosition, TRUE);
        SetText(annotation, tag::TextString, text);
    }
    const Dataset imageBox = AddSequenceItem(filmBox, tag::ImageBoxes);
    SetDicomInt64(imageBox, tag::ImageBoxPosition, uint32_t{1}, TRUE);
    // Both sequences are created empty; PutImage adds an item to one of them, and the other stays
    // empty.
    imageBox.GetOrCreate(tag::GrayscaleImage);
    imageBox.GetOrCreate(tag::ColorImage);
    if (Specified(p.m_polarity))
        SetText(imageBox, tag::Polarity, Upper(p.m_polarity) == "REVERSE" ? "REVERSE" : "NORMAL");
    SetTerm(imageBox, tag::Magnification, p.m_magnification, kPrintMagnification);
    // The automatic settings are no DICOM terms. "<AUTO DECIMATE>" matches neither CROP nor FAIL
    // and is sent as DECIMATE, while its effect on the size comes from FitToFilm.
    SetTerm(imageBox, tag::DecimateCrop, p.m_decimateCrop, kPrintDecimateCrop);
    PutImage(p, image, imageBox);
    if (log) {
        LogPrinterDefinition(*log, 0, "Print To Server", printer);
        log->LogDataset("Print Dataset", session, TRUE);
    }
    return session;
}

/*
 * Holds the settings of one DICOM printer on top of the connection fields of its base entry, and
 * moves them between memory and list files. Reading starts from a full reset, lets the base class
 * take its part in the layout that the list's magic and version call for, then takes the printer
 * fields in one fixed order. Write emits that same order, so ReadPrinterFields and Write have to
 * change together. A new field also belongs in ResetPrinterFields, CopyFrom and Equals, since each
 * lists the members by hand.
 */
#include "dicom_client/print_server_entry.h"

#include <cstring>
#include <strings.h>

#include "utility/buffered_file.h"
#include "utility/memory_file.h"

namespace {

// Sizes are in inches whatever unit the name uses; metric ones are divided by 2.54, so the 18 cm
// side of 18CMX24CM is stored as about 7.087.
struct FilmSize {
    const char* name;
    double width;
    double height;
};

// Width is the shorter side, or equal to the height, in each row; the entry's orientation setting
// plays no part here. The underscore in 8_5INX11IN stands for the decimal point of 8.5.
constexpr FilmSize kFilmSizes[] = {
    {"8INX10IN", 8, 10},
    {"8_5INX11IN", 8.5, 11},
    {"10INX12IN", 10, 12},
    {"10INX14IN", 10, 14},
    {"11INX14IN", 11, 14},
    {"11INX17IN", 11, 17},
    {"14INX14IN", 14, 14},
    {"14INX17IN", 14, 17},
    {"18CMX24CM", 7.086614166, 9.448818888},
    {"24CMX24CM", 9.448818888, 9.448818888},
    {"24CMX30CM", 9.448818888, 11.81102361},
    {"30CMX35CM", 11.81102361, 13.779527545},
    {"30CMX40CM", 11.81102361, 15.74803148},
    {"35CMX35CM", 13.779527545, 13.779527545},
    {"35CMX43CM", 13.779527545, 16.929133841},
    {"A4", 8.267716527, 11.6929133739},
    {"A3", 11.6929133739, 16.535433054},
};

// Gives every read a plain bool result, so that a record can be read as one chain of && that stops
// at the first failure. It keeps only a reference, so the file must outlive the reader.
class FieldReader {
public:
    explicit FieldReader(COSPBufferedFile& file) : m_file(file) {}
    // Reads into a local first: on failure the caller's value stays as it was. ReadPrinterFields
    // relies on this to keep the defaults of fields that an older file lacks.
    bool U32(uint32_t& value)
    {
        unsigned int read = 0;
        if (!m_file.Read(read))
            return false;
        value = read;
        return true;
    }
    // Signed values are stored as the unsigned word with the same bits, so 0xFFFFFFFF in the file
    // comes back as -1, the default of the density values.
    bool I32(int32_t& value)
    {
        uint32_t read = 0;
        if (!U32(read))
            return false;
        value = static_cast<int32_t>(read);
        return true;
    }
    bool Text(CString& value) { return m_file.ReadString(value) != FALSE; }

private:
    COSPBufferedFile& m_file;
};

}  // namespace

// The outputs are zeroed before the lookup, so a null or unknown name yields 0 by 0 along with
// FALSE. Case is ignored but the whole name must match: "a4" is found, "A4 " with a trailing space
// is not.
BOOL GetFilmSizeInches(const char* filmSize, double& width, double& height)
{
    width = 0;
    height = 0;
    if (!filmSize)
        return FALSE;
    for (const FilmSize& size : kFilmSizes) {
        if (strcasecmp(size.name, filmSize) == 0) {
            width = size.width;
            height = size.height;
            return TRUE;
        }
    }
    return FALSE;
}

// Joins the names of the set bits: both bits give "Grayscale, Color", Color alone gives "Color"
// with no leading comma, and no known bit gives an empty text.
CString FormatPrintableTypes(uint32_t printableTypes)
{
    CString text;
    if (printableTypes & CKoDicomPrintServerEntry::Grayscale)
        text = "Grayscale";
    if (printableTypes & CKoDicomPrintServerEntry::Color)
        text += text.IsEmpty() ? "Color" : ", Color";
    return text;
}

CKoDicomPrintServerEntry::CKoDicomPrintServerEntry() { Reset(); }

// The base is default-constructed on purpose, because CopyFrom copies the base fields as well as
// the printer fields.
CKoDicomPrintServerEntry::CKoDicomPrintServerEntry(const CKoDicomPrintServerEntry& other)
    : CKoDicomServerEntry()
{
    CopyFrom(other);
}

CKoDicomPrintServerEntry& CKoDicomPrintServerEntry::operator=(const CKoDicomPrintServerEntry& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CKoDicomPrintServerEntry::~CKoDicomPrintServerEntry() = default;

// The base reset has to come first: the values set after it, such as the Printer type, would
// otherwise be open to being overwritten by it.
void CKoDicomPrintServerEntry::Reset()
{
    CKoDicomServerEntry::Reset();
    m_serverType = Printer;
    m_enabled = TRUE;
    m_name.Empty();
    m_serverAeTitle.Empty();
    m_host.Empty();
    m_clientAeTitle.Empty();
    m_port = 0;
    ResetPrinterFields();
}

// These defaults also stand in for data: Read resets before it parses, so a text size or weight
// absent from the file stays at 12 and 1.
void CKoDicomPrintServerEntry::ResetPrinterFields()
{
    m_printableTypes = Grayscale;
    m_destination = "PROCESSOR";
    m_medium = "BLUE FILM";
    m_copies = 1;
    m_priority = "MED";
    // The doubled backslash is one character in the value, STANDARD\1,1, which in DICOM means one
    // column by one row.
    m_displayFormat = "STANDARD\\1,1";
    m_orientation = "LANDSCAPE";
    // Has to be spelled as in kFilmSizes, or GetFilmSizeInches fails for a fresh entry.
    m_filmSize = "8_5INX11IN";
    m_configurationInformation.Empty();
    m_magnification = "NONE";
    m_smoothing.Empty();
    m_trim = "YES";
    m_minimumDensity = -1;
    m_maximumDensity = -1;
    m_borderDensity = "BLACK";
    m_borderDensityValue = -1;
    m_emptyImageDensity = "BLACK";
    m_emptyImageDensityValue = -1;
    m_resolution = kDoNotSpecify;
    m_polarity = "NORMAL";
    m_decimateCrop = kDoNotSpecify;
    m_patientInFilmSession = 0;
    m_annotationObject = 0;
    m_annotationDisplayFormat.Empty();
    m_annotationPosition = 1;
    m_patientTextOnImage = 0;
    m_informationAmount = StandardInformation;
    m_textAtTop = 0;
    m_textOverlay = 0;
    m_textSize = 12;
    m_bold = 1;
    m_whiteOnBlack = 1;
}

// Used by the copy constructor, by assignment and for overwriting a list entry in place. A member
// left out here would silently keep the target's old value.
void CKoDicomPrintServerEntry::CopyFrom(const CKoDicomPrintServerEntry& other)
{
    if (this == &other)
        return;
    CKoDicomServerEntry::CopyFrom(other);
    m_printableTypes = other.m_printableTypes;
    m_destination = other.m_destination;
    m_medium = other.m_medium;
    m_copies = other.m_copies;
    m_priority = other.m_priority;
    m_displayFormat = other.m_displayFormat;
    m_orientation = other.m_orientation;
    m_filmSize = other.m_filmSize;
    m_configurationInformation = other.m_configurationInformation;
    m_magnification = other.m_magnification;
    m_smoothing = other.m_smoothing;
    m_trim = other.m_trim;
    m_minimumDensity = other.m_minimumDensity;
    m_maximumDensity = other.m_maximumDensity;
    m_borderDensity = other.m_borderDensity;
    m_borderDensityValue = other.m_borderDensityValue;
    m_emptyImageDensity = other.m_emptyImageDensity;
    m_emptyImageDensityValue = other.m_emptyImageDensityValue;
    m_resolution = other.m_resolution;
    m_polarity = other.m_polarity;
    m_decimateCrop = other.m_decimateCrop;
    m_patientInFilmSession = other.m_patientInFilmSession;
    m_annotationObject = other.m_annotationObject;
    m_annotationDisplayFormat = other.m_annotationDisplayFormat;
    m_annotationPosition = other.m_annotationPosition;
    m_patientTextOnImage = other.m_patientTextOnImage;
    m_informationAmount = other.m_informationAmount;
    m_textAtTop = other.m_textAtTop;
    m_textOverlay = other.m_textOverlay;
    m_textSize = other.m_textSize;
    m_bold = other.m_bold;
    m_whiteOnBlack = other.m_whiteOnBlack;
}

// Compares the base part first, then each printer field; a single difference, even in text size,
// makes the entries unequal. AddIfNew uses this to detect duplicates.
BOOL CKoDicomPrintServerEntry::Equals(const CKoDicomPrintServerEntry& o) const
{
    return CKoDicomServerEntry::Equals(o) && m_printableTypes == o.m_printableTypes &&
           m_destination == o.m_destination && m_medium == o.m_medium && m_copies == o.m_copies &&
           m_priority == o.m_priority && m_displayFormat == o.m_displayFormat && m_orientation == o.m_orientation &&
           m_filmSize == o.m_filmSize && m_configurationInformation == o.m_configurationInformation &&
           m_magnification == o.m_magnification && m_smoothing == o.m_smoothing && m_trim == o.m_trim &&
           m_minimumDensity == o.m_minimumDensity && m_maximumDensity == o.m_maximumDensity &&
           m_borderDensity == o.m_borderDensity && m_borderDensityValue == o.m_borderDensityValue &&
           m_emptyImageDensity == o.m_emptyImageDensity && m_emptyImageDensityValue == o.m_emptyImageDensityValue &&
           m_resolution == o.m_resolution && m_polarity == o.m_polarity && m_decimateCrop == o.m_decimateCrop &&
           m_patientInFilmSession == o.m_patientInFilmSession && m_annotationObject == o.m_annotationObject &&
           m_annotationDisplayFormat == o.m_annotationDisplayFormat &&
           m_annotationPosition == o.m_annotationPosition && m_patientTextOnImage == o.m_patientTextOnImage &&
           m_informationAmount == o.m_informationAmount && m_textAtTop == o.m_textAtTop &&
           m_textOverlay == o.m_textOverlay && m_textSize == o.m_textSize && m_bold == o.m_bold &&
           m_whiteOnBlack == o.m_whiteOnBlack;
}

// The leading :: is needed because the member function hides the free function of the same name.
BOOL CKoDicomPrintServerEntry::GetFilmSizeInches(double& width, double& height) const
{
    return ::GetFilmSizeInches(m_filmSize, width, height);
}

// Picks the layout by the list's magic. The reset keeps values of an earlier use from surviving in
// fields the file does not supply. After a FALSE result the entry may be partly filled.
BOOL CKoDicomPrintServerEntry::Read(COSPBufferedFile& file, uint32_t listMagic, uint32_t listVersion)
{
    Reset();
    if (listMagic == kFirstListMagic)
        return ReadFirstFormat(file, listMagic, listVersion);
    return ReadPrinterRecord(file, listMagic, listVersion);
}

BOOL CKoDicomPrintServerEntry::ReadFirstFormat(COSPBufferedFile& file, uint32_t listMagic, uint32_t listVersion)
{
    return CKoDicomServerEntry::ReadFirstFormat(file, listMagic, listVersion) && ReadPrinterFields(file);
}

// Only the base part differs between list formats; the printer fields after it are read the same
// way. Under kBaseLayoutPrinterListMagic the list version decides: version 9 goes to
// ReadSecondFormat, version 10 to ReadEntryRecord. For other magics the version is not looked at
// here.
BOOL CKoDicomPrintServerEntry::ReadPrinterRecord(COSPBufferedFile& file, uint32_t listMagic, uint32_t listVersion)
{
    BOOL base = FALSE;
    if (listMagic == kBaseLayoutPrinterListMagic)
        base = listVersion <= 9 ? ReadSecondFormat(file, kListMagic, listVersion) : ReadEntryRecord(file);
    else
        base = ReadEntryRecord(file);
    return base && ReadPrinterFields(file);
}

// The order of the chain is the file format. Everything up to m_informationAmount is required, and
// a failure there returns FALSE with the earlier fields already overwritten.
BOOL CKoDicomPrintServerEntry::ReadPrinterFields(COSPBufferedFile& file)
{
    FieldReader in(file);
    if (!(in.U32(m_printableTypes) && in.Text(m_displayFormat) && in.Text(m_priority) && in.Text(m_medium) &&
          in.U32(m_copies) && in.Text(m_orientation) && in.Text(m_filmSize) && in.Text(m_destination) &&
          in.Text(m_configurationInformation) && in.Text(m_resolution) && in.Text(m_magnification) &&
          in.Text(m_smoothing) && in.Text(m_trim) && in.I32(m_minimumDensity) && in.I32(m_maximumDensity) &&
          in.Text(m_borderDensity) && in.I32(m_borderDensityValue) && in.Text(m_emptyImageDensity) &&
          in.I32(m_emptyImageDensityValue) && in.Text(m_polarity) && in.Text(m_decimateCrop) &&
          in.U32(m_patientInFilmSession) && in.U32(m_annotationObject) && in.Text(m_annotationDisplayFormat) &&
          in.U32(m_annotationPosition) && in.U32(m_patientTextOnImage) && in.U32(m_informationAmount)))
        return FALSE;
    // Files written before the text placement settings end here or after
    // any of the last five words: what is missing takes the value of a
    // writer that had no such setting (no top text, no overlay, black text
    // on white; size and weight their defaults).
    if (!in.U32(m_textAtTop)) {
        m_textAtTop = 0;
        m_textOverlay = 0;
        // Needs an explicit 0 because the reset left it at 1; m_textSize and m_bold already hold
        // their defaults.
        m_whiteOnBlack = 0;
        return TRUE;
    }
    if (!in.U32(m_textOverlay)) {
        m_textOverlay = 0;
        m_whiteOnBlack = 0;
        return TRUE;
    }
    // Words read before the end are kept. A record that stops after a text size of 14 yields size
    // 14, weight 1 from the reset, and m_whiteOnBlack 0.
    if (!in.U32(m_textSize) || !in.U32(m_bold) || !in.U32(m_whiteOnBlack)) {
        m_whiteOnBlack = 0;
        return TRUE;
    }
    return TRUE;
}

// Writes the base part, then all printer fields including the five text placement words that
// ReadPrinterFields treats as optional. It stops at the first failure, and what was already
// written remains in the buffer.
BOOL CKoDicomPrintServerEntry::Write(COSPMemoryFile& out) const
{
    if (!CKoDicomServerEntry::Write(out))
        return FALSE;
    const auto u32 = [&](uint32_t value) { return out.Write(static_cast<unsigned int>(value)) != FALSE; };
    const auto i32 = [&](int32_t value) { return u32(static_cast<uint32_t>(value)); };
    const auto text = [&](const CString& value) { return out.WriteString(value) != FALSE; };
    return u32(m_printableTypes) && text(m_displayFormat) && text(m_priority) && text(m_medium) && u32(m_copies) &&
           text(m_orientation) && text(m_filmSize) && text(m_destination) && text(m_configurationInformation) &&
           text(m_resolution) && text(m_magnification) && text(m_smoothing) && text(m_trim) &&
           i32(m_minimumDensity) && i32(m_maximumDensity) && text(m_borderDensity) && i32(m_borderDensityValue) &&
           text(m_emptyImageDensity) && i32(m_emptyImageDensityValue) && text(m_polarity) && text(m_decimateCrop) &&
           u32(m_patientInFilmSession) && u32(m_annotationObject) && text(m_annotationDisplayFormat) &&
           u32(m_annotationPosition) && u32(m_patientTextOnImage) && u32(m_informationAmount) && u32(m_textAtTop) &&
           u32(m_textOverlay) && u32(m_textSize) && u32(m_bold) && u32(m_whiteOnBlack);
}

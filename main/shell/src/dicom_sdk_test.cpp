/*
 * Runs a self-test of the DICOM library and reports it in two logs, an overview and a detailed
 * one. Run first fixes the reference values, then stores them in a dataset and checks them in
 * memory, after a trip through a file and after a copy. The Check methods collect their findings
 * in m_mismatches, and VerifyDataset adds their number to m_errors, which the closing message
 * shows. If the user agrees, three test images are also re-encoded, flipped, rotated and reduced,
 * with the results saved in the temp folder and optionally printed.
 */
#include "shell/dicom_sdk_test.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>

#include "controls/teeth_selection_functions.h"
#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_operations.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/teeth_coding.h"
#include "platform/known_folders.h"
#include "utility/folders_names.h"
#include "utility/hex_dump.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

#include "Ko/DicomFile.h"
#include "Ko/Path.h"

namespace {

constexpr const char* kTestClass = "1.2.840.10008.5.1.4.1.1.1.3";
constexpr int kIndent = 5;

// Chooses the setter in StoreRow and the check in VerifyDataset, so a new kind needs a case in
// both. Numbers whose representation is text, such as DS and IS, count as Text and are compared as
// strings.
enum class DicomSdkTestKind { Text, Date, DateTime, Time, Decimal, Integer, Bytes };

// One value to store and check. The kind decides which of text, integer and decimal is read. Date,
// time and byte rows leave all three blank, because their values come from m_reference and
// m_bytes.
struct Row {
    const char* vr;
    // The tag with its group in the upper 16 bits and its element in the lower: 0x00100010 is
    // (0010,0010).
    uint32_t standard;
    // A second tag that gets the same value. It is created with the representation named in vr,
    // while the standard tag is created without one.
    uint32_t custom;
    DicomSdkTestKind kind;
    const char* text;
    int64_t integer;
    double decimal;
};

// One element per value representation, standard and private, in the order the log lists them.
constexpr Row kRows[] = {
    {"AE", 0x00080055, 0xC1000001, DicomSdkTestKind::Text, "AE", 0, 0},
    {"AS", 0x00101010, 0xC1000002, DicomSdkTestKind::Text, "50", 0, 0},
    {"CS", 0x00080008, 0xC1000003, DicomSdkTestKind::Text, "Code String", 0, 0},
    {"DA", 0x00100030, 0xC1000004, DicomSdkTestKind::Date, nullptr, 0, 0},
    {"DS", 0x00180060, 0xC1000005, DicomSdkTestKind::Text, "1.23456789", 0, 0},
    {"DT", 0x0008002A, 0xC1000006, DicomSdkTestKind::DateTime, nullptr, 0, 0},
    {"FL", 0x00240094, 0xC1000007, DicomSdkTestKind::Decimal, nullptr, 0, 1.1},
    {"FD", 0x00189073, 0xC1000008, DicomSdkTestKind::Decimal, nullptr, 0, 1.23456789},
    {"IS", 0x00181243, 0xC1000009, DicomSdkTestKind::Text, "123456789", 0, 0},
    {"LO", 0x00181003, 0xC100000A, DicomSdkTestKind::Text, "Long String", 0, 0},
    {"LT", 0x00440009, 0xC100000B, DicomSdkTestKind::Text, "Long Text", 0, 0},
    {"OB", 0x04000120, 0xC100000C, DicomSdkTestKind::Bytes, nullptr, 0, 0},
    {"PN", 0x00100010, 0xC100000D, DicomSdkTestKind::Text, "Person Name", 0, 0},
    {"SH", 0x00102180, 0xC100000E, DicomSdkTestKind::Text, "Short Text", 0, 0},
    {"SL", 0x0040A162, 0xC100000F, DicomSdkTestKind::Integer, nullptr, 123456789, 0},
    {"SS", 0x60000050, 0xC1000010, DicomSdkTestKind::Integer, nullptr, 12345, 0},
    {"ST", 0x30080066, 0xC1000011, DicomSdkTestKind::Text, "Short Text", 0, 0},
    {"TM", 0x00100032, 0xC1000012, DicomSdkTestKind::Time, nullptr, 0, 0},
    {"UC", 0x00100212, 0xC1000013, DicomSdkTestKind::Text, "Unlimited Characters", 0, 0},
    {"UI", 0x00080018, 0xC1000014, DicomSdkTestKind::Text, "1.2.3.4.5.6.7.8.9", 0, 0},
    {"UL", 0x00660003, 0xC1000015, DicomSdkTestKind::Integer, nullptr, 123456789, 0},
    {"US", 0x00280010, 0xC1000016, DicomSdkTestKind::Integer, nullptr, 12345, 0},
    {"UT", 0x00189917, 0xC1000017, DicomSdkTestKind::Text, "Unlimited Text", 0, 0},
};

constexpr uint32_t kImageComments = 0x00204000;
constexpr uint32_t kDicomSdkTestStudyDate = 0x00080020;
constexpr const char* kComments[] = {"Comment 1", "Comment 2", "Comment 3"};

struct Encoding {
    const char* uid;
    const char* label;
};
// The order matters: one dataset is taken through these encodings in turn, so each step starts
// from what the step before left. Loss from JPEG Baseline is therefore carried into the J2K
// results. The label becomes part of the saved file's name.
constexpr Encoding kEncodings[] = {
    {"1.2.840.10008.1.2.1", "No Compression"},  {"1.2.840.10008.1.2.4.70", "JPEG Lossless"},
    {"1.2.840.10008.1.2.4.50", "JPEG Baseline"}, {"1.2.840.10008.1.2.4.90", "J2K Lossless"},
    {"1.2.840.10008.1.2.4.91", "J2K Lossy"},
};

constexpr const char* kTestImages[] = {"DICOMSDKTestImageGray8Bit.DCM", "DICOMSDKTestImageGray16Bit.DCM",
                                       "DICOMSDKTestImageColor.DCM"};

// Packs the two letters with the first in the low byte: "AE" is 0x41 and 0x45, which gives 0x4541.
// The casts to uint8_t keep a signed char from spreading its sign bit into the other byte.
uint16_t RowVr(const Row& row)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(row.vr[0]) | (static_cast<uint8_t>(row.vr[1]) << 8));
}

// The test images ship in the shipped tree's Bin, which start-up copies into
// the data root: they sit beside the plug-ins, not beside the executable.
CString TestImageFolder() { return qm::platform::ProgramFolder(qm::platform::kBinFolderName).c_str(); }

// Adds a slash just where one is needed, so "/tmp" and "/tmp/" both lead to "/tmp/name". An empty
// folder yields the bare name, which is a relative path.
CString JoinPath(const CString& folder, const char* name)
{
    CString path = folder;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '/')
        path += "/";
    return path + name;
}

// These three formats serve the "Expected" part of mismatch messages. The comparisons themselves
// work on the DATE values.
CString DicomSdkTestDateText(DATE date) { return COleDateTime(date).Format("%Y%m%d"); }
CString TimeText(DATE time) { return COleDateTime(time).Format("%H:%M:%S"); }
CString DateTimeText(DATE dateTime) { return COleDateTime(dateTime).Format("%Y/%m/%d %H:%M:%S"); }

CString Description(const Ko::Dicom::Dataset& dataset, uint32_t tag) { return FormatDatasetElementDump(dataset, tag); }

CString UidText(const char* uid) { return FormatDicomClass(uid, "%n (%u)"); }

}  // namespace

CDicomSdkTest::CDicomSdkTest() = default;

CDicomSdkTest::~CDicomSdkTest()
{
    m_mismatches.RemoveAll();
    m_details.Close();
    m_overview.Close();
}

// The format is expanded once and the finished text goes to both logs, so they read alike. Pass
// variable text as an argument for %s, not as the format, since a path or error message may hold a
// percent sign. CString values go in through GetString().
void CDicomSdkTest::Both(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    va_end(args);
    m_overview.LogText(text);
    m_details.LogText(text);
}

// Writes to the detailed log alone, indented beneath the result line that Both has put there.
void CDicomSdkTest::Detail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    va_end(args);
    m_details.LogTextIndented(kIndent, text);
}

// PrepareTestValues must run before the dataset tests, as both storing and checking read the
// values it sets. The two image tests are optional and bring their own data from the test image
// files.
void CDicomSdkTest::Run()
{
    const CString temp = OSPGetTempFolder();
    OSPStartLog(&m_overview, temp, "DICOMSDKTestOverview", "TXT", TRUE, 25, TRUE, TRUE, TRUE);
    OSPStartLog(&m_details, temp, "DICOMSDKTestDetails", "TXT", TRUE, 25, TRUE, TRUE, TRUE);
    // Each line is flushed as it is written, so if a library call brings the program down, the
    // logs still show how far the test came.
    m_overview.SetFlushEachLine(TRUE);
    m_details.SetFlushEachLine(TRUE);
    m_errors = 0;

    LogLibraryFile();
    PrepareTestValues();
    TestDatasetCreation();
    TestTagValues();
    TestDatasetClone();
    if (OSPAppMessageBoxYesNo("%s", OSPTranslate("Did you want to run the DICOM SDK's Image Compression Test Routines?")
                                         .GetString()))
        TestCompression();
    if (OSPAppMessageBoxYesNo("%s", OSPTranslate("Did you want to run the DICOM SDK's Image Operation Test Routines?")
                                         .GetString()))
        TestImageOperations();
    // The count is cast because %lu needs an unsigned long, whatever the width of DWORD.
    if (m_errors)
        OSPAppMessageBoxInfo(OSPTranslateFormat("DICOM SDK Test completed.  %lu error(s) detected.").GetString(),
                             static_cast<unsigned long>(m_errors));
    else
        OSPAppMessageBoxInfo("%s", OSPTranslate("DICOM SDK Test completed.  No errors detected.").GetString());
}

void CDicomSdkTest::LogLibraryFile()
{
    // The shared library of this program is libKoLib.so; the log names the
    // library file the test has always looked for, in the same three folders.
    CString path = JoinPath(OSPGetApplicationFolder(), "KoLib.DLL");
    if (!OSPFileExists(path))
        path = JoinPath(OSPGetWindowsFolder(), "KoLib.DLL");
    // The last folder is not checked again: if the file is in none of the three, this path is the
    // one logged.
    if (!OSPFileExists(path))
        path = JoinPath(OSPGetSystemFolder(), "KoLib.DLL");
    m_overview.LogFileDetails(path);
    m_details.LogFileDetails(path);
}

// Sets the values that are both written and expected later. They must not change between storing
// and checking, which is why the clock is read once here and not in the checks.
void CDicomSdkTest::PrepareTestValues()
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    COleDateTime reference;
    // The time is rebuilt from its whole seconds, so the reference has no fraction that text with
    // whole seconds would lose. SetDateTime returns 0 on success. If either step fails, the
    // reference is 0.
    m_referenceValid = now.GetStatus() == COleDateTime::valid &&
                       reference.SetDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(),
                                             now.GetMinute(), now.GetSecond()) == 0;
    m_reference = m_referenceValid ? static_cast<DATE>(reference) : 0;
    // A DATE counts days, so adding 1.0 gives the same time on the next day: 45000.5 becomes
    // 45001.5. The two serve as the ends of the date range test.
    m_end = m_reference + 1.0;
    m_endValid = m_referenceValid;
    // Each byte holds its own index, so a shifted or missing byte shows up in the comparison.
    for (int i = 0; i < 128; ++i)
        m_bytes[i] = static_cast<BYTE>(i);
    OSPTeethSelectionInit(&m_teeth);
    for (UINT tooth : {1u, 2u, 3u})
        OSPTeethSelectionSetTooth(&m_teeth, true, tooth, true);
}

void CDicomSdkTest::TestDatasetCreation()
{
    const Ko::Dicom::Dataset empty;
    const Ko::Dicom::Dataset m1 = CreateDatasetForClass(kTestClass, 1);
    const Ko::Dicom::Dataset m2 = CreateDatasetForClass(kTestClass, 2);
    const Ko::Dicom::Dataset u3 = CreateDatasetForClass(kTestClass, 3);
    const unsigned long counts[] = {empty.GetCount(), m1.GetCount(), m2.GetCount(), u3.GetCount()};
    // A higher level must bring in more elements, though the last step may add none. Counts of 0,
    // 40, 90 and 90 pass, while 0, 40, 40 and 90 fail, because the second level added nothing to
    // the first.
    if (counts[0] < counts[1] && counts[1] < counts[2] && counts[2] <= counts[3]) {
        Both("Creation of Datasets: Succeeded");
    } else {
        Both("Creation of Datasets: Failed");
        ++m_errors;
    }
    Detail("%s", UidText(kTestClass).GetString());
    Detail("ds() = %lu elements", counts[0]);
    Detail("ds(M1) = %lu elements", counts[1]);
    Detail("ds(M2) = %lu elements", counts[2]);
    Detail("ds(U3) = %lu elements", counts[3]);
}

// Stores the row's value as the first one of the element. An element that could not be created
// counts as a failed store, so callers can pass the result of GetOrCreate straight in.
bool CDicomSdkTest::StoreRow(const Ko::Dicom::Element& element, int row)
{
    if (!element)
        return false;
    const Row& r = kRows[row];
    switch (r.kind) {
    case DicomSdkTestKind::Text: return element.SetString(0, r.text);
    case DicomSdkTestKind::Decimal: return element.SetDouble(0, r.decimal);
    case DicomSdkTestKind::Integer: return element.SetInt64(0, r.integer);
    case DicomSdkTestKind::Bytes: return element.SetBytes(m_bytes, sizeof m_bytes);
    case DicomSdkTestKind::Date: return SetElementDate(element, COleDateTime(m_reference)) != FALSE;
    case DicomSdkTestKind::Time: return SetElementTime(element, COleDateTime(m_reference)) != FALSE;
    case DicomSdkTestKind::DateTime: return SetElementDateTime(element, COleDateTime(m_reference)) != FALSE;
    }
    return false;
}

// Fills one dataset, then verifies it three times: as built, as read back from a file and as
// copied element by element. The first pass shows whether storing worked, which tells a storage
// error from one brought in by the file or the copy.
void CDicomSdkTest::TestTagValues()
{
    // The const applies to the handle, not to what it refers to, so elements can still be added
    // through it.
    const Ko::Dicom::Dataset dataset;
    constexpr int rows = static_cast<int>(sizeof kRows / sizeof kRows[0]);

    bool stored = true;
    // StoreRow stands left of the && so that it runs for every row. The other way round, the first
    // failure would keep the remaining rows from being stored, and they would all be reported as
    // mismatches later.
    for (int row = 0; row < rows; ++row)
        stored = StoreRow(dataset.GetOrCreate(kRows[row].standard), row) && stored;
    stored = SetAnatomicRegion(dataset, "Maxilla and mandible", "T-D1217", "SNM3") && stored;
    WriteTeethToPrimaryAnatomicStructure(dataset, &m_teeth);  // SetTeethSelectionInDataset; no result counts
    if (stored) {
        Both("Setting Standard Tags: Succeeded");
    } else {
        Both("Setting Standard Tags: Failed");
        ++m_errors;
    }

    bool custom = true;
    // A custom tag is given its representation explicitly, packed by RowVr. As above, the call
    // comes before the && so that no row is skipped.
    for (int row = 0; row < rows; ++row)
        custom = StoreRow(dataset.GetOrCreate(kRows[row].custom, RowVr(kRows[row])),
                          row) &&
                 custom;
    if (custom) {
        Both("Setting Custom Tags: Succeeded");
    } else {
        Both("Setting Custom Tags: Failed");
        ++m_errors;
    }

    const Ko::Dicom::Element comments = dataset.GetOrCreate(kImageComments);
    bool multiple = !!comments;
    // Writes three values into one element, at indexes 0 to 2, and stops at the first that fails.
    // VerifyDataset expects exactly these three, in this order.
    for (UINT i = 0; i < 3 && multiple; ++i)
        multiple = comments.SetString(i, kComments[i]);
    if (multiple) {
        Both("Setting Multiple Values: Succeeded");
    } else {
        Both("Setting Multiple Values: Failed");
        ++m_errors;
    }

    if (SetDicomDateRange(dataset, kDicomSdkTestStudyDate, m_reference, m_end, TRUE)) {
        Both("Setting Date Range: Succeeded");
    } else {
        Both("Setting Date Range: Failed");
        ++m_errors;
    }

    // The dump is written before the check, so the mismatches in the detailed log can be compared
    // with the full dataset above them.
    m_details.LogDataset(kIndent, "Setting DICOM Tags", dataset, TRUE);
    VerifyDataset("Initial Test of Dataset data", dataset);

    const CString file = JoinPath(OSPGetTempFolder(), "DICOMSDKTest.DIC");
    const Ko::Path path(file.GetString());
    // Zero means success. The library's message is fetched right away, before another library call
    // can replace it.
    if (Ko_WriteDicomFile(dataset.Get(), path.Get()) != 0) {  // any non-zero result
        Both("Saving DS: Failed (%s)", GetKoLastErrorMessage().GetString());
        ++m_errors;
    } else {
        Both("Saving DS: Succeeded");
    }

    const Ko::Dicom::Dataset readBack(path);
    if (!!readBack) {
        Both("Reading back DS: Succeeded");
    } else {
        Both("Reading back DS: Failed (%s)", GetKoLastErrorMessage().GetString());
        ++m_errors;
    }
    // A null dataset may be passed here: VerifyDataset reports it as one mismatch. A failed read
    // thus adds two to m_errors, one above and one there.
    VerifyDataset("Saved/Read Test of Dataset data", readBack);

    // Starts as an empty dataset, so whatever the check finds in it was put there by
    // CopyDicomElements.
    const Ko::Dicom::Dataset copy;
    CopyDicomElements(dataset, copy, FALSE, FALSE);
    VerifyDataset("Copy Dataset Values", copy);
}

// Like the other checks, this one adds a line to m_mismatches and leaves m_errors alone, as
// VerifyDataset does the counting. Presence is tested first, so a missing element is a mismatch
// whatever the read would return for it.
void CDicomSdkTest::CheckString(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text)
{
    const bool present = !!dataset && dataset.Contains(tag);
    if (!present || GetDicomString(dataset, tag, TRUE, "; ") != text)
        m_mismatches.Add(Description(dataset, tag) + "  Expected(" + text + ")");
}

void CDicomSdkTest::CheckInteger(const Ko::Dicom::Dataset& dataset, uint32_t tag, int64_t value)
{
    if (!dataset || !dataset.Contains(tag) || !DicomInt64Equals(dataset, tag, value)) {
        CString expected;
        expected.Format("  Expected(%ld)", static_cast<long>(value));
        m_mismatches.Add(Description(dataset, tag) + expected);
    }
}

void CDicomSdkTest::CheckDecimal(const Ko::Dicom::Dataset& dataset, uint32_t tag, double value)
{
    // The comparison is left to DicomDoubleEquals because FL holds just 32 bits: 1.1 stored there
    // comes back as about 1.10000002, which is not equal to the double 1.1.
    if (!dataset || !dataset.Contains(tag) || !DicomDoubleEquals(dataset, tag, value)) {
        CString expected;
        expected.Format("  Expected(%lf)", value);
        m_mismatches.Add(Description(dataset, tag) + expected);
    }
}

void CDicomSdkTest::CheckDate(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE date)
{
    // The message shows the element as it is, followed by the expected date, so the log line can
    // be understood without the dump.
    if (!dataset || !dataset.Contains(tag) || !DicomDateEquals(dataset, tag, date))
        m_mismatches.Add(Description(dataset, tag) + "  Expected(" + DicomSdkTestDateText(date) + ")");
}

void CDicomSdkTest::CheckTime(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE time)
{
    if (!dataset || !dataset.Contains(tag) || !DicomTimeEquals(dataset, tag, time, TRUE))
        m_mismatches.Add(Description(dataset, tag) + "  Expected(" + TimeText(time) + ")");
}

void CDicomSdkTest::CheckDateTime(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE dateTime)
{
    if (!dataset || !dataset.Contains(tag) || !DicomDateTimeEquals(dataset, tag, dateTime, TRUE))
        m_mismatches.Add(Description(dataset, tag) + "  Expected(" + DateTimeText(dateTime) + ")");
}

void CDicomSdkTest::CheckDateRange(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE start, DATE end)
{
    // Both ends have to match. The message gives them with their time of day, as they are kept in
    // m_reference and m_end.
    if (!dataset || !dataset.Contains(tag) || !DicomDateRangeEquals(dataset, tag, start, end))
        m_mismatches.Add(Description(dataset, tag) + "  Expected(" + DateTimeText(start) + " to " +
                         DateTimeText(end) + ")");
}

void CDicomSdkTest::CheckBytes(const Ko::Dicom::Dataset& dataset, uint32_t tag)
{
    UINT length = 0;
    std::unique_ptr<BYTE[]> bytes = !!dataset ? GetDicomBytesCopy(dataset, tag, length) : nullptr;
    // With no bytes the length is forced to 0. The size test below then fails first, so memcmp is
    // not reached with a null pointer, and the dump is asked for zero bytes.
    if (!bytes)
        length = 0;
    if (length == sizeof m_bytes && std::memcmp(bytes.get(), m_bytes, sizeof m_bytes) == 0)
        return;
    CString line;
    // Shows at most the first ten bytes of each side, or fewer if the element is shorter: one of 4
    // bytes shows 4. When the first difference comes after the tenth byte, the two dumps look the
    // same.
    line.Format("Binary information mismatch!  Value(%s)  Expected(%s)",
                OSPHexDumpLine(bytes.get(), static_cast<int>(length < 10 ? length : 10)).GetString(),
                OSPHexDumpLine(m_bytes, 10).GetString());
    m_mismatches.Add(line);
}

// Runs all checks without stopping at the first mismatch, so one pass lists everything that
// differs. Standard tags come first, then teeth, bytes and multiple values, and last the custom
// tags in table order.
void CDicomSdkTest::VerifyDataset(const char* title, const Ko::Dicom::Dataset& dataset)
{
    // The list is shared by all passes, so it is emptied first. Otherwise the findings of an
    // earlier pass would be counted again.
    m_mismatches.RemoveAll();
    if (!dataset) {
        m_mismatches.Add("NULL Datset");
    } else {
        for (const Row& row : kRows)
            if (row.kind == DicomSdkTestKind::Text)
                CheckString(dataset, row.standard, row.text);
        // These tags repeat the DA, DT and TM rows of kRows, as 0x04000120 further down repeats
        // the OB row. A tag changed in the table must be changed here too.
        CheckDate(dataset, 0x00100030, m_reference);
        CheckDateTime(dataset, 0x0008002A, m_reference);
        CheckTime(dataset, 0x00100032, m_reference);
        CheckDateRange(dataset, kDicomSdkTestStudyDate, m_reference, m_end);
        for (const Row& row : kRows)
            if (row.kind == DicomSdkTestKind::Decimal)
                CheckDecimal(dataset, row.standard, row.decimal);
        for (const Row& row : kRows)
            if (row.kind == DicomSdkTestKind::Integer)
                CheckInteger(dataset, row.standard, row.integer);

        // The teeth were stored as coded anatomy, not as a table row, so they are read back into a
        // selection, and the adult and deciduous masks are both compared.
        const tagOSPTeethSelection stored = GetTeethSelectionFromDataset(dataset);
        if (stored.adultTeeth != m_teeth.adultTeeth || stored.deciduousTeeth != m_teeth.deciduousTeeth) {
            CString value, expected, line;
            OSPGetTeethDescription(value, &stored, "", "");
            OSPGetTeethDescription(expected, &m_teeth, "", "");
            line.Format("Tooth information mismatch!  Value(%s)  Expected(%s)", value.GetString(),
                        expected.GetString());
            m_mismatches.Add(line);
        }

        CheckBytes(dataset, 0x04000120);

        CStringArray comments;
        GetDicomStrings(dataset, kImageComments, comments);
        // The number of values is compared first, so an extra value is a mismatch even if the
        // first three are right. It also keeps the loop from indexing past the end of a shorter
        // list.
        bool same = comments.GetSize() == 3;
        for (int i = 0; same && i < 3; ++i)
            same = comments[i] == kComments[i];
        if (!same)
            m_mismatches.Add(Description(dataset, kImageComments) + "  Expected(Comment 1; Comment 2; Comment 3)");

        // The custom tags hold the same values as the standard ones, so the same checks apply.
        // Date range, teeth and multiple values have no custom counterpart.
        for (const Row& row : kRows) {
            switch (row.kind) {
            case DicomSdkTestKind::Text: CheckString(dataset, row.custom, row.text); break;
            case DicomSdkTestKind::Date: CheckDate(dataset, row.custom, m_reference); break;
            case DicomSdkTestKind::DateTime: CheckDateTime(dataset, row.custom, m_reference); break;
            case DicomSdkTestKind::Time: CheckTime(dataset, row.custom, m_reference); break;
            case DicomSdkTestKind::Decimal: CheckDecimal(dataset, row.custom, row.decimal); break;
            case DicomSdkTestKind::Integer: CheckInteger(dataset, row.custom, row.integer); break;
            case DicomSdkTestKind::Bytes: CheckBytes(dataset, row.custom); break;
            }
        }
    }

    if (m_mismatches.GetSize() == 0) {
        Both("%s: Succeeded", title);
        return;
    }
    Both("%s: Failed", title);
    m_details.LogIndented(kIndent, "Errors: %lu", static_cast<unsigned long>(m_mismatches.GetSize()));
    m_details.LogStringArray(kIndent, &m_mismatches, TRUE);
    // The error count grows by the number of mismatches, not by one for the pass: three wrong
    // elements add three.
    m_errors += static_cast<DWORD>(m_mismatches.GetSize());
}

void CDicomSdkTest::TestDatasetClone()
{
    const Ko::Dicom::Dataset dataset = CreateDatasetForClass(kTestClass, 2);
    if (!dataset) {
        Both("Creation of Clone Datasets: Failed");
        ++m_errors;
    }
    const Ko::Dicom::Dataset clone = dataset.Clone();
    if (!clone) {
        Both("Creation of Clone Datasets: Failed");
        ++m_errors;
    }
    // A clone must be an object of its own. If it shared the handle, a change to the clone would
    // also change the original, and TestImageOperation relies on that not happening.
    if (clone.Get() == dataset.Get()) {
        Both("Clone test Failed - Clone() returned the same handle instead of a new instance");
        ++m_errors;
    } else {
        Both("Clone test: Succeeded");
    }
}

// Reports a problem in all places at once: the last error, a message box, both logs and the error
// count. A caller that has used it must not count the error again.
void CDicomSdkTest::Warn(const CString& text)
{
    OSPLastError = text;
    OSPAppMessageBoxWarning("%s", text.GetString());
    Both("%s", text.GetString());
    ++m_errors;
}

// Returns a null dataset if the file is missing or cannot be read. The user has been told and the
// error counted by then, so callers simply return.
Ko::Dicom::Dataset CDicomSdkTest::ReadTestImage(const char* path)
{
    CString text;
    if (!OSPFileExists(path)) {
        text.Format(OSPTranslateFormat("The DICOM SDK Testing file that will be used for images is not available '%s'")
                        .GetString(),
                    path);
        Warn(text);
        // The null has to be asked for: a default-constructed Dataset is an empty one that can be
        // filled, as TestTagValues does, and it would pass the caller's test.
        return Ko::Dicom::Dataset(nullptr);
    }
    // The braces are needed. With parentheses this line would declare a function called dataset
    // that takes a Ko::Path named path.
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset) {
        text.Format(OSPTranslateFormat("Unable to read the specified testing file '%s'\n\n%s").GetString(), path,
                    GetKoLastErrorMessage().GetString());
        Warn(text);
    }
    return dataset;
}

// An empty printer name is the sign that no report is wanted. It stays empty when there is no
// printing service or no printer was chosen, and AddReportEntry and PrintReport then do nothing,
// while the tests themselves run as usual.
void CDicomSdkTest::PrepareReport(Report& report, const char* heading)
{
    report.printer.Empty();
    // Starts from a fresh report, so entries of an earlier run are not printed again.
    report.pages = CShellImageReport{};
    IShellPrinting* printing = GetShellPrinting();
    if (!printing || !printing->ChooseImageReportPrinter(nullptr, report.printer)) {
        report.printer.Empty();
        return;
    }
    report.pages.headerLeft = heading;
    report.pages.headerRight = "<PAGEOFPAGE>";
    report.pages.imagesPerPage = 4;
    report.pages.marginInches = 0.25;
}

void CDicomSdkTest::PrepareCompressionReport() { PrepareReport(m_compressionReport, "DICOM SDK Compression Test"); }

void CDicomSdkTest::PrepareImageOpsReport() { PrepareReport(m_imageOpsReport, "DICOM SDK ImageOps Test"); }

void CDicomSdkTest::AddReportEntry(Report& report, const Ko::Dicom::Dataset& dataset, const char* caption)
{
    if (report.printer.IsEmpty())
        return;
    CShellImageReportEntry entry;
    // The entry takes ownership of the image returned here and frees it along with itself.
    entry.image.reset(GetDatasetImage(dataset, TRUE, 0));
    entry.caption = caption;
    // The transfer syntax is read from the dataset at this moment, so an entry shows the encoding
    // in force when it is added. Add it after the change it should show.
    entry.lines.emplace_back(OSPTranslate("Compression"), UidText(GetDicomString(dataset, 0x00020010)));
    entry.lines.emplace_back(OSPTranslate("Image Info"), FormatImageSummary(dataset, "\n"));
    // Moved, not copied, so the image passes to the report along with the entry, which must not be
    // used after this.
    report.pages.entries.push_back(std::move(entry));
}

void CDicomSdkTest::AddCompressionReportEntry(const Ko::Dicom::Dataset& dataset)
{
    AddReportEntry(m_compressionReport, dataset, GetDicomString(dataset, 0x00020010));
}

void CDicomSdkTest::AddImageOpsReportEntry(const Ko::Dicom::Dataset& dataset, const char* caption)
{
    AddReportEntry(m_imageOpsReport, dataset, caption);
}

void CDicomSdkTest::PrintReport(Report& report, const char* documentName)
{
    if (report.printer.IsEmpty())
        return;
    report.pages.documentName = documentName;
    // The service is fetched again and tested, as the pointer from PrepareReport was not kept.
    if (IShellPrinting* printing = GetShellPrinting())
        printing->PrintImageReport(report.printer, report.pages);  // its result is ignored
}

void CDicomSdkTest::PrintCompressionReport() { PrintReport(m_compressionReport, "DICOM SDK Compression Test"); }

void CDicomSdkTest::PrintImageOpsReport() { PrintReport(m_imageOpsReport, "DICOM SDK Image Ops Test"); }

// The printer is chosen before the first image is touched, because AddReportEntry collects nothing
// without one. Printing comes last, when all images have added their entries.
void CDicomSdkTest::TestCompression()
{
    PrepareCompressionReport();
    for (const char* name : kTestImages)
        TestCompressionOnFile(JoinPath(TestImageFolder(), name));
    PrintCompressionReport();
}

// The image is read once and the same dataset goes through all encodings, so the file in the
// program folder is left as it was.
void CDicomSdkTest::TestCompressionOnFile(const char* path)
{
    Both("Testing compression on '%s'", path);
    const Ko::Dicom::Dataset dataset = ReadTestImage(path);
    if (!dataset)
        return;
    for (const Encoding& encoding : kEncodings)
        TestEncoding(path, dataset, encoding.uid, encoding.label);
}

void CDicomSdkTest::TestEncoding(const char* path, const Ko::Dicom::Dataset& dataset, const char* transferSyntax,
                                 const char* label)
{
    // Must be read before the change, which replaces the transfer syntax that the message is to
    // name as the old one.
    const CString old = GetDicomString(dataset, 0x00020010);
    // A failed change is logged and counted, and this encoding then gets no file and no report
    // entry. The caller goes on with the next one.
    if (!ChangeImageEncoding(dataset, transferSyntax)) {
        Both("%s", OSPLastError.GetString());
        ++m_errors;
        return;
    }
    CString line;
    line.Format(OSPTranslateFormat("The encoding of the image was successfully changed from %s to %s.").GetString(),
                UidText(old).GetString(), UidText(transferSyntax).GetString());
    Both("%s", line.GetString());
    CString file;
    file.Format("%s %s.DCM", OSPGetBaseName(path).GetString(), label);
    // The temporary path object lives until the end of the whole statement, so its handle stays
    // valid during the write.
    Ko_WriteDicomFile(dataset.Get(), Ko::Path(JoinPath(OSPGetTempFolder(), file).GetString()).Get());
    AddCompressionReportEntry(dataset);
}

void CDicomSdkTest::TestImageOperations()
{
    PrepareImageOpsReport();
    for (const char* name : kTestImages)
        TestImageOperationsOnFile(JoinPath(TestImageFolder(), name));
    PrintImageOpsReport();
}

// Runs the seven operations twice, first on the image as stored and then after changing it to JPEG
// Baseline, so up to 14 results per image. The operations work on clones, so the dataset keeps its
// pixels from one to the next.
void CDicomSdkTest::TestImageOperationsOnFile(const char* path)
{
    Both("Testing image operations on '%s'", path);
    const Ko::Dicom::Dataset dataset = ReadTestImage(path);
    if (!dataset)
        return;
    AddImageOpsReportEntry(dataset, "Original");
    for (int operation = 0; operation < 7; ++operation)
        TestImageOperation(path, dataset, operation, "");
    // This changes the dataset itself, not a clone, so the first pass has to be finished before
    // it.
    ChangeImageEncoding(dataset, "1.2.840.10008.1.2.4.50");  // its result is ignored
    AddImageOpsReportEntry(dataset, "Original (JPEG Baseline)");
    for (int operation = 0; operation < 7; ++operation)
        TestImageOperation(path, dataset, operation, "JPEGBaseline");
}

// The operation number selects both the name in kNames and the case in the switch, so the two must
// stay in the same order. A new operation also needs a higher limit in the range test and in both
// loops of the caller.
void CDicomSdkTest::TestImageOperation(const char* path, const Ko::Dicom::Dataset& dataset, int operation,
                                       const char* pass)
{
    static constexpr const char* kNames[] = {"FlipV", "FlipH", "Invert", "Rot90", "Rot180", "Rot270",
                                             "Stamp Creation"};
    // Keeps the number within the seven names. It also means that the default case below is
    // reached by 6 alone, the stamp.
    if (operation < 0 || operation > 6)
        return;
    // Works on a copy so that operations do not pile up: Rot180 starts from the original, not from
    // the result of Rot90.
    const Ko::Dicom::Dataset clone = dataset.Clone();
    if (!clone)
        return;
    BOOL done = FALSE;
    switch (operation) {
    case 0: done = FlipDatasetImageVertical(clone); break;
    case 1: done = FlipDatasetImageHorizontal(clone); break;
    case 2: done = InvertDatasetImage(clone); break;
    case 3: done = RotateDatasetImage90(clone); break;
    case 4: done = RotateDatasetImage180(clone); break;
    case 5: done = RotateDatasetImage270(clone); break;
    default: done = ReduceDatasetToStamp(clone, 192, 192, FALSE, -1, 0); break;
    }
    // A failed operation is logged with the last error and counted once. Nothing is saved or added
    // to the report for it.
    if (!done) {
        Both("%s", OSPLastError.GetString());
        ++m_errors;
        return;
    }
    CString line, file;
    line.Format(OSPTranslateFormat("The image op '%s' of the image was successfully completed").GetString(),
                kNames[operation]);
    Both("%s", line.GetString());
    // The pass name keeps the two rounds apart: Rot90 ends in "Rot90.DCM" in the first and "Rot90
    // - JPEGBaseline.DCM" in the second. Without it the second round would overwrite the files of
    // the first.
    if (pass && *pass)
        file.Format("%s %s - %s.DCM", OSPGetBaseName(path).GetString(), kNames[operation], pass);
    else
        file.Format("%s %s.DCM", OSPGetBaseName(path).GetString(), kNames[operation]);
    Ko_WriteDicomFile(clone.Get(), Ko::Path(JoinPath(OSPGetTempFolder(), file).GetString()).Get());
    AddImageOpsReportEntry(clone, kNames[operation]);
}

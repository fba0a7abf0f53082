// The tag and UID dictionaries through the exports and the internal lookups.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Ko/DicomDictionary.h"
#include "Ko/Error.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dictionary.h"
#include "kodicom/vr.h"
#include "uid.h"

namespace dictionary_tests {

using ko::dicom::vr_code;
// The top bit is set, so this is a failure code. The tag lookup answers with it, whereas the UID
// lookup reports an unknown UID with the success code S_FALSE.
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070490u);

// Owns the string for the length of a scope, so a test that leaves early through ASSERT still
// frees it. Do not copy one: both copies would free the same pointer. The constructor needs a
// non-null text; tests of a null filter or keyword pass nullptr to the export directly.
struct Text {
    explicit Text(const char* text) : string(Vu::NewString(std::string_view(text))) {}
    ~Text() { Ko_FreeString(string); }
    KoString* string;
};

// Gives 0 when no error is recorded. An error left by an earlier call would show up here as well,
// so tests that expect 0 first clear it with Ko_SetError(0, nullptr).
HRESULT RecordedCode()
{
    Ko::Error error;
    return error.Get() ? error->GetCode() : 0;
}

// Walks the enumerator to its end and returns the keywords in the order they came, checking the
// enumerator's protocol on the way. Each test that filters tags thereby also tests the end of the
// walk.
std::vector<std::string> TagKeywords(const char* filter)
{
    Text text(filter);
    Ko::Dicom::IEnumTag* enumerator = nullptr;
    EXPECT_EQ(Ko_EnumDicomTagEx(text.string, &enumerator), S_OK);
    std::vector<std::string> keywords;
    // The EXPECT above does not stop the function, so a failed call must be caught here before the
    // pointer is used.
    if (!enumerator)
        return keywords;
    Ko::Dicom::TagInfo info{};
    while (enumerator->MoveNext() == S_OK) {
        EXPECT_EQ(enumerator->GetCurrent(&info), S_OK);
        // Copied into a std::string, so the result does not depend on the enumerator released
        // below.
        keywords.push_back(info.keyword);
    }
    // The loop has already seen one answer other than S_OK; this second call shows that the end is
    // repeated and that the walk does not start over.
    EXPECT_EQ(enumerator->MoveNext(), S_FALSE);  // stays exhausted
    EXPECT_EQ(enumerator->GetCurrent(&info), E_BOUNDS);
    enumerator->Release();
    return keywords;
}

TEST(TagDictionary, FirstAndLastRecords)
{
    const auto table = ko::dicom::tag_table();
    Ko::Dicom::TagInfo info{};
    ASSERT_EQ(Ko_EnumDicomTag(0, &info), S_OK);
    EXPECT_EQ(info.tag, 0x00000000u);
    EXPECT_STREQ(info.keyword, "CommandGroupLength");
    EXPECT_STREQ(info.name, "Command Group Length");
    ASSERT_EQ(Ko_EnumDicomTag(static_cast<uint32_t>(table.size() - 1), &info), S_OK);
    EXPECT_EQ(info.tag, 0xFFFEE0DDu);
    EXPECT_STREQ(info.keyword, "SequenceDelimitationItem");
    // Clears the thread's error so that the check two lines on can only see what the call past the
    // end recorded.
    Ko_SetError(0, nullptr);
    // An index equal to the size is the normal end of a walk by number, so it answers S_FALSE and
    // not a failure.
    EXPECT_EQ(Ko_EnumDicomTag(static_cast<uint32_t>(table.size()), &info), S_FALSE);
    EXPECT_EQ(RecordedCode(), 0);  // nothing recorded past the end
    EXPECT_EQ(Ko_EnumDicomTag(0, nullptr), E_INVALIDARG);
}

TEST(TagDictionary, TableInvariants)
{
    const auto table = ko::dicom::tag_table();
    EXPECT_GT(table.size(), 4661u);  // this edition is newer than 4661 records
    std::set<std::string> keywords;
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& entry = table[i];
        // Equal neighbours are allowed, as two records may share a tag, such as 0x00280400. The
        // order keeps them side by side, which the tests of duplicate tags below rely on.
        if (i > 0) {
            EXPECT_LE(table[i - 1].tag, entry.tag) << entry.keyword;
        }
        EXPECT_NE(entry.keyword[0], '\0');
        EXPECT_NE(entry.name[0], '\0');
        // insert() reports false in `second` for a keyword seen before. Keywords must be unique,
        // or a lookup by keyword could not reach every record.
        EXPECT_TRUE(keywords.insert(entry.keyword).second) << entry.keyword;
        EXPECT_NE(ko::dicom::vr_length_class(entry.vr), 0) << entry.keyword;
        // A digit that the mask leaves open must be zero in the stored tag. For 0x60003000 with
        // mask 0xFF00FFFF the open bits are 0x00FF0000, and the result is 0; a record stored as
        // 0x60023000 would leave 0x00020000 and fail.
        EXPECT_EQ(entry.tag & ~entry.mask, 0u) << entry.keyword;
    }
}

// Every record is reached through the indexes by its own keys; of two
// records of one tag, the first.
TEST(TagDictionary, EveryRecordFoundByTagAndKeyword)
{
    const auto table = ko::dicom::tag_table();
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& entry = table[i];
        // Addresses are compared, not contents: the lookup must hand out the very record in the
        // table.
        EXPECT_EQ(ko::dicom::lookup_keyword(entry.keyword), &entry) << entry.keyword;
        const ko::dicom::tag_entry* byTag = ko::dicom::lookup_tag(entry.tag);
        ASSERT_NE(byTag, nullptr) << entry.keyword;
        // Only one step back is looked at, which fits tags shared by two records at most. For such
        // a pair at i-1 and i, both turns expect the record at i-1.
        EXPECT_EQ(byTag, i > 0 && table[i - 1].tag == entry.tag ? &table[i - 1] : &entry) << entry.keyword;
    }
    for (const ko::dicom::uid_entry& entry : ko::dicom::uid_table()) {
        const ko::dicom::uid_entry* found = ko::dicom::lookup_uid(entry.uid);
        ASSERT_NE(found, nullptr) << entry.uid;
        EXPECT_STREQ(found->name, entry.name);
    }
}

// One expected answer of a lookup by number. With a null keyword the `vr` and `mask` columns are
// not compared.
struct TagCase {
    uint32_t tag;
    const char* keyword;  // null: not found
    uint16_t vr;
    uint32_t mask;
};

// Holds no state; it only ties the cases below to the test body.
class TagLookup : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagLookup, ByNumber)
{
    const TagCase& c = GetParam();
    Ko::Dicom::TagInfo info{};
    // The null keyword makes the export search by number.
    const HRESULT result = Ko_LookupDicomTag(c.tag, nullptr, &info);
    if (!c.keyword) {
        EXPECT_EQ(result, kNotFound);
        // A miss is also recorded as the thread's error, with the same code as the one returned.
        EXPECT_EQ(RecordedCode(), kNotFound);
        return;
    }
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(info.tag, c.tag);
    EXPECT_STREQ(info.keyword, c.keyword);
    EXPECT_EQ(info.vr, c.vr);
    EXPECT_EQ(info.mask, c.mask);
}

// An F in the mask marks a fixed hex digit and a 0 an open one. Still, a tag is found only as
// stored: 0x60023000 & 0xFF00FFFF is 0x60003000, the tag of OverlayData, yet its row expects no
// match. The row for 0x00280400 also fixes which of two records with that tag is returned.
INSTANTIATE_TEST_SUITE_P(
    Cases, TagLookup,
    ::testing::Values(TagCase{0x00100010, "PatientName", vr_code('P', 'N'), 0xFFFFFFFF},
                      TagCase{0x00280400, "RowsForNthOrderCoefficients", vr_code('U', 'S'), 0xFFFFFF0F},
                      TagCase{0x60003000, "OverlayData", vr_code('O', 'B'), 0xFF00FFFF},
                      TagCase{0x60023000, nullptr, 0, 0},  // no masking by number
                      TagCase{0x50000005, "CurveDimensions", vr_code('U', 'S'), 0xFF00FFFF},
                      TagCase{0x7F000010, "VariablePixelData", vr_code('O', 'B'), 0xFF00FFFF},
                      TagCase{0x00203100, "SourceImageIDs", vr_code('C', 'S'), 0xFFFFFF00},
                      TagCase{0x10000000, "EscapeTriplet", vr_code('U', 'S'), 0xFFFF000F},
                      TagCase{0x10100000, "ZonalMap", vr_code('U', 'S'), 0xFFFF0000},
                      TagCase{0x7FE00010, "PixelData", vr_code('O', 'B'), 0xFFFFFFFF},
                      TagCase{0xFFFEE000, "Item", vr_code('U', 'L'), 0xFFFFFFFF},
                      TagCase{0x00020000, "FileMetaInformationGroupLength", vr_code('U', 'L'), 0xFFFFFFFF},
                      TagCase{0x00080000, nullptr, 0, 0},  // group lengths only where listed
                      TagCase{0x00280020, "_00280020", vr_code('O', 'B'), 0xFFFFFFFF},
                      TagCase{0xC0000007, "KRM_Labels", vr_code('O', 'B'), 0xFFFFFFFF},
                      TagCase{0xC0000008, "KRM_EmbeddedFileSequence", vr_code('S', 'Q'), 0xFFFFFFFF},
                      TagCase{0xA0010010, "VORir_ThumbnailJpg", vr_code('O', 'B'), 0xFFFFFFFF},
                      TagCase{0x00090010, nullptr, 0, 0},  // other private tags are not listed
                      TagCase{0xC0000010, nullptr, 0, 0}));

// States the library's own attributes a second time, so a change to a tag, VR, keyword or name in
// the table must be made here too.
TEST(TagDictionary, OwnAttributes)
{
    struct Own {
        uint32_t tag;
        const char* vr;
        const char* keyword;
        const char* name;
    };
    const Own own[] = {
        {0xA0010010, "OB", "VORir_ThumbnailJpg", "Thumbnail"},
        {0xC0000001, "LO", "KRM_FromServer", "From Server"},
        {0xC0000002, "UN", "KRM_Selected", "Selected"},
        {0xC0000003, "LO", "KRM_Path", "Path"},
        {0xC0000004, "UN", "KRM_ID", "KRM ID"},
        {0xC0000005, "LT", "KRM_Changes", "Changes"},
        {0xC0000006, "FD", "KRM_Calibration", "Calibration"},
        {0xC0000007, "OB", "KRM_Labels", "Labels"},
        {0xC0000008, "SQ", "KRM_EmbeddedFileSequence", "Embedded File Sequence"},
        {0xC0000009, "UN", "KRM_EmbeddedFile", "Embedded File"},
        {0xC000000A, "UN", "KRM_EmbeddedFileInfo", "Embedded File Info"},
        {0xC000000B, "LO", "KRM_RetrievedImage", "Retrieved Image"},
        {0xC000000C, "UN", "KRM_OriginalAETitle", "Original AE Title"},
        {0xC000000D, "SL", "KRM_MaximumImageDimensions", "Maximum Image Dimensions"},
        {0xC000000E, "SL", "KRM_StampOrThumbnail", "Stamp or Thumbnail"},
        {0xC000000F, "LT", "KRM_ImageOperation", "Image Operation"},
    };
    // Counts the table's private rows by their source, so an attribute added to the table but not
    // to the list above fails the test. Each comparison adds 0 or 1.
    size_t privateRows = 0;
    for (const auto& entry : ko::dicom::tag_table())
        privateRows += entry.source == static_cast<uint32_t>(ko::dicom::tag_source::private_);
    EXPECT_EQ(privateRows, std::size(own));
    for (const Own& o : own) {
        const ko::dicom::tag_entry* entry = ko::dicom::lookup_tag(o.tag);
        ASSERT_NE(entry, nullptr) << o.keyword;
        EXPECT_EQ(entry->vr, vr_code(o.vr[0], o.vr[1])) << o.keyword;
        EXPECT_STREQ(entry->keyword, o.keyword);
        EXPECT_STREQ(entry->name, o.name);
        // The plain number pins the stored value itself, apart from the enumerator used for the
        // count.
        EXPECT_EQ(entry->source, 5u);
        EXPECT_EQ(ko::dicom::lookup_keyword(o.keyword), entry);
    }
}

TEST(TagDictionary, RepeatingFamilyComesFirst)
{
    const ko::dicom::tag_entry* family = ko::dicom::lookup_tag(0x00280400);
    ASSERT_NE(family, nullptr);
    EXPECT_STREQ(family->keyword, "RowsForNthOrderCoefficients");
    // Stepping from the found record to the next is valid because the table is sorted by tag and
    // records of one tag are neighbours.
    EXPECT_EQ(family[1].tag, 0x00280400u);
    EXPECT_STREQ(family[1].keyword, "TransformLabel");
    // The second record of a shared tag can be reached by keyword, though a lookup by number stops
    // at the first.
    EXPECT_EQ(ko::dicom::lookup_keyword("TransformLabel"), family + 1);
}

TEST(TagDictionary, KeywordLookupIsExact)
{
    Text name("PatientName");
    Ko::Dicom::TagInfo info{};
    // A keyword, when given, decides alone. The number here belongs to no expected record, so a
    // result of PatientName can only come from the text.
    ASSERT_EQ(Ko_LookupDicomTag(0xDEADBEEF, name.string, &info), S_OK);  // the tag is ignored
    EXPECT_EQ(info.tag, 0x00100010u);
    EXPECT_EQ(info.vr, vr_code('P', 'N'));
    Text lower("patientname");
    // The number passed along is a listed tag, so the miss shows two things: case matters, and
    // there is no falling back to the number.
    EXPECT_EQ(Ko_LookupDicomTag(0x00100010, lower.string, &info), kNotFound);
    Text empty("");
    EXPECT_EQ(Ko_LookupDicomTag(0x00100010, empty.string, &info), kNotFound);
    EXPECT_EQ(Ko_LookupDicomTag(0x00100010, nullptr, nullptr), E_INVALIDARG);
    // One letter too few and one too many: neither a prefix nor a longer text counts as a match.
    EXPECT_EQ(ko::dicom::lookup_keyword("PatientNam"), nullptr);
    EXPECT_EQ(ko::dicom::lookup_keyword("PatientNameX"), nullptr);
}

TEST(TagDictionary, DictionaryVr)
{
    EXPECT_EQ(ko::dicom::dictionary_vr(0x00100010), vr_code('P', 'N'));
    // A tag without a record gets UN and no error, so callers need not handle a miss.
    EXPECT_EQ(ko::dicom::dictionary_vr(0x00091001), vr_code('U', 'N'));
    // Group 6002 belongs to the overlay family by its mask, but this lookup does not apply masks
    // either, so the answer is UN and not OB.
    EXPECT_EQ(ko::dicom::dictionary_vr(0x60023000), vr_code('U', 'N'));
}

TEST(TagEnumerator, TagPrefixFilter)
{
    const std::vector<std::string> upper = TagKeywords("7FE0");
    ASSERT_FALSE(upper.empty());
    // Results come in table order, that is by tag, and not by the alphabet.
    EXPECT_EQ(upper.front(), "ExtendedOffsetTable");
    EXPECT_EQ(TagKeywords("7fe0"), upper);
    // The expected number is counted from the table itself, so a newer edition with more tags in
    // this group needs no change here. The shift leaves the group: 0x7FE00010 >> 16 is 0x7FE0.
    size_t expected = 0;
    for (const auto& entry : ko::dicom::tag_table())
        expected += (entry.tag >> 16) == 0x7FE0;
    EXPECT_EQ(upper.size(), expected);

    EXPECT_EQ(TagKeywords("00100010"), std::vector<std::string>{"PatientName"});
    EXPECT_EQ(TagKeywords("00100010FFFF"), std::vector<std::string>{"PatientName"});  // past 8 digits ignored
    EXPECT_EQ(TagKeywords("").size(), ko::dicom::tag_table().size());
    // A filter that matches nothing is not an error: TagKeywords still expects S_OK, and the walk
    // ends at once.
    EXPECT_TRUE(TagKeywords("00100011").empty());
}

TEST(TagEnumerator, KeywordPatternFilter)
{
    // A keyword pattern ignores case and need only match the start. The order is again by tag,
    // which puts PixelData, at 0x7FE00010, last.
    EXPECT_EQ(TagKeywords("pixeldata"),
              (std::vector<std::string>{"PixelDataAreaOriginRelativeToFOV", "PixelDataAreaRotationAngleRelativeToFOV",
                                        "PixelDataProviderURL", "PixelData"}));
    // PatientIdentityRemoved belongs here for the same two reasons: it starts with "PatientId",
    // and "Id" equals "ID" when case is ignored.
    EXPECT_EQ(TagKeywords("PatientID"), (std::vector<std::string>{"PatientID", "PatientIdentityRemoved"}));
    // The star may also stand for nothing, which is how PatientName is matched. Other keywords may
    // be in the result, so only the presence of these three is checked.
    const auto names = TagKeywords("patient*name");
    for (const char* wanted : {"PatientName", "PatientBirthName", "PatientMotherBirthName"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    for (const auto& keyword : TagKeywords("Patient?ame"))
        EXPECT_EQ(keyword.rfind("Patient", 0), 0u);
    EXPECT_TRUE(TagKeywords("Patient.Name").empty());  // a dot is a literal dot
}

TEST(TagEnumerator, BadPatternIsAnError)
{
    Text filter("Patient[");
    // Starts as a value that is not null and is never dereferenced, so the check below proves that
    // a failing call sets the pointer to null and does not merely leave it alone.
    Ko::Dicom::IEnumTag* enumerator = reinterpret_cast<Ko::Dicom::IEnumTag*>(1);
    EXPECT_NE(Ko_EnumDicomTagEx(filter.string, &enumerator), S_OK);
    EXPECT_EQ(enumerator, nullptr);
    EXPECT_EQ(Ko_EnumDicomTagEx(nullptr, nullptr), E_INVALIDARG);
}

TEST(TagEnumerator, AnswersItsInterfaces)
{
    Ko::Dicom::IEnumTag* enumerator = nullptr;
    // A null filter is accepted here, whereas a null place for the result is an invalid argument.
    ASSERT_EQ(Ko_EnumDicomTagEx(nullptr, &enumerator), S_OK);
    ASSERT_NE(enumerator, nullptr);
    Ko::Dicom::TagInfo info{};
    EXPECT_EQ(enumerator->GetCurrent(&info), E_BOUNDS);  // before the first MoveNext
    // The enumerator still stands before the first record, so this also shows that the argument is
    // checked before the position.
    EXPECT_EQ(enumerator->GetCurrent(nullptr), E_INVALIDARG);
    void* other = nullptr;
    ASSERT_EQ(enumerator->QueryInterface(Ko::Dicom::IEnumTag::IID, &other), S_OK);
    EXPECT_EQ(other, enumerator);
    // A successful QueryInterface added a reference, which is given back here. The refused one
    // below returns none to release.
    static_cast<IUnknown*>(other)->Release();
    EXPECT_EQ(enumerator->QueryInterface(Ko::Dicom::IEnumUid::IID, &other), E_NOINTERFACE);
    // Zero means that this was the last reference: the call that made the enumerator handed over
    // exactly one, and the queries above left none behind.
    EXPECT_EQ(enumerator->Release(), 0u);
}

// UIDs -------------------------------------------------------------------

std::vector<std::string> UidTexts(const char* filter, uint32_t kindMask, uint32_t flagsMask)
{
    // Collects the UIDs that pass all three conditions, in table order. A kind mask of 0 lets
    // every kind through, and otherwise a record needs a bit in common with it. Retired records,
    // with flag 1, appear only if that bit is set in `flagsMask`.
    Text text(filter);
    Ko::Dicom::IEnumUid* enumerator = nullptr;
    EXPECT_EQ(Ko_EnumDicomUidEx(text.string, kindMask, flagsMask, &enumerator), S_OK);
    std::vector<std::string> uids;
    if (!enumerator)
        return uids;
    Ko::Dicom::UidInfo info{};
    while (enumerator->MoveNext() == S_OK) {
        EXPECT_EQ(enumerator->GetCurrent(&info), S_OK);
        uids.push_back(info.uid);
    }
    // After Reset the enumerator stands before the first record again, so reading is out of bounds
    // until MoveNext, and the walk must then begin with the same UID as before.
    enumerator->Reset();
    EXPECT_EQ(enumerator->GetCurrent(&info), E_BOUNDS);
    if (!uids.empty()) {
        EXPECT_EQ(enumerator->MoveNext(), S_OK);
        EXPECT_EQ(enumerator->GetCurrent(&info), S_OK);
        EXPECT_EQ(uids.front(), info.uid);
    }
    enumerator->Release();
    return uids;
}

TEST(UidDictionary, LookupAndEnumerate)
{
    Ko::Dicom::UidInfo info{};
    ASSERT_EQ(Ko_EnumDicomUid(0, &info), S_OK);
    EXPECT_STREQ(info.uid, "1.2.840.10008.1.1");
    EXPECT_STREQ(info.name, "Verification SOP Class");

    Text implicit("1.2.840.10008.1.2");
    ASSERT_EQ(Ko_LookupDicomUid(implicit.string, &info), S_OK);
    EXPECT_EQ(info.kind, Ko::Dicom::UidKindTransferSyntax);
    EXPECT_EQ(info.flags, 0u);

    Ko_SetError(0, nullptr);
    Text unknown("1.2.3.4");
    // Unlike the tag lookup, a miss here is no failure and records nothing, which the next line
    // checks after the clearing above.
    EXPECT_EQ(Ko_LookupDicomUid(unknown.string, &info), S_FALSE);
    EXPECT_EQ(RecordedCode(), 0);
    EXPECT_EQ(Ko_LookupDicomUid(nullptr, &info), E_INVALIDARG);
    EXPECT_EQ(Ko_LookupDicomUid(implicit.string, nullptr), E_INVALIDARG);

    // The count comes from the table, so the last valid index and the first one past it stay right
    // when UIDs are added.
    const auto count = static_cast<uint32_t>(ko::dicom::uid_table().size());
    EXPECT_EQ(Ko_EnumDicomUid(count - 1, &info), S_OK);
    EXPECT_EQ(Ko_EnumDicomUid(count, &info), S_FALSE);
}

// Both numbers are compared whole and not by mask, so an extra bit in a record fails its case.
struct UidKindCase {
    const char* uid;
    uint32_t kind;
    uint32_t flags;
};

class UidKinds : public ::testing::TestWithParam<UidKindCase> {};

TEST_P(UidKinds, Classified)
{
    const ko::dicom::uid_entry* entry = ko::dicom::lookup_uid(GetParam().uid);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, GetParam().kind) << entry->name;
    EXPECT_EQ(entry->flags, GetParam().flags) << entry->name;
}

// The kinds are sums of bits. The three query rows share 0x0202 and differ in one bit, 0x1000 for
// FIND, 0x4000 for MOVE and 0x2000 for GET, while verification has 0x0202 alone. The retired JPEG
// row has the bit 0x80 that the enumerator tests below use to select transfer syntaxes.
INSTANTIATE_TEST_SUITE_P(
    Cases, UidKinds,
    ::testing::Values(UidKindCase{"1.2.840.10008.5.1.4.1.1.1", 0x00010102, 0},         // CR image storage
                      UidKindCase{"1.2.840.10008.5.1.4.1.1.1.3", 0x00010102, 0},       // intra-oral, for presentation
                      UidKindCase{"1.2.840.10008.5.1.4.1.1.11.1", 0x00040102, 0},      // grayscale presentation state
                      UidKindCase{"1.2.840.10008.5.1.4.1.2.1.1", 0x00001202, 0},       // patient root FIND
                      UidKindCase{"1.2.840.10008.5.1.4.1.2.2.2", 0x00004202, 0},       // study root MOVE
                      UidKindCase{"1.2.840.10008.5.1.4.1.2.2.3", 0x00002202, 0},       // study root GET
                      UidKindCase{"1.2.840.10008.5.1.1.1", 0x00000402, 0},             // basic film session
                      UidKindCase{"1.2.840.10008.1.5.1", 0x02000004, 0},               // hot iron palette
                      UidKindCase{"1.2.840.10008.1.4.1.1", 0x01000004, 0},             // Talairach frame
                      UidKindCase{"1.2.840.10008.1.1", 0x00000202, 0},                 // verification
                      UidKindCase{"1.2.840.10008.1.20.1", 0x00000202, 0},              // storage commitment push
                      UidKindCase{"1.2.840.10008.5.1.4.1.1.88.11", 0x00080102, 0},     // basic text SR
                      UidKindCase{"1.2.840.10008.5.1.4.1.1.104.1", 0x00100102, 0},     // encapsulated PDF
                      UidKindCase{"1.2.840.10008.5.1.4.1.1.9.1.1", 0x00020102, 0},     // 12-lead ECG
                      UidKindCase{"1.2.840.10008.5.1.4.1.1.481.3", 0x00400102, 0},     // RT structure set
                      UidKindCase{"1.2.840.10008.1.2.4.52", 0x00000080, 1},            // retired JPEG
                      UidKindCase{"1.2.840.10008.3.1.1.1", 0x00000010, 0}));           // application context

TEST(UidDictionary, RetiredNames)
{
    const ko::dicom::uid_entry* entry = ko::dicom::lookup_uid("1.2.840.10008.1.2.4.52");
    ASSERT_NE(entry, nullptr);
    const std::string name = entry->name;
    // The suffix is ten characters long with its leading space. The name must be at least that
    // long, or the subtraction would wrap and substr would throw.
    EXPECT_EQ(name.substr(name.size() - 10), " (Retired)");
    // The cast makes the argument a null C string and so chooses the pointer form; the answer is
    // null, without reading any text.
    EXPECT_EQ(ko::dicom::lookup_uid(static_cast<const char*>(nullptr)), nullptr);
}

TEST(UidEnumerator, MasksAndFilter)
{
    const auto current = UidTexts("", 0, 0);
    for (const auto& uid : current)
        EXPECT_EQ(ko::dicom::lookup_uid(uid)->flags, 0u) << uid;

    // Counted over the whole table, retired records included, so it must equal the enumeration
    // with flag 1 allowed.
    size_t transferSyntaxes = 0;
    for (const auto& entry : ko::dicom::uid_table())
        transferSyntaxes += (entry.kind & 0x80) != 0;
    const auto syntaxes = UidTexts("", 0x80, 1);
    EXPECT_EQ(syntaxes.size(), transferSyntaxes);
    EXPECT_GE(syntaxes.size(), 43u);
    EXPECT_NE(std::find(syntaxes.begin(), syntaxes.end(), "1.2.840.10008.1.2.4.52"), syntaxes.end());
    // The same kind without the flag: the retired syntax found above must now be absent.
    const auto currentSyntaxes = UidTexts("", 0x80, 0);
    EXPECT_EQ(std::find(currentSyntaxes.begin(), currentSyntaxes.end(), "1.2.840.10008.1.2.4.52"),
              currentSyntaxes.end());

    // By name prefix, case-insensitive, or by UID prefix with literal dots.
    const auto jpeg = UidTexts("jpeg baseline", 0x80, 0);
    ASSERT_EQ(jpeg.size(), 1u);
    EXPECT_EQ(jpeg.front(), "1.2.840.10008.1.2.4.50");
    // The filter is a prefix and not a whole UID, so it reaches 1.2.840.10008.1.2.4.50 and any
    // others that begin this way; only the first is fixed here.
    const auto byUid = UidTexts("1.2.840.10008.1.2.4.5", 0, 1);
    EXPECT_EQ(byUid.front(), "1.2.840.10008.1.2.4.50");
    EXPECT_TRUE(UidTexts("1x2x840", 0, 1).empty());
}

TEST(UidDictionary, OrganisationClassesFollowTheRoot)
{
    // The root is shared by the whole process and changes what uid_table() returns, so it is kept
    // and put back at the end for the tests that follow.
    const auto saved = Vu::OrganisationUidRoot();
    Vu::SetOrganisationUidRoot(std::string("1.2.826.0.1.3680043.9.7876"));
    const auto table = ko::dicom::uid_table();
    ASSERT_GE(table.size(), 6u);
    // With a root set, the six records of the organisation stand at the end of the table, so they
    // are addressed from there.
    const auto* own = &table[table.size() - 6];
    EXPECT_STREQ(own[0].uid, "1.2.826.0.1.3680043.9.7876");
    EXPECT_STREQ(own[0].name, "KRM Application Class");
    // The first 7876 is the end of the root and the second belongs to the suffix ".7876.1". With
    // the root "1.2.3", the last record's suffix gives 1.2.3.7876.2.1, as looked up below.
    EXPECT_STREQ(own[1].uid, "1.2.826.0.1.3680043.9.7876.7876.1");
    EXPECT_STREQ(own[5].uid, "1.2.826.0.1.3680043.9.7876.7876.2.1");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(own[i].kind, 0x40u);
        EXPECT_EQ(own[i].flags, 0u);
    }
    const ko::dicom::uid_entry* found = ko::dicom::lookup_uid("1.2.826.0.1.3680043.9.7876.7876.1.100");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->kind, 0x40u);
    // Kept across the change of root to show below that the old text can still be read.
    const char* oldText = own[0].uid;

    Vu::SetOrganisationUidRoot(std::string("1.2.3"));
    // The lookup follows the new root at once: the new UID is found and the one built from the old
    // root is gone.
    EXPECT_NE(ko::dicom::lookup_uid("1.2.3.7876.2.1"), nullptr);
    EXPECT_EQ(ko::dicom::lookup_uid("1.2.826.0.1.3680043.9.7876.7876.1.100"), nullptr);
    EXPECT_STREQ(oldText, "1.2.826.0.1.3680043.9.7876");  // records handed out stay valid

    // Without a root the six records disappear. `table` was taken before and still has the old
    // size, which gives the number to compare with.
    Vu::SetOrganisationUidRoot(std::nullopt);
    EXPECT_EQ(ko::dicom::uid_table().size(), table.size() - 6);
    Vu::SetOrganisationUidRoot(saved);
}

}  // namespace dictionary_tests

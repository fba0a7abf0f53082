// SOP classes looked up as IOD definitions, and datasets populated from them:
// the lookup results, the module lists, the requirement levels, the encoded
// conditions and fixed values, and dciodvfy's view of populated files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "Ko/DicomClass.h"
#include "Ko/DicomFile.h"
#include "Ko/Identifiers.h"
#include "dicom_model_support.h"
#include "kodicom/dataset.h"
#include "kodicom/dictionary.h"
#include "kodicom/iod.h"
#include "kodicom/iod_objects.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace iod_tests {

// The SOP classes used throughout: computed radiography, digital X-ray for presentation, and
// intra-oral X-ray for presentation and for processing.
constexpr const char* kCr = "1.2.840.10008.5.1.4.1.1.1";
constexpr const char* kDxPresentation = "1.2.840.10008.5.1.4.1.1.1.1";
constexpr const char* kIoPresentation = "1.2.840.10008.5.1.4.1.1.1.3";
constexpr const char* kIoProcessing = "1.2.840.10008.5.1.4.1.1.1.3.1";

Ko::Dicom::Class Lookup(const char* uid)
{
    return Ko::Dicom::Class(Ko::String(uid));
}

// Gives an empty string both for a missing element and for one without values. Tests that need to
// tell the two apart use Contains or GetCount.
std::string Text(const Ko::Dicom::Dataset& dataset, uint32_t tag)
{
    const Ko::Dicom::Element element = dataset.GetElement(tag);
    return element.Get() && element.GetCount() > 0 ? element.GetString(0).ToStdString() : std::string();
}

// The dataset is a handle, so filling it changes the caller's object even through the const
// reference, and the returned handle refers to that same object. Without the last argument, each
// call starts from a new empty dataset.
Ko::Dicom::Dataset Populated(const char* uid, int32_t level, const Ko::Dicom::Dataset& dataset = {})
{
    EXPECT_TRUE(Lookup(uid).Populate(dataset, level));
    return dataset;
}

// The ASSERT ends only this helper when it fails; the calling test goes on.
void SetText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text)
{
    ASSERT_TRUE(dataset.GetOrCreate(tag).SetString(0, Ko::String(text)));
}

// A std::set keeps the tags sorted, which std::includes requires of both its ranges.
std::set<uint32_t> Tags(const Ko::Dicom::Dataset& dataset)
{
    std::set<uint32_t> tags;
    for (const Ko::Dicom::Element& element : dataset)
        tags.insert(element.Get()->GetTag());
    return tags;
}

// Casts to the library's own module class to read the usage, so it may only be given modules that
// this library created.
unsigned UsageOf(const Ko::Dicom::Module& module)
{
    return static_cast<Vu::Dicom::Module*>(module.Get())->Usage();
}

TEST(IodDefinitions, TablesOfTheEditionAndEveryClassReference)
{
    // These counts pin the generated size of the tables: adding or removing a definition means
    // changing the number here, and the class count at the end of this test if a UID entry refers
    // to it.
    EXPECT_EQ(ko::dicom::iod_table().size(), 71u);
    EXPECT_EQ(ko::dicom::module_table().size(), 183u);
    EXPECT_EQ(ko::dicom::iod_stream()[0], 8) << "reference 0 is the empty list";
    size_t classes = 0;
    for (const ko::dicom::uid_entry& entry : ko::dicom::uid_table()) {
        // The UID table also holds entries without an IOD, which have nothing to populate.
        if (!entry.iod)
            continue;
        ++classes;
        SCOPED_TRACE(entry.uid);
        EXPECT_NE(ko::dicom::find_iod(entry.iod), nullptr);
        // Every class populates at the widest level: no list of the stream
        // loops or holds an invalid item.
        Ko::Dicom::Dataset dataset;
        // Level 3 is the widest level used in these tests, so it walks the most items of each
        // class. Every class gets a fresh dataset, so that nothing left by one can satisfy a
        // condition of the next.
        EXPECT_TRUE(Lookup(entry.uid).Populate(dataset, 3));
        EXPECT_EQ(Text(dataset, 0x00080016), entry.uid);
    }
    EXPECT_EQ(classes, 77u);
    ASSERT_NE(ko::dicom::lookup_uid(kCr), nullptr);
    EXPECT_STREQ(ko::dicom::find_iod(ko::dicom::lookup_uid(kCr)->iod)->name, "CR Image");
}

TEST(IodDefinitions, LookupMissesGiveOneAndNoObject)
{
    // The Verification class, an unknown UID and a transfer syntax: being a registered UID is not
    // enough, it has to name a class with an IOD.
    for (const char* uid : {"1.2.840.10008.1.1", "1.2.3.4.5", "1.2.840.10008.1.2"}) {
        SCOPED_TRACE(uid);
        // A marker value that is compared but never dereferenced; it shows whether the lookup
        // wrote to the out pointer.
        Ko::Dicom::IClass* found = reinterpret_cast<Ko::Dicom::IClass*>(0x1);
        // S_FALSE counts as success for the SUCCEEDED macro, so a caller has to compare with S_OK
        // or look at the pointer to notice a miss.
        EXPECT_EQ(Ko_LookupDicomClass(Ko::String(uid).Get(), &found), S_FALSE);
        EXPECT_EQ(found, reinterpret_cast<Ko::Dicom::IClass*>(0x1)) << "out stays untouched";
    }
    Ko::Dicom::IClass* found = nullptr;
    // A null UID is treated as a miss, whereas a null out pointer is an error.
    EXPECT_EQ(Ko_LookupDicomClass(nullptr, &found), S_FALSE);
    EXPECT_EQ(Ko_LookupDicomClass(Ko::String(kCr).Get(), nullptr), E_INVALIDARG);
}

TEST(IodDefinitions, ClassNamesItsIodAndListsModulesInOrder)
{
    // A borrowed reference header is copied: the class outlives the caller's text.
    char text[] = "1.2.840.10008.5.1.4.1.1.1";
    KoString header{};
    KoString* borrowed = nullptr;
    // The string refers to the local array instead of owning its text. The length leaves out the
    // terminating null.
    ASSERT_EQ(Ko_CreateStringReference(text, sizeof text - 1, &header, &borrowed), S_OK);
    Ko::Dicom::Class cr;
    ASSERT_EQ(Ko_LookupDicomClass(borrowed, cr.ReleaseAndGetAddressOf()), S_OK);
    // Overwrites the text after the lookup: a class that had kept only the pointer would now give
    // a UID that starts with X.
    text[0] = 'X';
    EXPECT_EQ(cr.GetUid().ToStdString(), kCr);
    EXPECT_EQ(cr.GetName().ToStdString(), "CR Image");
    EXPECT_EQ(cr->Reserved(), S_OK);

    const UINT count = cr.GetCount();
    // Guards the use of modules 0 and 1 below.
    ASSERT_GE(count, 2u);
    EXPECT_EQ(cr[0].GetName().ToStdString(), "Patient");
    EXPECT_EQ(UsageOf(cr[0]), 1u);
    EXPECT_EQ(cr[1].GetName().ToStdString(), "Clinical Trial Subject");
    EXPECT_EQ(UsageOf(cr[1]), 3u);
    Ko::Dicom::IModule* module = nullptr;
    // The count itself is the first index out of range. The call must fail and leave the pointer
    // null.
    EXPECT_EQ(cr->GetModule(count, &module), E_BOUNDS);
    EXPECT_EQ(module, nullptr);

    KoString* description = nullptr;
    ASSERT_EQ(cr[0]->GetDescription(&description), S_OK);
    ASSERT_NE(description, nullptr);
    // An empty description is still a real string with length 0 and a terminator, not a null
    // pointer, and the caller has to free it.
    EXPECT_EQ(description->length, 0u);
    EXPECT_EQ(description->data[0], '\0');
    Ko_FreeString(description);
    EXPECT_EQ(cr[0]->GetDescription(nullptr), E_INVALIDARG);

    // Both branches of the intra-oral conditions are listed.
    std::set<std::string> names;
    // Listing the modules takes no dataset, so conditions cannot be decided at this point and the
    // modules of every branch appear.
    for (const Ko::Dicom::Module& each : Lookup(kIoPresentation))
        names.insert(each.GetName().ToStdString());
    EXPECT_TRUE(names.count("Overlay Plane"));
    EXPECT_TRUE(names.count("VOI LUT"));
}

TEST(IodDefinitions, ModulePopulateChecksItsDataset)
{
    const Ko::Dicom::Class cr = Lookup(kCr);
    EXPECT_EQ(cr[0]->Populate(nullptr, 3), E_INVALIDARG);
    const Ko::Handle<Vu::Dicom::Element> element = dicom_test::Make(0x00100010, "PN");
    // An element handed over as a plain interface pointer is a valid object but not a dataset,
    // hence another error than for null.
    EXPECT_EQ(cr[0]->Populate(dicom_test::Unknown(element), 3), E_NOINTERFACE);
    // The class accepts a null dataset and does nothing, unlike its modules, which refuse it.
    EXPECT_EQ(cr->Populate(nullptr, 3), S_OK) << "nothing to fill";
    Ko::Dicom::Dataset dataset;
    EXPECT_EQ(cr[0]->Populate(dataset.Get(), 2), S_OK);
    EXPECT_TRUE(dataset.Contains(0x00100010));
    EXPECT_FALSE(dataset.Contains(0x00080016)) << "only the class sets the SOP Class UID";
}

TEST(IodDefinitions, LevelsWidenWhatIsCreated)
{
    // Three separate datasets, so that no level builds on what another one created.
    const Ko::Dicom::Dataset one = Populated(kCr, 1);
    const Ko::Dicom::Dataset two = Populated(kCr, 2);
    const Ko::Dicom::Dataset three = Populated(kCr, 3);
    EXPECT_EQ(Text(one, 0x00080016), kCr);
    EXPECT_EQ(one.GetSopClassUid().ToStdString(), kCr);
    EXPECT_TRUE(Ko::Dicom::Dataset().GetSopClassUid().IsEmpty());
    const Ko::Dicom::Dataset command;
    SetText(command, 0x00000002, "1.2.840.10008.5.1.4.1.1.7");
    EXPECT_EQ(command.GetSopClassUid().ToStdString(), "1.2.840.10008.5.1.4.1.1.7") << "a command's Affected SOP Class UID";
    EXPECT_TRUE(one.Contains(0x0020000D)) << "Study Instance UID, type 1";
    EXPECT_FALSE(one.Contains(0x00100010)) << "Patient's Name is type 2";
    EXPECT_FALSE(one.Contains(0x00180015)) << "Body Part Examined is type 2 in CR Series";
    EXPECT_TRUE(two.Contains(0x00100010));
    EXPECT_TRUE(two.Contains(0x00100020));
    EXPECT_EQ(two.GetElement(0x00100010).GetCount(), 0u) << "created empty";
    EXPECT_FALSE(two.Contains(0x00100021)) << "type 3";
    EXPECT_TRUE(three.Contains(0x00100021));
    EXPECT_TRUE(three.Contains(0x00181600)) << "Display Shutter, a user option, leaves its shape behind";
    // At level 3 the shutter shape is created but has no value, so it does not yet select the
    // attributes of a certain shape; the condition cases below supply one.
    EXPECT_EQ(three.GetElement(0x00181600).GetCount(), 0u);
    const std::set<uint32_t> a = Tags(one), b = Tags(two), c = Tags(three);
    // Each level must keep all tags of the level before it, and the size checks that follow show
    // that it also adds at least one.
    EXPECT_TRUE(std::includes(b.begin(), b.end(), a.begin(), a.end()));
    EXPECT_TRUE(std::includes(c.begin(), c.end(), b.begin(), b.end()));
    EXPECT_LT(a.size(), b.size());
    EXPECT_LT(b.size(), c.size());
}

TEST(IodDefinitions, PresentValuesStayAndFixedValuesReplaceThem)
{
    Ko::Dicom::Dataset dataset;
    SetText(dataset, 0x00100010, "Doe^Jane");
    // CR images are fixed to MONOCHROME2, so this value must be replaced, while the name, which
    // has no fixed value, must stay.
    SetText(dataset, 0x00280004, "RGB");
    // The result can be ignored because the passed handle refers to the dataset that is filled.
    Populated(kCr, 2, dataset);
    EXPECT_EQ(Text(dataset, 0x00100010), "Doe^Jane");
    EXPECT_EQ(Text(dataset, 0x00280004), "MONOCHROME2");
}

TEST(IodDefinitions, DigitalXRayFixedValues)
{
    const Ko::Dicom::Dataset io = Populated(kIoPresentation, 1);
    EXPECT_EQ(Text(io, 0x00080060), "IO");
    EXPECT_EQ(Text(io, 0x00080068), "FOR PRESENTATION") << "the third UID of the condition";
    EXPECT_EQ(Text(io, 0x00280004), "MONOCHROME2");
    EXPECT_EQ(Text(io, 0x00281052), "0") << "a number converted to the DS text";
    EXPECT_EQ(Text(io, 0x00281053), "1");
    EXPECT_EQ(Text(io, 0x00281054), "US");
    EXPECT_EQ(Text(io, 0x20500020), "IDENTITY");
    uint64_t samples = 0;
    // Samples per Pixel is read as a number, as it is stored in binary form and not as text.
    EXPECT_TRUE(io.GetElement(0x00280002).TryGetUInt64(0, samples));
    EXPECT_EQ(samples, 1u);
    EXPECT_EQ(Text(Populated(kIoProcessing, 1), 0x00080068), "FOR PROCESSING");
    EXPECT_EQ(Text(Populated(kDxPresentation, 1), 0x00080068), "FOR PRESENTATION");
    // The digital X-ray class shares many modules with the intra-oral one, but must not pick up
    // its fixed modality.
    EXPECT_NE(Text(Populated(kDxPresentation, 1), 0x00080060), "IO");
}

// One dataset to start from and what populating it must lead to. Only the tags listed as created
// or absent are checked; others may come and go without failing the case.
struct ConditionCase {
    const char* name;
    // Set in this order before the class is populated, so that conditions can read them.
    std::vector<std::pair<uint32_t, const char*>> given;  // null text: present, no value
    const char* uid;
    int32_t level;
    std::vector<uint32_t> created;
    std::vector<uint32_t> absent;
};

class EncodedConditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(EncodedConditions, ThenListFollowsTheDataset)
{
    const ConditionCase& c = GetParam();
    Ko::Dicom::Dataset dataset;
    for (const auto& [tag, text] : c.given) {
        // A null text creates the element and leaves it without a value. The case with an empty
        // alternative birth date shows that being present is not enough: the calendar attribute is
        // created only when the date has a value.
        if (text)
            SetText(dataset, tag, text);
        else
            dataset.GetOrCreate(tag);
    }
    Populated(c.uid, c.level, dataset);
    for (uint32_t tag : c.created)
        EXPECT_TRUE(dataset.Contains(tag)) << std::hex << tag;
    for (uint32_t tag : c.absent)
        EXPECT_FALSE(dataset.Contains(tag)) << std::hex << tag;
}

// The given value picks the branch. RECTANGULAR in the shutter shape creates the four edge
// positions and neither the centre nor the polygon vertices; CIRCULAR creates centre and radius
// and no edges. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    IodDefinitions, EncodedConditions,
    ::testing::Values(
        ConditionCase{"AlternativeBirthDate", {{0x00100033, "20000101"}}, kCr, 1, {0x00100035}, {}},
        ConditionCase{"AlternativeDeathDate", {{0x00100034, "20200101"}}, kCr, 1, {0x00100035}, {}},
        ConditionCase{"NoAlternativeDates", {}, kCr, 1, {}, {0x00100035}},
        ConditionCase{"EmptyAlternativeDate", {{0x00100033, nullptr}}, kCr, 1, {}, {0x00100035}},
        ConditionCase{"PaletteColour", {{0x00280004, "PALETTE COLOR"}}, "1.2.840.10008.5.1.4.1.1.7", 1,
                      {0x00281101, 0x00281203}, {}},
        ConditionCase{"Monochrome", {}, "1.2.840.10008.5.1.4.1.1.7", 3, {}, {0x00281101}},
        ConditionCase{"RectangularShutter", {{0x00181600, "RECTANGULAR"}}, kCr, 3,
                      {0x00181602, 0x00181604, 0x00181606, 0x00181608}, {0x00181610, 0x00181620}},
        ConditionCase{"CircularShutter", {{0x00181600, "CIRCULAR"}}, kCr, 3, {0x00181610, 0x00181612},
                      {0x00181602, 0x00181620}},
        ConditionCase{"PolygonalCollimator", {{0x00181700, "POLYGONAL"}}, kIoPresentation, 3, {0x00181720},
                      {0x00181702, 0x00181710}},
        ConditionCase{"LossyRatio", {{0x00282110, "01"}}, kIoPresentation, 1, {0x00282112}, {}},
        ConditionCase{"NotLossy", {{0x00282110, "00"}}, kIoPresentation, 1, {}, {0x00282112}},
        ConditionCase{"WindowForPresentation", {}, kIoPresentation, 3, {0x00281050, 0x00281051}, {}},
        ConditionCase{"VoiLutModuleForPresentation", {}, kIoPresentation, 3, {0x00283010}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- dciodvfy -----------------------------------------------------------

// The values a writer supplies on top of a level-2 dataset: identities and a
// small image.
void SupplyWriterValues(const Ko::Dicom::Dataset& dataset)
{
    SetText(dataset, 0x00080018, "1.2.826.0.1.3680043.10.1234.1.1");
    SetText(dataset, 0x0020000D, "1.2.826.0.1.3680043.10.1234.2");
    SetText(dataset, 0x0020000E, "1.2.826.0.1.3680043.10.1234.3");
    SetText(dataset, 0x00100010, "Doe^Jane");
    SetText(dataset, 0x00100020, "P1");
    SetText(dataset, 0x00080020, "20240101");
    SetText(dataset, 0x00080030, "101010");
    // The doubled backslash is a single one in the string, the character that separates values in
    // DICOM text.
    SetText(dataset, 0x00080008, "ORIGINAL\\PRIMARY");
    SetText(dataset, 0x00200013, "1");
    SetText(dataset, 0x00200020, "A\\F");
    const Ko::Dicom::Element rows = dataset.GetOrCreate(0x00280010), columns = dataset.GetOrCreate(0x00280011);
    // Two rows by two columns match the four 16-bit samples written at the end. The high bit is 11
    // because it is one less than the 12 bits stored.
    rows.SetUInt64(0, 2);
    columns.SetUInt64(0, 2);
    dataset.GetOrCreate(0x00280002).SetUInt64(0, 1);
    dataset.GetOrCreate(0x00280100).SetUInt64(0, 16);
    dataset.GetOrCreate(0x00280101).SetUInt64(0, 12);
    dataset.GetOrCreate(0x00280102).SetUInt64(0, 11);
    dataset.GetOrCreate(0x00280103).SetUInt64(0, 0);
    SetText(dataset, 0x00020010, "1.2.840.10008.1.2.1");
    // Set only where populating left no modality; the intra-oral classes already have the fixed
    // value IO, which must not be overwritten.
    if (Text(dataset, 0x00080060).empty())
        SetText(dataset, 0x00080060, "CR");
    const uint16_t pixels[4] = {1, 2, 3, 4};
    // Removed first, so that the element is created anew with the value representation OW and
    // holds nothing but this fragment.
    dataset.Remove(0x7FE00010);
    ASSERT_EQ(dataset.GetOrCreate(0x7FE00010, dicom_test::Vr("OW")).Get()->SetFragment(0, pixels, sizeof pixels), S_OK);
}

TEST(IodDefinitions, PopulatedFilesHoldOnlyAttributesOfTheirIod)
{
    // The test depends on an external validator and needs it to be installed.
    QM_REQUIRE_PEER(qm::test::HaveTool("dciodvfy"), "dciodvfy (dicom3tools)");
    qm::test::TempFolder folder;
    for (const char* uid : {kCr, kDxPresentation, kIoPresentation, kIoProcessing}) {
        SCOPED_TRACE(uid);
        // Level 2 creates the type 2 attributes without values; the writer's values are then laid
        // over them.
        const Ko::Dicom::Dataset dataset = Populated(uid, 2);
        SupplyWriterValues(dataset);
        // Each class writes to the same name in the temporary folder, and its report is taken
        // before the next pass overwrites the file.
        const std::string file = (folder / "instance.dcm").string();
        ASSERT_EQ(Ko_WriteDicomFile(dataset.Get(), Ko::Path(file).Get()), S_OK);
        // The quotes keep a path with spaces together as one argument.
        const std::string report = qm::test::Shell("dciodvfy '" + file + "'").output;
        // Checked first, because a file that could not be read would produce no complaints about
        // its attributes and pass the loop below.
        ASSERT_EQ(report.find("read failed"), std::string::npos) << report;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.find("not present in standard"), std::string::npos) << line;
    }
}

}  // namespace iod_tests

// Datasets: ordering, insertion and replacement, creation with dictionary
// VRs, removal, clone and compare, path, and the library-internal lookups.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "dicom_model_support.h"
#include "kodicom/element_value.h"

namespace dataset_tests {

using dicom_test::ClearError;
using dicom_test::LastError;
using dicom_test::Make;
using dicom_test::SetText;
using dicom_test::Text;
using dicom_test::Vr;
using Vu::Dicom::Dataset;
using Vu::Dicom::Element;

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns one.
Ko::Handle<Dataset> NewDataset()
{
    auto dataset = Dataset::Create();
    EXPECT_TRUE(dataset.Get());
    return dataset;
}

// Reads the tags by index through the public interface, so the result shows the stored order as a
// caller sees it.
std::vector<uint32_t> Tags(Ko::Dicom::IDataset* dataset)
{
    std::vector<uint32_t> tags;
    for (UINT i = 0; i < dataset->GetCount(); ++i) {
        Ko::Handle<Ko::Dicom::IElement> element;
        EXPECT_EQ(dataset->GetAt(i, element.ReleaseAndGetAddressOf()), S_OK);
        tags.push_back(element->GetTag());
    }
    return tags;
}

TEST(Dataset, InsertKeepsOneElementPerTagInAscendingOrder)
{
    auto dataset = NewDataset();
    // Inserted out of order on purpose. 0xFFFEE000 has its top bit set, so it comes last only if
    // tags are compared as unsigned numbers.
    for (uint32_t tag : {0x7FE00010u, 0x00280010u, 0x00100020u, 0x00100010u, 0x00080005u, 0xFFFEE000u})
        ASSERT_EQ(dataset->Insert(Make(tag, "UN").Get()), S_OK);
    EXPECT_EQ(Tags(dataset.Get()),
              (std::vector<uint32_t>{0x00080005u, 0x00100010u, 0x00100020u, 0x00280010u, 0x7FE00010u, 0xFFFEE000u}));

    auto first = Make(0x00100010, "PN");
    auto second = Make(0x00100010, "PN");
    // The loop above already stored a UN element under this tag, so both inserts replace and the
    // count stays at 6.
    dataset->Insert(first.Get());
    dataset->Insert(second.Get());
    EXPECT_EQ(dataset->GetCount(), 6u);
    Ko::Handle<Ko::Dicom::IElement> found;
    ASSERT_EQ(dataset->Find(0x00100010, found.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(found.Get(), static_cast<Ko::Dicom::IElement*>(second.Get()));
    // The replaced element lost the dataset's reference.
    EXPECT_EQ(first->AddRef(), 2u);
    first->Release();
}

// Insert stores the element itself and not a copy, so text written through one dataset shows up in
// the other. Code that needs independent values has to clone.
TEST(Dataset, SharedElementsAreSeenByEveryHolder)
{
    auto a = NewDataset();
    auto b = NewDataset();
    auto name = Make(0x00100010, "PN");
    a->Insert(name.Get());
    b->Insert(name.Get());
    Ko::Handle<Ko::Dicom::IElement> viaA;
    a->Find(0x00100010, viaA.ReleaseAndGetAddressOf());
    SetText(viaA.Get(), 0, "Shared^Name");
    Ko::Handle<Ko::Dicom::IElement> viaB;
    b->Find(0x00100010, viaB.ReleaseAndGetAddressOf());
    EXPECT_EQ(Text(viaB.Get()), "Shared^Name");
}

// S_FALSE reports that the element was made by this call, S_OK that it was there before. VR 0 asks
// for the dictionary's choice.
TEST(Dataset, GetOrCreateTakesTheDictionaryVr)
{
    auto dataset = NewDataset();
    Ko::Handle<Ko::Dicom::IElement> rows;
    EXPECT_EQ(dataset->GetOrCreate(0x00280010, 0, rows.ReleaseAndGetAddressOf()), S_FALSE);
    EXPECT_EQ(rows->GetVR(), Vr("US"));
    Ko::Handle<Ko::Dicom::IElement> again;
    // The VR passed in counts only when an element is created; the present one stays US although
    // UL is asked for.
    EXPECT_EQ(dataset->GetOrCreate(0x00280010, Vr("UL"), again.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(again.Get(), rows.Get());
    EXPECT_EQ(again->GetVR(), Vr("US"));

    // Group 0009 is odd and so private. With VR 0 the element becomes UN, while a VR given by the
    // caller is used as it is.
    Ko::Handle<Ko::Dicom::IElement> unknown;
    EXPECT_EQ(dataset->GetOrCreate(0x00091001, 0, unknown.ReleaseAndGetAddressOf()), S_FALSE);
    EXPECT_EQ(unknown->GetVR(), Vr("UN"));
    Ko::Handle<Ko::Dicom::IElement> given;
    EXPECT_EQ(dataset->GetOrCreate(0x00091002, Vr("LO"), given.ReleaseAndGetAddressOf()), S_FALSE);
    EXPECT_EQ(given->GetVR(), Vr("LO"));
    Ko::Handle<Ko::Dicom::IElement> pixels;
    dataset->GetOrCreate(0x7FE00010, 0, pixels.ReleaseAndGetAddressOf());
    EXPECT_EQ(pixels->GetVR(), Vr("OB"));
    // The kind follows from the tag here, since OB under another tag is stored as bytes.
    EXPECT_EQ(pixels->GetValueKind(), Ko::Dicom::ValueKind::Fragments);
    // Refused without creating anything: the count below covers just the four elements made above.
    EXPECT_EQ(dataset->GetOrCreate(0x00100010, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(dataset->GetCount(), 4u);
}

TEST(Dataset, FindContainsAndRemove)
{
    auto dataset = NewDataset();
    auto name = Make(0x00100010, "PN");
    dataset->Insert(Make(0x00080020, "DA").Get());
    dataset->Insert(name.Get());
    dataset->Insert(Make(0x00200013, "IS").Get());
    EXPECT_EQ(dataset->Contains(0x00100010), 1);
    EXPECT_EQ(dataset->Contains(0x00100011), 0);
    // A null out pointer turns Find into a plain test for presence.
    EXPECT_EQ(dataset->Find(0x00100010, nullptr), S_OK);
    // A marker that is never dereferenced. It proves that Find and Remove leave the out pointer
    // unwritten when the tag is absent, so callers must initialise it themselves.
    Ko::Dicom::IElement* untouched = reinterpret_cast<Ko::Dicom::IElement*>(uintptr_t{0x5A50});
    EXPECT_EQ(dataset->Find(0x00100011, &untouched), S_FALSE);
    dataset->Remove(0x00100011, &untouched);
    EXPECT_EQ(untouched, reinterpret_cast<Ko::Dicom::IElement*>(uintptr_t{0x5A50}));
    EXPECT_EQ(dataset->GetCount(), 3u);

    Ko::Dicom::IElement* removed = nullptr;
    // Remove passes a reference to the caller, who has to release it, as the next lines do by
    // hand. With a null out pointer, as further down, the element is just dropped.
    dataset->Remove(0x00100010, &removed);
    EXPECT_EQ(removed, static_cast<Ko::Dicom::IElement*>(name.Get()));
    removed->Release();
    EXPECT_EQ(Tags(dataset.Get()), (std::vector<uint32_t>{0x00080020u, 0x00200013u}));
    dataset->Remove(0x00080020, nullptr);
    EXPECT_EQ(dataset->GetCount(), 1u);

    Ko::Handle<Ko::Dicom::IElement> beyond;
    ClearError();
    // One element is left, so index 1 is the first one out of range. The failure is also recorded
    // as the last error, which is why that was cleared before.
    EXPECT_EQ(dataset->GetAt(1, beyond.ReleaseAndGetAddressOf()), E_BOUNDS);
    EXPECT_EQ(LastError().code, E_BOUNDS);
    dataset->Clear();
    EXPECT_EQ(dataset->GetCount(), 0u);
}

TEST(Dataset, InsertRefusesNullAndForeignObjects)
{
    auto dataset = NewDataset();
    EXPECT_EQ(dataset->Insert(nullptr), E_INVALIDARG);
    auto other = NewDataset();
    ClearError();
    // The cast disguises a dataset as an element. The static type says nothing here, so Insert has
    // to ask the object for its interface, and the dataset must stay empty after the refusal.
    EXPECT_EQ(dataset->Insert(reinterpret_cast<Ko::Dicom::IElement*>(static_cast<Ko::Dicom::IDataset*>(other.Get()))),
              E_NOINTERFACE);
    EXPECT_EQ(LastError().code, E_NOINTERFACE);
    EXPECT_EQ(dataset->GetCount(), 0u);
}

// Builds the sample for the clone and compare tests: a name, and a sequence whose item holds a UID
// and a further sequence with an empty item. The nesting makes those tests go more than one level
// deep. A null path leaves the dataset without one.
Ko::Handle<Dataset> PatientWithSequence(const Ko::Path& path)
{
    auto dataset = NewDataset();
    auto name = Make(0x00100010, "PN");
    SetText(name.Get(), 0, "Doe^Jane");
    dataset->Put(name);
    auto sequence = Make(0x00081115, "SQ");
    auto item = NewDataset();
    auto uid = Make(0x00081155, "UI");
    SetText(uid.Get(), 0, "1.2.3.4");
    item->Put(uid);
    auto nested = Make(0x0008114A, "SQ");
    // The temporary handle is gone after this statement, so the sequence must hold its own
    // reference to the item.
    nested->SetItem(0, NewDataset().Get());  // an empty item
    item->Put(nested);
    sequence->SetItem(0, item.Get());
    dataset->Put(sequence);
    if (path.Get())
        dataset->SetPath(path.Get());
    return dataset;
}

TEST(Dataset, CloneSharesNothingWithItsSource)
{
    Ko::Path path("/tmp/clone-source.dcm");
    auto source = PatientWithSequence(path);
    Ko::Handle<Ko::Dicom::IDataset> copy;
    ASSERT_EQ(source->Clone(copy.ReleaseAndGetAddressOf()), S_OK);
    // The contents are equal at first; the checks after this show that the objects behind them are
    // nevertheless different ones.
    EXPECT_EQ(source->CompareTo(dicom_test::Unknown(copy)), 0);

    for (UINT i = 0; i < source->GetCount(); ++i) {
        Ko::Handle<Ko::Dicom::IElement> a, b;
        source->GetAt(i, a.ReleaseAndGetAddressOf());
        copy->GetAt(i, b.ReleaseAndGetAddressOf());
        // Equal pointers here would mean that the copy took over the source's elements, and an
        // edit of one would then change both.
        EXPECT_NE(a.Get(), b.Get());
    }
    Ko::Handle<Ko::IPath> sourcePath, copyPath;
    ASSERT_EQ(source->GetPath(sourcePath.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(copy->GetPath(copyPath.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_NE(sourcePath.Get(), copyPath.Get());
    // Three path objects exist by now: the one given, the source's own and the copy's own. They
    // are equal in text but not in identity.
    EXPECT_NE(sourcePath.Get(), path.Get());
    EXPECT_TRUE(copyPath->Equals(path.Get()));

    // Change an item of the copy; the source's item stays.
    Ko::Handle<Ko::Dicom::IElement> sequence;
    copy->Find(0x00081115, sequence.ReleaseAndGetAddressOf());
    Ko::Handle<Ko::Dicom::IDataset> item;
    sequence->GetItem(0, item.ReleaseAndGetAddressOf());
    Ko::Handle<Ko::Dicom::IElement> uid;
    item->Find(0x00081155, uid.ReleaseAndGetAddressOf());
    SetText(uid.Get(), 0, "9.8.7");
    EXPECT_EQ(source->CompareTo(dicom_test::Unknown(copy)), 1);
    // Reads the source through the internal accessors and finds the old UID, which shows that the
    // item inside the sequence was cloned too and not merely referenced.
    auto sourceItem = source->FindElement(0x00081115)->Value().item(0);
    EXPECT_EQ(Text(sourceItem->FindElement(0x00081155)), "1.2.3.4");
}

// 0 means equal and 1 means anything else, including null and objects that are no dataset. The
// result gives no order, so it is of no use for sorting.
TEST(Dataset, CompareToIsAnEqualityTest)
{
    auto a = PatientWithSequence(Ko::Path());
    auto b = PatientWithSequence(Ko::Path());
    EXPECT_EQ(a->CompareTo(dicom_test::Unknown(b)), 0);
    EXPECT_EQ(a->CompareTo(nullptr), 1);
    EXPECT_EQ(a->CompareTo(static_cast<Ko::Dicom::IElement*>(Make(0x00100010, "PN").Get())), 1);
    // One more element on the other side is enough to make them differ.
    b->Put(Make(0x00200013, "IS"));
    EXPECT_EQ(a->CompareTo(dicom_test::Unknown(b)), 1);

    // The same tag and bytes under OB and UN are different elements.
    auto c = NewDataset();
    auto d = NewDataset();
    auto octets = Make(0x00091010, "OB");
    auto unknown = Make(0x00091010, "UN");
    // Both VRs store bytes, so the value 7 is held in the same way on both sides and the VR is the
    // sole difference.
    octets->SetInt64(0, 7);
    unknown->SetInt64(0, 7);
    c->Put(octets);
    d->Put(unknown);
    EXPECT_EQ(c->CompareTo(dicom_test::Unknown(d)), 1);
}

TEST(Dataset, CloneFailsOnAnEmptyItemSlot)
{
    auto dataset = NewDataset();
    auto sequence = Make(0x00081115, "SQ");
    // Resizing makes two slots with no dataset in them, which is not the same as an item that is
    // an empty dataset; the latter can be cloned.
    sequence->Resize(2);
    dataset->Put(sequence);
    Ko::Handle<Ko::Dicom::IDataset> copy;
    EXPECT_EQ(dataset->Clone(copy.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(dataset->Clone(nullptr), E_INVALIDARG);
    // The same clone requested through ICloneable, which must fail alike and also leave the result
    // null.
    void* viaCloneable = nullptr;
    Ko::Cloneable cloneable;
    ASSERT_EQ(dataset->QueryInterface(Ko::ICloneable::IID, reinterpret_cast<void**>(cloneable.ReleaseAndGetAddressOf())),
              S_OK);
    EXPECT_EQ(cloneable.Clone(Ko::Dicom::IDataset::IID, &viaCloneable), E_FAIL);
    EXPECT_EQ(viaCloneable, nullptr);
}

TEST(Dataset, PathIsAlwaysTheLibrarysOwnCopy)
{
    auto dataset = NewDataset();
    Ko::Handle<Ko::IPath> path;
    // S_FALSE says that no path was set; it is not a failure code, so a caller that looks only for
    // errors must still check for a missing path.
    EXPECT_EQ(dataset->GetPath(path.ReleaseAndGetAddressOf()), S_FALSE);
    // The two null arguments give different codes: E_NOINTERFACE from the getter, E_INVALIDARG
    // from the setter.
    EXPECT_EQ(dataset->GetPath(nullptr), E_NOINTERFACE);
    EXPECT_EQ(dataset->SetPath(nullptr), E_INVALIDARG);
    Ko::Path given("/data/images/one.dcm");
    ASSERT_EQ(dataset->SetPath(given.Get()), S_OK);
    ASSERT_EQ(dataset->GetPath(path.ReleaseAndGetAddressOf()), S_OK);
    // Same text, other object: later changes to the caller's path object cannot reach the dataset.
    EXPECT_NE(path.Get(), given.Get());
    EXPECT_EQ(Ko::Path(path).ToString(), "/data/images/one.dcm");
    dataset->Clear();
    EXPECT_EQ(dataset->GetPath(path.ReleaseAndGetAddressOf()), S_OK);  // Clear keeps the path
}

TEST(Dataset, NoImageWithoutPixelDataToShow)
{
    auto dataset = NewDataset();
    Ko::Dicom::IImage* image = nullptr;
    EXPECT_EQ(dataset->GetImage(&image), S_FALSE);
    auto floats = Make(0x7FE00008, "OF");
    const uint8_t bytes[4] = {1, 2, 3, 4};
    floats->SetFragment(0, bytes, 4);
    dataset->Put(floats);
    EXPECT_EQ(dataset->GetImage(&image), S_FALSE);  // only (7FE0,0010) is shown
    auto pixels = Make(0x7FE00010, "OB");
    // Fragment 1 is set with length 0 and fragment 0 is not set at all, so the element has slots
    // but no bytes.
    pixels->SetFragment(1, bytes, 0);
    dataset->Put(pixels);
    EXPECT_EQ(dataset->GetImage(&image), S_FALSE);  // every fragment empty
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(dataset->CreateImage(8, 8, 0, 96, 96, nullptr), E_NOINTERFACE);
}

// Image failures are "Invalid image" with the cause as detail, and a failed
// preparation leaves the dataset as it was.
void ExpectInvalidImageRecorded(HRESULT cause)
{
    // The default-constructed Error is expected to hold the last recorded error. Call ClearError
    // before the operation under test, or an older error could satisfy these checks.
    Ko::Error error;
    ASSERT_TRUE(error.Get());
    EXPECT_EQ(error->GetCode(), 21);
    EXPECT_EQ(error->GetCategory(), Ko::ErrorCategoryDicom);
    EXPECT_EQ(LastError().message, "Invalid image");
    Ko::Handle<Ko::IError> detail;
    ASSERT_EQ(error->GetDetail(detail.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_TRUE(detail.Get());
    // The outer code is 21 for each image failure, so the detail is what tells the causes apart.
    EXPECT_EQ(detail->GetCode(), cause);
}

TEST(Dataset, ImageFailuresAreInvalidImage)
{
    auto dataset = NewDataset();
    auto pixels = Make(0x7FE00010, "OW");
    const uint8_t bytes[4] = {1, 2, 3, 4};
    pixels->SetFragment(0, bytes, 4);
    dataset->Put(pixels);
    Ko::Dicom::IImage* image = nullptr;
    ClearError();
    EXPECT_EQ(dataset->GetImage(&image), E_FAIL);
    // A failed call leaves the out pointer null, so there is nothing to release.
    EXPECT_EQ(image, nullptr);
    ExpectInvalidImageRecorded(21);  // no Rows, Columns or Bits Allocated

    ClearError();
    EXPECT_EQ(dataset->CreateImage(8, 8, 0, 96, 96, &image), E_FAIL);
    EXPECT_EQ(image, nullptr);
    ExpectInvalidImageRecorded(23);  // format 0 has no photometric interpretation
    // Compares the pointer: the very element that was there before must be back, not an equal one
    // built anew.
    EXPECT_EQ(dataset->FindElement(0x7FE00010), pixels.Get());  // the old pixel data is back
    EXPECT_EQ(dataset->GetCount(), 1u);

    // The same failure with no earlier pixel data, where undoing means removing and not restoring.
    auto empty = NewDataset();
    EXPECT_EQ(empty->CreateImage(8, 8, 0, 96, 96, &image), E_FAIL);
    EXPECT_EQ(empty->GetCount(), 0u);  // no stray pixel data left behind
}

// Positions after sorting: 0 and 1 hold group 0002, 2 and 3 group 0008, 4 is the patient name and
// 5 is in group FFFF. LowerBound gives the first position whose tag is not below the argument.
TEST(Dataset, LowerBoundPutAndGroups)
{
    auto dataset = NewDataset();
    for (uint32_t tag : {0x00020010u, 0x00020002u, 0x00080016u, 0x00080018u, 0x00100010u, 0xFFFF0001u})
        dataset->Put(Make(tag, nullptr));
    EXPECT_EQ(dataset->LowerBound(0x00080000), 2u);
    EXPECT_EQ(dataset->LowerBound(0x00080018), 3u);
    // Above the highest tag the result equals the count, so it must be checked before it is used
    // as an index.
    EXPECT_EQ(dataset->LowerBound(0xFFFFFFFF), 6u);
    auto group8 = dataset->GetGroup(0x0008);
    ASSERT_EQ(group8.size(), 2u);
    EXPECT_EQ(group8[0]->Tag(), 0x00080016u);
    auto group9 = dataset->GetGroup(0x0009);
    EXPECT_TRUE(group9.empty());
    EXPECT_EQ(group9.data() - dataset->Elements().data(), 4);  // where group 9 would stand
    // The highest group is an edge case: an end computed as the start of the next group, 0x10000
    // shifted left by 16, would wrap to 0 in 32 bits and make the group look empty.
    EXPECT_EQ(dataset->GetGroup(0xFFFF).size(), 1u);
    // Put returns the position taken: 0x00080017 goes between the two group 0008 elements, at 3,
    // and moves the later ones up. Positions obtained earlier may therefore be out of date.
    EXPECT_EQ(dataset->Put(Make(0x00080017, "UI")), 3u);
    // The internal Put throws on null where the public Insert returns E_INVALIDARG.
    EXPECT_THROW(dataset->Put(Ko::Handle<Element>()), std::invalid_argument);
}

TEST(Dataset, RequireMakesTheElementOrThrows)
{
    auto dataset = NewDataset();
    // Require returns a position and not an element. A second call finds the same one and leaves
    // its VR alone, whatever VR is passed.
    const size_t position = dataset->Require(0x00280011, 0);
    EXPECT_EQ(dataset->At(position).Vr(), Vr("US"));
    EXPECT_EQ(dataset->Require(0x00280011, Vr("UL")), position);
    EXPECT_EQ(dataset->At(position).Vr(), Vr("US"));
}

TEST(Dataset, MergeAppendsToThePresentElement)
{
    auto dataset = NewDataset();
    auto first = Make(0x00081150, "UI");
    SetText(first.Get(), 0, "1.2");
    // With no element under this tag yet, Merge stores the given one itself, as the pointer check
    // below confirms.
    dataset->Merge(first);
    auto second = Make(0x00081150, "UI");
    SetText(second.Get(), 0, "3.4");
    SetText(second.Get(), 1, "5.6");
    // Its two values go behind the one already there, which makes three; "5.6" moves from index 1
    // to index 2.
    dataset->Merge(second);
    Element* present = dataset->FindElement(0x00081150);
    EXPECT_EQ(present, first.Get());
    ASSERT_EQ(present->GetCount(), 3u);
    EXPECT_EQ(Text(present, 2), "5.6");
    // Another value kind is refused.
    auto other = Make(0x00081150, "US");
    other->SetInt64(0, 1);
    // UI holds text and US holds 16-bit numbers, so the values cannot share one list.
    EXPECT_THROW(dataset->Merge(other), std::system_error);
    // Appending null succeeds and changes nothing, while an element with another tag is refused.
    EXPECT_EQ(present->Append(nullptr), S_OK);
    EXPECT_EQ(present->Append(Make(0x00081151, "UI").Get()), E_NOTIMPL);
    // Same kind, different width: the values cannot be joined.
    auto words = Make(0x00091001, "OW");
    auto longs = Make(0x00091001, "OL");
    longs->SetInt64(0, 1);
    // The receiver has no values yet, but its storage type is already fixed by its VR, so it does
    // not adapt to the other's.
    EXPECT_THROW(words->Append(longs.Get()), ko::dicom::bad_value_access);
}

TEST(Dataset, TransferSyntaxCharacterSetAndCommandField)
{
    auto dataset = NewDataset();
    // What an empty dataset answers: no transfer syntax, the ASCII character set and -1 as command
    // field.
    EXPECT_EQ(dataset->GetTransferSyntax(), nullptr);
    EXPECT_EQ(dataset->GetCharacterSet(), &ko::dicom::ascii_charset());
    EXPECT_EQ(dataset->GetCommandField(), -1);

    auto syntax = Make(0x00020010, "UI");
    dataset->Put(syntax);
    EXPECT_EQ(dataset->GetTransferSyntax(), nullptr);  // no value yet
    SetText(syntax.Get(), 0, "1.2.840.10008.1.2.4.50");
    EXPECT_EQ(dataset->GetTransferSyntax(), &ko::dicom::jpeg_baseline());
    // Length 20 keeps the null after the 19 characters; UIDs are padded this way to an even
    // length. The lookup has to ignore the padding. The value is written directly into the storage
    // to get the null in.
    syntax->Value().values<std::string>()[0] = std::string("1.2.840.10008.1.2.1\0", 20);
    EXPECT_EQ(dataset->GetTransferSyntax(), &ko::dicom::explicit_vr_little_endian());
    SetText(syntax.Get(), 0, "1.2.3");
    EXPECT_EQ(dataset->GetTransferSyntax(), nullptr);

    auto charset = Make(0x00080005, "CS");
    dataset->Put(charset);
    // An element without values counts the same as no element.
    EXPECT_EQ(dataset->GetCharacterSet(), &ko::dicom::ascii_charset());
    SetText(charset.Get(), 0, "ISO_IR 192");
    EXPECT_EQ(dataset->GetCharacterSet(), &ko::dicom::utf8_charset());
    // An empty first value followed by a second one stands for the default repertoire with code
    // extensions, hence the ISO 2022 form of ASCII and not the plain one.
    SetText(charset.Get(), 0, "");
    SetText(charset.Get(), 1, "ISO 2022 IR 87");
    EXPECT_EQ(dataset->GetCharacterSet(), &ko::dicom::iso2022_ascii_charset());
    SetText(charset.Get(), 0, "ISO_IR 999");
    // An unknown term gives null and not the ASCII default, so callers must handle both outcomes.
    EXPECT_EQ(dataset->GetCharacterSet(), nullptr);
    dataset->Put(Make(0x00080005, "UN"));  // not text
    EXPECT_EQ(dataset->GetCharacterSet(), &ko::dicom::ascii_charset());

    auto command = Make(0x00000100, "US");
    dataset->Put(command);
    // -1 lies outside the unsigned 16-bit range and so cannot be mistaken for a command.
    EXPECT_EQ(dataset->GetCommandField(), -1);
    // The top bit is set: read as a signed 16-bit number this would come out negative instead of
    // 32769.
    command->SetInt64(0, 0x8001);
    EXPECT_EQ(dataset->GetCommandField(), 0x8001);
}

TEST(Dataset, InterfaceIdentifiers)
{
    Ko::Dicom::IDataset* created = nullptr;
    ASSERT_EQ(Ko_CreateDicomDataset(&created), S_OK);
    ASSERT_NE(created, nullptr);
    Ko::Handle<Dataset> own;
    // From leads from the public interface back to the implementing object. The handle then refers
    // to the same dataset, while the reference in created is still released by hand at the end.
    ASSERT_EQ(Dataset::From(created, own), S_OK);
    EXPECT_EQ(static_cast<Ko::Dicom::IDataset*>(own.Get()), created);
    void* found = nullptr;
    for (const GUID& iid : {Ko::Dicom::IDataset::IID, IUnknown::IID, Ko::ICloneable::IID, Ko::IComparable::IID,
                            Ko::IWeakReference::IID}) {
        ASSERT_EQ(created->QueryInterface(iid, &found), S_OK);
        // Each successful QueryInterface adds a reference, which is given back at once to keep the
        // count balanced.
        static_cast<IUnknown*>(found)->Release();
    }
    EXPECT_EQ(created->QueryInterface(Ko::Dicom::IElement::IID, &found), E_NOINTERFACE);
    EXPECT_EQ(created->QueryInterface(Element::ClassId, &found), E_NOINTERFACE);
    EXPECT_EQ(Ko_CreateDicomDataset(nullptr), E_INVALIDARG);
    created->Release();
}

TEST(Dataset, ReaderStyleConstruction)
{
    // How the reader builds values: typed stores filled from encoded bytes.
    ko::dicom::element_value rows(ko::dicom::value_type::uint16);
    const uint8_t bigEndian[] = {0x02, 0x00, 0x01, 0x00};
    // The flag marks the bytes as big endian: 02 00 is 0x0200 = 512 and 01 00 is 256. Without
    // swapping, the values would read 2 and 1.
    rows.append_encoded(bigEndian, sizeof bigEndian, true);
    auto element = Element::CreateWithValue(0x00280010, Vr("US"), std::move(rows));
    ASSERT_EQ(element->GetCount(), 2u);
    EXPECT_EQ(Text(element.Get(), 0), "512");
    EXPECT_EQ(Text(element.Get(), 1), "256");

    ko::dicom::element_value items(ko::dicom::value_type::items);
    items.append_item(NewDataset());
    items.append_item(NewDataset());
    auto sequence = Element::CreateWithValue(0x00081115, Vr("SQ"), std::move(items));
    EXPECT_EQ(sequence->GetCount(), 2u);

    ko::dicom::element_value frames(ko::dicom::value_type::fragments);
    // The empty fragment still takes up index 0, so the four bytes are found at index 1. In
    // encapsulated pixel data the first item is the offset table, which may be empty.
    frames.append_fragment({});
    frames.append_fragment({1, 2, 3, 4});
    auto pixels = Element::CreateWithValue(0x7FE00010, Vr("OB"), std::move(frames));
    const uint8_t* data = nullptr;
    UINT length = 0;
    ASSERT_EQ(pixels->GetFragment(1, &data, &length), S_OK);
    EXPECT_EQ(length, 4u);

    auto dataset = NewDataset();
    // Put in descending order of tag, so the checks below fail unless Put sorts.
    dataset->Put(pixels);
    dataset->Put(sequence);
    dataset->Put(element);
    ASSERT_EQ(dataset->Elements().size(), 3u);
    EXPECT_EQ(dataset->Elements()[0]->Tag(), 0x00081115u);
    EXPECT_EQ(dataset->Elements()[2]->Tag(), 0x7FE00010u);
}

}  // namespace dataset_tests

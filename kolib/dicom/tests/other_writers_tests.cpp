// Files as other writers make them: the VRs that implicit VR leaves to
// context, binary values that end in a zero byte, and the groups below the
// meta group that real files carry. Each is read, checked, and written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kodicom/stream_reader.h"
#include "part10_support.h"

namespace other_writers_tests {

using namespace part10_test;
using ko::dicom::value_type;
using ko::dicom::vr::OB;
using ko::dicom::vr::OW;
using ko::dicom::vr::SS;
using ko::dicom::vr::US;

constexpr const char* kImplicit = "1.2.840.10008.1.2";
constexpr const char* kExplicit = "1.2.840.10008.1.2.1";

uint16_t VrOf(const Ko::Handle<Vu::Dicom::Dataset>& dataset, uint32_t tag)
{
    const Vu::Dicom::Element* element = dataset->FindElement(tag);
    return element ? element->Vr() : 0;
}

std::string Le16(uint16_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

// An implicit-VR image with the pixel-value attributes, signed or not.
std::string ImplicitImage(uint16_t pixelRepresentation)
{
    Bytes body;
    body.Im(0x00280100, Le16(16))
        .Im(0x00280103, Le16(pixelRepresentation))
        .Im(0x00280106, Le16(0xFFF6))  // -10 when signed
        .Im(0x00280107, Le16(0x0064))
        .Im(0x7FE00010, std::string("\x01\x00\xFF\xFF", 4));
    return Part10(kImplicit, body.data);
}

TEST(ImplicitVrContext, PixelDataIsOwAndUsOrSsFollowsPixelRepresentation)
{
    const auto unsignedImage = Read(ImplicitImage(0));
    EXPECT_EQ(VrOf(unsignedImage, 0x7FE00010), OW);
    EXPECT_EQ(VrOf(unsignedImage, 0x00280106), US);
    ASSERT_NE(ValueOf(unsignedImage, 0x00280106)->at<uint16_t>(0), nullptr);
    EXPECT_EQ(*ValueOf(unsignedImage, 0x00280106)->at<uint16_t>(0), 0xFFF6);

    const auto signedImage = Read(ImplicitImage(1));
    EXPECT_EQ(VrOf(signedImage, 0x7FE00010), OW);
    EXPECT_EQ(VrOf(signedImage, 0x00280106), SS);
    EXPECT_EQ(VrOf(signedImage, 0x00280107), SS);
    ASSERT_NE(ValueOf(signedImage, 0x00280106)->at<int16_t>(0), nullptr);
    EXPECT_EQ(*ValueOf(signedImage, 0x00280106)->at<int16_t>(0), -10);
}

TEST(ImplicitVrContext, ItemsFollowTheEnclosingPixelRepresentation)
{
    // Real World Value Mapping items name their first and last mapped values
    // "US or SS"; an item's own Pixel Representation stays in the item.
    Bytes item;
    item.Im(0x00409216, Le16(0xFFFE));
    Bytes own;
    own.Im(0x00280103, Le16(0)).Im(0x00280106, Le16(5));
    Bytes body;
    body.Im(0x00280103, Le16(1))
        .Im(0x00409096, "", 0xFFFFFFFF)
        .Item(static_cast<uint32_t>(item.data.size()))
        .Raw(item.data)
        .Item(static_cast<uint32_t>(own.data.size()))
        .Raw(own.data)
        .SequenceEnd();
    const auto dataset = Read(Part10(kImplicit, body.data));
    const auto* items = ValueOf(dataset, 0x00409096);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->count(), 2u);
    const auto& first = items->values<ko::dicom::item_slot>()[0];
    const auto& second = items->values<ko::dicom::item_slot>()[1];
    EXPECT_EQ(first->FindElement(0x00409216)->Vr(), SS);
    EXPECT_EQ(*first->FindElement(0x00409216)->Value().at<int16_t>(0), -2);
    EXPECT_EQ(second->FindElement(0x00280106)->Vr(), US);
}

TEST(ImplicitVrContext, OverlayAndLutDataTakeTheirRules)
{
    Bytes single;
    single.Im(0x00283002, Le16(1) + Le16(0) + Le16(16)).Im(0x00283006, Le16(7));
    Bytes table;
    table.Im(0x00283002, Le16(2) + Le16(0) + Le16(16)).Im(0x00283006, Le16(7) + Le16(8));
    Bytes body;
    body.Im(0x00283010, "", 0xFFFFFFFF)
        .Item(static_cast<uint32_t>(single.data.size()))
        .Raw(single.data)
        .Item(static_cast<uint32_t>(table.data.size()))
        .Raw(table.data)
        .SequenceEnd()
        .Im(0x60003000, std::string("\x0F\x00", 2));
    const auto dataset = Read(Part10(kImplicit, body.data));
    EXPECT_EQ(VrOf(dataset, 0x60003000), OW);
    const auto& luts = ValueOf(dataset, 0x00283010)->values<ko::dicom::item_slot>();
    ASSERT_EQ(luts.size(), 2u);
    EXPECT_EQ(luts[0]->FindElement(0x00283006)->Vr(), US);
    EXPECT_EQ(luts[1]->FindElement(0x00283006)->Vr(), OW);
}

TEST(ImplicitVrContext, ExplicitRoundTripWritesTheResolvedVrs)
{
    auto dataset = Read(ImplicitImage(1));
    // Make the dataset explicit VR and write it: the VR letters in the
    // output are the resolved ones, and the signed value reads back signed.
    dataset->Take(0x00020010);
    ko::dicom::element_value uid(value_type::text);
    uid.append_text(kExplicit);
    dataset->Put(Vu::Dicom::Element::CreateWithValue(0x00020010, ko::dicom::vr::UI, std::move(uid)));
    const std::string written = Write(*dataset.Get());
    EXPECT_NE(written.find(std::string("\x28\x00\x06\x01SS", 6)), std::string::npos);
    EXPECT_NE(written.find(std::string("\xE0\x7F\x10\x00OW", 6)), std::string::npos);
    const auto again = Read(written);
    EXPECT_EQ(VrOf(again, 0x00280106), SS);
    EXPECT_EQ(*ValueOf(again, 0x00280106)->at<int16_t>(0), -10);
}

TEST(BinaryValues, KeepATrailingZeroByte)
{
    const std::string nested("Nested SQ\0", 10);
    for (const char* transfer : {kExplicit, kImplicit}) {
        Bytes body;
        if (std::strcmp(transfer, kExplicit) == 0)
            body.Ex(0x00091010, "UN", nested).Ex(0x00091011, "OB", nested).Ex(0x00091012, "OW", nested);
        else
            body.Im(0x00091010, nested).Im(0x00091011, nested).Im(0x00091012, nested);
        const std::string file = Part10(transfer, body.data);
        // The one-pass reader and the incremental parser alike.
        ko::dicom::stream_reader stream;
        stream.reset(1, nullptr);
        stream.feed(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        auto streamed = Vu::Dicom::Dataset::Create();
        stream.build(*streamed.Get(), true);
        for (const auto& dataset : {Read(file), streamed})
        for (const uint32_t tag : {0x00091010u, 0x00091011u, 0x00091012u}) {
            const Vu::Dicom::Element* element = dataset->FindElement(tag);
            ASSERT_NE(element, nullptr) << transfer << " " << std::hex << tag;
            const uint8_t* bytes = nullptr;
            size_t size = 0;
            ASSERT_TRUE(element->Value().number_bytes(element->Value().type() == value_type::uint16 ? 2 : 1,
                                                      bytes, size));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), nested)
                << transfer << " " << std::hex << tag;
        }
    }
}

TEST(LowGroups, PrivateSequenceInGroup0001IsWrittenBackAsRead)
{
    // Group 0001 after the meta group, as files from some modalities hold it:
    // a private creator and a sequence whose item holds a nested sequence.
    Bytes inner;
    inner.Ex(0x00010011, "LO", "deep");
    Bytes nested;
    nested.Ex(0x00011012, "SQ", "", 0xFFFFFFFF).Item(static_cast<uint32_t>(inner.data.size())).Raw(inner.data).SequenceEnd();
    Bytes body;
    body.Ex(0x00010010, "LO", "VENDOR")
        .Ex(0x00011010, "SQ", "", 0xFFFFFFFF)
        .Item(static_cast<uint32_t>(nested.data.size()))
        .Raw(nested.data)
        .SequenceEnd()
        .Ex(0x00100010, "PN", "Doe^J ");
    const auto dataset = Read(Part10(kExplicit, body.data));
    ASSERT_NE(dataset->FindElement(0x00011010), nullptr);

    const auto again = Read(Write(*dataset.Get()));
    ASSERT_NE(again->FindElement(0x00010010), nullptr);
    EXPECT_EQ(TextOf(again, 0x00010010), "VENDOR");
    const auto* sequence = ValueOf(again, 0x00011010);
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->count(), 1u);
    const auto& item = sequence->values<ko::dicom::item_slot>()[0];
    const Vu::Dicom::Element* deeper = item->FindElement(0x00011012);
    ASSERT_NE(deeper, nullptr);
    ASSERT_EQ(deeper->Value().count(), 1u);
    EXPECT_NE(deeper->Value().values<ko::dicom::item_slot>()[0]->FindElement(0x00010011), nullptr);
    EXPECT_EQ(TextOf(again, 0x00100010), "Doe^J");
    EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*dataset.Get(), *again.Get()));
}

TEST(LowGroups, ImplicitPrivateSequencesKeepTheirItemsThroughAWrite)
{
    // Implicit VR, group 0001: sequences of undefined length that only their
    // delimiters mark as sequences, one nested in the other, and a 9-byte
    // value beside the inner one.
    Bytes body;
    body.Im(0x00010001, "", 0xFFFFFFFF)
        .Item()
        .Im(0x00010001, "", 0xFFFFFFFF)
        .Item()
        .Im(0x00010001, "Double Nested SQ")
        .ItemEnd()
        .SequenceEnd()
        .Im(0x00010002, "Nested SQ")
        .ItemEnd()
        .SequenceEnd();
    const auto dataset = Read(Part10(kImplicit, body.data));
    const std::string written = Write(*dataset.Get());
    const auto again = Read(written);
    const auto* outer = ValueOf(again, 0x00010001);
    ASSERT_NE(outer, nullptr);
    ASSERT_EQ(outer->type(), value_type::items);
    const auto& item = outer->values<ko::dicom::item_slot>()[0];
    const Vu::Dicom::Element* inner = item->FindElement(0x00010001);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->Value().type(), value_type::items);
    EXPECT_NE(inner->Value().values<ko::dicom::item_slot>()[0]->FindElement(0x00010001), nullptr);
    // The odd value is padded to even on write, as every value is.
    const auto* nine = item->FindElement(0x00010002);
    ASSERT_NE(nine, nullptr);
    EXPECT_EQ(nine->Value().count(), 10u);
    EXPECT_EQ(Write(*again.Get()), written);
}

TEST(LowGroups, GroupsBelowTheMetaGroupSurviveWithoutOne)
{
    // No meta group at all: group 0000 and 0001 elements still come out.
    Bytes body;
    body.Ex(0x00000900, "US", Le16(0x0110)).Ex(0x00010010, "LO", "VENDOR").Ex(0x00080060, "CS", "DX");
    const auto dataset = Read(body.data);
    const auto again = Read(Write(*dataset.Get()));
    EXPECT_NE(again->FindElement(0x00000900), nullptr);
    EXPECT_EQ(TextOf(again, 0x00010010), "VENDOR");
    EXPECT_EQ(TextOf(again, 0x00080060), "DX");
}

}  // namespace other_writers_tests

// The incremental parser: the same stream fed whole or in pieces of any size
// builds the dataset that the one-pass reader reads; the network form with a
// given transfer syntax; frames of native pixel data; the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kodicom/element_header.h"
#include "kodicom/errors.h"
#include "kodicom/stream_reader.h"
#include "part10_support.h"

namespace reader_stream_tests {

using namespace part10_test;
using ko::dicom::stream_reader;

constexpr const char* kImplicit = "1.2.840.10008.1.2";
constexpr const char* kExplicit = "1.2.840.10008.1.2.1";

// Feeds the bytes in order, then builds once at the end. A piece of 0 would loop forever. Kind 2
// is the network form, which has no preamble or meta group and so takes its syntax from the
// caller; the default kind 1 finds it in the stream.
Ko::Handle<Vu::Dicom::Dataset> Stream(std::string_view bytes, size_t piece, int kind = 1,
                                      const ko::dicom::transfer_syntax* syntax = nullptr)
{
    stream_reader reader;
    reader.reset(kind, syntax);
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const size_t n = std::min(piece, bytes.size() - at);
        // The parser must take each piece whole, even when it ends inside a header or a value;
        // nothing is offered a second time.
        EXPECT_EQ(reader.feed(reinterpret_cast<const uint8_t*>(bytes.data()) + at, n), n);
    }
    auto dataset = Vu::Dicom::Dataset::Create();
    reader.build(*dataset.Get(), kind != 2);
    return dataset;
}

// One list of elements yields both encodings; the implicit form drops the VR, so the reader has to
// find it from the tag.
std::string Sample(bool implicit)
{
    Bytes body;
    auto add = [&](uint32_t tag, const char* vr, std::string_view value, uint32_t length = 0xFFFFFFF0) {
        if (implicit)
            body.Im(tag, value, length);
        else
            body.Ex(tag, vr, value, length);
    };
    add(0x00080005, "CS", "ISO_IR 100");
    add(0x00080060, "CS", "OT");
    // Latin 1 bytes under the outer character set. The first item below switches to UTF-8 for its
    // own name, so the parser must keep a character set per level.
    add(0x00100010, "PN", "M\xFCller^Ren\xE9 ");
    add(0x00181063, "DS", "33.3");
    add(0x00280010, "US", std::string("\x02\x00", 2));
    add(0x00081110, "SQ", "", 0);  // empty sequences, kept by both readers
    add(0x00081111, "SQ", "", 0xFFFFFFFF);
    body.SequenceEnd();
    add(0x00081115, "SQ", "", 0xFFFFFFFF);
    body.Item();
    add(0x00080005, "CS", "ISO_IR 192");
    add(0x00100010, "PN", "\xC3\x89lise ");
    add(0x00400555, "SQ", "", 0xFFFFFFFF);
    body.SequenceEnd();
    add(0x00081140, "SQ", "", 0xFFFFFFFF);
    // An empty item of defined length, directly followed by one of undefined length that holds a
    // UID.
    body.Item(0).Item();
    add(0x00081155, "UI", std::string("1.2.3\0", 6));
    // Closes the inner item, the inner sequence and the outer item, in that order; the outer
    // sequence stays open for its second item.
    body.ItemEnd().SequenceEnd().ItemEnd();
    body.Item();
    add(0x00100020, "LO", std::string(300, 'L'));  // longer than the staging area
    body.ItemEnd().SequenceEnd();
    add(0x00209165, "AT", std::string("\x18\x00\x63\x10", 4));
    add(0x00660022, "OD", std::string("\0\0\0\0\0\0\xF8\x3F", 8));
    add(0x7FE00010, "OB", std::string(1000, '\x5A'));
    return Part10(implicit ? kImplicit : kExplicit, body.data);
}

TEST(StreamReader, PiecesOfAnySizeBuildTheDatasetTheReaderReads)
{
    for (const bool implicit : {false, true}) {
        const std::string file = Sample(implicit);
        const auto expected = Read(file);
        // Pieces of 1, 3 and 7 bytes cut through the 8-byte element headers. The first piece of
        // 133 ends one byte past the preamble and "DICM", and 4096 holds the whole sample at once.
        for (const size_t piece : {size_t{1}, size_t{3}, size_t{7}, size_t{133}, size_t{4096}}) {
            const auto streamed = Stream(file, piece);
            EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*streamed.Get(), *expected.Get()))
                << "implicit " << implicit << ", pieces of " << piece;
            // Equality would also hold if both readers dropped the empty sequence, so its presence
            // is checked on its own.
            ASSERT_NE(ValueOf(streamed, 0x00081111), nullptr);
            EXPECT_EQ(ValueOf(streamed, 0x00081111)->count(), 0u);
        }
    }
}

// Values of several MiB have their room made ahead of their bytes in
// windows: every byte still lands where it belongs, whatever the pieces.
TEST(StreamReader, LargeValuesArriveWholeInPiecesOfAnySize)
{
    std::string document((5u << 20) + 11, '\0');
    std::string pixels((9u << 20) + 6, '\0');
    // The product alone repeats every 256 bytes. The shifted term changes the pattern every 4096
    // bytes here and every 65536 in the pixels, so that a block stored at the wrong offset shows
    // up.
    for (size_t i = 0; i < document.size(); ++i)
        document[i] = static_cast<char>(i * 7 + (i >> 12));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<char>(i * 31 + (i >> 16));
    Bytes body;
    // The document has an odd size, and the added NUL makes the element even.
    body.Ex(0x00420011, "OB", document + '\0').Ex(0x7FE00010, "OW", pixels);
    const std::string file = Part10(kExplicit, body.data);
    const auto expected = Read(file);
    // The first two sizes are no multiples of a power of two, so piece borders drift against any
    // such window; the last feeds the whole file in one call.
    for (const size_t piece : {size_t{65531}, (size_t{2} << 20) + 3, file.size()}) {
        const auto streamed = Stream(file, piece);
        EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*streamed.Get(), *expected.Get())) << "pieces of " << piece;
        // The body has no rows, columns or frame count, so the pixels stay one fragment.
        const auto& frames = ValueOf(streamed, 0x7FE00010)->values<ko::dicom::fragment>();
        ASSERT_EQ(frames.size(), 1u);
        ASSERT_EQ(frames[0].size(), pixels.size());
        // Compares with the source bytes, as a fault shared by both readers would pass the
        // equality check. The size assertion above keeps memcmp within the fragment.
        EXPECT_EQ(std::memcmp(frames[0].data(), pixels.data(), pixels.size()), 0) << "pieces of " << piece;
    }
}

TEST(StreamReader, NetworkFormUsesTheGivenSyntaxAndDropsTheCommandLength)
{
    Bytes command;
    // The command length of 10 counts the element after it: 8 bytes of header and 2 of value.
    command.Im(0x00000000, std::string("\x0A\0\0\0", 4)).Im(0x00000100, std::string("\x30\x00", 2));
    Bytes data;
    data.Im(0x00100010, "Doe^John");
    const auto dataset = Stream(command.data + data.data, 5, 2, &ko::dicom::implicit_vr_little_endian());
    EXPECT_EQ(dataset->FindElement(0x00000000), nullptr);
    ASSERT_NE(ValueOf(dataset, 0x00000100), nullptr);
    EXPECT_EQ(ValueOf(dataset, 0x00000100)->values<uint16_t>()[0], 0x30);
    EXPECT_EQ(TextOf(dataset, 0x00100010), "Doe^John");
    // Stream passes false to build for kind 2, and the dataset gets no transfer syntax element.
    EXPECT_EQ(dataset->FindElement(0x00020010), nullptr);
}

TEST(StreamReader, NativePixelDataIsSplitIntoFrames)
{
    Bytes body;
    // A frame takes 2 rows x 2 columns x 1 sample x 2 bytes = 8 bytes, so the 26 bytes of pixel
    // data hold three frames with 2 left over.
    body.Ex(0x00280002, "US", std::string("\x01\x00", 2))
        .Ex(0x00280008, "IS", "3 ")
        .Ex(0x00280010, "US", std::string("\x02\x00", 2))
        .Ex(0x00280011, "US", std::string("\x02\x00", 2))
        .Ex(0x00280100, "US", std::string("\x10\x00", 2))
        .Ex(0x7FE00010, "OW", std::string(3 * 8 + 2, '\x01'));  // three frames and two stray bytes
    const auto dataset = Stream(Part10(kExplicit, body.data), 64);
    const auto& frames = ValueOf(dataset, 0x7FE00010)->values<ko::dicom::fragment>();
    ASSERT_EQ(frames.size(), 3u);
    // The last frame must not grow to 10 bytes by taking in the leftover.
    EXPECT_EQ(frames[2].size(), 8u);
}

TEST(StreamReader, Refusals)
{
    const auto raised = [](const std::string& bytes, size_t piece, int kind = 1) {
        return Raised([&] { Stream(bytes, piece, kind); });
    };
    Bytes badVr;
    badVr.Ex(0x00100010, "XX", "AB");
    EXPECT_EQ(raised(Part10(kExplicit, badVr.data), 9), "Invalid VR");

    // Without "DICM" the first 132 bytes are elements; they must be at hand.
    Bytes bare;
    // The element is 8 + 140 = 148 bytes long: one feed of it covers the first 132 bytes, a feed
    // of 64 does not.
    bare.Ex(0x00100010, "PN", std::string(140, 'A'));
    EXPECT_NO_THROW(Stream(bare.data, bare.data.size()));
    EXPECT_EQ(raised(bare.data, 64), "Invalid preamble");

    Bytes unknown;
    unknown.Ex(0x00100010, "UT", "", 0xFFFFFFFF);
    EXPECT_EQ(raised(Part10(kExplicit, unknown.data), 4), "Invalid message encoding");

    // The stream parser refuses an unknown UID, whereas the one-pass reader guesses the encoding
    // from the body.
    EXPECT_EQ(raised(Part10("1.2.3.4", ""), 4), "Unknown transfer syntax");

    Bytes deep;
    // The <= opens one level more than the limit allows. Nothing is closed, so the refusal can't
    // depend on reaching the delimiters.
    for (int i = 0; i <= ko::dicom::kMaxNestingDepth; ++i)
        deep.Ex(0x00081115, "SQ", "", 0xFFFFFFFF).Item();
    EXPECT_EQ(raised(Part10(kExplicit, deep.data), 100), "Invalid DICOM file.");
}

}  // namespace reader_stream_tests

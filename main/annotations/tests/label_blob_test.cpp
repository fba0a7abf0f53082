// The label blob and the label records against the Python struct peer.
#include <gtest/gtest.h>

#include <cstring>

#include "annotations/label_ellipse.h"
#include "annotations/label_line.h"
#include "annotations/label_manager.h"
#include "annotations/label_pencil.h"
#include "annotations/label_rectangle.h"
#include "blob_support.h"

namespace {

using annotations_test::PeerBlob;

// The spec shared by the peer tests, one label of each of three kinds with differing settings. The
// line's dx and dy and the pencil's points are relative to x and y.
const char* kThreeLabels =
    R"([{"kind":"line","x":10,"y":20,"dx":30,"dy":-5,"scheme":0,"level":-25,"color":255,"pen":3,"freeze":0},
        {"kind":"pencil","x":5,"y":6,"points":[[0,0],[4,2],[9,7]],"hollow":1,"fill":0,"closed":0,"sx":1.0,"sy":1.0,
         "scheme":1,"level":40,"color":65280,"pen":2,"freeze":1},
        {"kind":"ellipse","x":50,"y":60,"width":30,"height":20,"hollow":0,"fill":12345,"scheme":3,"level":-50,
         "color":16711680,"pen":4,"freeze":0}])";

// Adds labels to the end of a JSON list. The last bracket is searched for from the end, because
// the pencil's point lists contain brackets too. The list must not be empty, or the result would
// begin with a comma.
std::string WithExtras(const std::string& labels, const std::string& extras)
{
    std::string out = labels.substr(0, labels.rfind(']'));
    return out + "," + extras + "]";
}

// A label of an unknown kind is passed over, while a record cut short ends the loading with FALSE.
// The labels read before it stay in the manager, so a caller can still use them after that answer.
TEST(LabelBlob, PeerBlobWithForeignKindAndTruncatedTailKeepsThreeLabels)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::TempFolder folder;
    const auto blob = PeerBlob(folder.path().string(),
                               WithExtras(kThreeLabels, R"({"kind":"raw","kindbit":3,"extra":16},
                                                          {"kind":"line","x":1,"y":1,"dx":2,"dy":2,"truncate":20})"));
    ASSERT_FALSE(blob.empty());
    CLabelManagerImg manager;
    EXPECT_FALSE(manager.LoadLabels(blob.data(), static_cast<UINT>(blob.size())));
    ASSERT_EQ(manager.GetCount(), 3);
    // Labels keep the order of the blob, so stepping through them once yields the line, the pencil
    // and the ellipse.
    auto at = manager.Labels().begin();
    const auto* line = dynamic_cast<const CLabelLine*>(*at++);
    const auto* pencil = dynamic_cast<const CLabelPencil*>(*at++);
    const auto* ellipse = dynamic_cast<const CLabelEllipse*>(*at++);
    // A label of the wrong kind makes its cast null and stops the test here, before the pointers
    // are used.
    ASSERT_TRUE(line && pencil && ellipse);
    // The record holds an offset, the label gives a position: 10 + 30 = 40 and 20 - 5 = 15.
    EXPECT_EQ(line->GetEndPoint(), CPoint(40, 15));
    EXPECT_EQ(line->Common().penSize, 3u);
    EXPECT_EQ(line->Common().color, 255u);
    EXPECT_EQ(pencil->GetPointCount(), 3);
    // Offsets stay relative to the pencil's own position (5, 6); as a position the last point
    // would be (14, 13).
    EXPECT_EQ(pencil->OffsetsX()[2], 9);
    EXPECT_EQ(pencil->OffsetsY()[2], 7);
    EXPECT_EQ(pencil->Common().freeze, 1u);
    EXPECT_EQ(pencil->Common().watermarkLevel, 40);
    // Width and height become right and bottom edges: 50 + 30 and 60 + 20.
    EXPECT_EQ(ellipse->GetBounds(), CRect(50, 60, 80, 80));
    EXPECT_EQ(ellipse->Type().fillColor, 12345u);
    EXPECT_EQ(ellipse->Common().colorScheme, kLabelSchemeWatermark);
}

// Loading and saving must reproduce the peer's bytes exactly, which also covers fields that no
// other check here looks at, such as reserved ones.
TEST(LabelBlob, SavedBlobEqualsPeerBytesAndLoadsBackToTheSameRecords)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::TempFolder folder;
    const auto expected = PeerBlob(folder.path().string(), kThreeLabels);
    ASSERT_FALSE(expected.empty());
    CLabelManagerImg manager;
    ASSERT_TRUE(manager.LoadLabels(expected.data(), static_cast<UINT>(expected.size())));
    UINT size = 0;
    const auto saved = manager.SaveLabels(size);
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::vector<unsigned char>(saved.get(), saved.get() + size), expected);

    CLabelManagerImg again;
    ASSERT_TRUE(again.LoadLabels(saved.get(), size));
    ASSERT_EQ(again.GetCount(), 3);
    auto a = manager.Labels().begin();
    // Walks both managers in step, with the iterator moved on once for each label of the second.
    for (const CLabelObject* label : again.Labels()) {
        int sizeA = 0;
        int sizeB = 0;
        const auto recordA = (*a++)->GetRecord(sizeA);
        const auto recordB = label->GetRecord(sizeB);
        // Has to hold before memcmp, which reads sizeA bytes from both records.
        ASSERT_EQ(sizeA, sizeB);
        EXPECT_EQ(std::memcmp(recordA.get(), recordB.get(), sizeA), 0);
    }
}

// Writes 32-bit words low byte first whatever the machine's own order, so 60 becomes 3C 00 00 00.
// Used for the signature and the length in front of each record.
std::vector<unsigned char> Bytes(std::initializer_list<uint32_t> words)
{
    std::vector<unsigned char> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(w >> (8 * i)));
    return out;
}

// A valid line record of 60 bytes: the 44 common bytes and 16 for the line itself. The length
// words in the container cases depend on that size.
std::vector<unsigned char> LineRecord()
{
    CLabelLine line;
    line.SetPoints(1, 2, 3, 4);
    int size = 0;
    const auto record = line.GetRecord(size);
    return std::vector<unsigned char>(record.get(), record.get() + size);
}

// Builds containers by hand, a signature followed by length and record pairs, and checks the
// answer and the number of labels separately, since a blob can be refused and still leave labels
// behind.
TEST(LabelBlob, EdgeCasesOfTheContainer)
{
    const auto line = LineRecord();
    const auto join = [](std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto foreign = line;
    // Byte 16 is the low byte of the kind, after signature, version, x and y. The rest remains a
    // valid line, so the kind alone decides.
    foreign[16] = 3;  // kind 3 is no kind bit
    struct Case {
        const char* name;
        std::vector<unsigned char> blob;
        bool answer;
        int labels;
    };
    // A length that runs past the data gives FALSE, but a record that its kind refuses is skipped
    // with TRUE. Up to three bytes at the end cannot hold a length and are ignored. For the huge
    // length, 8 + 0xFFFFFFFF is 7 in 32 bits, so a bounds check on that sum would let it through.
    const Case cases[] = {
        {"signature only", Bytes({kLabelBlobSignature}), true, 0},
        {"signature one bit off", join(Bytes({kLabelBlobSignature ^ 0x100u, 60}), line), false, 0},
        {"three bytes", {0x34, 0x56, 0x34}, false, 0},
        {"foreign kind then line", join(join(join(Bytes({kLabelBlobSignature, 60}), foreign), Bytes({60})), line),
         true, 1},
        {"length beyond the data", join(join(Bytes({kLabelBlobSignature, 60}), line), Bytes({61})), false, 1},
        {"three stray bytes at the end", join(join(Bytes({kLabelBlobSignature, 60}), line), {1, 2, 3}), true, 1},
        {"huge length", Bytes({kLabelBlobSignature, 0xFFFFFFFFu, 0}), false, 0},
        {"record shorter than its kind", join(Bytes({kLabelBlobSignature, 59}), {line.begin(), line.end() - 1}),
         true, 0},
    };
    for (const Case& c : cases) {
        CLabelManagerImg manager;
        EXPECT_EQ(manager.LoadLabels(c.blob.data(), static_cast<UINT>(c.blob.size())) != FALSE, c.answer) << c.name;
        EXPECT_EQ(manager.GetCount(), c.labels) << c.name;
    }
}

// No labels still gives a blob of 4 bytes, which the "signature only" case above loads as a valid
// empty one.
TEST(LabelBlob, EmptyManagerSavesTheSignatureAlone)
{
    CLabelManagerImg manager;
    UINT size = 0;
    const auto saved = manager.SaveLabels(size);
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::vector<unsigned char>(saved.get(), saved.get() + size), Bytes({kLabelBlobSignature}));
}

// Takes a good record of each kind and spoils one thing at a time. SetRecord() answers -1 for a
// refusal and the number of bytes used otherwise.
TEST(LabelRecords, RefusedRecordsOfEveryKind)
{
    CLabelLine line;
    CLabelPencil pencil;
    // With one point the pencil's record has a variable part too, so "one byte short" cuts into
    // its points.
    pencil.AddPoint(1, 1);
    CLabelEllipse ellipse;
    ellipse.SetBox(1, 2, 3, 4);
    CLabelRectangle rectangle;
    rectangle.SetBox(1, 2, 3, 4);
    CLabelObject* labels[] = {&line, &pencil, &ellipse, &rectangle};
    for (CLabelObject* label : labels) {
        int size = 0;
        const auto good = label->GetRecord(size);
        std::vector<unsigned char> record(good.get(), good.get() + size);
        struct Mutation {
            const char* name;
            // An offset of -1 leaves the bytes alone and changes just the size passed in.
            int offset;
            uint32_t value;
            int size;
        };
        // The common part is 44 bytes, so 43 is one too few to hold it. The type part follows with
        // its own signature at 44 and version at 48.
        const Mutation mutations[] = {
            {"43 bytes", -1, 0, 43},
            {"one byte short", -1, 0, size - 1},
            {"common version 0x10000", 4, 0x00010000u, size},
            {"common signature", 0, 0xAEBE0001u, size},
            {"type signature", 44, 0x12345678u, size},
            {"type version", 48, 0x00020001u, size},
        };
        for (const Mutation& m : mutations) {
            // A fresh copy for each mutation, so that a refusal has a single cause.
            auto bytes = record;
            if (m.offset >= 0)
                std::memcpy(bytes.data() + m.offset, &m.value, 4);
            EXPECT_EQ(label->SetRecord(bytes.data(), m.size), -1) << m.name << " kind " << label->GetKind();
        }
        EXPECT_EQ(label->SetRecord(nullptr, size), -1);
        // The unspoilt record is still accepted after all the refusals, and is used to its full
        // length.
        EXPECT_EQ(label->SetRecord(record.data(), size), size);
    }
}

TEST(LabelRecords, PencilCountThatWouldWrapIn32BitsIsRefused)
{
    CLabelPencil pencil;
    int size = 0;
    auto record = pencil.GetRecord(size);
    // A pencil without points takes 100 bytes; each point adds 8.
    ASSERT_EQ(size, 100);
    // 100 + 8 * 0x20000000 is 100 again in 32 bits.
    const uint32_t count = 0x20000000u;
    // Puts the count where the pencil's part of the record keeps it, 40 bytes after the common 44.
    std::memcpy(record.get() + 44 + 40, &count, 4);
    EXPECT_EQ(pencil.SetRecord(record.get(), size), -1);
    EXPECT_EQ(CLabelPencil::RecordBytesFor(0x20000000u, 100), -1);
    // Two points need 100 + 16 = 116 bytes and fit exactly; three need 124, more than the 116
    // there are.
    EXPECT_EQ(CLabelPencil::RecordBytesFor(2, 116), 116);
    EXPECT_EQ(CLabelPencil::RecordBytesFor(3, 116), -1);
}

// A label made without any settings must already carry a valid signature, version and kind, as
// these fields are part of the record that is saved.
TEST(LabelRecords, NewLabelsCarryTheirKindsDefaults)
{
    CLabelLine line;
    CLabelPencil pencil;
    CLabelEllipse ellipse;
    CLabelRectangle rectangle;
    const CLabelObject* labels[] = {&line, &pencil, &ellipse, &rectangle};
    // In the same order as the labels above; the loop pairs them by index.
    const uint32_t kinds[] = {kLabelKindLine, kLabelKindPencil, kLabelKindEllipse, kLabelKindRectangle};
    for (int i = 0; i < 4; ++i) {
        const LabelCommonRecord& r = labels[i]->Common();
        EXPECT_EQ(r.signature, kLabelCommonSignature);
        EXPECT_EQ(r.version, kLabelRecordVersion);
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.kind, kinds[i]);
        EXPECT_EQ(r.colorScheme, 0u);
        EXPECT_EQ(r.watermarkLevel, -25);
        EXPECT_EQ(r.color, 0x00FF0000u);
        EXPECT_EQ(r.penSize, 4u);
        EXPECT_EQ(r.freeze, 0u);
        EXPECT_EQ(r.reserved, 0u);
    }
    EXPECT_EQ(pencil.Type().hollow, 1u);
    EXPECT_EQ(pencil.Type().sx, 1.0);
    EXPECT_EQ(ellipse.Type().hollow, 1u);
    EXPECT_EQ(rectangle.Type().hollow, 1u);
    EXPECT_EQ(rectangle.Type().fillColor, 0u);
}

// Loads two rectangles, of which one is refused, and checks that what is saved afterwards holds
// the accepted one alone.
TEST(LabelBlob, PeerRectanglesLoadAndSaveBackToThePeersBytes)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::TempFolder folder;
    const std::string rectangles =
        R"([{"kind":"rectangle","x":7,"y":8,"width":40,"height":25,"hollow":0,"fill":65535,"scheme":1,"pen":6},
            {"kind":"rectangle","x":1,"y":2,"width":3,"height":4,"typesig":2931748352}])";
    const auto blob = PeerBlob(folder.path().string(), rectangles);
    ASSERT_FALSE(blob.empty());
    CLabelManagerImg manager;
    // The second carries the ellipse's type signature under the rectangle's kind: skipped.
    EXPECT_TRUE(manager.LoadLabels(blob.data(), static_cast<UINT>(blob.size())));
    ASSERT_EQ(manager.GetCount(), 1);
    const auto* rectangle = dynamic_cast<const CLabelRectangle*>(manager.Labels().front());
    ASSERT_NE(rectangle, nullptr);
    // The right edge is 7 + 40 = 47 and the bottom edge 8 + 25 = 33.
    EXPECT_EQ(rectangle->GetBounds(), CRect(7, 8, 47, 33));
    EXPECT_EQ(rectangle->Type().hollow, 0u);
    EXPECT_EQ(rectangle->Type().fillColor, 65535u);
    EXPECT_EQ(rectangle->Common().colorScheme, kLabelSchemeXor);

    // Cuts the spec after the first closing brace and closes the list again, giving the peer's
    // blob for the first rectangle alone. The skipped one is not kept in any form, so it must not
    // appear in the saved bytes.
    const auto expected = PeerBlob(folder.path().string(), rectangles.substr(0, rectangles.find("},") + 1) + "]");
    UINT size = 0;
    const auto saved = manager.SaveLabels(size);
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::vector<unsigned char>(saved.get(), saved.get() + size), expected);
}

}  // namespace

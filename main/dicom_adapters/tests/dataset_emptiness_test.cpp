/*
 * Checks which DICOM elements and datasets count as empty, and the pruning, copying and comparing
 * of values next to that rule. Most tests build small datasets in memory, call one function and
 * look at which elements are left. One test goes through files instead: a dump becomes a dataset,
 * is pruned and written, and dcmdump lists the result. Datasets act as handles to shared contents,
 * so a change made through one handle is seen through its copies.
 */
#include "dicom_adapters/dataset_emptiness.h"

#include <gtest/gtest.h>

#include "dicom_adapters/dicom_values.h"
#include "dicom_test_support.h"

namespace {

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;

// Makes a sequence item with a single text element, so that the text alone decides whether the
// item is empty.
Dataset ItemWith(uint32_t tag, const char* text)
{
    Dataset item;
    item.GetOrCreate(tag).SetString(0, text);
    return item;
}

TEST(DatasetEmptiness, ElementsByKindAndSwitch)
{
    Dataset d;
    const Element texts = d.GetOrCreate(0x00100010);
    texts.SetString(0, "");
    // Several values are empty together only if each one is: two empty texts count as empty, and
    // one "X" among them ends that.
    texts.SetString(1, "");
    EXPECT_TRUE(IsElementEmpty(texts, TRUE));
    texts.SetString(1, "X");
    EXPECT_FALSE(IsElementEmpty(texts, TRUE));
    const Element number = d.GetOrCreate(0x00280010);  // US
    number.SetInt64(0, 0);
    // With the switch off, a number counts as empty whatever its value, even 5. With it on, the
    // value decides, and 0 is still empty.
    EXPECT_TRUE(IsElementEmpty(number, FALSE));
    EXPECT_TRUE(IsElementEmpty(number, TRUE));
    number.SetInt64(0, 5);
    EXPECT_TRUE(IsElementEmpty(number, FALSE));
    EXPECT_FALSE(IsElementEmpty(number, TRUE));
    const Element bytes = d.GetOrCreate(0xC0000007);
    const BYTE zero[2] = {0, 0};
    bytes.SetBytes(zero, 2);
    // Raw bytes differ from numbers: two zero bytes are content and do not count as empty.
    EXPECT_FALSE(IsElementEmpty(bytes, FALSE));
    // Null handles and a dataset without elements all count as empty, so callers need no null
    // check before asking.
    EXPECT_TRUE(IsElementEmpty(Element(), TRUE));
    EXPECT_TRUE(IsDatasetEmpty(Dataset(nullptr), TRUE));
    EXPECT_TRUE(IsDatasetEmpty(Dataset(), TRUE));
}

TEST(DatasetEmptiness, RemoveEmptyElementsPrunesItemsAndKeepsExempt)
{
    Dataset d;
    d.GetOrCreate(0x00400555);                              // empty exempt sequence stays
    d.GetOrCreate(0x00100010).SetString(0, "");            // empty text goes
    const Element bytes = d.GetOrCreate(0xC0000007);
    const BYTE data[1] = {7};
    bytes.SetBytes(data, 1);                               // raw bytes stay
    const Element onlyEmpty = d.GetOrCreate(0x00082218);   // its one item holds only empty elements
    onlyEmpty.SetItem(0, ItemWith(0x00080100, ""));
    // Only the middle item has content. After pruning it must be the single item left and have
    // moved from index 1 to 0.
    const Element three = d.GetOrCreate(0x00400100);
    three.SetItem(0, ItemWith(0x00400007, ""));
    three.SetItem(1, ItemWith(0x00400007, "kept"));
    three.SetItem(2, ItemWith(0x00400007, ""));

    // The result is 0 although elements are removed, so it must not be read as the number of
    // removals.
    EXPECT_EQ(RemoveEmptyElements(d), 0);
    EXPECT_TRUE(d.Contains(0x00400555));
    EXPECT_FALSE(d.Contains(0x00100010));
    EXPECT_TRUE(d.Contains(0xC0000007));
    EXPECT_FALSE(d.Contains(0x00082218));
    const Element kept = d.GetElement(0x00400100);
    ASSERT_EQ(kept.GetCount(), 1u);
    EXPECT_STREQ(GetDicomString(kept.GetItem(0), 0x00400007), "kept");
}

// A file's sequences without items are read as present elements; removing
// empty elements keeps the exempt (0040,0555) and writes it back empty.
TEST(DatasetEmptiness, EmptySequencesOfAFileAndTheExemption)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dump2dcm") && qm::test::HaveCommand("dcmdump"), "dcmtk");
    qm::test::TempFolder folder("qm-empty-sequences");
    const Dataset d = qm::test::DatasetFromDump(folder, "empty_sequences.dump");
    ASSERT_TRUE(!!d);
    // Both sequences look the same before pruning, so that one stays and the other goes is due to
    // the exemption alone.
    for (const uint32_t tag : {0x00400555u, 0x00081111u}) {
        ASSERT_TRUE(d.Contains(tag)) << std::hex << tag;
        EXPECT_EQ(d.GetElement(tag).GetCount(), 0u);
        EXPECT_TRUE(IsElementEmpty(d.GetElement(tag), TRUE));
    }
    // The request item holds an empty sequence beside a filled step ID. Pruning must reach into
    // the item and remove the first, yet keep the item because of the second.
    const Dataset request = d.GetElement(0x00400275).GetItem(0);
    ASSERT_TRUE(request.Contains(0x00400008));

    EXPECT_EQ(RemoveEmptyElements(d), 0);
    EXPECT_TRUE(d.Contains(0x00400555));
    EXPECT_FALSE(d.Contains(0x00081111));
    ASSERT_EQ(d.GetElement(0x00400275).GetCount(), 1u);
    EXPECT_FALSE(d.GetElement(0x00400275).GetItem(0).Contains(0x00400008));
    EXPECT_STREQ(GetDicomString(d.GetElement(0x00400275).GetItem(0), 0x00400009), "SPS1");

    const std::string written = (folder / "pruned.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(d, written));
    const std::string listing = qm::test::Capture("dcmdump " + written);
    // Finding the kept sequence also shows that dcmdump listed the file; an empty listing would
    // satisfy the search for the removed tag below.
    EXPECT_NE(listing.find("(0040,0555) SQ (Sequence with explicit length #=0)"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("(0008,1111)"), std::string::npos) << listing;
}

TEST(DatasetEmptiness, CopyBySwitches)
{
    struct Case {
        BOOL replace, onlyIntoEmpty;
        const char* filledName;   // target that held "Target"
        const char* emptiedName;  // target that held an empty text
        bool missingCopied;
    };
    // Without replace, an existing element stays even if its text is empty. With replace, both
    // targets are overwritten, and onlyIntoEmpty narrows that to the one holding an empty text. An
    // element the target lacks is added in each row.
    const Case cases[] = {{FALSE, FALSE, "Target", "", true},
                          {TRUE, FALSE, "Source", "Source", true},
                          {TRUE, TRUE, "Target", "Source", true}};
    for (const Case& c : cases) {
        Dataset source;
        source.GetOrCreate(0x00100010).SetString(0, "Source");
        source.GetOrCreate(0x00100020).SetString(0, "ID1");
        Dataset filled;
        filled.GetOrCreate(0x00100010).SetString(0, "Target");
        Dataset emptied;
        emptied.GetOrCreate(0x00100010).SetString(0, "");
        // The vector holds copies of the handles, not of the contents, so the results can be read
        // from filled and emptied afterwards.
        CopyDicomElements(source, std::vector<Dataset>{filled, emptied}, c.replace, c.onlyIntoEmpty);
        EXPECT_STREQ(GetDicomString(filled, 0x00100010), c.filledName) << c.replace << c.onlyIntoEmpty;
        EXPECT_STREQ(GetDicomString(emptied, 0x00100010), c.emptiedName) << c.replace << c.onlyIntoEmpty;
        EXPECT_EQ(filled.Contains(0x00100020), c.missingCopied);
    }
    // Copies are independent of the source.
    Dataset source;
    source.GetOrCreate(0x00100010).SetString(0, "A");
    Dataset target;
    CopyDicomElements(source, target, FALSE, FALSE);
    source.GetElement(0x00100010).SetString(0, "B");
    EXPECT_STREQ(GetDicomString(target, 0x00100010), "A");
}

TEST(DatasetEmptiness, ValueComparisons)
{
    Dataset d;
    d.GetOrCreate(0x00100010).SetString(0, "Doe^Jane");
    d.GetOrCreate(0x00186028, qm::dicom::VrCode("FD")).SetDouble(0, 0.12345671);
    d.GetOrCreate(0x00280010).SetInt64(0, 16);
    d.GetOrCreate(0x00080020).SetString(0, "20190502");
    d.GetOrCreate(0x00080052).SetString(0, "STUDY");
    EXPECT_TRUE(DicomTextEquals(d, 0x00100010, "DOE^JANE", FALSE));
    EXPECT_FALSE(DicomTextEquals(d, 0x00100010, "DOE^JANE", TRUE));
    // Seven decimals count, cut off and not rounded: 0.12345671 and 0.12345679 both become
    // 0.1234567, while 0.1234568 differs in the seventh place.
    EXPECT_TRUE(DicomDoubleEquals(d, 0x00186028, 0.12345679));
    EXPECT_FALSE(DicomDoubleEquals(d, 0x00186028, 0.1234568));
    EXPECT_TRUE(DicomInt64Equals(d, 0x00280010, 16));
    EXPECT_TRUE(DicomDateEquals(d, 0x00080020, COleDateTime(2019, 5, 2, 0, 0, 0).m_dt));
    EXPECT_FALSE(DicomDateEquals(d, 0x00080020, COleDateTime(2019, 5, 3, 0, 0, 0).m_dt));
    EXPECT_TRUE(IsQueryRetrieveLevel(d, "study"));
    // A null dataset equals no text, not even the empty one.
    EXPECT_FALSE(DicomTextEquals(Dataset(nullptr), 0x00100010, "", FALSE));
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/embedded_files.h"
#include "dicom_adapters/private_data_block.h"
#include "dicom_test_support.h"

namespace {

using Ko::Dicom::Dataset;

class EmbeddedDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
        int status = 0;
        const std::string output = qm::test::Capture(
            qm::test::Python() + " " + qm::test::DataFile("make_pydicom_fixtures.py") + " " + m_folder.path().string(),
            &status);
        ASSERT_EQ(status, 0) << output;
    }
    Dataset Fixture(const char* name) const
    {
        return Dataset(Ko::Path((m_folder / (std::string(name) + ".dcm")).string().c_str()));
    }
    std::string Path(const char* name) const { return (m_folder / name).string(); }
    qm::test::TempFolder m_folder;
};

TEST_F(EmbeddedDataTest, EmbeddedFilesInBothEncodings)
{
    struct Case {
        const char* fixture;
        const char* names;  // joined by "|"
        const char* present;
    };
    const Case cases[] = {
        {"embedded_sq", "Scan.STL|Notes.txt", "SCAN.stl"},  // two entries of one name are listed once
        {"embedded_sq351", "", nullptr},
        {"embedded_un", "First.bin|Second.bin", "second.BIN"},
        {"comments_plain", "", nullptr},
    };
    for (const Case& c : cases) {
        const Dataset d = Fixture(c.fixture);
        ASSERT_TRUE(!!d) << c.fixture;
        CStringArray names;
        const BOOL any = ListEmbeddedFileNames(d, names);
        CString joined;
        for (INT_PTR i = 0; i < names.GetSize(); ++i)
            joined += (i ? "|" : "") + names[i];
        EXPECT_STREQ(joined, c.names) << c.fixture;
        EXPECT_EQ(any, *c.names != '\0') << c.fixture;
        if (c.present) {
            EXPECT_TRUE(DatasetHasEmbeddedFile(d, c.present)) << c.fixture;
        }
        EXPECT_FALSE(DatasetHasEmbeddedFile(d, "absent.bin"));
        EXPECT_EQ(DatasetHasEmbeddedFiles(d), std::strcmp(c.fixture, "comments_plain") != 0) << c.fixture;
    }
    CKoDicomEmbeddedFiles files(Fixture("embedded_un"));
    ASSERT_EQ(files.GetEntries().size(), 2u);
    EXPECT_EQ(files.GetEntries()[1].size, 10u);
    EXPECT_EQ(files.GetEntries()[0].data[3], 4);
}

TEST(EmbeddedRawBlock, LengthsAreCheckedBeforeUse)
{
    // An item claiming far more bytes than the block holds, and a header
    // without a terminating NUL, read within bounds.
    std::vector<BYTE> block = {0xFE, 0xFF, 0x00, 0xE0, 0, 0, 0, 0, 0x00, 0xC0, 0x09, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 1};
    std::vector<tagDICOMEmbeddedFileEntry> entries;
    CKoDicomEmbeddedFiles::ParseRawBlock(block.data(), block.size(), entries);
    EXPECT_TRUE(entries.empty());
    tagDICOMEmbeddedFileEntry entry;
    std::memset(entry.header, 'A', sizeof(entry.header));
    EXPECT_EQ(entry.GetName().GetLength(), 352);
}

TEST_F(EmbeddedDataTest, PrivateDataBlockWrittenAndReadBack)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dcmdump"), "dcmtk (dcmdump)");
    tagExtendedDemographics record;
    InitExtendedDemographics(record);
    record.hairColor = 12;  // Red
    record.smokes = 3;      // Never
    struct Case {
        const char* fixture;
        const char* pydicomComments;  // repr of the value list pydicom reads back
    };
    const Case cases[] = {
        {"comments_plain", "['plain comment', 'PDATA{Hair Color: Red; Smokes: Never}']"},
        {"comments_inside", "['before  after', 'PDATA{Hair Color: Red; Smokes: Never}']"},
        {"comments_lower", "['keep pdata{Hair Color: Red} this', 'PDATA{Hair Color: Red; Smokes: Never}']"},
    };
    for (const Case& c : cases) {
        const Dataset d = Fixture(c.fixture);
        ASSERT_TRUE(!!d);
        ASSERT_TRUE(WriteExtendedDemographicsToDataset(d, record, FALSE, FALSE)) << c.fixture;
        const std::string path = Path((std::string(c.fixture) + "_written.dcm").c_str());
        ASSERT_TRUE(qm::test::WriteDataset(d, path));
        const std::string script = "import pydicom,sys; v=pydicom.dcmread(sys.argv[1]).PatientComments; "
                                   "print(list(v) if not isinstance(v, str) else v.split(chr(92)))";
        EXPECT_EQ(qm::test::Capture(qm::test::Python() + " -c \"" + script + "\" " + path),
                  std::string(c.pydicomComments) + "\n")
            << c.fixture;
        EXPECT_NE(qm::test::Capture("dcmdump +L " + path).find("PDATA{Hair Color: Red; Smokes: Never}"), std::string::npos);

        tagExtendedDemographics back;
        ASSERT_TRUE(ReadExtendedDemographicsFromDataset(Dataset(Ko::Path(path.c_str())), back, TRUE)) << c.fixture;
        EXPECT_EQ(back.hairColor, 12);
        EXPECT_EQ(back.smokes, 3);
        EXPECT_STREQ(back.patientId, "PAT-0042");
        EXPECT_STREQ(back.patientName, "Doe^Jane");
        EXPECT_STREQ(back.sex, "F");
        EXPECT_DOUBLE_EQ(back.birthDate, COleDateTime(1970, 1, 1, 0, 0, 0).m_dt);
    }
    // A lower-case block is not read back; an empty one gives "}" to the parser.
    tagExtendedDemographics none;
    EXPECT_FALSE(ReadExtendedDemographicsFromDataset(Fixture("comments_lower"), none, FALSE));
    Dataset empty;
    SetDicomString(empty, 0x00104000, "PDATA{}", TRUE);
    EXPECT_FALSE(ReadExtendedDemographicsFromDataset(empty, none, FALSE));
    EXPECT_FALSE(WriteExtendedDemographicsToDataset(Dataset(nullptr), record, FALSE, FALSE));
}

TEST(PrivateDataText, MarkersAndStripping)
{
    EXPECT_TRUE(IsPrivateDataText("PDATA{x}"));
    EXPECT_TRUE(IsPrivateDataText("pdata{x}"));
    EXPECT_FALSE(IsPrivateDataText("PDATA{x"));
    EXPECT_FALSE(IsPrivateDataText(" PDATA{x}"));
    EXPECT_STREQ(ExtractPrivateDataText("a PDATA{Smokes: Never} b"), "Smokes: Never");
    EXPECT_STREQ(StripPrivateDataBlock("a PDATA{x} b"), "a  b");
    EXPECT_STREQ(StripPrivateDataBlock("a PDATA{x"), "a PDATA{x");
    CStringArray values;
    values.Add("one PDATA{x} two");
    values.Add("PDATA{y}");
    EXPECT_TRUE(RemovePrivateDataBlock(values));
    ASSERT_EQ(values.GetSize(), 2);  // only the first value holding a block is treated
    EXPECT_STREQ(values[0], "one  two");
    tagExtendedDemographics record;
    InitExtendedDemographics(record);
    EXPECT_STREQ(FormatPrivateDataBlock(record, FALSE, FALSE), "PDATA{}");
}

}  // namespace

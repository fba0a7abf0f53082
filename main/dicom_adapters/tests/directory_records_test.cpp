// DICOMDIR directories that dcmmkdir made, read through the shared library,
// and the directory written back as dcmdump and pydicom see it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/directory_records.h"
#include "dicom_test_support.h"

namespace {

using Ko::Dicom::Directory;
using Ko::Dicom::DirectoryRecord;

constexpr const char* kUidRoot = "1.2.826.0.1.3680043.9.7433";

void WriteInstanceDump(const std::string& path, int number)
{
    std::ofstream out(path);
    out << "(0008,0016) UI =SecondaryCaptureImageStorage\n"
        << "(0008,0018) UI [" << kUidRoot << ".5." << number << "]\n"
        << "(0008,0060) CS [OT]\n(0008,0020) DA [20240101]\n(0008,0030) TM [101010]\n"
        << "(0010,0010) PN [Doe^Jane]\n(0010,0020) LO [P1]\n"
        << "(0020,000d) UI [" << kUidRoot << ".3]\n(0020,000e) UI [" << kUidRoot << ".4]\n"
        << "(0020,0010) SH [S1]\n(0020,0011) IS [7]\n(0020,0013) IS [" << number << "]\n"
        << "(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n(0028,0011) US 2\n"
        << "(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n"
        << "(7fe0,0010) OB 00\\01\\02\\03\n";
}

// A file set of two images of one series, its DICOMDIR made by dcmmkdir.
class DcmmkdirFileSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HaveCommand("dump2dcm") && qm::test::HaveCommand("dcmmkdir") &&
                            qm::test::HaveCommand("dcmdump"),
                        "dcmtk");
        const std::string root = folder.path().string();
        int status = 0;
        qm::test::Capture("mkdir -p " + root + "/IMAGES", &status);
        ASSERT_EQ(status, 0);
        for (int number = 1; number <= 2; ++number) {
            const std::string dump = root + "/i" + std::to_string(number) + ".dump";
            WriteInstanceDump(dump, number);
            const std::string output =
                qm::test::Capture("dump2dcm +te " + dump + " " + root + "/IMAGES/IMG" + std::to_string(number), &status);
            ASSERT_EQ(status, 0) << output;
        }
        const std::string output = qm::test::Capture("cd " + root + " && dcmmkdir +r +I IMAGES", &status);
        ASSERT_EQ(status, 0) << output;
        directory = Directory::Read(Ko::Path((root + "/DICOMDIR").c_str()));
        ASSERT_TRUE(!!directory);
        ASSERT_EQ(directory.GetCount(), 1u);
        patient = directory.GetAt(0);
        ASSERT_EQ(patient.GetCount(), 1u);
        study = patient.GetAt(0);
        ASSERT_EQ(study.GetCount(), 1u);
        series = study.GetAt(0);
        ASSERT_STREQ(qm::dicom::ToCString(series.GetRecordType()), "SERIES");
        ASSERT_EQ(series.GetCount(), 2u);
    }

    qm::test::TempFolder folder;
    Directory directory;
    DirectoryRecord patient, study, series;
};

TEST_F(DcmmkdirFileSet, SeriesRecordListsItsInstancesByTheFirstUidPresent)
{
    CStringArray uids;
    uids.Add("kept");
    EXPECT_EQ(GetSeriesRecordInstanceUids(series, uids), 2);
    ASSERT_EQ(uids.GetSize(), 3);
    EXPECT_STREQ(uids[0], "kept");
    EXPECT_STREQ(uids[1], "1.2.826.0.1.3680043.9.7433.5.1");
    EXPECT_STREQ(uids[2], "1.2.826.0.1.3680043.9.7433.5.2");

    // Other record types give nothing, whatever their children hold.
    for (const DirectoryRecord& other : {patient, study, series.GetAt(0), DirectoryRecord()}) {
        CStringArray none;
        EXPECT_EQ(GetSeriesRecordInstanceUids(other, none), 0);
        EXPECT_EQ(none.GetSize(), 0);
    }

    // The fallbacks: (0008,1155), then (0008,0018); a child with none is
    // counted but adds nothing. Record type case does not matter.
    const Ko::Dicom::Dataset first = series.GetAt(0).GetDataset();
    first.Remove(0x00041511);
    SetDicomString(first, 0x00080018, "1.2.3.18", TRUE);
    SetDicomString(first, 0x00081155, "", TRUE);
    const Ko::Dicom::Dataset second = series.GetAt(1).GetDataset();
    second.Remove(0x00041511);
    SetDicomString(series.GetDataset(), 0x00041430, "series", TRUE);
    CStringArray fallbacks;
    EXPECT_EQ(GetSeriesRecordInstanceUids(series, fallbacks), 2);
    ASSERT_EQ(fallbacks.GetSize(), 1);
    EXPECT_STREQ(fallbacks[0], "1.2.3.18");
    SetDicomString(first, 0x00081155, "1.2.3.1155", TRUE);
    fallbacks.RemoveAll();
    GetSeriesRecordInstanceUids(series, fallbacks);
    ASSERT_EQ(fallbacks.GetSize(), 1);
    EXPECT_STREQ(fallbacks[0], "1.2.3.1155");
}

TEST_F(DcmmkdirFileSet, SeriesRecordOrItsChildWithTheText)
{
    const std::string seriesUid = std::string(kUidRoot) + ".4";
    EXPECT_TRUE(FindSeriesRecordWithText(series, 0x0020000E, seriesUid.c_str()) == series);
    const DirectoryRecord second = FindSeriesRecordWithText(series, 0x00041511, "1.2.826.0.1.3680043.9.7433.5.2");
    EXPECT_TRUE(second == series.GetAt(1));
    EXPECT_TRUE(FindSeriesRecordWithText(series, 0x00041430, "IMAGE") == series.GetAt(0));
    EXPECT_FALSE(!!FindSeriesRecordWithText(series, 0x00041511, "1.2.826.0.1.3680043.9.7433.5"));
    // Only a SERIES record searches; the study's own key does not count.
    const std::string studyUid = std::string(kUidRoot) + ".3";
    EXPECT_FALSE(!!FindSeriesRecordWithText(study, 0x0020000D, studyUid.c_str()));
    EXPECT_FALSE(!!FindSeriesRecordWithText(DirectoryRecord(), 0x0020000E, seriesUid.c_str()));
}

TEST_F(DcmmkdirFileSet, WrittenDirectoryFileReadsBackInThePeers)
{
    QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
    const std::string path = (folder / "COPY").string();
    ASSERT_TRUE(WriteDicomDirectoryFile(path.c_str(), directory));
    const std::string dump = qm::test::Capture("dcmdump +L " + path);
    for (const char* expected : {"(0004,1430) CS [PATIENT]", "(0004,1430) CS [SERIES]",
                                 "(0004,1500) CS [IMAGES\\IMG2]",
                                 "(0004,1511) UI [1.2.826.0.1.3680043.9.7433.5.1]"})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
    const std::string script =
        "import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); "
        "print(' '.join(r.DirectoryRecordType for r in d.DirectoryRecordSequence)); "
        "print(' '.join(r.ReferencedSOPInstanceUIDInFile for r in d.DirectoryRecordSequence "
        "if r.DirectoryRecordType == 'IMAGE'))";
    int status = 0;
    const std::string read = qm::test::Capture(qm::test::Python() + " -c \"" + script + "\" " + path, &status);
    EXPECT_EQ(status, 0) << read;
    EXPECT_EQ(read, "PATIENT STUDY SERIES IMAGE IMAGE\n1.2.826.0.1.3680043.9.7433.5.1 1.2.826.0.1.3680043.9.7433.5.2\n");

    EXPECT_FALSE(WriteDicomDirectoryFile((folder / "missing" / "DICOMDIR").string().c_str(), directory));
    EXPECT_FALSE(WriteDicomDirectoryFile(path.c_str(), Directory()));
    EXPECT_FALSE(WriteDicomDirectoryFile(nullptr, directory));
}

}  // namespace

// DICOMDIRs over a folder of awkwardly named files, checked with dciodvfy,
// dcmdump and pydicom's FileSet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicomdir_writing.h"
#include "dicom_adapters/uid_generation.h"
#include "dicom_test_support.h"
#include "utility/last_error.h"

namespace {

using qm::test::Capture;

std::vector<double> g_positions;
int32_t Record(double position) { return g_positions.push_back(position), 0; }

TEST(DicomdirWriting, FileIdsConformOnlyInCapitalsDigitsAndUnderscores)
{
    const struct {
        const char* name;
        bool conforms;
    } cases[] = {{"IMG00001", true}, {"A_1", true},       {"IMG000001", false}, {"IMAGE.DCM", false},
                 {"img2", false},    {"IMG-1", false},    {"", false},          {"ÄBC", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsConformingFileId(c.name), c.conforms) << c.name;
}

TEST(DicomdirWriting, EveryInstanceOnceAndValidMedia)
{
    QM_REQUIRE_PEER(qm::test::HavePydicom() && qm::test::HaveCommand("dciodvfy") && qm::test::HaveCommand("dcmdump"),
                    "python3-pydicom, dicom3tools and dcmtk");
    qm::test::TempFolder folder;
    const std::string dir = folder.path().string();
    const std::string script = qm::test::Python() + " " + qm::test::DataFile("dicomdir_files.py");
    int status = 0;
    Capture(script + " make " + dir, &status);
    ASSERT_EQ(status, 0);

    SetOrganisationUidRoot("1.2.826.0.1.3680043.2.1143");
    BOOL namesChanged = FALSE;
    g_positions.clear();
    ASSERT_TRUE(WriteDicomDirectory(dir.c_str(), namesChanged, Record)) << OSPLastError.GetString();
    EXPECT_TRUE(namesChanged);
    ASSERT_EQ(g_positions.size(), 6u);  // the six plain files, the subfolder not among them
    EXPECT_EQ(g_positions.front(), 0.0);
    EXPECT_LT(g_positions.back(), 1.0);

    const std::string dicomdir = dir + "/DICOMDIR";
    const std::string verified = Capture("dciodvfy " + dicomdir, &status);
    EXPECT_EQ(verified.find("Error"), std::string::npos) << verified;
    Capture("dcmdump " + dicomdir + " >/dev/null", &status);
    EXPECT_EQ(status, 0);

    const std::string listed = Capture(script + " list " + dir, &status);
    ASSERT_EQ(status, 0) << listed;
    std::istringstream lines(listed);
    std::map<std::string, std::string> files;
    for (std::string uid, id; lines >> uid >> id;) {
        EXPECT_TRUE(files.emplace(uid, id).second) << uid << " listed twice";
        EXPECT_TRUE(IsConformingFileId(id.c_str())) << id;
    }
    const std::string root = "1.2.826.0.1.3680043.2.1143.80.1.";
    ASSERT_EQ(files.size(), 4u) << listed;
    EXPECT_EQ(files[root + "1"], "IMG00001") << "a conforming file is referenced in place";
    EXPECT_NE(files[root + "4"], "img2") << "a lower-case name is no file ID";
    EXPECT_TRUE(std::filesystem::exists(dir + "/img2")) << "the original stays";
    EXPECT_EQ(files.count("1.2.826.0.1.3680043.2.1143.80.2.9"), 0u) << "subfolders are not examined";

    const Ko::Dicom::Directory read = Ko::Dicom::Directory::Read(Ko::Path(dicomdir.c_str()));
    CStringArray uids;
    EXPECT_EQ(CollectDirectoryInstanceUids(read, uids), 4);
    // Every instance record names its file's transfer syntax.
    for (INT_PTR i = 0; i < uids.GetSize(); ++i) {
        const Ko::Dicom::DirectoryRecord record = FindDirectoryRecord(read, 0x00041511, uids[i]);
        ASSERT_TRUE(!!record) << uids[i].GetString();
        EXPECT_EQ(GetDicomString(record.GetDataset(), 0x00041512).Find("1.2.840.10008.1.2"), 0) << uids[i].GetString();
    }
    EXPECT_TRUE(IsInstanceInDirectory(read, (root + "3").c_str()));
    EXPECT_FALSE(IsInstanceInDirectory(read, "1.2.3"));
    EXPECT_FALSE(IsInstanceInDirectory(Ko::Dicom::Directory(), (root + "3").c_str()));
    EXPECT_TRUE(!!FindDirectoryRecord(read, 0x00100020, "MEDIA-1"));
    EXPECT_TRUE(!!FindDirectoryRecord(read, 0x00041500, "IMG00001"));
    EXPECT_FALSE(!!FindDirectoryRecord(read, 0x00100020, "OTHER"));
}

TEST(DicomdirWriting, AFolderWithoutInstancesAndAMissingFolder)
{
    qm::test::TempFolder folder;
    const std::string dir = folder.path().string();
    {
        std::ofstream notes(dir + "/NOTES.TXT");
        notes << "text\n";
    }
    BOOL namesChanged = TRUE;
    // Without an organisation root the media still names its writer.
    SetOrganisationUidRoot("");
    EXPECT_TRUE(WriteDicomDirectory(dir.c_str(), namesChanged, nullptr));
    EXPECT_FALSE(namesChanged);
    EXPECT_TRUE(std::filesystem::exists(dir + "/DICOMDIR"));
    if (qm::test::HaveCommand("dcmdump")) {
        int status = 0;
        const std::string dumped = Capture("dcmdump -Un -M " + dir + "/DICOMDIR", &status);
        EXPECT_EQ(status, 0);
        for (const char* line : {"(0002,0001) OB 00\\01", "(0002,0002) UI [1.2.840.10008.1.3.10]", "(0002,0003) UI [",
                                 "(0002,0010) UI [1.2.840.10008.1.2.1]", "(0002,0012) UI [", "(0002,0013) SH ["})
            EXPECT_NE(dumped.find(line), std::string::npos) << line << "\n" << dumped;
    }
    EXPECT_FALSE(WriteDicomDirectory((dir + "/none").c_str(), namesChanged, nullptr));
    EXPECT_EQ(CString(OSPLastError), CString(("Invalid directory '" + dir + "/none' specified").c_str()));
    EXPECT_FALSE(WriteDicomDirectory(nullptr, namesChanged, nullptr));
}

}  // namespace

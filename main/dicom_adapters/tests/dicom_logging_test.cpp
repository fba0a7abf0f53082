// The DICOM log's blocks over datasets, as golden texts with the time stamps
// left out, and the dataset log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "testsupport/isolated_folders.h"
#include "utility/folders_names.h"
#include "utility/folders_scan.h"

namespace {

// The lines written between the two markers, CR LF turned into LF.
std::string Block(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream all;
    all << file.rdbuf();
    std::string text = all.str();
    std::string out;
    for (char c : text)
        if (c != '\r')
            out += c;
    const size_t begin = out.find("<begin>\n");
    const size_t end = out.find("<end>");
    if (begin == std::string::npos || end == std::string::npos)
        return "markers missing:\n" + out;
    return out.substr(begin + 8, end - begin - 8);
}

Ko::Dicom::Dataset Nested(int levels)
{
    Ko::Dicom::Dataset item;
    SetDicomString(item, 0x00081150, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(item, 0x00081155, ("9." + std::to_string(levels)).c_str(), TRUE);
    if (levels > 1) {
        const Ko::Dicom::Element sequence = item.GetOrCreate(0x00081140);
        sequence.SetItem(0, Nested(levels - 1));
    }
    return item;
}

TEST(DicomLogging, AFiveLevelDatasetShowsItsNestingUpToTheIndentLimit)
{
    qm::test::TempFolder folder;
    CKoDicomLogging log;
    log.SetTimestamps(FALSE);
    log.OpenFile(folder.path().string().c_str(), "dicom.log");
    ASSERT_TRUE(log.IsOpen());
    Ko::Dicom::Dataset dataset = Nested(5);
    SetDicomString(dataset, 0x00100010, "Fifty%s^Off%d", TRUE);
    SetDicomInt64(dataset, 0x00280010, static_cast<int64_t>(512), TRUE);
    log.LogText("<begin>");
    log.LogDataset("Sent", dataset, TRUE);
    log.LogDataset(5, "Not full", dataset, FALSE);
    log.LogDataset("None", Ko::Dicom::Dataset(nullptr), TRUE);
    log.LogDatasetList("Listed", {}, TRUE);
    log.LogText("<end>");
    log.Close();
    // Four nested sequences reach indent 45, inside the limit; the percent signs stay.
    const std::string expected =
        "Sent\n"
        "     (0008:1140) - ReferencedImageSequence   Type(Sequence) VR(SQ - Sequence) Value(<1 Item Sequence>)\n"
        "          Sequence Item #1 (3 Elements)\n"
        "               (0008:1140) - ReferencedImageSequence   Type(Sequence) VR(SQ - Sequence) Value(<1 Item Sequence>)\n"
        "                    Sequence Item #1 (3 Elements)\n"
        "                         (0008:1140) - ReferencedImageSequence   Type(Sequence) VR(SQ - Sequence) Value(<1 Item Sequence>)\n"
        "                              Sequence Item #1 (3 Elements)\n"
        "                                   (0008:1140) - ReferencedImageSequence   Type(Sequence) VR(SQ - Sequence) Value(<1 Item Sequence>)\n"
        "                                        Sequence Item #1 (2 Elements)\n"
        "                                             (0008:1150) - ReferencedSOPClassUID   Type(String) VR(UI - UID) Value(Secondary Capture Image Storage (1.2.840.10008.5.1.4.1.1.7))\n"
        "                                             (0008:1155) - ReferencedSOPInstanceUID   Type(String) VR(UI - UID) Value(9.1)\n"
        "                                   (0008:1150) - ReferencedSOPClassUID   Type(String) VR(UI - UID) Value(Secondary Capture Image Storage (1.2.840.10008.5.1.4.1.1.7))\n"
        "                                   (0008:1155) - ReferencedSOPInstanceUID   Type(String) VR(UI - UID) Value(9.2)\n"
        "                         (0008:1150) - ReferencedSOPClassUID   Type(String) VR(UI - UID) Value(Secondary Capture Image Storage (1.2.840.10008.5.1.4.1.1.7))\n"
        "                         (0008:1155) - ReferencedSOPInstanceUID   Type(String) VR(UI - UID) Value(9.3)\n"
        "               (0008:1150) - ReferencedSOPClassUID   Type(String) VR(UI - UID) Value(Secondary Capture Image Storage (1.2.840.10008.5.1.4.1.1.7))\n"
        "               (0008:1155) - ReferencedSOPInstanceUID   Type(String) VR(UI - UID) Value(9.4)\n"
        "     (0008:1150) - ReferencedSOPClassUID   Type(String) VR(UI - UID) Value(Secondary Capture Image Storage (1.2.840.10008.5.1.4.1.1.7))\n"
        "     (0008:1155) - ReferencedSOPInstanceUID   Type(String) VR(UI - UID) Value(9.5)\n"
        "     (0010:0010) - PatientName   Type(String) VR(PN - Person Name) Value(Fifty%s^Off%d)\n"
        "     (0028:0010) - Rows   Type(UInt) VR(US - Unsigned Short) Value(512)\n"
        "     Not full\n"
        "None\n"
        "     NULL DS\n"
        "Listed\n"
        "     No datasets\n";
    EXPECT_EQ(Block((folder.path() / "dicom.log").string()), expected);
    // A closed log receives nothing.
    log.LogDataset("After", dataset, TRUE);
    EXPECT_EQ(Block((folder.path() / "dicom.log").string()).find("After"), std::string::npos);
}

TEST(DicomLogging, TheDatasetLogFileHoldsTheFullDump)
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00100020, "LOGGED-ID", TRUE);
    const std::string name = "QmAdapterDump" + std::to_string(::getpid());
    WriteDatasetLogFile(dataset, name.c_str(), 3);
    CStringArray files;
    OSPFindFiles(OSPGetTempFolder(), ("*" + name + "*.LOG").c_str(), files, FALSE, TRUE);
    ASSERT_EQ(files.GetSize(), 1) << OSPGetTempFolder().GetString();
    std::ifstream file(files[0].GetString());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("(0010:0020) - PatientID   Type(String) VR(LO - Long String) Value(LOGGED-ID)"),
              std::string::npos)
        << text.str();
    std::filesystem::remove(files[0].GetString());
}

}  // namespace

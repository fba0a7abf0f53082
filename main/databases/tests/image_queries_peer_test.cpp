// The local study queries against DCMTK's archive: the same files stored in
// dcmqrscp (through storescu) and added to the image database
// (AddImageFromFile); a table of study-level keys through findscu and through
// QueryStudyFromDataset gives the same Study Instance UIDs where the two
// agree on the meaning of a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "image_database_fixture.h"
#include "testsupport/dump_to_dicom.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace {

namespace fs = std::filesystem;
using qm::test::ImageDatabaseTest;

// One row is one image file. Rows with the same study number must carry the same patient and date,
// since both archives answer at study level and would otherwise hold contradictory data for one
// study.
struct Image {
    const char* patientId;
    const char* patientName;
    const char* studyDate;
    const char* modality;
    int study;
    int number;
};

// Seven images in six studies. Study 1 has two images, which must still count as one study in an
// answer, and studies 3 and 6 lie one day outside the range 20240101-20241231, so that range must
// leave studies 1, 2, 4 and 5.
const Image kImages[] = {
    {"P100", "SMITH^ANN", "20240105", "CR", 1, 1},     {"P100", "SMITH^ANN", "20240105", "CR", 1, 2},
    {"P100", "SMITH^ANN", "20240320", "DX", 2, 1},     {"P200", "SMYTHE^BOB", "20231231", "CR", 3, 1},
    {"P300", "JONES^CAROL", "20240601", "IO", 4, 1},   {"P300", "JONES^CAROL", "20241115", "PX", 5, 1},
    {"P400", "SMALL^DAN", "20250101", "CR", 6, 1},
};

// Both the stored files and the "study UID" case take their UID from here, so a change of the root
// keeps them in step. StudyUid(5) ends in ".77.5".
std::string StudyUid(int study) { return "1.2.826.0.1.3680043.2.1125.77." + std::to_string(study); }

// Builds the image as dump text, has it converted and returns the file's path. A failed conversion
// is only recorded here, because a fatal assertion cannot be used in a function that returns a
// value; the path comes back all the same.
fs::path Write(const fs::path& folder, const Image& image)
{
    const std::string study = StudyUid(image.study);
    // The pair of study and number must be unique, since it makes both the SOP Instance UID and
    // the file name: study 2, image 1 ends in ".77.2.1.1".
    const std::string sop = study + ".1." + std::to_string(image.number);
    // The pixel fields have to fit together: 2 rows by 2 columns of one 8-bit sample need 4 bytes,
    // which are the four values at the end.
    const std::string dump = "(0008,0005) CS [ISO_IR 100]\n(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n"
                             "(0008,0018) UI [" + sop + "]\n(0008,0020) DA [" + image.studyDate +
                             "]\n(0008,0030) TM [101500]\n(0008,0060) CS [" + image.modality +
                             "]\n(0010,0010) PN [" + image.patientName + "]\n(0010,0020) LO [" + image.patientId +
                             "]\n(0020,000d) UI [" + study + "]\n(0020,000e) UI [" + study +
                             ".1]\n(0020,0010) SH [S]\n(0020,0011) IS [1]\n(0020,0013) IS [" +
                             std::to_string(image.number) +
                             "]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n"
                             "(0028,0011) US 2\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n"
                             "(0028,0103) US 0\n(7fe0,0010) OB 1\\2\\3\\4\n";
    const fs::path file = folder / (sop + ".dcm");
    const auto made = qm::test::DumpToDicom(dump, {"+te"}, file);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return file;
}

// DICOM's matching: "*" and "?" are wildcards everywhere in a name.
class PeerQueryTest : public ImageDatabaseTest {
protected:
    // The setting is a global that this fixture changes, so it is made here and undone in
    // TearDown. With it the case "SM*TH*" must look past the first star and leave out study 6,
    // whose name starts with SM but has no TH.
    void SetUp() override
    {
        ImageDatabaseTest::SetUp();
        theConfiguration.m_wildcardSupport = 1;
    }
    // The configuration outlives the fixture. Left at 1, it would change how names match in tests
    // that run later in the same process.
    void TearDown() override
    {
        theConfiguration.m_wildcardSupport = 0;
        ImageDatabaseTest::TearDown();
    }
};

TEST_F(PeerQueryTest, StudyQueriesAgreeWithDcmqrscp)
{
    // Checked before any folder or file is made, because the steps below cannot run without these
    // programs.
    QM_REQUIRE_PEER(qm::test::HavePeer("dcmqrscp") && qm::test::HavePeer("findscu") &&
                        qm::test::HavePeer("storescu") && qm::test::HavePeer("dump2dcm"),
                    "dcmtk");
    qm::test::TempFolder work("qm-peer-query");
    fs::create_directories(work.path() / "files");
    fs::create_directories(work.path() / "db");
    // The command is built in stages: storescu takes the host, then the port, then the files, and
    // the port is known only once the archive runs.
    std::vector<std::string> store{"storescu", "-aec", "QRSCP", "-aet", "LOADER", "127.0.0.1"};
    std::vector<std::string> files;
    // The paths added to the database are kept and later sent with storescu, so the two archives
    // hold exactly the same files.
    for (const Image& image : kImages) {
        const fs::path file = Write(work.path() / "files", image);
        files.push_back(file.string());
        ASSERT_TRUE(database.AddImageFromFile(file.c_str())) << file;
    }

    std::unique_ptr<qm::test::PeerProcess> archive;
    int port = 0;
    // Another process may take a free port between the moment it is found and the moment dcmqrscp
    // binds it. Up to five attempts are made, each with a fresh port; a peer that did not open its
    // port is destroyed at the end of its round.
    for (int attempt = 0; attempt < 5 && !archive; ++attempt) {
        port = qm::test::FreeLoopbackPort();
        std::ofstream config(work.path() / "dcmqrscp.cfg");
        // The AE title in the last table is the one storescu and findscu call with -aec, and the
        // port is the one on the command line. Opening the stream truncates the file, so a retry
        // leaves no earlier port in it.
        config << "NetworkTCPPort = " << port << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n\n"
               << "HostTable BEGIN\nHostTable END\n\nVendorTable BEGIN\nVendorTable END\n\nAETable BEGIN\n"
               << "QRSCP " << (work.path() / "db").string() << " RW (500, 1024mb) ANY\nAETable END\n";
        // The stream lives to the end of the round, so without this close the text could still sit
        // in its buffer when dcmqrscp reads the file.
        config.close();
        auto peer = std::make_unique<qm::test::PeerProcess>(std::vector<std::string>{
            "dcmqrscp", "-c", (work.path() / "dcmqrscp.cfg").string(), std::to_string(port)});
        if (peer->WaitForPort(port))
            archive = std::move(peer);
    }
    ASSERT_TRUE(archive) << "dcmqrscp did not start";
    store.push_back(std::to_string(port));
    store.insert(store.end(), files.begin(), files.end());
    const auto stored = qm::test::RunCommand(store, {}, std::chrono::seconds(120));
    ASSERT_EQ(stored.exitCode, 0) << stored.output;

    // No expected result is listed: the peer's answer is the expectation. Each key is a tag
    // written as "gggg,eeee" with its value, and serves both sides.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;  // findscu key, value
    };
    const Case cases[] = {
        {"patient ID", {{"0010,0020", "P100"}}},
        {"patient ID of one study", {{"0010,0020", "P200"}}},
        {"name wildcard", {{"0010,0010", "SM*"}}},
        {"name wildcard inside", {{"0010,0010", "SM*TH*"}}},
        {"name with ?", {{"0010,0010", "JONES^CARO?"}}},
        {"any given name", {{"0010,0010", "SMITH^*"}}},
        {"any family name", {{"0010,0010", "*^CAROL"}}},
        {"date", {{"0008,0020", "20240105"}}},
        {"date range", {{"0008,0020", "20240101-20241231"}}},
        {"date range and name", {{"0008,0020", "20240101-20241231"}, {"0010,0010", "SM*"}}},
        {"from a date on", {{"0008,0020", "20240601-"}}},
        {"up to a date", {{"0008,0020", "-20240105"}}},
        {"study UID", {{"0020,000D", StudyUid(5)}}},
        {"nothing matches", {{"0010,0020", "P999"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The -S option selects the Study Root model, and -v makes findscu print the answers,
        // which are read from its output below.
        std::vector<std::string> find{"findscu", "-v", "-S", "-aec", "QRSCP", "-aet", "QMTEST", "127.0.0.1",
                                      std::to_string(port), "-k", "QueryRetrieveLevel=STUDY"};
        Ko::Dicom::Dataset keys;
        bool hasStudyUid = false;
        for (const auto& [tag, value] : c.keys) {
            find.push_back("-k");
            find.push_back("(" + tag + ")=" + value);
            // The comma at position 4 is cut out and the rest read as hexadecimal: "0010,0020"
            // becomes 0x00100020.
            SetDicomString(keys, static_cast<uint32_t>(std::stoul(tag.substr(0, 4) + tag.substr(5), nullptr, 16)),
                           value.c_str(), TRUE);
            hasStudyUid = hasStudyUid || tag == "0020,000D";
        }
        // A C-FIND answer carries the attributes that were asked for. An empty key restricts
        // nothing but brings the UID back; the case that already sends a UID must not send the key
        // twice.
        if (!hasStudyUid) {
            find.push_back("-k");
            find.push_back("(0020,000D)");
        }
        const auto answer = qm::test::RunCommand(find, {}, std::chrono::seconds(60));
        ASSERT_EQ(answer.exitCode, 0) << answer.output;
        std::set<std::string> theirs;
        const std::string marker = "(0020,000d) UI [";
        for (size_t at = answer.output.find(marker); at != std::string::npos;
             at = answer.output.find(marker, at + 1)) {
            size_t end = at + marker.size();
            // The UID ends at the first character that is neither digit nor dot, which keeps the
            // closing bracket out. The cast is needed because isdigit is undefined for negative
            // char values.
            while (end < answer.output.size() && (std::isdigit(static_cast<unsigned char>(answer.output[end])) ||
                                                  answer.output[end] == '.'))
                ++end;
            // The request's own key has no value; answers name their study.
            if (end > at + marker.size())
                theirs.insert(answer.output.substr(at + marker.size(), end - at - marker.size()));
        }

        // Both sides go into sets, so the order of the answers and several entries of one study
        // make no difference.
        std::vector<_KRMImageEntry> found;
        ASSERT_TRUE(database.QueryStudyFromDataset(keys, nullptr, &found, FALSE, nullptr));
        std::set<std::string> ours;
        for (const _KRMImageEntry& entry : found)
            ours.insert(KRMFieldText(entry.studyInstanceUid).GetString());
        EXPECT_EQ(ours, theirs) << answer.output;
    }
}

}  // namespace

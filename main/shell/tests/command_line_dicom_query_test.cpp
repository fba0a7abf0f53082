// The DICOM query before a patient's file list, against DCMTK's dcmqrscp on
// 127.0.0.1 (a hierarchical archive, loaded by storescu), with some images
// already local: only the missing ones are fetched, each by its own UIDs,
// through a retrieval the test installs (C-GET through the shared library).
#include "shell/command_line_dicom_query.h"

#include <gtest/gtest.h>

#include <semaphore.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../dicom_client/tests/peer_support.h"
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "import_export_interface/image_retrieval.h"
#include "platform/shared_memory.h"
#include "platform/ui/ui_application.h"
#include "recording_main_dialog.h"
#include "shell/application_command_line.h"
#include "shell/program_globals.h"
#include "testsupport/isolated_folders.h"
#include "utility/folders_names.h"

namespace {

namespace fs = std::filesystem;

// Study UIDs are this root plus a number. The checks below expect a series UID to append its own
// number and an image UID to append .1 after that, so series 2 of study 1 ends in 58.1.2 and its
// image in 58.1.2.1.
const std::string kRoot = "1.2.826.0.1.3680043.10.1234.58.";

// C-GET of one image by its own study, series and instance UIDs.
class GetRetrieval : public IImageRetrieval {
public:
    // The one source that delivers anything; the other overrides answer FALSE, so an image that
    // turns up as fetched must have come through this C-GET. The fourth string and the four flags
    // are ignored.
    BOOL RetrieveFromDICOMServer(const char* study, const char* series, const char* sop, const char*,
                                 CKoDicomImageWrapperList& images, const CKoDicomServerEntry& server, BOOL, BOOL,
                                 BOOL, BOOL) override
    {
        // Noted before the transfer starts, so a request that fails is recorded too. The test
        // compares this study|series|image text as it stands.
        asked.push_back(std::string(study) + "|" + series + "|" + sop);
        Ko::Dicom::Dataset identifier;
        // In the study root model a retrieval at IMAGE level needs the unique keys of the levels
        // above as well, hence study and series along with the image UID.
        SetDicomString(identifier, 0x00080052, "IMAGE", TRUE);
        SetDicomString(identifier, 0x0020000D, study, TRUE);
        SetDicomString(identifier, 0x0020000E, series, TRUE);
        SetDicomString(identifier, 0x00080018, sop, TRUE);
        // Study root: the identifier carries no patient key.
        SetDicomString(identifier, 0x00000002, "1.2.840.10008.5.1.4.1.2.2.3", TRUE);
        std::vector<Ko::Dicom::Dataset> results;
        // The datasets gather in results first and reach the caller's list after a successful
        // service run, so a failed C-GET leaves images untouched.
        if (DicomRetrieveData(&server, identifier, results, nullptr, nullptr, 0) != kServiceSucceeded)
            return FALSE;
        return images.AddDatasets(results, FALSE, false, true);
    }
    BOOL RetrieveThroughProxyServer(const char*, const char*, const char*, CKoDicomImageWrapperList&,
                                    const CKoDicomServerEntry&, BOOL) override
    {
        return FALSE;
    }
    BOOL RetrieveFromLocalDatabase(const char*, const char*, const char*, CKoDicomImageWrapperList&, BOOL) override
    {
        return FALSE;
    }
    BOOL RetrieveFromAdditionalDatabases(const char*, const char*, const char*, const char*,
                                         CKoDicomImageWrapperList&, BOOL) override
    {
        return FALSE;
    }
    BOOL ListImageFilesFromLocalDatabase(const char*, const char*, const char*, CStringArray&) override
    {
        return FALSE;
    }
    BOOL ListImageFilesFromAdditionalDatabase(const char*, const char*, const char*, const char*,
                                              CStringArray&) override
    {
        return FALSE;
    }
    // One entry per request, in the order they came in. The test sorts it before comparing and
    // empties it before the second query.
    std::vector<std::string> asked;
};

std::string ReadAll(const fs::path& path)
{
    // A file that cannot be opened yields an empty string, so callers that need the file check for
    // text.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CommandLineDicomQuery, OnlyMissingImagesAreFetchedLevelByLevel)
{
    // The tools are checked before the environment, configuration and database are touched, so
    // leaving the test at this point has nothing to undo.
    for (const char* tool : {"dcmqrscp", "storescu", "dump2dcm", "dcmdump", "dciodvfy"})
        QM_REQUIRE_PEER(qm::test::HavePeer(tool), tool);
    qm::platform::ui::EnsureApplication();
    qm::test::TempFolder temp{"qm-dicom-query-temp"}, database{"qm-dicom-query-db"}, files{"qm-dicom-query-files"};
    qm::test::SavedEnvironment environment{"TMPDIR"};
    setenv("TMPDIR", temp.path().c_str(), 1);
    // Has to follow setenv: folder names cached under the previous TMPDIR would send the logs
    // somewhere other than the folder searched below.
    OSPClearFolderCache();
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_requireLogin = 0;
    theConfiguration.m_stripIdPunctuation = 0;
    ASSERT_TRUE(theImageDatabase.Mount(database.path().c_str()));

    // Two studies of two series for DOE^JOHN, one study of another patient.
    std::vector<fs::path> images;
    // The order fixes the indexes used later: 0 is study 1 series 1, 1 is study 1 series 2, 2 is
    // study 2 series 1 and 3 is study 2 series 2. Index 1 is the one put into the local database,
    // which leaves study 1 half present, so comparing whole studies would not be enough.
    for (int study : {1, 2})
        for (int series : {1, 2})
            images.push_back(client_test::MakeImage(files.path(), "DOE^JOHN", kRoot + std::to_string(study), series, 1));
    // Index 4 belongs to someone else and must show up neither among the requests nor in the
    // result file.
    images.push_back(client_test::MakeImage(files.path(), "ROE^RICHARD", kRoot + "3", 1, 1));
    client_test::Archive archive(images);
    ASSERT_TRUE(archive.Running());
    // One of his images is here already.
    ASSERT_TRUE(theImageDatabase.AddImageFromFile(images[1].c_str()));

    CKoDicomServerEntry server = client_test::ServerAt(archive.Port(), "QRSCP");
    // The name is the key by which the command line and the direct calls at the end pick this
    // server.
    server.m_name = "Archive";
    DicomServerList& servers = theDicomServers();
    servers.Load((temp / "servers.dat").c_str());  // a list of its own, empty
    ASSERT_TRUE(servers.AddTemporary(server, FALSE)) << OSPLastError.GetString();
    GetRetrieval retrieval;
    // The program gets a pointer to a local object, so it must be taken back before this function
    // returns.
    InstallImageRetrieval(&retrieval);

    qm::test::RecordingMainDialog dialog;
    CApplicationCommandLine commandLine;
    const fs::path result = temp / "files.txt";
    // The process id keeps test runs going on at the same time from sharing one named event.
    const std::string event = "QMTestDicomQuery" + std::to_string(getpid());
    CKoDicomLogging& communication = theDicomCommunicationLog();
    communication.OpenFile(temp.path().c_str(), "Communication.LOG");
    // Names the server for the PFL command that follows, so the order of the two matters. The
    // blanks around both fields are deliberate: the log must later read "Querying from: Archive"
    // and "Days to retrieve: 0".
    ASSERT_TRUE(commandLine.Dispatch("QUERYDICOMSERVER", " Archive ; 0 "));
    ASSERT_TRUE(commandLine.Dispatch("PFL", ("DOE, JOHN::ID-DOE;" + event + ";" + result.string()).c_str()))
        << OSPLastError.GetString();
    // A named POSIX semaphore outlives the process that made it, so it is removed by name. The
    // result is ignored, as there may be none to remove.
    sem_unlink(qm::platform::SharedObjectName("event", event.c_str()).c_str());
    // Closed before it is read, so that the whole log is in the file.
    communication.Close();
    // The communication log got the exchanges and each level's results.
    const std::string exchanges = ReadAll(temp / "Communication.LOG");
    EXPECT_NE(exchanges.find("Query Results"), std::string::npos) << exchanges;
    EXPECT_NE(exchanges.find("DOE^JOHN"), std::string::npos);

    // Three missing images, each asked for by its own UIDs.
    std::vector<std::string> expected;
    // Index 1 is left out because that image was local from the start. For i = 2 the formulas give
    // study 2 and series 1, the same mapping as in the loop that made the images.
    for (int i : {0, 2, 3}) {
        const int study = i / 2 + 1, series = i % 2 + 1;
        const std::string studyUid = kRoot + std::to_string(study), seriesUid = studyUid + "." + std::to_string(series);
        expected.push_back(studyUid + "|" + seriesUid + "|" + seriesUid + ".1");
    }
    // The order of the requests is left open, while a repeated or surplus one still fails the
    // comparison. The expected list is built in ascending order and needs no sorting.
    std::sort(retrieval.asked.begin(), retrieval.asked.end());
    EXPECT_EQ(retrieval.asked, expected) << archive.Output();
    const std::string list = ReadAll(result);
    // Three fetched images and the one that was local give four lines, each closed by a line feed.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 4) << list;
    EXPECT_EQ(list.find("ROE"), std::string::npos);

    // The query log of the run.
    std::string log;
    // The log lands here because TMPDIR points to this folder. It is found by a part of its name,
    // as the rest is not fixed by the test.
    for (const auto& file : fs::directory_iterator(temp.path()))
        if (file.path().filename().string().find("KRMQueryDICOMCommandLineLog") != std::string::npos)
            log = ReadAll(file.path());
    ASSERT_FALSE(log.empty());
    for (const char* line : {"Days to retrieve: 0", "Querying from: Archive", "IP: 127.0.0.1", "PatientID: ID-DOE",
                             "PatientLName: DOE", "Downloading images (3 images) ...", "3 total images downloaded"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // Counts the images the query judged missing. The search resumes one character past the last
    // hit, so a hit is not counted twice.
    size_t needed = 0;
    for (size_t at = log.find("We need to download this image!"); at != std::string::npos;
         at = log.find("We need to download this image!", at + 1))
        ++needed;
    EXPECT_EQ(needed, 3u) << log;
    EXPECT_NE(log.find("Already in the database"), std::string::npos) << log;

    // Each downloaded image is stored with a whole file meta group that names
    // its content and this program, as DCMTK and dciodvfy read it.
    for (int i : {0, 2, 3}) {
        const int study = i / 2 + 1, series = i % 2 + 1;
        const std::string uid = kRoot + std::to_string(study) + "." + std::to_string(series) + ".1";
        const fs::path stored = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid.c_str()).GetString();
        SCOPED_TRACE(stored.string());
        ASSERT_TRUE(fs::exists(stored));
        // The option -Un makes dcmdump print UIDs as numbers; with names in their place the
        // bracketed values below would not match.
        const auto dumped = qm::test::RunCommand({"dcmdump", "-Un", "-M", stored.string()});
        EXPECT_EQ(dumped.exitCode, 0) << dumped.output;
        // The transfer syntax is matched without a closing bracket, so 1.2.840.10008.1.2 and
        // longer forms such as 1.2.840.10008.1.2.1 both pass. For the last two elements it is
        // enough that they are present.
        for (const std::string& line :
             {std::string("(0002,0001) OB 00\\01"), std::string("(0002,0002) UI [1.2.840.10008.5.1.4.1.1.7]"),
              "(0002,0003) UI [" + uid + "]", std::string("(0002,0010) UI [1.2.840.10008.1.2"),
              std::string("(0002,0012) UI ["), std::string("(0002,0013) SH [")})
            EXPECT_NE(dumped.output.find(line), std::string::npos) << line << "\n" << dumped.output;
        // The exit code is not looked at: the small test image may break other rules, and what
        // counts here is that none of these meta elements is reported.
        const auto verified = qm::test::RunCommand({"dciodvfy", stored.string()});
        for (const char* missing : {"File Meta Information Version", "Media Storage SOP Class UID",
                                    "Media Storage SOP Instance UID", "Implementation Class UID"})
            EXPECT_EQ(verified.output.find(missing), std::string::npos) << verified.output;
    }

    // Asked again, everything is local now.
    retrieval.asked.clear();
    // Zero is the answer both when nothing is missing and when the server is unknown, so the empty
    // request list is what shows that no image was fetched again.
    EXPECT_EQ(RunDicomQueryByServerName("Archive", "JOHN", "DOE", "ID-DOE", 0, "", 0), 0u);
    EXPECT_TRUE(retrieval.asked.empty()) << archive.Output();
    EXPECT_EQ(RunDicomQueryByServerName("No Such Server", "JOHN", "DOE", "ID-DOE", 0, "", 0), 0u);

    // The retrieval object ends with this function, so the program must let go of it first.
    InstallImageRetrieval(nullptr);
    servers.Remove(servers.IndexOf(servers.FindByName("Archive")), FALSE);
    servers.Load("");
    theImageDatabase.GetLocalImages().Close();
    theConfiguration.m_databaseAccessScheme = 1;
    // The cached names lead into the temporary folder, which is removed when this function
    // returns.
    OSPClearFolderCache();
}

}  // namespace

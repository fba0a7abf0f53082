/*
 * Checks the text blocks written to the communication log for a server definition, a query result
 * tree, a transfer list and a transfer entry. The tests build their data in memory and pass a
 * writing callback to one helper, which runs it against a log in a temporary folder and returns
 * the finished file as a string. They then search that string for fragments, so indentation and
 * wording are pinned but not the order of the lines. Each kind of block is also written from a
 * null pointer, which must give a NULL line.
 */
#include "dicom_client/client_logging.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_client/query_results.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/transfer_list.h"
#include "testsupport/isolated_folders.h"

namespace {

std::string Logged(const std::function<void(CKoDicomLogging&)>& write)
{
    // Declared before the log, so the folder is destroyed after it.
    qm::test::TempFolder folder;
    CKoDicomLogging log;
    log.SetTimestamps(FALSE);
    log.OpenFile(folder.path().c_str(), "comm.log");
    write(log);
    // The log is closed before the file is read, so that no text is still held back. The binary
    // read keeps line ends as they were written.
    log.Close();
    std::ifstream in(folder / "comm.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ClientLogging, ServerDefinitionBlock)
{
    CKoDicomServerEntry server;
    // The percent sign shows that a name is written as data and not taken as a printf format. The
    // status text "refused 100%" does the same for transfers.
    server.m_name = "PACS 100%";
    server.m_serverType = 5;
    server.m_serverAeTitle = "ARCHIVE";
    server.m_host = "10.1.2.3";
    server.m_port = 104;
    server.m_options = CKoDicomServerEntry::DentalModalitiesAsCr;
    // The tag prints as its two 16-bit halves, so 0x00080060 becomes (0008:0060). What stands
    // between the tag and " / CR;DX" is not pinned, hence two fragments.
    server.AddRoutingRule(0x00080060, "CR;DX");
    server.m_mandatoryTags = {0x00100020};
    const std::string text = Logged([&](CKoDicomLogging& log) {
        LogServerDefinition(log, 0, "Echo Server", &server);
        LogServerDefinition(log, 0, "Nothing", nullptr);
    });
    for (const char* line : {"Echo Server", "     PACS 100%", "     Server Type: Data Storage / Worklist",
                             "     Server AE: 'ARCHIVE'", "     IP: 10.1.2.3  (port 104)",
                             "     Map Dental Modalities to CR: Yes", "     Storage Commitment: No",
                             "     Specified Image Routing Tag/Values: 1 defined", "          1: (0008:0060) - ",
                             " / CR;DX", "     Stripped Tags: 0 defined", "     Mandatory Tags: 1 defined",
                             "          1: (0010:0020) - ", "     NULL Server Definition"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(ClientLogging, ResultTreeBlock)
{
    QueryResultsMap* map = CreateQueryResultsMap();
    Ko::Dicom::Dataset study;
    SetDicomString(study, 0x0020000D, "1.2.3", TRUE);
    // With both UIDs in one dataset, a single added result yields a study and a series below it,
    // indented by 5 and 15 spaces.
    SetDicomString(study, 0x0020000E, "1.2.3.4", TRUE);
    ASSERT_TRUE(AddStudyResult(map, study, 1, "A", "AE_A"));
    const std::string text = Logged([&](CKoDicomLogging& log) {
        LogResults(log, 0, "Results", map);
        LogResults(log, 0, "None", nullptr);
    });
    EXPECT_NE(text.find("     Study Instance UID: 1.2.3"), std::string::npos) << text;
    EXPECT_NE(text.find("          Server(s): A"), std::string::npos) << text;
    EXPECT_NE(text.find("               Series Instance UID: 1.2.3.4"), std::string::npos) << text;
    EXPECT_NE(text.find("     NULL Results"), std::string::npos) << text;
    FreeQueryResultsMap(map);
}



TEST(ClientLogging, TransferListAndEntryBlocks)
{
    CKoDicomCommunicationTransferList list;
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.3", TRUE);
    SetDicomString(dataset, 0x00080018, "1.2.3.4", TRUE);
    SetDicomString(dataset, 0x00080060, "IO", TRUE);
    CKoDicomCommunicationTransferListEntry* entry = list.AddDataset(dataset, FALSE, 0);
    // Differs from the class in the dataset, which is what the "(Mapped)" line shows.
    entry->m_transferSopClassUid = "1.2.840.10008.5.1.4.1.1.1";
    entry->m_status = kTransferFailed;
    entry->m_statusText = "refused 100%";
    const std::string text = Logged([&](CKoDicomLogging& log) {
        LogTransferList(log, 0, "Store Image DS", &list);
        LogTransferList(log, 0, "None", nullptr);
        LogTransferEntry(log, 0, "C-STORE", entry);
        LogTransferEntry(log, 0, "None", nullptr);
    });
    for (const char* line : {"Store Image DS", "     1 entries", "          01: ", "               Dataset is loaded: Yes",
                             "               SOP Instance UID: 1.2.3.4",
                             "               SOP Class UID: 1.2.840.10008.5.1.4.1.1.1.3",
                             "               SOP Class UID (Mapped): 1.2.840.10008.5.1.4.1.1.1",
                             "               Modality: IO", "     NULL Transfer List", "C-STORE",
                             "     Transfer Status: ", "refused 100%", "     Transfer DS", "     NULL Transfer Entry"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("               Filename:"), std::string::npos) << "an entry made from a dataset has no file";
}

}  // namespace

// The DICOM log's blocks over datasets, as golden texts with the time stamps
// left out, and the dataset log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Ko/ClientString.h"
#include "Ko/Net.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/folders_names.h"
#include "utility/folders_scan.h"

namespace {

// The lines written between the two markers, CR LF turned into LF.
std::string Block(const std::string& path)
{
    // Binary mode delivers the bytes as they were written; the loop below drops the carriage
    // returns itself. A file that cannot be opened reads as empty and ends in the answer for
    // missing markers.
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
    // Returning the whole text instead of failing here lets the caller's comparison show what the
    // log really held.
    if (begin == std::string::npos || end == std::string::npos)
        return "markers missing:\n" + out;
    // 8 is the length of the first marker with its line feed. For "<begin>\nA\n<end>" the markers
    // are found at 0 and 10, and the two characters from 8 on, "A\n", come back. The block keeps
    // its last line feed.
    return out.substr(begin + 8, end - begin - 8);
}

// Builds a dataset by recursion: each level above 1 holds a sequence with one item, made by the
// call for the next lower level. Level 1 has two elements, the others three. The instance UID ends
// in the level, so Nested(5) carries 9.5 outside and 9.1 innermost, with four sequences between
// them.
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

// Logs the same nested dataset in full and as a title only, then a null dataset and an empty list,
// and compares the whole block as one text.
TEST(DicomLogging, AFiveLevelDatasetShowsItsNestingUpToTheIndentLimit)
{
    qm::test::TempFolder folder;
    CKoDicomLogging log;
    // Without time stamps the lines are the same in every run and can be compared literally.
    // Switched off before the first line is written.
    log.SetTimestamps(FALSE);
    log.OpenFile(folder.path().string().c_str(), "dicom.log");
    ASSERT_TRUE(log.IsOpen());
    Ko::Dicom::Dataset dataset = Nested(5);
    // The printf marks in the value show that dataset text is not used as a format string on its
    // way into the log. This element and the next are added to the outermost level only, so the
    // item counts further in do not change.
    SetDicomString(dataset, 0x00100010, "Fifty%s^Off%d", TRUE);
    SetDicomInt64(dataset, 0x00280010, static_cast<int64_t>(512), TRUE);
    log.LogText("<begin>");
    // Each nesting level moves the text by ten blanks, five for the item line and five more for
    // its elements: the elements stand at 5, 15, 25, 35 and 45.
    log.LogDataset("Sent", dataset, TRUE);
    // The leading number is the indent of the title. With FALSE the title is the only line
    // written, even though the dataset has elements.
    log.LogDataset(5, "Not full", dataset, FALSE);
    // A null dataset and, in the next call, an empty list each keep their title and get one line
    // in place of the elements.
    log.LogDataset("None", Ko::Dicom::Dataset(nullptr), TRUE);
    log.LogDatasetList("Listed", {}, TRUE);
    log.LogText("<end>");
    // Closed before the file is read back, so that the comparison sees all lines.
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

// storescp on a free loopback port, a few tries in case another process
// takes the port between the pick and the bind.
std::unique_ptr<qm::test::PeerProcess> StartStorescp(int& port)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Written on each try, so after a success it holds the port that the returned peer listens
        // on.
        port = qm::test::FreeLoopbackPort();
        auto peer = std::make_unique<qm::test::PeerProcess>(
            std::vector<std::string>{"storescp", "-aet", "LOGSCP", "--max-pdu", "32768", std::to_string(port)});
        // A peer that does not open its port in time is dropped at the end of this pass, and the
        // next pass picks a new port.
        if (peer->WaitForPort(port))
            return peer;
    }
    // All five tries failed. The port still holds the last number tried, so callers have to check
    // the pointer before they use it.
    return nullptr;
}

// Negotiates a real association, logs both sides of it while it is open, and compares the block
// with what was requested and what storescp answered.
TEST(DicomLogging, AVerifyAssociationWithStorescpShowsBothSidesParameters)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    // Declared before the association, so it is destroyed after it and the peer is still there
    // when the association is released.
    auto storescp = StartStorescp(port);
    ASSERT_TRUE(storescp);
    Ko::Net::Endpoint endpoint;
    ASSERT_EQ(Ko_ResolveAddress(Ko::String("127.0.0.1").Get(), port, endpoint.ReleaseAndGetAddressOf()), S_OK);
    Ko::Dicom::Association association;
    ASSERT_EQ(Ko_CreateDicomAssociation(endpoint.Get(), nullptr, association.ReleaseAndGetAddressOf()), S_OK);
    Ko::Dicom::AssociationData request;
    // The request is filled in through this object. All settings and contexts have to be in place
    // before Request() sends it.
    ASSERT_EQ(association->GetRequest(request.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(request->SetCalledAeTitle(Ko::String("LOGSCP").Get()), S_OK);
    // The calling title carries a printf mark, as the patient name does in the test above; it has
    // to appear unchanged in both halves of the log.
    ASSERT_EQ(request->SetCallingAeTitle(Ko::String("QM%sLOG").Get()), S_OK);
    // Differs from the 32768 that storescp is started with, so the log shows whether each half
    // prints its own side's value.
    ASSERT_EQ(request->SetMaximumLength(16384), S_OK);
    ASSERT_EQ(request->SetImplementationClassUid(Ko::String("1.2.826.0.1.3680043.10.1234").Get()), S_OK);
    ASSERT_EQ(request->SetImplementationVersionName(Ko::String("QM_LOG_1").Get()), S_OK);
    Ko::Dicom::PresentationContext verification, storage;
    // Presentation context identifiers are odd numbers in DICOM, so the two contexts added here
    // appear in the log as PC 1 and PC 3.
    ASSERT_EQ(request->AddPresentationContext(Ko::String("1.2.840.10008.1.1").Get(),
                                              verification.ReleaseAndGetAddressOf()),
              S_OK);
    // Two syntaxes are offered for this context, but an accepted context comes back with a single
    // one, here the explicit syntax that is offered first.
    ASSERT_EQ(verification->AddTransferSyntax(Ko::String("1.2.840.10008.1.2.1").Get()), S_OK);
    ASSERT_EQ(verification->AddTransferSyntax(Ko::String("1.2.840.10008.1.2").Get()), S_OK);
    // A context with a role selection, which storescp answers.
    ASSERT_EQ(request->AddPresentationContext(Ko::String("1.2.840.10008.5.1.4.1.1.7").Get(),
                                              storage.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(storage->AddTransferSyntax(Ko::String("1.2.840.10008.1.2").Get()), S_OK);
    ASSERT_EQ(storage->SetRoles(1, 0), S_OK);
    // The negotiation happens here. On failure the peer's own output is added to the message,
    // since it may tell why the association was refused.
    ASSERT_EQ(association->Request(), S_OK) << storescp->Output();

    qm::test::TempFolder folder;
    CKoDicomLogging log;
    log.SetTimestamps(FALSE);
    log.OpenFile(folder.path().string().c_str(), "dicom.log");
    ASSERT_TRUE(log.IsOpen());
    log.LogText("<begin>");
    // Logged after the negotiation, because the response half needs the peer's answer.
    log.LogAssociation("Verify", association);
    // A null association, and null association data in the next call, each log a single line under
    // their title instead of being followed through.
    log.LogAssociation(5, "None", Ko::Dicom::Association());
    log.LogAssociationData("No data", Ko::Dicom::AssociationData());
    log.LogText("<end>");
    log.Close();
    // Released only after logging, so the block describes an association that is still open.
    EXPECT_EQ(association->ReleaseAssociation(), S_OK);
    // The answer is storescp's (DCMTK 3.6.7): its maximum length, its implementation, one
    // syntax per accepted context and no role answer; the percent sign stays.
    const std::string expected =
        "Verify\n"
        "     Request\n"
        "          Request\n"
        "          Called AE: LOGSCP\n"
        "          Calling AE: QM%sLOG\n"
        "          Application Context: 1.2.840.10008.3.1.1.1\n"
        "          Maximum Length: 16384\n"
        "          Implementation UID: 1.2.826.0.1.3680043.10.1234\n"
        "          Implementation Version: QM_LOG_1\n"
        "               PC 1: Verification SOP Class (1.2.840.10008.1.1)\n"
        "                    Type: Request\n"
        "                    Transfer Syntax: Explicit VR Little Endian (1.2.840.10008.1.2.1)\n"
        "                    Transfer Syntax: Implicit VR Little Endian (1.2.840.10008.1.2)\n"
        "                    No role selected\n"
        "               PC 3: Secondary Capture Image Storage (1.2.840.10008.5.1.4.1.1.7)\n"
        "                    Type: Request\n"
        "                    Transfer Syntax: Implicit VR Little Endian (1.2.840.10008.1.2)\n"
        "                    Role Select: User Support\n"
        "     Response\n"
        "          Accept\n"
        "          Called AE: LOGSCP\n"
        "          Calling AE: QM%sLOG\n"
        "          Application Context: 1.2.840.10008.3.1.1.1\n"
        "          Maximum Length: 32768\n"
        "          Implementation UID: 1.2.276.0.7230010.3.0.3.6.7\n"
        "          Implementation Version: OFFIS_DCMTK_367\n"
        "               PC 1: Acceptance - Verification SOP Class (1.2.840.10008.1.1)\n"
        "                    Type: Response\n"
        "                    Transfer Syntax: Explicit VR Little Endian (1.2.840.10008.1.2.1)\n"
        "                    No role selected\n"
        "               PC 3: Acceptance - Secondary Capture Image Storage (1.2.840.10008.5.1.4.1.1.7)\n"
        "                    Type: Response\n"
        "                    Transfer Syntax: Implicit VR Little Endian (1.2.840.10008.1.2)\n"
        "                    No role selected\n"
        "     None\n"
        "          NULL Association\n"
        "No data\n"
        "     NULL Association Data\n";
    // The implementation UID and version name in the response come from the installed storescp, so
    // another DCMTK release changes those two expected lines.
    EXPECT_EQ(Block((folder.path() / "dicom.log").string()), expected);
}

// Takes the four combinations of the two role flags through SetRoles and compares the line logged
// for each.
TEST(DicomLogging, TheRoleLineNamesTheRolesThatAreSet)
{
    struct Case {
        BYTE scu, scp;
        const char* line;
    };
    // Roles set to 0 and 0 log "Role Select: None", whereas a context on which SetRoles was not
    // called logs "No role selected", as in the test above. The two cases have to stay distinct.
    const Case cases[] = {{0, 0, "Role Select: None"},
                          {1, 0, "Role Select: User Support"},
                          {0, 1, "Role Select: Provider Support"},
                          {1, 1, "Role Select: User Support / Provider Support"}};
    for (const Case& c : cases) {
        Ko::Dicom::Association association;
        // No endpoint is given: the test only fills in request data and does not connect.
        ASSERT_EQ(Ko_CreateDicomAssociation(nullptr, nullptr, association.ReleaseAndGetAddressOf()), S_OK);
        Ko::Dicom::AssociationData request;
        ASSERT_EQ(association->GetRequest(request.ReleaseAndGetAddressOf()), S_OK);
        Ko::Dicom::PresentationContext context;
        // No transfer syntax is added to the context, so the expected block has no line for one.
        ASSERT_EQ(request->AddPresentationContext(Ko::String("1.2.840.10008.1.1").Get(), context.ReleaseAndGetAddressOf()),
                  S_OK);
        ASSERT_EQ(context->SetRoles(c.scu, c.scp), S_OK);
        // A new folder and log for each case, so the block read back holds the lines of that case
        // only.
        qm::test::TempFolder folder;
        CKoDicomLogging log;
        log.SetTimestamps(FALSE);
        log.OpenFile(folder.path().string().c_str(), "dicom.log");
        log.LogText("<begin>");
        // Called without an indent, so the context line starts at column 0 and its details at 5.
        log.LogPresentationContext(context);
        log.LogText("<end>");
        log.Close();
        // Only the role line differs between the cases. It is turned into a std::string first,
        // because a literal and a char pointer cannot be joined with a plus sign.
        EXPECT_EQ(Block((folder.path() / "dicom.log").string()),
                  "PC 1: Verification SOP Class (1.2.840.10008.1.1)\n     Type: Request\n     " + std::string(c.line) + "\n");
    }
}

// Writes the dump into the common temp folder, finds it again by its name and looks for the line
// of the one element that was set.
TEST(DicomLogging, TheDatasetLogFileHoldsTheFullDump)
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00100020, "LOGGED-ID", TRUE);
    // The process number keeps test runs at the same time from finding each other's files in the
    // shared folder.
    const std::string name = "QmAdapterDump" + std::to_string(::getpid());
    WriteDatasetLogFile(dataset, name.c_str(), 3);
    CStringArray files;
    // The pattern is open on both sides of the name, so the test relies only on the name being
    // part of the file name and on the ending. The entries found are opened as they are, without
    // the folder being put in front.
    OSPFindFiles(OSPGetTempFolder(), ("*" + name + "*.LOG").c_str(), files, FALSE, TRUE);
    // Has to stop the test when nothing was found, because the first entry is used below.
    ASSERT_EQ(files.GetSize(), 1) << OSPGetTempFolder().GetString();
    std::ifstream file(files[0].GetString());
    std::stringstream text;
    text << file.rdbuf();
    // Looks for a single line rather than comparing the whole file, so other text around the
    // element does not matter.
    EXPECT_NE(text.str().find("(0010:0020) - PatientID   Type(String) VR(LO - Long String) Value(LOGGED-ID)"),
              std::string::npos)
        << text.str();
    // The file lies outside any TempFolder, so it is removed by hand. The check above is an
    // EXPECT, so the removal also runs when the text was not found.
    std::filesystem::remove(files[0].GetString());
}

}  // namespace

// The mandatory worklist fields checked against worklist items made by
// dump2dcm, and against the items DCMTK's wlmscpfs (on a port picked at run
// time) returns to a worklist query.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "capture/required_worklist_fields.h"
#include "capture_test_support.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"

namespace worklist_required_fields_test {
namespace {

namespace fs = std::filesystem;
using namespace qm::capture;

// Checks CheckRequiredWorklistFields against real DICOM items. Text dumps, either written out or
// derived from kComplete with Replace, are turned into files by dump2dcm and loaded by the
// fixture's Make. The first two tests pass such items straight to the check, while the last puts
// them behind a worklist server and checks what a query returns. The message boxes are gathered in
// the fixture's root, so a test that counts them clears them first.
constexpr const char* kComplete =
    "(0008,0005) CS [ISO_IR 100]\n(0008,0050) SH [ACC-1]\n(0008,0060) CS [IO]\n(0008,0090) PN [DR^WHO]\n"
    "(0008,1030) LO [Bitewings]\n(0010,0010) PN [SMITH^ANN]\n(0010,0020) LO [PID-1]\n(0010,0030) DA [19800101]\n"
    "(0010,0040) CS [F]\n(0010,2201) LO [Canine]\n"
    "(0010,2202) SQ (Sequence with undefined length #=1)\n(fffe,e000) na (Item with undefined length #=3)\n"
    "(0008,0100) SH [L-80700]\n(0008,0102) SH [SRT]\n(0008,0104) LO [Canine species]\n"
    "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n"
    "(0020,000d) UI [1.2.826.0.1.3680043.2.1143.5]\n(0020,0010) SH [S1]\n";

// Takes out everything from the first place where the given start is found through the end of that
// line, then puts the new text there. The replacement must bring its own newline, and an empty one
// removes the line: "(0008,0060)" with "" drops "(0008,0060) CS [IO]" whole. If the start is not
// found, a failure is recorded and the dump comes back unchanged.
std::string Replace(std::string dump, const std::string& line, const std::string& with)
{
    const size_t at = dump.find(line);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos)
        dump.replace(at, dump.find('\n', at) + 1 - at, with);
    return dump;
}

// The exit code is 0 only if the program could be started and ran.
bool HaveDcmtk() { return qm::test::RunCommand({"dump2dcm", "--version"}).exitCode == 0; }

class RequiredFields : public ::testing::Test {
protected:
    Ko::Dicom::Dataset Make(const std::string& dump)
    {
        // The number goes up once per item and is used again for the second path, giving item1.txt
        // with item1.dcm, then item2. A later item therefore never writes over the file of an
        // earlier one.
        const fs::path text = root.Root() / ("item" + std::to_string(++m_made) + ".txt");
        const fs::path file = root.Root() / ("item" + std::to_string(m_made) + ".dcm");
        // The stream is a temporary that is destroyed at the end of this statement, so the text is
        // flushed and closed before dump2dcm reads it.
        std::ofstream(text) << dump;
        const auto made = qm::test::RunCommand({"dump2dcm", text.string(), file.string()});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        // The item is loaded from the file and not built in memory, so the check sees it as
        // dump2dcm encoded it.
        return Ko::Dicom::Dataset{Ko::Path(file.c_str())};
    }
    qm::test::CaptureRoot root;
    int m_made = 0;
};

TEST_F(RequiredFields, EachBitDemandsItsFieldAndNamesItInOneBox)
{
    QM_REQUIRE_PEER(HaveDcmtk(), "DCMTK's dump2dcm");
    const std::string start = "The specified worklist fields do not match the required worklist fields specified in "
                              "the application options.  You must specify ";
    // The second pair is needed for the species, which a known code or a description can satisfy:
    // both have to be spoilt before it counts as missing. It defaults to null for the other cases.
    struct Case {
        uint64_t bit;
        const char* line;      // the line removed or replaced
        const char* with;      // its replacement ("" removes it)
        const char* words;     // the message's words
        const char* line2 = nullptr;  // a second replacement
        const char* with2 = nullptr;
    };
    // The thirteen bits in the order they are checked.
    const Case cases[] = {
        {kRequirePatientId, "(0010,0020)", "(0010,0020) LO [*]\n", "a patient ID"},
        {kRequirePatientName, "(0010,0010)", "(0010,0010) PN [*^*]\n", "a patient name"},
        {kRequireBirthDate, "(0010,0030)", "", "a patient DOB"},
        {kRequireSex, "(0010,0040)", "(0010,0040) CS []\n", "a patient gender"},
        {kRequireModality, "(0008,0060)", "", "a modality"},
        {kRequireAccessionNumber, "(0008,0050)", "", "an accession number"},
        {kRequireStudyId, "(0020,0010)", "", "a study ID number"},
        {kRequireStudyDescription, "(0008,1030)", "", "a study description"},
        {kRequireStudyInstanceUid, "(0020,000d)", "", "a study instance UID"},
        {kRequireStudyDate, "(0008,0005)", "(0008,0005) CS [ISO_IR 100]\n", "a study date"},
        {kRequireReferringDoctor, "(0008,0090)", "", "a referring doctor"},
        {kRequireSpecies, "(0008,0100) SH [L-80700]", "(0008,0100) SH [X-00000]\n", "a species", "(0008,0104)",
         "(0008,0104) LO [Dragon]\n"},
        {kRequireBreed, "(0008,0005)", "(0008,0005) CS [ISO_IR 100]\n", "a breed"},
    };
    // Joins the bits of all the cases, for the item below that has next to nothing.
    uint64_t all = 0;
    for (const Case& c : cases)
        all |= c.bit;
    // Each item fails its own bit and must pass the rest. 0x1FFF is thirteen ones, one for each
    // case; the tested bit is taken out, and so are study date and breed, which kComplete does not
    // have. For the patient ID that leaves 13 - 3 = 10 bits, for the study date itself 11.
    for (const Case& c : cases) {
        root.boxes.clear();
        // For the study date and the breed the line is replaced by itself, so the dump stays as it
        // is: kComplete already lacks both.
        std::string dump = Replace(kComplete, c.line, c.with);
        if (c.line2)
            dump = Replace(dump, c.line2, c.with2);
        const Ko::Dicom::Dataset missing = Make(dump);
        ASSERT_TRUE(!!missing);
        EXPECT_FALSE(CheckRequiredWorklistFields(missing, c.bit)) << c.words;
        // Asserted, as the next lines read the first box.
        ASSERT_EQ(root.boxes.size(), 1u) << c.words;
        EXPECT_EQ(root.boxes[0].caption, "Worklist Specification Error");
        EXPECT_EQ(root.boxes[0].text, start + c.words + " before continuing.");
        // Other bits do not look at the field.
        EXPECT_TRUE(CheckRequiredWorklistFields(missing, ~c.bit & 0x1FFF & ~(kRequireStudyDate | kRequireBreed)))
            << c.words;
    }
    // Only the first missing field is named.
    root.boxes.clear();
    // Holds the character set alone, so every demanded field is missing and only the order of the
    // checks decides which one is named.
    const Ko::Dicom::Dataset bare = Make("(0008,0005) CS [ISO_IR 100]\n");
    EXPECT_FALSE(CheckRequiredWorklistFields(bare, all));
    ASSERT_EQ(root.boxes.size(), 1u);
    EXPECT_EQ(root.boxes[0].text, start + "a patient ID before continuing.");
    // Sex is written first here on purpose: the order within the expression has no effect on which
    // field is named. The boxes were not cleared, so the newest one is read with back().
    EXPECT_FALSE(CheckRequiredWorklistFields(bare, kRequireSex | kRequireBirthDate));
    EXPECT_EQ(root.boxes.back().text, start + "a patient DOB before continuing.") << "DOB is checked before sex";
    // Nothing demanded, nothing missing; a null dataset fails without a box.
    root.boxes.clear();
    EXPECT_TRUE(CheckRequiredWorklistFields(bare, 0));
    // Fails although no bit is set, while the bare item passes with the same 0: a missing dataset
    // is not treated as one without demands.
    EXPECT_FALSE(CheckRequiredWorklistFields(Ko::Dicom::Dataset(nullptr), 0));
    EXPECT_TRUE(root.boxes.empty());
}

TEST_F(RequiredFields, NamesDatesAndSpeciesAsTheyAreWritten)
{
    QM_REQUIRE_PEER(HaveDcmtk(), "DCMTK's dump2dcm");
    struct Case {
        const char* what;
        std::string dump;
        uint64_t bits;
        bool passes;
    };
    // With nothing but the character set, the element added to it is the only one that can satisfy
    // the bit.
    const std::string base = "(0008,0005) CS [ISO_IR 100]\n";
    // A star counts as empty only when it is all there is: "*" is no ID but "1*" is, and "*^*" is
    // no name but "SMITH^*" is. The description case has one backslash in the dump, so its first
    // value is empty and "Bitewings" is the second; a check of the first value alone would fail
    // it. The date cases show that one filled date is enough, whether at the top level or inside
    // the step sequence.
    const Case cases[] = {
        {"*^* is no name", base + "(0010,0010) PN [*^*]\n", kRequirePatientName, false},
        {"^ is no name", base + "(0010,0010) PN [^]\n", kRequirePatientName, false},
        {"*^ is no name", base + "(0010,0010) PN [*^]\n", kRequirePatientName, false},
        {"a family name with ^* is", base + "(0010,0010) PN [SMITH^*]\n", kRequirePatientName, true},
        {"* is no ID", base + "(0010,0020) LO [*]\n", kRequirePatientId, false},
        {"1* is an ID", base + "(0010,0020) LO [1*]\n", kRequirePatientId, true},
        {"a scheduled start alone is a study date", base + "(0040,0002) DA [20260105]\n", kRequireStudyDate, true},
        {"the study date alone", base + "(0008,0020) DA [20260105]\n", kRequireStudyDate, true},
        {"a start date inside the step sequence",
         base + "(0040,0100) SQ (Sequence with undefined length #=1)\n(fffe,e000) na (Item with undefined length #=1)\n"
                "(0040,0002) DA [20260105]\n(fffe,e00d) na (ItemDelimitationItem)\n"
                "(fffe,e0dd) na (SequenceDelimitationItem)\n",
         kRequireStudyDate, true},
        {"an empty date is none", base + "(0040,0002) DA []\n", kRequireStudyDate, false},
        {"a description in the second value", base + "(0008,1030) LO [\\Bitewings]\n", kRequireStudyDescription, true},
        {"a species by its code alone", Replace(kComplete, "(0010,2201)", ""), kRequireSpecies, true},
        {"a species by its description alone", Replace(kComplete, "(0008,0100) SH [L-80700]", ""), kRequireSpecies,
         true},
        {"an unknown species", base + "(0010,2201) LO [Dragon]\n", kRequireSpecies, false},
    };
    for (const Case& c : cases) {
        const Ko::Dicom::Dataset item = Make(c.dump);
        ASSERT_TRUE(!!item) << c.what;
        // The check returns a BOOL, so it is compared with FALSE to get a bool that can be matched
        // with passes.
        EXPECT_EQ(CheckRequiredWorklistFields(item, c.bits) != FALSE, c.passes) << c.what;
    }
}

TEST_F(RequiredFields, ItemsFromAWorklistServer)
{
    // Both tools are needed: one makes the items, the other serves them.
    QM_REQUIRE_PEER(HaveDcmtk() && qm::test::RunCommand({"wlmscpfs", "--version"}).exitCode == 0,
                    "DCMTK's wlmscpfs");
    const fs::path worklists = root.Root() / "worklists";
    fs::create_directories(worklists / "WLSCP");
    // wlmscpfs expects a file of this name in the folder of each title it serves. An empty one
    // will do, and the temporary stream creates it.
    std::ofstream(worklists / "WLSCP" / "lockfile");
    // What wlmscpfs needs of an item before it offers it.
    const std::string step = "(0032,1060) LO [Bitewings]\n(0040,1001) SH [RP1]\n"
                             "(0040,0100) SQ (Sequence with undefined length #=1)\n"
                             "(fffe,e000) na (Item with undefined length #=3)\n(0008,0060) CS [IO]\n"
                             "(0040,0001) AE [WLSCP]\n(0040,0002) DA [20260105]\n(0040,0003) TM [101500]\n"
                             "(0040,0006) PN [DR^NO]\n(0040,0007) LO [Four bitewings]\n(0040,0009) SH [SPS1]\n"
                             "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
    // The two items differ in what matters here: W1 has an accession number, W2 has the element
    // but leaves it empty. The step they share carries the modality and the start date.
    const std::string items[] = {
        "(0008,0005) CS [ISO_IR 100]\n(0008,0050) SH [ACC-1]\n(0010,0010) PN [SMITH^ANN]\n(0010,0020) LO [W1]\n"
        "(0020,000d) UI [1.2.826.0.1.3680043.2.1143.61]\n" + step,
        "(0008,0005) CS [ISO_IR 100]\n(0008,0050) SH []\n(0010,0010) PN [JONES^BOB]\n(0010,0020) LO [W2]\n"
        "(0020,000d) UI [1.2.826.0.1.3680043.2.1143.62]\n" + step,
    };
    int n = 0;
    for (const std::string& dump : items) {
        const fs::path text = worklists / ("item" + std::to_string(++n) + ".txt");
        std::ofstream(text) << dump;
        // The finished item goes into the WLSCP folder with the ending .wl, which is how wlmscpfs
        // recognises worklist files; the text stays one level above.
        const auto made = qm::test::RunCommand(
            {"dump2dcm", text.string(), (worklists / "WLSCP" / ("item" + std::to_string(n) + ".wl")).string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    std::unique_ptr<qm::test::PeerProcess> peer;
    int port = 0;
    // Another process may take the port between the moment it is picked and the server's start.
    // Each of up to five attempts picks a new one; a server that does not answer is reset, which
    // keeps the loop going.
    for (int attempt = 0; attempt < 5 && !peer; ++attempt) {
        port = qm::test::FreeLoopbackPort();
        peer = std::make_unique<qm::test::PeerProcess>(
            std::vector<std::string>{"wlmscpfs", "-dfp", worklists.string(), std::to_string(port)});
        if (!peer->WaitForPort(port))
            peer.reset();
    }
    ASSERT_TRUE(peer);
    CKoDicomServerEntry server;
    server.m_name = "Worklist";
    server.m_host = "127.0.0.1";
    server.m_port = static_cast<uint32_t>(port);
    // Must equal the name of the folder made above, as wlmscpfs looks up the items by the title
    // that is called.
    server.m_serverAeTitle = "WLSCP";
    server.m_clientAeTitle = "QMTEST";
    server.m_enabled = TRUE;
    server.m_serverType = CKoDicomServerEntry::Worklist;

    Ko::Dicom::Dataset query;
    // In a worklist query an empty element matches everything and asks for its value to be
    // returned. What is not listed here need not come back.
    for (uint32_t tag : {0x00100010u, 0x00100020u, 0x00080050u, 0x0020000Du})
        SetDicomString(query, tag, "", TRUE);
    // Modality and start date are asked for inside the step sequence only. W1 can pass the
    // modality and study date bits only if the check looks into that sequence.
    Ko::Dicom::Dataset stepItem = AddSequenceItem(query, 0x00400100);
    SetDicomString(stepItem, 0x00080060, "", TRUE);
    SetDicomString(stepItem, 0x00400002, "", TRUE);
    std::vector<Ko::Dicom::Dataset> results;
    ASSERT_EQ(DicomFindWorklist(&server, query, results, nullptr, nullptr, 0), kServiceSucceeded)
        << OSPLastError.GetString();
    ASSERT_EQ(results.size(), 2u);
    // Both items satisfy five of these six; the accession number is the one that W2 lacks.
    const uint64_t demanded = kRequirePatientId | kRequirePatientName | kRequireModality | kRequireStudyDate |
                              kRequireStudyInstanceUid | kRequireAccessionNumber;
    int passed = 0;
    for (const Ko::Dicom::Dataset& item : results) {
        // Cleared for each item, so that a box counted below belongs to this one.
        root.boxes.clear();
        const bool ok = CheckRequiredWorklistFields(item, demanded) != FALSE;
        const std::string id = GetDicomString(item, 0x00100020).GetString();
        // Compared by patient ID, as the order in which the server returns the items is left open.
        EXPECT_EQ(ok, id == "W1") << id;
        if (!ok) {
            ASSERT_EQ(root.boxes.size(), 1u);
            EXPECT_NE(root.boxes[0].text.find("an accession number"), std::string::npos);
        }
        // A bool adds 1 or 0, here 1 for W1 and 0 for W2.
        passed += ok;
    }
    EXPECT_EQ(passed, 1);
}

}  // namespace
}  // namespace worklist_required_fields_test

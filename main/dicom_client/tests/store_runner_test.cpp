// The transfer list and the store runner against DCMTK's storescp and the
// commitment provider: what arrives is read back with dcmdump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/service_run.h"
#include "dicom_client/storage_commitment.h"
#include "dicom_client/store_runner.h"
#include "dicom_client/transfer_list.h"
#include "peer_support.h"
#include "testsupport/shell.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;
using client_test::ServerAt;
using client_test::StartListener;

// What dcmdump prints for a tag of a file: the value between the brackets
// and the value count.
struct Dumped {
    // Stays empty when the tag is absent or when its value is printed without brackets, as numbers
    // are.
    std::string value;
    // Number of values, so "A\F" counts as 2.
    int count = 0;
    // Length of the value in bytes, as dcmdump reports it.
    int length = 0;
};

// Takes apart a line such as "(0008,0060) CS [CR] # 2, 1 Modality": the value from the brackets,
// the length 2 after the hash sign and the count 1 after the comma that follows. If the output
// holds several matches, the first one counts.
Dumped Dump(const fs::path& file, const char* tag)
{
    // -Un keeps UIDs as numbers in brackets; with names in their place the bracket search would
    // find nothing. +P limits the output to the one tag.
    const auto run = qm::test::RunCommand({"dcmdump", "-Un", "+P", tag, file.string()});
    Dumped dumped;
    // Without a hash sign, find gives npos and npos + 1 wraps to 0, so atoi starts at the
    // beginning of the output instead of outside it. An absent tag, which prints nothing, thus has
    // length 0.
    dumped.length = std::atoi(run.output.c_str() + std::min(run.output.size(), run.output.find('#') + 1));
    const size_t open = run.output.find('[');
    const size_t close = run.output.find(']', open);
    if (open != std::string::npos && close != std::string::npos)
        dumped.value = run.output.substr(open + 1, close - open - 1);
    const size_t hash = run.output.find('#');
    // The search starts at the hash sign because the tag itself contains a comma. If there is no
    // hash sign, the search from npos finds nothing and the count stays 0.
    const size_t comma = run.output.find(',', hash);
    if (comma != std::string::npos)
        dumped.count = std::atoi(run.output.c_str() + comma + 1);
    return dumped;
}

// The received files by SOP Instance UID.
std::map<std::string, fs::path> Received(const fs::path& folder)
{
    // Keyed by the UID inside the file, so the tests do not depend on how storescp names its
    // files. Two files with the same UID would leave one entry, which makes the size of the map a
    // count of distinct instances.
    std::map<std::string, fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[Dump(entry.path(), "0008,0018").value] = entry.path();
    return files;
}

// +te writes explicit VR little endian, so the sources start out uncompressed. A failed conversion
// is recorded as an EXPECT and the path is still returned, as a function with a result cannot use
// ASSERT.
fs::path MakeFile(const fs::path& folder, const std::string& name, const std::string& dump)
{
    const fs::path file = folder / (name + ".dcm");
    const auto made = qm::test::DumpToDicom(dump, {"+te"}, file);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return file;
}

// Describes a 2 x 2 image with 8 bits per pixel in dump2dcm's text form. The extra text is pasted
// in as it is, so it must consist of whole lines, each ending in a newline. Number of Frames is
// written only for more than one frame.
std::string ImageDump(const std::string& sopClass, const std::string& uid, const std::string& modality,
                      const std::string& extra = {}, int frames = 1)
{
    std::string pixels;
    // One byte per pixel and four pixels per frame: 12 frames give the 48 values 0 to 47. The
    // remainder keeps longer runs of values within a byte.
    for (int i = 0; i < 4 * frames; ++i)
        pixels += (i ? "\\" : "") + std::to_string(i % 250);
    return "(0008,0016) UI [" + sopClass + "]\n(0008,0018) UI [" + uid + "]\n(0008,0060) CS [" + modality +
           "]\n(0010,0010) PN [Doe^Jane]\n(0010,0020) LO [P-1]\n(0020,000d) UI [1.2.826.0.1.3680043.9.7.9]\n"
           "(0020,000e) UI [1.2.826.0.1.3680043.9.7.9.1]\n" + extra +
           (frames > 1 ? "(0028,0008) IS [" + std::to_string(frames) + "]\n" : "") +
           "(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n(0028,0011) US 2\n"
           "(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n(7fe0,0010) OB " + pixels + "\n";
}

constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
constexpr const char* kIntraoral = "1.2.840.10008.5.1.4.1.1.1.3";

class StoreRunnerTest : public ::testing::Test {
protected:
    // The folder has to exist before storescp starts with it as its output directory.
    // StartListener sets port, which the tests then use to build their server entry.
    void SetUp() override
    {
        fs::create_directories(received.path());
        peer = StartListener(
            [&](int port) {
                return std::vector<std::string>{"storescp", "-od", received.path().string(), "-aet", "SCP",
                                                std::to_string(port)};
            },
            port);
        ASSERT_TRUE(peer) << "storescp did not start";
    }

    qm::test::TempFolder files{"qm-store-files"};
    qm::test::TempFolder received{"qm-store-in"};
    int port = 0;
    std::unique_ptr<qm::test::PeerProcess> peer;
};

// Collects the completion calls of a run. The list passes back only an integer, so the address of
// this object travels as that integer, and the object has to outlive the store call.
struct Finished {
    std::vector<std::pair<std::string, int>> entries;
    // Static, so that it can be handed over as a plain function pointer. UID and status are copied
    // at the time of the call, which keeps them as they were reported then.
    static void Record(const CKoDicomServerEntry*, CKoDicomLogging*, CKoDicomCommunicationTransferListEntry* entry,
                       uintptr_t value)
    {
        reinterpret_cast<Finished*>(value)->entries.emplace_back(entry->m_sopInstanceUid.GetString(), entry->m_status);
    }
};

TEST_F(StoreRunnerTest, AFileDeletedAfterAddingEndsAt8AndTheOthersArrive)
{
    std::vector<fs::path> paths;
    for (int i = 1; i <= 3; ++i)
        paths.push_back(MakeFile(files.path(), "f" + std::to_string(i),
                                 ImageDump(kSecondaryCapture, "1.2.3.100." + std::to_string(i), "OT")));
    CKoDicomCommunicationTransferList list;
    Finished finished;
    list.SetCompletionCallback(&Finished::Record, reinterpret_cast<uintptr_t>(&finished));
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(list.AddFile(paths[i].c_str(), kSecondaryCapture, ("1.2.3.100." + std::to_string(i + 1)).c_str(),
                               "OT", 7),
                  nullptr);
    // A path that does not exist and an empty path are turned down when they are added. They get
    // no entry, so the three indexes checked below are those of the real files.
    EXPECT_EQ(list.AddFile((files.path() / "missing.dcm").c_str(), "", "", "", 0), nullptr);
    EXPECT_EQ(list.AddFile("", "", "", "", 0), nullptr);
    // Removed after AddFile has accepted it, so the loss can come to light only when the run
    // reaches the entry.
    fs::remove(paths[1]);
    const CKoDicomServerEntry server = ServerAt(port);
    // One lost file does not fail the run; the result stays kServiceSucceeded as other images were
    // stored, and the loss is seen only in the entry's own status.
    EXPECT_EQ(DicomStoreImages(&server, &list, nullptr, nullptr, 0), kServiceSucceeded) << OSPLastError.GetString();
    EXPECT_EQ(list.GetAt(0)->m_status, kTransferStored);
    EXPECT_EQ(list.GetAt(1)->m_status, kTransferMissingFile);
    EXPECT_EQ(list.GetAt(2)->m_status, kTransferStored);
    EXPECT_EQ(list.CountStored(), 2);
    // A set, so the check is that each instance was reported, the missing one included, and not
    // how often or in which order.
    std::set<std::string> done;
    for (const auto& [uid, status] : finished.entries)
        done.insert(uid);
    EXPECT_EQ(done, (std::set<std::string>{"1.2.3.100.1", "1.2.3.100.2", "1.2.3.100.3"}));
    const auto arrived = Received(received.path());
    EXPECT_EQ(arrived.size(), 2u);
    EXPECT_TRUE(arrived.count("1.2.3.100.1") && arrived.count("1.2.3.100.3"));
    // Negating twice turns the dataset into a bool that says whether it still holds anything.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(!!list.GetAt(i)->m_dataset) << "datasets are dropped once sent";
}

TEST_F(StoreRunnerTest, TwelveFramesWithSplittingArriveAsTwelveObjects)
{
    const fs::path file = MakeFile(files.path(), "multi", ImageDump(kSecondaryCapture, "1.2.3.200", "OT", {}, 12));
    CKoDicomCommunicationTransferList list;
    const Ko::Dicom::Dataset dataset{Ko::Path(file.c_str())};
    ASSERT_TRUE(!!dataset);
    // One entry with user value 42 goes in. The run replaces it by one entry per frame, and each
    // of those must still carry the 42 so that the caller can trace it to its origin.
    list.AddDataset(dataset, TRUE, 42);
    CKoDicomServerEntry server = ServerAt(port);
    // The splitting is an option of the server entry, not of the list, so the same list could go
    // unsplit to another server.
    server.m_options = CKoDicomServerEntry::SplitMultiFrame;
    EXPECT_EQ(DicomStoreImages(&server, &list, nullptr, nullptr, 0), kServiceSucceeded) << OSPLastError.GetString();
    ASSERT_EQ(list.GetCount(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(list.GetAt(i)->m_userValue, 42u);
        EXPECT_EQ(list.GetAt(i)->m_status, kTransferStored);
    }
    const auto arrived = Received(received.path());
    // The map is keyed by SOP Instance UID, so 12 entries also mean that each frame was given a
    // UID of its own.
    EXPECT_EQ(arrived.size(), 12u);
    // One frame is 2 x 2 pixels of one byte, hence 4 bytes; an object that still held the whole
    // image would show 48.
    for (const auto& [uid, path] : arrived)
        EXPECT_EQ(Dump(path, "7fe0,0010").length, 4) << uid;
}

TEST_F(StoreRunnerTest, ServerRulesShapeWhatArrives)
{
    // An intra-oral image goes as CR with the dental mapping; a slashed
    // Patient Orientation goes as two values.
    const fs::path io = MakeFile(files.path(), "io", ImageDump(kIntraoral, "1.2.3.300", "IO"));
    const fs::path oriented =
        MakeFile(files.path(), "or", ImageDump(kSecondaryCapture, "1.2.3.301", "OT", "(0020,0020) CS [A/F]\n"));
    CKoDicomCommunicationTransferList list;
    // The entry is added with its original class and modality; the change to CR happens during the
    // run, for this server.
    list.AddFile(io.c_str(), kIntraoral, "1.2.3.300", "IO", 0);
    list.AddFile(oriented.c_str(), kSecondaryCapture, "1.2.3.301", "OT", 0);
    CKoDicomServerEntry server = ServerAt(port);
    server.m_options = CKoDicomServerEntry::DentalModalitiesAsCr;
    EXPECT_EQ(DicomStoreImages(&server, &list, nullptr, nullptr, 0), kServiceSucceeded) << OSPLastError.GetString();
    const auto arrived = Received(received.path());
    ASSERT_EQ(arrived.size(), 2u);
    // The instance UID is unchanged, so the image is found under it. Modality and SOP class have
    // to change together: 1.2.840.10008.5.1.4.1.1.1 is the class for Computed Radiography images.
    EXPECT_EQ(Dump(arrived.at("1.2.3.300"), "0008,0060").value, "CR");
    EXPECT_EQ(Dump(arrived.at("1.2.3.300"), "0008,0016").value, "1.2.840.10008.5.1.4.1.1.1");
    const Dumped orientation = Dump(arrived.at("1.2.3.301"), "0020,0020");
    // The backslash separates values in DICOM, so "A/F" as one value has become "A\F" with a count
    // of 2.
    EXPECT_EQ(orientation.value.substr(0, 2), "A\\") << orientation.value;
    EXPECT_EQ(orientation.count, 2);
}

TEST_F(StoreRunnerTest, NothingStoredGives2AndAnUnreachableServer3)
{
    const fs::path file = MakeFile(files.path(), "one", ImageDump(kSecondaryCapture, "1.2.3.400", "OT"));
    {
        int refusing = 0;
        auto refuser = StartListener(
            [&](int p) { return std::vector<std::string>{"storescp", "--refuse", std::to_string(p)}; }, refusing);
        ASSERT_TRUE(refuser);
        CKoDicomCommunicationTransferList list;
        // The same file is added twice on purpose: the list keeps two entries, and both have to
        // end with a status.
        list.AddFile(file.c_str(), kSecondaryCapture, "1.2.3.400", "OT", 0);
        list.AddFile(file.c_str(), kSecondaryCapture, "1.2.3.400", "OT", 0);
        const CKoDicomServerEntry server = ServerAt(refusing);
        // The peer answers but refuses the association, so this is a failure and not an
        // unreachable server.
        EXPECT_EQ(DicomStoreImages(&server, &list, nullptr, nullptr, 0), kServiceFailed);
        EXPECT_STREQ(OSPLastError.GetString(), "None of the images could be successfully sent to the specified server.");
        EXPECT_EQ(list.GetAt(0)->m_status, kTransferFailed);
        EXPECT_EQ(list.GetAt(1)->m_status, kTransferFailed);
    }
    {
        CKoDicomCommunicationTransferList list;
        for (int i = 0; i < 3; ++i)
            list.AddFile(file.c_str(), kSecondaryCapture, "1.2.3.400", "OT", 0);
        // The port is free, so nothing accepts the connection. Not just the first entry but all
        // three must be marked, since the run ends before the others get their turn.
        const CKoDicomServerEntry server = ServerAt(qm::test::FreeLoopbackPort());
        EXPECT_EQ(DicomStoreImages(&server, &list, nullptr, nullptr, 0), kServiceUnreachable);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list.GetAt(i)->m_status, kTransferUnreachable) << i;
            EXPECT_STREQ(list.GetAt(i)->m_statusText.GetString(), "The server could not be reached");
        }
    }
    CKoDicomCommunicationTransferList empty;
    const CKoDicomServerEntry server = ServerAt(port);
    // With nothing to send there is nothing to fail, so an empty list succeeds; a null server
    // fails even then.
    EXPECT_EQ(DicomStoreImages(&server, &empty, nullptr, nullptr, 0), kServiceSucceeded);
    EXPECT_EQ(DicomStoreImages(nullptr, &empty, nullptr, nullptr, 0), kServiceFailed);
}

TEST_F(StoreRunnerTest, AMissingMandatoryTagStopsOnlyItsEntry)
{
    const fs::path file = MakeFile(files.path(), "m", ImageDump(kSecondaryCapture, "1.2.3.500", "OT"));
    const fs::path other =
        MakeFile(files.path(), "n", ImageDump(kSecondaryCapture, "1.2.3.501", "OT", "(0008,0090) PN [Ref^Doc]\n"));
    CKoDicomCommunicationTransferList list;
    list.AddFile(file.c_str(), kSecondaryCapture, "1.2.3.500", "OT", 0);
    list.AddFile(other.c_str(), kSecondaryCapture, "1.2.3.501", "OT", 0);
    CKoDicomServerEntry server = ServerAt(port);
    // (0008,0090) is Referring Physician's Name. The first file lacks it, while the second gets it
    // through the extra line of its dump.
    server.m_mandatoryTags = {0x00080090};
    EXPECT_EQ(DicomStoreImages(&server, &list, nullptr, nullptr, 0), kServiceSucceeded);
    EXPECT_EQ(list.GetAt(0)->m_status, kTransferMissingTags);
    // Searched for as a part of the text, so the status may say more than this one sentence.
    EXPECT_NE(std::string(list.GetAt(0)->m_statusText.GetString()).find("ReferringPhysicianName was not set."), std::string::npos)
        << list.GetAt(0)->m_statusText.GetString();
    EXPECT_EQ(list.GetAt(1)->m_status, kTransferStored);
    // The incomplete image was stopped before sending: only the other one reached the folder.
    EXPECT_EQ(Received(received.path()).size(), 1u);
}

// The pixel values dcmdump prints of a file made native first by GDCM.
std::string NativePixels(const fs::path& file, const fs::path& scratch)
{
    // Both files of a comparison are decoded first, because compressed data and native data could
    // not be compared byte by byte.
    const fs::path native = scratch / (file.filename().string() + ".raw.dcm");
    const auto converted = qm::test::RunCommand({"gdcmconv", "--raw", file.string(), native.string()});
    EXPECT_EQ(converted.exitCode, 0) << converted.output;
    // +L prints long values in full. A shortened value would hide differences that lie behind the
    // cut.
    const auto run = qm::test::RunCommand({"dcmdump", "-Un", "+L", "+P", "7fe0,0010", native.string()});
    // Finds the VR, OB or OW, and skips four characters: the blank, the two letters and the blank
    // after them. What is left up to the hash sign is the pixel values alone. Without a match the
    // whole output is returned, so a failing comparison shows what dcmdump said.
    const size_t vr = run.output.find(" O");
    return vr == std::string::npos ? run.output : run.output.substr(vr + 4, run.output.find('#') - vr - 4);
}

// A peer that takes JPEG 2000 gets bit-exact pixels from the reversible
// encoder, so they arrive marked as not lossy ("00"); an image that was
// lossy once stays marked "01" with its method, and no mark is lost.
TEST(StoreLossyMarking, JpegTwoThousandArrivesBitExactAndMarkedAsItWas)
{
    // Five tools are needed, each checked under its own name so that the message tells which one
    // is absent.
    for (const char* tool : {"storescp", "dump2dcm", "dcmdump", "gdcmconv", "dciodvfy"})
        QM_REQUIRE_PEER(qm::test::HavePeer(tool), tool);
    qm::test::TempFolder files{"qm-store-j2k-files"}, received{"qm-store-j2k-in"}, scratch{"qm-store-j2k-raw"};
    int port = 0;
    // +xw: the peer prefers JPEG 2000 (lossy or lossless) to everything else.
    const auto peer = StartListener(
        [&](int p) {
            return std::vector<std::string>{"storescp", "+xw", "-od", received.path().string(), "-aet", "SCP",
                                            std::to_string(p)};
        },
        port);
    ASSERT_TRUE(peer) << "storescp did not start";
    struct Case {
        const char* uid;
        // Lines added to the source file's dump, which set how the image is marked before it is
        // sent.
        const char* extra;
        // Expected value of Lossy Image Compression (0028,2110) on arrival.
        const char* mark;
        // Expected value of Lossy Image Compression Method (0028,2114). An empty text stands for
        // an absent tag, as Dump gives an empty value for one.
        const char* method;
    };
    // The three starting points are no mark, "00" and "01" with ratio and method. The first has to
    // gain a "00" on the way, the second keeps its own, and the third keeps both mark and method
    // although this transfer itself loses nothing.
    const Case cases[] = {
        {"1.2.3.700.1", "", "00", ""},
        {"1.2.3.700.2", "(0028,2110) CS [00]\n", "00", ""},
        {"1.2.3.700.3", "(0028,2110) CS [01]\n(0028,2112) DS [8.5]\n(0028,2114) CS [ISO_10918_1]\n", "01",
         "ISO_10918_1"},
    };
    CKoDicomCommunicationTransferList list;
    std::map<std::string, fs::path> sources;
    for (const Case& c : cases) {
        sources[c.uid] = MakeFile(files.path(), c.uid, ImageDump(kSecondaryCapture, c.uid, "OT", c.extra));
        list.AddFile(sources[c.uid].c_str(), kSecondaryCapture, c.uid, "OT", 0);
    }
    const CKoDicomServerEntry server = ServerAt(port);
    ASSERT_EQ(DicomStoreImages(&server, &list, nullptr, nullptr, 0), kServiceSucceeded) << OSPLastError.GetString();
    const auto arrived = Received(received.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        ASSERT_TRUE(arrived.count(c.uid)) << peer->Output();
        const fs::path& file = arrived.at(c.uid);
        // rfind with position 0 tests for a prefix, so both JPEG 2000 syntaxes pass, the lossless
        // one ending in .90 and the general one ending in .91.
        EXPECT_EQ(Dump(file, "0002,0010").value.rfind("1.2.840.10008.1.2.4.9", 0), 0u) << Dump(file, "0002,0010").value;
        EXPECT_EQ(NativePixels(file, scratch.path()), NativePixels(sources[c.uid], scratch.path()));
        EXPECT_EQ(Dump(file, "0028,2110").value, c.mark);
        EXPECT_EQ(Dump(file, "0028,2114").value, c.method);
        // The small test image need not be a complete object, so only complaints that mention
        // "Lossy" count.
        for (const std::string& error : qm::test::VerifierErrors(file))
            EXPECT_EQ(error.find("Lossy"), std::string::npos) << error;
    }
}

// One definition that stores and commits: the provider with a store folder.
class CommitmentTest : public ::testing::Test {
protected:
    // The extra arguments choose how the provider behaves, for example "--fail" with a UID or
    // "--no-report". They are appended after the fixed ones.
    std::unique_ptr<qm::test::PeerProcess> Start(const std::vector<std::string>& extra)
    {
        return StartListener(
            [&](int p) {
                std::vector<std::string> argv{QM_COMMITMENT_SCP, std::to_string(p), "--store", received.path().string()};
                argv.insert(argv.end(), extra.begin(), extra.end());
                return argv;
            },
            port);
    }
    // Commitment is asked for images that were stored, so the list is first brought to three
    // stored entries. A failed ASSERT returns from this helper only, and the calling test goes on.
    void StoreThree(CKoDicomCommunicationTransferList& list)
    {
        for (int i = 1; i <= 3; ++i) {
            const std::string uid = "1.2.3.600." + std::to_string(i);
            const fs::path file = MakeFile(files.path(), "c" + std::to_string(i), ImageDump(kSecondaryCapture, uid, "OT"));
            list.AddFile(file.c_str(), kSecondaryCapture, uid.c_str(), "OT", 0);
        }
        const CKoDicomServerEntry server = ServerAt(port);
        ASSERT_EQ(DicomStoreImages(&server, &list, nullptr, nullptr, 0), kServiceSucceeded) << OSPLastError.GetString();
        ASSERT_EQ(list.CountStored(), 3);
    }

    qm::test::TempFolder files{"qm-commit-files"};
    qm::test::TempFolder received{"qm-commit-in"};
    int port = 0;
};

TEST_F(CommitmentTest, TheFailedInstanceOfTheReportEndsAt10)
{
    auto peer = Start({"--fail", "1.2.3.600.2"});
    ASSERT_TRUE(peer);
    CKoDicomCommunicationTransferList list;
    StoreThree(list);
    // The provider names a file after its instance UID, so the third image can be looked for
    // directly.
    EXPECT_EQ(fs::exists(received / "1.2.3.600.3.dcm"), true);
    const CKoDicomServerEntry server = ServerAt(port);
    // The result says that request and report were exchanged. Whether an instance was committed is
    // told by its entry, so one failed instance goes together with kServiceSucceeded.
    EXPECT_EQ(DicomCheckStorageCommitment(&server, &list, nullptr, nullptr, 0), kServiceSucceeded)
        << OSPLastError.GetString() << peer->Output();
    EXPECT_EQ(list.GetAt(0)->m_status, kTransferStored);
    EXPECT_EQ(list.GetAt(1)->m_status, kTransferNotCommitted);
    EXPECT_STREQ(list.GetAt(1)->m_statusText.GetString(), "Processing failure");
    EXPECT_EQ(list.GetAt(2)->m_status, kTransferStored);
    const std::string said = peer->Output();
    // The provider must have seen the class and the well-known instance of the Storage Commitment
    // Push Model, action type 1, and a transaction UID, of which only the first digits are fixed.
    EXPECT_NE(said.find("class 1.2.840.10008.1.20.1 instance 1.2.840.10008.1.20.1.1 type 1 transaction 1."),
              std::string::npos)
        << said;
}

TEST_F(CommitmentTest, NoReportFailsTheRequestAfterTheReportTimeOut)
{
    auto peer = Start({"--no-report"});
    ASSERT_TRUE(peer);
    CKoDicomCommunicationTransferList list;
    StoreThree(list);
    ServiceTimeLimits limits = GetServiceTimeLimits();
    const ServiceTimeLimits saved = limits;
    // Only the wait for the report is shortened, to 2 s. The other limits stay as they were, so
    // the three images are stored and the request is sent under normal conditions.
    limits.commitmentReportMs = 2000;
    SetServiceTimeLimits(limits);
    const CKoDicomServerEntry server = ServerAt(port);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(DicomCheckStorageCommitment(&server, &list, nullptr, nullptr, 0), kServiceSucceeded);
    // Leaves ample room above the 2 s, yet would catch a run that ignored the shortened limit and
    // waited much longer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // The checks since the change are EXPECTs, which do not leave the function, so this line is
    // reached even when they fail.
    SetServiceTimeLimits(saved);
    EXPECT_EQ(list.CountStored(), 3) << "no report marks nothing itself; the store run fails them all";
}

TEST(StorageCommitmentRequest, OneItemPerInstanceInListOrderAndEmptyListsNeedNoServer)
{
    // Classes and instances are two parallel lists: the class at one position belongs to the
    // instance at the same position.
    const Ko::Dicom::Dataset request =
        BuildStorageCommitmentRequest({"1.2.840.10008.5.1.4.1.1.7", "1.2.840.10008.5.1.4.1.1.1", "1.2.3"},
                                      {"9.1", "9.2", "9.3"});
    // 0x0130 is the command field of an N-ACTION request, and action type 1 in (0000,1008) asks
    // for storage commitment.
    EXPECT_EQ(GetDicomInt64(request, 0x00000100), 0x0130);
    EXPECT_EQ(GetDicomInt64(request, 0x00001008), 1);
    // The transaction UID (0008,1195) is made by the builder, so it can be tested only for being
    // there.
    EXPECT_FALSE(GetDicomString(request, 0x00081195).IsEmpty());
    const Ko::Dicom::Element items = request.GetElement(0x00081199);
    ASSERT_EQ(items.GetCount(), 3u);
    // Item 0 must hold "9.1", item 1 "9.2" and item 2 "9.3", the order of the input.
    for (UINT i = 0; i < 3; ++i)
        EXPECT_STREQ(GetDicomString(items.GetItem(i), 0x00081155).GetString(), ("9." + std::to_string(i + 1)).c_str());
    CKoDicomCommunicationTransferList empty;
    // The server is not looked at when there is nothing to commit. DicomStoreImages differs here:
    // it fails on a null server even with an empty list.
    EXPECT_EQ(DicomCheckStorageCommitment(nullptr, &empty, nullptr, nullptr, 0), kServiceSucceeded);
}

TEST(StorageCommitmentReport, FailedItemsNameTheirEntriesWithTheirOwnReasons)
{
    CKoDicomCommunicationTransferList list;
    for (const char* uid : {"5.1", "5.2", "5.3"}) {
        Ko::Dicom::Dataset d;
        SetDicomString(d, 0x00080018, uid, TRUE);
        // The entries start as stored, so any that is not named as failed must still be
        // kTransferStored afterwards.
        list.AddDataset(d, FALSE, 0)->m_status = kTransferStored;
    }
    Ko::Dicom::Dataset report;
    // Event type 2 in (0000,1002) reports that failures exist; type 1, used further down, reports
    // complete success.
    report.GetOrCreate(0x00001002).SetInt64(0, 2);
    // Adds one item to the Failed SOP Sequence (0008,1198). A negative reason leaves out the
    // Failure Reason (0008,1197), which gives the case of a peer that does not say why.
    const auto addFailed = [&](const char* uid, int reason, UINT index) {
        Ko::Dicom::Dataset item;
        SetDicomString(item, 0x00081155, uid, TRUE);
        if (reason >= 0)
            item.GetOrCreate(0x00081197).SetInt64(0, reason);
        report.GetOrCreate(0x00081198).SetItem(index, item);
    };
    // The failed items come in another order than the entries, "5.3" before "5.1", so they have to
    // be matched by UID and not by position.
    addFailed("5.3", 0x0112, 0);
    addFailed("5.1", -1, 1);
    addFailed("7.7", 0x0110, 2);  // names no entry
    Ko::Dicom::Dataset committed;
    committed.GetOrCreate(0x00001002).SetInt64(0, 1);
    // Several reports are handled in one call. The first names no failure, and it must not keep
    // the failures of the second from being applied.
    MarkUncommittedEntries({committed, report}, list);
    EXPECT_EQ(list.GetAt(0)->m_status, kTransferNotCommitted);
    // An item without a reason falls back to the general text, while 0x0112 gives the text for an
    // unknown instance, so each entry shows its own reason.
    EXPECT_STREQ(list.GetAt(0)->m_statusText.GetString(), "General Failure");
    EXPECT_EQ(list.GetAt(1)->m_status, kTransferStored);
    EXPECT_EQ(list.GetAt(2)->m_status, kTransferNotCommitted);
    EXPECT_STREQ(list.GetAt(2)->m_statusText.GetString(), "No such instance");
}

}  // namespace

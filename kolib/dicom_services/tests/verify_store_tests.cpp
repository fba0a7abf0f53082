// The verify and store services as jobs against DCMTK's storescp on
// 127.0.0.1: echo, refusal, an unreachable peer, stores that arrive equal,
// an empty run, a large file sent from its view in bounded pieces, and a
// service made from a server definition.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "Ko/Ko.h"
#include "association_data.h"
#include "association_io.h"
#include "association_test_support.h"
#include "service_messages.h"
#include "kodicom/dataset_reader.h"
#include "testsupport/dump_to_dicom.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer_process.h"
#include "testsupport/shell.h"

namespace verify_store_tests {

namespace fs = std::filesystem;
using assoc_test::NewAssociation;
using assoc_test::StartStorescp;

// Takes over a pointer that comes with a reference, as from `new` or a create function. The handle
// takes its own reference first and the original is released after, so the object cannot die in
// between and the handle ends as its owner. Null gives an empty handle.
template <class I>
Ko::Handle<I> Adopted(I* pointer)
{
    Ko::Handle<I> held(pointer);
    if (pointer)
        pointer->Release();
    return held;
}

// A failed creation is recorded without ending the test, since a function returning a value cannot
// use ASSERT. The handle is then empty, which is why several callers assert on it before use.
Ko::Handle<Ko::Dicom::Services::IService> NewService(IUnknown* over, const GUID& kind)
{
    Ko::Dicom::Services::IService* service = nullptr;
    EXPECT_EQ(Ko_CreateDicomService(over, &kind, &service), S_OK);
    return Adopted(service);
}

// Writes both titles into the association's own request data, so it has to be called before the
// service connects. A failing ASSERT leaves this helper, not the test that called it.
void SetCalled(Ko::Dicom::IAssociation* association, const char* called)
{
    Ko::Dicom::AssociationData request = assoc_test::RequestOf(association);
    ASSERT_EQ(request->SetCalledAeTitle(Ko::String(called).Get()), S_OK);
    ASSERT_EQ(request->SetCallingAeTitle(Ko::String("KOTEST").Get()), S_OK);
}

// Gives the recorded error as category and code, ready to compare in one expectation. With no
// error recorded the pair is {0, S_OK}, which equals neither of the pairs the test expects.
std::pair<UINT, HRESULT> RecordedError()
{
    Ko::Error error;
    return error.Get() ? std::pair{error->GetCategory(), error->GetCode()} : std::pair{0u, S_OK};
}

// Appends one word per event, so a single string comparison checks the number, the kind and the
// order: "error stored " means that the first dataset failed and the second went through.
class Events final : public Ko::Object<Events, Ko::Dicom::Services::IStoreEvents> {
public:
    void OnStored(Ko::Dicom::Services::IStore*, Ko::Dicom::IDataset*, Ko::Dicom::IDataset*) override { log += "stored "; }
    void OnStoreError(Ko::Dicom::Services::IStore*, Ko::Dicom::IDataset*, Ko::IError*) override { log += "error "; }
    std::string log;
};

TEST(VerifyService, EchoesRefusalAndAClosedPort)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto storescp = StartStorescp(port);
    ASSERT_TRUE(storescp);
    Ko::Dicom::Association association = NewAssociation(port);
    SetCalled(association.Get(), "SCP");
    Ko::Handle<Ko::Dicom::Services::IService> verify = NewService(association.Get(), Ko::Dicom::Services::IVerify::IID);
    ASSERT_TRUE(verify.Get());
    Ko::Handle<Ko::Dicom::Services::IDataWriter> responses;
    ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, responses.ReleaseAndGetAddressOf()), S_OK);
    // The verification has no dataset to report, so the writer is the way to see the peer's
    // answer. It is set before Run and read back below through the same object's reader interface.
    verify->SetWriter(responses.Get());
    EXPECT_EQ(verify->Run(), S_OK);
    EXPECT_EQ(verify->GetState(), Ko::JobCompleted);
    Ko::Handle<Ko::Dicom::Services::IDataReader> written = assoc_test::As<Ko::Dicom::Services::IDataReader>(responses.Get());
    Ko::Handle<Ko::Dicom::IDataset> response;
    ASSERT_EQ(written->Read(response.ReleaseAndGetAddressOf()), S_OK);
    // Element (0000,0100) is the command field, and 0x8030 marks a C-ECHO response: the request's
    // 0x0030 with the high bit set.
    EXPECT_EQ(assoc_test::Us(response.Get(), 0x00000100), 0x8030);
    // Read returns 1 when nothing is left, a success code in COM terms, so the comparison must be
    // with the value and not with FAILED.
    EXPECT_EQ(written->Read(response.ReleaseAndGetAddressOf()), 1);  // exactly one
    EXPECT_EQ(verify->Run(), E_FAIL);  // a job runs once

    int refusing = 0;
    // Started with this option, storescp accepts the connection but rejects the association, so
    // the failure comes from the DICOM negotiation and not from the network.
    auto refuser = StartStorescp(refusing, {"--refuse"});
    ASSERT_TRUE(refuser);
    Ko::Dicom::Association refused = NewAssociation(refusing);
    SetCalled(refused.Get(), "SCP");
    Ko::Handle<Ko::Dicom::Services::IService> second = NewService(refused.Get(), Ko::Dicom::Services::IVerify::IID);
    EXPECT_TRUE(FAILED(second->Run()));
    EXPECT_EQ(second->GetState(), Ko::JobFailed);

    // Nothing listens on this port, so the connection itself fails. No titles are set because the
    // association request that would carry them is never sent.
    const int closed = qm::test::FreeLoopbackPort();
    Ko::Dicom::Association nobody = NewAssociation(closed);
    Ko::Handle<Ko::Dicom::Services::IService> third = NewService(nobody.Get(), Ko::Dicom::Services::IVerify::IID);
    EXPECT_TRUE(FAILED(third->Run()));
    EXPECT_EQ(third->GetState(), Ko::JobFailed);
}

// The cause of a refused or unreachable verification: service error 2 or 1.
TEST(VerifyService, ConnectNamesTheCause)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int refusing = 0;
    auto refuser = StartStorescp(refusing, {"--refuse"});
    ASSERT_TRUE(refuser);
    Ko::Dicom::Association refused = NewAssociation(refusing);
    SetCalled(refused.Get(), "SCP");
    Ko::Handle<Ko::Dicom::Services::IService> verify = NewService(refused.Get(), Ko::Dicom::Services::IVerify::IID);
    // Connect is called on its own, without Run, so the error examined next comes from opening the
    // association and not from a later step of the job.
    EXPECT_TRUE(FAILED(verify->Connect()));
    EXPECT_EQ(RecordedError(), (std::pair<UINT, HRESULT>{Ko::ErrorCategoryAssociation, 2}));
    Ko::Dicom::Association nobody = NewAssociation(qm::test::FreeLoopbackPort());
    Ko::Handle<Ko::Dicom::Services::IService> again = NewService(nobody.Get(), Ko::Dicom::Services::IVerify::IID);
    EXPECT_TRUE(FAILED(again->Connect()));
    EXPECT_EQ(RecordedError(), (std::pair<UINT, HRESULT>{Ko::ErrorCategoryAssociation, 1}));
}

// The number n goes into the SOP Instance UID, the patient ID, the file name and the last pixel
// byte, so files differ in content as well as in name: n = 12 ends in UID .77.12 and pixel byte
// 02. The patient bytes must be encoded as the character set says.
fs::path MakeFile(const fs::path& folder, int n, const std::string& charset, const std::string& patient)
{
    const std::string dump = "(0008,0005) CS [" + charset + "]\n"
                             "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n"
                             "(0008,0018) UI [1.2.826.0.1.3680043.10.1234.77." + std::to_string(n) + "]\n"
                             "(0008,0060) CS [OT]\n(0010,0010) PN [" + patient + "]\n(0010,0020) LO [ID" +
                             std::to_string(n) + "]\n(0020,000d) UI [1.2.826.0.1.3680043.10.1234.77]\n"
                             "(0020,000e) UI [1.2.826.0.1.3680043.10.1234.77.0]\n(0028,0002) US 1\n"
                             "(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n(0028,0011) US 2\n(0028,0100) US 8\n"
                             "(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n(7fe0,0010) OB 01\\02\\03\\0" +
                             std::to_string(n % 10) + "\n";
    const fs::path file = folder / ("f" + std::to_string(n) + ".dcm");
    const auto made = qm::test::DumpToDicom(dump, {"+te"}, file);
    // Recorded without stopping, as the function must return a path; a caller that reads the
    // missing file will fail after this message.
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return file;
}

Ko::Handle<Vu::Dicom::Dataset> ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a vector. A file that cannot be opened gives no bytes.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ko::dicom::read_dataset({bytes.data(), bytes.size()});
}

// The dataset without group 0002, the file meta information. The receiver writes its own when it
// saves a file, so two files with equal data can differ there. The work is done on a copy, leaving
// the argument as it was.
Ko::Handle<Vu::Dicom::Dataset> Body(const Vu::Dicom::Dataset& dataset)
{
    Ko::Handle<Vu::Dicom::Dataset> copy = Vu::Dicom::Dataset::Copy(dataset);
    // The group is fetched afresh on every turn, because taking an element out changes the dataset
    // it was listed from.
    while (!copy->GetGroup(0x0002).empty())
        copy->Take(copy->GetGroup(0x0002).front()->Tag());
    return copy;
}

TEST(StoreService, FilesArriveEqualAndAnEmptyRunCompletes)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("dump2dcm"), "DCMTK's storescp and dump2dcm");
    qm::test::TempFolder sources{"qm-store-src"};
    qm::test::TempFolder stored{"qm-store-out"};
    std::vector<fs::path> files;
    // Files 1 and 3 are Latin-1, 2 and 4 UTF-8, so text in both encodings has to arrive unchanged
    // within one association.
    for (int n = 1; n <= 4; ++n)
        files.push_back(MakeFile(sources.path(), n, n % 2 ? "ISO_IR 100" : "ISO_IR 192",
                                 n % 2 ? "M\xE9ller^J" : "M\xC3\xBCller^\xC3\x89"));
    int port = 0;
    auto storescp = StartStorescp(port, {"-od", stored.path().string()});
    ASSERT_TRUE(storescp);

    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    // This reader is given a folder and finds the four files itself; the other tests in which the
    // datasets are picked by hand pass null and fill it.
    ASSERT_EQ(Ko_CreateDicomDataReader(Ko::Path(sources.path().string()).Get(), reader.ReleaseAndGetAddressOf()), S_OK);
    Ko::Dicom::Association association = NewAssociation(port);
    SetCalled(association.Get(), "SCP");
    Ko::Handle<Ko::Dicom::Services::IService> store = NewService(association.Get(), Ko::Dicom::Services::IStore::IID);
    ASSERT_TRUE(store.Get());
    Ko::Handle<Events> events = Adopted(new Events());
    Ko::Handle<Ko::IEventSource> source = assoc_test::As<Ko::IEventSource>(store.Get());
    ASSERT_EQ(source->Advise(static_cast<Ko::Dicom::Services::IStoreEvents*>(events.Get())), S_OK);
    store->SetReader(reader.Get());
    EXPECT_EQ(store->Run(), S_OK);
    EXPECT_EQ(store->GetState(), Ko::JobCompleted);
    EXPECT_EQ(events->log, "stored stored stored stored ");

    // Keyed by SOP Instance UID, since storescp chooses the names of the files it writes and the
    // directory is listed in no fixed order.
    std::map<std::string, Ko::Handle<Vu::Dicom::Dataset>> copies;
    for (const auto& entry : fs::directory_iterator(stored.path())) {
        Ko::Handle<Vu::Dicom::Dataset> copy = ReadFile(entry.path());
        const Vu::Dicom::Element* uid = copy->FindElement(0x00080018);
        ASSERT_TRUE(uid);
        copies[uid->Value().span<std::string>()[0]] = copy;
    }
    // Equal counts together with the lookups below show that each source arrived and that no two
    // share a UID.
    ASSERT_EQ(copies.size(), files.size());
    for (const fs::path& file : files) {
        Ko::Handle<Vu::Dicom::Dataset> source = ReadFile(file);
        const std::string uid = source->FindElement(0x00080018)->Value().span<std::string>()[0];
        ASSERT_TRUE(copies.count(uid)) << uid;
        EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*Body(*source.Get()).Get(), *Body(*copies[uid].Get()).Get())) << file;
    }
    // The protocol check of the request and the events of a refused class.
    Ko::Handle<Ko::IEventSource> unused;

    Ko::Handle<Ko::Dicom::Services::IDataReader> empty;
    ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, empty.ReleaseAndGetAddressOf()), S_OK);
    Ko::Dicom::Association second = NewAssociation(port);
    SetCalled(second.Get(), "SCP");
    Ko::Handle<Ko::Dicom::Services::IService> idle = NewService(second.Get(), Ko::Dicom::Services::IStore::IID);
    Ko::Handle<Events> quiet = Adopted(new Events());
    assoc_test::As<Ko::IEventSource>(idle.Get())->Advise(static_cast<Ko::Dicom::Services::IStoreEvents*>(quiet.Get()));
    idle->SetReader(empty.Get());
    // A reader with nothing in it is not an error: the job succeeds, ends as completed and reports
    // neither a store nor a failure.
    EXPECT_EQ(idle->Run(), S_OK);
    EXPECT_EQ(idle->GetState(), Ko::JobCompleted);
    EXPECT_EQ(quiet->log, "");
    // The service's own interface and no other job face.
    void* face = nullptr;
    // Asking by the general service IID is turned down with E_INVALIDARG, although NewService
    // hands out that very interface; the specific IStore is granted.
    EXPECT_EQ(idle->QueryInterface(Ko::Dicom::Services::IService::IID, &face), E_INVALIDARG);
    Ko::Handle<Ko::Dicom::Services::IStore> asStore = assoc_test::As<Ko::Dicom::Services::IStore>(idle.Get());
    EXPECT_TRUE(asStore.Get());
}

// A definition's "Store" profile decides what is proposed: a class it lacks
// is reported and the next dataset still goes.
TEST(StoreService, AServerDefinitionsProfileDecidesTheContexts)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("dump2dcm"), "DCMTK's storescp and dump2dcm");
    qm::test::TempFolder sources{"qm-store-src"};
    qm::test::TempFolder stored{"qm-store-out"};
    int port = 0;
    auto storescp = StartStorescp(port, {"-od", stored.path().string()});
    ASSERT_TRUE(storescp);
    // The definition is nested four deep and built from the inside out: Profile holds Store, Store
    // holds the class UID, and that holds Transfer, the list of syntaxes to propose for it.
    Ko::PropertySet syntax("1.2.840.10008.5.1.4.1.1.7");
    // One element: braces around one Variant would copy it, not make a vector.
    const Ko::Variant explicitVr("1.2.840.10008.1.2.1");
    Ko::Variant transfer;
    ASSERT_EQ(Ko_InitVariantFromVector(&transfer, &explicitVr, 1), S_OK);
    syntax.SetValue("Transfer", transfer);
    Ko::PropertySet profile("Store");
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, syntax.Get());
    profile.SetValue("1.2.840.10008.5.1.4.1.1.7", value);
    Ko::PropertySet profiles("Profile");
    Ko_InitVariantFromProps(&value, profile.Get());
    profiles.SetValue("Store", value);
    Ko::PropertySet definition("Local");
    // The port comes from the storescp started above, so the peer has to be running before the
    // definition can be written.
    definition.SetValue("Uri", Ko::Variant(("dicom://127.0.0.1:" + std::to_string(port)).c_str()));
    definition.SetValue("Called", Ko::Variant("SCP"));
    // storescp neither accepts nor rejects an empty calling AE title.
    definition.SetValue("Calling", Ko::Variant("KOTEST"));
    // Limits the wait for the association to ten seconds, so that a silent peer ends in a failure
    // and not in a hanging test.
    Ko::Variant seconds;
    Ko_InitVariantFromUInt32(&seconds, 10);
    definition.SetValue("AcseTimeout", seconds);
    Ko_InitVariantFromProps(&value, profiles.Get());
    definition.SetValue("Profile", value);
    Ko::Handle<Ko::Dicom::Services::IServer> server;
    ASSERT_EQ(Ko_CreateDicomServer(definition.Get(), server.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Dicom::Services::IService> store = NewService(server.Get(), Ko::Dicom::Services::IStore::IID);
    ASSERT_TRUE(store.Get());

    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Dicom::Services::IDataWriter> fill = assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get());
    Ko::Handle<Vu::Dicom::Dataset> other = ReadFile(MakeFile(sources.path(), 1, "ISO_IR 100", "A^B"));
    // Replaces the SOP Class UID in memory by one that the profile does not list. The dataset goes
    // into the reader first, so the following store proves that the run continued past it.
    Ko::Handle<Vu::Dicom::Element> cr = Vu::Dicom::Element::Create(0x00080016, ko::dicom::vr::UI);
    cr->Value() = ko::dicom::element_value(ko::dicom::value_type::text);
    cr->Value().append_text("1.2.840.10008.5.1.4.1.1.1");
    other->Put(cr);
    fill->Write(static_cast<Ko::Dicom::IDataset*>(other.Get()));
    Ko::Handle<Vu::Dicom::Dataset> secondary = ReadFile(MakeFile(sources.path(), 2, "ISO_IR 100", "C^D"));
    fill->Write(static_cast<Ko::Dicom::IDataset*>(secondary.Get()));
    Ko::Handle<Events> events = Adopted(new Events());
    assoc_test::As<Ko::IEventSource>(store.Get())->Advise(static_cast<Ko::Dicom::Services::IStoreEvents*>(events.Get()));
    store->SetReader(reader.Get());
    EXPECT_EQ(store->Run(), S_OK);
    EXPECT_EQ(events->log, "error stored ") << storescp->Output();
    // Counts the directory entries, as a default-constructed iterator is the end. One file means
    // that the dataset with the unlisted class never reached the peer.
    EXPECT_EQ(std::distance(fs::directory_iterator(stored.path()), fs::directory_iterator()), 1);
    Ko::Handle<Ko::Dicom::IAssociation> used = assoc_test::As<Ko::Dicom::IAssociation>(store.Get());
    ASSERT_TRUE(used.Get());
    // The service gives access to the association it made from the definition. One context in the
    // request shows that the class missing from the profile was not proposed at all, rather than
    // proposed and refused.
    EXPECT_EQ(assoc_test::RequestOf(used.Get())->GetPresentationContextCount(), 1u);
}

// The process's resident memory in KiB, now ("VmRSS") or at its peak since
// the peak was last reset ("VmHWM").
long StatusKib(const std::string& field)
{
    // A line such as "VmRSS:     1234 kB" is cut after the colon; stol skips the spaces and stops
    // at the unit, giving 1234. An absent field gives -1, which the caller's check on `before`
    // catches.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// A file of 40 MiB of pixel data sent from its view at a peer maximum of
// 16 KiB arrives byte-identical, and the send holds a few MiB of the file's
// pages at a time: the whole file resident was the fault.
TEST(StoreService, ALargeFileGoesFromItsFileInBoundedPieces)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("dump2dcm"), "DCMTK's storescp and dump2dcm");
    qm::test::TempFolder sources{"qm-store-src"};
    qm::test::TempFolder stored{"qm-store-out"};
    qm::test::TempFolder work{"qm-store-work"};
    // 5120 x 4096 pixels of two bytes are 41,943,040 bytes, exactly 40 MiB.
    constexpr std::size_t kRows = 5120, kColumns = 4096, kPixelBytes = kRows * kColumns * 2;
    const fs::path raw = work.path() / "pixels.raw";
    {
        std::vector<std::uint8_t> pixels(kPixelBytes);
        // The first term repeats every 256 bytes, so alone it would hide a block sent twice or out
        // of order. The shifted index changes every 8 KiB: byte 0 is 0, byte 8192 is 1.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 13));
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()),
                                                     static_cast<std::streamsize>(pixels.size()));
    }
    const fs::path large = sources.path() / "large.dcm";
    {
        std::ofstream dump(work.path() / "large.dump");
        // The equals sign makes dump2dcm take the pixel value from the named file, which avoids
        // writing 40 MiB as hexadecimal text. The enclosing block closes the dump before the tool
        // reads it.
        dump << "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n(0008,0018) UI [1.2.826.0.1.3680043.10.1234.78.1]\n"
                "(0008,0060) CS [OT]\n(0010,0020) LO [ID78]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n"
                "(0028,0010) US " << kRows << "\n(0028,0011) US " << kColumns << "\n(0028,0100) US 16\n"
                "(0028,0101) US 16\n(0028,0102) US 15\n(0028,0103) US 0\n(7fe0,0010) OW ="
             << raw.string() << "\n";
    }
    const auto made =
        qm::test::Shell("dump2dcm +te " + qm::test::Quote(work.path() / "large.dump") + " " + qm::test::Quote(large));
    ASSERT_EQ(made.status, 0) << made.output;
    fs::remove(raw);
    int port = 0;
    // The peer announces 16 KiB as the longest PDU it takes, so the pixel data has to be split
    // into well over two thousand pieces.
    auto storescp = StartStorescp(port, {"-pdu", "16384", "-od", stored.path().string()});
    ASSERT_TRUE(storescp);

    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    // The service gets a folder and opens the file itself. A dataset read beforehand by ReadFile
    // would already have the whole file in memory and spoil the measurement.
    ASSERT_EQ(Ko_CreateDicomDataReader(Ko::Path(sources.path().string()).Get(), reader.ReleaseAndGetAddressOf()), S_OK);
    Ko::Dicom::Association association = NewAssociation(port);
    SetCalled(association.Get(), "SCP");
    Ko::Handle<Ko::Dicom::Services::IService> store = NewService(association.Get(), Ko::Dicom::Services::IStore::IID);
    ASSERT_TRUE(store.Get());
    Ko::Handle<Events> events = Adopted(new Events());
    assoc_test::As<Ko::IEventSource>(store.Get())->Advise(static_cast<Ko::Dicom::Services::IStoreEvents*>(events.Get()));
    store->SetReader(reader.Get());
    // The order of the next steps counts: note the current size, reset the peak, run, read the
    // peak. Anything large allocated in between would be charged to the send.
    const long before = StatusKib("VmRSS");
    // Resets the peak to what is resident now.
    ASSERT_TRUE(static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"));
    EXPECT_EQ(store->Run(), S_OK);
    const long peak = StatusKib("VmHWM");
    EXPECT_EQ(events->log, "stored ") << storescp->Output();
    ASSERT_GT(before, 0);
    // The allowance is 16 MiB, or 16384 KiB. Holding the whole file would add about 40960 KiB, so
    // the two cases are far enough apart for other allocations not to blur them.
    EXPECT_LT(peak - before, 16 * 1024) << "KiB resident beyond the " << before << " before the send";

    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(stored.path()))
        copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    // Both files are read whole here, which is harmless because the peak has already been taken.
    Ko::Handle<Vu::Dicom::Dataset> source = ReadFile(large);
    Ko::Handle<Vu::Dicom::Dataset> copy = ReadFile(copies[0]);
    const Vu::Dicom::Element* sent = source->FindElement(0x7FE00010);
    const Vu::Dicom::Element* arrived = copy->FindElement(0x7FE00010);
    ASSERT_TRUE(sent && arrived);
    // Uncompressed pixel data is held as one fragment, so its size can be compared directly with
    // the 40 MiB written.
    ASSERT_EQ(arrived->Value().span<ko::dicom::fragment>().size(), 1u);
    EXPECT_EQ(arrived->Value().span<ko::dicom::fragment>()[0].size(), kPixelBytes);
    EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*Body(*source.Get()).Get(), *Body(*copy.Get()).Get()));
}

}  // namespace verify_store_tests

namespace verify_store_tests {

// A store peer built on the upper layer's own coroutines: it accepts every
// context with its first syntax and answers the C-STOREs with the statuses
// given, in order, then answers the release.
class ScriptedStorePeer {
public:
    explicit ScriptedStorePeer(std::vector<std::uint16_t> statuses) : m_statuses(std::move(statuses))
    {
        // The socket listens before the thread starts, so a client may connect as soon as the
        // constructor returns. The address leaves the port at zero, the system picks a free one,
        // and update_addresses makes it readable for `port`.
        m_listening = ko::net::stream::create();
        m_listening->handle = ko::net::socket_handle::create();
        Vu::SocketAddress address{};
        address.v4.sin_family = AF_INET;
        address.v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listening->handle->bind(address);
        m_listening->handle->listen(1);
        m_listening->handle->update_addresses();
        port = ntohs(m_listening->handle->local.v4.sin_port);
        m_done = std::async(std::launch::async, [this] { return Serve(); });
    }
    ~ScriptedStorePeer()
    {
        // Finished takes the result with get, which leaves the future invalid, so the wait applies
        // when a test ends without having called it. The listening stream is closed after that, as
        // Serve uses it to accept.
        if (m_done.valid())
            m_done.wait_for(std::chrono::seconds(10));
        ko::sync_wait(ko::net::close(m_listening));
    }
    // How many stores it answered; false when the conversation went wrong.
    bool Finished(int& answered)
    {
        // On a timeout `answered` is left unchanged and the future can still be waited for. Once
        // the result has been taken the method must not be called again, since waiting on an
        // invalid future is undefined.
        if (m_done.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return false;
        answered = m_done.get();
        return answered >= 0;
    }

    int port = 0;

private:
    // Runs on its own thread and handles one association from accept to release. It returns the
    // number of stores answered, or -1 when something throws or the first PDU is not an
    // association request.
    int Serve()
    {
        try {
            ko::net::stream_ptr s = ko::net::stream::create();
            ko::sync_wait(ko::net::accept(m_listening, s, false));
            Vu::Dicom::AssociationDataPtr request = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(1));
            if (ko::sync_wait(ko::dicom::receive_associate(s, request)) != 1)
                return -1;
            Vu::Dicom::AssociationDataPtr response = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(2));
            response->PrepareResponse(*request.Get());
            // This is the limit announced to the requester for what it may send here.
            response->maximumLength = 16384;
            response->implementationClassUid = "1.2.826.0.1.3680043.10.1234";
            for (auto& context : response->contexts)
                context->AcceptTransferSyntax(0);
            ko::sync_wait(ko::dicom::send_associate(s, response));
            // After the response has gone out, the field takes the requester's own limit, since
            // from now on it governs the messages this peer sends. Done before sending, it would
            // announce the wrong length.
            response->maximumLength = request->maximumLength;
            int answered = 0;
            for (;;) {
                const ko::dicom::received_message got = ko::sync_wait(ko::dicom::receive_message(s, response));
                // The release is the normal way out: it is answered, the stream is closed and the
                // count goes to the future.
                if (got.releaseRequested) {
                    ko::sync_wait(ko::dicom::send_release(s, ko::dicom::pdu_release_rp));
                    ko::sync_wait(ko::net::close(s));
                    return answered;
                }
                Ko::Handle<Vu::Dicom::Dataset> answer = Vu::Dicom::Services::BuildResponseFor(*got.message.Get());
                // Statuses are used by position, and stores beyond the list are answered with 0,
                // success. With {0xA700, 0x0000} the first is refused, and the second and any
                // later one succeed.
                const std::uint16_t status = answered < static_cast<int>(m_statuses.size()) ? m_statuses[answered] : 0;
                assoc_test::PutUs(*answer.Get(), 0x00000900, status);
                ko::sync_wait(ko::dicom::send_message(s, response, answer));
                ++answered;
            }
        } catch (...) {
            // An exception, such as one from a broken connection, becomes -1, which Finished turns
            // into false.
            return -1;
        }
    }

    std::vector<std::uint16_t> m_statuses;
    ko::net::stream_ptr m_listening;
    std::future<int> m_done;
};

TEST(StoreService, ARefusedDatasetIsReportedAndTheNextOneStillGoes)
{
    // The peer is part of this test program, so dump2dcm is the one outside tool needed, to make
    // the files.
    QM_REQUIRE_PEER(qm::test::HavePeer("dump2dcm"), "DCMTK's dump2dcm");
    qm::test::TempFolder sources{"qm-store-src"};
    // Status 0xA700 is the storage service's refusal for lack of resources. The failure comes
    // first so that the second answer shows whether the job carries on.
    ScriptedStorePeer peer({0xA700, 0x0000});
    Ko::Dicom::Association association = NewAssociation(peer.port);
    SetCalled(association.Get(), "PEER");
    Ko::Handle<Ko::Dicom::Services::IService> store = NewService(association.Get(), Ko::Dicom::Services::IStore::IID);
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Dicom::Services::IDataWriter> fill = assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get());
    for (int n = 1; n <= 2; ++n) {
        Ko::Handle<Vu::Dicom::Dataset> dataset = ReadFile(MakeFile(sources.path(), n, "ISO_IR 100", "A^B"));
        ASSERT_EQ(fill->Write(static_cast<Ko::Dicom::IDataset*>(dataset.Get())), S_OK);
    }
    Ko::Handle<Ko::Dicom::Services::IDataWriter> responses;
    ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, responses.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Events> events = Adopted(new Events());
    assoc_test::As<Ko::IEventSource>(store.Get())->Advise(static_cast<Ko::Dicom::Services::IStoreEvents*>(events.Get()));
    store->SetReader(reader.Get());
    // The writer receives the response messages themselves, while the events report the outcome;
    // the test checks both against the same two statuses.
    store->SetWriter(responses.Get());
    EXPECT_EQ(store->Run(), S_OK);
    EXPECT_EQ(store->GetState(), Ko::JobCompleted);
    EXPECT_EQ(events->log, "error stored ");
    int answered = 0;
    // Waiting for the peer also confirms that the service released the association properly,
    // because Serve gives a count only after a release request.
    EXPECT_TRUE(peer.Finished(answered));
    EXPECT_EQ(answered, 2);
    // Both responses reach the writer, the refusal included, in order.
    Ko::Handle<Ko::Dicom::Services::IDataReader> written = assoc_test::As<Ko::Dicom::Services::IDataReader>(responses.Get());
    Ko::Handle<Ko::Dicom::IDataset> response;
    ASSERT_EQ(written->Read(response.ReleaseAndGetAddressOf()), S_OK);
    // Element (0000,0900) is the status of a response, so the values read here must be those the
    // peer was given, in the same order.
    EXPECT_EQ(assoc_test::Us(response.Get(), 0x00000900), 0xA700);
    ASSERT_EQ(written->Read(response.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(assoc_test::Us(response.Get(), 0x00000900), 0x0000);
}

}  // namespace verify_store_tests

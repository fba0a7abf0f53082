// The association's I/O coroutines against DCMTK on 127.0.0.1: as requester
// to storescp (C-ECHO, C-STORE, release), as acceptor of storescu.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Ko/Certificate.h"
#include "Ko/Credentials.h"
#include "a_abort.h"
#include "credentials.h"
#include "association_io.h"
#include "kodicom/dataset_reader.h"
#include "kodicom/errors.h"
#include "kodicom/vr.h"
#include "raw_pdu_socket.h"
#include "test_pki.h"
#include "testsupport/dump_to_dicom.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "waiting_thread.h"

namespace association_io_tests {

namespace fs = std::filesystem;
using Vu::Dicom::Adopt;
using Vu::Dicom::AssociationData;
using Vu::Dicom::AssociationDataPtr;
using DatasetPtr = Ko::Handle<Vu::Dicom::Dataset>;

// Implicit VR Little Endian sends elements without their VR, which is why the acceptor test
// compares a private element apart for this syntax.
constexpr const char* kImplicit = "1.2.840.10008.1.2";
constexpr const char* kExplicit = "1.2.840.10008.1.2.1";
constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
constexpr const char* kWorklistFind = "1.2.840.10008.5.1.4.31";

Vu::SocketAddress Loopback(int port)
{
    Vu::SocketAddress address{};
    address.v4.sin_family = AF_INET;
    address.v4.sin_port = htons(static_cast<uint16_t>(port));
    address.v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Owns a directory for the length of a test and removes it with its contents. The process id keeps
// parallel runs apart and the counter keeps folders of one run apart, as in dul-4711-0 and
// dul-4711-1. The tests declare it before the listener that writes into it, so it is destroyed
// after that.
class TempFolder {
public:
    TempFolder() : m_path(fs::temp_directory_path() / ("dul-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++)))
    {
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    static inline int s_next = 0;
    fs::path m_path;
};

// Takes the whole file into memory and parses it from there. A file that cannot be opened yields
// no bytes, so read_dataset is given a length of 0.
DatasetPtr ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ko::dicom::read_dataset({bytes.data(), bytes.size()});
}

// The dataset without its meta group.
DatasetPtr Body(const Vu::Dicom::Dataset& dataset)
{
    // Works on a copy so that the caller's dataset keeps its meta group; the same source is read
    // again for its UIDs.
    DatasetPtr copy = Vu::Dicom::Dataset::Copy(dataset);
    // The group is asked for again after each Take, so no list is walked while its elements are
    // being removed.
    while (!copy->GetGroup(0x0002).empty())
        copy->Take(copy->GetGroup(0x0002).front()->Tag());
    return copy;
}

// Returns the first value without its padding, or an empty string if the element is missing or has
// no value. DICOM pads values to an even length, UIDs with a NUL and other text with a space: the
// 17 characters of 1.2.840.10008.1.1 travel as 18 bytes and must still compare equal to the
// literal.
std::string FirstText(const Vu::Dicom::Dataset& dataset, std::uint32_t tag)
{
    const Vu::Dicom::Element* element = dataset.FindElement(tag);
    if (!element || element->Value().span<std::string>().empty())
        return {};
    std::string text = element->Value().span<std::string>()[0];
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}

void PutText(Vu::Dicom::Dataset& dataset, std::uint32_t tag, std::uint16_t vr, const std::string& text)
{
    ko::dicom::element_value value(ko::dicom::value_type::text);
    value.append_text(text);
    dataset.Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
}

// Fixes the VR at US, which is right for the command fields written with it: command, message ids,
// priority, data set type and status.
void PutUs(Vu::Dicom::Dataset& dataset, std::uint32_t tag, std::uint16_t number)
{
    Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, ko::dicom::vr::US);
    element->Value().append_numbers(std::span<const std::uint16_t>(&number, 1));
    dataset.Put(std::move(element));
}

// A dump2dcm file: secondary capture with text in the character set given.
fs::path MakeFile(const fs::path& folder, const std::string& name, const std::string& charset,
                  const std::string& patient, std::size_t blobBytes)
{
    // The instance UID ends in the blob size and the length of the name: latin1 without a blob
    // ends in .0.6, utf8 in .0.4, and big with 100000 bytes in .100000.3. Files used together must
    // differ in one of the two, because ExpectStoredCopies finds copies by this UID. The other
    // elements mix text, numbers, several values and a nested sequence of undefined length.
    std::string dump = "(0008,0005) CS [" + charset + "]\n"
                       "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n"
                       "(0008,0018) UI [1.2.826.0.1.3680043.10.1234." + std::to_string(blobBytes) + "." +
                       std::to_string(name.size()) + "]\n"
                       "(0008,0020) DA [20261217]\n(0008,0030) TM [112233.5]\n(0008,0060) CS [OT]\n"
                       "(0008,1030) LO [" + patient + " study]\n"
                       "(0010,0010) PN [" + patient + "]\n(0010,1010) AS [042Y]\n(0018,0050) DS [0.5\\1.25]\n"
                       "(0020,0013) IS [7]\n(0020,4000) LT [" + patient + " line]\n(0028,0030) DS [0.1\\0.1]\n"
                       "(0018,1310) US 1\\2\\3\\4\n(0018,6011) SQ (Sequence with undefined length #=1)\n"
                       "  (fffe,e000) na (Item with undefined length #=1)\n    (0018,6012) US 1\n"
                       "  (fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n"
                       "(0028,9001) UL 12345\n(0028,0106) SS -3\n(0040,9224) FD 2.5\n(0040,9225) FL 1.5\n";
    // The private creator at (0009,0010) reserves the block that (0009,1001) lies in, so the two
    // are written together. A size of 0 leaves out the private group altogether.
    if (blobBytes) {
        dump += "(0009,0010) LO [KOTEST]\n(0009,1001) OB ";
        for (std::size_t i = 0; i < blobBytes; ++i) {
            static const char hex[] = "0123456789abcdef";
            if (i)
                dump += '\\';
            // Byte i is the low eight bits of i * 7, written as two hex digits. For i = 5 that is
            // 35, or 23 in hex; for i = 37 it is 259, cut down to 03.
            dump += hex[(i * 7 >> 4) & 15];
            dump += hex[(i * 7) & 15];
        }
        dump += '\n';
    }
    const fs::path file = folder / (name + ".dcm");
    // The longest line has to be raised for the blob, which stands on one line: 100000 bytes take
    // 200000 digits and 99999 backslashes. The file is written in Explicit VR Little Endian.
    const auto made = qm::test::DumpToDicom(dump, {"+l", "1000000", "+te"}, file);
    // EXPECT and not ASSERT, which needs a function returning void. The path is returned even when
    // dump2dcm failed, so later steps may fail as well.
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return file;
}

// Puts the command group and the file's data into one dataset, which send_message takes as a
// whole. The command is C-STORE-RQ (0x0001) with medium priority; a data set type other than
// 0x0101 says that data follows. The SOP class and instance UIDs are taken from the file, so
// command and data agree. The file's own dataset is left as it was.
DatasetPtr StoreRequest(const Vu::Dicom::Dataset& file, std::uint16_t messageId)
{
    DatasetPtr message = Body(file);
    PutText(*message.Get(), 0x00000002, ko::dicom::vr::UI, FirstText(file, 0x00080016));
    PutUs(*message.Get(), 0x00000100, 0x0001);
    PutUs(*message.Get(), 0x00000110, messageId);
    PutUs(*message.Get(), 0x00000700, 0);
    PutUs(*message.Get(), 0x00000800, 0x0000);
    PutText(*message.Get(), 0x00001000, ko::dicom::vr::UI, FirstText(file, 0x00080018));
    return message;
}

// The same kind of name in Latin-1 and in UTF-8, and a blob that needs at least 25 PDUs at the
// peer's 4096 bytes. A hex escape in a literal runs on as long as hex digits follow; in these
// names the next character is not one, and a changed name has to keep to that.
std::vector<fs::path> RequesterFiles(const fs::path& folder)
{
    return {
        MakeFile(folder, "latin1", "ISO_IR 100", "M\xE9ller^J\xF6rg", 0),
        MakeFile(folder, "utf8", "ISO_IR 192", "M\xC3\xBCller^\xC3\x89lodie", 0),
        MakeFile(folder, "big", "ISO_IR 192", "Big^Blob", 100000),
    };
}

// Over a stream already set up (plain, or with TLS credentials): connect,
// request, C-ECHO, C-STORE every file, release.
void EchoStoreAndRelease(ko::net::stream_ptr s, int port, const std::vector<fs::path>& files)
{
    ko::sync_wait(ko::net::connect(s, Loopback(port)));
    AssociationDataPtr parameters = Adopt(AssociationData::Create(1));
    parameters->calledAeTitle = "STORESCP";
    parameters->callingAeTitle = "KOTEST";
    parameters->maximumLength = 16384;
    parameters->implementationClassUid = "1.2.826.0.1.3680043.10.1234";
    parameters->implementationVersionName = "KOLIB";
    // Presentation context ids must be odd, so they go 1, 3. The list itself counts from 0:
    // contexts[1] below is the one with id 3, secondary capture.
    std::uint8_t id = 1;
    for (const char* abstract : {"1.2.840.10008.1.1", kSecondaryCapture}) {
        auto& context = parameters->ResetContext(id);
        context.abstractSyntax = abstract;
        context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kExplicit));
        context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kImplicit));
        id += 2;
    }
    ko::sync_wait(ko::dicom::send_associate(s, parameters));
    // The result is the type of the PDU that came: 2 is the acceptance, 3 would be a rejection.
    // The answer is read into the same parameters, which from then on describe the agreed
    // association and are passed to each send and receive.
    ASSERT_EQ(ko::sync_wait(ko::dicom::receive_associate(s, parameters)), 2);
    EXPECT_EQ(parameters->maximumLength, 4096u);  // the peer's from now on
    ASSERT_NE(parameters->contexts[1]->Accepted(), nullptr);

    DatasetPtr echo = Vu::Dicom::Dataset::Create();
    PutText(*echo.Get(), 0x00000002, ko::dicom::vr::UI, "1.2.840.10008.1.1");
    PutUs(*echo.Get(), 0x00000100, 0x0030);
    PutUs(*echo.Get(), 0x00000110, 1);
    // 0x0101 means that no data set follows the command, as is right for an echo.
    PutUs(*echo.Get(), 0x00000800, 0x0101);
    ko::sync_wait(ko::dicom::send_message(s, parameters, echo));
    const ko::dicom::received_message echoed = ko::sync_wait(ko::dicom::receive_message(s, parameters));
    // A response carries its request's command with the top bit set: 0x0030 becomes 0x8030, and
    // the store's 0x0001 becomes 0x8001 below.
    EXPECT_EQ(echoed.commandField, 0x8030);
    EXPECT_EQ(echoed.status, 0);

    // Goes on from the echo's id of 1, so no two messages on this association share an id.
    std::uint16_t messageId = 2;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        DatasetPtr source = ReadFile(file);
        ko::sync_wait(ko::dicom::send_message(s, parameters, StoreRequest(*source.Get(), messageId++)));
        const ko::dicom::received_message answer = ko::sync_wait(ko::dicom::receive_message(s, parameters));
        EXPECT_EQ(answer.commandField, 0x8001);
        EXPECT_EQ(answer.status, 0);
    }
    ko::sync_wait(ko::dicom::send_release(s, ko::dicom::pdu_release_rq));
    // 6 is the type of the release response. The stream is shut down only after it has come, so
    // the association ends in order and not by a lost connection.
    EXPECT_EQ(ko::sync_wait(ko::dicom::receive_release(s)), 6);
    ko::sync_wait(ko::net::shutdown(s));
}

// Every stored file holds what its source held.
void ExpectStoredCopies(const std::vector<fs::path>& files, const fs::path& stored)
{
    // Keyed by instance UID because the names storescp gives its files are its own. Two files with
    // one UID would fall together here, which the comparison of sizes then shows.
    std::map<std::string, DatasetPtr> copies;
    for (const auto& entry : fs::directory_iterator(stored)) {
        DatasetPtr copy = ReadFile(entry.path());
        copies[FirstText(*copy.Get(), 0x00080018)] = copy;
    }
    ASSERT_EQ(copies.size(), files.size());
    for (const fs::path& file : files) {
        DatasetPtr source = ReadFile(file);
        const auto copy = copies.find(FirstText(*source.Get(), 0x00080018));
        ASSERT_NE(copy, copies.end()) << file;
        // Both sides lose their meta group first, since the receiver writes one of its own; what
        // is compared is the data that travelled.
        EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*Body(*source.Get()).Get(), *Body(*copy->second.Get()).Get()))
            << file;
    }
}

TEST(AssociationIo, RequesterEchoesStoresAndReleasesWithStorescp)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("dump2dcm"), "DCMTK's storescp and dump2dcm");
    TempFolder sources;
    TempFolder stored;
    const std::vector<fs::path> files = RequesterFiles(sources.path());
    int port = 0;
    auto storescp = dicom_test::StartListener(
        [&](int p) {
            // The 4096 given here is the maximum length that EchoStoreAndRelease expects to read
            // from the answer, so the two have to be changed together. The TLS test gives the same
            // value for the same reason.
            return std::vector<std::string>{"storescp", "-aet", "STORESCP", "-pdu", "4096", "-od",
                                            stored.path().string(), std::to_string(p)};
        },
        port);
    ASSERT_TRUE(storescp);
    ko::net::stream_ptr s = ko::net::stream::create();
    s->handle = ko::net::socket_handle::create();
    EchoStoreAndRelease(s, port, files);
    ExpectStoredCopies(files, stored.path());
}

// The same conversation inside TLS: storescp holds a certificate of the test
// CA, which the library's own store trusts; the stream checks it for
// "localhost".
TEST(AssociationIo, RequesterStoresOverTlsToStorescp)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("dump2dcm") && qm::test::HavePeer("openssl"),
                    "DCMTK's storescp and dump2dcm, openssl");
    // Takes the variables' values before they are overwritten. It is declared before the folder
    // and is therefore destroyed after it.
    qm::test::SavedEnvironment saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    qm::test::TempFolder root{"qm-dul-tls"};
    // Has to come before the certificate store is opened below, so that the test CA is meant for
    // this folder and not for the user's own data.
    setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
    setenv("XDG_DATA_HOME", root.path().c_str(), 1);
    ko_net_test::TestPki pki;
    {
        // Copies the CA certificate from its file into the library's store and saves it. The
        // handles are given up at the end of the block, before any TLS connection is made.
        Ko::CertificateStore own;
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
        Ko::CertificateStore ca;
        ko_net_test::Text caPath(pki.Path("ca.crt"));
        ASSERT_EQ(Ko_OpenCertStore(caPath, Ko::CertificateStoreFile, ca.ReleaseAndGetAddressOf()), S_OK);
        Ko::Certificate c;
        ASSERT_EQ(ca->First(c.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
        ASSERT_EQ(own->Save(), S_OK);
    }
    TempFolder sources;
    TempFolder stored;
    const std::vector<fs::path> files = RequesterFiles(sources.path());
    int port = 0;
    auto storescp = dicom_test::StartListener(
        [&](int p) {
            // The option -ic keeps storescp from checking a client certificate: here the server
            // alone proves who it is.
            return std::vector<std::string>{"storescp", "+tls", pki.Path("server.key"), pki.Path("server.crt"),
                                            "-ic", "-aet", "STORESCP", "-pdu", "4096", "-od",
                                            stored.path().string(), std::to_string(p)};
        },
        port);
    ASSERT_TRUE(storescp);
    Ko::Credentials made;
    ko_net_test::Text target("localhost");
    ASSERT_EQ(Ko_CreateSslCredentials(target, nullptr, made.ReleaseAndGetAddressOf()), S_OK);
    HRESULT result = S_OK;
    Ko::Handle<Vu::Credentials> credentials = Vu::Credentials::From(made.Get(), result);
    ASSERT_EQ(result, S_OK);
    ko::net::stream_ptr s = ko::net::stream::create();
    s->handle = ko::net::socket_handle::create();
    // Must be set before EchoStoreAndRelease connects the stream. The cast relies on the
    // credentials having been made by Ko_CreateSslCredentials just above. They are declared before
    // the stream and outlive it.
    s->tls.credentials = static_cast<Vu::SslCredentials*>(credentials.Get())->Handle();
    EchoStoreAndRelease(s, port, files);
    ExpectStoredCopies(files, stored.path());
}

TEST(AssociationIo, AcceptorReceivesWhatStorescuSends)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescu") && qm::test::HavePeer("dcmconv") && qm::test::HavePeer("img2dcm") &&
                        qm::test::HavePeer("dcmcjpeg") && qm::test::HavePeer("dcmcjpls") && qm::test::HavePeer("convert"),
                    "DCMTK's storescu, dcmconv, img2dcm, dcmcjpeg and dcmcjpls, ImageMagick");
    TempFolder sources;
    // The blob is there for its private element (0009,1001), which the comparison for Implicit VR
    // takes out of both datasets.
    const fs::path original = MakeFile(sources.path(), "source", "ISO_IR 192", "Acc^Eptor", 3000);
    std::vector<std::pair<fs::path, std::string>> files;
    // The three uncompressed syntaxes: implicit little endian, explicit little endian and explicit
    // big endian. Each file is kept with the UID it is expected to arrive in.
    for (const auto& [option, uid] : {std::pair{"+ti", kImplicit}, {"+te", kExplicit}, {"+tb", "1.2.840.10008.1.2.2"}}) {
        const fs::path converted = sources.path() / (std::string("conv") + option + ".dcm");
        const auto made = qm::test::RunCommand({"dcmconv", option, original.string(), converted.string()});
        ASSERT_EQ(made.exitCode, 0) << made.output;
        files.emplace_back(converted, uid);
    }
    // Compressed pixel data: a JPEG wrapped by img2dcm, its pixels decoded
    // and compressed again by dcmcjpeg (lossless) and dcmcjpls; storescu
    // proposes each file's own syntax.
    const fs::path jpeg = sources.path() / "picture.jpg";
    const auto drawn = qm::test::RunCommand({"convert", "-size", "96x64", "gradient:black-white", "-colorspace", "Gray",
                                             "-type", "Grayscale", jpeg.string()});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
    const fs::path wrapped = sources.path() / "img2dcm.dcm";
    const fs::path plain = sources.path() / "plain.dcm";
    // The order matters, as each command reads what an earlier one wrote: the JPEG is wrapped, the
    // wrapped file decoded to plain.dcm, and that one compressed in two ways. The plain file is
    // just a step between and is not sent.
    const std::vector<std::vector<std::string>> makers = {
        {"img2dcm", jpeg.string(), wrapped.string()},
        {"dcmdjpeg", wrapped.string(), plain.string()},
        {"dcmcjpeg", plain.string(), (sources.path() / "dcmcjpeg.dcm").string()},
        {"dcmcjpls", plain.string(), (sources.path() / "dcmcjpls.dcm").string()},
    };
    for (const auto& command : makers) {
        const auto made = qm::test::RunCommand(command);
        ASSERT_EQ(made.exitCode, 0) << command[0] << ": " << made.output;
    }
    for (const fs::path& compressed : {wrapped, sources.path() / "dcmcjpeg.dcm", sources.path() / "dcmcjpls.dcm"}) {
        // Read from the file's meta group and not assumed from the tool's name. The check for an
        // encapsulated syntax makes sure that compressed data is really what gets sent.
        const std::string syntax = FirstText(*ReadFile(compressed).Get(), 0x00020010);
        const ko::dicom::transfer_syntax* known = ko::dicom::find_transfer_syntax(syntax);
        ASSERT_TRUE(known && known->is_encapsulated()) << syntax;
        files.emplace_back(compressed, syntax);
    }
    for (const auto& [file, syntax] : files) {
        SCOPED_TRACE(file.string());
        ko::net::stream_ptr listening = ko::net::stream::create();
        listening->handle = ko::net::socket_handle::create();
        listening->handle->bind(Loopback(0));
        // Listening starts before storescu is run, so its connection is queued even if it arrives
        // before the accept below. The addresses are updated after the bind, for the port is known
        // only then.
        listening->handle->listen(4);
        listening->handle->update_addresses();
        const int port = ntohs(listening->handle->local.v4.sin_port);
        // storescu proposes a compressed file's syntax only when told to.
        const std::string propose = syntax == "1.2.840.10008.1.2.4.50"   ? "-xy"
                                    : syntax == "1.2.840.10008.1.2.4.70" ? "-xs"
                                    : syntax == "1.2.840.10008.1.2.4.80" ? "-xt"
                                                                         : "";
        // Runs beside the test because storescu waits for the answers given below. The file and
        // the option are copied into the task, and the command has a limit of 30 seconds, so get()
        // does not wait without end.
        auto storescu = std::async(std::launch::async, [port, file = file, propose] {
            std::vector<std::string> command{"storescu", "-aet", "SCU", "-aec", "KO"};
            if (!propose.empty())
                command.push_back(propose);
            for (const std::string& rest : {std::string("127.0.0.1"), std::to_string(port), file.string()})
                command.push_back(rest);
            return qm::test::RunCommand(command, {}, std::chrono::seconds(30));
        });
        ko::net::stream_ptr s = ko::net::stream::create();
        ko::sync_wait(ko::net::accept(listening, s, false));
        AssociationDataPtr request = Adopt(AssociationData::Create(1));
        ASSERT_EQ(ko::sync_wait(ko::dicom::receive_associate(s, request)), 1);
        EXPECT_EQ(request->callingAeTitle, "SCU");
        AssociationDataPtr response = Adopt(AssociationData::Create(2));
        // Takes over the proposed contexts, so it has to come before the loop that accepts or
        // rejects each of them.
        response->PrepareResponse(*request.Get());
        response->maximumLength = 16384;
        response->implementationClassUid = "1.2.826.0.1.3680043.10.1234";
        for (auto& context : response->contexts) {
            const auto& list = context->transferSyntaxes;
            // The size of the list stands for not found. A context that offers the file's own
            // syntax is accepted with it: with the match at index 1 of three, chosen is 1. Any
            // other context is rejected with reason 4, transfer syntaxes not supported, so
            // storescu is left no other syntax to send the file in.
            std::size_t chosen = list.size();
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i]->uid == std::string(syntax))
                    chosen = i;
            if (chosen < list.size())
                context->AcceptTransferSyntax(static_cast<UINT>(chosen));
            else
                context->RejectWithReason(4);
        }
        // Sent while maximumLength is still our own 16384, the limit announced to storescu. Taking
        // over the peer's value earlier would announce the wrong one.
        ko::sync_wait(ko::dicom::send_associate(s, response));
        // The peer's maximum length governs what we send.
        response->maximumLength = request->maximumLength;

        ko::dicom::received_message store;
        // Caught here to name the file and the error's category. FAIL leaves the test at once; the
        // future's destructor still waits for storescu to end.
        try {
            store = ko::sync_wait(ko::dicom::receive_message(s, response));
        } catch (const std::system_error& e) {
            FAIL() << e.code().category().name() << " " << e.code().value() << " receiving " << file;
        }
        ASSERT_FALSE(store.releaseRequested);
        EXPECT_EQ(store.commandField, 0x0001);
        DatasetPtr expected = Body(*ReadFile(file).Get());
        // The received message carries its transfer syntax at (0002,0010), while Body has taken
        // the whole meta group out of the file's dataset. This one element is put back, with the
        // syntax that was accepted, and the command group is taken out of the received side, so
        // that the two can be compared.
        PutText(*expected.Get(), 0x00020010, ko::dicom::vr::UI, syntax);
        DatasetPtr got = Vu::Dicom::Dataset::Copy(*store.message.Get());
        while (!got->GetGroup(0x0000).empty())
            got->Take(got->GetGroup(0x0000).front()->Tag());
        if (syntax == std::string(kImplicit)) {
            // Without VRs the file reader calls a private element UN, the
            // message reader OB: the bytes must agree, the VR cannot.
            Ko::Handle<Vu::Dicom::Element> a = expected->Take(0x00091001);
            Ko::Handle<Vu::Dicom::Element> b = got->Take(0x00091001);
            ASSERT_TRUE(a.Get() && b.Get());
            const std::uint8_t* bytesA = nullptr;
            const std::uint8_t* bytesB = nullptr;
            std::size_t lengthA = 0, lengthB = 0;
            ASSERT_TRUE(a->Value().number_bytes(1, bytesA, lengthA));
            ASSERT_TRUE(b->Value().number_bytes(1, bytesB, lengthB));
            EXPECT_EQ(std::vector<std::uint8_t>(bytesA, bytesA + lengthA), std::vector<std::uint8_t>(bytesB, bytesB + lengthB));
        }
        EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*expected.Get(), *got.Get()));

        DatasetPtr answer = Vu::Dicom::Dataset::Create();
        PutText(*answer.Get(), 0x00000002, ko::dicom::vr::UI, FirstText(*store.message.Get(), 0x00000002));
        PutUs(*answer.Get(), 0x00000100, 0x8001);
        // The id of the message answered is fixed at 1, as storescu sends a single store on each
        // association.
        PutUs(*answer.Get(), 0x00000120, 1);
        PutUs(*answer.Get(), 0x00000800, 0x0101);
        PutUs(*answer.Get(), 0x00000900, 0);
        PutText(*answer.Get(), 0x00001000, ko::dicom::vr::UI, FirstText(*store.message.Get(), 0x00001000));
        ko::sync_wait(ko::dicom::send_message(s, response, answer));

        // After its one file storescu asks for the release, which receive_message reports by a
        // flag and not by a message. It has to be answered before storescu.get(), because storescu
        // waits for the answer before it exits.
        const ko::dicom::received_message release = ko::sync_wait(ko::dicom::receive_message(s, response));
        EXPECT_TRUE(release.releaseRequested);
        ko::sync_wait(ko::dicom::send_release(s, ko::dicom::pdu_release_rp));
        const auto ended = storescu.get();
        EXPECT_EQ(ended.exitCode, 0) << ended.output;
        ko::sync_wait(ko::net::close(s));
        ko::sync_wait(ko::net::close(listening));
    }
}

TEST(AssociationIo, AbortDuringStoreEndsTheReceive)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("dump2dcm"), "DCMTK's storescp and dump2dcm");
    TempFolder sources;
    const fs::path file = MakeFile(sources.path(), "abort", "ISO_IR 192", "Ab^Ort", 0);
    int port = 0;
    auto storescp = dicom_test::StartListener(
        [](int p) { return std::vector<std::string>{"storescp", "--abort-during", "--ignore", std::to_string(p)}; },
        port);
    ASSERT_TRUE(storescp);
    ko::net::stream_ptr s = ko::net::stream::create();
    s->handle = ko::net::socket_handle::create();
    ko::sync_wait(ko::net::connect(s, Loopback(port)));
    AssociationDataPtr parameters = Adopt(AssociationData::Create(1));
    parameters->calledAeTitle = "ANY-SCP";
    parameters->callingAeTitle = "KOTEST";
    auto& context = parameters->ResetContext(1);
    context.abstractSyntax = kSecondaryCapture;
    context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kExplicit));
    ko::sync_wait(ko::dicom::send_associate(s, parameters));
    ASSERT_EQ(ko::sync_wait(ko::dicom::receive_associate(s, parameters)), 2);
    DatasetPtr source = ReadFile(file);
    ko::sync_wait(ko::dicom::send_message(s, parameters, StoreRequest(*source.Get(), 1)));
    // Stays empty if a message arrives after all, and holds the category and number if the
    // connection just broke. Both fail the check below, which wants an abort PDU and shows what
    // came instead.
    std::string outcome;
    try {
        ko::sync_wait(ko::dicom::receive_message(s, parameters));
    } catch (const ko::dicom::a_abort& e) {
        outcome = "abort " + std::to_string(e.source());
    } catch (const std::system_error& e) {
        outcome = e.code().category().name() + std::string(" ") + std::to_string(e.code().value());
    }
    EXPECT_EQ(outcome.rfind("abort", 0), 0u) << outcome;
    ko::sync_wait(ko::net::close(s));
}

// A C-FIND answer of the worklist model: pending with a match, or the final
// status without one.
DatasetPtr FindAnswer(std::uint16_t status, int match)
{
    // Match 0 is a real match, so the test is for 0 or more, and -1 stands for none. With a match
    // the message has a patient name and a data set type of 0x0000; without one it is the command
    // alone, marked 0x0101.
    DatasetPtr message = Vu::Dicom::Dataset::Create();
    PutText(*message.Get(), 0x00000002, ko::dicom::vr::UI, kWorklistFind);
    PutUs(*message.Get(), 0x00000100, 0x8020);
    PutUs(*message.Get(), 0x00000120, 1);
    PutUs(*message.Get(), 0x00000800, match >= 0 ? 0x0000 : 0x0101);
    PutUs(*message.Get(), 0x00000900, status);
    if (match >= 0)
        PutText(*message.Get(), 0x00100010, ko::dicom::vr::PN, "Match^" + std::to_string(match));
    return message;
}

// A server pushes its pending answers in small pieces; once the receiver has
// taken them in, the final status follows on its own and the server waits
// for the receiver's release request. The receiver takes its run of answers
// in together, yet the final status at once: a receive that held out for
// more bytes than the server sends would end by the run's limit instead.
TEST(AssociationIo, AFinalStatusAfterARunOfMatchesIsTakenAndAnswered)
{
    dicom_test::RawListener listener;
    ko::net::stream_ptr s = ko::net::stream::create();
    s->handle = ko::net::socket_handle::create();
    // The accept waits on another thread while this one runs the connect.
    auto accepting = std::async(std::launch::async, [&] { return listener.Accept(); });
    ko::net::run_here(ko::net::connect(s, Loopback(listener.port())));
    dicom_test::RawSocket server = accepting.get();
    // No association is negotiated here: the context is filled in by hand, with result 0 for
    // accepted, so that receive_message and encode_message find it agreed. The server side is a
    // bare socket that encodes with the same parameters.
    AssociationDataPtr parameters = Adopt(AssociationData::Create(1));
    parameters->maximumLength = 16384;
    auto& context = parameters->ResetContext(1);
    context.abstractSyntax = kWorklistFind;
    context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kExplicit));
    context.result = 0;

    constexpr int kMatches = 300;
    // All 300 answers are encoded beforehand into one run of bytes, so the pushing thread has
    // nothing to do but send, and the pieces can cut through PDUs at any place.
    dicom_test::Bytes run;
    for (int i = 0; i < kMatches; ++i) {
        ko::chunk_buffer buffer;
        ko::dicom::encode_message(buffer, *parameters.Get(), *FindAnswer(0xFF00, i).Get());
        const dicom_test::Bytes answer = dicom_test::Content(buffer);
        run.insert(run.end(), answer.begin(), answer.end());
    }
    ko::chunk_buffer finalBuffer;
    ko::dicom::encode_message(finalBuffer, *parameters.Get(), *FindAnswer(0x0000, -1).Get());
    const dicom_test::Bytes final = dicom_test::Content(finalBuffer);

    std::promise<void> taken;
    dicom_test::Bytes release;
    // The future is moved into the thread's closure; the rest is used by reference and outlives
    // the thread, which is joined below.
    std::thread pusher([&, runTaken = taken.get_future()] {
        // Pieces of 40 bytes, the last one shorter if the run does not divide evenly. MSG_NOSIGNAL
        // turns a closed connection into an error of the call, where otherwise a signal could end
        // the process.
        for (std::size_t at = 0; at < run.size(); at += 40)
            ::send(server.fd(), run.data() + at, std::min<std::size_t>(40, run.size() - at), MSG_NOSIGNAL);
        // Gives up after 10 seconds, so that the join below comes to an end even if the receiver
        // failed and never reported the run as taken.
        if (runTaken.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            return;
        // An exception that left the thread would end the process. Here it leaves release empty,
        // which the ASSERT at the end reports.
        try {
            server.Send(final);
            release = server.ReceivePdu();
        } catch (const std::runtime_error&) {
        }
    });
    std::vector<std::int32_t> statuses;
    bool timedOut = false;
    std::string failure;
    try {
        // The coroutine gets what it needs as parameters, which its frame keeps, and captures
        // nothing. Its references are to locals of the test, which run_here returns before
        // leaving. After 10 seconds the handle is cancelled and timedOut tells that from an
        // ordinary failure.
        ko::net::run_here(
            [](ko::net::stream_ptr stream, AssociationDataPtr p, std::vector<std::int32_t>& out,
               std::promise<void>& runTaken) -> ko::task<void> {
                for (int i = 0; i < kMatches; ++i)
                    out.push_back((co_await ko::dicom::receive_message(stream, p)).status);
                // Set only after the 300th answer, so the final status cannot already lie in a
                // buffer with the run. The next receive starts with nothing to read and must be
                // content with one short message.
                runTaken.set_value();
                out.push_back((co_await ko::dicom::receive_message(stream, p)).status);
                co_await ko::dicom::send_release(stream, ko::dicom::pdu_release_rq);
            }(s, parameters, statuses, taken),
            std::chrono::milliseconds(10000), [&] { s->handle->cancel(); }, timedOut);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The socket is closed before the join: if no release request was sent, the server may still
    // be waiting for a PDU, and the end of the connection wakes it. The join in turn comes before
    // release is read, as the thread writes it.
    ko::net::close_socket(*s);
    pusher.join();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(failure, "");
    std::vector<std::int32_t> expected(kMatches, 0xFF00);
    expected.push_back(0x0000);
    EXPECT_EQ(statuses, expected);
    ASSERT_FALSE(release.empty());
    // The first byte of a PDU is its type.
    EXPECT_EQ(release[0], ko::dicom::pdu_release_rq);
}

// Heap in use (arena blocks and mapped ones) at its highest over the sends.
class HeapAtSends final : public ko::net::socket_callbacks {
public:
    static std::size_t InUse()
    {
        // Large blocks are mapped on their own and are missing from uordblks; without hblkhd a 40
        // MiB copy would not show. The figures are for the whole process, so the test compares
        // them with a value taken just before.
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    }
    // Measured as each buffer has gone out, while the message is still being encoded; a reading
    // after send_message returned would miss memory that was held in between.
    void on_sent(ko::net::stream&, ko::io_buffer&) override { highest = std::max(highest, InUse()); }
    std::size_t highest = 0;
};

// A C-STORE of 40 MiB of pixel data beside 30,000 sequence items of short
// values (2.5 MB that are copied, not referred to): it goes out while it is
// encoded, so the sender never holds more than a few PDUs of it.
TEST(AssociationIo, ALargeMessageIsSentWithoutACopyOfItself)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    TempFolder stored;
    int port = 0;
    auto storescp = dicom_test::StartListener(
        [&](int p) {
            return std::vector<std::string>{"storescp", "-aet", "STORESCP", "-pdu", "16384", "-od",
                                            stored.path().string(), std::to_string(p)};
        },
        port);
    ASSERT_TRUE(storescp);

    DatasetPtr data = Vu::Dicom::Dataset::Create();
    PutText(*data.Get(), 0x00080016, ko::dicom::vr::UI, kSecondaryCapture);
    PutText(*data.Get(), 0x00080018, ko::dicom::vr::UI, "1.2.826.0.1.3680043.10.1234.77");
    PutText(*data.Get(), 0x00100010, ko::dicom::vr::PN, "Large^Message");
    ko::dicom::element_value items(ko::dicom::value_type::items);
    // Counting from 100000 keeps the last part at six digits, so each UID has 59 characters,
    // within DICOM's limit of 64, and is stored as 60 bytes. 30,000 of them are 1.8 MB before the
    // headers of elements and items.
    for (int i = 0; i < 30000; ++i) {
        DatasetPtr item = Vu::Dicom::Dataset::Create();
        PutText(*item.Get(), 0x0020000E, ko::dicom::vr::UI,
                "1.2.826.0.1.3680043.10.1234.5.6.7.8.9.10.11.12.13.14." + std::to_string(100000 + i));
        items.append_item(item);
    }
    data->Put(Vu::Dicom::Element::CreateWithValue(0x00081115, ko::dicom::vr::SQ, std::move(items)));
    std::vector<std::uint8_t> pixels(40u << 20);
    // A changing pattern, beginning 0, 1, 3, 4, 6, so that lost or shifted bytes show in the
    // comparison at the end.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 13 >> 3);
    ko::dicom::element_value pixelValue(ko::dicom::value_type::fragments);
    // Moved and not copied, so the test itself does not hold the pixels a second time.
    pixelValue.append_fragment(ko::dicom::fragment(std::move(pixels)));
    data->Put(Vu::Dicom::Element::CreateWithValue(0x7FE00010, ko::dicom::vr::OB, std::move(pixelValue)));

    ko::net::stream_ptr s = ko::net::stream::create();
    // Shared with the stream, so the test can still reset and read the highest value. It is set
    // before the connect and therefore sees the association request too.
    auto heap = std::make_shared<HeapAtSends>();
    s->callbacks = heap;
    ko::sync_wait(ko::net::connect(s, Loopback(port)));
    AssociationDataPtr parameters = Adopt(AssociationData::Create(1));
    parameters->calledAeTitle = "STORESCP";
    parameters->callingAeTitle = "KOTEST";
    parameters->maximumLength = 16384;
    parameters->implementationClassUid = "1.2.826.0.1.3680043.10.1234";
    auto& context = parameters->ResetContext(1);
    context.abstractSyntax = kSecondaryCapture;
    context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kExplicit));
    ko::sync_wait(ko::dicom::send_associate(s, parameters));
    ASSERT_EQ(ko::sync_wait(ko::dicom::receive_associate(s, parameters)), 2);

    DatasetPtr message = StoreRequest(*data.Get(), 1);
    // Taken after the message was built, so that whatever StoreRequest needed for its own copy
    // counts as held before. The highest value is reset next, which leaves out the sends of the
    // negotiation.
    const std::size_t before = HeapAtSends::InUse();
    heap->highest = 0;
    ko::sync_wait(ko::dicom::send_message(s, parameters, message));
    // The allowance is 4 MiB, 4,194,304 bytes, far less than the 40 MiB of pixels, so a sender
    // that encoded the whole message first would exceed it.
    EXPECT_LT(heap->highest, before + (4u << 20)) << "the message is about 43 MB";
    const ko::dicom::received_message answer = ko::sync_wait(ko::dicom::receive_message(s, parameters));
    EXPECT_EQ(answer.commandField, 0x8001);
    EXPECT_EQ(answer.status, 0);
    ko::sync_wait(ko::dicom::send_release(s, ko::dicom::pdu_release_rq));
    EXPECT_EQ(ko::sync_wait(ko::dicom::receive_release(s)), 6);
    ko::sync_wait(ko::net::shutdown(s));

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(stored.path()))
        files.push_back(entry.path());
    // Exactly one file must have been stored, since files[0] is read next. Low memory use would
    // prove little if the data had not arrived whole, so the stored file is compared with the
    // source.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*data.Get(), *Body(*ReadFile(files[0]).Get()).Get()));
}

}  // namespace association_io_tests

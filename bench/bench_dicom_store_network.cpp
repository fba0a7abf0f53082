// C-STORE over one association on 127.0.0.1 to `storescp --ignore`: ours
// through the association I/O coroutines, each step run on the calling thread
// as the association object runs it (run_here), against DCMTK's own network library
// (the code storescu runs) in the same program, both sending the same files
// to the same storescp. Each file is read as each side's tool reads it (ours
// mapped, DCMTK's DcmFileFormat::loadFile) and sent in explicit VR little
// endian; every C-STORE waits for its response. Runs 2,000 small files and one
// large file, at a peer maximum of 16384 and 131072 bytes, plain and inside
// TLS. Every run is a child process of its own, so each side's peak memory is
// its own. Prints MB/s, the ratio (ours / DCMTK time; below 1 means ours is
// faster) and peak memory.
//   bench_dicom_store_network [small files (default 2000)] [large file MiB (default 500)]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmnet/assoc.h>
#include <dcmtk/dcmnet/dimse.h>
#include <dcmtk/dcmtls/tlslayer.h>

#include "Ko/Certificate.h"
#include "Ko/Credentials.h"
#include "association_io.h"
#include "waiting_thread.h"
#include "bench_best_of.h"
#include "credentials.h"
#include "kodicom/dataset_reader.h"
#include "kodicom/mapped_source.h"
#include "kodicom/vr.h"
#include "Ko/Ko.h"

// POSIX leaves this declaration to the program. StartStorescp passes it on, so storescp inherits
// the TCP_NODELAY set in main.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using DatasetPtr = Ko::Handle<Vu::Dicom::Dataset>;
constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
constexpr const char* kExplicit = "1.2.840.10008.1.2.1";

// Filled once by Prepare, then only read by both senders and StartStorescp. The folder also holds
// the server's key and certificate, which StartStorescp finds by their fixed names.
struct Setup {
    fs::path folder;
    std::vector<std::string> small;
    std::string large;
    std::string ca;
};

// Runs a command through the shell with its output discarded, and ends the program if it fails.
// Each argument is put in single quotes, so spaces as in "/CN=Bench CA" survive, but no argument
// may contain a single quote.
void Run(const std::vector<std::string>& argv)
{
    std::string line;
    for (const std::string& a : argv)
        line += "'" + a + "' ";
    if (std::system((line + ">/dev/null 2>&1").c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", line.c_str());
        std::exit(1);
    }
}

// Writes one secondary capture with the given number of pixel bytes. The files are saved in
// explicit VR little endian, the syntax both senders propose, so neither has to convert one before
// sending.
void WriteFile(const std::string& path, const std::string& uid, std::size_t pixelBytes)
{
    DcmFileFormat file;
    DcmDataset& d = *file.getDataset();
    d.putAndInsertString(DCM_SOPClassUID, kSecondaryCapture);
    d.putAndInsertString(DCM_SOPInstanceUID, uid.c_str());
    d.putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.1234.1");
    d.putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.10.1234.2");
    d.putAndInsertString(DCM_Modality, "OT");
    d.putAndInsertString(DCM_PatientName, "Bench^Mark");
    d.putAndInsertString(DCM_PatientID, "ID0001");
    d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    // Rows and columns are 16-bit: large images grow in rows of 4096 pixels.
    const Uint16 columns = pixelBytes >= 8192 * 64 ? 4096 : 64;
    // Two bytes per pixel: 8192 bytes at 64 columns give 64 rows, and 500 MiB (524,288,000 bytes)
    // at 4096 columns give 64,000 rows, which still fits in 16 bits.
    d.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(pixelBytes / (2 * columns)));
    d.putAndInsertUint16(DCM_Columns, columns);
    d.putAndInsertUint16(DCM_BitsAllocated, 16);
    d.putAndInsertUint16(DCM_BitsStored, 16);
    d.putAndInsertUint16(DCM_HighBit, 15);
    d.putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint16> pixels(pixelBytes / 2);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<Uint16>(i * 31);
    d.putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Makes everything the runs share: the small files, the large one, a test CA and a server
// certificate signed by it. Nothing here is timed.
Setup Prepare(int smallCount, std::size_t largeBytes)
{
    Setup setup;
    setup.folder = fs::temp_directory_path() / ("bench-store-" + std::to_string(::getpid()));
    fs::create_directories(setup.folder);
    for (int i = 0; i < smallCount; ++i) {
        setup.small.push_back((setup.folder / ("s" + std::to_string(i) + ".dcm")).string());
        // Small files end in .3.1, .3.2 and so on, and the large one in .4, so no two share an
        // instance UID.
        WriteFile(setup.small.back(), "1.2.826.0.1.3680043.10.1234.3." + std::to_string(i + 1), 8192);
    }
    setup.large = (setup.folder / "large.dcm").string();
    // Capped at 65,535 rows of 4096 two-byte pixels, 536,862,720 bytes. The default of 500 MiB is
    // below that; 512 MiB would lose one row of 8192 bytes.
    WriteFile(setup.large, "1.2.826.0.1.3680043.10.1234.4", std::min<std::size_t>(largeBytes, 65535u * 4096u * 2u));
    auto p = [&](const char* name) { return (setup.folder / name).string(); };
    std::fprintf(stderr, "making test certificates\n");
    std::FILE* ext = std::fopen(p("san.ext").c_str(), "w");
    // The names the certificate is valid for. Both TLS senders ask for "localhost".
    std::fputs("subjectAltName=DNS:localhost,IP:127.0.0.1\n", ext);
    std::fclose(ext);
    // The three commands build on each other: first a self-signed CA, then the server's key and
    // request, then the request signed with the CA. The -nodes option leaves the keys without a
    // passphrase, so neither openssl nor storescp stops to ask for one.
    Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", p("ca.key"), "-out", p("ca.crt"),
         "-subj", "/CN=Bench CA", "-days", "2"});
    Run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", p("srv.key"), "-out", p("srv.csr"), "-subj",
         "/CN=localhost"});
    Run({"openssl", "x509", "-req", "-in", p("srv.csr"), "-CA", p("ca.crt"), "-CAkey", p("ca.key"),
         "-CAcreateserial", "-out", p("srv.crt"), "-days", "2", "-extfile", p("san.ext")});
    setup.ca = p("ca.crt");
    return setup;
}

// The address is bound with port 0, which makes the kernel pick an unused port, and getsockname
// then reads which one it was. Closing the socket gives the port up so that storescp can bind it.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Tries one connection and drops it at once. StartStorescp uses this to see whether the port is
// being listened on.
bool Reachable(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Starts storescp with the given maximum PDU size, in TLS if asked, and waits for it to listen.
// The caller has to end the process and collect it with waitpid.
pid_t StartStorescp(const Setup& setup, int port, unsigned pdu, bool tls)
{
    std::vector<std::string> args{"storescp", "--ignore", "-pdu", std::to_string(pdu)};
    if (tls) {
        // Key and certificate come from Prepare. The -ic option turns off checking of the sender's
        // certificate, as neither sender presents one.
        for (const std::string& a : {std::string("+tls"), (setup.folder / "srv.key").string(),
                                     (setup.folder / "srv.crt").string(), std::string("-ic")})
            args.push_back(a);
    }
    // The port is storescp's positional argument and follows the options.
    args.push_back(std::to_string(port));
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so args must be complete by now: another
    // push_back could move the strings and leave them dangling. The list ends in a null pointer,
    // as the spawn call requires.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "storescp", nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "storescp did not start\n");
        std::exit(1);
    }
    // Up to 200 tries 25 ms apart, about five seconds, after which the process id is returned
    // either way.
    for (int i = 0; i < 200 && !Reachable(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return pid;
}

// ---- ours ----

// A library string borrowing the text.
class Text {
public:
    // The string reference is made over m_text, this object's own copy of the text, and uses
    // m_header as its storage. Both must stay in place for as long as the pointer is in use.
    explicit Text(const std::string& text) : m_text(text)
    {
        KoString* out = nullptr;
        Ko_CreateStringReference(m_text.c_str(), static_cast<UINT>(m_text.size()), &m_header, &out);
        m_pointer = out;
    }
    // A copied object would still point at the header and text of the first one.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text()
    {
        // When the library used the embedded header there is nothing to free; any other pointer is
        // a string it made itself.
        if (m_pointer != &m_header)
            Ko_FreeString(m_pointer);
    }
    operator KoString*() { return m_pointer; }

private:
    std::string m_text;
    KoString m_header{};
    KoString* m_pointer = nullptr;
};

// Puts the test CA into our library's certificate store so that the TLS handshake accepts
// storescp's certificate.
void TrustCa(const Setup& setup)
{
    static bool done = false;
    // The preparation is repeated before each send in a child, but the store needs the CA just
    // once. The parent never calls this, so every forked child starts with the flag false and does
    // the work one time.
    if (done)
        return;
    done = true;
    const std::string root = (setup.folder / "ours").string();
    fs::create_directories(root);
    // Both variables are pointed into the bench folder before any store is opened; main deletes
    // that folder at the end.
    setenv("QUILLMOSS_DATA_ROOT", root.c_str(), 1);
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    Ko::CertificateStore own;
    Ko::CertificateStore ca;
    Ko::Certificate c;
    Text name(setup.ca);
    // The steps run left to right and stop at the first failure: open our own store, open the CA
    // file as a store, take its first certificate, add it, save.
    if (Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()) != S_OK ||
        Ko_OpenCertStore(name, Ko::CertificateStoreFile, ca.ReleaseAndGetAddressOf()) != S_OK ||
        ca->First(c.ReleaseAndGetAddressOf()) != S_OK || own->Add(c.Get(), nullptr) != S_OK || own->Save() != S_OK) {
        std::fprintf(stderr, "cannot trust the test CA\n");
        std::exit(1);
    }
}

void PutText(Vu::Dicom::Dataset& d, std::uint32_t tag, std::uint16_t vr, std::string_view text)
{
    ko::dicom::element_value value(ko::dicom::value_type::text);
    value.append_text(std::string(text));
    d.Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
}

void Us(Vu::Dicom::Dataset& d, std::uint32_t tag, std::uint16_t number)
{
    Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, ko::dicom::vr::US);
    element->Value().append_numbers(std::span<const std::uint16_t>(&number, 1));
    d.Put(std::move(element));
}

// Returns a view into the element's own text, valid only while that element stays in the dataset
// unchanged. A missing element or one with no values gives an empty view.
std::string_view FirstText(const Vu::Dicom::Dataset& d, std::uint32_t tag)
{
    const Vu::Dicom::Element* e = d.FindElement(tag);
    return e && !e->Value().span<std::string>().empty() ? std::string_view(e->Value().span<std::string>()[0])
                                                        : std::string_view();
}

// Sends all files over one association: connect, negotiate, one C-STORE and its answer per file,
// then release. Each coroutine is run to its end before the next begins. Any failure exits the
// child with status 1, which InChild reports.
void OursSend(const Setup& setup, const std::vector<std::string>& files, int port, bool tls)
{
    ko::net::stream_ptr s = ko::net::stream::create();
    s->handle = ko::net::socket_handle::create();
    if (tls) {
        Ko::Credentials made;
        // The target name has to be one the server certificate carries, as set in san.ext.
        Text target("localhost");
        HRESULT result = Ko_CreateSslCredentials(target, nullptr, made.ReleaseAndGetAddressOf());
        Ko::Handle<Vu::Credentials> credentials = Vu::Credentials::From(made.Get(), result);
        if (result != S_OK)
            std::exit(1);
        // The credentials are placed on the stream before connect is run on it.
        s->tls.credentials = static_cast<Vu::SslCredentials*>(credentials.Get())->Handle();
    }
    (void)setup;
    Vu::SocketAddress address{};
    address.v4.sin_family = AF_INET;
    address.v4.sin_port = htons(static_cast<std::uint16_t>(port));
    address.v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ko::net::run_here(ko::net::connect(s, address));
    Vu::Dicom::AssociationDataPtr parameters = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(1));
    parameters->calledAeTitle = "ANY-SCP";
    parameters->callingAeTitle = "BENCH";
    // The same figure DcmtkSend passes, so both requesters announce an equal maximum; the peer's
    // own limit is the one that varies between runs.
    parameters->maximumLength = 131072;
    parameters->implementationClassUid = "1.2.826.0.1.3680043.10.1234";
    auto& context = parameters->ResetContext(1);
    context.abstractSyntax = kSecondaryCapture;
    context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kExplicit));
    ko::net::run_here(ko::dicom::send_associate(s, parameters));
    // Any result but 2 stops here, before a message is sent.
    if (ko::net::run_here(ko::dicom::receive_associate(s, parameters)) != 2)
        std::exit(1);
    std::uint16_t id = 1;
    for (const std::string& file : files) {
        DatasetPtr message;
        {
            // Widens the path one byte at a time, which suits the plain ASCII names Prepare gives
            // the files.
            const std::u16string path(file.begin(), file.end());
            ko::dicom::source_ref mapped = ko::dicom::mapped_source::open(path);
            // The local reference ends with this block while the message lives on, so read_dataset
            // is handed the mapping itself along with its bytes.
            message = ko::dicom::read_dataset({mapped->data(), mapped->size()}, mapped);
        }
        // Taken as a string of its own, since FirstText returns a view and the dataset is changed
        // right after this.
        const std::string instance(FirstText(*message.Get(), 0x00080018));
        // Group 0002 describes the file and is not part of a data set sent over the network. The
        // group is looked up afresh on each pass because Take removes an element from it.
        while (!message->GetGroup(0x0002).empty())
            message->Take(message->GetGroup(0x0002).front()->Tag());
        // The command elements go into the dataset just read, next to the image's own, as
        // send_message takes both in one dataset.
        PutText(*message.Get(), 0x00000002, ko::dicom::vr::UI, kSecondaryCapture);
        Us(*message.Get(), 0x00000100, 0x0001);
        // Message ids count up from 1, one per file.
        Us(*message.Get(), 0x00000110, id++);
        Us(*message.Get(), 0x00000700, 0);
        Us(*message.Get(), 0x00000800, 0x0000);
        PutText(*message.Get(), 0x00001000, ko::dicom::vr::UI, instance);
        ko::net::run_here(ko::dicom::send_message(s, parameters, message));
        const ko::dicom::received_message answer = ko::net::run_here(ko::dicom::receive_message(s, parameters));
        // 0x8001 marks a C-STORE response. Only status 0 passes, so an image stored with a warning
        // also ends the run.
        if (answer.commandField != 0x8001 || answer.status != 0)
            std::exit(1);
    }
    // Orderly end: ask for release, wait for the peer's answer, and only then shut the connection
    // down.
    ko::net::run_here(ko::dicom::send_release(s, ko::dicom::pdu_release_rq));
    ko::net::run_here(ko::dicom::receive_release(s));
    ko::net::run_here(ko::net::shutdown(s));
}

// ---- DCMTK ----

void Check(const OFCondition& c)
{
    // Ends the sending child with status 1, so a DCMTK error fails the whole run instead of
    // leaving a time behind.
    if (c.bad()) {
        std::fprintf(stderr, "DCMTK: %s\n", c.text());
        std::exit(1);
    }
}

// The same exchange as OursSend with DCMTK's network library: same titles, presentation context,
// maximum and files, so that only the libraries differ.
void DcmtkSend(const Setup& setup, const std::vector<std::string>& files, int port, bool tls)
{
    T_ASC_Network* network = nullptr;
    Check(ASC_initializeNetwork(NET_REQUESTOR, 0, 30, &network));
    DcmTLSTransportLayer* layer = nullptr;
    T_ASC_Parameters* params = nullptr;
    Check(ASC_createAssociationParameters(&params, 131072));
    if (tls) {
        layer = new DcmTLSTransportLayer(NET_REQUESTOR, nullptr, OFTrue);
        // The profile decides which cipher suites are allowed, so it is set before they are
        // activated. The rest makes DCMTK check the server's certificate against the test CA, as
        // our side does.
        Check(layer->setTLSProfile(TSP_Profile_BCP195));
        Check(layer->activateCipherSuites());
        Check(layer->addTrustedCertificateFile(setup.ca.c_str(), DCF_Filetype_PEM));
        layer->setCertificateVerification(DCV_requireCertificate);
        // The 0 keeps ownership of the layer here, which is why it is deleted at the end of this
        // function.
        Check(ASC_setTransportLayer(network, layer, 0));
        // Attaching the layer to the network is not enough: this marks the association itself as
        // one to open in TLS.
        Check(ASC_setTransportLayerType(params, OFTrue));
    }
    ASC_setAPTitles(params, "BENCH", "ANY-SCP", nullptr);
    const std::string peer = "localhost:" + std::to_string(port);
    ASC_setPresentationAddresses(params, "localhost", peer.c_str());
    const char* syntaxes[] = {UID_LittleEndianExplicitTransferSyntax};
    Check(ASC_addPresentationContext(params, 1, kSecondaryCapture, syntaxes, 1));
    T_ASC_Association* association = nullptr;
    Check(ASC_requestAssociation(network, params, &association));
    // An association can be accepted while its only context is refused. The result is then 0, and
    // there is nothing to send on.
    const T_ASC_PresentationContextID context = ASC_findAcceptedPresentationContextID(association, kSecondaryCapture);
    if (context == 0)
        std::exit(1);
    DIC_US id = 1;
    for (const std::string& file : files) {
        DcmFileFormat format;
        Check(format.loadFile(file.c_str()));
        DcmDataset* dataset = format.getDataset();
        // Zeroed so that the optional fields and their flags read as absent.
        T_DIMSE_C_StoreRQ request{};
        request.MessageID = id++;
        // The request holds fixed-size arrays; strlcpy cuts to their size and always ends the
        // string.
        OFStandard::strlcpy(request.AffectedSOPClassUID, kSecondaryCapture, sizeof request.AffectedSOPClassUID);
        const char* instance = nullptr;
        dataset->findAndGetString(DCM_SOPInstanceUID, instance);
        OFStandard::strlcpy(request.AffectedSOPInstanceUID, instance, sizeof request.AffectedSOPInstanceUID);
        request.DataSetType = DIMSE_DATASET_PRESENT;
        request.Priority = DIMSE_PRIORITY_MEDIUM;
        T_DIMSE_C_StoreRSP response{};
        DcmDataset* detail = nullptr;
        // The dataset is passed from memory, with no file name. In blocking mode the timeout of 0
        // has no effect. The call returns once the response is in, so files go strictly one after
        // another.
        Check(DIMSE_storeUser(association, context, &request, nullptr, dataset, nullptr, nullptr, DIMSE_BLOCKING, 0,
                              &response, &detail, nullptr, 0));
        // Status detail is allocated by DCMTK only when the peer sent some; deleting a null
        // pointer does nothing.
        delete detail;
        // The call above succeeds whenever a response arrives, even one that refuses the image, so
        // the status is checked apart.
        if (response.DimseStatus != 0)
            std::exit(1);
    }
    // Release comes first, while the connection is still up. Destroying the association frees its
    // parameters as well, and the TLS layer goes last because the network refers to it until it is
    // dropped.
    Check(ASC_releaseAssociation(association));
    ASC_destroyAssociation(&association);
    ASC_dropNetwork(&network);
    delete layer;
}

// ---- runs ----

struct Measured {
    double ms = 0;
    double peakMiB = 0;
};

// The best of three sends in a child process, each after the untimed
// preparation; the time and the child's peak memory.
Measured InChild(const std::function<void()>& prepare, const std::function<void()>& work)
{
    // Carries a single double, the best time, from child to parent.
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const double ms = BestMs(prepare, work);
        // The child leaves through _exit, so it does not flush stdio buffers or run exit handlers
        // it inherited from the parent.
        if (::write(fds[1], &ms, sizeof ms) != sizeof ms)
            ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    Measured m;
    // The parent has closed its own writing end, so a child that dies without writing makes this
    // read return 0 instead of blocking forever.
    const bool got = ::read(fds[0], &m.ms, sizeof m.ms) == sizeof m.ms;
    ::close(fds[0]);
    int status = 0;
    // wait4 reports the usage of this one child, where getrusage would merge all children waited
    // for so far.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // A run counts only if the time arrived and the child exited normally with status 0.
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a sending run failed\n");
        std::exit(1);
    }
    // Linux gives ru_maxrss in KiB. The peak spans the child's whole life, preparation included.
    m.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return m;
}

}  // namespace

// Measures eight cases: plain and TLS, two PDU limits, and small files against one large file. In
// each, our side runs first and DCMTK second against the same storescp.
int main(int argc, char** argv)
{
    // DCMTK keeps Nagle's algorithm on unless told otherwise, and then each
    // small response waits for a delayed acknowledgement: storescp and the
    // in-process DCMTK requester both run without it, as ours does.
    setenv("TCP_NODELAY", "1", 1);
    const int smallCount = argc > 1 ? std::atoi(argv[1]) : 2000;
    // Given in MiB here; Prepare gets bytes, so 500 becomes 524,288,000.
    const std::size_t largeMiB = argc > 2 ? static_cast<std::size_t>(std::atoll(argv[2])) : 500;
    const Setup setup = Prepare(smallCount, largeMiB << 20);
    // Sizes are those of the files on disk, headers included, so the MB/s figures count file bytes
    // rather than bytes on the wire.
    std::uint64_t smallBytes = 0;
    for (const std::string& f : setup.small)
        smallBytes += fs::file_size(f);
    const std::uint64_t largeBytes = fs::file_size(setup.large);
    double worst = 0;
    for (const bool tls : {false, true}) {
        for (const unsigned pdu : {16384u, 131072u}) {
            // PDU size and TLS are fixed when storescp starts, so each combination gets a new
            // process on a new port.
            const int port = FreePort();
            const pid_t storescp = StartStorescp(setup, port, pdu, tls);
            struct Case {
                const char* name;
                std::vector<std::string> files;
                std::uint64_t bytes;
            };
            const std::vector<Case> cases = {{"small files", setup.small, smallBytes},
                                             {"one large file", {setup.large}, largeBytes}};
            for (const Case& c : cases) {
                const Measured ours = InChild(
                    [&] {
                        // The store is only needed in TLS, and filling it here keeps it out of the
                        // measured send.
                        if (tls)
                            TrustCa(setup);
                    },
                    [&] { OursSend(setup, c.files, port, tls); });
                // No preparation is needed, as DcmtkSend loads the CA file itself.
                const Measured peer = InChild([] {}, [&] { DcmtkSend(setup, c.files, port, tls); });
                const double mb = static_cast<double>(c.bytes) / 1e6;
                const double ratio = ours.ms / peer.ms;
                // Keeps the highest ratio, the case where our side does worst against DCMTK.
                // Starting from 0 lets the first case set it.
                worst = std::max(worst, ratio);
                std::printf("%-5s pdu %6u %-15s ours %8.1f MB/s (peak %7.1f MiB)  DCMTK %8.1f MB/s (peak %7.1f MiB)  "
                            "ratio %.2f\n",
                            tls ? "TLS" : "plain", pdu, c.name, mb / (ours.ms / 1000), ours.peakMiB,
                            mb / (peer.ms / 1000), peer.peakMiB, ratio);
                // Emptied before the next fork; otherwise a child that ends through std::exit
                // could print the buffered line a second time.
                std::fflush(stdout);
            }
            ::kill(storescp, SIGTERM);
            ::waitpid(storescp, nullptr, 0);
        }
    }
    std::printf("largest ratio: %.2f\n", worst);
    // Removes the images, keys, certificates and the certificate store TrustCa made.
    fs::remove_all(setup.folder);
    return 0;
}

// The server dialogs against real peers. "PACS" is made in the five-page
// dialog by typing and clicks with the "VORir" profile and saved; python3's
// json reads it back from "Servers.config"; verification and storage through
// the stored definition reach storescp -d, whose log shows the proposed
// contexts; the definition's Configure then switches it to "Default" through
// the editor and saves it once, and JPEG lossless is proposed. A "dicoms"
// definition made in the editor presents the certificate chosen there to a
// python3 ssl listener that asks for one, with "Lab2" stored before "Lab".
#include <QComboBox>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Ko/Certificate.h"
#include "Ko/ClientString.h"
#include "Ko/DicomServiceObjects.h"
#include "Ko/DicomServices.h"
#include "Ko/Dialogs.h"
#include "Ko/Ko.h"
#include "Ko/ObjectInfo.h"
#include "edit_server_dialog.h"
#include "raw_pdu_socket.h"
#include "select_server_dialog.h"
#include "server_dialog.h"
#include "server_dialogs_driver.h"
#include "service_profile_dialog.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace server_dialog_peer_test {

namespace fs = std::filesystem;
using namespace qm::test::server_dialogs;
using Editor = Vu::Dialogs::EditDicomServerDialog;
using Host = Vu::Dialogs::DicomServerDialog;
using Profile = Vu::Dialogs::EditDicomServiceProfileDialog;

// Looked for in storescp's debug log, where DCMTK prints a UID it knows as an equals sign and its
// name. The first test needs it absent under the "VORir" profile and present after the switch to
// "Default". Both checks must share one spelling, because a text that matches nothing would make
// the absence check pass by itself.
constexpr char kJpegLossless[] = "=JPEGLossless:Non-hierarchical-1stOrderPrediction";

// Takes over a reference the caller already owns. The handle adds its own and Release then drops
// the one that came with the pointer, so the count goes 1, 2, 1. Null gives an empty handle, which
// callers test.
template <class I>
Ko::Handle<I> Adopted(I* pointer)
{
    Ko::Handle<I> held(pointer);
    // Must come after the handle has been built: releasing first could bring the count to zero and
    // destroy the object before the handle holds it.
    if (pointer)
        pointer->Release();
    return held;
}

// Opens the store again on each call, so a test looks at what was stored rather than at an object
// left over from a dialog. GoogleTest's ASSERT macros need a void function, so the failures here
// are EXPECTs and the caller asserts the returned handle. With `count` given, it also reports how
// many servers the store holds, which tells an update in place from an added copy.
Ko::Handle<Ko::Dicom::Services::IServer> Stored(const char* name, UINT* count = nullptr)
{
    Ko::Handle<Ko::Dicom::Services::IServerStore> store;
    EXPECT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
    if (count)
        *count = store->GetCount();
    Ko::Handle<Ko::Dicom::Services::IServer> server;
    EXPECT_EQ(store->Find(Ko::String(name).Get(), server.ReleaseAndGetAddressOf()), S_OK);
    return server;
}

// A secondary capture image with what storescp needs to keep it.
Ko::Handle<Ko::Dicom::IDataset> Image()
{
    Ko::Dicom::Dataset dataset;
    // All values are text, so one SetString loop serves them all. The first UID is also the Store
    // class whose transfer list the python script reads from the saved profile, so the image sent
    // belongs to a class the profile covers.
    const std::pair<uint32_t, const char*> values[] = {
        {0x00080016, "1.2.840.10008.5.1.4.1.1.7"}, {0x00080018, "1.2.826.0.1.3680043.10.1234.54.1"},
        {0x00080060, "OT"},                         {0x00100010, "Dialog^Peer"},
        {0x0020000D, "1.2.826.0.1.3680043.10.1234.54"}, {0x0020000E, "1.2.826.0.1.3680043.10.1234.54.2"},
    };
    for (const auto& [tag, text] : values) {
        Ko::Handle<Ko::Dicom::IElement> element;
        // The tags all differ and the dataset is new, so 1 is the expected result for each of
        // them; S_OK would fail the check.
        EXPECT_EQ(dataset->GetOrCreate(tag, 0, element.ReleaseAndGetAddressOf()), 1);
        // A named object, so that its string lives until SetString below has returned.
        Ko::detail::TextArgument value(text);
        EXPECT_EQ(element->SetString(0, value.string), S_OK);
    }
    // The handle takes its own reference, so the dataset outlives the local wrapper.
    return Ko::Handle<Ko::Dicom::IDataset>(dataset.Get());
}

// Runs one service against a server definition and returns Run's own result, so the caller decides
// what counts as success. A Store gets a reader filled with the test image; another kind, here
// Verify, has nothing to send and gets a writer for the responses. Each successful call is one
// association at the peer, which is what LogAfter counts.
HRESULT RunService(Ko::Dicom::Services::IServer* server, const GUID& kind)
{
    Ko::Dicom::Services::IService* made = nullptr;
    EXPECT_EQ(Ko_CreateDicomService(server, &kind, &made), S_OK);
    const auto service = Adopted(made);
    if (!service.Get())
        return E_FAIL;
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    EXPECT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    if (Ko::SameId(kind, Ko::Dicom::Services::IStore::IID)) {
        Ko::Handle<Ko::Dicom::IDataset> image = Image();
        Ko::Dicom::Services::IDataWriter* writer = nullptr;
        // The image goes in through the reader's own writer interface, so the service later reads
        // it from the same object. The pointer is raw, so the reference from QueryInterface is
        // released by hand, after the write.
        reader->QueryInterface(Ko::Dicom::Services::IDataWriter::IID, reinterpret_cast<void**>(&writer));
        if (writer) {
            writer->Write(image.Get());
            writer->Release();
        }
        service->SetReader(reader.Get());
    } else {
        Ko::Handle<Ko::Dicom::Services::IDataWriter> responses;
        EXPECT_EQ(Ko_CreateDicomDataWriter(nullptr, responses.ReleaseAndGetAddressOf()), S_OK);
        service->SetWriter(responses.Get());
    }
    return service->Run();
}

// The peer's log once it reported `count` released associations.
std::string LogAfter(qm::test::PeerProcess& peer, size_t count)
{
    std::string log;
    const auto releases = [](const std::string& text) {
        // Counts matches from left to right, resuming one character after the last hit; the loop
        // ends when find returns npos.
        size_t found = 0;
        for (size_t at = text.find("Association Release"); at != std::string::npos; at = text.find("Association Release", at + 1))
            ++found;
        return found;
    };
    // Polls up to 200 times with 50 ms between, about 10 seconds. The log starts empty, so a count
    // above zero means at least one read. On a timeout the text read so far is returned and the
    // caller's checks fail with it. A release ends an association, so by then its proposed
    // contexts are in the log too.
    for (int i = 0; i < 200 && releases(log) < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = peer.Output();
    }
    return log;
}

class ServerDialogPeerTest : public DialogTest {};

TEST_F(ServerDialogPeerTest, AServerMadeInTheDialogProposesItsProfileToStorescp)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("python3"), "DCMTK's storescp, python3");
    qm::test::TempFolder received{"qm-dialog-peer-store"};
    int port = 0;
    auto storescp = dicom_test::StartListener(
        [&](int p) {
            return std::vector<std::string>{"storescp", "-aet", "STORESCP", "-d", "-od", received.path().string(),
                                            std::to_string(p)};
        },
        port);
    ASSERT_TRUE(storescp);

    // The void pointer stands for the interface that was asked for, so it is cast to that
    // interface first and only then down to the implementing class. Going straight from void to
    // the class would skip the pointer adjustment a base class can need.
    void* made = nullptr;
    ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::IDicomServerDialog::IID, &made), S_OK);
    const auto dialog = Adopted(static_cast<Ko::Dialogs::IDicomServerDialog*>(made));
    auto* host = static_cast<Host*>(dialog.Get());
    Run(dialog.Get(), host, [&] {
        ClickButton(host->PageWindow(Host::kListPage), Vu::Dialogs::SelectDicomServerDialog::kAddId);
        const HWND editor = host->PageWindow(Host::kEditorPage);
        TypeInto(editor, Editor::kNameId, "PACS");
        TypeInto(editor, Editor::kEndpointId, "127.0.0.1:" + std::to_string(port));
        TypeInto(editor, Editor::kCalledId, "STORESCP");
        TypeInto(editor, Editor::kCallingId, "QUILL");
        ClickLink(editor, Editor::kRolesId);
        // Queued before the click, since the link asks for the menu choice while the click is
        // still being handled.
        choices.push_back(Profile::kVorirCommand);
        ClickLink(host->PageWindow(Host::kProfilePage), Profile::kLinkId);
        ClickButton(host->window, IDOK);  // the profile into the server
        ClickButton(host->window, IDOK);  // the server into the store
        // Ends the dialog from the list. The server was stored by the click before, so this Cancel
        // takes nothing back, as the file read below shows.
        ClickButton(host->window, IDCANCEL);
    });
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;

    const fs::path config = root.path() / "Orvane" / "Servers.config";
    // Prints one line: Uri, Called, Calling, the transfer list of one Store class, a slash, the
    // list of a second class, and "move" or "nomove" by whether Retrieve holds the given UID. A
    // missing key raises in python, and the exit code then stops the test. The move word comes
    // last so that the second run can cut it off at the last space.
    const std::string script =
        "import json,sys\n"
        "s=json.load(open(sys.argv[1]))['PACS']\n"
        "p=s['Profile']\n"
        "print(s['Uri'], s['Called'], s['Calling'], ' '.join(p['Store']['1.2.840.10008.5.1.4.1.1.7']['Transfer']),"
        " '/', ' '.join(p['Store']['1.2.840.10008.5.1.4.1.1.104.1']['Transfer']),"
        " 'move' if '1.2.840.10008.5.1.4.1.2.2.2' in p['Retrieve'] else 'nomove')\n";
    // Done now, while the file holds the first profile; Configure rewrites the same file further
    // down.
    KeepSeed(config, "vorir_profile.json");
    const auto read = qm::test::RunCommand({"python3", "-c", script, config.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // The whole line is compared, so the order of the transfer syntaxes counts as well: three for
    // the first class, one for the second.
    EXPECT_EQ(read.output, "dicom://127.0.0.1:" + std::to_string(port) +
                               " STORESCP QUILL 1.2.840.10008.1.2.4.90 1.2.840.10008.1.2.4.50 1.2.840.10008.1.2.1"
                               " / 1.2.840.10008.1.2.1 nomove\n");

    // Taken from the store and not from the dialog, so the services below run on what was saved.
    Ko::Handle<Ko::Dicom::Services::IServer> server = Stored("PACS");
    ASSERT_TRUE(server.Get());
    EXPECT_EQ(RunService(server.Get(), Ko::Dicom::Services::IVerify::IID), S_OK) << storescp->Output();
    EXPECT_EQ(RunService(server.Get(), Ko::Dicom::Services::IStore::IID), S_OK) << storescp->Output();
    // Two associations so far: one for Verify, one for Store.
    std::string log = LogAfter(*storescp, 2);
    EXPECT_NE(log.find("=VerificationSOPClass"), std::string::npos) << log;
    // The image is secondary capture, yet CT is proposed too: the contexts come from the profile
    // and not from the data being sent.
    EXPECT_NE(log.find("=CTImageStorage"), std::string::npos);
    // Means something because the check above has already found the Store contexts in this log.
    EXPECT_EQ(log.find(kJpegLossless), std::string::npos);

    // Configure: the definition's own editor, "Manage Roles" and "Default".
    Ko::IObjectConfiguration* configuration = nullptr;
    ASSERT_EQ(server->QueryInterface(Ko::IObjectConfiguration::IID, reinterpret_cast<void**>(&configuration)), S_OK);
    const auto configure = Adopted(configuration);
    int editorRuns = 0;
    // Registered before Configure is called, since that call returns only when the editor has
    // closed. The inner handler is likewise set before the click on the link that opens the
    // profile dialog. Counting the runs catches a Configure that answers S_OK without showing an
    // editor, or shows it twice.
    WhenNested(owner.GetSafeHwnd(), [&](HWND editor, Ko::DialogHandle*) {
        ++editorRuns;
        WhenNested(editor, [&](HWND profile, Ko::DialogHandle*) {
            choices.push_back(Profile::kDefaultCommand);
            ClickLink(profile, Profile::kLinkId);
            ClickButton(profile, IDOK);
        });
        // By the time this click returns the nested profile dialog has ended, so the OK that
        // follows carries the new profile.
        ClickLink(editor, Editor::kRolesId);
        ClickButton(editor, IDOK);
    });
    EXPECT_EQ(configure->Configure(owner.GetSafeHwnd()), S_OK);
    EXPECT_EQ(editorRuns, 1);
    UINT count = 0;
    // Replaces the old handle with the definition as stored, so the next Store run proves that the
    // switch was saved.
    server = Stored("PACS", &count);
    ASSERT_TRUE(server.Get());
    EXPECT_EQ(count, 1u);  // saved once, in place
    KeepSeed(config, "default_profile.json");
    const auto again = qm::test::RunCommand({"python3", "-c", script, config.string()});
    // Takes the last word and compares it whole. A search for "move" would also match "nomove".
    EXPECT_EQ(again.output.substr(again.output.rfind(' ') + 1), "move\n");
    EXPECT_EQ(RunService(server.Get(), Ko::Dicom::Services::IStore::IID), S_OK) << storescp->Output();
    // The log keeps growing, so the third release is the Store just run. The first two
    // associations were checked to lack the JPEG lossless name, so a match now comes from this
    // one.
    log = LogAfter(*storescp, 3);
    EXPECT_NE(log.find(kJpegLossless), std::string::npos) << log;
}

TEST_F(ServerDialogPeerTest, ADicomsServerPresentsTheCertificateChosenInTheEditor)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("openssl") && qm::test::HavePeer("python3"), "openssl, python3");
    qm::test::TempFolder files{"qm-dialog-peer-tls"};
    const auto file = [&](const std::string& name) { return (files.path() / name).string(); };
    // Makes a self-signed certificate whose files and common name all follow `name`: "Lab" gives
    // Lab.key, Lab.crt and the subject CN=Lab that the listener prints. The key is not encrypted,
    // so python and the later openssl call can load it without a prompt.
    const auto makeCertificate = [&](const std::string& name) {
        ASSERT_EQ(qm::test::RunCommand({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                        file(name + ".key"), "-out", file(name + ".crt"), "-subj", "/CN=" + name,
                                        "-days", "2"})
                      .exitCode,
                  0);
    };
    Ko::Handle<Ko::ICertificateStore> library;
    ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, library.ReleaseAndGetAddressOf()), S_OK);
    // The order matters: "Lab" is a prefix of "Lab2", so a lookup that matched the beginning of a
    // name and took the first hit would present Lab2, and the last check would show it.
    for (const std::string name : {"Lab2", "Lab"}) {
        makeCertificate(name);
        // Joins certificate and private key in one file; presenting a certificate in a TLS
        // handshake needs its key as well.
        ASSERT_EQ(qm::test::RunCommand({"openssl", "pkcs12", "-export", "-in", file(name + ".crt"), "-inkey",
                                        file(name + ".key"), "-out", file(name + ".pfx"), "-passout", "pass:"})
                      .exitCode,
                  0);
        Ko::Handle<Ko::ICertificateStore> pfx;
        ASSERT_EQ(Ko_OpenCertStore(Ko::String(file(name + ".pfx")).Get(), Ko::CertificateStorePkcs12, pfx.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::ICertificate> first;
        ASSERT_EQ(pfx->First(first.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(library->Add(first.Get(), nullptr), S_OK);
    }
    // Saved before the editor is made, since its certificate list must offer both names.
    ASSERT_EQ(library->Save(), S_OK);
    // Stays out of the library and out of the listener's client list; it serves only as the
    // listener's own identity.
    makeCertificate("listener");
    {
        // The block closes the stream, so the file is complete before python loads it. Both
        // certificates go in on purpose: if Lab2 were presented, the listener would accept it and
        // print "subject Lab2", which names the mix-up instead of a bare refusal.
        std::ofstream trusted(file("clients.pem"));
        for (const char* name : {"Lab.crt", "Lab2.crt"}) {
            std::ifstream in(file(name));
            trusted << in.rdbuf();
        }
    }
    // Prints one line and ends: "subject" with the common name of the client certificate, or
    // "refused" with the reason. CERT_REQUIRED makes a client without a certificate fail the
    // handshake. Connections that merely close or reset are passed over, so the probe does not use
    // up the one answer. Output is flushed because the test polls it while the process may still
    // be running.
    const std::string listener =
        "import socket,ssl,sys\n"
        "ctx=ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
        "ctx.load_cert_chain(sys.argv[1],sys.argv[2])\n"
        "ctx.verify_mode=ssl.CERT_REQUIRED\n"
        "ctx.load_verify_locations(sys.argv[3])\n"
        "s=socket.socket(); s.setsockopt(socket.SOL_SOCKET,socket.SO_REUSEADDR,1)\n"
        "s.bind(('127.0.0.1',int(sys.argv[4]))); s.listen(1)\n"
        "while True:\n"  // the first connection is the readiness probe, which says nothing
        "  c,_=s.accept()\n"
        "  try:\n"
        "    t=ctx.wrap_socket(c,server_side=True)\n"
        "  except (ssl.SSLEOFError, ssl.SSLZeroReturnError, ConnectionResetError):\n"
        "    continue\n"
        "  except Exception as e:\n"
        "    print('refused', e, flush=True); break\n"
        "  print('subject', dict(x[0] for x in t.getpeercert()['subject'])['commonName'], flush=True)\n"
        "  t.close(); break\n";
    int port = 0;
    auto peer = dicom_test::StartListener(
        [&](int p) {
            return std::vector<std::string>{"python3", "-c", listener, file("listener.crt"), file("listener.key"),
                                            file("clients.pem"), std::to_string(p)};
        },
        port);
    ASSERT_TRUE(peer);

    void* made = nullptr;
    ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::IEditDicomServerDialog::IID, &made), S_OK);
    const auto dialog = Adopted(static_cast<Ko::Dialogs::IEditDicomServerDialog*>(made));
    auto* editor = static_cast<Editor*>(dialog.Get());
    std::string chosen;
    const int result = Run(dialog.Get(), editor, [&] {
        const HWND window = editor->window;
        TypeInto(window, Editor::kNameId, "Secure");
        TypeInto(window, Editor::kEndpointId, "127.0.0.1:" + std::to_string(port));
        auto* scheme = qobject_cast<QComboBox*>(ItemOf(window, Editor::kSchemeId)->GetWidget());
        scheme->setFocus();
        // Focus first, then a key press, so the scheme changes the way a user would change it and
        // not by setting an index.
        qm::test::PressKey(scheme, Qt::Key_Down);  // "DICOMS"
        TypeInto(window, Editor::kCalledId, "LISTENER");
        TypeInto(window, Editor::kCallingId, "QUILL");
        auto* certificates = qobject_cast<QComboBox*>(ItemOf(window, Editor::kCertificateId)->GetWidget());
        certificates->setFocus();
        qm::test::PressKey(certificates, Qt::Key_Down);
        // Stops at "Lab" or at the last entry. If "Lab" is not in the list the loop still ends,
        // and the check on `chosen` reports the entry it stopped at.
        while (certificates->currentText() != "Lab" && certificates->currentIndex() + 1 < certificates->count())
            qm::test::PressKey(certificates, Qt::Key_Down);
        // Read before OK closes the window and copied out, so it can be compared after the run.
        chosen = certificates->currentText().toStdString();
        ClickButton(window, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(chosen, "Lab");
    Ko::IPropertySet* out = nullptr;
    dialog->GetServer(&out);
    // The wrapper takes its own reference, so the one handed out by GetServer is released right
    // after.
    const Ko::PropertySet settings(out);
    if (out)
        out->Release();
    ASSERT_TRUE(settings.Get());
    EXPECT_EQ(settings.GetValue("Cert").GetString(), "Lab");
    // The listener's own certificate is self-signed: the test lets it pass.
    Ko::Variant on;
    Ko_InitVariantFromBool(&on, TRUE);
    // Set before the server is created from these settings. The definition is built from them
    // directly, without going through the store.
    settings.SetValue("AcceptUntrusted", on);
    Ko::Handle<Ko::Dicom::Services::IServer> server;
    ASSERT_EQ(Ko_CreateDicomServer(settings.Get(), server.ReleaseAndGetAddressOf()), S_OK);
    // The result is kept for the failure message and not checked: the listener closes after the
    // handshake, so what the run returns says nothing about the certificate.
    const HRESULT ran = RunService(server.Get(), Ko::Dicom::Services::IVerify::IID);  // the listener speaks no DICOM
    Ko::Error error;
    KoString* message = nullptr;
    if (error.Get())
        error->GetMessage(&message);
    const std::string why = TakeText(message);
    std::string output;
    // Waits up to 100 times 50 ms, about 5 seconds, for a full line, so that half-written output
    // is not compared.
    for (int i = 0; i < 100 && output.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        output = peer->Output();
    }
    // The first line must match as a whole, so "subject Lab2" fails. Without a newline, substr
    // yields all the output there is.
    EXPECT_EQ(output.substr(0, output.find('\n')), "subject Lab") << output << std::hex << ran << " " << why;
}

}  // namespace server_dialog_peer_test

// The server editor driven inside its modal run by typing, clicks and keys:
// the checks of OK in order, the question about a missing calling AE title
// answered both ways, a certificate gone from the library's store, a new
// server named like a stored one, the endpoint and scheme loaded from "Uri",
// scheme changes hiding the AE rows and the parameters they do not allow,
// the rebuilt settings in their fixed order, the exact certificate match,
// and the parameter menu.
#include <QComboBox>

#include <filesystem>

#include "Ko/Certificate.h"
#include "Ko/ClientString.h"
#include "Ko/Dialogs.h"
#include "edit_server_dialog.h"
#include "manage_certificates_dialog.h"
#include "server_dialogs_driver.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace edit_server_dialog_test {

namespace fs = std::filesystem;
using namespace qm::test::server_dialogs;
using Vu::Dialogs::EditDicomServerDialog;
using Dialog = EditDicomServerDialog;

// Each test follows the same path: Make creates the dialog and loads the settings, Run carries out
// the steps while the dialog is modal, and Result reads what was kept. Answers to message boxes
// and menu choices are queued before the click that needs them; the boxes and menus that appeared
// are checked after the run.
class ServerEditorTest : public DialogTest {
protected:
    // The dialog is let go before the base fixture takes down what lies beneath it.
    void TearDown() override
    {
        if (dialog)
            dialog->Release();
        DialogTest::TearDown();
    }
    void Make(const Ko::PropertySet& settings)
    {
        // Letting go of the previous dialog lets a test call Make several times, once for each
        // case.
        if (dialog)
            dialog->Release();
        void* made = nullptr;
        ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::IEditDicomServerDialog::IID, &made), S_OK);
        dialog = static_cast<Ko::Dialogs::IEditDicomServerDialog*>(made);
        // A property set that holds nothing stands for a new server: SetServer isn't called and
        // the dialog keeps its initial state.
        if (settings.Get()) {
            ASSERT_EQ(dialog->SetServer(settings.Get()), S_OK);
        }
    }
    // The cast isn't checked at run time; it relies on the factory making this very class for the
    // interface. The tests need the class to reach the window and the end code.
    Dialog* Object() const { return static_cast<Dialog*>(dialog); }
    HWND Window() const { return Object()->window; }
    HWND Grid() const { return ItemOf(Window(), Dialog::kParametersId)->GetSafeHwnd(); }
    int Run(std::function<void()> steps) { return DialogTest::Run(dialog, Object(), std::move(steps)); }
    // GetServer hands over a reference that the caller must release. The wrapper is built first,
    // so the set stays alive through it; with no set, an empty wrapper comes back.
    Ko::PropertySet Result() const
    {
        Ko::IPropertySet* set = nullptr;
        dialog->GetServer(&set);
        Ko::PropertySet held(set);
        if (set)
            set->Release();
        return held;
    }
    QComboBox* Combo(UINT id) const { return qobject_cast<QComboBox*>(ItemOf(Window(), id)->GetWidget()); }
    // The scheme chosen with the keyboard, one step at a time.
    void ChooseScheme(int index) const
    {
        // Going from 0 to 2 passes through 1, so the dialog sees each scheme on the way. The index
        // has to be one the list holds, because the loops end only when they reach it.
        QComboBox* combo = Combo(Dialog::kSchemeId);
        combo->setFocus();
        while (combo->currentIndex() < index)
            qm::test::PressKey(combo, Qt::Key_Down);
        while (combo->currentIndex() > index)
            qm::test::PressKey(combo, Qt::Key_Up);
    }
    void ChooseCertificate(const std::string& subject) const
    {
        QComboBox* combo = Combo(Dialog::kCertificateId);
        combo->setFocus();
        // findText compares the whole text with case by default, so "Lab" doesn't find "Lab2". A
        // missing subject gives -1 and stops here, before loops that could never reach it.
        const int wanted = combo->findText(QString::fromStdString(subject));
        ASSERT_GE(wanted, 0) << subject;
        // With nothing selected the index is -1. One press puts the selection on an entry, and the
        // loops then walk up or down from there.
        if (combo->currentIndex() < 0)
            qm::test::PressKey(combo, Qt::Key_Down);
        while (combo->currentIndex() < wanted)
            qm::test::PressKey(combo, Qt::Key_Down);
        while (combo->currentIndex() > wanted)
            qm::test::PressKey(combo, Qt::Key_Up);
    }
    std::string Text(UINT id) const { return TextOf(ItemOf(Window(), id)->GetSafeHwnd()); }
    // Hidden rows are listed too, with a mark after their text, so a test can tell a hidden
    // parameter from a removed one.
    std::vector<std::string> ParameterRows() const
    {
        std::vector<std::string> rows;
        for (const GridRow& row : GridRows(Grid())) {
            Ko::PGITEM item{};
            item.version = 1;
            // Only the state is asked for, and of the state only the visible bit.
            item.mask = Ko::PGIF_STATE;
            item.stateMask = Ko::PGIS_VISIBLE;
            SendMessage(Grid(), Ko::PGM_GETITEM, static_cast<WPARAM>(row.row), reinterpret_cast<LPARAM>(&item));
            rows.push_back(row.text + ((item.state & Ko::PGIS_VISIBLE) ? "" : " (hidden)"));
        }
        return rows;
    }

    // Self-signed certificates put into the library's own store, in order.
    void StoreCertificates(const std::vector<std::string>& names)
    {
        // The certificates are made with the openssl command, so the tests that store any depend
        // on it. A failed assertion in here ends this helper, not the calling test.
        QM_REQUIRE_PEER(qm::test::HavePeer("openssl"), "openssl");
        Ko::Handle<Ko::ICertificateStore> library;
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, library.ReleaseAndGetAddressOf()), S_OK);
        for (const std::string& name : names) {
            const fs::path dir = files.path();
            const std::string key = (dir / (name + ".key")).string(), cert = (dir / (name + ".crt")).string();
            const std::string pfx = (dir / (name + ".pfx")).string();
            // The key is written without encryption, so the command doesn't stop to ask for a pass
            // phrase. The common name is the name by which the tests later find the certificate in
            // the list.
            ASSERT_EQ(qm::test::RunCommand({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                            "-out", cert, "-subj", "/CN=" + name, "-days", "2"})
                          .exitCode,
                      0);
            // Certificate and key are bundled into one PKCS#12 file, the form in which they are
            // opened as a store below.
            ASSERT_EQ(qm::test::RunCommand({"openssl", "pkcs12", "-export", "-in", cert, "-inkey", key, "-out", pfx,
                                            "-passout", "pass:"})
                          .exitCode,
                      0);
            Ko::Handle<Ko::ICertificateStore> file;
            Ko::String path(pfx);
            ASSERT_EQ(Ko_OpenCertStore(path.Get(), Ko::CertificateStorePkcs12, file.ReleaseAndGetAddressOf()), S_OK);
            Ko::Handle<Ko::ICertificate> first;
            ASSERT_EQ(file->First(first.ReleaseAndGetAddressOf()), S_OK);
            ASSERT_EQ(library->Add(first.Get(), nullptr), S_OK);
        }
        // Saved once after all were added; the dialog opens the store for itself and so depends on
        // what was saved.
        ASSERT_EQ(library->Save(), S_OK);
    }
    void RemoveCertificate(const std::string& subject)
    {
        Ko::Handle<Ko::ICertificateStore> library;
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, library.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::ICertificate> certificate;
        // The walk ends at the first step that doesn't return S_OK. If no subject matches, nothing
        // is removed and no failure is reported.
        for (HRESULT step = library->First(certificate.ReleaseAndGetAddressOf()); step == S_OK;) {
            KoString* text = nullptr;
            certificate->GetSubject(&text);
            if (TakeText(text) == subject) {
                ASSERT_EQ(library->Remove(certificate.Get()), S_OK);
                // The walk stops here because Next takes the current certificate as its place, and
                // that one has just left the store. Of several with the same subject only the
                // first goes.
                break;
            }
            // The current certificate is still needed as the argument of Next, so the result goes
            // into a handle of its own and is taken over afterwards.
            Ko::Handle<Ko::ICertificate> next;
            step = library->Next(certificate.Get(), next.ReleaseAndGetAddressOf());
            certificate = next;
        }
        ASSERT_EQ(library->Save(), S_OK);
    }
    void StoreServer(const std::string& name)
    {
        Ko::Handle<Ko::Dicom::Services::IServerStore> store;
        ASSERT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::Dicom::Services::IServer> server;
        ASSERT_EQ(store->CreateServer(Ko::String(name).Get(), server.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(store->Add(server.Get()), S_OK);
        // Adding and saving are separate steps; the dialog made later has to find the name in the
        // saved store.
        ASSERT_EQ(store->Save(), S_OK);
    }

    // The folder lives as long as the test, and a name stored twice simply writes its key and
    // certificate files again.
    qm::test::TempFolder files{"qm-server-editor-files"};
    // Null until Make succeeds, which is how Make and TearDown know whether there is something to
    // release.
    Ko::Dialogs::IEditDicomServerDialog* dialog = nullptr;
};

// One table drives the form through each refusal and each way to pass. A refused case has to show
// its one message, put the focus on the field at fault and leave the dialog open.
TEST_F(ServerEditorTest, OkChecksTheFormInOrder)
{
    StoreServer("Taken");
    struct Case {
        const char* what;
        std::string name, endpoint, called, calling;
        int scheme;
        // Empty for a plain message; one entry for a case that is expected to bring up the
        // question.
        std::deque<int> answers;
        std::vector<std::string> boxes;
        int result;
        UINT focus;  // the control that has the focus after a refusal
    };
    // The schemes count from 0: DICOM, DICOMS, HTTP, HTTPS. The row "no address" has a valid name
    // and so passes the name checks, while the last row leaves both AE titles empty and passes
    // because HTTP has none.
    const Case cases[] = {
        {"no name", "", "h", "C", "A", 0, {}, {"Please enter a name for the server."}, IDCANCEL, Dialog::kNameId},
        {"a stored name", "Taken", "h", "C", "A", 0, {}, {"A server with this name already exists."}, IDCANCEL, Dialog::kNameId},
        {"no address", "PACS", "", "C", "A", 0, {}, {"Please enter an address for the server."}, IDCANCEL, Dialog::kEndpointId},
        {"no called AE", "PACS", "h", "", "A", 1, {}, {"Please enter a Called AE Title for the server."}, IDCANCEL, Dialog::kCalledId},
        {"no calling AE, No", "PACS", "h", "C", "", 0, {IDNO}, {"Are you sure you don't want to define a Calling AE Title?"}, IDCANCEL, Dialog::kCallingId},
        {"no calling AE, Yes", "PACS", "h", "C", "", 0, {IDYES}, {"Are you sure you don't want to define a Calling AE Title?"}, IDOK, 0},
        {"HTTP needs no AE", "PACS", "h", "", "", 2, {}, {}, IDOK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(Ko::PropertySet(nullptr));
        // The recorded boxes outlive a run, so they are cleared for each case.
        boxes.clear();
        answers = c.answers;
        bool focused = false;
        const int result = Run([&] {
            // The scheme comes first because changing it loads the AE titles again from the
            // settings, which would wipe out typed ones.
            ChooseScheme(c.scheme);
            TypeInto(Window(), Dialog::kNameId, c.name);
            TypeInto(Window(), Dialog::kEndpointId, c.endpoint);
            // Under HTTP the AE rows are hidden, so there is nothing to type into.
            if (c.scheme < 2) {
                TypeInto(Window(), Dialog::kCalledId, c.called);
                TypeInto(Window(), Dialog::kCallingId, c.calling);
            }
            ClickButton(Window(), IDOK);
            // An end code of 0 means that OK was refused and the dialog is still open. The focus
            // is read here, inside the run, while the refusal is still on screen.
            if (c.focus && Object()->endCode == 0) {
                QWidget* control = ItemOf(Window(), c.focus)->GetWidget();
                // The window's own focus widget is asked for, which is right even when the window
                // isn't the active one on the desktop.
                focused = control->window()->focusWidget() == control;
            }
        });
        EXPECT_EQ(result, c.result);
        std::vector<std::string> texts;
        for (const Box& box : boxes) {
            texts.push_back(box.text);
            // Type 4 is the question with Yes and No, expected just where an answer was queued; a
            // plain message has type 0.
            EXPECT_EQ(box.type, c.answers.empty() ? 0u : 4u) << box.text;
        }
        EXPECT_EQ(texts, c.boxes);
        if (c.focus) {
            EXPECT_TRUE(focused);
        }
        if (result == IDOK) {
            const Ko::PropertySet saved = Result();
            EXPECT_EQ(saved.GetName().ToStdString(), "PACS");
            // Both cases that pass leave the calling title empty, and then the property is missing
            // altogether, not stored as an empty text.
            EXPECT_FALSE(saved.GetProperty("Calling").Get());
            EXPECT_EQ(saved.GetValue("Uri").GetString(), c.scheme == 2 ? "http://h" : "dicom://h");
        }
    }
}

TEST_F(ServerEditorTest, ACertificateGoneFromTheStoreIsAskedAbout)
{
    // The certificate is stored anew for each answer, since the round before has removed it.
    for (int answer : {IDNO, IDYES}) {
        StoreCertificates({"Gone"});
        Make(Ko::PropertySet(nullptr));
        boxes.clear();
        answers = {answer};
        const int result = Run([&] {
            TypeInto(Window(), Dialog::kNameId, "Secure");
            TypeInto(Window(), Dialog::kEndpointId, "h:2762");
            // The endpoint typed before this survives the change of scheme, the AE titles would
            // not; that is why they follow.
            ChooseScheme(1);
            TypeInto(Window(), Dialog::kCalledId, "C");
            TypeInto(Window(), Dialog::kCallingId, "A");
            ChooseCertificate("Gone");
            // Removed after it was chosen, so the list still shows it and only the check made by
            // OK can notice that it is gone.
            RemoveCertificate("Gone");
            ClickButton(Window(), IDOK);
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], (Box{"The specified certificate does not exist.  Continue anyways?", "Error", 4}));
        EXPECT_EQ(result, answer == IDYES ? IDOK : IDCANCEL);
        if (answer == IDYES) {
            // Going on saves the server without any certificate, not with the name of the lost
            // one.
            EXPECT_FALSE(Result().GetProperty("Cert").Get());
        }
    }
}

TEST_F(ServerEditorTest, TheEndpointAndSchemeComeFromTheUri)
{
    struct Case {
        const char* uri;
        int scheme;
        const char* endpoint;
        bool certificates;
    } cases[] = {
        {"dicoms://pacs.example:11112", 1, "pacs.example:11112", true},
        {"dicom://pacs.example", 0, "pacs.example", false},
        {"HTTPS://web.example:8443/wado", 3, "web.example:8443", true},
        {"ftp://files.example:21", 0, "files.example:21", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        const Ko::PropertySet settings("Archive");
        settings.SetValue("Uri", Ko::Variant(c.uri));
        Make(settings);
        // No case expects -1, so a run that never reached its steps can't pass.
        int scheme = -1;
        std::string endpoint, title;
        bool certificates = false, readOnly = false;
        Run([&] {
            scheme = Combo(Dialog::kSchemeId)->currentIndex();
            endpoint = Text(Dialog::kEndpointId);
            certificates = Enabled(Window(), Dialog::kCertificateId);
            // The name of a server that is already set can't be edited; the new server at the end
            // of the test has to allow it.
            readOnly = qobject_cast<QLineEdit*>(ItemOf(Window(), Dialog::kNameId)->GetWidget())->isReadOnly();
            title = TextOf(Window());
        });
        EXPECT_EQ(scheme, c.scheme);
        EXPECT_EQ(endpoint, c.endpoint);
        EXPECT_EQ(certificates, c.certificates);
        EXPECT_TRUE(readOnly);
        EXPECT_EQ(title, "Dicom Server - Archive");
    }
    Make(Ko::PropertySet(nullptr));
    std::string title;
    // Starts as the opposite of what is expected, so the step has to run for the check to pass.
    bool readOnly = true;
    Run([&] {
        title = TextOf(Window());
        readOnly = qobject_cast<QLineEdit*>(ItemOf(Window(), Dialog::kNameId)->GetWidget())->isReadOnly();
    });
    EXPECT_EQ(title, "New DICOM Server");
    EXPECT_FALSE(readOnly);
}

TEST_F(ServerEditorTest, SchemesHideTheAeRowsAndTheParametersTheyDoNotAllow)
{
    const Ko::PropertySet settings("PACS");
    settings.SetValue("Uri", Ko::Variant("dicom://h:104"));
    settings.SetValue("Called", Ko::Variant("STORESCP"));
    settings.SetValue("Calling", Ko::Variant("QUILL"));
    Ko::Variant pdu;
    Ko_InitVariantFromUInt32(&pdu, 32768);
    settings.SetValue("MaxPduLength", pdu);
    Make(settings);
    std::vector<std::string> onDicom, onHttp, backOnDicom;
    std::vector<bool> httpShown, dicomShown;
    std::string calledAfterSwitch;
    std::vector<std::vector<std::pair<UINT, std::string>>> offered;
    Run([&] {
        onDicom = ParameterRows();
        // This text is only in the edit. The change of scheme on the next line replaces it with
        // the "STORESCP" of the settings.
        TypeInto(Window(), Dialog::kCalledId, "TYPED");
        ChooseScheme(1);  // DICOMS: both AE edits reloaded from the settings
        calledAfterSwitch = Text(Dialog::kCalledId);
        ChooseScheme(2);
        onHttp = ParameterRows();
        for (UINT id : {Dialog::kCalledId, Dialog::kCallingId, Dialog::kRolesId})
            httpShown.push_back(Visible(Window(), id));
        // No choice is queued, so the menu is recorded and nothing is added: the list has its
        // single row again afterwards.
        ClickButton(Window(), Dialog::kAddParameterId);
        ChooseScheme(0);
        backOnDicom = ParameterRows();
        for (UINT id : {Dialog::kCalledId, Dialog::kCallingId, Dialog::kRolesId})
            dicomShown.push_back(Visible(Window(), id));
        ClickButton(Window(), Dialog::kAddParameterId);
        ChooseScheme(2);
        ClickButton(Window(), IDOK);
    });
    EXPECT_EQ(onDicom, std::vector<std::string>{"Max PDU Length"});
    EXPECT_EQ(calledAfterSwitch, "STORESCP");
    EXPECT_EQ(onHttp, std::vector<std::string>{"Max PDU Length (hidden)"});
    EXPECT_EQ(httpShown, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(backOnDicom, std::vector<std::string>{"Max PDU Length"});
    EXPECT_EQ(dicomShown, (std::vector<bool>{true, true, true}));
    ASSERT_EQ(menus.size(), 2u);
    // The menu leaves out "Max PDU Length" even under HTTP, because the hidden row still counts as
    // present. Hence both menus are the same.
    EXPECT_EQ(menus[0].items, (std::vector<std::pair<UINT, std::string>>{{101, "Implementation UID"}, {102, "Implementation Version"}}));
    EXPECT_EQ(menus[1].items, (std::vector<std::pair<UINT, std::string>>{{101, "Implementation UID"}, {102, "Implementation Version"}}));
    // Saved under HTTP: no AE titles, the hidden parameter dropped.
    EXPECT_EQ(NamesOf(Result()), (std::vector<std::string>{"Uri", "Profile"}));
    // The port stays as it was loaded; changing the scheme replaces only the part in front of it.
    EXPECT_EQ(Result().GetValue("Uri").GetString(), "http://h:104");
}

TEST_F(ServerEditorTest, TheRebuiltSettingsKeepTheirOrderAndDropWhatTheFormDoesNotShow)
{
    // "Lab2" is stored first, so a search by prefix would stop at the wrong certificate.
    StoreCertificates({"Lab2", "Lab"});
    const Ko::PropertySet settings("PACS");
    // A property the form has no field for. The values are also set in a different order from the
    // one expected at the end, so the saved order can't come from the input.
    settings.SetValue("Foo", Ko::Variant("dropped"));
    Ko::Variant pdu;
    Ko_InitVariantFromUInt32(&pdu, 16384);
    settings.SetValue("MaxPduLength", pdu);
    settings.SetValue("Calling", Ko::Variant("QUILL"));
    settings.SetValue("Uri", Ko::Variant("dicoms://127.0.0.1:2762"));
    settings.SetValue("Called", Ko::Variant("STORESCP"));
    settings.SetValue("Cert", Ko::Variant("Lab"));
    const Ko::PropertySet profile;
    Ko::Variant held;
    Ko_InitVariantFromProps(&held, profile.Get());
    settings.SetValue("Profile", held);
    Make(settings);
    std::string selected;
    Run([&] {
        selected = Combo(Dialog::kCertificateId)->currentText().toStdString();
        // Queued before the click, because the menu opens and takes its answer while the click is
        // being handled.
        choices.push_back(101);  // "+": Implementation UID, then its value typed into the grid's editor
        ClickButton(Window(), Dialog::kAddParameterId);
        // The grid's in-place editor is open on the new row's value.
        const HWND editor = GridOf(Grid())->edit;
        QWidget* typed = editor ? CWnd::FromHandle(editor)->GetWidget() : nullptr;
        // A failure here leaves only the steps, so the clicks and keys after it are skipped and
        // the checks below still run.
        ASSERT_NE(typed, nullptr);
        // The characters go in one at a time as key presses with text, the way a user types.
        for (const QChar c : QString("1.2.3"))
            qm::test::PressKey(typed, 0, QString(c));
        // Return commits the text to the row; this comes before OK so that the saved set has the
        // new value.
        qm::test::PressKey(typed, Qt::Key_Return);
        ClickButton(Window(), IDOK);
    });
    // "Lab" exactly, though "Lab2" comes first and begins with it.
    EXPECT_EQ(selected, "Lab");
    const Ko::PropertySet saved = Result();
    EXPECT_EQ(NamesOf(saved),
              (std::vector<std::string>{"Uri", "Cert", "Called", "Calling", "MaxPduLength", "ImplementationUID", "Profile"}));
    EXPECT_EQ(saved.GetValue("Cert").GetString(), "Lab");
    EXPECT_EQ(saved.GetValue("ImplementationUID").GetString(), "1.2.3");
    uint32_t length = 0;
    // The length has to come back as a number, though the grid shows it as text.
    EXPECT_TRUE(saved.GetValue("MaxPduLength").TryGetUInt32(length));
    EXPECT_EQ(length, 16384u);
    // The pointers are compared: the profile is handed through as the same object, not as an equal
    // copy.
    EXPECT_EQ(saved.GetValue("Profile").GetPropertySet().Get(), profile.Get());
}

TEST_F(ServerEditorTest, ACertificateWithoutAnExactMatchKeepsTheSelection)
{
    StoreCertificates({"Lab2"});
    const Ko::PropertySet settings("PACS");
    settings.SetValue("Uri", Ko::Variant("dicoms://127.0.0.1:2762"));
    settings.SetValue("Called", Ko::Variant("STORESCP"));
    settings.SetValue("Calling", Ko::Variant("QUILL"));
    settings.SetValue("Cert", Ko::Variant("Lab"));
    Make(settings);
    // Starts at a valid index, so the -1 expected below must have been read from the list.
    int selected = 0;
    Run([&] {
        selected = Combo(Dialog::kCertificateId)->currentIndex();
        // The settings loaded still name "Lab". Only a set rebuilt by OK can lack the certificate,
        // so the last check depends on this click.
        ClickButton(Window(), IDOK);
    });
    EXPECT_EQ(selected, -1);
    EXPECT_FALSE(Result().GetProperty("Cert").Get());  // never "Lab2"
}

TEST_F(ServerEditorTest, MinusRemovesTheSelectedParameterAndTheMenuOffersOnlyMissingOnes)
{
    const Ko::PropertySet settings("PACS");
    settings.SetValue("Uri", Ko::Variant("dicom://h"));
    settings.SetValue("Called", Ko::Variant("C"));
    settings.SetValue("Calling", Ko::Variant("A"));
    settings.SetValue("ImplementationUID", Ko::Variant("1.2"));
    settings.SetValue("ImplementationVersion", Ko::Variant("V1"));
    Ko::Variant pdu;
    Ko_InitVariantFromUInt32(&pdu, 16384);
    settings.SetValue("MaxPduLength", pdu);
    Make(settings);
    std::vector<std::string> after;
    // Both start as the opposite of what is expected, so neither check passes unless its step has
    // run.
    bool enabledBefore = true, enabledAfterClick = false;
    Run([&] {
        ClickButton(Window(), Dialog::kAddParameterId);  // all present: an empty menu
        enabledBefore = Enabled(Window(), Dialog::kRemoveParameterId);
        // The second row is "Implementation Version". The grid is given the row's own number, not
        // its place in the list of rows. The click selects the row, which enables the minus
        // button.
        ClickGridRow(Grid(), GridRows(Grid()).at(1).row);
        enabledAfterClick = Enabled(Window(), Dialog::kRemoveParameterId);
        ClickButton(Window(), Dialog::kRemoveParameterId);
        after = ParameterRows();
        ClickButton(Window(), IDOK);
    });
    // The menu opens even with nothing to offer, so one empty menu is recorded.
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_TRUE(menus[0].items.empty());
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(enabledAfterClick);
    EXPECT_EQ(after, (std::vector<std::string>{"Implementation UID", "Max PDU Length"}));
    EXPECT_FALSE(Result().GetProperty("ImplementationVersion").Get());
}

TEST_F(ServerEditorTest, TheCertificateButtonRunsTheManagerAloneAndRefillsTheList)
{
    StoreCertificates({"First"});
    Make(Ko::PropertySet(nullptr));
    std::vector<std::string> before, after;
    bool managerShown = false;
    Run([&] {
        for (int i = 0; i < Combo(Dialog::kCertificateId)->count(); ++i)
            before.push_back(Combo(Dialog::kCertificateId)->itemText(i).toStdString());
        // Set up before the click, because the click returns only once the manager's own modal run
        // has ended.
        WhenNested(Window(), [&](HWND manager, Ko::DialogHandle* handle) {
            // The cast gives null for any other dialog, so this proves which one was opened.
            managerShown = dynamic_cast<Vu::Dialogs::ManageCertificatesDialog*>(handle) != nullptr;
            // The store changes behind the editor's back while the manager is open. The new name
            // can appear only if the editor reads the store again afterwards, and it must do so
            // even though the manager is cancelled.
            StoreCertificates({"Second"});
            ClickButton(manager, IDCANCEL);
        });
        ClickButton(Window(), Dialog::kCertificatesId);
        for (int i = 0; i < Combo(Dialog::kCertificateId)->count(); ++i)
            after.push_back(Combo(Dialog::kCertificateId)->itemText(i).toStdString());
    });
    EXPECT_TRUE(managerShown);
    EXPECT_EQ(before, std::vector<std::string>{"First"});
    // Sorted so that the check is about which names are listed, not about the order the store
    // gives them in.
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, (std::vector<std::string>{"First", "Second"}));
}

}  // namespace edit_server_dialog_test

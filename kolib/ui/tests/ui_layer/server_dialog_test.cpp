// The five-page server manager made by identifier and driven inside its
// modal run by clicks and typing on its pages: the page protocol (button
// texts per page, requests accepted and refused, activation reloading the
// pages), the close box, the abstract syntax page's result stored into a
// group row and into an entry row, servers saved into "Servers.config" or,
// when the store cannot take them, the error shown with the editor kept, a
// new server named like a stored one refused, and the dialog opened on a
// server. Screenshots of the five pages go to QM_UI_DOC_DIR.
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Ko/ClientString.h"
#include "Ko/DicomServers.h"
#include "Ko/Dialogs.h"
#include "Ko/ObjectInfo.h"
#include "abstract_syntax_dialog.h"
#include "edit_server_dialog.h"
#include "manage_certificates_dialog.h"
#include "select_server_dialog.h"
#include "select_uid_dialog.h"
#include "server_dialog.h"
#include "server_dialogs_driver.h"
#include "service_profile_dialog.h"

namespace server_dialog_test {

namespace fs = std::filesystem;
using namespace qm::test::server_dialogs;
using Vu::Dialogs::DicomServerDialog;
using Host = DicomServerDialog;
using Editor = Vu::Dialogs::EditDicomServerDialog;
using List = Vu::Dialogs::SelectDicomServerDialog;
using Profile = Vu::Dialogs::EditDicomServiceProfileDialog;
using Syntax = Vu::Dialogs::EditDicomServiceAbstractSyntaxDialog;
using Picker = Vu::Dialogs::SelectDicomUidDialog;

// Typed into the UID picker and later expected twice: as the cell of the new row and as the key of
// its entry in the saved profile.
constexpr char kVerification[] = "1.2.840.10008.1.1";

// What a user can tell about the dialog at one moment: the page and the texts of its two buttons.
// The defaulted comparison covers all three members, so a whole walk through the pages can be
// compared as one vector.
struct PageState {
    int page;
    std::string ok;  // "(hidden)" when the button is not shown
    std::string cancel;
    bool operator==(const PageState&) const = default;
};

// Holds one reference to the dialog from Make until TearDown. The tests act through pages and
// buttons inside Run, copy what they see into locals, and do the checks after the modal run has
// ended.
class ServerManagerTest : public DialogTest {
protected:
    void TearDown() override
    {
        // Released before the base class clears up. The pointer may be null: a test that never
        // called Make, or one that released the dialog itself and reset the pointer, leaves
        // nothing to do here.
        if (dialog)
            dialog->Release();
        DialogTest::TearDown();
    }
    // Overwrites `dialog` without releasing it, so the pointer must be null on entry. A test that
    // calls this more than once has to release and reset it in between.
    void Make()
    {
        void* made = nullptr;
        ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::IDicomServerDialog::IID, &made), S_OK);
        dialog = static_cast<Ko::Dialogs::IDicomServerDialog*>(made);
    }
    // Valid because Make is the one place that sets the pointer and it asks for this dialog's
    // identifier.
    Host* Object() const { return static_cast<Host*>(dialog); }
    HWND Window() const { return Object()->window; }
    HWND Page(int page) const { return Object()->PageWindow(page); }
    // Hides the base class's Run, so a test that drives some other dialog has to call
    // DialogTest::Run by its full name.
    int Run(std::function<void()> steps) { return DialogTest::Run(dialog, Object(), std::move(steps)); }
    fs::path ConfigFile() const { return root.path() / "Orvane" / "Servers.config"; }
    PageState State() const
    {
        // A hidden button still has a text, so "(hidden)" stands in for it. Otherwise a page that
        // wrongly showed the button and one that hid it could look the same.
        const bool okShown = Visible(Window(), IDOK);
        return {Object()->CurrentPage(), okShown ? TextOf(ItemOf(Window(), IDOK)->GetSafeHwnd()) : "(hidden)",
                TextOf(ItemOf(Window(), IDCANCEL)->GetSafeHwnd())};
    }
    // Only the current page is shown.
    bool OnlyCurrentShown() const
    {
        // For each page that has a window, being visible must equal being current; pages without a
        // window are skipped. The comparison with 0 turns the BOOL into a bool, so that the two
        // sides can be compared.
        for (int i = 0; i < Host::kPageCount; ++i)
            if (Page(i) && (CWnd::FromHandle(Page(i))->IsWindowVisible() != 0) != (i == Object()->CurrentPage()))
                return false;
        return true;
    }
    // Does nothing unless the folder variable is set and not empty. It grabs the live widget, so
    // it has to be called from within the run.
    void Shot(const char* name) const
    {
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs)
            CWnd::FromHandle(Window())->GetWidget()->grab().save(QString::fromUtf8(docs) + "/kolib-server-dialog-" + name + ".png");
    }
    // Opens the store anew and returns the names in store order, which lets tests check order and
    // number along with the names.
    std::vector<std::string> StoredNames() const
    {
        Ko::Handle<Ko::Dicom::Services::IServerStore> store;
        EXPECT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
        std::vector<std::string> names;
        for (UINT i = 0; i < store->GetCount(); ++i) {
            Ko::Handle<Ko::Dicom::Services::IServer> server;
            store->GetAt(i, server.ReleaseAndGetAddressOf());
            names.push_back(Ko::Dicom::Services::Server(server.Get()).GetName());
        }
        return names;
    }
    // Puts a server into the store before a test begins. The Uri is set first, then Add puts the
    // definition into the store object and Save writes it out; a dialog made afterwards opens its
    // own store and relies on that Save.
    void StoreServer(const std::string& name, const std::string& uri)
    {
        Ko::Handle<Ko::Dicom::Services::IServerStore> store;
        ASSERT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::Dicom::Services::IServer> server;
        ASSERT_EQ(store->CreateServer(Ko::String(name).Get(), server.ReleaseAndGetAddressOf()), S_OK);
        Ko::Dicom::Services::Server(server.Get()).GetProperties().SetValue("Uri", Ko::Variant(uri.c_str()));
        ASSERT_EQ(store->Add(server.Get()), S_OK);
        ASSERT_EQ(store->Save(), S_OK);
    }
    // Types the four fields of the editor page. The page must already be open, so callers first
    // click Add on the list.
    void FillEditor(const std::string& name, const std::string& endpoint)
    {
        const HWND editor = Page(Host::kEditorPage);
        TypeInto(editor, Editor::kNameId, name);
        TypeInto(editor, Editor::kEndpointId, endpoint);
        TypeInto(editor, Editor::kCalledId, "STORESCP");
        TypeInto(editor, Editor::kCallingId, "QUILL");
    }
    // Reads the settings of the server that the editor page is working on, before they reach the
    // store. The pointer is borrowed and not released here. With no server held, an empty set
    // comes back.
    Ko::PropertySet EditedSettings() const
    {
        Ko::Dicom::Services::IServer* held = Object()->EditorPage()->HeldServer();
        return held ? Ko::Dicom::Services::Server(held).GetProperties() : Ko::PropertySet(nullptr);
    }
    HWND ProfileGrid() const { return ItemOf(Page(Host::kProfilePage), Profile::kGridId)->GetSafeHwnd(); }
    // Finds a top-level row by its text; children are not searched, and null means no such row.
    // The result points into the vector passed in. With a temporary, as in Row(GridRows(...),
    // "Verify")->row, it is valid until the end of that full expression, so the pointer must not
    // be kept.
    const GridRow* Row(const std::vector<GridRow>& rows, const std::string& text) const
    {
        for (const GridRow& row : rows)
            if (row.text == text)
                return &row;
        return nullptr;
    }
    // Sends the host the same kind of notification a page would, naming the current page as the
    // sender. SendMessage returns only after the host has answered, so the structure can live on
    // the stack. The return value is that answer; the first test expects 0 for an identifier that
    // is no page.
    LRESULT Request(const GUID& page, IUnknown* object = nullptr) const
    {
        Ko::Dialogs::PageNotification request{};
        request.header.hwndFrom = Page(Object()->CurrentPage());
        request.header.code = Ko::Dialogs::PageNotificationCode;
        request.page = page;
        request.object = object;
        return SendMessage(Window(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
    }

    Ko::Dialogs::IDicomServerDialog* dialog = nullptr;
};

TEST_F(ServerManagerTest, ThePageProtocolFromTheListToTheAbstractSyntaxAndBack)
{
    Make();
    std::vector<PageState> states;
    std::vector<bool> onlyCurrent;
    std::vector<std::string> captions;
    // Starts at -1, so the 0 expected later must have come from the host.
    LRESULT unknown = -1;
    PageState afterUnknown{};
    std::vector<GridRow> afterGroupSave, afterEntrySave;
    Ko::PropertySet savedProfile(nullptr);
    std::vector<std::string> listed;
    // Records state, visibility and caption together, so index i means the same moment in all
    // three vectors. The numbers in the remarks below are page numbers, not positions in these
    // vectors.
    const auto note = [&] {
        states.push_back(State());
        onlyCurrent.push_back(OnlyCurrentShown());
        captions.push_back(TextOf(Window()));
    };
    const int result = Run([&] {
        note();  // 0: the list
        Shot("list");
        ClickButton(Page(Host::kListPage), List::kAddId);
        note();  // 1: a new server
        FillEditor("PACS", "127.0.0.1:11112");
        Shot("editor");
        ClickButton(Page(Host::kEditorPage), Editor::kCertificatesId);
        note();  // 2: the certificates
        Shot("certificates");
        ClickButton(Window(), IDCANCEL);  // "Done"
        note();  // back on 1
        // A made-up identifier that belongs to no page. The state is read right after it, because
        // a refused request must also leave the editor page and its buttons as they were.
        unknown = Request(GUID{0x12345678, 0x1, 0x2, {0, 1, 2, 3, 4, 5, 6, 7}});
        afterUnknown = State();
        ClickLink(Page(Host::kEditorPage), Editor::kRolesId);
        note();  // 3: the profile
        // The selected row decides what Add works on: with the group row "Verify" selected, the
        // new entry lands in that group.
        ClickGridRow(ProfileGrid(), Row(GridRows(ProfileGrid()), "Verify")->row);
        // Set up before the click on Add, since the picker opens and closes while that click is
        // being handled.
        WhenNested(Window(), [](HWND picker, Ko::DialogHandle*) {
            TypeInto(picker, Picker::kEditId, kVerification);
            ClickButton(picker, IDOK);
        });
        ClickButton(Page(Host::kProfilePage), Profile::kAddId);
        note();  // 4: the new entry
        Shot("abstract-syntax");
        ClickButton(Window(), IDOK);  // into the group row
        note();  // back on 3
        // Taken now, before the entry is edited, so that the later snapshot can show whether the
        // edit replaced the row or added another.
        afterGroupSave = GridRows(ProfileGrid());
        Shot("profile");
        // "..." on the entry: page 4 on a copy; its transfer list replaced, then Save into the entry row.
        ClickGridRow(ProfileGrid(), Row(GridRows(ProfileGrid()), "Verify")->children.at(0).row);
        ClickButton(Page(Host::kProfilePage), Profile::kEditId);
        const HWND syntaxGrid = ItemOf(Page(Host::kAbstractSyntaxPage), Syntax::kGridId)->GetSafeHwnd();
        ClickGridRow(syntaxGrid, GridRows(syntaxGrid).at(0).row);
        // The old transfer syntax goes first and the new one is added after it. The check after
        // the run expects a list with just the new UID, so neither a leftover row nor a lost
        // addition would pass.
        ClickButton(Page(Host::kAbstractSyntaxPage), Syntax::kRemoveId);
        WhenNested(Window(), [](HWND picker, Ko::DialogHandle*) {
            TypeInto(picker, Picker::kEditId, "1.2.840.10008.1.2.5");
            ClickButton(picker, IDOK);
        });
        ClickButton(Page(Host::kAbstractSyntaxPage), Syntax::kAddId);
        // This time page 4 was opened from an entry and not from a group, so Save has to write
        // back into that row.
        ClickButton(Window(), IDOK);
        afterEntrySave = GridRows(ProfileGrid());
        ClickButton(Window(), IDOK);  // the profile into the edited server
        note();  // back on 1
        // Read between the two saves: the profile is already in the edited server, while the
        // server itself is not yet in the store.
        savedProfile = EditedSettings().GetValue("Profile").GetPropertySet();
        ClickButton(Window(), IDOK);  // saved: back on the list
        note();
        QTreeWidget* tree = qobject_cast<QTreeWidget*>(ItemOf(Page(Host::kListPage), List::kListId)->GetWidget());
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            listed.push_back(tree->topLevelItem(i)->text(0).toStdString() + " " + tree->topLevelItem(i)->text(1).toStdString());
        ClickButton(Window(), IDCANCEL);
    });
    // Cancel on the list is the result even though a server was saved on the way; saving happens
    // on the editor page and does not depend on how the list is left.
    EXPECT_EQ(result, IDCANCEL);
    // One row for each call of note, nine in all: list, editor, certificates, editor, profile,
    // abstract syntax, profile, editor, list. Page 2 has "Done" and no OK button, since its second
    // button only leads back.
    const std::vector<PageState> expected = {
        {0, "OK", "Cancel"},   {1, "Save", "Cancel"}, {2, "(hidden)", "Done"}, {1, "Save", "Cancel"},
        {3, "Save", "Cancel"}, {4, "Save", "Cancel"}, {3, "Save", "Cancel"}, {1, "Save", "Cancel"},
        {0, "OK", "Cancel"},
    };
    EXPECT_EQ(states, expected);
    for (size_t i = 0; i < onlyCurrent.size(); ++i)
        EXPECT_TRUE(onlyCurrent[i]) << i;
    // An ASSERT because fixed positions up to 8 are read next; a shorter vector must stop the test
    // here.
    ASSERT_EQ(captions.size(), expected.size());
    EXPECT_EQ(captions[0], "Select a Server");
    EXPECT_EQ(captions[1], "New DICOM Server");
    EXPECT_EQ(captions[8], "Select a Server");
    EXPECT_EQ(unknown, 0);
    EXPECT_EQ(afterUnknown, (PageState{1, "Save", "Cancel"}));

    // Points into `afterGroupSave`, which lives to the end of the test.
    const GridRow* verify = Row(afterGroupSave, "Verify");
    ASSERT_NE(verify, nullptr);
    ASSERT_EQ(verify->children.size(), 1u);
    EXPECT_EQ(verify->children[0].cell, kVerification);
    ASSERT_TRUE(savedProfile.Get());
    // The profile is nested: group name, then abstract syntax UID, then the entry with its
    // "Transfer" list. A missing UID gives an empty set, which the assertion below stops at.
    const Ko::PropertySet entry =
        savedProfile.GetValue("Verify").GetPropertySet().GetValue(kVerification).GetPropertySet();
    ASSERT_TRUE(entry.Get());
    EXPECT_EQ(StringsOf(entry.GetValue("Transfer")), std::vector<std::string>{"1.2.840.10008.1.2.5"});
    // Still one child after the edit: the entry was replaced, not stored a second time.
    EXPECT_EQ(Row(afterEntrySave, "Verify")->children.size(), 1u);
    EXPECT_EQ(listed, std::vector<std::string>{"PACS 127.0.0.1:11112"});
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"PACS"});
    EXPECT_TRUE(boxes.empty());
    KeepSeed(ConfigFile(), "edited_entry.json");
}

TEST_F(ServerManagerTest, TheCloseBoxEndsFromAnyPageAndWritesNothing)
{
    StoreServer("Archive", "dicom://archive.example");
    // Reads the whole file as bytes, once here and once at the end, so any change of content is
    // noticed, not just a changed server.
    const std::string before = [&] {
        std::ifstream in(ConfigFile());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Each pass makes a new dialog and walks to the page under test. The conditions build on each
    // other: page 2 is reached by way of page 1, so that pass takes both steps.
    for (int page : {0, 1, 2}) {
        SCOPED_TRACE(page);
        Make();
        int shown = -1;
        const int result = Run([&] {
            if (page >= 1) {
                ClickButton(Page(Host::kListPage), List::kAddId);
                FillEditor("Fresh", "h");
            }
            if (page >= 2)
                ClickButton(Page(Host::kEditorPage), Editor::kCertificatesId);
            shown = Object()->CurrentPage();
            // Closes the widget itself and does not click Cancel. On the certificates page Cancel
            // would only lead back to the editor, while the close box must end the dialog from
            // there too, with a filled-in server unsaved.
            CWnd::FromHandle(Window())->GetWidget()->close();
        });
        EXPECT_EQ(shown, page);
        EXPECT_EQ(result, IDCANCEL);
        dialog->Release();
        // Reset after the release, because the next pass assigns the pointer anew and TearDown
        // would otherwise release the last dialog twice.
        dialog = nullptr;
    }
    std::ifstream in(ConfigFile());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

TEST_F(ServerManagerTest, CancelWalksBackAndTheListCancelEnds)
{
    Make();
    std::vector<int> pages;
    const int result = Run([&] {
        ClickButton(Page(Host::kListPage), List::kAddId);
        FillEditor("Fresh", "h");
        ClickLink(Page(Host::kEditorPage), Editor::kRolesId);
        ClickGridRow(ProfileGrid(), Row(GridRows(ProfileGrid()), "Store")->row);
        WhenNested(Window(), [](HWND picker, Ko::DialogHandle*) {
            TypeInto(picker, Picker::kEditId, "1.2.840.10008.5.1.4.1.1.2");
            ClickButton(picker, IDOK);
        });
        ClickButton(Page(Host::kProfilePage), Profile::kAddId);
        // Three Cancels lead from page 4 to 3, 1 and 0, each page noted before its click. The
        // certificates page is not passed, as it was not visited on the way in. The Cancel after
        // the loop is clicked on the list, where there is nothing to go back to, and so ends the
        // run.
        for (int i = 0; i < 3; ++i) {
            pages.push_back(Object()->CurrentPage());
            ClickButton(Window(), IDCANCEL);
        }
        pages.push_back(Object()->CurrentPage());
        ClickButton(Window(), IDCANCEL);
    });
    EXPECT_EQ(pages, (std::vector<int>{4, 3, 1, 0}));
    EXPECT_EQ(result, IDCANCEL);
    // Name, endpoint and a picked UID had been entered by then; none of it may reach the store.
    EXPECT_TRUE(StoredNames().empty());
}

TEST_F(ServerManagerTest, OpenedOnAServerItEditsWithoutWritingTheStore)
{
    const Ko::PropertySet settings("Archive");
    settings.SetValue("Uri", Ko::Variant("dicom://archive.example:104"));
    settings.SetValue("Called", Ko::Variant("ARCHIVE"));
    settings.SetValue("Calling", Ko::Variant("QUILL"));
    Make();
    // Set before the run, so the dialog starts on the editor page and not on the list.
    ASSERT_EQ(dialog->SetServer(settings.Get()), S_OK);
    PageState first{}, afterVisit{};
    const int result = Run([&] {
        first = State();
        ClickButton(Page(Host::kEditorPage), Editor::kCertificatesId);
        ClickButton(Window(), IDCANCEL);
        // Same page, other button text: it reads "OK" when the dialog opens on a server and "Save"
        // after the visit to the certificates, so the two states are checked separately.
        afterVisit = State();
        TypeInto(Page(Host::kEditorPage), Editor::kEndpointId, "archive.example:11112");
        // Here OK ends the whole dialog with IDOK. In the walk that began on the list, the same
        // button saved the server and went back there.
        ClickButton(Window(), IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(first, (PageState{1, "OK", "Cancel"}));
    EXPECT_EQ(afterVisit, (PageState{1, "Save", "Cancel"}));
    Ko::IPropertySet* out = nullptr;
    ASSERT_EQ(dialog->GetServer(&out), S_OK);
    ASSERT_NE(out, nullptr);
    // The wrapper adds its own reference before the one from GetServer is released.
    const Ko::PropertySet edited(out);
    out->Release();
    EXPECT_EQ(edited.GetName().ToStdString(), "Archive");
    // Only host and port were typed; the scheme is put in front of them again when the Uri is
    // built.
    EXPECT_EQ(edited.GetValue("Uri").GetString(), "dicom://archive.example:11112");
    // The edited settings go back to the caller through GetServer and nowhere else.
    EXPECT_TRUE(StoredNames().empty());
}

TEST_F(ServerManagerTest, ANewServerNamedLikeAStoredOneStaysOnTheEditor)
{
    StoreServer("PACS", "dicom://old.example");
    Make();
    int page = -1;
    Run([&] {
        ClickButton(Page(Host::kListPage), List::kAddId);
        FillEditor("PACS", "new.example");
        ClickButton(Window(), IDOK);
        // Read after the click on Save. A refused name must leave the user on the editor page with
        // the input, and not send them back to the list.
        page = Object()->CurrentPage();
    });
    EXPECT_EQ(page, Host::kEditorPage);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "A server with this name already exists.");
    Ko::Handle<Ko::Dicom::Services::IServerStore> store;
    ASSERT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Dicom::Services::IServer> kept;
    ASSERT_EQ(store->Find(Ko::String("PACS").Get(), kept.ReleaseAndGetAddressOf()), S_OK);
    // The Uri is still the old one, so the refusal also kept the stored definition from being
    // overwritten by its namesake.
    EXPECT_EQ(Ko::Dicom::Services::Server(kept.Get()).GetProperties().GetValue("Uri").GetString(), "dicom://old.example");
}

TEST_F(ServerManagerTest, AStoreThatCannotBeWrittenIsReportedAndTheEditorStays)
{
    Make();
    int page = -1;
    Run([&] {
        // The file cannot be replaced any more: a folder with content stands in its place.
        fs::remove(ConfigFile());
        // Makes the folder and a child in one call. With something inside it, the outer folder
        // cannot be taken away by a plain remove. This happens during the run, after the dialog
        // has opened, so it is the saving that fails and not the opening.
        fs::create_directories(ConfigFile() / "in-the-way");
        ClickButton(Page(Host::kListPage), List::kAddId);
        FillEditor("PACS", "h");
        ClickButton(Window(), IDOK);
        page = Object()->CurrentPage();
    });
    EXPECT_EQ(page, Host::kEditorPage);
    ASSERT_EQ(boxes.size(), 1u);
    // Only that there is a text is checked, since the wording of a file error can differ between
    // systems.
    EXPECT_FALSE(boxes[0].text.empty());
    // The obstacle is still there, so the failed save did not clear it away to make room.
    EXPECT_TRUE(fs::is_directory(ConfigFile()));
}

TEST_F(ServerManagerTest, TheListAloneAddsThroughAModalEditorAndRefusesAStoredName)
{
    StoreServer("PACS", "dicom://old.example");
    void* made = nullptr;
    ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::ISelectDicomServerDialog::IID, &made), S_OK);
    auto* list = static_cast<Ko::Dialogs::ISelectDicomServerDialog*>(made);
    // This list is a dialog of its own and not page 0 of the host, so Add opens a nested modal
    // editor here instead of switching pages.
    auto* object = static_cast<List*>(list);
    std::vector<std::string> editorBoxes;
    // Named in full because the fixture's own Run drives the member `dialog`, which stays null in
    // this test.
    DialogTest::Run(list, object, [&] {
        // The refused name comes first and a free one second, which also shows that the list still
        // adds servers after a refusal.
        for (const char* name : {"PACS", "Second"}) {
            WhenNested(object->window, [&, name](HWND editor, Ko::DialogHandle* handle) {
                TypeInto(editor, Editor::kNameId, name);
                TypeInto(editor, Editor::kEndpointId, "h");
                TypeInto(editor, Editor::kCalledId, "C");
                TypeInto(editor, Editor::kCallingId, "A");
                ClickButton(editor, IDOK);
                // Refused: still open; the test cancels it.
                if (handle->endCode == 0)
                    for (const Box& box : boxes)
                        editorBoxes.push_back(box.text);
            });
            ClickButton(object->window, List::kAddId);
        }
    });
    // Released by hand, since TearDown knows only the member `dialog`.
    list->Release();
    EXPECT_EQ(editorBoxes, std::vector<std::string>{"A server with this name already exists."});
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"PACS", "Second"}));
}

}  // namespace server_dialog_test

namespace server_dialog_test {

// The definition's Configure: its editor by clicks; on OK the definition is
// stored once, and a store that cannot be written is the answer rather
// than a success.
class ServerConfigureTest : public DialogTest {
protected:
    // Opens the store, finds the server and asks it for its configuration interface. The store and
    // server handles end with this function; the returned handle keeps the definition alive by its
    // own reference. If the server was not found, an empty handle comes back for the caller to
    // assert.
    Ko::Handle<Ko::IObjectConfiguration> Configuration(const char* name)
    {
        Ko::Handle<Ko::Dicom::Services::IServerStore> store;
        EXPECT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::Dicom::Services::IServer> server;
        EXPECT_EQ(store->Find(Ko::String(name).Get(), server.ReleaseAndGetAddressOf()), S_OK);
        Ko::IObjectConfiguration* configuration = nullptr;
        if (server.Get()) {
            EXPECT_EQ(server->QueryInterface(Ko::IObjectConfiguration::IID, reinterpret_cast<void**>(&configuration)), S_OK);
        }
        // The handle takes its reference before the one from QueryInterface is dropped, so the
        // count cannot reach zero in between.
        Ko::Handle<Ko::IObjectConfiguration> held(configuration);
        if (configuration)
            configuration->Release();
        return held;
    }
    void Store(const char* name)
    {
        Ko::Handle<Ko::Dicom::Services::IServerStore> store;
        ASSERT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::Dicom::Services::IServer> server;
        ASSERT_EQ(store->CreateServer(Ko::String(name).Get(), server.ReleaseAndGetAddressOf()), S_OK);
        // Called and Calling are filled in along with the Uri, so a test can confirm the editor
        // without typing anything first.
        const Ko::PropertySet settings = Ko::Dicom::Services::Server(server.Get()).GetProperties();
        settings.SetValue("Uri", Ko::Variant("dicom://old.example"));
        settings.SetValue("Called", Ko::Variant("OLD"));
        settings.SetValue("Calling", Ko::Variant("QUILL"));
        ASSERT_EQ(store->Add(server.Get()), S_OK);
        ASSERT_EQ(store->Save(), S_OK);
    }
};

TEST_F(ServerConfigureTest, OkStoresTheEditedDefinitionCancelChangesNothing)
{
    Store("PACS");
    // Both cases type the same new endpoint and differ in the button alone. Cancel has to run
    // first: both work on the one stored "PACS", and after OK its Uri would no longer be the old
    // one that the Cancel case expects.
    struct Case {
        UINT button;
        const char* uri;
    } cases[] = {{IDCANCEL, "dicom://old.example"}, {IDOK, "dicom://new.example:104"}};
    for (const Case& c : cases) {
        const auto configuration = Configuration("PACS");
        ASSERT_TRUE(configuration.Get());
        std::string title;
        WhenNested(owner.GetSafeHwnd(), [&](HWND editor, Ko::DialogHandle*) {
            title = TextOf(editor);
            TypeInto(editor, Editor::kEndpointId, "new.example:104");
            ClickButton(editor, c.button);
        });
        // S_OK is expected for Cancel as well as for OK, so the result does not tell them apart;
        // the Uri read back from the store does.
        EXPECT_EQ(configuration->Configure(owner.GetSafeHwnd()), S_OK);
        EXPECT_EQ(title, "Dicom Server - PACS");
        Ko::Handle<Ko::Dicom::Services::IServerStore> store;
        ASSERT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
        // Still one server after OK, so the edited definition took the place of the old one
        // instead of being added beside it.
        EXPECT_EQ(store->GetCount(), 1u);
        Ko::Handle<Ko::Dicom::Services::IServer> found;
        ASSERT_EQ(store->Find(Ko::String("PACS").Get(), found.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(Ko::Dicom::Services::Server(found.Get()).GetProperties().GetValue("Uri").GetString(), c.uri);
    }
}

TEST_F(ServerConfigureTest, AStoreThatCannotBeWrittenIsTheAnswer)
{
    Store("PACS");
    // Fetched while the store can still be read. The folder is destroyed later, with the editor
    // already open, so that the saving after OK is what fails.
    const auto configuration = Configuration("PACS");
    ASSERT_TRUE(configuration.Get());
    const fs::path folder = root.path() / "Orvane";
    WhenNested(owner.GetSafeHwnd(), [&](HWND editor, Ko::DialogHandle*) {
        // The store's folder turns into a file: nothing can be written there.
        fs::remove_all(folder);
        // The temporary stream is closed at the end of this statement, so the file is in place
        // before OK is clicked.
        std::ofstream(folder.string()) << "not a folder";
        ClickButton(editor, IDOK);
    });
    // Any failure code will do; what matters is that a confirmed edit which could not be saved
    // does not come back as S_OK.
    EXPECT_TRUE(FAILED(configuration->Configure(owner.GetSafeHwnd())));
}

}  // namespace server_dialog_test

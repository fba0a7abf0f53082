// The server list over a real "Servers.config" in a temporary data root,
// driven inside its modal run by real clicks and keys: endpoints, buttons
// enabled by a click only, OK with and without a row, deleting with "No"
// and "Yes", a save that fails reported to the user, and the page requests
// it sends a host.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Ko/ClientString.h"
#include "Ko/DicomServers.h"
#include "Ko/Dialogs.h"
#include "Ko/PropertySet.h"
#include "platform/common_control_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "select_server_dialog.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"

namespace select_server_dialog_test {

namespace fs = std::filesystem;
using Vu::Dialogs::SelectDicomServerDialog;

// One message box as the hook saw it, copied out so that a test can check it after the modal run
// has ended.
struct Box {
    std::string text;
    std::string caption;
    UINT type;
};

// A window that takes (or refuses) the page requests of its child pages.
class Host : public CWnd {
public:
    // The object itself is not kept: only whether there was one, and the name read from it.
    struct Request {
        GUID page;
        bool object;
        std::string server;  // the name of the server carried, read while the request lasts
    };
    std::vector<Request> requests;
    // Handed back to the sender of every page request. It is nonzero by default, and a test can
    // change it before the request is sent.
    LRESULT answer = 1;

    // A notification with another code is reported as not handled and leaves both the result and
    // the list of requests untouched.
    BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override
    {
        auto* header = reinterpret_cast<NMHDR*>(lp);
        // The code has to be checked before the cast below, because only a notification with this
        // code is known to carry a page and an object behind its header.
        if (header->code != Ko::Dialogs::PageNotificationCode)
            return FALSE;
        auto* request = reinterpret_cast<Ko::Dialogs::PageNotification*>(lp);
        Request seen{request->page, request->object != nullptr, {}};
        Ko::Dicom::Services::IServer* server = nullptr;
        // The null test comes first, so a request without an object never calls through the
        // pointer. Such a request, or an object that is no server, is recorded with an empty name.
        if (request->object &&
            SUCCEEDED(request->object->QueryInterface(Ko::Dicom::Services::IServer::IID, reinterpret_cast<void**>(&server)))) {
            // QueryInterface hands out a reference of its own. The name is copied into the record
            // before that reference is released.
            seen.server = Ko::Dicom::Services::Server(server).GetName();
            server->Release();
        }
        requests.push_back(seen);
        *result = answer;
        return TRUE;
    }
};

std::string Name(Ko::Dicom::Services::IServer* server)
{
    return Ko::Dicom::Services::Server(server).GetName();
}

// A test seeds the file with Store, makes the dialog with Make, then acts inside Run or, for a
// page, straight after CreateChild. The helpers that look at controls need a live dialog window,
// so results wanted later are copied into locals during the run.
class ServerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables must point to the temporary folder before a store is opened, since
        // ConfigFile and the checks on disk expect the file below it.
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
        // A hook answers in place of a user, so no box can block the run. It reads the answer at
        // the moment of each box, which lets the steps change it between two clicks.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back({request.text, request.caption, request.type});
            return answer;
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is taken out before anything else goes. The dialog
        // is null if Make was not called or failed, and it is released before the window it was
        // shown over.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        if (dialog)
            dialog->Release();
        owner.DestroyWindow();
    }
    fs::path ConfigFile() const { return m_root.path() / "Orvane" / "Servers.config"; }

    // Servers written to the store file before the dialog opens it.
    void Store(const std::vector<std::pair<std::string, std::string>>& servers)
    {
        Ko::Handle<Ko::Dicom::Services::IServerStore> store;
        // A failed ASSERT in a helper leaves only the helper, not the test that called it.
        ASSERT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
        for (const auto& [name, uri] : servers) {
            Ko::Handle<Ko::Dicom::Services::IServer> server;
            ASSERT_EQ(store->CreateServer(Ko::String(name).Get(), server.ReleaseAndGetAddressOf()), S_OK);
            // A server given without an address gets no "Uri" property at all, rather than an
            // empty one. The "Bare" row depends on this.
            if (!uri.empty())
                Ko::Dicom::Services::Server(server.Get()).GetProperties().SetValue("Uri", Ko::Variant(uri.c_str()));
            ASSERT_EQ(store->Add(server.Get()), S_OK);
        }
        // Without this the servers would exist only in the store object of this helper, which goes
        // away on return.
        ASSERT_EQ(store->Save(), S_OK);
    }
    // Opens a new store on each call, so it tells what has reached the file and not what the
    // dialog holds in memory. It can therefore be used while the dialog is still open.
    std::vector<std::string> StoredNames() const
    {
        Ko::Handle<Ko::Dicom::Services::IServerStore> store;
        EXPECT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
        std::vector<std::string> names;
        for (UINT i = 0; i < store->GetCount(); ++i) {
            Ko::Handle<Ko::Dicom::Services::IServer> server;
            store->GetAt(i, server.ReleaseAndGetAddressOf());
            names.push_back(Name(server.Get()));
        }
        return names;
    }
    // The fixture keeps the reference made here and releases it in TearDown. The cast from void is
    // right only because the identifier passed and the type named are the same interface.
    void Make()
    {
        void* made = nullptr;
        ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::ISelectDicomServerDialog::IID, &made), S_OK);
        dialog = static_cast<Ko::Dialogs::ISelectDicomServerDialog*>(made);
    }
    // Goes down to the implementing class to reach its window, end code and store, which the tests
    // use directly. It needs a dialog made by Make.
    SelectDicomServerDialog* Object() const { return static_cast<SelectDicomServerDialog*>(dialog); }
    HWND Window() const { return Object()->window; }
    CWnd* Item(UINT id) const { return CWnd::FromHandle(Window())->GetDlgItem(static_cast<int>(id)); }
    QTreeWidget* List() const { return qobject_cast<QTreeWidget*>(Item(SelectDicomServerDialog::kListId)->GetWidget()); }
    int Run(std::function<void()> steps)
    {
        // A timer of zero only queues the steps. They start once ShowModal runs its event loop,
        // when the window exists, and ShowModal blocks until the end, so steps may capture a
        // test's locals by reference.
        QTimer::singleShot(0, [this, steps] {
            steps();
            // Cancels a dialog the steps left open, so a refused OK ends the run with IDCANCEL
            // instead of hanging it. A dialog that already has an end code is left alone and keeps
            // its result.
            if (Window() && Object()->endCode == 0)
                SendMessage(Window(), WM_COMMAND, IDCANCEL, 0);
        });
        return dialog->ShowModal(owner.GetSafeHwnd());
    }
    std::vector<std::pair<std::string, std::string>> Rows() const
    {
        std::vector<std::pair<std::string, std::string>> rows;
        const HWND list = Item(SelectDicomServerDialog::kListId)->GetSafeHwnd();
        // The count comes from the list-view message and the texts from the Qt items, so the two
        // views of the list have to agree on the number of rows.
        const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            rows.emplace_back(List()->topLevelItem(i)->text(0).toStdString(), List()->topLevelItem(i)->text(1).toStdString());
        return rows;
    }
    // The row must exist. The events go to the viewport because the item rectangle is in its
    // coordinates, and sendEvent delivers them at once, so the selection has changed on return.
    void ClickRow(int row) const
    {
        QTreeWidget* tree = List();
        const QPointF at = tree->visualItemRect(tree->topLevelItem(row)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &press);
        // On a release the button is named as the cause, but the set of buttons still held is
        // empty.
        QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &release);
    }
    void ClickButton(UINT id) const
    {
        CWnd* button = Item(id);
        CRect r;
        button->GetClientRect(r);
        qm::test::Click(*button, r.CenterPoint());
    }
    bool Enabled(UINT id) const { return Item(id)->IsWindowEnabled() != FALSE; }

    // Names the variables that SetUp overwrites. Members are destroyed in reverse order, so this
    // one outlives the temporary folder.
    qm::test::SavedEnvironment m_saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    qm::test::TempFolder m_root{"qm-server-list"};
    CWnd owner;
    Ko::Dialogs::ISelectDicomServerDialog* dialog = nullptr;
    std::vector<Box> boxes;
    // What the hook answers to the next box. The delete tests switch it to IDYES or IDNO before
    // they click.
    int answer = IDOK;
};

TEST_F(ServerListTest, EmptyStoreRefusesOk)
{
    Make();
    // Starts with a dummy row, so an empty list afterwards proves that the steps ran and read the
    // dialog.
    std::vector<std::pair<std::string, std::string>> rows{{"x", "y"}};
    std::vector<bool> enabled;
    std::string title;
    const int result = Run([&] {
        rows = Rows();
        for (UINT id : {SelectDicomServerDialog::kEditId, SelectDicomServerDialog::kDeleteId, SelectDicomServerDialog::kTestId})
            enabled.push_back(Enabled(id));
        CString text;
        CWnd::FromHandle(Window())->GetWindowText(text);
        title = text.GetString();
        ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDCANCEL);  // OK refused, the run cancelled
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(title, "Select a Server");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please select a server.");
    // Starts from a pointer that is not null and is never followed, so the check shows that
    // GetServer writes null itself when no server was chosen.
    Ko::IPropertySet* none = reinterpret_cast<Ko::IPropertySet*>(1);
    EXPECT_EQ(dialog->GetServer(&none), S_OK);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ServerListTest, EndpointsButtonsAndTheChosenServer)
{
    Store({{"PACS", "dicom://127.0.0.1:11112"}, {"Archive", "dicom://archive.example"}, {"Bare", ""}});
    Make();
    std::vector<std::pair<std::string, std::string>> rows;
    std::vector<bool> afterKey, afterClick;
    const int result = Run([&] {
        rows = Rows();
        // A key moves the selection but enables nothing; a click does.
        QTreeWidget* tree = List();
        tree->setFocus();
        // Keys go to the tree, which has the focus, while mouse events go to its viewport.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(tree, &down);
        afterKey = {Enabled(SelectDicomServerDialog::kEditId), Enabled(SelectDicomServerDialog::kDeleteId),
                    Enabled(SelectDicomServerDialog::kTestId)};
        ClickRow(1);
        afterClick = {Enabled(SelectDicomServerDialog::kEditId), Enabled(SelectDicomServerDialog::kDeleteId),
                      Enabled(SelectDicomServerDialog::kTestId)};
        // A picture is saved only if the variable is set and not empty. It has to be taken before
        // OK ends the dialog.
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs)
            CWnd::FromHandle(Window())->GetWidget()->grab().save(QString::fromUtf8(docs) + "/kolib-server-list.png");
        ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {"PACS", "127.0.0.1:11112"}, {"Archive", "archive.example"}, {"Bare", ""}}));
    EXPECT_EQ(afterKey, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(afterClick, (std::vector<bool>{true, true, true}));
    Ko::IPropertySet* chosen = nullptr;
    ASSERT_EQ(dialog->GetServer(&chosen), S_OK);
    ASSERT_NE(chosen, nullptr);
    Ko::PropertySet settings(chosen);
    // GetServer gives the caller a reference, which is returned here once the wrapper has been
    // built on the object.
    chosen->Release();
    Ko::Variant uri;
    ASSERT_TRUE(settings.TryGetValue("Uri", uri));
    // Row 1 was clicked, so this is the second server stored, with the full address and not the
    // shortened text of the list.
    EXPECT_EQ(uri.GetString(), "dicom://archive.example");
}

TEST_F(ServerListTest, DeletingAsksAndSaves)
{
    Store({{"PACS", "dicom://127.0.0.1:11112"}, {"Archive", "dicom://archive.example"}});
    Make();
    // Both cases run in the same dialog, so their order matters: "No" must leave both rows for the
    // second case, where "Yes" removes row 0 and only "Archive" remains.
    struct DeleteCase {
        int answer;
        std::vector<std::string> listed;
    } cases[] = {{IDNO, {"PACS", "Archive"}}, {IDYES, {"Archive"}}};
    std::vector<std::vector<std::string>> listed, stored;
    Run([&] {
        for (const DeleteCase& c : cases) {
            answer = c.answer;
            ClickRow(0);
            ClickButton(SelectDicomServerDialog::kDeleteId);
            std::vector<std::string> names;
            for (const auto& row : Rows())
                names.push_back(row.first);
            listed.push_back(names);
            stored.push_back(StoredNames());
        }
    });
    // One question for each click and nothing else: a save that succeeds shows no box.
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box& box : boxes) {
        EXPECT_EQ(box.text, "Are you sure?");
        EXPECT_EQ(box.caption, "Delete Server");
        EXPECT_EQ(box.type, 4u);  // MB_YESNO
    }
    ASSERT_EQ(listed.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(listed[i], cases[i].listed) << i;
        EXPECT_EQ(stored[i], cases[i].listed) << i;  // saved at once
    }
}

TEST_F(ServerListTest, AFailedSaveIsReported)
{
    Store({{"PACS", "dicom://127.0.0.1:11112"}});
    Make();
    Run([&] {
        // The file cannot be replaced any more: a folder with content stands in its place.
        fs::remove(ConfigFile());
        // The file has to go first, as no folder can be created under its name while it is there.
        // This happens inside the run, when the dialog has already listed the server from the
        // file.
        fs::create_directories(ConfigFile() / "in-the-way");
        answer = IDYES;
        ClickRow(0);
        ClickButton(SelectDicomServerDialog::kDeleteId);
    });
    // The question comes first, then the report of the failed save. The report only has to be some
    // other text that is not empty, so its wording may change.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Are you sure?");
    EXPECT_FALSE(boxes[1].text.empty());
    EXPECT_NE(boxes[1].text, "Are you sure?");
    EXPECT_TRUE(fs::is_directory(ConfigFile()));
}

TEST_F(ServerListTest, OkOnAServerRemovedMeanwhileHoldsNone)
{
    Store({{"PACS", "dicom://127.0.0.1:11112"}});
    Make();
    const int result = Run([&] {
        ClickRow(0);
        // Removes the server from the dialog's own store and not from the list, so the row is
        // still there and selected. OK therefore ends the dialog, but the lookup finds no server
        // to hand out.
        Object()->Store()->Remove(Ko::String("PACS").Get());
        ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    Ko::IPropertySet* none = reinterpret_cast<Ko::IPropertySet*>(1);
    EXPECT_EQ(dialog->GetServer(&none), S_OK);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ServerListTest, AsAPageAddingAndEditingGoToTheHost)
{
    Store({{"PACS", "dicom://127.0.0.1:11112"}});
    Make();
    Host host;
    ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    // A page has no modal loop, so Run is not used: the window exists from here on and the clicks
    // below act directly in the test.
    const HWND page = dialog->CreateChild(host.GetSafeHwnd());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Item(SelectDicomServerDialog::kTestId), nullptr);  // no "Test" as a page
    CString title;
    host.GetWindowText(title);
    EXPECT_EQ(std::string(title.GetString()), "Select a Server");  // on the host

    // Adding works with no row clicked, while "Edit" is enabled only by the click on the row that
    // follows.
    ClickButton(SelectDicomServerDialog::kAddId);
    ClickRow(0);
    ClickButton(SelectDicomServerDialog::kEditId);
    ASSERT_EQ(host.requests.size(), 2u);
    EXPECT_TRUE(Ko::SameId(host.requests[0].page, Ko::Dialogs::ServerEditorPage));
    // Both requests name the same editor page. The object tells them apart: none for a new server,
    // the selected one for editing.
    EXPECT_FALSE(host.requests[0].object);
    EXPECT_TRUE(Ko::SameId(host.requests[1].page, Ko::Dialogs::ServerEditorPage));
    EXPECT_EQ(host.requests[1].server, "PACS");
    EXPECT_TRUE(boxes.empty());
    // The page is destroyed before the host it is a child of.
    CWnd::FromHandle(page)->DestroyWindow();
    host.DestroyWindow();
}

}  // namespace select_server_dialog_test

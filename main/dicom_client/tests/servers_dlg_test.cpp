// The server list dialog driven by clicks offscreen over the
// program's server list in a scratch file. QM_UI_DOC_DIR=docs writes
// docs/dicom-servers-dialog.png.
#include "dicom_client/servers_dlg.h"

#include <gtest/gtest.h>

#include "testsupport/caption_fit.h"

#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../databases/tests/login_test_support.h"
#include "button_pictures.h"
#include "dicom_client/data_server_discovery.h"
#include "dicom_client/server_definition_dlg.h"
#include "dicom_client/server_list.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"

namespace servers_dlg_test {
namespace {

using qm::test::ClickWindow;
using qm::test::DialogScript;

// Replaces the text of a field that already has some: click for the focus, Ctrl+A, Backspace, then
// type. TypeInto alone would add to what is there.
void Retype(CWnd& edit, const std::string& text)
{
    ClickWindow(edit);
    QWidget* widget = edit.GetWidget();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent all(type, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(widget, &all);
    }
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent erase(type, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &erase);
    }
    qm::test::TypeInto(edit, text);
}

// Builds an enabled definition with only the members these tests look at; the others, the server
// type among them, keep their defaults.
CKoDicomServerEntry Server(const char* name, const char* host, const char* clientAe)
{
    CKoDicomServerEntry server;
    server.m_name = name;
    server.m_serverAeTitle = "ARCHIVE";
    server.m_host = host;
    server.m_port = 104;
    server.m_clientAeTitle = clientAe;
    server.m_enabled = TRUE;
    return server;
}

// A click that opens a modal dialog runs after the script's step has
// returned: the script's timer does not fire again inside its own step.
void ClickLater(CWnd& button)
{
    // The button is captured by reference, so its dialog must still exist when the event loop gets
    // to the click.
    QTimer::singleShot(0, [&button] { ClickWindow(button); });
}

std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test starts with PACS and Other, both saved in a scratch file of its own. The dialog works
// on the program-wide list and not on one passed to it, so the fixture points that list at the
// file and detaches it afterwards.
class ServersDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
        std::filesystem::create_directories(root / "Configs");
        // The file does not exist yet. The call is made for the path, which the two saving Add
        // calls below write to.
        theDicomServers().Load(file.c_str());
        CKoDicomServerEntry pacs = Server("PACS", "10.0.0.1", "WS1");
        CKoDicomServerEntry other = Server("Other", "10.0.0.2", "WS1");
        // Two rules with default content are enough for the row's "2 Defined" column.
        other.m_routingRules.resize(2);
        other.m_options = 0x1 | 0x4;
        ASSERT_TRUE(theDicomServers().Add(pacs, FALSE, TRUE));
        ASSERT_TRUE(theDicomServers().Add(other, FALSE, TRUE));
    }
    void TearDown() override
    {
        // The discovery function is global too; left in place, it would enable the Discover button
        // in tests that expect it to be off.
        InstallDataServerDiscovery({});
        // An empty path detaches the list before the temporary folder is removed.
        theDicomServers().Load("");
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < theDicomServers().GetCount(); ++i)
            names.emplace_back(theDicomServers().GetAt(i)->m_name.GetString());
        return names;
    }
    // Sets the selection directly in the list control, then calls UpdateButtons so that the
    // buttons match it at once.
    static void Select(CServersDlg& dialog, int row)
    {
        dialog.m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        dialog.UpdateButtons();
    }

    qm::test::SavedEnvironment environment{"QUILLMOSS_DATA_ROOT"};
    qm::test::TempFolder root{"qm-servers-dialog"};
    // Built from root, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    const std::string file = (root / "DICOMServers.DAT").string();
};

// The script's steps run one after another inside DoModal, each with the dialog that is open at
// that moment. Here that is the list, then the definition dialog opened by Add, then the list
// again.
TEST_F(ServersDialog, RowsAndANewDefinitionWithoutSelection)
{
    CServersDlg dialog;
    DialogScript script;
    script.Add([&](CDialog&) {
        ASSERT_EQ(dialog.m_list.GetItemCount(), 2);
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 1), "Data Storage / Data Retrieval");
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 3), "10.0.0.2  (port 104)");
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 5), "port 0");
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 7), "Yes");
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 8), "No");
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 11), "None");
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 13), "2 Defined");
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 14), "None");
        EXPECT_STREQ(dialog.m_list.GetItemText(1, 18), "Yes");
        EXPECT_TRUE(dialog.m_list.GetCheck(0));
        // Verify, Update and Delete act on a selected row, and nothing is selected yet.
        EXPECT_FALSE(dialog.m_verify.IsWindowEnabled());
        EXPECT_FALSE(dialog.m_update.IsWindowEnabled());
        EXPECT_FALSE(dialog.m_delete.IsWindowEnabled());
        EXPECT_FALSE(dialog.m_discover.IsWindowEnabled());  // no discovery installed
        if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/dicom-servers-dialog.png"));
        }
        ClickLater(dialog.m_add);  // straight to a new definition
    });
    script.Add([&](CDialog& opened) {
        // The cast relies on the order of the steps: the click before this one must have opened a
        // definition dialog and no other.
        auto& definition = static_cast<CServerDefinitionDlg&>(opened);
        // An empty name shows that the dialog starts a new definition and has not taken over an
        // existing row.
        EXPECT_STREQ(definition.m_server.m_name, "");
        qm::test::TypeInto(definition.General().m_name, "New");
        qm::test::TypeInto(definition.General().m_serverAe, "NEWSCP");
        qm::test::TypeInto(definition.General().m_host, "10.0.0.3");
        // Retyped and not just typed, since new digits would join any the port field already
        // shows.
        Retype(definition.General().m_port, "11112");
        ClickWindow(definition.OkButton());
    });
    script.Add([&](CDialog&) { ClickWindow(dialog.m_ok); });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Names(), (std::vector<std::string>{"PACS", "Other", "New"}));
    // Nobody ticked a box for it: a new definition is enabled from the start.
    EXPECT_TRUE(theDicomServers().GetAt(2)->m_enabled);
}

// Follows one list through three changes and checks the order of the names after each, because an
// update moves the entry. A row number chosen before a change may therefore mean another server
// after it.
TEST_F(ServersDialog, CopyUpdateAndDelete)
{
    CServersDlg dialog;
    DialogScript script;
    std::vector<std::string> boxes;
    // Answers message boxes with Yes and keeps caption and text, so the end of the test can check
    // that exactly one question was asked.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request.caption + ": " + request.text);
        return IDYES;
    });
    script.Add([&](CDialog&) {
        Select(dialog, 0);
        ASSERT_TRUE(dialog.m_update.IsWindowEnabled());
        // With a row selected, Add first asks whether to copy it; without a selection it goes
        // straight to the definition, as in the test before.
        ClickLater(dialog.m_add);  // a copy of PACS
    });
    script.Add([&](CDialog& choice) {
        CWnd* copy = choice.GetDlgItem(101);  // "Make A Copy Of The Selected Entry"
        ASSERT_NE(copy, nullptr);
        ClickWindow(*copy);
    });
    script.Add([&](CDialog& opened) {
        auto& definition = static_cast<CServerDefinitionDlg&>(opened);
        // The copy still bears the original's name while it is edited. It becomes PACS_WS1, the
        // name with the client AE title added, when it joins the list.
        EXPECT_STREQ(definition.m_server.m_name, "PACS");
        ClickWindow(definition.OkButton());
    });
    script.Add([&](CDialog&) {
        EXPECT_EQ(Names(), (std::vector<std::string>{"PACS", "Other", "PACS_WS1"}));
        Select(dialog, 0);
        ClickLater(dialog.m_update);
    });
    script.Add([&](CDialog& opened) {
        auto& definition = static_cast<CServerDefinitionDlg&>(opened);
        Retype(definition.General().m_host, "10.0.0.9");
        ClickWindow(definition.OkButton());
    });
    script.Add([&](CDialog&) {
        // PACS with another host moves to the end, its name kept.
        EXPECT_EQ(Names(), (std::vector<std::string>{"Other", "PACS_WS1", "PACS"}));
        EXPECT_STREQ(theDicomServers().GetAt(2)->m_host, "10.0.0.9");
        // Row 0 is Other by now, since PACS has moved to the end.
        Select(dialog, 0);
        // A direct click will do here: the confirmation is answered by the hook and opens no
        // dialog that a later step would have to handle.
        ClickWindow(dialog.m_delete);
        EXPECT_EQ(Names(), (std::vector<std::string>{"PACS_WS1", "PACS"}));
        ClickWindow(dialog.m_ok);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // The hook refers to the local vector boxes and must not outlive it.
    qm::platform::ui::SetMessageBoxHook(nullptr);
    // Copying and updating ask nothing, so the deletion's question is the only entry.
    EXPECT_EQ(boxes, std::vector<std::string>{"Delete Server Entry: Are you sure you want to delete the 'Other' entry?"});
}

// Runs the same change twice, first closing without OK and then with it. The file must stay the
// same to the byte the first time and differ the second time.
TEST_F(ServersDialog, CheckBoxesReachTheFileOnlyWithOk)
{
    // Read after SetUp has saved both entries, so any difference comes from the dialog.
    const std::string before = Bytes(file);
    for (const bool ok : {false, true}) {
        CServersDlg dialog;
        DialogScript script;
        script.Add([&](CDialog&) {
            dialog.m_list.SetCheck(0, FALSE);
            if (ok)
                ClickWindow(dialog.m_ok);
            else
                dialog.EndDialog(IDCANCEL);  // the close box
        });
        dialog.DoModal();
        if (!ok)
            EXPECT_EQ(Bytes(file), before);
        else
            EXPECT_NE(Bytes(file), before);
    }
    EXPECT_FALSE(theDicomServers().GetAt(0)->m_enabled);
}

// Of three answers only one is added. The first has the host of PACS, and is passed over although
// its AE title differs from that entry's ARCHIVE; the second has no host at all. Two rows plus
// FOUND make three.
TEST_F(ServersDialog, AutoDiscoverAddsOnlyNewHosts)
{
    InstallDataServerDiscovery([](HWND) {
        return std::vector<DiscoveredDataServer>{{1, 104, "PACSAE", "WS", "10.0.0.1"},
                                                 {1, 104, "NOHOST", "WS", ""},
                                                 {3, 4242, "FOUND", "QMWS", "10.0.0.7"}};
    });
    CServersDlg dialog;
    DialogScript script;
    script.Add([&](CDialog&) {
        ASSERT_TRUE(dialog.m_discover.IsWindowEnabled());
        // The installed function answers at once and no dialog opens, so the rows can be counted
        // right after the click.
        ClickWindow(dialog.m_discover);
        EXPECT_EQ(dialog.m_list.GetItemCount(), 3);
        ClickWindow(dialog.m_ok);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(Names(), (std::vector<std::string>{"PACS", "Other", "FOUND"}));
    const CKoDicomServerEntry* found = theDicomServers().GetAt(2);
    EXPECT_STREQ(found->m_serverAeTitle, "FOUND");
    EXPECT_STREQ(found->m_clientAeTitle, "QMWS");
    // The answer carries no client port; 1004 is the value the dialog fills in, whereas the 4242
    // below comes from the answer.
    EXPECT_EQ(found->m_clientPort, 1004u);
    EXPECT_EQ(found->m_port, 4242u);
    EXPECT_EQ(found->m_serverType, 3u);
    EXPECT_TRUE(found->m_enabled);
}

TEST_F(ServersDialog, EveryButtonShowsItsPicture)
{
    // Everything enabled, so each picture is drawn as it is, not greyed.
    InstallDataServerDiscovery([](HWND) { return std::vector<DiscoveredDataServer>{}; });
    CServersDlg dialog;
    DialogScript script;
    script.Add([&](CDialog&) {
        // The selection enables Verify, Update and Delete, while the installed discovery function,
        // though it finds nothing, enables Discover.
        Select(dialog, 0);
        // Each button is paired with a colour that its picture contains, so a missing picture
        // shows up as a count of zero.
        const struct {
            CWnd* button;
            QRgb colour;
        } cases[] = {{&dialog.m_ok, qm::test::kTickGreen},      {&dialog.m_add, qm::test::kTickGreen},
                     {&dialog.m_verify, qm::test::kScreenBlue}, {&dialog.m_update, qm::test::kPencilGold},
                     {&dialog.m_delete, qm::test::kStripeGrey}, {&dialog.m_discover, qm::test::kLensBlue}};
        for (const auto& c : cases) {
            EXPECT_TRUE(c.button->IsWindowEnabled()) << c.button->GetDlgCtrlID();
            EXPECT_GT(qm::test::PixelsOfColour(*c.button, c.colour), 0) << c.button->GetDlgCtrlID();
            // The picture's grey ground would fill well over a hundred pixels;
            // the face's edge may carry one or two.
            EXPECT_LT(qm::test::PixelsOfColour(*c.button, qm::test::kTransparentGrey), 16)
                << c.button->GetDlgCtrlID();
        }
        // Delete's bin is not Add's plus: each button has its own picture.
        EXPECT_EQ(qm::test::PixelsOfColour(dialog.m_delete, qm::test::kTickGreen), 0);
        // And beside its picture, each caption whole ("Auto Discove" was cut).
        for (const std::string& cut : qm::test::CutCaptions(dialog.GetWidget()))
            ADD_FAILURE() << cut;
        ClickWindow(dialog.m_ok);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace
}  // namespace servers_dlg_test

// The user permissions dialog driven by real clicks and typing, offscreen.
// QM_DATABASES_DOC_DIR=docs writes docs/user-permissions.png.
#include "databases/user_permissions_dlg.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <cstdlib>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/bcdll_manager.h"
#include "databases/users.h"
#include "login_test_support.h"
#include "platform/known_folders.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"

namespace {

using qm::test::DialogScript;

// Checks or unchecks a row by clicking it and pressing the space bar.
void ToggleRow(CListCtrl& list, int row)
{
    // The cast gives null if the list is built on another widget. The ASSERT then leaves this
    // helper, while the calling test goes on with its failure recorded.
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* item = tree->topLevelItem(row);
    const QPoint point = tree->visualItemRect(item).center();
    // Mouse events go to the viewport, where Qt's item views receive them. The click makes the row
    // current, which the space bar needs.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // On a release the button is the cause of the event but no longer held down, hence
        // NoButton in the button state.
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
    // Key events go to the tree itself, not to its viewport, and the space bar toggles the current
    // row's check box.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ");
        QCoreApplication::sendEvent(tree, &event);
    }
}

// Finds a row by the exact text of its first column, so the tests need not know where sorting puts
// it. Gives -1 when there is none.
int RowOf(CListCtrl& list, const char* text)
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemText(i, 0) == CString(text))
            return i;
    return -1;
}

// Stands in for the badge reader and knows two texts. The second badge fills in an ID but no
// names, which is the case that could leave a lone comma in the name.
class ScannedNames : public IBCDLLManager {
public:
    BOOL FindScannerForData(const char* text, tagBCScannedPerson& person) override
    {
        if (std::string(text) == "%BADGE1?") {
            person.primaryId = "B-1";
            person.otherId = "O-1";
            person.lastName = "Roe";
            person.firstName = "Rita";
            return TRUE;
        }
        if (std::string(text) == "%BADGE2?") {
            person.primaryId = "B-2";
            return TRUE;
        }
        return FALSE;
    }
};

// Opens the global theUsers on a fresh database in a temporary folder, because the dialog takes
// its password requirements from there. The data root is redirected before the opening, so the key
// file is created in the temporary root as well.
class UserPermissionsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is made.
        qm::platform::ui::EnsureApplication();
        qm::platform::SetDataRootOverride(root.path().string());
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_enableBarcodeScanning = 1;
        ASSERT_TRUE(theUsers.Open(folder.File("KRMDatabaseUsers.KRMDB").c_str(), "Admin#1", FALSE, 0));
    }
    void TearDown() override
    {
        // The test's manager was a local variable and is already gone when TearDown runs, so the
        // installed pointer is withdrawn first.
        KRMInstallBCDLLManager(nullptr);
        theUsers.Reset();
        theConfiguration.m_databaseAccessScheme = 1;
        qm::platform::SetDataRootOverride(std::string());
    }
    qm::test::TempFolder root{"user-permissions"};
    qm::test::DatabaseFolder folder;
};

// Each script step fills in the dialog and presses OK. The first two attempts are refused with a
// box and leave the dialog open, so the next step works on the same dialog.
TEST_F(UserPermissionsDialog, ANewUserIsCheckedAndItsRowsBecomeTheMask)
{
    theUsers.GetPasswordRequirements().SetMedium(8);
    CUserPermissionsDlg dialog;
    // These two bits are the rows checked at the start: "Image deletion" and "View/Query Images".
    dialog.m_permissions = 0x8 | 0x8000;
    DialogScript script;
    script.Add([&](CDialog&) {
        CListCtrl& list = dialog.GetPermissionList();
        ASSERT_EQ(list.GetItemCount(), 17);
        // A strict comparison of neighbours checks the sorting and also that no text appears
        // twice.
        for (int i = 1; i < list.GetItemCount(); ++i)
            EXPECT_LT(std::string(list.GetItemText(i - 1, 0).GetString()), std::string(list.GetItemText(i, 0).GetString()));
        EXPECT_TRUE(list.GetCheck(RowOf(list, "Image deletion")));
        EXPECT_TRUE(list.GetCheck(RowOf(list, "View/Query Images")));
        EXPECT_FALSE(list.GetCheck(RowOf(list, "Print images")));
        // The blanks around the ID are typed on purpose; the result must be "jdoe".
        qm::test::TypeInto(dialog.GetUserIdEdit(), "  jdoe ");
        qm::test::TypeInto(dialog.GetUserNameEdit(), "Jane Doe");
        qm::test::TypeInto(dialog.GetPasswordEdit(), "Abcdefg1");
        // Differs from the password in its last character, so the comparison fails before the
        // rules matter.
        qm::test::TypeInto(dialog.GetConfirmEdit(), "Abcdefg2");
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    script.Add([&](CDialog&) {
        // Emptied so that the edits hold just what is typed next, whatever the refused attempt
        // left in them.
        dialog.GetPasswordEdit().SetWindowText("");
        dialog.GetConfirmEdit().SetWindowText("");
        // Both match this time and are eight characters long with a digit, so the missing
        // uppercase letter is the one rule broken.
        qm::test::TypeInto(dialog.GetPasswordEdit(), "abcdefg1");
        qm::test::TypeInto(dialog.GetConfirmEdit(), "abcdefg1");
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    script.Add([&](CDialog&) {
        dialog.GetPasswordEdit().SetWindowText("");
        dialog.GetConfirmEdit().SetWindowText("");
        qm::test::TypeInto(dialog.GetPasswordEdit(), "Abcdefg1");
        qm::test::TypeInto(dialog.GetConfirmEdit(), "Abcdefg1");
        CListCtrl& list = dialog.GetPermissionList();
        // Switches one row on and one off, so the mask is proved to follow the rows in both
        // directions.
        ToggleRow(list, RowOf(list, "Print images"));
        ToggleRow(list, RowOf(list, "Image deletion"));
        // On the box itself: a wide check box takes clicks only on its box and text.
        QWidget* box = dialog.GetDisabledBox().GetWidget();
        const QPoint onBox(8, box->height() / 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(onBox), box->mapToGlobal(QPointF(onBox)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &event);
        }
        // The picture is taken only when the variable is set, and before OK, while the dialog is
        // still filled in.
        if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/user-permissions.png"));
        }
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Two boxes for three attempts: the last one passed without a message.
    EXPECT_EQ(script.boxes,
              (std::vector<std::string>{
                  "Unmatching Passwords Specified: The passwords you entered did not match.  Please reenter the "
                  "passwords.",
                  "Invalid Password Specified: The specified password does not meet the password requirements.  The "
                  "password does not contain an uppercase letter.  Please specify a valid password."}));
    EXPECT_EQ(dialog.m_userId, CString("jdoe"));
    EXPECT_EQ(dialog.m_userName, CString("Jane Doe"));
    EXPECT_EQ(dialog.m_password, CString("Abcdefg1"));
    // Started as 0x8008. "Print images" added 0x400 and "Image deletion" took 0x8 away, which
    // leaves 0x8400.
    EXPECT_EQ(dialog.m_permissions, uint64_t(0x8000 | 0x400));
    EXPECT_EQ(dialog.m_disabled, 1u);
}

// An existing user's ID and password cannot be edited here, and m_nameLocked closes the name as
// well. OK must then accept the empty password edits without a box and hand the mask back
// unchanged.
TEST_F(UserPermissionsDialog, EditingAnExistingUserAsksNoPassword)
{
    CUserPermissionsDlg dialog;
    dialog.m_userId = "jdoe";
    dialog.m_userName = "Jane";
    dialog.m_editingExisting = TRUE;
    dialog.m_nameLocked = TRUE;
    dialog.m_permissions = 0x1;
    DialogScript script;
    script.Add([&](CDialog&) {
        EXPECT_FALSE(dialog.GetUserIdEdit().IsWindowEnabled());
        EXPECT_FALSE(dialog.GetPasswordEdit().IsWindowEnabled());
        EXPECT_FALSE(dialog.GetConfirmEdit().IsWindowEnabled());
        EXPECT_FALSE(dialog.GetUserNameEdit().IsWindowEnabled());
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(dialog.m_permissions, 0x1u);
    EXPECT_EQ(dialog.m_disabled, 0u);
}

// A recognised badge replaces the typed text with its ID and sets the name to "last, first". With
// neither name on the badge, the name must end up empty and not as ", ".
TEST_F(UserPermissionsDialog, ABadgeFillsIdAndNameButNeverALoneComma)
{
    ScannedNames badges;
    KRMInstallBCDLLManager(&badges);
    for (const char* badge : {"%BADGE1?", "%BADGE2?"}) {
        SCOPED_TRACE(badge);
        CUserPermissionsDlg dialog;
        DialogScript script;
        // Declared outside the step because the texts are read while the edits still exist and
        // compared after the dialog has closed.
        CString id, name;
        script.Add([&](CDialog&) {
            // Typed first to prove that the badge overwrites the name, even when it has none to
            // offer.
            qm::test::TypeInto(dialog.GetUserNameEdit(), "typed");
            qm::test::TypeInto(dialog.GetUserIdEdit(), badge);
            // The typed text is taken for a scan by a timer, so the edits are read only once it
            // has stopped, or after five seconds at the latest.
            qm::test::RunUntil([&] { return !dialog.IsScanTimerRunning(); }, 5000);
            dialog.GetUserIdEdit().GetWindowText(id);
            dialog.GetUserNameEdit().GetWindowText(name);
            qm::test::ClickWindow(dialog.GetCancelButton());
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        const bool first = std::string(badge) == "%BADGE1?";
        EXPECT_EQ(id, CString(first ? "B-1" : "B-2"));
        EXPECT_EQ(name, CString(first ? "Roe, Rita" : ""));
    }
}

}  // namespace

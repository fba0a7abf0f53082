// The group permissions dialog driven by real clicks and typing, offscreen.
// QM_DATABASES_DOC_DIR=docs writes docs/group-permissions.png.
#include "databases/group_permissions_dlg.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include <cstdlib>
#include <string>

#include "login_test_support.h"
#include "platform/ui/ui_application.h"

namespace {

using qm::test::DialogScript;

// Works as a user would: the click in the middle of the row makes it current, and Space then flips
// the check box of the current row. Calling it twice on one row restores the first state.
void ToggleRow(CListCtrl& list, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    // A failed ASSERT returns from this helper only; the calling script step goes on.
    ASSERT_NE(tree, nullptr);
    const QPoint point = tree->visualItemRect(tree->topLevelItem(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons still held after the event, so a release carries NoButton there
        // while still naming the left button as its cause.
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ");
        QCoreApplication::sendEvent(tree, &event);
    }
}

// Compares the whole caption exactly and returns the first match, or -1. A reworded permission
// caption therefore has to be changed in the tests as well.
int RowOf(CListCtrl& list, const char* text)
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemText(i, 0) == CString(text))
            return i;
    return -1;
}

class GroupPermissionsDialog : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(GroupPermissionsDialog, ABlankDnIsRefusedAndTheRowsBecomeTheLowMask)
{
    CGroupPermissionsDlg dialog;
    // The low bits 0x800 and 0x8 tick Start Application and Image deletion. The 5 in the upper
    // half stands for bits that have no row in the list.
    dialog.m_permissions = 0x0000000500000000ull | 0x800 | 0x8;
    DialogScript script;
    script.Add([&](CDialog&) {
        CListCtrl& list = dialog.GetPermissionList();
        ASSERT_EQ(list.GetItemCount(), 19);
        // Strictly ascending order also proves that no two rows share a caption, so RowOf cannot
        // pick the wrong one.
        for (int i = 1; i < list.GetItemCount(); ++i)
            EXPECT_LT(std::string(list.GetItemText(i - 1, 0).GetString()),
                      std::string(list.GetItemText(i, 0).GetString()));
        EXPECT_TRUE(list.GetCheck(RowOf(list, "Start Application")));
        EXPECT_TRUE(list.GetCheck(RowOf(list, "Image deletion")));
        EXPECT_FALSE(list.GetCheck(RowOf(list, "Access Application Preferences")));
        // Three spaces count as blank. OK then raises the message box and leaves the dialog open,
        // which is why a second step can carry on in it.
        qm::test::TypeInto(dialog.GetGroupDnEdit(), "   ");
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    script.Add([&](CDialog&) {
        // The trailing space here and the leading one in the name are there to be trimmed; the
        // members are compared without them.
        qm::test::TypeInto(dialog.GetGroupDnEdit(), "CN=Techs,CN=Users,DC=example,DC=test ");
        qm::test::TypeInto(dialog.GetGroupNameEdit(), " Technologists");
        CListCtrl& list = dialog.GetPermissionList();
        ToggleRow(list, RowOf(list, "Access Application Preferences"));
        ToggleRow(list, RowOf(list, "Image deletion"));
        if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/group-permissions.png"));
        }
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    // The script steps run inside this call, so they must be added before it, and the members are
    // read only after it returns.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(script.boxes,
              (std::vector<std::string>{"Invalid Group DN Specified: You must provide a group DN before continuing"}));
    EXPECT_EQ(dialog.m_groupDn, CString("CN=Techs,CN=Users,DC=example,DC=test"));
    EXPECT_EQ(dialog.m_groupName, CString("Technologists"));
    // The high bits had no row: OK clears them.
    EXPECT_EQ(dialog.m_permissions, uint64_t(0x800 | 0x1000));
}

TEST_F(GroupPermissionsDialog, ReadOnlyFieldsAndCancelKeepTheMembers)
{
    CGroupPermissionsDlg dialog;
    dialog.m_groupDn = "CN=A,DC=x";
    dialog.m_groupName = "A";
    dialog.m_dnReadOnly = TRUE;
    dialog.m_nameReadOnly = TRUE;
    dialog.m_permissions = 0x4;
    DialogScript script;
    script.Add([&](CDialog&) {
        EXPECT_FALSE(dialog.GetGroupDnEdit().IsWindowEnabled());
        EXPECT_FALSE(dialog.GetGroupNameEdit().IsWindowEnabled());
        CString shown;
        dialog.GetGroupDnEdit().GetWindowText(shown);
        EXPECT_EQ(shown, CString("CN=A,DC=x"));
        CListCtrl& list = dialog.GetPermissionList();
        // A row is changed before Cancel so that the unchanged mask 0x4 shows the edit being
        // dropped, not merely that nothing was edited.
        ToggleRow(list, RowOf(list, "Print images"));
        qm::test::ClickWindow(dialog.GetCancelButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.m_permissions, 0x4u);
    EXPECT_EQ(dialog.m_groupDn, CString("CN=A,DC=x"));
}

}  // namespace

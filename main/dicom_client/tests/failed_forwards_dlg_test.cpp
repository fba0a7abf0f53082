// The failed-forwards dialog, offscreen, over a scratch failed-store queue:
// rows picked by real clicks, buttons and the correction's choice boxes
// pressed, the queues read back. QM_UI_DOC_DIR=docs writes
// docs/failed-forwards-dialog.png.
#include "dicom_client/failed_forwards_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <string>

#include "../../databases/tests/login_test_support.h"
#include "client_database_fixture.h"
#include "nested_dialogs.h"
#include "dicom_client/server_list.h"
#include "peer_support.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"

namespace {

using client_test::NestedScript;
using qm::test::DialogScript;
using Kind = CKRMDatabaseFailedStores::ResultCode;

// Clicks the row of the list showing the image UID, Ctrl held to add it to
// the selection.
void ClickRow(CFailedForwardsDlg& dialog, const std::string& uid, bool add = false)
{
    auto* tree = qobject_cast<QTreeWidget*>(dialog.GetList().GetWidget());
    ASSERT_NE(tree, nullptr);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0).toStdString() != uid)
            continue;
        const QPoint at = tree->visualItemRect(tree->topLevelItem(i)).center();
        const Qt::KeyboardModifiers modifiers = add ? Qt::ControlModifier : Qt::NoModifier;
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
            QCoreApplication::sendEvent(tree->viewport(), &event);
        }
        return;
    }
    ADD_FAILURE() << "no row for " << uid;
}

// Presses the button with that caption in the dialog.
void Press(CDialog& dialog, const char* caption)
{
    for (QAbstractButton* button : dialog.GetWidget()->findChildren<QAbstractButton*>()) {
        if (button->text() == caption) {
            qm::test::ClickWidget(button);
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption;
}

class FailedForwardsTest : public client_test::ClientDatabaseTest {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ClientDatabaseTest::SetUp();
    }
    void TearDown() override
    {
        theDicomServers().Clear();
        ClientDatabaseTest::TearDown();
    }
    void AddServer(const char* name)
    {
        CKoDicomServerEntry server = client_test::ServerAt(104);
        server.m_name = name;
        server.m_serverType = CKoDicomServerEntry::DataStorage;
        ASSERT_TRUE(theDicomServers().Add(server, FALSE, FALSE));
    }
    std::string Fail(int number, const char* server, uint32_t kind, uint16_t attempts = 2)
    {
        const std::string uid = "1.2.826.0.1.3680043.9.7.42." + std::to_string(number);
        EXPECT_TRUE(theFailedStoresDatabase.AddFailure(uid.c_str(), server, kind, "it failed", attempts));
        return uid;
    }
    // Runs the dialog: the step acts in it, then OK closes it; every other
    // dialog that opens meanwhile gets the next of the extra steps.
    void Run(const std::function<void(CFailedForwardsDlg&)>& step,
             std::vector<DialogScript::Step> nested = {}, const char* picture = nullptr)
    {
        CFailedForwardsDlg dialog;
        DialogScript script;
        // Questions are answered Yes, notices kept.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDYES;
        });
        script.Add([&](CDialog&) {
            const char* docs = std::getenv("QM_UI_DOC_DIR");
            if (picture && docs && *docs) {
                EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/" + picture));
            }
            step(dialog);
            rows = dialog.GetList().GetItemCount();
            clearEnabled = dialog.GetClearDuplicatesButton().IsWindowEnabled();
            qm::test::ClickWindow(dialog.GetOkButton());
        });
        NestedScript inner(dialog, std::move(nested));
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(script.Left(), 0u);
        EXPECT_EQ(inner.Left(), 0u);
    }
    bool Queued(const std::string& uid, const char* server, uint16_t* attempts = nullptr)
    {
        _KRMToStoreRecord record;
        if (theToStoreDatabase.FindRecord(uid.c_str(), server, &record) == -1)
            return false;
        if (attempts)
            *attempts = record.entry.submissionAttempts;
        return true;
    }
    bool Failed(const std::string& uid) { return theFailedStoresDatabase.FindRecord(uid.c_str()) != -1; }

    int rows = -1;
    BOOL clearEnabled = FALSE;
};

TEST_F(FailedForwardsTest, ResubmittingAnUnreachableRecordQueuesItWithNoAttempts)
{
    const std::string uid = Fail(1, "PACS", Kind::UnableToConnect, 3);
    const std::string other = Fail(2, "PACS", Kind::GeneralFailure);
    Run(
        [&](CFailedForwardsDlg& dialog) {
            ClickRow(dialog, uid);
            EXPECT_TRUE(dialog.GetCorrectButton().IsWindowEnabled());
            qm::test::ClickWindow(dialog.GetCorrectButton());
        },
        {[](CDialog& choice) { Press(choice, "Resubmit as it is"); }}, "failed-forwards-dialog.png");
    uint16_t attempts = 99;
    EXPECT_TRUE(Queued(uid, "PACS", &attempts));
    EXPECT_EQ(attempts, 0);
    EXPECT_FALSE(Failed(uid));
    EXPECT_TRUE(Failed(other));
    EXPECT_FALSE(Queued(other, "PACS"));
    EXPECT_EQ(rows, 1);
}

TEST_F(FailedForwardsTest, DifferentKindsAreNotCorrectedTogether)
{
    const std::string missing = Fail(1, "PACS", Kind::MissingData);
    const std::string unreachable = Fail(2, "PACS", Kind::UnableToConnect);
    Run([&](CFailedForwardsDlg& dialog) {
        ClickRow(dialog, missing);
        ClickRow(dialog, unreachable, true);
        EXPECT_EQ(dialog.GetList().GetSelectedCount(), 2u);
        qm::test::ClickWindow(dialog.GetCorrectButton());
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("must have the same error code"), std::string::npos) << boxes[0];
    EXPECT_TRUE(Failed(missing));
    EXPECT_TRUE(Failed(unreachable));
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    EXPECT_EQ(rows, 2);
}

TEST_F(FailedForwardsTest, ThreeRecordsGoToTheServerPickedInstead)
{
    AddServer("Alpha");
    AddServer("Beta");
    const std::string a = Fail(1, "Gone", Kind::NoAcceptingServers), b = Fail(2, "Gone", Kind::NoAcceptingServers),
                      c = Fail(3, "Gone", Kind::NoAcceptingServers);
    Run(
        [&](CFailedForwardsDlg& dialog) {
            ClickRow(dialog, a);
            ClickRow(dialog, b, true);
            ClickRow(dialog, c, true);
            qm::test::ClickWindow(dialog.GetCorrectButton());
        },
        {[](CDialog& choice) { Press(choice, "Submit to a different server"); },
         [](CDialog& pick) {
             auto* combo = pick.GetWidget()->findChild<QComboBox*>();
             ASSERT_NE(combo, nullptr);
             ASSERT_EQ(combo->currentText().toStdString(), "Alpha");
             for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                 QKeyEvent key(type, Qt::Key_Down, Qt::NoModifier);
                 QCoreApplication::sendEvent(combo, &key);
             }
             Press(pick, "OK");
         }});
    for (const std::string& uid : {a, b, c}) {
        EXPECT_TRUE(Queued(uid, "Beta")) << uid;
        EXPECT_FALSE(Failed(uid)) << uid;
    }
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 3);
    EXPECT_EQ(rows, 0);
}

TEST_F(FailedForwardsTest, ClearDuplicatesIsOffWithoutDuplicatesAndRemovesOnlyThem)
{
    const std::string general = Fail(1, "PACS", Kind::GeneralFailure);
    Run([&](CFailedForwardsDlg&) {});
    EXPECT_FALSE(clearEnabled);
    const std::string duplicate = Fail(2, "PACS", Kind::DuplicateInstance);
    Run([&](CFailedForwardsDlg& dialog) {
        EXPECT_TRUE(dialog.GetClearDuplicatesButton().IsWindowEnabled());
        qm::test::ClickWindow(dialog.GetClearDuplicatesButton());
    });
    EXPECT_FALSE(clearEnabled);
    EXPECT_FALSE(Failed(duplicate));
    EXPECT_TRUE(Failed(general));
}

TEST_F(FailedForwardsTest, DeleteAndResubmitActOnTheSelectedRowsOnly)
{
    const std::string gone = Fail(1, "PACS", Kind::InvalidFile), kept = Fail(2, "PACS", Kind::InvalidFile),
                      again = Fail(3, "PACS", Kind::StorageCommitmentError);
    Run([&](CFailedForwardsDlg& dialog) {
        EXPECT_FALSE(dialog.GetDeleteButton().IsWindowEnabled());
        ClickRow(dialog, gone);
        EXPECT_TRUE(dialog.GetDeleteButton().IsWindowEnabled());
        qm::test::ClickWindow(dialog.GetDeleteButton());
        ClickRow(dialog, again);
        qm::test::ClickWindow(dialog.GetResubmitButton());
    });
    EXPECT_FALSE(Failed(gone));
    EXPECT_TRUE(Failed(kept));
    EXPECT_FALSE(Failed(again));
    EXPECT_TRUE(Queued(again, "PACS"));
    EXPECT_EQ(rows, 1);
}

TEST_F(FailedForwardsTest, AColumnClickSortsByThatColumn)
{
    Fail(3, "C", Kind::UnableToConnect);
    Fail(1, "B", Kind::GeneralFailure);
    Fail(2, "A", Kind::DuplicateInstance);
    std::vector<std::string> byUid, byServer, byKind;
    Run([&](CFailedForwardsDlg& dialog) {
        auto* tree = qobject_cast<QTreeWidget*>(dialog.GetList().GetWidget());
        ASSERT_NE(tree, nullptr);
        auto column = [&](int c) {
            std::vector<std::string> texts;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                texts.push_back(tree->topLevelItem(i)->text(c).toStdString());
            return texts;
        };
        byUid = column(0);
        auto* header = tree->header();
        for (int c : {1, 2}) {
            const QPoint at(header->sectionViewportPosition(c) + 5, header->height() / 2);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, QPointF(at), header->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(header->viewport(), &event);
            }
            (c == 1 ? byServer : byKind) = column(1);
        }
    });
    const std::string p = "1.2.826.0.1.3680043.9.7.42.";
    EXPECT_EQ(byUid, (std::vector<std::string>{p + "1", p + "2", p + "3"}));
    EXPECT_EQ(byServer, (std::vector<std::string>{"A", "B", "C"}));
    // Kinds 1, 6, 8 belong to servers B, A, C.
    EXPECT_EQ(byKind, (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(FailedForwardsTest, ARightClickCopiesTheCellOrTheWholeRow)
{
    const std::string uid = Fail(1, "PACS", Kind::GeneralFailure);
    std::vector<std::string> menus;
    std::string choice;
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) -> UINT {
        UINT picked = 0;
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            CString text;
            menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            menus.push_back(text.GetString());
            if (choice == text.GetString())
                picked = menu.GetMenuItemID(i);
        }
        return picked;
    });
    std::vector<std::string> copied;
    Run([&](CFailedForwardsDlg& dialog) {
        auto* tree = qobject_cast<QTreeWidget*>(dialog.GetList().GetWidget());
        ASSERT_NE(tree, nullptr);
        const QRect row = tree->visualItemRect(tree->topLevelItem(0));
        // Over the message column.
        const QPoint at(tree->header()->sectionViewportPosition(3) + 5, row.center().y());
        for (const char* item : {"Copy the column's text to the clipboard", "Copy the entire row's text to the clipboard"}) {
            choice = item;
            QGuiApplication::clipboard()->clear();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::RightButton,
                                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton, Qt::NoModifier);
                QCoreApplication::sendEvent(tree->viewport(), &event);
            }
            copied.push_back(QGuiApplication::clipboard()->text().toStdString());
        }
    });
    qm::platform::ui::SetMenuChoiceHook(nullptr);
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(copied, (std::vector<std::string>{"it failed", uid + ", PACS, General Failure, it failed"}));
}

}  // namespace

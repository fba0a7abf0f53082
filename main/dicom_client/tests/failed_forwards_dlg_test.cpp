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
#include <cstring>
#include <functional>
#include <string>

#include "../../databases/tests/login_test_support.h"
#include "client_database_fixture.h"
#include "nested_dialogs.h"
#include "databases/image_database.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/mandatory_tags_dlg.h"
#include "dicom_client/manual_field_entry_dlg.h"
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

void ClickRowOf(CListCtrl& list, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const QPoint at = tree->visualItemRect(tree->topLevelItem(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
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

namespace {

constexpr uint32_t kStudyDescription = 0x00081030;

class MissingDataTest : public FailedForwardsTest {
protected:
    // An image of the database for which PACS wants a study description.
    std::string StoreImage(int number)
    {
        const std::string uid = "1.2.826.0.1.3680043.9.7.43." + std::to_string(number);
        EXPECT_TRUE(theImageDatabase.AddImage(client_test::MakeDataset(uid, "CR")));
        return uid;
    }
    void AddDemandingServer()
    {
        CKoDicomServerEntry server = client_test::ServerAt(104);
        server.m_name = "PACS";
        server.m_serverType = CKoDicomServerEntry::DataStorage;
        server.m_mandatoryTags = {kStudyDescription};
        ASSERT_TRUE(theDicomServers().Add(server, FALSE, FALSE));
    }
    CString StoredDescription(const std::string& uid)
    {
        const CString path = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid.c_str());
        return GetDicomString(Ko::Dicom::Dataset{Ko::Path(path.GetString())}, kStudyDescription);
    }
};

TEST_F(MissingDataTest, TheEnteredValueIsSavedAndTheImageQueuedAgain)
{
    AddDemandingServer();
    const std::string uid = StoreImage(1);
    Fail(1, "PACS", Kind::MissingData, 4);
    const std::string failed = "1.2.826.0.1.3680043.9.7.42.1";
    ASSERT_TRUE(theFailedStoresDatabase.DeleteImage(failed.c_str()));
    ASSERT_TRUE(theFailedStoresDatabase.AddFailure(uid.c_str(), "PACS", Kind::MissingData, "Missing tag", 4));
    std::string summary;
    Run(
        [&](CFailedForwardsDlg& dialog) {
            ClickRow(dialog, uid);
            qm::test::ClickWindow(dialog.GetCorrectButton());
        },
        {[&](CDialog& opened) {
            auto* tags = dynamic_cast<CMandatoryTagsDlg*>(&opened);
            ASSERT_NE(tags, nullptr);
            ASSERT_EQ(tags->m_list.GetItemCount(), 1);
            EXPECT_STREQ(tags->m_list.GetItemText(0, 2), "0008:1030");
            NestedScript editor(opened, {[](CDialog& field) {
                                    auto* text = dynamic_cast<CManualFieldEntry_TextDlg*>(&field);
                                    ASSERT_NE(text, nullptr);
                                    qm::test::TypeInto(text->m_edit, "Chest");
                                    qm::test::ClickWindow(text->m_ok);
                                }});
            ClickRowOf(tags->m_list, 0);
            EXPECT_EQ(editor.Left(), 0u);
            qm::test::ClickWindow(tags->m_ok);
        }});
    EXPECT_EQ(StoredDescription(uid), CString("Chest"));
    uint16_t attempts = 99;
    EXPECT_TRUE(Queued(uid, "PACS", &attempts));
    EXPECT_EQ(attempts, 0);
    EXPECT_FALSE(Failed(uid));
    EXPECT_EQ(rows, 0);
}

TEST_F(MissingDataTest, ARunStopsAtTheFirstRecordThatCannotBeCorrected)
{
    AddDemandingServer();
    struct Case {
        const char* name;
        const char* server;
        bool imageStored;
        bool cancelTags;
        const char* caption;
    };
    const Case cases[] = {
        {"server gone", "Gone", true, false, "Server Entry No Longer Defined"},
        {"image gone", "PACS", false, false, "Image Entry No Longer Exists"},
        {"tags cancelled", "PACS", true, true, nullptr},
    };
    int number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const std::string first = "1.2.826.0.1.3680043.9.7.43." + std::to_string(number++);
        const std::string second = c.imageStored ? StoreImage(number++) : std::string();
        if (c.imageStored) {
            ASSERT_TRUE(theImageDatabase.AddImage(client_test::MakeDataset(first, "CR")));
        }
        ASSERT_TRUE(theFailedStoresDatabase.AddFailure(first.c_str(), c.server, Kind::MissingData, "Missing", 1));
        if (!second.empty()) {
            ASSERT_TRUE(theFailedStoresDatabase.AddFailure(second.c_str(), "PACS", Kind::MissingData, "Missing", 1));
        }
        std::vector<qm::test::DialogScript::Step> nested;
        if (c.cancelTags)
            nested.push_back([](CDialog& opened) {
                auto* tags = dynamic_cast<CMandatoryTagsDlg*>(&opened);
                ASSERT_NE(tags, nullptr);
                qm::test::ClickWindow(tags->m_cancel);
            });
        Run(
            [&](CFailedForwardsDlg& dialog) {
                ClickRow(dialog, first);
                if (!second.empty())
                    ClickRow(dialog, second, true);
                qm::test::ClickWindow(dialog.GetCorrectButton());
            },
            nested);
        if (c.caption) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].substr(0, std::strlen(c.caption)), c.caption) << boxes[0];
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_TRUE(Failed(first));
        if (!second.empty()) {
            EXPECT_TRUE(Failed(second));
        }
        EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
        theFailedStoresDatabase.DeleteImage(first.c_str());
        if (!second.empty()) {
            theFailedStoresDatabase.DeleteImage(second.c_str());
        }
    }
}

// The worker may settle a listed failure and file a new one in its slot
// while the dialog is open: the new one is not the user's to act on.
TEST_F(FailedForwardsTest, ARefilledSlotIsNeitherClearedNorResubmitted)
{
    struct Case {
        const char* name;
        uint32_t kind;
        std::function<void(CFailedForwardsDlg&)> act;
    };
    const std::vector<Case> cases{
        {"clear duplicates", Kind::DuplicateInstance,
         [](CFailedForwardsDlg& d) { qm::test::ClickWindow(d.GetClearDuplicatesButton()); }},
        {"resubmit", Kind::GeneralFailure,
         [](CFailedForwardsDlg& d) { qm::test::ClickWindow(d.GetResubmitButton()); }},
        {"delete", Kind::GeneralFailure, [](CFailedForwardsDlg& d) { qm::test::ClickWindow(d.GetDeleteButton()); }},
    };
    int number = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string listed = Fail(number++, "PACS", c.kind);
        const std::string newcomer = "1.2.826.0.1.3680043.9.7.42." + std::to_string(number++);
        const LONG slot = theFailedStoresDatabase.FindRecord(listed.c_str());
        Run([&](CFailedForwardsDlg& dialog) {
            ClickRow(dialog, listed);
            ASSERT_TRUE(theFailedStoresDatabase.DeleteRecord(slot));
            ASSERT_TRUE(theFailedStoresDatabase.AddFailure(newcomer.c_str(), "PACS", c.kind, "again", 1));
            ASSERT_EQ(theFailedStoresDatabase.FindRecord(newcomer.c_str()), slot);
            c.act(dialog);
        });
        EXPECT_TRUE(Failed(newcomer));
        EXPECT_FALSE(Queued(newcomer, "PACS"));
        EXPECT_FALSE(Queued(listed, "PACS"));
        theFailedStoresDatabase.DeleteImage(newcomer.c_str());
    }
}

// A resubmission that cannot be queued leaves the failure listed rather
// than losing the image from both queues.
TEST_F(FailedForwardsTest, AResubmissionThatCannotBeQueuedKeepsTheFailure)
{
    const std::string uid = Fail(80, "PACS", Kind::UnableToConnect);
    Run([&](CFailedForwardsDlg& dialog) {
        ClickRow(dialog, uid);
        theToStoreDatabase.Close();
        qm::test::ClickWindow(dialog.GetResubmitButton());
    });
    EXPECT_TRUE(Failed(uid));
    EXPECT_EQ(rows, 1);
}

}  // namespace

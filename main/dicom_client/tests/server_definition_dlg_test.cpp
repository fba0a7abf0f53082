// The server definition dialog driven by clicks and typing,
// offscreen. QM_UI_DOC_DIR=docs writes docs/server-definition-dialog.png.
#include "dicom_client/server_definition_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QHeaderView>
#include <QTabBar>
#include <QTreeWidget>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "../../databases/tests/login_test_support.h"
#include "configuration/program_configuration.h"
#include "platform/known_folders.h"
#include "button_pictures.h"
#include "dicom_client/select_tags_dlg.h"
#include "dicom_client/tag_value_pair_dlg.h"
#include "nested_dialogs.h"
#include "platform/ui/message_box.h"
#include "testsupport/event_loop.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"

namespace server_definition_dlg_test {
namespace {

using qm::test::ClickWindow;
using qm::test::DialogScript;

// Replaces whatever the field holds, as a user would: a click for the focus, Ctrl+A to select
// everything, Backspace to erase, then the new text. Without the first steps TypeInto would leave
// the old content in the field, so a preset port such as 104 could run together with the typed
// digits.
void Retype(CWnd& edit, const std::string& text)
{
    ClickWindow(edit);
    QWidget* widget = edit.GetWidget();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent all(type, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(widget, &all);
    }
    // Erasing is a step of its own so that an empty text also works: nothing is typed afterwards
    // and the field is left blank.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent erase(type, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &erase);
    }
    if (!text.empty())
        qm::test::TypeInto(edit, text);
}

// Clicks the tab itself instead of setting the page index, so the dialog's own page change
// handling runs. The tab index equals the page index, which the last check confirms. The ASSERT
// macros return from this helper only; the calling script goes on after a failure here.
void ClickTab(CServerDefinitionDlg& dialog, int index)
{
    auto* bar = dialog.Pages().GetTabControl()->GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    const QPoint point = bar->tabRect(index).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the button that caused the event apart from the buttons still held down. On a
        // release the left button is the cause but is no longer held, hence LeftButton followed by
        // NoButton.
        QMouseEvent event(type, QPointF(point), bar->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
    }
    ASSERT_EQ(dialog.Pages().GetActiveIndex(), index);
}

// A check box stretched across its page takes clicks on its box and text
// only: the click goes to the box at its left.
void ClickBox(CButton& box)
{
    QWidget* widget = box.GetWidget();
    // Six pixels from the left edge falls on the box itself; the vertical centre follows the
    // widget's height. The centre of a wide check box could land on empty space right of its text
    // and change nothing.
    const QPoint point(6, widget->rect().center().y());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

_KoDICOMTagValuePair Rule(uint32_t tag, const char* value)
{
    // The braces zero the whole structure. Copying at most one byte less than the array then
    // leaves a terminating zero in place, even when a long value is cut off.
    _KoDICOMTagValuePair rule{};
    rule.tag = tag;
    std::strncpy(rule.value, value, sizeof(rule.value) - 1);
    return rule;
}

// Records the boxes and answers the questions from a list (Yes when it runs out).
class Answers {
public:
    // The hook keeps a pointer to this object, so the object has to stay alive and at the same
    // address for as long as boxes may be shown. The tests therefore declare it as a local beside
    // the dialog, before DoModal.
    Answers()
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            // Caption and text are joined with a colon and a space, which is the form the expected
            // strings in the tests use.
            boxes.push_back(request.caption + ": " + request.text);
            if (next < answers.size())
                return answers[next++];
            return IDYES;
        });
    }
    std::vector<std::string> boxes;
    // Each box uses up one entry, plain warnings included, not only the yes or no questions. With
    // {IDOK, IDNO} a warning shown first takes IDOK and the question after it gets IDNO.
    std::vector<int> answers;
    size_t next = 0;
};

class ServerDialog : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is created, and the test bodies
    // construct their dialogs right after this runs.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

// Needs no dialog, so it does not use the fixture. CR and cr under the same tag count as equal
// although their case differs. The first entry is dropped and the others keep their order:
// (0010,0010) moves to index 0 and cr ends at index 1.
TEST(RoutingRules, TheLaterOfTwoEqualRulesStays)
{
    std::vector<_KoDICOMTagValuePair> rules{Rule(0x00080060, "CR"), Rule(0x00100010, "A"), Rule(0x00080060, "cr")};
    RemoveDuplicateRoutingRules(rules);
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].tag, 0x00100010u);
    EXPECT_STREQ(rules[1].value, "cr");
}

TEST_F(ServerDialog, ValidationInOrderKeepsTheDialogOpen)
{
    qm::test::TempFolder folder{"qm-server-dialog"};
    // The two files differ in extension only. The p12 one is refused and the PFX one accepted, so
    // upper case is allowed in the extension. Both hold a single letter, so accepting one does not
    // depend on its content being a real certificate.
    const std::string p12 = (folder.path() / "client.p12").string();
    const std::string pfx = (folder.path() / "client.PFX").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the dialog is opened.
    std::ofstream(p12) << "x";
    std::ofstream(pfx) << "x";
    CServerDefinitionDlg dialog;
    DialogScript script;
    Answers answers;
    answers.answers = {IDNO, IDYES, IDYES, IDYES};
    // The steps are queued before DoModal because that call does not return until the dialog ends.
    // They run inside it, so capturing the locals by reference is sound.
    script.Add([&](CDialog&) {
        CServerPage1& general = dialog.General();
        // Nothing visited: the name first.
        ClickWindow(dialog.OkButton());
        EXPECT_EQ(dialog.Pages().GetActiveIndex(), 0);
        // The spaces around the name are there on purpose: the stored name is expected as plain
        // Archive.
        qm::test::TypeInto(general.m_name, "  Archive  ");
        qm::test::TypeInto(general.m_serverAe, "ARCHIVE");
        qm::test::TypeInto(general.m_host, "10.0.0.9");
        // Letters are no port number. With name, AE title and host already filled in, the port is
        // the next thing that OK complains about.
        Retype(general.m_port, "ab");
        ClickWindow(dialog.OkButton());
        Retype(general.m_port, "104");
        ClickTab(dialog, 6);
        ClickBox(dialog.DataRepresentation().m_options[1]);  // remove all custom tags
        ClickWindow(dialog.OkButton());                         // answered No
        EXPECT_EQ(dialog.Pages().GetActiveIndex(), 6);
        ClickTab(dialog, 1);
        // The index in the combo box is also the value stored: choosing entry 2 gives m_encryption
        // 2 after OK.
        dialog.Encryption().m_encryption.SetCurSel(2);
        ClickWindow(dialog.OkButton());  // TLS without a certificate
        EXPECT_EQ(dialog.Pages().GetActiveIndex(), 1);
        Retype(dialog.Encryption().m_certificate, p12);
        ClickWindow(dialog.OkButton());  // not a PFX
        Retype(dialog.Encryption().m_certificate, pfx);
        // The picture is written only when the variable is set and not empty. It is taken at this
        // point because the fields are filled in, and the first tab is brought to the front for
        // it.
        if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
            ClickTab(dialog, 0);
            EXPECT_TRUE(
                qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/server-definition-dialog.png"));
        }
        ClickWindow(dialog.OkButton());
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    const std::string question =
        "Remove Custom Tags: Warning!  Removing custom tags will lose the data that is associated with images "
        "submitted to this server.  Are you sure that you want to remove all custom data associated with images?";
    const std::string tls = "TLS Certificate File: You must specify a PFX certificate file for TLS encrypted "
                            "communications.";
    // Each OK starts validation from the beginning, and the custom tags question comes before the
    // certificate check. The OK with no certificate and the one with the p12 file therefore each
    // add the question and then the TLS message, while the last one adds the question alone.
    // Comparing the whole list checks the order as well as the texts.
    EXPECT_EQ(answers.boxes,
              (std::vector<std::string>{"Server Name: You must specify a name that will be used to refer to this server.",
                                        "Server Port Number: You must specify the server's port number.", question,
                                        question, tls, question, tls, question}));
    EXPECT_STREQ(dialog.m_server.m_name, "Archive");
    EXPECT_EQ(dialog.m_server.m_port, 104u);
    EXPECT_EQ(dialog.m_server.m_encryption, 2u);
    EXPECT_STREQ(dialog.m_server.m_certificateFile, pfx.c_str());
    // Check box 1 on the data page sets bit 0x4. The mask leaves the other option bits out of the
    // comparison.
    EXPECT_EQ(dialog.m_server.m_options & 0x4, 0x4u);
}

TEST_F(ServerDialog, TypesOptionsAndPackageLength)
{
    CServerDefinitionDlg dialog;
    dialog.m_server.m_name = "Worklist";
    dialog.m_server.m_serverAeTitle = "WL";
    dialog.m_server.m_host = "127.0.0.1";
    dialog.m_server.m_port = 105;
    // Two type bits are set at the start and only the storage box is clicked, yet the type is
    // expected to be 0 after OK. The Printer bit is thus not carried through the dialog.
    dialog.m_server.m_serverType = CKoDicomServerEntry::DataStorage | CKoDicomServerEntry::Printer;
    // This length matches no entry of the combo box, so the page opens with selection -1. Pressing
    // OK in that state stores 0 and not the old 4096.
    dialog.m_server.m_maximumPduLength = 4096;
    dialog.m_server.m_options = 0x10000 | 0x80;
    DialogScript script;
    script.Add([&](CDialog&) {
        ClickBox(dialog.General().m_storage);
        ClickTab(dialog, 5);
        // Unlike the server name, the name format keeps its leading and trailing space, because
        // spaces can be part of the format.
        Retype(dialog.NameFormat().m_format, " %l^%f ");
        ClickTab(dialog, 6);
        CServerPage6& page = dialog.DataRepresentation();
        EXPECT_EQ(page.m_packageLength.GetCurSel(), -1);
        EXPECT_EQ(page.m_options[0].GetCheck(), BST_CHECKED);
        ClickBox(page.m_options[7]);  // only C-MOVE
        ClickWindow(dialog.OkButton());
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_server.m_serverType, 0u);
    EXPECT_EQ(dialog.m_server.m_maximumPduLength, 0u);
    // Clicking option 7 adds bit 0x100. The two bits set before opening have to survive, giving
    // 0x10180 in all.
    EXPECT_EQ(dialog.m_server.m_options, 0x10000u | 0x80u | 0x100u);
    EXPECT_STREQ(dialog.m_server.m_nameFormat, " %l^%f ");
}

TEST_F(ServerDialog, RoutingAndTagPages)
{
    CServerDefinitionDlg dialog;
    dialog.m_server.m_name = "Router";
    dialog.m_server.m_serverAeTitle = "R";
    dialog.m_server.m_host = "127.0.0.1";
    dialog.m_server.m_port = 106;
    dialog.m_server.m_routingRules = {Rule(0x00080060, "CR"), Rule(0x00100010, "")};
    // Stands in for the rule editor. The preset flag tells the two uses apart: Add passes false
    // and receives a complete new rule, Modify passes true and gets only the value of the existing
    // rule changed.
    dialog.m_editRule = [](CWnd*, _KoDICOMTagValuePair& rule, BOOL preset) {
        if (preset)
            std::strncpy(rule.value, "DX", sizeof(rule.value) - 1);
        else
            rule = Rule(0x00080060, "cr");
        return TRUE;
    };
    std::string prompt;
    // Stands in for the tag selection dialog and keeps the prompt it was given, so that the
    // wording can be checked after the dialog has closed. Returning TRUE counts as OK, which makes
    // the page take over the changed list.
    dialog.m_selectTags = [&](CWnd*, const char* text, std::vector<uint32_t>& tags) {
        prompt = text;
        tags.push_back(0x00100020);
        return TRUE;
    };
    DialogScript script;
    Answers answers;
    answers.answers = {IDNO, IDYES};
    script.Add([&](CDialog&) {
        ClickTab(dialog, 2);
        CServerPage3& routing = dialog.Routing();
        ASSERT_EQ(routing.m_list.GetItemCount(), 2);
        // A tag holds the group in its upper 16 bits and the element in the lower 16, so
        // 0x00080060 is listed as 0008:0060. A rule without a value shows <None>.
        EXPECT_STREQ(routing.m_list.GetItemText(0, 0), "0008:0060");
        EXPECT_STREQ(routing.m_list.GetItemText(0, 1), "Modality");
        EXPECT_STREQ(routing.m_list.GetItemText(1, 2), "<None>");
        EXPECT_FALSE(routing.m_modify.IsWindowEnabled());
        ClickWindow(routing.m_add);  // (0008,0060) = cr replaces CR
        // The count stays at 2 since the old CR rule goes when cr is added. The new rule sits at
        // the end, in row 1, and (0010,0010) has moved up to row 0.
        ASSERT_EQ(routing.m_list.GetItemCount(), 2);
        EXPECT_STREQ(routing.m_list.GetItemText(1, 2), "cr");
        // The selection is set from code here, so UpdateButtons is called by hand to bring the
        // buttons in line with it before Modify is checked and clicked.
        routing.m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        routing.UpdateButtons();
        ASSERT_TRUE(routing.m_modify.IsWindowEnabled());
        ClickWindow(routing.m_modify);
        EXPECT_STREQ(routing.m_list.GetItemText(1, 2), "DX");
        routing.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        routing.UpdateButtons();
        ClickWindow(routing.m_delete);  // No
        EXPECT_EQ(routing.m_list.GetItemCount(), 2);
        // Row 0 is selected again before the second attempt, so the test does not rely on the
        // selection outlasting the refused deletion.
        routing.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        routing.UpdateButtons();
        ClickWindow(routing.m_delete);  // Yes
        EXPECT_EQ(routing.m_list.GetItemCount(), 1);
        ClickTab(dialog, 3);
        ClickWindow(dialog.BlockedTags().m_modifyList);
        EXPECT_EQ(dialog.BlockedTags().m_list.GetItemCount(), 1);
        EXPECT_STREQ(dialog.BlockedTags().m_list.GetItemText(0, 0), "0010:0020");
        ClickWindow(dialog.OkButton());
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[0], "Delete Tag / Value Pair: Are you sure that you want to delete this entry "
                                "(0010:0010) - PatientName?");
    EXPECT_EQ(prompt, "Please select the tags that should be REMOVED from images before they are submitted to the "
                      "selected server.");
    // Of the rules seen along the way only the modified one is left: cr became DX in row 1, and
    // row 0 was deleted.
    ASSERT_EQ(dialog.m_server.m_routingRules.size(), 1u);
    EXPECT_STREQ(dialog.m_server.m_routingRules[0].value, "DX");
    EXPECT_EQ(dialog.m_server.m_tagsToRemove, std::vector<uint32_t>{0x00100020});
    EXPECT_TRUE(dialog.m_server.m_mandatoryTags.empty());
}

// Picks the combo's item carrying the tag by opening its list and clicking
// the item there.
void PickTag(COCTRLP2StringComboBox& combo, uint32_t tag)
{
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(box, nullptr);
    int row = -1;
    // The loop ends at the first entry whose data equals the tag. If none matches, row stays -1
    // and the check below reports the tag in hexadecimal.
    for (int i = 0; i < combo.GetCount() && row < 0; ++i)
        if (combo.GetItemData64(i) == tag)
            row = i;
    ASSERT_GE(row, 0) << std::hex << tag;
    box->showPopup();
    // The list ignores a release that comes within a double-click time of
    // its opening (the release of the click that opened it).
    QElapsedTimer opened;
    opened.start();
    // RunUntil keeps handling events while it waits, so the list can finish opening. The 50 ms
    // margin puts the click clearly past the limit: with an interval of 400 ms it comes after more
    // than 450 ms.
    qm::test::RunUntil([&] { return opened.elapsed() > QApplication::doubleClickInterval() + 50; });
    QAbstractItemView* view = box->view();
    const QModelIndex index = view->model()->index(row, box->modelColumn(), view->rootIndex());
    // Has to come before visualRect, which gives positions relative to the visible area. For an
    // entry further down a long list the click would otherwise fall outside the viewport.
    view->scrollTo(index);
    const QPoint point = view->visualRect(index).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), view->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    ASSERT_EQ(combo.GetCurSel(), row);
}

// Checks or unchecks the tag's row with a click and the space bar.
void ToggleTag(CListCtrl& list, uint32_t tag)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    int row = -1;
    for (int i = 0; i < list.GetItemCount() && row < 0; ++i)
        if (static_cast<uint32_t>(list.GetItemData(i)) == tag)
            row = i;
    ASSERT_GE(row, 0) << std::hex << tag;
    QTreeWidgetItem* item = tree->topLevelItem(row);
    tree->scrollToItem(item);
    // On the code's text: the space bar checks the current cell's box, the
    // first column's.
    const QPoint point(tree->header()->sectionViewportPosition(0) + tree->header()->sectionSize(0) - 4,
                       tree->visualItemRect(item).center().y());
    // The click point lies 4 pixels inside the right edge of the first column, away from the check
    // box. A click on the box itself would already toggle it, and the space bar would then toggle
    // it back.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, " ");
        QCoreApplication::sendEvent(tree, &event);
    }
    // Confirms that the click reached the intended row, since the space bar acts on the current
    // item. The check state is not looked at here; the tests see it in the resulting tag lists.
    ASSERT_EQ(tree->currentItem(), item);
}

// Selects a row with a real mouse click, so the page updates its buttons by itself and no
// UpdateButtons call is needed. It does not scroll: the row has to exist and be in view already.
void ClickRow(CListCtrl& list, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const QPoint point = tree->visualItemRect(tree->topLevelItem(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

constexpr uint32_t kModality = 0x00080060, kPatientName = 0x00100010, kPatientId = 0x00100020;

TEST_F(ServerDialog, TheTagPagesPickTagsFromTheDictionary)
{
    CServerDefinitionDlg dialog;
    dialog.m_server.m_name = "Tags";
    dialog.m_server.m_serverAeTitle = "T";
    dialog.m_server.m_host = "127.0.0.1";
    dialog.m_server.m_port = 104;
    // The private tag is not in the dictionary: it has no row to keep it.
    dialog.m_server.m_mandatoryTags = {kPatientName, 0x00091234};
    dialog.m_server.m_tagsToRemove = {kModality};
    DialogScript script;
    std::vector<uint32_t> presetChecked;
    std::string prompt;
    script.Add([&](CDialog&) {
        // One step for each nested dialog, in the order they open: the mandatory tags on tab 4
        // first, the blocked tags on tab 3 second. Swapping the ClickTab calls below would hand
        // each dialog the other's step.
        client_test::NestedScript picks(
            dialog, {[&](CDialog& opened) {
                         auto* select = dynamic_cast<CSelectTagsDlg*>(&opened);
                         ASSERT_NE(select, nullptr);
                         // Reads the check marks before anything is toggled. Only the patient name
                         // is expected, as the private tag has no row that could be checked.
                         for (int i = 0; i < select->m_list.GetItemCount(); ++i)
                             if (select->m_list.GetCheck(i))
                                 presetChecked.push_back(static_cast<uint32_t>(select->m_list.GetItemData(i)));
                         prompt = select->GetWidget()->findChildren<QLabel*>().value(0)->text().toStdString();
                         ToggleTag(select->m_list, kPatientId);
                         if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
                             EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(select, std::string(docs) +
                                                                                         "/select-tags-dialog.png"));
                         }
                         ClickWindow(select->m_ok);
                     },
                     [&](CDialog& opened) {
                         auto* select = dynamic_cast<CSelectTagsDlg*>(&opened);
                         ASSERT_NE(select, nullptr);
                         ToggleTag(select->m_list, kModality);  // unchecked, then cancelled
                         ClickWindow(select->m_cancel);
                     }});
        ClickTab(dialog, 4);
        ClickWindow(dialog.MandatoryTags().m_modifyList);
        ClickTab(dialog, 3);
        ClickWindow(dialog.BlockedTags().m_modifyList);
        // Zero steps left proves that both dialogs really opened. Without this, a button that did
        // nothing would leave its checks unrun and unnoticed.
        EXPECT_EQ(picks.Left(), 0u);
        ClickWindow(dialog.OkButton());
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(presetChecked, std::vector<uint32_t>{kPatientName});
    EXPECT_EQ(prompt, "Please select the tags that require values before being submitted to the selected server.");
    // The patient name was preset and the patient ID was toggled on, while 0x00091234 is lost once
    // the selection is confirmed. The blocked tags below stay unchanged because that dialog was
    // cancelled.
    EXPECT_EQ(dialog.m_server.m_mandatoryTags, (std::vector<uint32_t>{kPatientName, kPatientId}));
    EXPECT_EQ(dialog.m_server.m_tagsToRemove, std::vector<uint32_t>{kModality});
}

TEST_F(ServerDialog, ARoutingRuleNeedsATagAndConfirmsABlankValue)
{
    // The configuration is shared by the tests in this program, so the view is set explicitly.
    // Value 1 opens the tag and value dialog by name, value 0 by code.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_tagValueDialogOption = 1; });
    CServerDefinitionDlg dialog;
    dialog.m_server.m_name = "Router";
    dialog.m_server.m_serverAeTitle = "R";
    dialog.m_server.m_host = "127.0.0.1";
    dialog.m_server.m_port = 104;
    DialogScript script;
    Answers answers;
    // The first entry goes to the warning about the missing tag, the second refuses the blank
    // value so that the editor stays open for typing one.
    answers.answers = {IDOK, IDNO};
    script.Add([&](CDialog&) {
        client_test::NestedScript editor(dialog, {[&](CDialog& opened) {
            auto* pair = dynamic_cast<CTagValuePairDlg*>(&opened);
            ASSERT_NE(pair, nullptr);
            EXPECT_EQ(pair->m_byName.GetCheck(), BST_CHECKED);
            EXPECT_EQ(pair->m_tags.GetCurSel(), -1);
            ClickWindow(pair->m_ok);  // no tag: warned, stays
            PickTag(pair->m_tags, kModality);
                    ClickWindow(pair->m_ok);  // blank value: answered No, stays
            EXPECT_FALSE(pair->HasEnded());
            qm::test::TypeInto(pair->m_valueEdit, "CR;DX");
            if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
                EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(pair, std::string(docs) + "/tag-value-dialog.png"));
            }
            ClickWindow(pair->m_ok);
        }});
        ClickTab(dialog, 2);
        ClickWindow(dialog.Routing().m_add);
        EXPECT_EQ(editor.Left(), 0u);
        ClickWindow(dialog.OkButton());
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[0], "Invalid Tag Selected: You must select a valid tag before you may continue.");
    // Compares only the caption with its colon, which is exactly 22 characters long.
    EXPECT_EQ(answers.boxes[1].substr(0, 22), "Blank Value Specified:");
    ASSERT_EQ(dialog.m_server.m_routingRules.size(), 1u);
    EXPECT_EQ(dialog.m_server.m_routingRules[0].tag, kModality);
    EXPECT_STREQ(dialog.m_server.m_routingRules[0].value, "CR;DX");
}

TEST_F(ServerDialog, SwitchingTheTagViewSelectsThePresetTagAgain)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_tagValueDialogOption = 1; });
    CServerDefinitionDlg dialog;
    dialog.m_server.m_name = "Router";
    dialog.m_server.m_serverAeTitle = "R";
    dialog.m_server.m_host = "127.0.0.1";
    dialog.m_server.m_port = 104;
    dialog.m_server.m_routingRules = {Rule(kPatientName, "SMITH*")};
    DialogScript script;
    CString byName, byCode;
    uint64_t afterSwitch = 0;
    script.Add([&](CDialog&) {
        client_test::NestedScript editor(dialog, {[&](CDialog& opened) {
            auto* pair = dynamic_cast<CTagValuePairDlg*>(&opened);
            ASSERT_NE(pair, nullptr);
            ASSERT_GE(pair->m_tags.GetCurSel(), 0);
            EXPECT_EQ(pair->m_tags.GetItemData64(pair->m_tags.GetCurSel()), kPatientName);
            pair->m_tags.GetItemText(pair->m_tags.GetCurSel(), byName);
            // Moves away from the preset tag first. After the switch of view the selection is
            // expected to be the patient name again, so the switch goes back to the rule's own tag
            // and not to the last one picked.
            PickTag(pair->m_tags, kModality);
            qm::test::ClickWidget(pair->m_byValue.GetWidget());
            afterSwitch = pair->m_tags.GetItemData64(pair->m_tags.GetCurSel());
            pair->m_tags.GetItemText(pair->m_tags.GetCurSel(), byCode);
            ClickWindow(pair->m_ok);
        }});
        ClickTab(dialog, 2);
        ClickRow(dialog.Routing().m_list, 0);
        ASSERT_TRUE(dialog.Routing().m_modify.IsWindowEnabled());
        ClickWindow(dialog.Routing().m_modify);
        EXPECT_EQ(editor.Left(), 0u);
        ClickWindow(dialog.OkButton());
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(afterSwitch, kPatientName);
    EXPECT_EQ(std::string(byName.GetString()), "PatientName");
    EXPECT_EQ(std::string(byCode.GetString()), "0010:0010");
    // Clicking the by value button and confirming with OK also changes the shared setting from 1
    // to 0.
    EXPECT_EQ(theConfiguration.m_tagValueDialogOption, 0);
    ASSERT_EQ(dialog.m_server.m_routingRules.size(), 1u);
    EXPECT_EQ(dialog.m_server.m_routingRules[0].tag, kPatientName);
    EXPECT_STREQ(dialog.m_server.m_routingRules[0].value, "SMITH*");
    // Puts the view by name back, so that tests running later do not inherit the changed setting.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_tagValueDialogOption = 1; });
}

// The view chosen by its radio button is the per-computer file's: written
// and read again (as at the next start), the next dialog opens in it.
TEST_F(ServerDialog, TheTagViewChosenStaysAfterTheFilesAreReadAgain)
{
    qm::test::TempFolder root{"qm-tag-view"};
    // Moves the data root to a temporary folder, so that the configuration file written below does
    // not touch the user's own.
    qm::platform::SetDataRootOverride(root.path().string());
    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName);
        // Starts in the view opposite to the one about to be chosen. For byName true the setting
        // begins at 0, so the click has to make a real change.
        theConfiguration.Change([byName](CProgramConfigurationFields& f) { f.m_tagValueDialogOption = byName ? 0 : 1; });
        {
            CTagValuePairDlg pair;
            pair.m_tag = kModality;
            pair.m_value = "CR";
            DialogScript script;
            script.Add([&](CDialog&) {
                qm::test::ClickWidget((byName ? pair.m_byName : pair.m_byValue).GetWidget());
                ClickWindow(pair.m_ok);
            });
            ASSERT_EQ(pair.DoModal(), IDOK);
        }
        ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());
        // Puts the opposite value back in memory after writing. If the reload failed to bring in
        // the written choice, the next dialog would open in the wrong view and the last check
        // would notice.
        theConfiguration.Change([byName](CProgramConfigurationFields& f) { f.m_tagValueDialogOption = byName ? 0 : 1; });
        theConfiguration.UnlockComputerFile();
        ASSERT_TRUE(theConfiguration.ReloadComputerConfiguration());
        CTagValuePairDlg again;
        // Starts at a value that neither outcome uses: if the script never ran, -1 would match
        // neither 0 nor 1.
        int checkedByName = -1;
        DialogScript script;
        script.Add([&](CDialog&) {
            checkedByName = again.m_byName.GetCheck() == BST_CHECKED ? 1 : 0;
            ClickWindow(again.m_cancel);
        });
        again.DoModal();
        EXPECT_EQ(checkedByName, byName ? 1 : 0);
    }
    // Done while the data root still points to the temporary folder, before the override is
    // changed.
    theConfiguration.UnlockComputerFile();
    qm::platform::SetDataRootOverride(std::string());
}

TEST_F(ServerDialog, OkVerifyAndCancelShowTheirPictures)
{
    CServerDefinitionDlg dialog;
    DialogScript script;
    script.Add([&](CDialog&) {
        EXPECT_GT(qm::test::PixelsOfColour(dialog.OkButton(), qm::test::kTickGreen), 0);
        EXPECT_GT(qm::test::PixelsOfColour(dialog.VerifyButton(), qm::test::kScreenBlue), 0);
        EXPECT_GT(qm::test::PixelsOfColour(dialog.CancelButton(), qm::test::kCrossRed), 0);
        // The green that marks OK must be missing here, which shows that the buttons carry
        // different pictures and not one shared image.
        EXPECT_EQ(qm::test::PixelsOfColour(dialog.CancelButton(), qm::test::kTickGreen), 0);
        for (CWnd* button : std::initializer_list<CWnd*>{&dialog.OkButton(), &dialog.VerifyButton(),
                                                         &dialog.CancelButton()})
            EXPECT_LT(qm::test::PixelsOfColour(*button, qm::test::kTransparentGrey), 16);  // not the ground
        // Leaves by Cancel because the server has no name yet, and OK would show a message and
        // keep the dialog open.
        ClickWindow(dialog.CancelButton());
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
}  // namespace server_definition_dlg_test

// The rules dialogs driven by real clicks and typing, offscreen, over a data
// root with test plug-ins: rules made new, as a copy, edited and deleted, the
// list saved on OK and left alone on Cancel. QM_CAPTURE_DOC_DIR=docs writes
// docs/real-time-filter-rules.png and docs/real-time-filter-rule.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include "capture/iadll_rule_dlg.h"
#include "capture/iadll_rules_dlg.h"
#include "enhancement_host_support.h"
#include "enhancement_test_support.h"
#include "list_row_drag.h"
#include "picture_test_support.h"
#include "platform/ui/menu.h"
#include "shell/program_globals.h"
#include "platform/ui/ui_application.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"

namespace enhancement_rules_dialogs_test {
namespace {

using qm::test::FileBytes;
using qm::test::PluginRoot;

// The click lands at the centre of the button's own rectangle, in widget coordinates, so it works
// wherever the dialog is placed.
void ClickButton(CWnd& button)
{
    const QRect rect = button.GetWidget()->rect();
    qm::test::Click(button, CPoint(rect.center().x(), rect.center().y()));
}

// Check boxes take clicks on their box, at the left.
void ClickCheck(CWnd& check)
{
    qm::test::Click(check, CPoint(6, check.GetWidget()->rect().center().y()));
}

// Selects a row as a user would, by a press and a release at the centre of the row's rectangle.
// The row must exist. The ASSERT leaves only this helper, so the calling test carries on after a
// failure here.
void ClickRow(CListCtrl& list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const QPoint point = tree->visualItemRect(tree->topLevelItem(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // visualItemRect answers in viewport coordinates, so the events go to the viewport and not
        // to the tree. On release the button is still named as the one that changed, but the set
        // of held buttons is empty, as Qt reports it.
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        // sendEvent delivers at once, so whatever the click sets off, a context menu included, has
        // run when ClickRow returns.
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

void Type(CWnd& edit, const std::string& text) { qm::test::TypeText(edit.GetWidget(), text); }

// Typing adds to what the edit already holds, so the old text is taken out first. With an empty
// text this only clears the field.
void ClearAndType(CWnd& edit, const std::string& text)
{
    edit.SetWindowText("");
    Type(edit, text);
}

// Finds the dialog through Qt's active modal widget and the window handle stored on it as a
// property. The result is null when nothing is modal or when the modal window is of another dialog
// class, which lets callers test for the exact dialog they expect.
template <typename Dialog>
Dialog* RunningDialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return nullptr;
    const auto handle = reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>());
    return dynamic_cast<Dialog*>(CWnd::FromHandle(handle));
}

// Runs `start` (which opens the dialog modally); `act` runs inside it.
template <typename Dialog>
void WithDialog(const std::function<void()>& start, const std::function<void(Dialog&)>& act)
{
    // Set inside the timer callback and read after the dialog has closed; it stays false if no
    // dialog of the wanted class ever ran.
    bool acted = false;
    // A later dialog may live at the same address: only this run counts.
    auto returned = std::make_shared<bool>(false);
    // The timer is queued before start() because start() blocks in the dialog's own event loop,
    // and that loop is what fires it. Locals are taken by reference, but the flag is shared by
    // value: the second timer may run after this function has returned.
    QTimer::singleShot(0, [&, returned] {
        Dialog* dialog = RunningDialog<Dialog>();
        // A failing ASSERT leaves just the callback, so acted stays false and the check after
        // start() fails too.
        ASSERT_NE(dialog, nullptr) << "the dialog is not running";
        acted = true;
        act(*dialog);
        // Queued after act so that a dialog which act has closed gets the chance to return first.
        // Without this check a dialog that refused OK would block the test run in its event loop.
        QTimer::singleShot(0, [dialog, returned] {
            // The order matters: the pointer is compared with the running dialog before it is
            // used, so a dialog that has already been destroyed is not touched.
            if (!*returned && RunningDialog<Dialog>() == dialog && !dialog->HasEnded()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->EndDialog(IDCANCEL);
            }
        });
    });
    // Blocks until the dialog ends. Calls may nest: act can itself call WithDialog with a click
    // that opens a second dialog on top.
    start();
    *returned = true;
    EXPECT_TRUE(acted);
}

// Gives each test its own data root with two plug-ins loaded, TestInverter first and TestPlainOnly
// second; the tests rely on that order when they step through the filter combo.
class RulesDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        theTeethDefinition().Load(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF");
        m_root.Install("TestInverter");
        m_root.Install("TestPlainOnly");
        // Loading comes last, after both plug-ins have been put into the root.
        GetIADLLManager().LoadExtensions();
    }
    std::filesystem::path RulesPath() const { return m_root.Configs() / "IADLLRules.DAT"; }
    uint64_t Key(int index) { return GetIADLLManager().GetAt(index)->GetGUID(); }
    // Looks the key up by display name, so checks on a saved rule don't depend on the position of
    // the plug-in, as Key does.
    uint64_t KeyOf(const char* name) { return GetIADLLManager().FindGUIDByDisplayName(name, ""); }

    // Holds the configuration folder that RulesPath builds on, and collects the message boxes
    // shown, which the tests read as boxes.
    PluginRoot m_root;
};

// One long session in a single rules dialog: each step builds on the list the step before left, so
// the steps can't be reordered. The file and the shared list are checked only after OK.
TEST_F(RulesDialogs, RulesMadeCopiedEditedDeletedAndSavedOnOk)
{
    uint64_t returned = 1;
    WithDialog<CIADLLRulesDlg>([&] { returned = EditRealTimeFilterRules(); }, [&](CIADLLRulesDlg& rules) {
        CListCtrl& list = rules.GetList();
        EXPECT_EQ(list.GetItemCount(), 0);
        // Nothing is selected yet, and Edit needs a selected rule.
        EXPECT_FALSE(rules.GetEditButton().IsWindowEnabled());

        // A new rule: the second plug-in, two manufacturers, one dimension.
        WithDialog<CIADLLRuleDlg>([&] { ClickButton(rules.GetNewButton()); }, [&](CIADLLRuleDlg& rule) {
            EXPECT_EQ(rule.GetFilterCombo().GetCurSel(), 0);
            // The combo starts at index 0, so one Down picks the second plug-in, TestPlainOnly.
            qm::test::PressKey(rule.GetFilterCombo().GetWidget(), Qt::Key_Down);
            Type(rule.GetEdit(CIADLLRuleDlg::IDC_MANUFACTURERS), "Acme, Orvane");
            Type(rule.GetEdit(CIADLLRuleDlg::IDC_DIMENSION), "1000 x 800");
            // A tooth of the chart: adult position 2.
            COCTRLPToothSelectionControl& chart = rule.GetTeethChart();
            // The click below aims at a tooth's rectangle, so the layout is computed here instead
            // of waiting for the chart to be drawn.
            chart.ComputeLayout();
            ASSERT_NE(chart.GetSection(), nullptr);
            qm::test::Click(chart, chart.GetSection()->teeth[2].toothRect.CenterPoint());
            // Refused, because a dimension was typed but none of its comparisons is ticked. The
            // dialog stays open, and the next clicks mend the entry.
            ClickButton(rule.GetOkButton());
            EXPECT_EQ(m_root.boxes.back().text,
                      "When you specify a dimension restriction, you must enable at least one associated option.");
            // Equal settles the dimension. Both colour boxes start ticked, so the next two clicks
            // clear them and provoke the second refusal; ticking Grayscale again leaves a rule for
            // grey images only.
            ClickCheck(rule.GetCheck(CIADLLRuleDlg::IDC_EQUAL));
            ClickCheck(rule.GetCheck(CIADLLRuleDlg::IDC_COLOR));
            ClickCheck(rule.GetCheck(CIADLLRuleDlg::IDC_GRAYSCALE));
            ClickButton(rule.GetOkButton());
            EXPECT_EQ(m_root.boxes.back().text, "You must select at least one Color Scheme restriction.");
            ClickCheck(rule.GetCheck(CIADLLRuleDlg::IDC_GRAYSCALE));
            ClickButton(rule.GetOkButton());
        });
        ASSERT_EQ(list.GetItemCount(), 1);
        // The columns checked in this test are 0 for the filter, 1 manufacturers, 3 modalities, 4
        // dimension, 7 taken date and 8 colour scheme. The comma typed between the manufacturers
        // comes back as a semicolon.
        EXPECT_STREQ(list.GetItemText(0, 0), "TestPlainOnly");
        EXPECT_STREQ(list.GetItemText(0, 1), "Acme; Orvane");
        EXPECT_STREQ(list.GetItemText(0, 4), "Equal to (1000, 800)");
        EXPECT_STREQ(list.GetItemText(0, 8), "Grayscale");
        // A dash stands for no restriction; here it is enough that the clicked tooth has replaced
        // it.
        EXPECT_STRNE(list.GetItemText(0, 5), "-");

        // A copy of the selected rule, with a modality of its own.
        ClickRow(list, 0);
        ASSERT_TRUE(rules.GetEditButton().IsWindowEnabled());
        // The same New button as before, but with a row selected the rule dialog opens filled from
        // that row. The fields show the stored values written out again, not the typed text.
        WithDialog<CIADLLRuleDlg>([&] { ClickButton(rules.GetNewButton()); }, [&](CIADLLRuleDlg& rule) {
            CString text;
            rule.GetEdit(CIADLLRuleDlg::IDC_MANUFACTURERS).GetWindowText(text);
            EXPECT_STREQ(text, "Acme; Orvane");
            rule.GetEdit(CIADLLRuleDlg::IDC_DIMENSION).GetWindowText(text);
            EXPECT_STREQ(text, "1000 x 800");
            Type(rule.GetEdit(CIADLLRuleDlg::IDC_MODALITIES), "IO; PX");
            if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
                EXPECT_TRUE(
                    qm::platform::ui::RenderWindowToPng(&rule, std::string(docs) + "/real-time-filter-rule.png"));
            }
            ClickButton(rule.GetOkButton());
        });
        // The copy is added behind the rule it was made from, so it is row 1.
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_STREQ(list.GetItemText(1, 3), "IO; PX");
        EXPECT_STREQ(list.GetItemText(1, 1), "Acme; Orvane");

        // The copy edited: another plug-in and a taken date.
        ClickRow(list, 1);
        WithDialog<CIADLLRuleDlg>([&] { ClickButton(rules.GetEditButton()); }, [&](CIADLLRuleDlg& rule) {
            // The copy took over the second plug-in, so one Up leads to the first, TestInverter.
            qm::test::PressKey(rule.GetFilterCombo().GetWidget(), Qt::Key_Up);
            // Only the dimension text goes; the Equal box stays ticked. The saved rule therefore
            // keeps kEqual beside a width of 0, as the checks at the end show.
            ClearAndType(rule.GetEdit(CIADLLRuleDlg::IDC_DIMENSION), "");
            Type(rule.GetEdit(CIADLLRuleDlg::IDC_DATE), "2021/05/04");
            ClickCheck(rule.GetCheck(CIADLLRuleDlg::IDC_ON));
            ClickButton(rule.GetOkButton());
        });
        // Editing changes the rule in its place, so the count stays at two.
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_STREQ(list.GetItemText(1, 0), "Inverter TestInverter");
        EXPECT_STREQ(list.GetItemText(1, 4), "-");
        EXPECT_STREQ(list.GetItemText(1, 7), "On 2021/05/04");
        // Every row shows the filter picture in front of its plug-in's name.
        for (int row = 0; row < list.GetItemCount(); ++row) {
            // The expected number of orange pixels is counted in the dialog's own image, so a
            // redrawn picture doesn't break the test. The next check makes sure that the picture
            // isn't repeated in other columns.
            EXPECT_EQ(qm::test::RowPictureCount(list, row, qm::test::kFunnelOrange),
                      qm::test::ImageColourCount(rules.GetRowImages(), 0, qm::test::kFunnelOrange))
                << row;
            EXPECT_EQ(qm::test::RowOtherColumnsCount(list, row, qm::test::kFunnelOrange), 0) << row;
            EXPECT_EQ(qm::test::RowPictureCount(list, row, qm::test::kSeeThrough, 400), 0) << row;
        }
        if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&rules, std::string(docs) + "/real-time-filter-rules.png"));
        }

        // The first rule deleted after the question.
        ClickRow(list, 0);
        // The question is answered with yes without a user, so the rule is gone when the click
        // returns. The remaining row is known by its modalities, which only the copy has.
        ClickButton(rules.GetDeleteButton());
        EXPECT_EQ(m_root.boxes.back().caption, "Delete Rule?");
        ASSERT_EQ(list.GetItemCount(), 1);
        EXPECT_STREQ(list.GetItemText(0, 3), "IO; PX");
        // Nothing is saved before OK.
        EXPECT_FALSE(std::filesystem::exists(RulesPath()));
        ClickButton(rules.GetOkButton());
    });
    EXPECT_EQ(returned, CIADLLRules::kRulesKey);

    // A second list, read from the disk, shows what was really written and not what the dialog
    // left in memory.
    CIADLLRules saved;
    ASSERT_TRUE(saved.Load());
    ASSERT_EQ(saved.GetCount(), 1);
    const CIADLLRuleEntry& rule = *saved.GetAt(0);
    EXPECT_EQ(rule.m_filterKey, KeyOf("Inverter TestInverter"));
    // kColor is missing because the first dialog cleared it; kGrayscale and kEqual came along with
    // the copy, and kOn was ticked in the edit.
    EXPECT_EQ(rule.m_flags, CIADLLRuleEntry::kGrayscale | CIADLLRuleEntry::kEqual | CIADLLRuleEntry::kOn);
    ASSERT_EQ(rule.m_modalities.GetSize(), 2);
    EXPECT_STREQ(rule.m_modalities[1], "PX");
    EXPECT_EQ(rule.m_width, 0u);
    // Tooth index 2 of the chart is bit 2 of the mask, 4. It was clicked in the first dialog only
    // and survived both the copy and the edit.
    EXPECT_EQ(rule.m_teeth.adultTeeth, 1ull << 2);
    // The date is a count of days with the time as its fraction; 44320.0 is 2021/05/04 at
    // midnight.
    EXPECT_EQ(rule.m_takenDate, 44320.0);
    // OK also replaces the shared list in memory, not just the file.
    EXPECT_EQ(GetIADLLRules().GetCount(), 1);
}

TEST_F(RulesDialogs, CancelLeavesTheFileAndTheMenuActsOnTheClickedRule)
{
    // The first and the third rule share a key, so the modality added below is what tells the
    // third one apart.
    for (uint64_t key : {Key(0), Key(1), Key(0)}) {
        auto* rule = new CIADLLRuleEntry;
        rule->m_filterKey = key;
        // The list takes the rule over; the test doesn't delete it.
        GetIADLLRules().Add(rule);
    }
    GetIADLLRules().GetAt(2)->m_modalities.Add("IO");
    GetIADLLRules().Save();
    const auto before = FileBytes(RulesPath());

    // One choice is used up for each menu opened, in this order, so the test must open exactly two
    // menus.
    std::vector<UINT> choices = {CIADLLRulesDlg::ID_MOVE_UP, CIADLLRulesDlg::ID_DELETE_ALL};
    qm::platform::ui::SetMenuChoiceHook([&](CMenu&) {
        const UINT choice = choices.front();
        choices.erase(choices.begin());
        return choice;
    });
    // Starts at a value other than 0, so that the 0 expected after Cancel must come from the call.
    uint64_t returned = 1;
    WithDialog<CIADLLRulesDlg>([&] { returned = EditRealTimeFilterRules(); }, [&](CIADLLRulesDlg& rules) {
        CListCtrl& list = rules.GetList();
        ASSERT_EQ(list.GetItemCount(), 3);
        // Row 2 is clicked and moved up, so the rule with IO is now row 1 and the selection has
        // followed it there.
        ClickRow(list, 2, Qt::RightButton);
        EXPECT_STREQ(list.GetItemText(1, 3), "IO");
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
        ClickRow(list, 0, Qt::RightButton);
        EXPECT_EQ(m_root.boxes.back().caption, "Delete All Rules?");
        EXPECT_EQ(list.GetItemCount(), 0);
        ClickButton(rules.GetCancelButton());
    });
    // The hook refers to the local list of choices, so it has to be removed before the test ends.
    qm::platform::ui::SetMenuChoiceHook(nullptr);
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(FileBytes(RulesPath()), before);
    // The dialog emptied its own copy; the shared list still has its three rules.
    EXPECT_EQ(GetIADLLRules().GetCount(), 3);
}

TEST_F(RulesDialogs, ARuleWhosePluginVanishedIsToldAndGetsTheFirst)
{
    CIADLLRuleEntry gone;
    // A key that neither installed plug-in is expected to have.
    gone.m_filterKey = 0x1234;
    CIADLLRuleDlg dialog(gone);
    // Created without a modal loop, so the test can call it directly. The message comes up during
    // creation, before any input.
    ASSERT_TRUE(dialog.Create(CIADLLRuleDlg::IDD));
    ASSERT_EQ(m_root.boxes.size(), 1u);
    EXPECT_EQ(m_root.boxes[0].caption, "Real-Time Filter No Longer Available");
    EXPECT_EQ(dialog.GetFilterCombo().GetCurSel(), 0);
    // OK stores the key of the combo's current entry, so the unknown key is replaced by that of
    // the first plug-in.
    dialog.OnOK();
    EXPECT_EQ(dialog.m_rule.m_filterKey, KeyOf("Inverter TestInverter"));
    dialog.DestroyWindow();

    // Without any plug-in there is nothing to choose.
    GetIADLLManager().UnloadAll();
    // The braces are needed: with round brackets this line would declare a function instead of a
    // dialog.
    CIADLLRuleDlg none{CIADLLRuleEntry()};
    ASSERT_TRUE(none.Create(CIADLLRuleDlg::IDD));
    // With an empty combo OK answers with a message.
    none.OnOK();
    EXPECT_EQ(m_root.boxes.back().caption, "Invalid Real-Time Filter Selected");
    none.DestroyWindow();
}

TEST(RulesDrop, ARuleDraggedWithTheMouseMovesAsTheListShowsIt)
{
    PluginRoot root;
    qm::platform::ui::EnsureApplication();
    // Each case gives the dragged row, the row it is dropped on, and the keys expected afterwards.
    // For 0 onto 2, taking out key 1 leaves 2, 3; key 1 then goes in before 3, which gives 2, 1,
    // 3.
    const struct {
        int from, target;
        uint64_t order[3];
    } cases[] = {
        {0, 2, {2, 1, 3}},  // onto a later row: that row's place once the source is out
        {2, 0, {3, 1, 2}},
        {0, -1, {2, 3, 1}},  // outside any row: to the end
        {1, 1, {1, 2, 3}},   // onto itself: nothing
    };
    for (const auto& c : cases) {
        // Built anew for each case, so one drag can't influence the next.
        CIADLLRules start;
        for (uint64_t key : {1, 2, 3}) {
            auto* rule = new CIADLLRuleEntry;
            rule->m_filterKey = key;
            start.Add(rule);
        }
        CIADLLRulesDlg dialog(start);
        ASSERT_TRUE(dialog.Create(CIADLLRulesDlg::IDD));
        dialog.ShowWindow(SW_SHOW);
        qm::test::DragRow(dialog.GetList(), c.from, c.target);
        // Compares the dialog's rules and not the row texts: the drag must move the data, not just
        // the display.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dialog.m_rules.GetAt(i)->m_filterKey, c.order[i]) << c.from << " to " << c.target;
        dialog.DestroyWindow();
    }
}

}  // namespace
}  // namespace enhancement_rules_dialogs_test

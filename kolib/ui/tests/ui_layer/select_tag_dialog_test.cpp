// The tag picker, made by identifier and driven inside its modal run by
// real typing and clicks: the dictionary narrowed by leading hexadecimal
// digits or a word, excluded tags, single and multiple selection, OK
// without a row, and the tags read back.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Ko/Dialogs.h"
#include "Ko/Error.h"
#include "platform/common_control_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "select_tag_dialog.h"
#include "testsupport/mouse_events.h"

namespace select_tag_dialog_test {

using Vu::Dialogs::SelectDicomTagDialog;

// The tag comes from the data attached to the list item, the name and the number from the two text
// columns.
struct Row {
    uint32_t tag;
    std::string name;
    std::string number;
};

// SetUp already makes the dialog, so a test can exclude tags or choose single selection before it
// calls Run. The helpers that read or click controls work only during the run, while the selected
// tags are read from the dialog afterwards.
class TagDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
        void* made = nullptr;
        ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::IBrowseDicomTagsDialog::IID, &made), S_OK);
        dialog = static_cast<Ko::Dialogs::IBrowseDicomTagsDialog*>(made);
        // Answers every box with OK and keeps its text, so a refused OK cannot block the run.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        if (dialog)
            dialog->Release();
        owner.DestroyWindow();
    }

    // Runs the dialog; `steps` run inside its modal loop, and the last one
    // is expected to end it.
    int Run(std::function<void()> steps)
    {
        // The queued call starts once ShowModal runs its event loop. Nothing here cancels a dialog
        // left open, so the steps must reach a click that ends it.
        QTimer::singleShot(0, [steps] { steps(); });
        return dialog->ShowModal(owner.GetSafeHwnd());
    }
    HWND Window() const { return static_cast<SelectDicomTagDialog*>(dialog)->window; }
    CWnd* Item(UINT id) const { return CWnd::FromHandle(Window())->GetDlgItem(static_cast<int>(id)); }
    QTreeWidget* List() const { return qobject_cast<QTreeWidget*>(Item(SelectDicomTagDialog::kListId)->GetWidget()); }
    QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(Item(SelectDicomTagDialog::kEditId)->GetWidget()); }

    // Sends one key press per character, with the text in the event and no key code, since a line
    // edit inserts the text. The filter thus passes through every prefix: "0010" is reached by way
    // of "0", "00" and "001".
    void Type(const QString& text) const
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(Edit(), &press);
        }
    }
    // Backspace removes the whole selected text in one step. In an empty edit it changes nothing.
    void ClearEdit() const
    {
        Edit()->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(Edit(), &erase);
    }
    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        const HWND list = Item(SelectDicomTagDialog::kListId)->GetSafeHwnd();
        const int count = static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = i;
            SendMessage(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            // The item data is wider than a tag on a 64-bit build. The cast keeps the low 32 bits,
            // which hold the tag.
            rows.push_back({static_cast<uint32_t>(item.lParam), List()->topLevelItem(i)->text(0).toStdString(),
                            List()->topLevelItem(i)->text(1).toStdString()});
        }
        return rows;
    }
    // Gives -1 if the tag is not listed. The index holds only until the filter text changes,
    // because typing changes the rows.
    int RowOf(uint32_t tag) const
    {
        const std::vector<Row> rows = Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].tag == tag)
                return static_cast<int>(i);
        return -1;
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTreeWidget* tree = List();
        // A row outside the visible part would have a rectangle outside the viewport, and the
        // click would miss it. The whole dictionary is far longer than the list is high.
        tree->scrollToItem(tree->topLevelItem(row));
        const QPointF at = tree->visualItemRect(tree->topLevelItem(row)).center();
        QWidget* viewport = tree->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        QCoreApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            modifiers);
        QCoreApplication::sendEvent(viewport, &release);
    }
    void ClickButton(UINT id) const
    {
        CWnd* button = Item(id);
        CRect r;
        button->GetClientRect(r);
        qm::test::Click(*button, r.CenterPoint());
    }

    CWnd owner;
    Ko::Dialogs::IBrowseDicomTagsDialog* dialog = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(TagDialogTest, TypingNarrowsTheListAndExcludedTagsNeverShow)
{
    constexpr uint32_t kPatientName = 0x00100010, kPatientId = 0x00100020, kStudyDate = 0x00080020;
    dialog->ExcludeTag(kPatientId);
    // Each case checks both directions: no listed row may break the rule, and one known tag must
    // be listed, so a filter that drops too much fails as well.
    struct FilterCase {
        const char* typed;
        std::function<bool(const Row&)> every;  // holds for every row listed
        uint32_t listed;                        // a tag that must be there
    };
    // Digits match from the left of the tag: "0010" fixes the upper 16 bits and "00100" the upper
    // 20, as 0x00100010 shifted right by 12 is 0x00100. The word is typed in lower case though the
    // names have capitals. The empty text comes last and must bring the full list back.
    const FilterCase cases[] = {
        {"0010", [](const Row& r) { return (r.tag >> 16) == 0x0010; }, kPatientName},
        {"00100", [](const Row& r) { return (r.tag >> 12) == 0x00100; }, kPatientName},
        {"patientn", [](const Row& r) { return r.name.find("Patient") != std::string::npos; }, kPatientName},
        {"", [](const Row&) { return true; }, kStudyDate},
    };
    size_t wholeDictionary = 0;
    // Failures are collected as text instead of asserted, so the steps always go on to the click
    // that ends the dialog.
    std::vector<std::string> failures;
    const int result = Run([&] {
        wholeDictionary = Rows().size();
        for (const FilterCase& c : cases) {
            ClearEdit();
            Type(c.typed);
            const std::vector<Row> rows = Rows();
            // The empty text is exempt from the size check, since it is expected to list
            // everything.
            if (rows.empty() || (*c.typed && rows.size() >= wholeDictionary))
                failures.push_back(std::string(c.typed) + ": not narrowed");
            for (const Row& r : rows) {
                if (!c.every(r))
                    failures.push_back(std::string(c.typed) + ": lists " + r.number);
                if (r.tag == kPatientId)
                    failures.push_back(std::string(c.typed) + ": lists the excluded tag");
            }
            if (RowOf(c.listed) < 0)
                failures.push_back(std::string(c.typed) + ": misses a tag");
        }
        ClearEdit();
        Type("0010");
        const int row = RowOf(kPatientName);
        // A missing tag gives -1, which must not be used as an index. The loop above has already
        // reported it in that case.
        if (row >= 0) {
            EXPECT_EQ(Rows()[row].number, "(0010,0010)");
        }
        ClickButton(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_GT(wholeDictionary, 1000u);
    // The message is evaluated only when the check fails, so front is never called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(dialog->GetSelectedCount(), 0u);
}

TEST_F(TagDialogTest, OkTakesTheSelectedRowsTopDownAndRefusesNone)
{
    std::vector<uint32_t> expected;
    const int result = Run([&] {
        Type("0010");
        ClickButton(IDOK);  // nothing selected: the box, and the dialog stays
        EXPECT_TRUE(Window() != nullptr);
        // The rows are clicked in the order 3, 1, 2 but expected as 1, 2, 3, which shows that the
        // result follows the list and not the clicks.
        const int first = 1, second = 3, third = 2;
        ClickRow(second);
        ClickRow(first, Qt::ControlModifier);
        ClickRow(third, Qt::ControlModifier);
        // The tags have to be read before OK, because the rows go away with the window.
        for (int row : {first, third, second})
            expected.push_back(Rows()[row].tag);
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs)
            CWnd::FromHandle(Window())->GetWidget()->grab().save(QString::fromUtf8(docs) + "/kolib-tag-dialog.png");
        ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(boxes, std::vector<std::string>{"Please select a UID."});
    ASSERT_EQ(dialog->GetSelectedCount(), 3u);

    // Three tags are selected: a smaller capacity cuts the result short, a larger one still gives
    // three.
    struct CapacityCase {
        UINT capacity;
        size_t copied;
    } capacities[] = {{1, 1}, {2, 2}, {3, 3}, {8, 3}};
    for (const CapacityCase& c : capacities) {
        // The filler marks slots that were not written. With a capacity of 2 the result must be
        // the first two tags followed by six fillers.
        std::vector<uint32_t> tags(8, 0xFFFFFFFFu);
        ASSERT_EQ(dialog->GetSelectedTags(tags.data(), c.capacity), S_OK);
        std::vector<uint32_t> want(expected.begin(), expected.begin() + static_cast<long>(c.copied));
        want.resize(8, 0xFFFFFFFFu);
        EXPECT_EQ(tags, want) << c.capacity;  // top-down; nothing past the copied ones
    }
    uint32_t one = 0;
    // An array that is null and a capacity of zero are both refused. The first refusal is also
    // checked in the library's error object.
    EXPECT_EQ(dialog->GetSelectedTags(nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(Ko::Error()->GetCode(), E_INVALIDARG);
    EXPECT_EQ(dialog->GetSelectedTags(&one, 0), E_INVALIDARG);
}

TEST_F(TagDialogTest, SingleSelectionKeepsOneRow)
{
    dialog->SetSingleSelection(TRUE);
    uint32_t last = 0;
    const int result = Run([&] {
        Type("0008");
        // With multiple selection the Control and Shift clicks would add rows. Here each click
        // must replace the row before it, so only row 4 is left.
        ClickRow(0);
        ClickRow(2, Qt::ControlModifier);
        ClickRow(4, Qt::ShiftModifier);
        last = Rows()[4].tag;
        EXPECT_EQ(SendMessage(Item(SelectDicomTagDialog::kListId)->GetSafeHwnd(), LVM_GETSELECTEDCOUNT, 0, 0), 1);
        ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(dialog->GetSelectedCount(), 1u);
    uint32_t tag = 0;
    ASSERT_EQ(dialog->GetSelectedTags(&tag, 1), S_OK);
    EXPECT_EQ(tag, last);
}

}  // namespace select_tag_dialog_test

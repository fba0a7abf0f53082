/*
 * Tests a drop-down list whose rows are entry objects, by driving a live combo box inside a parent
 * window that records its notifications. Rows are added through the combo, then read back by
 * index, text or value, painted into an in-memory image whose pixels are counted, or picked by
 * typed characters. The fixture builds parent and combo afresh for each test. A global counter of
 * destroyed entries shows when the combo frees what it was given.
 */
#include "controls/object_combo_box.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>

#include <cstdio>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"

namespace object_combo_box_test {

// Lives as long as the process and is raised by every CountedSeparator destroyed, so a test that
// reads it must set it to 0 first.
int g_entriesFreed = 0;

class CountedSeparator : public COCTRLPComboBoxEntrySeparator {
public:
    ~CountedSeparator() override { ++g_entriesFreed; }
};

// Keeps each WM_COMMAND in arrival order, the control's id from the low word and the notification
// code from the high word. Returning TRUE marks the command as handled.
class CommandParent : public CWnd {
public:
    std::vector<std::pair<UINT, UINT>> commands;  // (id, code)
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
};

class ObjectCombo : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 310, 40), &parent, 60));
    }
    // The child goes before its parent, while both C++ objects still exist.
    void TearDown() override
    {
        combo.DestroyWindow();
        parent.DestroyWindow();
    }
    // Draws one row without opening the list. The entry travels in the item data as a pointer, and
    // the state bits are the caller's, so a row can be painted as selected without being the
    // current selection. The image is detached before it is returned, so the DC no longer refers
    // to it.
    QImage Paint(COCTRLPComboBoxEntryBase* entry, UINT state, int height)
    {
        QImage image(300, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        DRAWITEMSTRUCT item{ODT_COMBOBOX, 60, 0, ODA_DRAWENTIRE, state, combo.GetSafeHwnd(), dc.GetSafeHdc(),
                            RECT{0, 0, 300, height}, reinterpret_cast<ULONG_PTR>(entry)};
        combo.DrawItem(&item);
        dc.DetachImage();
        return image;
    }
    // Counts exact matches only. Pixels blended at the edges of smoothed text are not counted, so
    // text is checked with "more than 0" and not with a fixed number.
    static int Count(const QImage& image, COLORREF colour)
    {
        const QColor wanted(GetRValue(colour), GetGValue(colour), GetBValue(colour));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += QColor(image.pixel(x, y)) == wanted ? 1 : 0;
        return n;
    }
    // Sends the character straight to the combo, so no focus or Qt key event is needed.
    void Type(char ch) { combo.SendMessage(WM_CHAR, static_cast<WPARAM>(ch), 1); }
    CommandParent parent;
    COCTRLPComboBox combo;
};

TEST_F(ObjectCombo, ItemsAreEntriesNamedByTheirAddresses)
{
    // Starts at a value that is no valid row, so the 0 below proves that the call wrote it.
    int index = -2;
    auto* entry = combo.AddDualSingleLineEntry(&index, "Alpha", "first", 0, 0xFFFFFFFF, 11, 12);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(index, 0);
    CString text;
    combo.GetLBText(0, text);
    char address[32];
    // The expected name is upper-case hexadecimal without prefix or leading zeros.
    std::snprintf(address, sizeof address, "%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(entry)));
    EXPECT_EQ(text, CString(address));
    EXPECT_EQ(combo.GetEntry(0), entry);
    EXPECT_EQ(entry->firstColor, 0x800000u);
    EXPECT_EQ(combo.GetEntryValue(0, 0), 11);
    EXPECT_EQ(combo.GetEntryValue(0, 1), 12);
    // A value index of 4 and a row that does not exist both answer -1, so a caller cannot tell
    // these from a stored -1.
    EXPECT_EQ(combo.GetEntryValue(0, 4), -1);
    EXPECT_EQ(combo.GetEntryValue(5, 0), -1);
    EXPECT_EQ(combo.GetItemValue(0), 11);
    // Adding a row selects nothing, so the caller's own default comes back.
    EXPECT_EQ(combo.GetSelectedValue(-7), -7);
    combo.AddTitleDescriptionEntry(nullptr, "Title", "A description under it", 0, 0xFFFFFFFF, 21, 0);
    COCTRLPComboBox::EntryValues values;
    values.firstText = "Wrapped";
    values.secondText = "beside";
    values.userValue0 = 31;
    // Ratios are held between 0.1 and 0.9, both on creation (1.5 becomes 0.9) and in the setter
    // (0.05 becomes 0.1).
    values.widthRatio = 1.5;
    auto* wrapped = combo.AddDualMultipleLineEntryEx(values);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_DOUBLE_EQ(wrapped->widthRatio, 0.9);
    wrapped->SetWidthRatio(0.05);
    EXPECT_DOUBLE_EQ(wrapped->widthRatio, 0.1);

    // The rows are now 0 Alpha, 1 Title and 2 Wrapped. FindText minds case, a negative start still
    // searches the list, and the last argument of FindPrefix decides whether case counts.
    EXPECT_EQ(combo.FindText(0, "Title"), 1);
    EXPECT_EQ(combo.FindText(0, "title"), -1);
    EXPECT_EQ(combo.FindSecondText(-3, "beside"), 2);
    EXPECT_EQ(combo.FindPrefix(0, "wra", false), 2);
    EXPECT_EQ(combo.FindPrefix(0, "wra", true), -1);
    COCTRLPComboBoxEntryBase* found = nullptr;
    EXPECT_EQ(combo.FindValue(0, 21, &found), 1);
    EXPECT_EQ(found, combo.GetEntry(1));
    EXPECT_TRUE(combo.SelectByValue(0, 31));
    EXPECT_EQ(combo.GetSelectedText(), CString("Wrapped"));
    EXPECT_EQ(combo.GetSelectedEntryValue(0, -1), 31);
    EXPECT_FALSE(combo.SelectByValue(0, 99));
    // This one returns the row it selected, where SelectByValue returns only success or failure.
    // Row 0 is therefore a hit here, not a false result.
    EXPECT_EQ(combo.SelectBySecondText(0, "first"), 0);
    EXPECT_EQ(combo.GetCurSel(), 0);
    // Each item is as high as its entry plus 4.
    EXPECT_EQ(combo.GetItemHeight(1), combo.GetEntry(1)->Measure(&combo).cy + 4);
}

TEST_F(ObjectCombo, ASeparatorIsTwelveHighAndNeverHighlighted)
{
    COCTRLPComboBoxEntrySeparator* separator = combo.AddSeparator(5);
    ASSERT_NE(separator, nullptr);
    // The width is the combo's own, 310 - 10 = 300. The row is 12 + 4 = 16 high, which puts the
    // line checked below at y = 8.
    EXPECT_EQ(separator->Measure(&combo), CSize(300, 12));
    EXPECT_EQ(combo.GetItemHeight(0), 16);
    EXPECT_EQ(combo.GetEntryValue(0, 2), 0);
    EXPECT_TRUE(separator->GetFirstText().IsEmpty());
    const QImage selected = Paint(separator, ODS_SELECTED, 16);
    EXPECT_EQ(Count(selected, GetSysColor(COLOR_HIGHLIGHT)), 0);
    const QColor shadow(GetRValue(GetSysColor(COLOR_BTNSHADOW)), GetGValue(GetSysColor(COLOR_BTNSHADOW)),
                        GetBValue(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(QColor(selected.pixel(150, 8)), shadow);
    EXPECT_EQ(QColor(selected.pixel(5, 8)), QColor(Qt::white));  // 10 pixels in from each side
}

TEST_F(ObjectCombo, TextEntriesPaintSelectedAndPlainAndShareALongLine)
{
    auto* entry = combo.AddDualSingleLineEntry(nullptr, "WWWW", "MMMM", 0, 0xFFFFFFFF, 0, 0);
    // Pure red and pure blue tell the two texts apart in the pixel count. When selected, the red
    // must vanish and the highlight must cover over 4800 of the 300 x 24 = 7200 pixels.
    entry->SetFirstColor(RGB(255, 0, 0));
    entry->SetSecondColor(RGB(0, 0, 255));
    const QImage plain = Paint(entry, 0, 24);
    EXPECT_GT(Count(plain, RGB(255, 0, 0)), 0);
    EXPECT_GT(Count(plain, RGB(0, 0, 255)), 0);
    const QImage selected = Paint(entry, ODS_SELECTED, 24);
    EXPECT_EQ(Count(selected, RGB(255, 0, 0)), 0);
    EXPECT_GT(Count(selected, GetSysColor(COLOR_HIGHLIGHT)), 24 * 200);

    // Equal texts that do not fit share the line three quarters to one.
    CString longText;
    for (int i = 0; i < 40; ++i)
        longText += "W";
    entry->SetFirstText(longText, 0);
    entry->SetSecondText(longText, 0);
    // Equal fonts on equal texts give equal widths, so neither side has a claim to more room and
    // only the fixed share decides. Three quarters of 200 is 150, and the edges lie 2 pixels to
    // each side of it, at 148 and 152.
    entry->SetSecondFont(std::unique_ptr<CFont>());  // both in the screen's default font
    entry->SetFirstFont(std::unique_ptr<CFont>());
    const auto layout = entry->ComputeLayout(CRect(0, 0, 200, 30));
    EXPECT_EQ(layout.first.left, 0);
    EXPECT_EQ(layout.first.right, 148);
    EXPECT_EQ(layout.second.left, 152);
    EXPECT_EQ(layout.second.right, 200);
}

TEST_F(ObjectCombo, TypeAheadFindsPrefixesAndStartsOverAfterItsTime)
{
    for (const char* text : {"Alpha", "Beta", "bravo", "Charlie"})
        combo.AddDualSingleLineEntry(nullptr, text, "", 0, 0xFFFFFFFF, 0, 0);
    Type('\b');  // nothing typed yet: nothing happens
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_FALSE(combo.typeAheadTimer.IsRunning());
    // Beta and bravo both match "b", and the earlier row wins. Adding "R" rules Beta out and moves
    // the selection to row 2.
    Type('b');
    EXPECT_EQ(combo.GetCurSel(), 1);
    Type('R');
    EXPECT_EQ(combo.GetCurSel(), 2);  // "br" in any case
    EXPECT_EQ(combo.typeAhead, CString("bR"));
    EXPECT_TRUE(combo.typeAheadTimer.IsRunning());
    EXPECT_EQ(combo.typeAheadTimer.GetInterval(), 2000u);
    // Runs the event loop until both selection changes have reached the parent, so the test does
    // not rely on their arriving within the key call.
    ASSERT_TRUE(qm::test::RunUntil([&] { return parent.commands.size() >= 2; }));
    EXPECT_EQ(parent.commands[0], std::make_pair(60u, static_cast<UINT>(CBN_SELCHANGE)));
    Type('\b');
    EXPECT_EQ(combo.typeAhead, CString("b"));
    // The pause: the timer's tick empties the text.
    combo.SendMessage(WM_TIMER, combo.typeAheadTimer.GetTimerID());
    EXPECT_TRUE(combo.typeAhead.IsEmpty());
    EXPECT_FALSE(combo.typeAheadTimer.IsRunning());
    Type('c');
    EXPECT_EQ(combo.GetCurSel(), 3);
    // A real key press reaches the type-ahead and not the toolkit's own search.
    combo.SendMessage(WM_TIMER, combo.typeAheadTimer.GetTimerID());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(combo.GetWidget(), &press);
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(combo.typeAhead, CString("a"));
}

TEST_F(ObjectCombo, EveryEntryIsFreedWithItsItem)
{
    g_entriesFreed = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(combo.AddEntry(new CountedSeparator), 0);
    combo.DeleteString(1);
    EXPECT_EQ(g_entriesFreed, 1);
    combo.ResetContent();
    EXPECT_EQ(g_entriesFreed, 3);
    {
        // Leaving the scope destroys this combo without DestroyWindow or ResetContent being
        // called, and its two entries must still be freed: 3 + 2 = 5.
        COCTRLPComboBox other;
        ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 50, 310, 80), &parent, 61));
        other.AddEntry(new CountedSeparator);
        other.AddEntry(new CountedSeparator);
    }
    EXPECT_EQ(g_entriesFreed, 5);
    EXPECT_EQ(combo.AddEntry(nullptr), CB_ERR);
}

}  // namespace object_combo_box_test

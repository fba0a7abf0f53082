/*
 * Builds real window trees and checks how the search finds a window or control in them and which
 * text it reports. A criteria value first selects a root by title and class; if children are
 * searched, a second set of patterns and an identifier select a control below that root. The
 * fixture gives its tests one fixed tree, while the test of the front-to-back order adds a second
 * similar window, and the last test builds its own. The control type passed along decides how a
 * control's text is read.
 */
#include "utility_ui/window_search.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include <cstring>
#include <memory>
#include <string>

#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace window_search_test {

// Defaults leave the child part empty, so a call with two arguments describes a search for a
// top-level window only.
tagOSPWindowCriteria Criteria(const char* title, const char* className, bool children = false,
                              const char* childTitle = "", const char* childClass = "", int childId = 0,
                              int controlType = 0)
{
    // Value initialization zeroes the whole struct. The copies below do not check lengths, so each
    // text must fit its field including the terminating null.
    tagOSPWindowCriteria criteria{};
    criteria.searchChildren = children ? TRUE : FALSE;
    std::strcpy(criteria.title, title);
    std::strcpy(criteria.className, className);
    std::strcpy(criteria.childTitle, childTitle);
    std::strcpy(criteria.childClassName, childClass);
    criteria.childId = childId;
    criteria.controlType = controlType;
    return criteria;
}

// "Image Viewer" (class QuillmossFrame) > panel 10 > edit 1001 "M\xC3\xBCller",
// combo 1002 and list 1003.
class WindowSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt widgets need an application object, so this must come before the first window is
        // created.
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(frame.CreateEx(0, "QuillmossFrame", "Image Viewer", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200),
                                   nullptr, 0));
        // Parents are created before their children, because each child is given the address of a
        // window that must already exist.
        ASSERT_TRUE(panel.Create("Panel", "Patient", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &frame, 10));
        ASSERT_TRUE(edit.Create("Edit", "M\xC3\xBC" "ller", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &panel, 1001));
        combo = new QComboBox;
        combo->addItems({"Bitewing", "Panoramic"});
        // The wrapper gives the Qt widget a window identifier and the class name "ComboBox", which
        // the searches by class and identifier rely on.
        ASSERT_TRUE(comboWnd.CreateOverWidget(combo, WS_VISIBLE, CRect(0, 30, 80, 50), &panel, 1002, "ComboBox"));
        list = new QListWidget;
        list->addItems({"first", "second", "third"});
        // Multiple selection is needed so that a test can have two rows selected at once.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        ASSERT_TRUE(listWnd.CreateOverWidget(list, WS_VISIBLE, CRect(0, 60, 80, 150), &panel, 1003, "ListBox"));
    }

    // Members are destroyed in reverse order, so the child windows go before the panel and the
    // frame.
    CWnd frame, panel, edit, comboWnd, listWnd;
    // Kept so that tests can change the Qt widgets directly while the search sees them through
    // their windows.
    QComboBox* combo = nullptr;
    QListWidget* list = nullptr;
};

TEST_F(WindowSearch, RootAndTitles)
{
    // Starts at a value no level count can have, so the check shows that the call wrote it. From
    // the edit it takes two steps, edit to panel to frame; the frame is its own root at level 0.
    int levels = -1;
    EXPECT_EQ(OSPGetRootWindow(edit, &levels), frame.GetSafeHwnd());
    EXPECT_EQ(levels, 2);
    EXPECT_EQ(OSPGetRootWindow(frame, &levels), frame.GetSafeHwnd());
    EXPECT_EQ(levels, 0);
    CString title, className;
    OSPGetWindowTitleAndClass(edit, title, className);
    EXPECT_STREQ(title, "M\xC3\xBCller");
    EXPECT_STREQ(className, "Edit");
}

TEST_F(WindowSearch, TopLevelMatchReturnsTheWindowAndItsText)
{
    const tagOSPWindowCriteria criteria = Criteria("viewer", "quillmoss");
    CString text;
    HWND found = nullptr;
    ASSERT_TRUE(OSPFindWindowFrom(frame, &criteria, &text, &found));
    EXPECT_EQ(found, frame.GetSafeHwnd());
    EXPECT_STREQ(text, "Image Viewer");
    // Without children searched, a control matches through its root as well.
    EXPECT_TRUE(OSPWindowMatches(edit, &criteria));
    // The title still fits, but the class does not: both given patterns have to match.
    const tagOSPWindowCriteria wrongClass = Criteria("viewer", "Dialog");
    EXPECT_FALSE(OSPFindWindowFrom(frame, &wrongClass, &text, &found));
    const tagOSPWindowCriteria noPatterns = Criteria("", "");
    EXPECT_FALSE(OSPFindWindowFrom(frame, &noPatterns, &text, &found));
}

TEST_F(WindowSearch, ControlsAreFoundByTitleClassAndIdentifier)
{
    CString text;
    HWND found = nullptr;
    // The root is chosen by "Image", then "EDIT" finds the class "Edit" below it. The reported
    // text is the control's, not the root's title.
    const tagOSPWindowCriteria byClass = Criteria("Image", "", true, "", "EDIT");
    ASSERT_TRUE(OSPFindWindowFrom(frame, &byClass, &text, &found));
    EXPECT_EQ(found, edit.GetSafeHwnd());
    EXPECT_STREQ(text, "M\xC3\xBCller");

    // "box" fits both "ComboBox" and "ListBox", so the identifier 1003 decides for the list.
    const tagOSPWindowCriteria byId = Criteria("Image", "", true, "", "box", 1003);
    ASSERT_TRUE(OSPFindWindowFrom(frame, &byId, &text, &found));
    EXPECT_EQ(found, listWnd.GetSafeHwnd());
    // The edit has identifier 1001 and 1002 belongs to the combo box, so no single control meets
    // both conditions.
    const tagOSPWindowCriteria wrongId = Criteria("Image", "", true, "", "Edit", 1002);
    EXPECT_FALSE(OSPFindWindowFrom(frame, &wrongId, &text, &found));
    // The root itself is never the control searched for.
    const tagOSPWindowCriteria rootOnly = Criteria("Image", "", true, "Image", "");
    EXPECT_FALSE(OSPWindowMatches(frame, &rootOnly));
    // Depth first: the panel (title "Patient") comes before its children.
    const tagOSPWindowCriteria anyChild = Criteria("Image", "", true, "", "a");
    ASSERT_TRUE(OSPFindChildWindow(frame, &anyChild, &text, &found));
    EXPECT_EQ(found, panel.GetSafeHwnd());
}

TEST_F(WindowSearch, ControlTextFollowsTheControlType)
{
    combo->setCurrentIndex(1);
    EXPECT_STREQ(OSPGetControlText(comboWnd, OSP_CONTROL_COMBO_BOX), "Panoramic");
    combo->setEditable(true);
    // With no current item, the text can only come from the edit field, which the extended type
    // has to read.
    combo->setCurrentIndex(-1);
    combo->setEditText("typed");
    EXPECT_STREQ(OSPGetControlText(comboWnd, OSP_CONTROL_COMBO_BOX_EX), "typed");

    EXPECT_STREQ(OSPGetControlText(listWnd, OSP_CONTROL_LIST_BOX), "");
    // Row 2 is selected before row 1, yet "second" is returned: the lowest selected row counts,
    // not the order of selection. With no selection the text was empty.
    list->item(2)->setSelected(true);
    list->item(1)->setSelected(true);
    EXPECT_STREQ(OSPGetControlText(listWnd, OSP_CONTROL_LIST_BOX), "second");
    EXPECT_STREQ(OSPListGetSelectedText(listWnd), "second");

    // Type 0 reads the plain window text. The no-text type and the type 10 give an empty string
    // for the same edit, and so does a null window.
    EXPECT_STREQ(OSPGetControlText(edit, 0), "M\xC3\xBCller");
    EXPECT_STREQ(OSPGetControlText(edit, OSP_CONTROL_NO_TEXT), "");
    EXPECT_STREQ(OSPGetControlText(edit, 10), "");
    EXPECT_STREQ(OSPGetControlText(nullptr, 0), "");

    // Texts are cut to 2047 bytes.
    edit.SetWindowText(std::string(3000, 'x').c_str());
    EXPECT_EQ(std::strlen(OSPGetControlText(edit, 0)), 2047u);
}

TEST_F(WindowSearch, FindWindowTakesTheFrontmostOfOurMatchingWindows)
{
    // The second tree repeats the frame's class and the edit's identifier, so both trees fit the
    // criteria and only the stacking order can decide.
    CWnd second, secondEdit;
    ASSERT_TRUE(second.CreateEx(0, "QuillmossFrame", "Image Viewer (second)", WS_OVERLAPPEDWINDOW,
                                CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(secondEdit.Create("Edit", "Schmidt", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &second, 1001));
    const tagOSPWindowCriteria window = Criteria("image VIEWER", "QUILLMOSSFRAME");
    const tagOSPWindowCriteria control = Criteria("image viewer", "", true, "", "edit", 1001);

    // One step that changes the stacking order, with the window and control expected in front
    // afterwards.
    struct Case {
        const char* raise;
        CWnd* front;
        const char* title;
        CWnd* edit;
        const char* editText;
    };
    // The steps build on each other: each starts from the order the previous one left, so they
    // cannot be rearranged freely. The front window alternates between second and frame, which
    // makes every step change the result.
    const Case cases[] = {
        {"newest window", &second, "Image Viewer (second)", &secondEdit, "Schmidt"},
        {"shown", &frame, "Image Viewer", &edit, "M\xC3\xBCller"},
        {"brought to the front", &second, "Image Viewer (second)", &secondEdit, "Schmidt"},
        {"the other to the bottom", &frame, "Image Viewer", &edit, "M\xC3\xBCller"},
    };
    for (const Case& c : cases) {
        // The label also selects the action. "newest window" fits no branch, so the first round
        // tests the order left by creation alone.
        const std::string step = c.raise;
        if (step == "shown")
            frame.ShowWindow(SW_SHOW);
        else if (step == "brought to the front")
            second.SetForegroundWindow();
        else if (step == "the other to the bottom")
            SetWindowPos(second.GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        CString text;
        HWND found = nullptr;
        ASSERT_TRUE(OSPFindWindow(&window, &text, &found)) << step;
        EXPECT_EQ(found, c.front->GetSafeHwnd()) << step;
        EXPECT_STREQ(text, c.title) << step;
        // The control search has to go through the same front window: with second in front it
        // gives "Schmidt", with frame in front "Müller".
        ASSERT_TRUE(OSPFindWindow(&control, &text, &found)) << step;
        EXPECT_EQ(found, c.edit->GetSafeHwnd()) << step;
        EXPECT_STREQ(text, c.editText) << step;
    }

    // Nothing found leaves the outputs alone.
    const tagOSPWindowCriteria missing = Criteria("no window has this title", "");
    // Preset so that an overwritten output would show.
    CString text = "before";
    HWND found = nullptr;
    EXPECT_FALSE(OSPFindWindow(&missing, &text, &found));
    EXPECT_STREQ(text, "before");
    EXPECT_EQ(found, nullptr);
    const tagOSPWindowCriteria noPatterns = Criteria("", "");
    EXPECT_FALSE(OSPFindWindow(&noPatterns, &text, &found));
    EXPECT_FALSE(OSPFindWindow(nullptr, &text, &found));
}

}  // namespace window_search_test

namespace window_search_test {

// Reads texts from the layer's own combo and list box classes, where the fixture wraps plain Qt
// widgets instead.
TEST(WindowSearchControls, TextsOfTheLayersComboAndListBoxes)
{
    qm::platform::ui::EnsureApplication();
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, "Frame", "Controls", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &frame, 1));
    combo.AddString("Upper jaw");
    combo.AddString("Lower jaw");
    // Indexes count from zero, so 1 is "Lower jaw".
    combo.SetCurSel(1);
    EXPECT_STREQ(OSPGetControlText(combo, OSP_CONTROL_COMBO_BOX), "Lower jaw");
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 100, 100, 200), &frame, 2));
    list.AddString("first");
    list.AddString("second");
    // Items alone are not enough: until one is selected, the list box has no text to report.
    EXPECT_STREQ(OSPGetControlText(list, OSP_CONTROL_LIST_BOX), "");
    list.SetCurSel(1);
    EXPECT_STREQ(OSPGetControlText(list, OSP_CONTROL_LIST_BOX), "second");
}

}  // namespace window_search_test

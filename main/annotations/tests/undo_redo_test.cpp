// Undo and redo of label changes over the manager of a live window: one
// table of action sequences with the list order and the stacks they leave.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "annotations/label_line.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"

namespace {

using annotations_test::LabelWindow;

// A live window with three lines, A, B and C, and the means to act on them by name. Names are tied
// to label serials, which survive undo: after "del C" and "undo" the order reads "ABC" again.
class Scene {
public:
    Scene()
    {
        EXPECT_TRUE(window.Make());
        for (const char* name : {"A", "B", "C"})
            Load(name);
    }

    CLabelObject* Load(const std::string& name)
    {
        auto* line = new CLabelLine;
        // The row grows with the number of names given so far, so lines do not lie on top of each
        // other: A starts at row 10, B at 30, C at 50. Loading records nothing to undo.
        const int row = 10 + 20 * static_cast<int>(names.size());
        line->SetPoints(10, row, 60, row + 5);
        names[line->GetSerial()] = name;
        window.Manager().AddLabel(line);
        return line;
    }

    // Gives null when no label in the list bears the name. Run hands the result straight to
    // DeleteLabel, so a "del" action should name a label that is present at that step.
    CLabelObject* Find(const std::string& name)
    {
        for (CLabelObject* label : window.Manager().Labels())
            if (names[label->GetSerial()] == name)
                return label;
        return nullptr;
    }

    // A line drawn with the line tool: it enters at the head.
    void Draw(const std::string& name)
    {
        // The tool decides what the mouse messages below do, so it is set first. It stays on the
        // line tool afterwards, and the table test resets it after each case.
        oipCurrentTool.SetTool(kLabelToolLine);
        CLabelManagerImg& m = window.Manager();
        m.OnLButtonDown(&window, MK_LBUTTON, 200, 200);
        m.OnMouseMove(&window, MK_LBUTTON, 220, 230);
        m.OnLButtonUp(&window, 0, 240, 250);
        names[m.Labels().front()->GetSerial()] = name;
    }

    void Run(const std::string& action)
    {
        std::istringstream in(action);
        std::string verb;
        std::string name;
        in >> verb >> name;
        CLabelManagerImg& m = window.Manager();
        // "delall" and "wipe" differ in the flag alone: with TRUE the deletion can be undone, with
        // FALSE it leaves no entry. Hence in "flip; wipe; undo" the undo takes back the flip, and
        // the list stays empty.
        if (verb == "del")
            m.DeleteLabel(Find(name));
        else if (verb == "delall")
            m.DeleteAllLabels(TRUE);
        else if (verb == "wipe")
            m.DeleteAllLabels(FALSE);
        else if (verb == "undo")
            window.Undo().Undo(&window);
        else if (verb == "redo")
            window.Undo().Redo(&window);
        else if (verb == "new")
            Draw(name);
        else if (verb == "load")
            Load(name);
        else if (verb == "flip")
            m.FlipLabels(TRUE);
        else if (verb == "offset")
            m.OffsetLabels(3, 4);
        else if (verb == "nooffset")
            m.OffsetLabels(0, 0);
        else
            ADD_FAILURE() << "unknown action " << action;
    }

    std::string Order()
    {
        std::string out;
        for (CLabelObject* label : window.Manager().Labels())
            out += names[label->GetSerial()];
        return out;
    }

    LabelWindow window;
    std::map<uint32_t, std::string> names;
};

// The state expected after the last action: names from head to tail, the two stack depths, and the
// selected label's name, empty when none is selected.
struct Case {
    std::vector<std::string> actions;
    std::string order;
    int undo;
    int redo;
    std::string selected;
};

TEST(UndoRedo, ActionSequencesLeaveTheListOrderAndStacks)
{
    // An undone deletion returns the label to its old place and selects it, while an undone and
    // redone new label comes back at the tail: "DABC" turns into "ABCD". After "delall; load E;
    // undo" the old labels follow E, and a redo removes only them. In "del B; undo; new D" the
    // redo count stays 1, so a new action does not empty the redo stack.
    const Case cases[] = {
        {{}, "ABC", 0, 0, ""},
        {{"del C", "undo"}, "ABC", 0, 1, "C"},
        {{"del B", "del C", "undo"}, "AC", 1, 1, "C"},
        {{"del B", "del C", "undo", "undo"}, "ABC", 0, 2, "B"},
        {{"del B", "del C", "undo", "undo", "redo"}, "AC", 1, 1, ""},
        {{"del A", "undo"}, "ABC", 0, 1, "A"},
        {{"new D"}, "DABC", 1, 0, "D"},
        {{"new D", "undo"}, "ABC", 0, 1, ""},
        {{"new D", "undo", "redo"}, "ABCD", 1, 0, "D"},
        {{"delall"}, "", 1, 0, ""},
        {{"delall", "load E", "undo"}, "EABC", 0, 1, "C"},
        {{"delall", "load E", "undo", "redo"}, "E", 1, 0, ""},
        {{"del B", "undo", "new D"}, "DABC", 1, 1, "D"},
        {{"undo"}, "ABC", 0, 0, ""},
        {{"redo"}, "ABC", 0, 0, ""},
        {{"nooffset"}, "ABC", 0, 0, ""},
        {{"offset", "undo", "redo"}, "ABC", 1, 0, ""},
        {{"flip", "wipe", "undo"}, "", 0, 1, ""},
    };
    oipCurrentTool.SetTool(kLabelToolSelect);
    for (const Case& c : cases) {
        Scene scene;
        std::string trail;
        for (const std::string& action : c.actions) {
            scene.Run(action);
            trail += action + "; ";
        }
        EXPECT_EQ(scene.Order(), c.order) << trail;
        EXPECT_EQ(scene.window.Undo().GetUndoCount(), c.undo) << trail;
        EXPECT_EQ(scene.window.Undo().GetRedoCount(), c.redo) << trail;
        CLabelObject* selected = scene.window.Manager().GetSelectedLabel();
        EXPECT_EQ(selected != nullptr ? scene.names[selected->GetSerial()] : std::string(), c.selected) << trail;
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
}

TEST(UndoRedo, RecordChangesGoBackAndForth)
{
    Scene scene;
    // The same pointer is used to the end of the test: offset, flip and their undo change the
    // label in place and do not replace it.
    CLabelObject* a = scene.Find("A");
    const CRect before = a->GetBounds();
    scene.Run("offset");
    EXPECT_EQ(a->GetBounds(), CRect(before.left + 3, before.top + 4, before.right + 3, before.bottom + 4));
    EXPECT_EQ(scene.window.Undo().GetUndoDescription(), CString("Scale Labels"));
    scene.Run("undo");
    EXPECT_EQ(a->GetBounds(), before);
    scene.Run("redo");
    EXPECT_EQ(a->GetBounds().left, before.left + 3);
    // A flip in a 100-pixel-wide image mirrors x; undo puts it back.
    scene.window.SetImage(new COIPImage);
    ASSERT_TRUE(scene.window.GetLabelViewImage()->Create(100, 80, 24));
    const CRect moved = a->GetBounds();
    scene.Run("flip");
    // The new left edge is the old right edge measured from the image's other side: a box from 13
    // to 63 in a width of 100 would start at 37.
    EXPECT_EQ(a->GetBounds().left, 100 - moved.right);
    scene.Run("undo");
    EXPECT_EQ(a->GetBounds(), moved);
}

TEST(UndoRedo, DescriptionsAndWindowsThatCannotUndo)
{
    Scene scene;
    scene.Run("new D");
    scene.Run("del A");
    CUndoRedoImgManager& undo = scene.window.Undo();
    EXPECT_EQ(undo.GetUndoDescription(), CString("Delete Label"));
    auto at = undo.GetUndoHeadPosition();
    // Each call returns one description and moves the position on, newest entry first; past the
    // oldest entry the answer is an empty string.
    EXPECT_EQ(undo.GetNextUndoDescription(at), CString("Delete Label"));
    EXPECT_EQ(undo.GetNextUndoDescription(at), CString("New Line Label"));
    EXPECT_EQ(undo.GetNextUndoDescription(at), CString());
    EXPECT_TRUE(undo.IsLabelUndoNext());
    CStringArray images;
    EXPECT_EQ(undo.GetUndoDescriptions(images, TRUE), 0);

    // A window that owns no labels, and a window that is gone.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    EXPECT_FALSE(undo.Undo(&plain));
    LabelWindow gone;
    EXPECT_FALSE(undo.Undo(&gone));
    EXPECT_FALSE(undo.Undo(nullptr));
    // None of the three refused calls may consume an entry, so the new line and the deletion are
    // both still there.
    EXPECT_EQ(undo.GetUndoCount(), 2);

    // An image entry swaps the window's image back in.
    auto* first = new COIPImage;
    ASSERT_TRUE(first->Create(10, 10, 24));
    scene.window.SetImage(first);
    auto* replaced = first;
    auto* second = new COIPImage;
    ASSERT_TRUE(second->Create(20, 20, 8));
    *scene.window.GetLabelImageSlot() = second;
    // The entry takes the image that was replaced, not the one now in the window. Undo and redo
    // exchange the two pointers, so the very same objects come back, and as the newest entry it
    // hides the label entries below it.
    ASSERT_TRUE(undo.AddImageEntry(replaced, "Flip Horizontally"));
    EXPECT_FALSE(undo.IsLabelUndoNext());
    ASSERT_TRUE(undo.Undo(&scene.window));
    EXPECT_EQ(scene.window.GetLabelViewImage(), replaced);
    ASSERT_TRUE(undo.Redo(&scene.window));
    EXPECT_EQ(scene.window.GetLabelViewImage(), second);
}

}  // namespace

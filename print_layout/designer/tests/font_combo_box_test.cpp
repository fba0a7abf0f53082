// The font picker driven by real clicks and keys offscreen, over the fonts
// of the system and twenty faces the test adds (copies of DejaVu Sans under
// new family names, written by fontTools).
#include "plotwright/font_combo_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ui/font_enumeration.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/win_messages.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace font_combo_box_test {

using qm::test::Quote;

const char* const kSourceFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kFontWriter = std::string(QM_SOURCE_DIR) + "/print_layout/designer/tests/data/test_fonts.py";

void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The twenty test faces, added once for the whole run.
bool AddTestFaces()
{
    static const bool added = [] {
        static qm::test::TempFolder folder{"qm-font-picker"};
        const auto wrote = qm::test::Shell("/usr/bin/python3 " + Quote(kFontWriter) + " " + Quote(kSourceFace) + " " +
                                           Quote(folder.path().string()) + " 0 20");
        if (wrote.status != 0)
            return false;
        for (int i = 0; i < 20; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "QmFace%02d.ttf", i);
            if (QFontDatabase::addApplicationFont(QString::fromStdString((folder.path() / name).string())) < 0)
                return false;
        }
        return true;
    }();
    return added;
}

class FontPicker : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import fontTools' >/dev/null 2>&1") == 0,
                        "python3-fonttools");
        QM_REQUIRE_PEER(std::filesystem::exists(kSourceFace), "fonts-dejavu-core");
        ASSERT_TRUE(AddTestFaces());
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 600), nullptr, 0));
    }
    void TearDown() override { parent.DestroyWindow(); }

    // A box at that height of the parent, initialised as the text tile
    // dialog does it.
    std::unique_ptr<COCTRLPFontComboBox> BoxAt(int top)
    {
        auto box = std::make_unique<COCTRLPFontComboBox>();
        EXPECT_TRUE(box->Create(CRect(10, top, 310, top + 30), &parent, 1115));
        box->SetItemFontSize(14);
        EXPECT_TRUE(box->Initialize());
        Pump();
        return box;
    }
    static void OpenByTheButton(COCTRLPFontComboBox& box)
    {
        qm::test::Click(box, box.GetButtonRect().CenterPoint());
        Pump();
    }

    CWnd parent;
};

TEST_F(FontPicker, EveryFaceOnceSortedAndSixRowsWithAScrollBar)
{
    auto box = BoxAt(10);
    const int count = box->GetCount();
    ASSERT_GE(count, 20);
    int dejaVu = 0, added = 0;
    for (int i = 0; i < count; ++i) {
        const std::string face = box->GetEntry(i).font.lfFaceName;
        // DejaVu Sans covers Latin, Greek and Cyrillic: listed once all the same.
        dejaVu += face == "DejaVu Sans";
        added += face.rfind("QM Test Face ", 0) == 0;
        if (i > 0) {
            EXPECT_LT(std::string(box->GetEntry(i - 1).font.lfFaceName), face);
        }
        EXPECT_EQ(box->GetEntry(i).fontType, TRUETYPE_FONTTYPE) << face;
    }
    EXPECT_EQ(dejaVu, 1);
    EXPECT_EQ(added, 20);
    EXPECT_EQ(box->GetSelectedIndex(), -1);
    EXPECT_STREQ(box->GetSelectedFace(), "");

    OpenByTheButton(*box);
    EXPECT_TRUE(box->IsDropped());
    EXPECT_EQ(box->GetVisibleItems(), 6);
    EXPECT_TRUE(box->IsScrollBarShown());
    EXPECT_TRUE(box->ScrollBar().IsWindowVisible());
    if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
        box->UpdateWindow();
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&parent, std::string(docs) + "/plotwright-font-box.png"));
    }
    // A click on the third row picks the third face and closes the list.
    const CPoint third(20, box->GetItemHeight() * 2 + box->GetItemHeight() / 2);
    qm::test::Click(box->List(), third);
    Pump();
    EXPECT_FALSE(box->IsDropped());
    EXPECT_EQ(box->GetSelectedIndex(), 2);
    EXPECT_STREQ(box->GetSelectedFace(), box->GetEntry(2).font.lfFaceName);
    CString shown;
    box->Edit().GetWindowText(shown);
    EXPECT_STREQ(shown, box->GetEntry(2).font.lfFaceName);
}

TEST_F(FontPicker, KeysStopAtBothEndsAndTheLastEntryOpensOnTheLastRows)
{
    auto box = BoxAt(10);
    const int last = box->GetCount() - 1;
    QWidget* widget = box->GetWidget();
    qm::test::PressKey(widget, Qt::Key_Down);
    EXPECT_EQ(box->GetSelectedIndex(), 0);
    qm::test::PressKey(widget, Qt::Key_Up);
    EXPECT_EQ(box->GetSelectedIndex(), 0);
    // By name, whatever the letter case.
    EXPECT_TRUE(box->SelectFace("qm test face 19"));
    EXPECT_STREQ(box->GetSelectedFace(), "QM Test Face 19");
    EXPECT_FALSE(box->SelectFace("No Such Face"));
    ASSERT_TRUE(box->Select(last));
    qm::test::PressKey(widget, Qt::Key_Down);
    EXPECT_EQ(box->GetSelectedIndex(), last);
    OpenByTheButton(*box);
    ASSERT_TRUE(box->IsDropped());
    EXPECT_EQ(box->List().topIndex, box->GetCount() - box->GetVisibleItems());
    qm::test::PressKey(widget, Qt::Key_Escape);
    EXPECT_FALSE(box->IsDropped());
}

TEST_F(FontPicker, NearTheParentsBottomFewerRowsAndNoneBelowNothing)
{
    auto roomy = BoxAt(10);
    OpenByTheButton(*roomy);
    const int item = roomy->GetItemHeight();
    const CSize closed = roomy->GetClosedSize();
    struct Case {
        int top;
        int rows;
    } cases[] = {
        // Room for three rows and the list's border below the closed box.
        {600 - closed.cy - 2 - 2 - 3 * item, 3},
        // Not even the closed box and an empty list fit: no rows, not fewer.
        {600 - closed.cy - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        auto box = BoxAt(c.top);
        OpenByTheButton(*box);
        EXPECT_TRUE(box->IsDropped());
        EXPECT_EQ(box->GetVisibleItems(), c.rows);
        CRect window;
        box->GetWindowRect(&window);
        parent.ScreenToClient(&window);
        if (c.rows > 0) {
            EXPECT_LE(window.bottom, 600);
        }
        EXPECT_GE(window.Height(), closed.cy);
        qm::test::Click(*box, CPoint(20, closed.cy / 2));
        Pump();
        EXPECT_FALSE(box->IsDropped());
    }
}

TEST(FontPickerScrolling, ExtraRowsKeepTheThumbLongAndATrackOfThirtyDividesByNothing)
{
    struct Case {
        int track, visible, count, extra;
    } cases[] = {
        {60, 6, 100, 89},  // (360 - 3000 - 30) / (30 - 60)
        {200, 6, 20, 0},   // three pages of 66 pixels: the thumb is long enough
        {30, 6, 100, 0},   // exactly 30: the term would divide by zero
        {20, 6, 100, 0},
        {60, 0, 100, 0},
        {60, 6, 6, 0},     // one page only
    };
    for (const Case& c : cases)
        EXPECT_EQ(COCTRLPFontComboBox::ScrollExtra(c.track, c.visible, c.count), c.extra)
            << c.track << " " << c.visible << " " << c.count;
}

}  // namespace font_combo_box_test

// The action label: a window of the library's class "KoActionLabel" made by
// class name through the UI layer, driven by its messages and by real clicks
// on its parts, its drop-down menu chosen from, and drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Ko/Controls.h"
#include "Ko/String.h"
#include "graphics_window_classes.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"

namespace action_label_test {

// Parent window of the label under test. It keeps what the label reports, notifications in one
// list and commands in another, so a test can act first and check afterwards.
class Host : public CWnd {
public:
    std::vector<Ko::NMACTIONLABEL> clicks;
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    // Handed back for each notification. With zero the label goes on to open its menu after a
    // drop-down click.
    LRESULT answer = 0;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The code is checked before the cast to the larger structure, and the structure is copied
        // because the sender's pointer holds only during the call.
        if (header->code == Ko::ALN_CLICK)
            clicks.push_back(*reinterpret_cast<const Ko::NMACTIONLABEL*>(lParam));
        *result = answer;
        // TRUE marks the notification as handled, which makes *result the answer the sender gets.
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.emplace_back(wParam, lParam);
        return TRUE;
    }
};

class ActionLabelTest : public ::testing::Test {
protected:
    // Runs before each test. The order matters: Qt needs its application object before any widget,
    // and the host must exist before a label can be its child.
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);
        ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 60), nullptr, 0));
        LOGFONT description{};
        // A negative height asks for the character height, not the cell height, so the glyphs are
        // 13 units high without the internal leading.
        description.lfHeight = -13;
        std::strcpy(description.lfFaceName, "DejaVu Sans");
        ASSERT_TRUE(font.CreateFontIndirect(&description));
    }
    // Creates the label at the host's origin, 300 by 24, which the click positions in the tests
    // rely on. The font is set explicitly so that a test can measure text with the same one. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void Make(const char* text, DWORD style = 0)
    {
        // For a child window the menu argument carries the control id; 55 comes back in the
        // notification header and in the command's low word.
        label = CreateWindowEx(0, "KoActionLabel", text, WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 24,
                               host.GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR{55}), nullptr, nullptr);
        ASSERT_NE(label, nullptr);
        SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), TRUE);
    }
    // Counts by writing 9 to segment 0, 1, 2 and so on until the label no longer answers 9. The
    // high word 1 addresses text segments, while 0 addresses menu items. The probe overwrites the
    // data of each segment it counts.
    int Segments()
    {
        int count = 0;
        while (SendMessage(label, Ko::ALM_SETDATA, static_cast<WPARAM>(MAKELONG(count, 1)), 9) == 9)
            ++count;
        return count;
    }
    // 12 is half the label's height, so the click falls on the middle of the line.
    void ClickAt(int x) { qm::test::Click(*CWnd::FromHandle(label), CPoint(x, 12)); }
    // The link indices a click at each x reports (-2 for no click).
    std::vector<int> LinksAlong(int from, int to)
    {
        std::vector<int> links;
        for (int x = from; x < to; x += 3) {
            host.clicks.clear();
            ClickAt(x);
            const int link = host.clicks.empty() ? -2 : host.clicks.back().value;
            // Equal neighbours collapse into one entry: clicks giving -2, -2, 0, 0, -2 return {-2,
            // 0, -2}. A part narrower than the 3-pixel step could be missed.
            if (links.empty() || links.back() != link)
                links.push_back(link);
        }
        return links;
    }
    // Sends the text as a library string and returns the new item's index. The header lives on
    // this stack frame, which is enough because SendMessage returns only after the label has
    // handled the message.
    LRESULT AddItem(const char* text)
    {
        KoString header{};
        KoString* item = nullptr;
        Ko_CreateStringReference(text, static_cast<UINT>(std::strlen(text)), &header, &item);
        return SendMessage(label, Ko::ALM_ADDITEM, 0, reinterpret_cast<LPARAM>(item));
    }

    Host host;
    CFont font;
    HWND label = nullptr;
};

TEST_F(ActionLabelTest, SplitsTheTextIntoPlainTextAndLinks)
{
    Make("Open <a>series</a> now");
    // The segments are "Open ", "series" and " now".
    EXPECT_EQ(Segments(), 3);
    // Along the line: plain text, the link (index 0), plain text, nothing.
    EXPECT_EQ(LinksAlong(1, 299), (std::vector<int>{-2, 0, -2}));
    SendMessage(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("<a>first</a> and <a>second</a>"));
    EXPECT_EQ(Segments(), 4);  // an empty plain segment comes first
    // The empty first segment takes no room, so the line starts at once with link 0.
    EXPECT_EQ(LinksAlong(1, 299), (std::vector<int>{0, -2, 1, -2}));
    SendMessage(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("see <a>open"));
    EXPECT_EQ(Segments(), 2);
    EXPECT_EQ(LinksAlong(1, 299), (std::vector<int>{-2, -1, -2}));  // a link left open has no index
    // WM_SETTEXT keeps no text: the window's own is still its creation text.
    CString own;
    CWnd::FromHandle(label)->GetWindowText(own);
    EXPECT_EQ(std::string(own), "Open <a>series</a> now");
}

TEST_F(ActionLabelTest, TheGlyphAndTheCheckBoxFlipAndReportTheirState)
{
    Make("Patient", Ko::ALS_GLYPH | Ko::ALS_CHECKBOX);
    // The first argument is a mask: bit 1 is the glyph, bit 2 the check box. A new label has the
    // glyph bit set and the box clear.
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETSTATES, 3, 0), 1);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETSTATES, 2, 0), 0);
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const int gap = static_cast<int>(SendMessage(label, Ko::ALM_GETGAP, 0, 0));
    EXPECT_GT(gap, 0);
    ClickAt(cx / 2);
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_EQ(host.clicks[0].part, Ko::ALP_GLYPH);
    // The value is the state after the click: the glyph went from 1 to 0.
    EXPECT_EQ(host.clicks[0].value, 0);
    EXPECT_EQ(host.clicks[0].rect.left, 0);
    EXPECT_EQ(host.clicks[0].rect.right, cx);
    EXPECT_EQ(host.clicks[0].hdr.idFrom, 55u);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETSTATES, 1, 0), 0);
    // The box follows the glyph and one gap. With a part width of 16 and a gap of 4, it starts at
    // 20 and is clicked at 28.
    ClickAt(cx + gap + cx / 2);
    ASSERT_EQ(host.clicks.size(), 2u);
    EXPECT_EQ(host.clicks[1].part, Ko::ALP_CHECKBOX);
    // A ticked box reports its mask bit, 2, not 1.
    EXPECT_EQ(host.clicks[1].value, 2);
    EXPECT_EQ(host.clicks[1].rect.left, cx + gap);
    ClickAt(cx + gap + cx / 2);
    EXPECT_EQ(host.clicks[2].value, 0);
    SendMessage(label, Ko::ALM_SETSTATES, 3, 3);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETSTATES, 3, 0), 3);
    // The second argument is the mask of bits to change: 0 under mask 2 clears the box and leaves
    // the glyph bit, so 3 becomes 1.
    SendMessage(label, Ko::ALM_SETSTATES, 0, 2);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETSTATES, 3, 0), 1);
}

TEST_F(ActionLabelTest, TheDropDownMenuSelectsAnItemAndTellsTheParent)
{
    Make("Sort", Ko::ALS_DROPDOWN);
    EXPECT_EQ(AddItem("Name"), 0);
    EXPECT_EQ(AddItem("Date"), 1);
    EXPECT_EQ(AddItem("Size"), 2);
    EXPECT_EQ(SendMessage(label, Ko::ALM_ADDITEM, 0, 0), -1);
    EXPECT_EQ(SendMessage(label, Ko::ALM_SETDATA, 1, 0x1234), 0x1234);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETDATA, 1, 0), 0x1234);
    // An index past the last item gives 0, as does the unknown kind 2 in the high word below.
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETDATA, 7, 0), 0);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETDATA, static_cast<WPARAM>(MAKELONG(0, 2)), 0), 0);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETMENU, 0, 0), 0);

    // The user picks the second item of the menu the click opens.
    std::vector<int> ids;
    // Queued before the click because the menu runs its own event loop inside ClickAt; queued
    // afterwards, nothing would choose an item and the click would not return.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            ids.push_back(action->data().toInt());
        // Down to the second item and Enter, as the user types.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
            // A freshly opened menu has no current item, so the first Down reaches "Name" and the
            // second "Date", index 1.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &press);
        }
    });
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    // The drop-down part sits at the right end of the 300-pixel label, and this is its middle.
    ClickAt(300 - cx / 2);
    // Each action carries its item's index plus 101.
    EXPECT_EQ(ids, (std::vector<int>{101, 102, 103}));
    ASSERT_FALSE(host.clicks.empty());
    EXPECT_EQ(host.clicks.back().part, Ko::ALP_DROPDOWN);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETSELECTION, 0, 0), 1);
    // Pending events run first, so a command that is queued and not sent directly is counted too.
    QCoreApplication::processEvents();
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(LOWORD(host.commands[0].first), 55);
    EXPECT_EQ(HIWORD(host.commands[0].first), Ko::ALN_CLICK);
    EXPECT_EQ(reinterpret_cast<HWND>(host.commands[0].second), label);

    // A parent answering non-zero keeps the menu closed.
    host.answer = 1;
    bool opened = false;
    // Closes the menu if it does open, so that a failure shows in the flag and does not leave the
    // test waiting.
    QTimer::singleShot(0, [&] {
        if (auto* menu = QApplication::activePopupWidget()) {
            opened = true;
            menu->close();
        }
    });
    ClickAt(300 - cx / 2);
    // With no menu loop to run it, the timer fires here, before the flag is read and while the
    // captured local still exists.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(SendMessage(label, Ko::ALM_SETSELECTION, 3, 0), 1);
    // Index 3 is one past the last of the three items, which leaves nothing selected.
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETSELECTION, 0, 0), -1);
    SendMessage(label, Ko::ALM_CLEARITEMS, 0, 0);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETDATA, 0, 0), 0);
}

TEST_F(ActionLabelTest, MeasuresItsPartsAndKeepsItsGap)
{
    Make("Series", Ko::ALS_GLYPH | Ko::ALS_DROPDOWN);
    const int gap = static_cast<int>(SendMessage(label, Ko::ALM_GETGAP, 0, 0));
    SIZE size{};
    const LRESULT width = SendMessage(label, Ko::ALM_MEASURE, 0, reinterpret_cast<LPARAM>(&size));
    CClientDC dc(CWnd::FromHandle(label));
    // A new device context does not start with the label's font, so it is selected for measuring
    // and the old one put back before the context goes.
    CFont* old = dc.SelectObject(&font);
    CRect text(0, 0, 0, 0);
    dc.DrawText("Series", -1, &text, DT_SINGLELINE | DT_CALCRECT);
    dc.SelectObject(old);
    // Glyph and drop-down each add one part width and one gap. A text of 40 with parts of 16 and a
    // gap of 4 gives 40 + 2 * 20 = 80.
    EXPECT_EQ(width, text.Width() + 2 * (GetSystemMetrics(SM_CXVSCROLL) + gap));
    EXPECT_EQ(size.cx, width);
    EXPECT_GE(size.cy, text.Height());
    // Given a width of 20 the label answers that and not its natural width, and the size pointer
    // may be null.
    EXPECT_EQ(SendMessage(label, Ko::ALM_MEASURE, 20, 0), 20);
    SendMessage(label, Ko::ALM_SETGAP, 11, 0);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETGAP, 0, 0), 11);
    // A new font brings the layout's own gap back.
    SendMessage(label, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), TRUE);
    EXPECT_EQ(SendMessage(label, Ko::ALM_GETGAP, 0, 0), gap);
}

TEST_F(ActionLabelTest, DrawsItsPartsAndGoesWithItsWindow)
{
    Make("Study of <a>3 series</a> and <a>report</a>", Ko::ALS_GLYPH | Ko::ALS_CHECKBOX | Ko::ALS_DROPDOWN);
    // Ticks the box so that the picture shows it set; the mask leaves the glyph as it was.
    SendMessage(label, Ko::ALM_SETSTATES, 2, 2);
    qm::test::TempFolder temp("ko-action-label-shot");
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    // The picture goes to the folder named by the environment variable when that is set and not
    // empty, otherwise to the temporary one. The pointer is tested before it is read.
    const std::string path = (docs && *docs ? std::string(docs) : temp.path().string()) + "/kolib-action-label.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(label), path));
    const QImage image(QString::fromStdString(path));
    // Only that the file reads back as an image is checked; no pixels are compared.
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(DestroyWindow(label));
    EXPECT_FALSE(IsWindow(label));
}

}  // namespace action_label_test

// The viewer's toolbar drawers offscreen: which buttons the mask gives, what
// their clicks do, the drawers' places, opening and closing, the tool tips
// and the full-screen frame's drawer, driven by messages and real mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/button_slider_container.h"
#include "controls/sliding_drawer.h"
#include "imaging/palettes.h"
#include "imaging_ui/image_viewer_control.h"
#include "platform/process.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"
#include "utility_ui/background_set.h"
#include "viewer_test_support.h"

namespace image_viewer_toolbar_test {

using namespace viewer_test;
using qm::test::RunUntil;

constexpr DWORD kAll = 0xFFFFFFFFu;
constexpr UINT kSeparator = 0;

// The command ids of a container's entries, 0 for a separator.
std::vector<UINT> Commands(const COCTRLPButtonSliderContainer* buttons)
{
    std::vector<UINT> ids;
    if (buttons)
        for (const auto& entry : buttons->entries)
            ids.push_back(entry->IsSeparator() ? kSeparator : entry->commandId);
    return ids;
}

CRect InParent(CWnd& window)
{
    CRect r;
    window.GetWindowRect(&r);
    window.GetParent()->ScreenToClient(&r);
    return r;
}

// The window the user's mouse would reach at this point of the window.
QWidget* WidgetUnder(CWnd& window, CPoint client)
{
    window.ClientToScreen(&client);
    return QApplication::widgetAt(client.x, client.y);
}

// A click where the user sees the window: it must be the topmost one there.
void ClickVisible(CWnd& window, CPoint client)
{
    EXPECT_EQ(WidgetUnder(window, client), window.GetWidget()) << "hidden or covered at " << client.x << ","
                                                                << client.y;
    qm::test::Click(window, client);
}

class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        owner = std::make_unique<Owner>();
    }
    void TearDown() override
    {
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        viewers.clear();
        owner.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A viewer showing a picture, its toolbar built by its first paint.
    COIPImageViewerControl* MakeViewer(int width, int height, BOOL leftDrawer = TRUE, DWORD buttons = kAll,
                                       DWORD more = kAll)
    {
        auto viewer = std::make_unique<COIPImageViewerControl>();
        EXPECT_TRUE(viewer->Create(CRect(0, 0, width, height), owner.get(), 100 + UINT(viewers.size()),
                                   WS_CHILD | WS_VISIBLE));
        viewer->SetToolbarOptions(TRUE, leftDrawer, buttons, more);
        viewer->SetNotifyWindow(owner.get(), kNotify);
        viewer->SetImage(Pattern(300, 200).release(), nullptr, TRUE, TRUE);
        viewers.push_back(std::move(viewer));
        COIPImageViewerControl* made = viewers.back().get();
        made->UpdateWindow();
        Settle();
        return made;
    }
    static COCTRLPButtonSliderContainer* Chosen(COIPImageViewerControl* viewer, BOOL leftDrawer = TRUE)
    {
        return viewer->GetToolbarButtons(leftDrawer ? OIPIV_TOOLBAR_LEFT : OIPIV_TOOLBAR_RIGHT);
    }
    // Opens the toolbar's drawer and clicks the button with the mouse.
    void ClickButton(COIPImageViewerControl* viewer, UINT command)
    {
        viewer->ExpandToolbars(TRUE, OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
        COCTRLPButton* button = nullptr;
        for (DWORD which : {OIPIV_TOOLBAR_LEFT, OIPIV_TOOLBAR_RIGHT})
            if (COCTRLPButtonSliderContainer* buttons = viewer->GetToolbarButtons(which); buttons && !button)
                button = buttons->FindButton(command);
        ASSERT_NE(button, nullptr) << command;
        ClickVisible(*button, CPoint(20, 20));
        Settle();
    }
    std::unique_ptr<Owner> owner;
    std::vector<std::unique_ptr<COIPImageViewerControl>> viewers;
};

TEST_F(ToolbarTest, TheButtonMaskChoosesTheButtonsInTheirOrder)
{
    const struct {
        DWORD buttons, more;
        BOOL leftDrawer;
        std::vector<UINT> expected;
    } cases[] = {
        {kAll, kAll, TRUE, {11, 1, 3, 2, 7, 8, 9, 5, 6, 10, 4}},
        {kAll, kAll, FALSE, {11, 1, 3, 2, 7, 8, 9, 5, 6, 10, 4}},
        {0x20C, 0, TRUE, {3, 7, 4}},  // zoom to fit, full screen, pan
        {0x20C, kAll, FALSE, {3, 7, 4}},
        {OIPIV_BUTTON_FREE_ZOOM | OIPIV_BUTTON_ZOOM_IN, 0, TRUE, {11, 2}},
        {OIPIV_BUTTON_IMAGE_OPERATIONS | OIPIV_BUTTON_GAMMA, 0, TRUE, {9, 10}},
        {0, kAll, TRUE, {}},  // the second mask has no buttons of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.buttons << " left " << c.leftDrawer);
        COIPImageViewerControl* viewer = MakeViewer(600, 300, c.leftDrawer, c.buttons, c.more);
        const DWORD chosen = c.leftDrawer ? OIPIV_TOOLBAR_LEFT : OIPIV_TOOLBAR_RIGHT;
        const DWORD other = c.leftDrawer ? OIPIV_TOOLBAR_RIGHT : OIPIV_TOOLBAR_LEFT;
        ASSERT_NE(viewer->GetToolbarDrawer(OIPIV_TOOLBAR_LEFT), nullptr);
        ASSERT_NE(viewer->GetToolbarDrawer(OIPIV_TOOLBAR_RIGHT), nullptr);
        EXPECT_EQ(Commands(viewer->GetToolbarButtons(chosen)), c.expected);
        EXPECT_TRUE(viewer->GetToolbarButtons(other)->entries.empty());
        EXPECT_FALSE(viewer->IsToolbarVisible(other));
        EXPECT_EQ(viewer->IsToolbarVisible(chosen), !c.expected.empty());
        // Every button has its picture and its tip.
        for (const auto& entry : viewer->GetToolbarButtons(chosen)->entries) {
            EXPECT_EQ(entry->button->imageInfo.bmWidth, 32) << entry->commandId;
            EXPECT_FALSE(entry->button->GetToolTipText().IsEmpty()) << entry->commandId;
        }
        viewers.clear();
    }
}

TEST_F(ToolbarTest, ButtonTipsAndTheSecondMaskRule)
{
    COIPImageViewerControl* viewer = MakeViewer(600, 300, TRUE, 0x20C, 0);
    const struct {
        UINT command;
        const char* tip;
    } tips[] = {
        {3, "Magnifies the image so that the entire image is visible."},
        {7, "Displays the image in a full-screen window."},
        {4, "Enables you to pan the image by clicking-and-dragging with the left mouse button or by "
            "tapping-and-dragging on the screen."},
    };
    for (const auto& t : tips) {
        COCTRLPButton* button = Chosen(viewer)->FindButton(t.command);
        ASSERT_NE(button, nullptr) << t.command;
        EXPECT_EQ(button->GetToolTipText(), CString(t.tip));
    }
    // A bit counts when it is set in its own mask.
    const struct {
        DWORD bits, moreBits;
        BOOL expected;
    } rules[] = {{4, 0, TRUE}, {8, 0, TRUE}, {512, 0, TRUE}, {1, 0, FALSE}, {0x1000, 0, FALSE},
                 {0, 1, FALSE}, {1, 4, FALSE}, {3, 0, FALSE}, {6, 0, TRUE}};
    for (const auto& r : rules)
        EXPECT_EQ(viewer->IsToolbarButtonEnabled(r.bits, r.moreBits), r.expected) << r.bits << " " << r.moreBits;
    viewer->SetToolbarOptions(TRUE, TRUE, 0, 0x2);
    EXPECT_TRUE(viewer->IsToolbarButtonEnabled(0, 0x2));
    EXPECT_FALSE(viewer->IsToolbarButtonEnabled(0x2, 0));
}

TEST_F(ToolbarTest, TheFirstPaintBuildsTheToolbarUnlessItIsOffOrTheViewFitsItself)
{
    const struct {
        BOOL enabled, autoFit, image;
        bool built;
    } cases[] = {{TRUE, FALSE, TRUE, true}, {FALSE, FALSE, TRUE, false}, {TRUE, TRUE, TRUE, false},
                 {TRUE, FALSE, FALSE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.autoFit << c.image);
        auto viewer = std::make_unique<COIPImageViewerControl>();
        ASSERT_TRUE(viewer->Create(CRect(0, 0, 300, 200), owner.get(), 50, WS_CHILD | WS_VISIBLE));
        viewer->SetToolbarOptions(c.enabled, TRUE, kAll, kAll);
        viewer->SetAutoFit(c.autoFit);
        if (c.image)
            viewer->SetImage(Solid(40, 40, 1, 2, 3).release(), nullptr, TRUE, TRUE);
        viewer->UpdateWindow();
        Settle();
        EXPECT_EQ(viewer->GetToolbarDrawer(OIPIV_TOOLBAR_RIGHT) != nullptr, c.built);
        EXPECT_EQ(viewer->IsToolbarVisible(OIPIV_TOOLBAR_LEFT), c.built);
    }

    // New options take the toolbar down; the next paint builds it again with them.
    COIPImageViewerControl* viewer = MakeViewer(300, 200);
    ASSERT_EQ(Chosen(viewer)->entries.size(), 11u);
    viewer->SetToolbarOptions(TRUE, FALSE, OIPIV_BUTTON_PAN, 0);
    EXPECT_EQ(viewer->GetToolbarDrawer(OIPIV_TOOLBAR_RIGHT), nullptr);
    viewer->UpdateWindow();
    Settle();
    EXPECT_EQ(Commands(Chosen(viewer, FALSE)), std::vector<UINT>{4});
    // The same options again keep the toolbar as it is.
    COCTRLPSliderCtrl* kept = viewer->GetToolbarDrawer(OIPIV_TOOLBAR_RIGHT);
    viewer->ExpandToolbars(TRUE, OIPIV_TOOLBAR_RIGHT);
    viewer->SetToolbarOptions(TRUE, FALSE, OIPIV_BUTTON_PAN, 0);
    EXPECT_EQ(viewer->GetToolbarDrawer(OIPIV_TOOLBAR_RIGHT), kept);
    EXPECT_TRUE(kept->open);
    viewer->SetToolbarOptions(FALSE, FALSE, kAll, kAll);
    viewer->UpdateWindow();
    Settle();
    EXPECT_EQ(viewer->GetToolbarDrawer(OIPIV_TOOLBAR_RIGHT), nullptr);
    // The drawers share one background of the process-wide set: dark grey to black, top to bottom.
    const COSPBackground* shared =
        OSPGetBackgroundSet().Find(OIPIV_TOOLBAR_BACKGROUND_ID1, OIPIV_TOOLBAR_BACKGROUND_ID2);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(shared->m_gradient, nullptr);
    EXPECT_EQ(shared->m_mode, OSP_BACKGROUND_GRADIENT);
    EXPECT_EQ(shared->m_gradient->GetType(), DWORD(COIPGradientImage::kVertical));
    EXPECT_EQ(shared->m_gradient->GetFirstColor(), RGB(64, 64, 64));
    EXPECT_EQ(shared->m_gradient->GetSecondColor(), RGB(0, 0, 0));
    const int backgrounds = OSPGetBackgroundSet().GetCount();
    MakeViewer(200, 200);
    EXPECT_EQ(OSPGetBackgroundSet().GetCount(), backgrounds);
}

TEST_F(ToolbarTest, ClickedButtonsRunTheirCommands)
{
    COIPImageViewerControl* viewer = MakeViewer(600, 400);
    auto* source = viewer->GetSourceImage();
    // The mode buttons.
    const struct {
        UINT command;
        int mode;
    } modes[] = {{OIPIV_CMD_FREE_ZOOM, OIPIV_MODE_FREE_ZOOM},
                 {OIPIV_CMD_SPOT_MAGNIFIER, OIPIV_MODE_MAGNIFIER_SPOT},
                 {OIPIV_CMD_SPOT_ENHANCE, OIPIV_MODE_ENHANCE_SPOT},
                 {OIPIV_CMD_BRIGHTNESS_CONTRAST, OIPIV_MODE_BRIGHTNESS_CONTRAST},
                 {OIPIV_CMD_GAMMA, OIPIV_MODE_GAMMA},
                 {OIPIV_CMD_PAN, OIPIV_MODE_PAN}};
    for (const auto& m : modes) {
        ClickButton(viewer, m.command);
        EXPECT_TRUE(viewer->IsMouseMode(m.mode)) << m.command;
        EXPECT_EQ(owner->Last(OIPIV_NOTIFY_MOUSE_MODE), m.mode) << m.command;
    }
    // The enhance button left an 8-bit grey copy of the colour picture; the
    // gamma button a full copy of the source.
    EXPECT_NE(viewer->GetDisplayImage(), source);
    viewer->SetRestoreSourceOnTool(TRUE);
    ClickButton(viewer, OIPIV_CMD_PAN);
    EXPECT_EQ(viewer->GetDisplayImage(), source);

    // The zoom buttons.
    const struct {
        UINT command;
        double before, after;
    } zooms[] = {{OIPIV_CMD_ZOOM_IN, 1.0, 1.601806640625},
                 {OIPIV_CMD_ZOOM_OUT, 1.0, 0.7119140625},
                 {OIPIV_CMD_ZOOM_TO_FIT, 1.0, 400.0 / 200.0}};
    for (const auto& z : zooms) {
        viewer->SetZoom(z.before, FALSE);
        ClickButton(viewer, z.command);
        EXPECT_DOUBLE_EQ(viewer->GetZoom(), z.after) << z.command;
    }

    // The operations button opens the menu at its button's bottom-left corner.
    const CRect opRect = viewer->GetToolbarButtonRect(OIPIV_CMD_IMAGE_OPERATIONS);
    ASSERT_FALSE(opRect.IsRectEmpty());
    EXPECT_EQ(viewer->GetToolbarMenuPoint(OIPIV_CMD_IMAGE_OPERATIONS), CPoint(opRect.left, opRect.bottom));
    int menus = 0;
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) {
        ++menus;
        EXPECT_EQ(menu.GetMenuItemID(0), 1u);
        return UINT(2);  // "&Invert"
    });
    ClickButton(viewer, OIPIV_CMD_IMAGE_OPERATIONS);
    EXPECT_EQ(menus, 1);
    ASSERT_NE(viewer->GetDisplayImage(), source);
    RGBQUAD shown{}, original{};
    viewer->GetDisplayImage()->GetPixelColor(3, 4, &shown);
    source->GetPixelColor(3, 4, &original);
    EXPECT_EQ(shown.rgbRed, 255 - original.rgbRed);

    // Without its own full screen the button asks the owner (notification 5).
    viewer->SetBuiltInFullScreen(FALSE);
    EXPECT_EQ(viewer->GetToolbarDrawer(OIPIV_TOOLBAR_LEFT), nullptr);  // rebuilt when needed
    ClickButton(viewer, OIPIV_CMD_FULL_SCREEN);
    EXPECT_EQ(owner->Count(OIPIV_NOTIFY_FULL_SCREEN), 1);
    EXPECT_EQ(owner->Last(OIPIV_NOTIFY_FULL_SCREEN), reinterpret_cast<LPARAM>(viewer->GetSafeHwnd()));
    // No such button: no rectangle, and the menu opens where the mouse is.
    EXPECT_TRUE(viewer->GetToolbarButtonRect(99).IsRectEmpty());
}

TEST_F(ToolbarTest, DrawersSitInTheBottomCornersOpenCloseAndFollowTheViewer)
{
    // Eleven buttons of 40 in a 400-pixel viewer: room for 380 beside the
    // 20-pixel handle, so nine in the bottom row and two above.
    COIPImageViewerControl* viewer = MakeViewer(400, 300);
    COCTRLPSliderCtrl* drawer = viewer->GetToolbarDrawer(OIPIV_TOOLBAR_LEFT);
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->open);
    EXPECT_EQ(InParent(*drawer), CRect(0, 300 - 3 - 84, 20, 300 - 3));  // only the handle
    EXPECT_FALSE(Chosen(viewer)->IsWindowVisible());
    viewer->ExpandToolbars(TRUE, OIPIV_TOOLBAR_LEFT);
    EXPECT_TRUE(drawer->open);
    EXPECT_EQ(InParent(*drawer), CRect(0, 213, 9 * 40 + 4 + 20, 297));
    EXPECT_TRUE(Chosen(viewer)->IsWindowVisible());
    EXPECT_EQ(InParent(*Chosen(viewer)->FindButton(OIPIV_CMD_FREE_ZOOM)), CRect(0, 40, 40, 80));
    EXPECT_EQ(InParent(*Chosen(viewer)->FindButton(OIPIV_CMD_PAN)), CRect(40, 0, 80, 40));
    CRect screen = viewer->GetToolbarButtonRect(OIPIV_CMD_FREE_ZOOM);
    viewer->ScreenToClient(&screen);
    EXPECT_EQ(screen, CRect(2, 297 - 2 - 40, 42, 297 - 2));  // frame and margin inside the drawer

    // A wider viewer: one row, and the drawer keeps to the bottom-left corner.
    viewer->SetWindowPos(nullptr, 0, 0, 560, 420, SWP_NOZORDER | SWP_NOMOVE);
    Settle();
    EXPECT_EQ(InParent(*drawer), CRect(0, 420 - 3 - 44, 11 * 40 + 4 + 20, 417));

    // The handle, clicked with the mouse, slides the drawer shut.
    const CRect placed = InParent(*drawer);
    ClickVisible(*drawer, CPoint(placed.Width() - 10, placed.Height() - 10));
    EXPECT_TRUE(drawer->sliding);
    ASSERT_TRUE(RunUntil([&] { return !drawer->sliding; }, 5000));
    EXPECT_FALSE(drawer->open);
    EXPECT_EQ(InParent(*drawer).Width(), 20);
    ClickVisible(*drawer, CPoint(10, InParent(*drawer).Height() - 10));
    ASSERT_TRUE(RunUntil([&] { return !drawer->sliding; }, 5000));
    EXPECT_TRUE(drawer->open);
    viewer->ExpandToolbars(FALSE, OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
    EXPECT_FALSE(drawer->open);

    // The right drawer keeps to the bottom-right corner.
    COIPImageViewerControl* right = MakeViewer(560, 300, FALSE, 0x20C, 0);
    COCTRLPSliderCtrl* rightDrawer = right->GetToolbarDrawer(OIPIV_TOOLBAR_RIGHT);
    right->ExpandToolbars(TRUE, OIPIV_TOOLBAR_RIGHT);
    EXPECT_EQ(InParent(*rightDrawer), CRect(560 - (3 * 40 + 4 + 20), 300 - 3 - 44, 560, 297));
    // Its handle is on the left: the mouse reaches the zoom-to-fit button right of it.
    ClickButton(right, OIPIV_CMD_ZOOM_TO_FIT);
    EXPECT_DOUBLE_EQ(right->GetZoom(), 300.0 / 200.0);
}

TEST_F(ToolbarTest, AVerticalToolbarSlidesUpInColumns)
{
    COIPImageViewerControl* viewer = MakeViewer(400, 300, TRUE, 0x20C, 0);
    viewer->SetToolbarVertical();
    COCTRLPSliderCtrl* drawer = viewer->GetToolbarDrawer(OIPIV_TOOLBAR_LEFT);
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->slidesSideways);
    EXPECT_FALSE(Chosen(viewer)->horizontal);
    EXPECT_EQ(InParent(*drawer), CRect(0, 300 - 3 - 20, 44, 297));  // only the handle high
    viewer->ExpandToolbars(TRUE, OIPIV_TOOLBAR_LEFT);
    EXPECT_EQ(InParent(*drawer), CRect(0, 297 - 20 - 3 * 40 - 4, 44, 297));
    ClickButton(viewer, OIPIV_CMD_PAN);
    EXPECT_TRUE(viewer->IsMouseMode(OIPIV_MODE_PAN));
    viewer->SetToolbarHorizontal();
    EXPECT_TRUE(viewer->GetToolbarDrawer(OIPIV_TOOLBAR_LEFT)->slidesSideways);
    EXPECT_TRUE(Chosen(viewer)->horizontal);
}

TEST_F(ToolbarTest, DraggingAndScrollingHideTheDrawersUntilTheyEnd)
{
    COIPImageViewerControl* viewer = MakeViewer(200, 150);
    viewer->SetImage(Pattern(800, 800).release(), nullptr, TRUE, TRUE);
    ASSERT_TRUE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_LEFT));
    qm::test::SendMouse(*viewer, QEvent::MouseButtonPress, CPoint(120, 40));
    EXPECT_FALSE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT));
    qm::test::SendMouse(*viewer, QEvent::MouseMove, CPoint(100, 30));
    qm::test::SendMouse(*viewer, QEvent::MouseButtonRelease, CPoint(100, 30));
    EXPECT_TRUE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_LEFT));
    EXPECT_FALSE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_RIGHT));  // empty: never shown

    // A scroll moves the picture, not the drawer.
    COCTRLPSliderCtrl* drawer = viewer->GetToolbarDrawer(OIPIV_TOOLBAR_LEFT);
    const CRect before = InParent(*drawer);
    viewer->ScrollBy(30, 40);
    EXPECT_EQ(viewer->GetImageOffset(), CPoint(-50, -50));
    EXPECT_TRUE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_LEFT));
    EXPECT_EQ(InParent(*drawer), before);
    viewer->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);  // moves the children with the contents
    EXPECT_TRUE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_LEFT));
    EXPECT_EQ(InParent(*drawer), before);
    // Zooming in on the centre keeps the drawer in the corner of what is left
    // beside the scroll bars.
    viewer->OnZoomInButton();
    CRect client;
    viewer->GetClientRect(&client);
    EXPECT_EQ(InParent(*drawer).bottom, client.bottom - 3);
    EXPECT_EQ(InParent(*drawer).left, 0);
    viewer->HideToolbars(OIPIV_TOOLBAR_LEFT);
    EXPECT_FALSE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_LEFT));
    viewer->ShowToolbars(OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
    EXPECT_TRUE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_LEFT));
    EXPECT_FALSE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_RIGHT));
}

TEST_F(ToolbarTest, ToolTipsNameTheHandlesAndTheButtons)
{
    COIPImageViewerControl* viewer = MakeViewer(500, 300);
    viewer->SetToolTips(TRUE);
    CToolTipCtrl* tip = viewer->GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetToolCount(), 2);  // both drawers
    EXPECT_TRUE(tip->GetStyle() & TTS_BALLOON);
    ASSERT_NE(Chosen(viewer)->toolTip, nullptr);
    EXPECT_EQ(Chosen(viewer)->toolTip->GetToolCount(), 11);

    // A real move over the handle: the viewer's tip asks the viewer.
    COCTRLPSliderCtrl* drawer = viewer->GetToolbarDrawer(OIPIV_TOOLBAR_LEFT);
    CPoint over(10, InParent(*drawer).Height() - 10);
    ASSERT_EQ(WidgetUnder(*drawer, over), drawer->GetWidget());
    CPoint screen = over;
    drawer->ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    qm::test::SendMouse(*drawer, QEvent::MouseMove, over);
    tip->SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
    ASSERT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->GetShownText(), CString("Expands or collapses the corresponding toolbar."));
    EXPECT_EQ(tip->GetMaxTipWidth(), 600);
    tip->Pop();

    // Over a button the container's tip shows the button's text.
    viewer->ExpandToolbars(TRUE, OIPIV_TOOLBAR_LEFT);
    COCTRLPButton* zoomIn = Chosen(viewer)->FindButton(OIPIV_CMD_ZOOM_IN);
    ASSERT_EQ(WidgetUnder(*zoomIn, CPoint(20, 20)), zoomIn->GetWidget());
    screen = CPoint(20, 20);
    zoomIn->ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    qm::test::SendMouse(*zoomIn, QEvent::MouseMove, CPoint(20, 20));
    CToolTipCtrl* buttonTip = Chosen(viewer)->toolTip;
    buttonTip->SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
    ASSERT_TRUE(buttonTip->IsShown());
    EXPECT_EQ(buttonTip->GetShownText(), CString("Increases the magnification of the image"));
    buttonTip->Pop();

    // A toolbar built while tips are on has them too; off takes them all away.
    viewer->SetToolbarOptions(TRUE, FALSE, 0x20C, 0);
    viewer->ExpandToolbars(TRUE, OIPIV_TOOLBAR_RIGHT);
    EXPECT_EQ(tip->GetToolCount(), 2);
    ASSERT_NE(Chosen(viewer, FALSE)->toolTip, nullptr);
    EXPECT_EQ(Chosen(viewer, FALSE)->toolTip->GetToolCount(), 3);
    viewer->SetToolTips(FALSE);
    EXPECT_EQ(viewer->GetToolTip(), nullptr);
    EXPECT_EQ(Chosen(viewer, FALSE)->toolTip, nullptr);
}

// The enhance button, then a right click that leaves the spot on the
// screen: under the spot the picture's grey levels between its 2 % points
// are stretched from black to white; a colour picture is shown in grey
// first; outside the spot the screen keeps what it showed.
TEST_F(ToolbarTest, TheEnhanceSpotStretchesTheGreyLevelsUnderItOnTheScreen)
{
    qm::test::TempFolder folder{"qm-enhance-spot"};
    const auto grab = [&](CWnd* window) {
        const std::string path = (folder / "grab.png").string();
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(window, path));
        return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    };
    const auto grey = [](QRgb pixel) { return qGray(pixel); };
    for (const bool colour : {false, true}) {
        SCOPED_TRACE(colour ? "a colour picture" : "a grey picture");
        COIPImageViewerControl* viewer = MakeViewer(300, 200);
        // A ramp from left to right over 100 to 150; in colour, red above and blue below it.
        auto* picture = new COIPImage;
        if (colour) {
            ASSERT_TRUE(picture->Create(300, 200, 24));
        } else {
            picture->SetPalette(256, OIPCreateGrayscalePalette());
            ASSERT_TRUE(picture->Create(300, 200, 96, 96, 8));
        }
        for (DWORD y = 0; y < 200; ++y)
            for (DWORD x = 0; x < 300; ++x) {
                const BYTE v = static_cast<BYTE>(100 + x * 50 / 299);
                if (colour)
                    picture->SetPixelRGB(x, y, BYTE(v + 30), v, BYTE(v - 30));
                else
                    picture->SetPixelIndex(x, y, v);
            }
        viewer->SetImage(picture, nullptr, TRUE, TRUE);
        ASSERT_DOUBLE_EQ(viewer->GetZoom(), 1.0);
        ASSERT_NO_FATAL_FAILURE(ClickButton(viewer, OIPIV_CMD_SPOT_ENHANCE));
        EXPECT_TRUE(viewer->IsMouseMode(OIPIV_MODE_ENHANCE_SPOT));
        viewer->ExpandToolbars(FALSE, OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
        viewer->RedrawWindow();
        Settle();
        const QImage before = grab(viewer);
        // Shown in grey, the ramp itself.
        EXPECT_EQ(qRed(before.pixel(150, 40)), qBlue(before.pixel(150, 40)));
        EXPECT_LT(grey(before.pixel(60, 40)), grey(before.pixel(240, 40)));
        viewer->SetSpotSize(40);
        qm::test::Click(*viewer, CPoint(150, 100), Qt::NoModifier, Qt::RightButton);
        const QImage spot = grab(viewer);
        // The circle spans about 118 to 132: its ends go black and white.
        EXPECT_LE(grey(spot.pixel(113, 100)), 30);
        EXPECT_GE(grey(spot.pixel(187, 100)), 225);
        EXPECT_NEAR(grey(spot.pixel(150, 100)), 128, 40);
        EXPECT_EQ(qRed(spot.pixel(150, 100)), qBlue(spot.pixel(150, 100)));
        for (int x = 114; x + 4 < 188; x += 4)
            EXPECT_LE(grey(spot.pixel(x, 100)), grey(spot.pixel(x + 4, 100))) << x;
        EXPECT_GT(grey(spot.pixel(180, 100)) - grey(before.pixel(180, 100)), 60);
        // Outside the circle, and in its square's corner, the screen is unchanged.
        for (const CPoint p : {CPoint(150, 40), CPoint(60, 100), CPoint(240, 150), CPoint(115, 65)})
            EXPECT_EQ(spot.pixel(p.x, p.y), before.pixel(p.x, p.y)) << p.x << "," << p.y;
        // The next paint removes it.
        viewer->Invalidate(FALSE);
        EXPECT_EQ(grab(viewer), before);
        viewers.clear();
    }
}

TEST_F(ToolbarTest, DerivedViewsAddTheirButtonsToTheLeftDrawer)
{
    auto viewer = std::make_unique<COIPImageViewerControl>();
    ASSERT_TRUE(viewer->Create(CRect(0, 0, 3000, 200), owner.get(), 60, WS_CHILD | WS_VISIBLE));
    viewer->SetNotifyWindow(owner.get(), kNotify);
    EXPECT_FALSE(viewer->AddToolbarButton("IDB_OIPIMAGEVIEWERCTRL_PAN", 2042, RGB(192, 192, 192), "Mine", TRUE));
    viewer->SetToolbarOptions(TRUE, FALSE, 0x20C, 0);  // the standard buttons on the right
    viewer->SetImage(Solid(40, 40, 1, 2, 3).release(), nullptr, TRUE, TRUE);
    viewer->ExpandToolbars(TRUE, OIPIV_TOOLBAR_LEFT);
    EXPECT_FALSE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_LEFT));
    EXPECT_TRUE(viewer->AddToolbarButton("IDB_OIPIMAGEVIEWERCTRL_PAN", 2042, RGB(192, 192, 192), "Mine", TRUE));
    EXPECT_TRUE(viewer->IsToolbarVisible(OIPIV_TOOLBAR_LEFT));
    COCTRLPButtonSliderContainer* left = viewer->GetToolbarButtons(OIPIV_TOOLBAR_LEFT);
    ASSERT_EQ(Commands(left), std::vector<UINT>{2042});
    EXPECT_EQ(Commands(viewer->GetToolbarButtons(OIPIV_TOOLBAR_RIGHT)), (std::vector<UINT>{3, 7, 4}));
    // Its click reaches the owner as a command of the range 2000 to 2500.
    ClickVisible(*left->FindButton(2042), CPoint(20, 20));
    Settle();
    EXPECT_EQ(owner->Last(OIPIV_NOTIFY_COMMAND), 2042);
    // A missing picture drops the button when asked to; a full drawer refuses more.
    EXPECT_FALSE(viewer->AddToolbarButton("NO_SUCH_PICTURE", 2043, 0, "", TRUE));
    for (UINT id = 2044; left->entries.size() < COCTRLPButtonSliderContainer::kMaxEntries; ++id)
        ASSERT_TRUE(viewer->AddToolbarButtonById(0, id, 0, "", FALSE));
    EXPECT_FALSE(viewer->AddToolbarButtonById(0, 2400, 0, "", FALSE));
    viewer->DestroyWindow();
}

TEST_F(ToolbarTest, TheFullScreenViewerTakesOverTipsAndOrientation)
{
    const struct {
        bool tips, vertical;
    } cases[] = {{false, false}, {true, true}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tips << c.vertical);
        COIPImageViewerControl* viewer = MakeViewer(300, 200);
        viewer->SetToolTips(c.tips);
        if (c.vertical)
            viewer->SetToolbarVertical();
        ClickButton(viewer, OIPIV_CMD_FULL_SCREEN);
        const HWND frameHandle = viewer->GetFullScreenWindow();
        ASSERT_TRUE(IsWindow(frameHandle));
        auto* frame = dynamic_cast<COIPImageViewerControlFullScreenWnd*>(CWnd::FromHandle(frameHandle));
        ASSERT_NE(frame, nullptr);
        COIPImageViewerControl* inner = frame->GetViewer();
        inner->UpdateWindow();
        Settle();
        EXPECT_EQ(inner->GetToolTip() != nullptr, c.tips);
        COCTRLPSliderCtrl* drawer = inner->GetToolbarDrawer(OIPIV_TOOLBAR_RIGHT);
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->slidesSideways != FALSE, !c.vertical);
        EXPECT_EQ(inner->GetToolbarButtons(OIPIV_TOOLBAR_RIGHT)->toolTip != nullptr, c.tips);
        EXPECT_TRUE(drawer->open);
        inner->SendMessage(WM_CHAR, VK_ESCAPE, 0);
        ASSERT_TRUE(RunUntil([&] { return !IsWindow(frameHandle); }, 5000));
        viewers.clear();
    }
}

// The full-screen frame, checked in a child run of this program on two
// offscreen screens, the viewer on the second one.
TEST(ToolbarFullScreen, TheFrameOnTheViewersScreenStartsWithItsDrawerOpenAndExitFirst)
{
    qm::test::TempFolder folder;
    const std::filesystem::path config = folder / "screens.json";
    std::ofstream(config) << R"({ "screens": [
        { "name": "left", "x": 0, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
        { "name": "right", "x": 1280, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })";
    qm::test::SavedEnvironment saved{"QT_QPA_PLATFORM"};
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
    qm::platform::ChildProcess child;
    ASSERT_EQ(child.Start({"/proc/self/exe", "--gtest_filter=ToolbarFullScreenChild.DISABLED_*",
                           "--gtest_also_run_disabled_tests"}),
              DWORD(ERROR_SUCCESS));
    ASSERT_EQ(child.Wait(120000), DWORD(WAIT_OBJECT_0));
    DWORD exitCode = 1;
    ASSERT_TRUE(child.GetExitCode(exitCode));
    EXPECT_EQ(exitCode, 0u) << "the child run's checks failed";
}

class ToolbarFullScreenChild : public ToolbarTest {};

TEST_F(ToolbarFullScreenChild, DISABLED_OnTheSecondScreen)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    owner = std::make_unique<Owner>(CRect(1400, 100, 2000, 600));
    COIPImageViewerControl* viewer = MakeViewer(400, 300, TRUE, kAll, kAll);
    viewer->SetToolTips(TRUE);
    viewer->SetZoom(1.5, FALSE);
    ClickButton(viewer, OIPIV_CMD_FULL_SCREEN);
    const HWND frameHandle = viewer->GetFullScreenWindow();
    ASSERT_TRUE(IsWindow(frameHandle));
    auto* frame = dynamic_cast<COIPImageViewerControlFullScreenWnd*>(CWnd::FromHandle(frameHandle));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(frameHandle, MONITOR_DEFAULTTONEAREST), &monitor));
    EXPECT_EQ(CRect(monitor.rcMonitor), CRect(1280, 0, 2280, 800));
    CRect placed;
    frame->GetWindowRect(&placed);
    EXPECT_EQ(placed, CRect(1280, 0, 2280, 800));

    COIPImageViewerControl* inner = frame->GetViewer();
    inner->UpdateWindow();
    Settle();
    COCTRLPSliderCtrl* drawer = inner->GetToolbarDrawer(OIPIV_TOOLBAR_RIGHT);
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->open);
    EXPECT_TRUE(inner->IsToolbarVisible(OIPIV_TOOLBAR_RIGHT));
    EXPECT_FALSE(inner->IsToolbarVisible(OIPIV_TOOLBAR_LEFT));
    EXPECT_EQ(Commands(inner->GetToolbarButtons(OIPIV_TOOLBAR_RIGHT)),
              (std::vector<UINT>{7, kSeparator, 11, 1, 3, 2, 8, 9, 5, 6, 10, 4}));
    EXPECT_NE(inner->GetToolTip(), nullptr);  // taken over from the source viewer
    // In the bottom-right corner of the frame's client area.
    CRect drawerRect, client;
    drawer->GetWindowRect(&drawerRect);
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    EXPECT_EQ(drawerRect.right, client.right);
    EXPECT_EQ(drawerRect.bottom, client.bottom - 3);

    // Its exit button closes the frame; the source viewer's zoom is as it was.
    COCTRLPButton* exit = inner->GetToolbarButtons(OIPIV_TOOLBAR_RIGHT)->FindButton(OIPIV_CMD_FULL_SCREEN);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->GetToolTipText(), CString("Exits full screen view."));
    ClickVisible(*exit, CPoint(20, 20));
    ASSERT_TRUE(RunUntil([&] { return !IsWindow(frameHandle); }, 5000));
    EXPECT_DOUBLE_EQ(viewer->GetZoom(), 1.5);
}

}  // namespace image_viewer_toolbar_test

// The brightness and contrast pad and the mask operation strip, driven by
// the layer's messages offscreen.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QCoreApplication>
#include <QImage>

#include <vector>

#include "controls/bc_adjust_control.h"
#include "controls/mask_operation.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/win_messages.h"
#include "testsupport/isolated_folders.h"

namespace bc_adjust_and_mask_operation_test {

// The message both controls are told to send to their owner.
constexpr UINT kChanged = WM_APP + 3;

// Parent window that records each notification as a wParam and lParam pair. The handler captures
// this, so an Owner has to stay at its address; the fixtures hold it by pointer.
class Owner : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> received;
    Owner()
    {
        CreateEx(0, nullptr, "Owner", WS_OVERLAPPED, CRect(0, 0, 500, 400), nullptr, 0);
        MapMessage(kChanged, [this](WPARAM w, LPARAM l) {
            received.emplace_back(w, l);
            return LRESULT(0);
        });
        ShowWindow(SW_SHOW);
    }
    // The window goes here, while the list that the handler writes to still exists.
    ~Owner() override { DestroyWindow(); }
};

// Notifications are posted, so they reach the owner only when events are processed. Several rounds
// are run because handling one event can queue another.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Puts x in the low word and y in the high word. The casts keep the low 16 bits, so a negative
// coordinate survives as two's complement: -5 becomes 0xFFFB.
LPARAM Point(int x, int y)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

class PadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        owner = std::make_unique<Owner>();
        pad.m_notifyWindow = owner.get();
        pad.m_notifyMessage = kChanged;
        ASSERT_TRUE(pad.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), owner.get(), 5));
        pad.Layout();
    }
    void TearDown() override
    {
        // The pad goes before the owner, because it holds a plain pointer to it for notifications.
        pad.DestroyWindow();
        owner.reset();
    }
    std::unique_ptr<Owner> owner;
    COCTRLPBCAdjustControl pad;
};

TEST_F(PadTest, ValuesAreClampedAndPostedPacked)
{
    // Values are limited to -100 to 100. FALSE asks for no notification, and the single message
    // counted below confirms that this call sent none.
    pad.SetValues(150, -130, FALSE);
    EXPECT_EQ(pad.m_brightness, 100);
    EXPECT_EQ(pad.m_contrast, -100);
    pad.SetValues(-20, 35, TRUE);
    Settle();
    ASSERT_EQ(owner->received.size(), 1u);
    // Brightness is in the high word and contrast in the low word: -20 is 0xFFEC and 35 is 0x0023.
    EXPECT_EQ(static_cast<DWORD>(owner->received[0].second), 0xFFEC0023u);
    EXPECT_EQ(owner->received[0].first, 0u);
}

TEST_F(PadTest, ASquareLayoutCentredInANonSquareClient)
{
    const CRect padRect = pad.GetPadRect();
    ASSERT_FALSE(padRect.IsRectEmpty());
    // S = min(290, 190) = 190, moved by ((300 - 190) / 2, (200 - 190) / 2).
    const CRect label = pad.GetBrightnessLabelRect();
    EXPECT_EQ(label.left, 55);
    EXPECT_EQ(label.top, 5);
    // The square ends at 55 + 190 = 245, and the pad stops short of that by the length of a thumb.
    EXPECT_EQ(padRect.right, 55 + 190 - pad.m_thumbLength);
    EXPECT_EQ(pad.GetContrastLabelRect().bottom, 5 + 190);
}

TEST_F(PadTest, ClicksOnThePadEdgesAndTheResetButtons)
{
    const CRect p = pad.GetPadRect();
    pad.m_thumbsShown = FALSE;  // the thumbs would take the clicks on the edges
    // Brightness falls from 100 at the top to -100 at the bottom; contrast rises from -100 at the
    // left to 100 at the right. The middle is zero for both.
    const struct {
        CPoint at;
        int brightness;
        int contrast;
    } cases[] = {{CPoint(p.left, p.top), 100, -100},
                 {CPoint(p.right, p.bottom), -100, 100},
                 {CPoint(p.left + p.Width() / 2, p.top + p.Height() / 2), 0, 0}};
    for (const auto& c : cases) {
        pad.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(c.at.x, c.at.y));
        pad.SendMessage(WM_LBUTTONUP, 0, Point(c.at.x, c.at.y));
        EXPECT_EQ(pad.m_brightness, c.brightness) << c.at.x << "," << c.at.y;
        EXPECT_EQ(pad.m_contrast, c.contrast) << c.at.x << "," << c.at.y;
    }
    // A drag that leaves the pad is clamped to its edges.
    const CPoint centre(p.left + p.Width() / 2, p.top + p.Height() / 2);
    pad.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(centre.x, centre.y));
    // The point lies 40 pixels beyond the top right corner, so both values stop at 100.
    pad.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Point(p.right + 40, p.top - 40));
    EXPECT_EQ(pad.m_brightness, 100);
    EXPECT_EQ(pad.m_contrast, 100);
    pad.SendMessage(WM_LBUTTONUP, 0, Point(p.right + 40, p.top - 40));
    // Non-zero values first, so that the reset is visible. The right click at (1, 1) falls outside
    // the square, which begins at (55, 5).
    pad.SetValues(40, 40, FALSE);
    pad.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, Point(1, 1));
    EXPECT_EQ(pad.m_brightness, 0);
    EXPECT_EQ(pad.m_contrast, 0);
}

TEST_F(PadTest, PaintsTheGradientAndTheCrossHair)
{
    qm::test::TempFolder dir;
    // Zero for both puts the cross-hair in the middle of the pad, away from the corners sampled
    // below.
    pad.SetValues(0, 0, FALSE);
    const std::string path = (dir / "pad.png").string();
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&pad, path));
    const QImage image(QString::fromStdString(path));
    const CRect p = pad.GetPadRect();
    // Black bottom left, white top right, the cross-hair's inner stroke white in the middle.
    EXPECT_LT(qGray(image.pixel(p.left + 1, p.bottom - 2)), 20);
    EXPECT_GT(qGray(image.pixel(p.right - 2, p.top + 1)), 235);
    // The pad's own mapping gives the crossing point. Sampling 5 pixels to its left avoids the
    // vertical stroke and meets just the horizontal one.
    const int x = pad.XOfContrast(0);
    const int y = pad.YOfBrightness(0);
    EXPECT_EQ(image.pixel(x - 5, y), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(x - 5, y - 1), qRgb(0, 0, 128));  // the wide stroke, 0x800000 is blue
    // The picture is kept only when this environment variable names a folder; otherwise the file
    // goes to the temporary one.
    if (const char* docs = std::getenv("QM_CONTROLS_DOC_DIR"))
        image.save(QString::fromUtf8(docs) + "/bc-pad.png");
}

class MaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        owner = std::make_unique<Owner>();
    }
    void TearDown() override
    {
        mask.DestroyWindow();
        owner.reset();
    }
    // Called by each test rather than by SetUp. It returns void because ASSERT_TRUE needs that,
    // and a failure leaves only this function.
    void Make()
    {
        ASSERT_TRUE(mask.Create(0, 0, 460, 30, owner.get(), 7, WS_CHILD | WS_VISIBLE, 0, 31));
        mask.SetNotify(owner.get(), kChanged);
    }
    std::unique_ptr<Owner> owner;
    COCTRLPMaskOperation mask;
};

TEST_F(MaskTest, OffersTenSquareSizesAndTheFactorRange)
{
    Make();
    CComboBox* box = mask.GetMaskSizeBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetCount(), 10);
    CString text;
    box->GetLBText(0, text);
    EXPECT_EQ(text, "3x3");
    box->GetLBText(9, text);
    EXPECT_EQ(text, "21x21");
    // The width is in the high word and the height in the low word. The sizes grow by two from 3,
    // so entry 2 is 7x7 and entry 9 is 3 + 2 * 9 = 21.
    EXPECT_EQ(box->GetItemData(2), DWORD_PTR((7u << 16) | 7u));
    int w = 0, h = 0;
    // The fallback of 1 by 1 differs from every size in the list, so 3 by 3 must come from the
    // selection. The flag pointer may be null.
    mask.GetMaskSize(&w, &h, 1, 1, nullptr);
    EXPECT_EQ(CSize(w, h), CSize(3, 3));
    // The fallback -1 likewise shows that 50 was read from the slider.
    EXPECT_EQ(mask.GetFactor(-1), 50);
    EXPECT_EQ(mask.GetTickFrequency(), 5);
    mask.SetFactorRange(0, 10);
    EXPECT_EQ(mask.GetTickFrequency(), 1);
    // A size not in the list selects the first entry.
    mask.SetMaskSize(9, 9);
    EXPECT_EQ(box->GetCurSel(), 3);
    mask.SetMaskSize(4, 6);
    EXPECT_EQ(box->GetCurSel(), 0);
}

TEST_F(MaskTest, TheEditableStyleParsesTypedSizes)
{
    Make();
    mask.SetMaskSize(5, 5);
    mask.SetMaskSizeEditable(TRUE);
    CComboBox* box = mask.GetMaskSizeBox();
    ASSERT_NE(box, nullptr);
    CString shown;
    box->GetWindowText(shown);
    EXPECT_EQ(shown, "5x5");
    // Text without numbers gives the fallback 2 by 4 and sets the flag. Spaces around the x are
    // accepted, and a typed zero is returned as it stands.
    const struct {
        const char* text;
        CSize size;
        BOOL defaulted;
    } cases[] = {{"7x5", CSize(7, 5), FALSE}, {"", CSize(2, 4), TRUE}, {"seven", CSize(2, 4), TRUE},
                 {"9 x 0", CSize(9, 0), FALSE}};
    for (const auto& c : cases) {
        box->SetWindowText(c.text);
        // Neither TRUE nor FALSE, so a flag left unwritten fails the comparison.
        BOOL defaulted = -1;
        int w = 0, h = 0;
        mask.GetMaskSize(&w, &h, 2, 4, &defaulted);
        EXPECT_EQ(CSize(w, h), c.size) << c.text;
        EXPECT_EQ(defaulted, c.defaulted) << c.text;
    }
}

TEST_F(MaskTest, SliderMovesPostWithTheControlsHandle)
{
    Make();
    auto* slider = qobject_cast<QAbstractSlider*>(mask.GetFactorSlider()->GetWidget());
    ASSERT_NE(slider, nullptr);
    // Moves the slider by a page step as a user would, so the control's own change handling runs.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    Settle();
    ASSERT_FALSE(owner->received.empty());
    EXPECT_EQ(owner->received.back().second, reinterpret_cast<LPARAM>(mask.GetSafeHwnd()));
    EXPECT_EQ(owner->received.back().first, 0u);
    CString value;
    mask.GetFactorValueLabel()->GetText(value);
    CString expected;
    // The label must show the same number that GetFactor returns, so the two are compared as text.
    expected.Format("%d", mask.GetFactor(0));
    EXPECT_EQ(value, expected);
    EXPECT_GT(mask.GetFactor(0), 50);
    // Without a message nothing is posted.
    owner->received.clear();
    // The owner stays set and only the message becomes 0, which is enough to turn notifications
    // off.
    mask.SetNotify(owner.get(), 0);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    Settle();
    EXPECT_TRUE(owner->received.empty());
}

}  // namespace bc_adjust_and_mask_operation_test

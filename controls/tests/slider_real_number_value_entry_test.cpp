/*
 * Exercises a slider entry that shows decimal numbers but keeps its position as a whole number of
 * hundredths. The fixture creates the entry in an owner window that records messages, types into
 * the value box with key events and compares the position, the value and the texts. Notices to the
 * owner pass through the event loop, so events are processed before they are counted. A separate
 * test at the end draws three entries in one window and saves the picture.
 */
#include "controls/slider_real_number_value_entry.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "controls/color_static.h"
#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"

namespace slider_real_number_value_entry_test {

constexpr UINT kChanged = WM_USER + 9;

class RealNumberEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 100), nullptr, 0));
    }
    void TearDown() override { owner.DestroyWindow(); }
    // The parts argument is a bit mask. The default of 15 includes the value box and the range
    // text, which EditText and RangeText use through pointers, so a test that leaves those parts
    // out must not call these helpers.
    void Create(UINT parts = 15)
    {
        entry.SetNotify(&owner, kChanged);
        ASSERT_TRUE(entry.Create(0, 0, 450, 40, &owner, 9, WS_CHILD | WS_VISIBLE, 0, parts));
    }
    void Type(CWnd& window, const char* text)
    {
        for (const char* p = text; *p; ++p) {
            // Anything other than a digit or a point is sent with the key code of A; the character
            // itself travels in the event's text.
            const int key = *p >= '0' && *p <= '9' ? Qt::Key_0 + (*p - '0') : *p == '.' ? Qt::Key_Period : Qt::Key_A;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(*p)));
            QCoreApplication::sendEvent(window.GetWidget(), &press);
        }
    }
    CString EditText()
    {
        CString text;
        entry.valueEdit->GetWindowText(text);
        return text;
    }
    CString RangeText()
    {
        CString text;
        entry.rangeStatic->GetText(text);
        return text;
    }
    qm::test::RecordingOwner owner;
    COCTRLPSliderRealNumberValueEntry entry;
};

TEST_F(RealNumberEntryTest, StartsAtFiftyOfTheDefaultRange)
{
    Create();
    // The position is in hundredths, so 5000 stands for 50.00. It is not the middle of the default
    // range, which would be 0.
    EXPECT_EQ(entry.GetPosition(), 5000);
    EXPECT_DOUBLE_EQ(entry.GetValue(), 50.0);
    EXPECT_EQ(EditText(), CString("50.00"));
    EXPECT_EQ(RangeText(), CString("-100 to 100"));
    EXPECT_EQ(entry.GetClassName(), CString("OCTRLPSliderRealNumberValueEntry"));
}

TEST_F(RealNumberEntryTest, RangesReadAsWholeNumbersWhereTheyAre)
{
    Create();
    struct Case {
        double low, high;
        int minimum, maximum;
        const char* text;
    } cases[] = {
        {0.001, 10, 0, 1000, "0 to 10"},
        {0.5, 2.25, 50, 225, "0.50 to 2.25"},
        {-1.5, 3, -150, 300, "-1.50 to 3"},
        {1, 100, 100, 10000, "1 to 100"},
    };
    for (const Case& c : cases) {
        entry.SetRange(c.low, c.high);
        // The ends are rounded to hundredths: 0.001 becomes 0.1 and then 0, while 2.25 becomes
        // 225. The text is made from the rounded end, so the first case reads "0", and an end that
        // is not whole gets two decimals.
        EXPECT_EQ(entry.minimum, c.minimum);
        EXPECT_EQ(entry.maximum, c.maximum);
        EXPECT_EQ(RangeText(), CString(c.text));
    }
}

TEST_F(RealNumberEntryTest, TypedNumbersBecomeRoundedHundredths)
{
    Create();
    entry.SetRange(0.001, 10);
    struct Case {
        const char* typed;
        int position;
    } cases[] = {{"1.257", 126}, {"0.704", 70}, {"25", 1000}, {"3", 300}, {"abc", 0}};
    for (const Case& c : cases) {
        entry.valueEdit->SetWindowText("");
        entry.valueEdit->SetFocus();
        Type(*entry.valueEdit, c.typed);
        EXPECT_EQ(EditText(), CString(c.typed));
        // 1.257 is 125.7 hundredths and rounds to 126; 25 would be 2500 and is held at the maximum
        // of 1000; text that is no number counts as 0. The box keeps what was typed in each case.
        EXPECT_EQ(entry.GetPosition(), c.position) << c.typed;
    }
    entry.valueEdit->SetWindowText("");
    Type(*entry.valueEdit, "1.257");
    // Setting the value the entry already has still rewrites the box, from the typed 1.257 to the
    // stored 126 hundredths.
    entry.SetValue(entry.GetValue());  // the owner refreshes the box
    EXPECT_EQ(EditText(), CString("1.26"));
    QCoreApplication::processEvents();
    size_t notices = 0;
    for (const auto& r : owner.received)
        notices += r.message == kChanged && r.lParam == reinterpret_cast<LPARAM>(entry.GetSafeHwnd()) ? 1 : 0;
    // Only a lower bound is checked, since one typed number can cause several notices, one for
    // each change of the text.
    EXPECT_GE(notices, 5u);
}

TEST_F(RealNumberEntryTest, WithoutAValueBoxTheSliderKeepsTheValue)
{
    Create(COCTRLPSliderValueEntry::kLabel | COCTRLPSliderValueEntry::kSlider);
    // With no box to hold the number, the position has to be read from the slider.
    EXPECT_FALSE(entry.valueEdit);
    entry.SetRange(0.001, 10);
    entry.SetValue(0.7);
    EXPECT_EQ(entry.GetPosition(), 70);
    EXPECT_DOUBLE_EQ(entry.GetValue(), 0.7);
    // Zero is accepted although the range was given as starting at 0.001, because that end was
    // rounded to 0.
    entry.SetValue(0.0);
    EXPECT_DOUBLE_EQ(entry.GetValue(), 0.0);
}

}  // namespace slider_real_number_value_entry_test

#include <QImage>

#include "platform/ui/ui_application.h"

namespace slider_real_number_value_entry_test {

// The three real-number entries of the intraoral filter's options as they
// stand, kept as a picture for review.
TEST(RealNumberEntryScreenshot, ThreeEntries)
{
    qm::platform::ui::EnsureApplication();
    qm::test::RecordingOwner window;
    ASSERT_TRUE(window.CreateEx(0, "", "Real numbers", WS_POPUP | WS_VISIBLE, CRect(0, 0, 520, 140), nullptr, 0));
    COCTRLPSliderRealNumberValueEntry factor, gamma, preprocessing;
    const struct {
        COCTRLPSliderRealNumberValueEntry* entry;
        const char* label;
        double value;
    } entries[] = {{&factor, "Histogram Factor", 1.25}, {&gamma, "Gamma", 1.0}, {&preprocessing, "Pre-processing Gamma", 0.7}};
    int top = 10;
    for (const auto& e : entries) {
        e.entry->SetLabel(e.label);
        ASSERT_TRUE(e.entry->Create(10, top, 510, top + 36, &window, 20, WS_CHILD | WS_VISIBLE, 0, 15));
        // The range is set before the value, so that the value is held to the final limits.
        e.entry->SetRange(0.001, 10);
        e.entry->SetValue(e.value);
        // Each entry is 36 high with a gap of 6. The three start at 10, 52 and 94, and the last
        // ends at 130, inside the window's 140.
        top += 42;
    }
    CString text;
    gamma.valueEdit->GetWindowText(text);
    EXPECT_EQ(text, CString("1.00"));
    const std::string path = qm::test::ScreenshotPath("real-number-value-entry.png");
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&window, path));
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    window.DestroyWindow();
}

}  // namespace slider_real_number_value_entry_test

// The slider: a window of the library's class "KoSlider" made by class name
// through the UI layer, its children the layer's trackbar, edit box and
// static caption; driven by its messages, by real key presses and clicks on
// the trackbar, and drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Ko/Controls.h"
#include "Ko/Error.h"
#include "Ko/PropertySet.h"
#include "Ko/String.h"
#include "Ko/Variant.h"
#include "graphics_window_classes.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_list.h"
#include "platform/ui/window_long.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"

namespace slider_test {

// The slider's parent. It keeps the value and the control id of the change notifications in the
// order they arrive, so a test can check the latest one or, after clearing, that none came.
class Host : public CWnd {
public:
    std::vector<float> changes;
    std::vector<UINT_PTR> ids;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The code has to be checked first: only for SLN_CHANGED does lParam point at the larger
        // NMSLIDER record that the cast below reads.
        if (header->code == Ko::SLN_CHANGED) {
            changes.push_back(reinterpret_cast<const Ko::NMSLIDER*>(lParam)->value);
            ids.push_back(wParam);
        }
        *result = 0;
        // TRUE marks the notification as handled, whatever its code.
        return TRUE;
    }
};

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The class must be registered before Make can create a window by its name. This runs
        // before each test, so registering again in the same process has to answer S_OK too.
        ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);
        ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 360, 60), nullptr, 0));
    }
    // For a child window the menu argument carries the control id, here 41, which comes back in
    // the notifications. The trackbar and edit pointers are borrowed from the slider and end with
    // its window.
    void Make(DWORD style = 0, const char* caption = "Opacity")
    {
        slider = CreateWindowEx(0, "KoSlider", caption, WS_CHILD | WS_VISIBLE | style, 0, 0, 340, 30,
                                host.GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR{41}), nullptr, nullptr);
        ASSERT_NE(slider, nullptr);
        QWidget* widget = CWnd::FromHandle(slider)->GetWidget();
        track = widget->findChild<QSlider*>();
        edit = widget->findChild<QLineEdit*>();
        ASSERT_NE(track, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    // The mask says which of the three numbers count; the others are ignored. The message answers
    // 1 even for a record whose version makes the slider ignore it, so the tests check the effect
    // and not the answer.
    void Set(UINT mask, float minimum, float maximum, float value, int version = 1)
    {
        Ko::SliderValues values{version, mask, minimum, maximum, value};
        EXPECT_EQ(SendMessage(slider, Ko::SLM_SETVALUES, 0, reinterpret_cast<LPARAM>(&values)), 1);
    }
    float Get()
    {
        // The value starts at -99, outside the ranges used here, so a record that was not filled
        // in shows up.
        Ko::SliderValues values{1, Ko::SLVF_VALUE, 0, 0, -99.0f};
        EXPECT_EQ(SendMessage(slider, Ko::SLM_GETVALUES, 0, reinterpret_cast<LPARAM>(&values)), 1);
        return values.value;
    }
    // Integer mode, 10 .. 20 in steps of 3.
    void StepsOfThree()
    {
        // The first argument, 0 decimals, selects integer mode, and the second is the step. The
        // range then gives (20 - 10) / 3 = 3 whole steps, so the trackbar runs from 0 to 3.
        SendMessage(slider, Ko::SLM_SETDECIMALS, 0, 3);
        Set(Ko::SLVF_MINIMUM | Ko::SLVF_MAXIMUM, 10, 20, 0);
    }
    // Sends the key to the trackbar itself and then lets posted events run, so their effects are
    // visible to the checks that follow.
    void Key(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(track, &press);
        QCoreApplication::sendEvent(track, &release);
        QCoreApplication::processEvents();
    }
    std::string Text() const { return edit->text().toStdString(); }

    Host host;
    HWND slider = nullptr;
    QSlider* track = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(SliderTest, StartsInIntegerModeFromZeroToAHundred)
{
    Make();
    EXPECT_EQ(track->minimum(), 0);
    EXPECT_EQ(track->maximum(), 100);
    EXPECT_EQ(track->value(), 0);
    EXPECT_EQ(track->pageStep(), 10);
    EXPECT_EQ(Text(), "0");
    // Starts from -1 in the three numbers, so the defaults read below must have been written by
    // the slider.
    Ko::SliderValues values{1, Ko::SLVF_MINIMUM | Ko::SLVF_MAXIMUM | Ko::SLVF_VALUE, -1, -1, -1};
    SendMessage(slider, Ko::SLM_GETVALUES, 0, reinterpret_cast<LPARAM>(&values));
    EXPECT_EQ(values.minimum, 0.0f);
    EXPECT_EQ(values.maximum, 100.0f);
    EXPECT_EQ(values.value, 0.0f);
    ASSERT_NE(CWnd::FromHandle(slider)->GetWidget()->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(CWnd::FromHandle(slider)->GetWidget()->findChild<QLabel*>()->text().toStdString(), "Opacity");
}

TEST_F(SliderTest, IntegerModeStepsFromTheMinimumAndClampsToTheRange)
{
    Make();
    StepsOfThree();
    EXPECT_EQ(track->minimum(), 0);
    EXPECT_EQ(track->maximum(), 3);
    // The position is the number of whole steps from the minimum: (16 - 10) / 3 = 2, and back
    // again 10 + 2 * 3 = 16.
    Set(Ko::SLVF_VALUE, 0, 0, 16);
    EXPECT_EQ(track->value(), 2);
    EXPECT_EQ(Text(), "16");
    EXPECT_EQ(Get(), 16.0f);
    // 25 is clamped to 20, which is 3 whole steps, so the value becomes 10 + 3 * 3 = 19. The
    // maximum itself cannot be reached when the step does not divide the range.
    Set(Ko::SLVF_VALUE, 0, 0, 25);
    EXPECT_EQ(track->value(), 3);
    EXPECT_EQ(Text(), "19");
    // 4 lies below the range and is clamped to the minimum of 10, position 0.
    Set(Ko::SLVF_VALUE, 0, 0, 4);
    EXPECT_EQ(track->value(), 0);
    EXPECT_EQ(Text(), "10");
}

TEST_F(SliderTest, DecimalModeScalesThePositionsAndTruncates)
{
    Make();
    // With two decimals a position is a hundredth, so the range 0 to 1 becomes 0 to 100 on the
    // trackbar.
    SendMessage(slider, Ko::SLM_SETDECIMALS, 2, 0);
    Set(Ko::SLVF_MINIMUM | Ko::SLVF_MAXIMUM, 0, 1, 0);
    EXPECT_EQ(track->minimum(), 0);
    EXPECT_EQ(track->maximum(), 100);
    // 0.555 * 100 is 55.5 and is cut to 55, not rounded to 56. The edit box and the value read
    // back follow the position, so the lost part does not return.
    Set(Ko::SLVF_VALUE, 0, 0, 0.555f);
    EXPECT_EQ(track->value(), 55);
    EXPECT_EQ(Text(), "0.55");
    EXPECT_FLOAT_EQ(Get(), 0.55f);
    Set(Ko::SLVF_VALUE, 0, 0, -3);
    EXPECT_EQ(track->value(), 0);
    EXPECT_EQ(Text(), "0.00");
    // A negative count of decimals means one.
    SendMessage(slider, Ko::SLM_SETDECIMALS, static_cast<WPARAM>(-4), 0);
    // The range 0 to 1 is kept when the decimals change, and the positions are rescaled at once: 1
    // * 10 = 10.
    EXPECT_EQ(track->maximum(), 10);
    // 0.55 * 10 is 5.5, cut to position 5 and shown as 0.5.
    Set(Ko::SLVF_VALUE, 0, 0, 0.55f);
    EXPECT_EQ(track->value(), 5);
    EXPECT_EQ(Text(), "0.5");
    // Back to integer mode: a step of 0 is 1.
    SendMessage(slider, Ko::SLM_SETDECIMALS, 0, 0);
    Set(Ko::SLVF_MINIMUM | Ko::SLVF_MAXIMUM | Ko::SLVF_VALUE, 0, 100, 42);
    EXPECT_EQ(track->maximum(), 100);
    EXPECT_EQ(track->value(), 42);
    EXPECT_EQ(Text(), "42");
}

TEST_F(SliderTest, RecordsOfVersionZeroAreIgnored)
{
    Make();
    Set(Ko::SLVF_VALUE, 0, 0, 50);
    // The last argument is the version. The message is still answered, but the value stays at 50.
    Set(Ko::SLVF_VALUE, 0, 0, 70, 0);
    EXPECT_EQ(track->value(), 50);
    Ko::SliderValues values{0, Ko::SLVF_VALUE, 0, 0, -1};
    SendMessage(slider, Ko::SLM_GETVALUES, 0, reinterpret_cast<LPARAM>(&values));
    // Reading with version 0 leaves the caller's record as it was.
    EXPECT_EQ(values.value, -1.0f);
}

TEST_F(SliderTest, KeysAndClicksOnTheTrackbarNotifyTheParentAndTheWheelDoesNot)
{
    Make();
    StepsOfThree();
    track->setFocus();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    ASSERT_FALSE(host.changes.empty());
    // The slider starts at 10, and two steps of 3 make 16. Only the last notification is compared,
    // so a key press may cause more than one.
    EXPECT_EQ(host.changes.back(), 16.0f);
    EXPECT_EQ(host.ids.back(), 41u);
    EXPECT_EQ(Text(), "16");
    // A click at the right end of the groove pages to the maximum.
    host.changes.clear();
    // The mouse helper needs the layer's window, not the Qt widget. The slider's child windows are
    // walked until one is found whose widget is the trackbar.
    CWnd* trackbar = nullptr;
    for (HWND child = GetWindow(slider, GW_CHILD); child && !trackbar; child = GetWindow(child, GW_HWNDNEXT))
        if (CWnd::FromHandle(child)->GetWidget() == track)
            trackbar = CWnd::FromHandle(child);
    ASSERT_NE(trackbar, nullptr);
    CRect client;
    trackbar->GetClientRect(&client);
    qm::test::Click(*trackbar, CPoint(client.right - 2, client.Height() / 2));
    QCoreApplication::processEvents();
    ASSERT_FALSE(host.changes.empty());
    // From position 2 the click reaches the last position, 3, which is 10 + 3 * 3 = 19.
    EXPECT_EQ(host.changes.back(), 19.0f);
    EXPECT_EQ(Text(), "19");
    // The wheel leaves it where it is.
    host.changes.clear();
    // A delta of -120 is one notch of an ordinary wheel. Neither the position nor the parent may
    // notice it.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(track, &wheel);
    QCoreApplication::processEvents();
    EXPECT_EQ(track->value(), 3);
    EXPECT_TRUE(host.changes.empty());
    // Answering 1 tells the system that the background needs no further erasing.
    EXPECT_EQ(SendMessage(trackbar->GetSafeHwnd(), WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(SliderTest, TakesTheValueOfAPropertyAndZeroForNone)
{
    Make();
    StepsOfThree();
    Ko::PropertySet set;
    KoString header{};
    KoString* name = nullptr;
    // The string refers to the literal and uses the local header, so both must outlive it. The
    // length does not count the terminator.
    Ko_CreateStringReference("Opacity", 7, &header, &name);
    Ko::IProperty* property = nullptr;
    ASSERT_EQ(set->AddNew(name, Ko::VariantTypeString, &property), S_OK);
    KoString valueHeader{};
    KoString* text = nullptr;
    Ko_CreateStringReference("17.5", 4, &valueHeader, &text);
    Ko::Variant value;
    Ko_InitVariantFromString(&value, text);
    ASSERT_EQ(property->SetValue(&value), S_OK);
    // The property holds text, which is turned into a number: (17.5 - 10) / 3 = 2.5, cut to
    // position 2 and so shown as 16.
    EXPECT_EQ(SendMessage(slider, Ko::KM_SETFROMPROPERTY, reinterpret_cast<WPARAM>(property), 0), 1);
    EXPECT_EQ(track->value(), 2);
    EXPECT_EQ(Text(), "16");
    // AddNew handed out a reference of its own, which is given back once the slider has read the
    // value.
    property->Release();
    // A null property is still answered with 1. It leaves E_POINTER as the library's error and
    // counts as the value 0, which the range clamps to 10.
    EXPECT_EQ(SendMessage(slider, Ko::KM_SETFROMPROPERTY, 0, 0), 1);
    EXPECT_EQ(Ko::Error()->GetCode(), E_POINTER);
    EXPECT_EQ(Text(), "10");
}

TEST_F(SliderTest, TheCaptionFollowsTheTextAndTheStyle)
{
    Make(Ko::SLS_NOCAPTION | Ko::SLS_READONLY);
    QWidget* widget = CWnd::FromHandle(slider)->GetWidget();
    EXPECT_EQ(widget->findChild<QLabel*>(), nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    // Taking the style away creates the caption label right away, within this call.
    SetWindowLongPtr(slider, GWL_STYLE, GetWindowLongPtr(slider, GWL_STYLE) & ~LONG_PTR{Ko::SLS_NOCAPTION});
    ASSERT_NE(widget->findChild<QLabel*>(), nullptr);
    // The text goes both to the caption label and to the slider's own window text, which is read
    // back below.
    SendMessage(slider, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Level"));
    EXPECT_EQ(widget->findChild<QLabel*>()->text().toStdString(), "Level");
    CString own;
    CWnd::FromHandle(slider)->GetWindowText(own);
    EXPECT_EQ(std::string(own), "Level");
    // Setting the style sends WM_STYLECHANGED.
    SetWindowLongPtr(slider, GWL_STYLE, GetWindowLongPtr(slider, GWL_STYLE) | LONG_PTR{Ko::SLS_NOCAPTION});
    // The label is removed by a deferred delete. No event loop is running here, so the pending
    // deletion has to be delivered by hand before the label is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(widget->findChild<QLabel*>(), nullptr);
}

TEST_F(SliderTest, LaysOutCaptionTrackbarAndEditAndGoesWithItsWindow)
{
    Make();
    LOGFONT description{};
    // A negative height asks for the character height in pixels. The font stays in scope until the
    // slider has been destroyed at the end of the test.
    description.lfHeight = -12;
    std::strcpy(description.lfFaceName, "DejaVu Sans");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&description));
    SendMessage(slider, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), TRUE);
    Set(Ko::SLVF_VALUE, 0, 0, 60);
    QWidget* widget = CWnd::FromHandle(slider)->GetWidget();
    QLabel* caption = widget->findChild<QLabel*>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->geometry().left(), 0);
    EXPECT_EQ(caption->geometry().top(), 3);
    EXPECT_EQ(track->geometry().left(), caption->geometry().right() + 1);
    // The edit box keeps 50 pixels at the right of the 340 wide slider, and the trackbar fills
    // what the caption leaves up to 290. QRect::right() is the last pixel inside, hence the + 1.
    EXPECT_EQ(track->geometry().right() + 1, 340 - 50);
    EXPECT_EQ(edit->geometry().left(), 290);
    EXPECT_EQ(edit->geometry().width(), 50);
    qm::test::TempFolder temp("ko-slider-shot");
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    const std::string path = (docs && *docs ? std::string(docs) : temp.path().string()) + "/kolib-slider.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(slider), path));
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    // The caption, trackbar and edit box go with the slider, so their pointers must not be used
    // after this.
    EXPECT_TRUE(DestroyWindow(slider));
    EXPECT_FALSE(IsWindow(slider));
}

}  // namespace slider_test

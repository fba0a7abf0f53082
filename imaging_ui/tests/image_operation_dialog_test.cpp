// The image operation dialog: the image pair, OK and Cancel with and without
// ownership of the image, Esc during OK's operation, the countdown that a
// change between ticks restarts, the progress shown in the status line and
// a further parameter dialog run through OIPRunImageOperationDialog.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <cstdlib>
#include <memory>
#include <string>

#include "imaging/convolution.h"
#include "imaging/image_pair.h"
#include "imaging/kernel.h"
#include "imaging_ui/mask_parameter_dialogs.h"
#include "imaging_ui/operation_dialogs.h"
#include "operation_dialog_support.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/status_progress_ctrl.h"
#include "utility_ui/status_window_display.h"

namespace image_operation_dialog_test {

using namespace oip_dialog_test;

// A picture that notes its own deletion.
class TrackedImage : public COIPImage {
public:
    // The flag is written from the destructor, so it must outlive the picture; the tests declare
    // it first for that reason.
    explicit TrackedImage(bool* deleted) : m_deleted(deleted) {}
    ~TrackedImage() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// Turns the 8 bit fixture into a 24 bit picture that has no gray pixel: a value of 100 becomes red
// 155, green 50, blue 100. The level adjustment case relies on this, since it expects colour to be
// refused.
std::unique_ptr<TrackedImage> TrackedFixture(bool* deleted)
{
    auto image = std::make_unique<TrackedImage>(deleted);
    auto source = Fixture(8, 120, 90);
    EXPECT_TRUE(image->Create("tracked", 120, 90, 96, 96, 24));
    for (DWORD y = 0; y < 90; ++y)
        for (DWORD x = 0; x < 120; ++x) {
            BYTE v = 0;
            source->GetPixelIndex(x, y, &v);
            image->SetPixelColorref(x, y, RGB(255 - v, v / 2, v));
        }
    return image;
}

// Computes the expected picture straight from the kernel, without any dialog, so that results can
// be compared byte for byte.
std::unique_ptr<COIPImage> Sharpened(const COIPImage* image, uint32_t size, uint32_t factor)
{
    COIPKernel kernel;
    kernel.SetSharpen(size, size, factor);
    return std::unique_ptr<COIPImage>(OIPConvolve(image, &kernel, nullptr));
}

// Sharpen that counts its previews, notes what the host shows meanwhile,
// and can run the host's countdown out while its own Apply runs, as ticks
// handed out by the operation's Esc test would.
class CountingSharpen : public COIPImageOperationParameterDialog_SHARPEN {
public:
    int previews = 0;
    int previewsDuringApply = 0;
    // Starts at a value the test never sends, so an undelivered colour cannot pass for a delivered
    // one.
    LPARAM pickedColour = -2;
    bool expireCountdownDuringApply = false;
    std::string statusCaption;
    bool barInStatusLine = false;

    // The status line has to be sampled here, while the computation is under way, because the test
    // can only look at it afterwards. If several levels are shown, the last one is recorded.
    COIPImage* Preview(const COIPImage* image, OSPPositionCallback progress) override
    {
        if (m_applying)
            ++previewsDuringApply;
        else
            ++previews;
        COSPStatusGenericWndStatusDisplayManager& display = COSPStatusGenericWndStatusDisplayManager::Global();
        for (UINT level = 0; level < OSP_STATUS_LEVEL_COUNT; ++level)
            if (display.IsLevelShown(level)) {
                statusCaption = display.GetLevelDisplay(level)->caption;
                const COSPGSWSDMProgressCtrl* bar = display.GetLevelDisplay(level)->bar;
                // Checks the parent window of the bar, which tells a bar placed in the dialog's
                // own status line from one in the caller's status window.
                barInStatusLine = bar && owner && bar->GetParent() == &owner->GetStatusLine();
            }
        return COIPImageOperationParameterDialog_SHARPEN::Preview(image, progress);
    }
    BOOL Apply(COIPImagePair* source, COIPImagePair* result, OSPPositionCallback progress) override
    {
        // A restart sets the count to 2, so two timer messages run it out. They are sent
        // synchronously, which places the expiry inside OK's operation whatever the real timer
        // does.
        if (expireCountdownDuringApply && owner) {
            owner->RestartPreviewCountdown();
            const UINT_PTR timer = owner->GetPreviewTimer().GetTimerID();
            owner->SendMessage(WM_TIMER, timer, 0);
            owner->SendMessage(WM_TIMER, timer, 0);
        }
        // While the flag is set, a preview started from a message handled during the computation
        // lands in previewsDuringApply. The qualified call below bypasses the override, so the
        // whole-image run itself is not counted.
        m_applying = true;
        // The whole-image run goes through Preview; only calls from outside count.
        COIPImage* whole = COIPImageOperationParameterDialog_SHARPEN::Preview(source->image, progress);
        m_applying = false;
        // The result is emptied before the new picture is stored, so nothing of an earlier run
        // stays beside it. A null picture is reported as failure through the return value.
        result->Reset();
        result->image = whole;
        return whole != nullptr;
    }

protected:
    // Notes the colour and still passes the message on, so the base dialog behaves as usual.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == OIP_MSG_COLOR_PICKED)
            pickedColour = lParam;
        return COIPImageOperationParameterDialog_SHARPEN::OnWndMsg(message, wParam, lParam, result);
    }

private:
    bool m_applying = false;
};

class ImageOperationDialogTest : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(ImageOperationDialogTest, ThePairMakesAndKeepsItsDisplayImage)
{
    // An empty pair answers every query with false, null or zero.
    COIPImagePair empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.EnsureImage());
    EXPECT_EQ(empty.MakeDisplayImage(), nullptr);
    EXPECT_EQ(empty.GetMaxValue(), 0u);

    COIPImagePair eight;
    // The pair holds a plain pointer, so the unique_ptr has to let go of the picture here.
    eight.image = Fixture(8, 20, 10).release();
    EXPECT_EQ(eight.GetMaxValue(), 255u);
    // The display image is a separate copy that belongs to the caller, even when the pair already
    // holds an 8 bit picture.
    std::unique_ptr<COIPImage> copy(eight.MakeDisplayImage());
    EXPECT_NE(copy.get(), eight.image);
    EXPECT_TRUE(SameBytes(copy.get(), eight.image));

    COIPImagePair sixteen;
    sixteen.image16 = new COIPImage16Bit;
    // Twelve bits give a maximum of 4095. The largest sample written below is 127 * 31 = 3937, so
    // the samples stay in range.
    ASSERT_TRUE(sixteen.image16->Create(16, 8, 12));
    for (DWORD i = 0; i < 16 * 8; ++i)
        sixteen.image16->GetSamples()[i] = static_cast<uint16_t>(i * 31);
    EXPECT_EQ(sixteen.GetMaxValue(), 4095u);
    EXPECT_FALSE(sixteen.IsEmpty());
    ASSERT_TRUE(sixteen.EnsureImage());
    ASSERT_NE(sixteen.image, nullptr);
    EXPECT_NE(sixteen.image16, nullptr);
    EXPECT_EQ(sixteen.image->GetBitsPerPixel(), 8u);
    EXPECT_TRUE(sixteen.image->HasGrayscalePalette());
    // The maximum still comes from the 16 bit data after an 8 bit picture has been made beside it;
    // otherwise it would drop to 255.
    EXPECT_EQ(sixteen.GetMaxValue(), 4095u);
    // A second call must keep the existing picture, as a new one would leave holders of the old
    // pointer with a stale address.
    COIPImage* kept = sixteen.image;
    EXPECT_TRUE(sixteen.EnsureImage());
    EXPECT_EQ(sixteen.image, kept);
    sixteen.Reset();
    EXPECT_TRUE(sixteen.IsEmpty());
}

TEST_F(ImageOperationDialogTest, OkReturnsTheWholeImageResultAndCancelLeavesTheCallersImageAlone)
{
    auto image = Fixture(24, 200, 150);
    std::unique_ptr<COIPImage> before(image->Clone(TRUE));
    // The first lambda opens the dialog and the second acts on it while it is open. The 0 after
    // the image leaves ownership with the caller, which is why the picture can still be compared
    // afterwards.
    std::unique_ptr<COIPImage> result(RunWith(
        [&] { return OIPRunSharpenDialog(nullptr, image.get(), 0, 0, -1, 0, -1); },
        [](COIPImageOperationDialog& dialog) { PressButton(dialog, IDOK); }));
    ASSERT_NE(result, nullptr);
    // Nothing was changed in the dialog, so the expected values are its starting ones, size 3 and
    // factor 50.
    EXPECT_TRUE(SameBytes(result.get(), Sharpened(image.get(), 3, 50).get()));
    EXPECT_TRUE(SameBytes(image.get(), before.get()));

    // The close box must end the dialog just as Cancel does: no result and an untouched image.
    for (bool closeBox : {false, true}) {
        COIPImage* cancelled = RunWith([&] { return OIPRunSmoothDialog(nullptr, image.get(), 0, 0, -1, 0, -1); },
                                       [closeBox](COIPImageOperationDialog& dialog) {
                                           if (closeBox)
                                               dialog.SendMessage(WM_CLOSE, 0, 0);
                                           else
                                               PressButton(dialog, IDCANCEL);
                                       });
        EXPECT_EQ(cancelled, nullptr);
        EXPECT_TRUE(SameBytes(image.get(), before.get()));
    }
}

TEST_F(ImageOperationDialogTest, TakingOwnershipDeletesTheImageOnEveryWayOut)
{
    const struct {
        const char* name;
        UINT button;  // 0: the entry point shows nothing
        bool level;
        bool nullDialog;
    } cases[] = {{"ok", IDOK, false, false},
                 {"cancel", IDCANCEL, false, false},
                 {"level adjustment refusing colour", 0, true, false},
                 {"no parameter dialog", 0, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool deleted = false;
        auto image = TrackedFixture(&deleted);
        // Ownership moves to the entry point through the 1 passed after the image, so the test
        // must not keep a unique_ptr to it. From here on the pointer serves only for comparison.
        COIPImage* handedIn = image.release();
        std::unique_ptr<COIPImage> result;
        if (c.level) {
            result.reset(OIPRunLevelAdjustmentDialog(nullptr, handedIn, 1, 0, -1, 0, -1));
        } else if (c.nullDialog) {
            result.reset(OIPRunImageOperationDialog(nullptr, nullptr, handedIn, 1, 0, -1, 0, -1, nullptr));
        } else {
            result.reset(RunWith([&] { return OIPRunSharpenDialog(nullptr, handedIn, 1, 0, -1, 0, -1); },
                                 [&](COIPImageOperationDialog& dialog) {
                                     // The dialog works on the very picture handed in and not on a
                                     // copy.
                                     EXPECT_EQ(dialog.GetSource().image, handedIn);
                                     PressButton(dialog, c.button);
                                 }));
        }
        // On the OK path the result is still held at this point, so it has to be a different
        // picture from the deleted source.
        EXPECT_TRUE(deleted);
        EXPECT_EQ(result != nullptr, c.button == IDOK);
    }
    // Without ownership a null parameter dialog leaves the image to its caller.
    bool deleted = false;
    auto image = TrackedFixture(&deleted);
    EXPECT_EQ(OIPRunImageOperationDialog(nullptr, nullptr, image.get(), 0, 0, -1, 0, -1, nullptr), nullptr);
    // The reverse case: a parameter dialog but no image. It returns null even though ownership was
    // requested.
    EXPECT_EQ(OIPRunImageOperationDialog(new COIPImageOperationParameterDialog_SHARPEN, nullptr, nullptr, 1, 0, -1,
                                         0, -1, nullptr),
              nullptr);
    // The image still belongs to the unique_ptr above, so the flag may only change once this scope
    // ends.
    EXPECT_FALSE(deleted);
}

TEST_F(ImageOperationDialogTest, EscDuringOksOperationKeepsTheDialogOpenAndTicksWaitForTheOperation)
{
    auto image = Fixture(8, 300, 200);
    // The pointer is handed to the entry point and read only inside the callback, while the host
    // is open.
    auto* dialog = new CountingSharpen;
    std::unique_ptr<COIPImage> result(RunWith(
        [&] { return OIPRunImageOperationDialog(dialog, nullptr, image.get(), 0, 0, -1, 0, -1, "Esc"); },
        [&](COIPImageOperationDialog& host) {
            EXPECT_EQ(TextOf(host), CString("Sharpen - Esc"));
            // The panes' notifications of the start first (they restart the
            // countdown); a slow start may have let it run out already.
            Deliver();
            // The baseline is taken after the pending notifications are delivered, so previews
            // from the start are not counted as part of the operation.
            const int previewsBefore = dialog->previews;
            dialog->expireCountdownDuringApply = true;
            // The Esc key waits in the queue while OK's operation runs.
            QWidget* widget = host.GetWidget();
            // Posting leaves the key in the event queue until the running operation processes
            // events. Sending it would deliver it at once, before OK is pressed.
            QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
            PressButton(host, IDOK);
            EXPECT_TRUE(host.IsWindowVisible());
            EXPECT_EQ(RunningDialog(), &host);
            // The interrupted run must leave no partial result behind.
            EXPECT_TRUE(host.GetResult().IsEmpty());
            // The expired countdown recomputed once, after the operation.
            EXPECT_EQ(dialog->previewsDuringApply, 0);
            EXPECT_EQ(dialog->previews, previewsBefore + 1);
            EXPECT_NE(host.GetPreviewPane().GetDisplayImage(), nullptr);
            // A change, and OK again.
            dialog->expireCountdownDuringApply = false;
            // The new mask size makes the second run distinguishable: the final comparison uses
            // size 5, so a result from the first attempt at size 3 would not match.
            TypeIntoCombo(dialog->maskControl.GetMaskSizeBox(), "5x5");
            Deliver();
            PressButton(host, IDOK);
        }));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(SameBytes(result.get(), Sharpened(image.get(), 5, 50).get()));
}

TEST_F(ImageOperationDialogTest, ChangesBetweenTicksRestartTheCountAndThePreviewShowsItsProgressInTheStatusLine)
{
    COSPStatusGenericWndStatusDisplayManager& display = COSPStatusGenericWndStatusDisplayManager::Global();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "status host", WS_OVERLAPPED, CRect(0, 0, 200, 40), nullptr, 0));
    // The setters return the previous window and manager. Both are kept, because the display
    // objects are global and other tests would otherwise inherit this host.
    CWnd* hostBefore = display.SetStatusWindow(&host);
    COSPStatusDisplayManagerBase* managerBefore = COSPStatus::Global().SetDisplayManager(&display);

    auto image = Fixture(8, 200, 150);
    auto* dialog = new CountingSharpen;
    COIPImage* result = RunWith(
        [&] { return OIPRunImageOperationDialog(dialog, nullptr, image.get(), 0, 0, -1, 0, -1, nullptr); },
        [&](COIPImageOperationDialog& operation) {
            const int before = dialog->previews;
            CComboBox* box = dialog->maskControl.GetMaskSizeBox();
            TypeIntoCombo(box, "5x5");
            Deliver();
            // Brings the count from 2 to 1. The next change sets it back to 2, so the following
            // tick gives 1 and no preview, and only the one after that computes. Without the
            // restart, the second tick would already have done so.
            Tick(operation);
            TypeIntoCombo(box, "7x7");
            Deliver();
            EXPECT_EQ(operation.GetCountdown(), 2);
            Tick(operation);
            EXPECT_EQ(dialog->previews, before);
            Tick(operation);
            EXPECT_EQ(dialog->previews, before + 1);
            EXPECT_EQ(dialog->statusCaption, "Performing Enhancement");
            EXPECT_TRUE(dialog->barInStatusLine);
            // Zooming the source pane restarts the count as well.
            operation.GetSourcePane().SetZoom(2.0, FALSE);
            Deliver();
            EXPECT_EQ(operation.GetCountdown(), 2);
            EXPECT_TRUE(operation.GetPreviewTimer().IsRunning());
            // Copied before the ticks, since the preview covers only the part visible at this
            // zoom. The comparison below therefore sharpens this copy and not the whole image.
            std::unique_ptr<COIPImage> visible(operation.GetSourcePane().GetVisibleImage());
            Tick(operation);
            Tick(operation);
            EXPECT_EQ(dialog->previews, before + 2);
            EXPECT_TRUE(SameBytes(operation.GetPreviewPane().GetDisplayImage(), Sharpened(visible.get(), 7, 50).get()));
            PressButton(operation, IDCANCEL);
        });
    EXPECT_EQ(result, nullptr);
    // The status display is the one the caller had.
    EXPECT_EQ(display.SetStatusWindow(hostBefore), &host);
    EXPECT_EQ(COSPStatus::Global().SetDisplayManager(managerBefore), &display);
    host.DestroyWindow();
}

TEST_F(ImageOperationDialogTest, HidingThePreviewGivesTheSourcePaneTheWholeWidth)
{
    auto image = Fixture(8, 100, 80);
    RunWith([&] { return OIPRunHistogramDialog(nullptr, image.get(), 0, 0, -1, 0, -1, "picture.bmp"); },
            [&](COIPImageOperationDialog& dialog) {
                EXPECT_EQ(TextOf(dialog), CString("Histogram Display - picture.bmp"));
                CRect client, pane;
                dialog.GetClientRect(client);
                dialog.GetSourcePane().GetWindowRect(pane);
                dialog.ScreenToClient(pane);
                // With the preview hidden, the pane keeps a margin of 5 on both sides of the
                // client area.
                EXPECT_EQ(pane.left, 5);
                EXPECT_EQ(pane.right, client.right - 5);
                // Switching the mode brings the preview back while the dialog is open, and the
                // source pane shrinks to end at half the client width.
                dialog.SetPreviewMode(0, 0);
                dialog.GetSourcePane().GetWindowRect(pane);
                dialog.ScreenToClient(pane);
                EXPECT_EQ(pane.right, client.Width() / 2);
                EXPECT_TRUE(dialog.GetPreviewPane().IsWindowVisible());
                EXPECT_TRUE(dialog.GetOkButton().IsWindowVisible());
                EXPECT_EQ(TextOf(dialog.GetCancelButton()), CString("Cancel"));
                // The countdown still runs and finds no preview to show.
                dialog.RestartPreviewCountdown();
                // Two ticks run the count out. The histogram dialog supplies no preview picture,
                // so the pane has to cope with none.
                Tick(dialog);
                Tick(dialog);
                EXPECT_EQ(dialog.GetPreviewPane().GetDisplayImage(), nullptr);
                PressButton(dialog, IDOK);
            });
}

TEST_F(ImageOperationDialogTest, SourcePaneNotificationsAndKeysTypedIntoTheParameters)
{
    auto image = Fixture(8, 120, 90);
    auto* dialog = new CountingSharpen;
    RunWith([&] { return OIPRunImageOperationDialog(dialog, nullptr, image.get(), 0, 0, -1, 0, -1, nullptr); },
            [&](COIPImageOperationDialog& host) {
                // One tick lowers the count to 1 first; otherwise the restart to 2 by the next
                // notification could not be seen.
                Tick(host);
                EXPECT_EQ(host.GetCountdown(), 1);
                EXPECT_EQ(host.SendMessage(OIP_MSG_SOURCE_PANE, OIPIV_NOTIFY_VIEW_CHANGED, 0), 1);
                EXPECT_EQ(host.GetCountdown(), 2);
                // The command is forwarded to the source pane's mouse mode, and the return value 1
                // marks the notification as handled.
                EXPECT_EQ(host.SendMessage(OIP_MSG_SOURCE_PANE, OIPIV_NOTIFY_COMMAND, 2100), 1);
                EXPECT_TRUE(host.GetSourcePane().IsMouseMode(OIPIV_MODE_DROPPER));
                // The colour travels from the source pane's notification through the host to the
                // parameter dialog, which receives it as the message's lParam. Deliver comes
                // before the check so that a queued message has arrived.
                host.SendMessage(OIP_MSG_SOURCE_PANE, OIPIV_NOTIFY_COLOR_PICKED, 0x123456);
                Deliver();
                EXPECT_EQ(dialog->pickedColour, 0x123456);
                // Enter and Esc typed into the parameters close nothing.
                auto* combo = qobject_cast<QComboBox*>(dialog->maskControl.GetMaskSizeBox()->GetWidget());
                ASSERT_NE(combo, nullptr);
                combo->lineEdit()->setFocus();
                // Qt passes a key event that the line edit does not accept on to its parent
                // widgets, so these keys could reach the dialog and trigger OK or Cancel.
                for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                    QCoreApplication::sendEvent(combo->lineEdit(), &press);
                    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                    QCoreApplication::sendEvent(combo->lineEdit(), &release);
                }
                // Lets any queued close take effect before the dialog is checked for still being
                // open.
                Deliver();
                EXPECT_EQ(RunningDialog(), &host);
                EXPECT_TRUE(dialog->IsWindowVisible());
                EXPECT_TRUE(host.GetResult().IsEmpty());
                PressButton(host, IDCANCEL);
            });
}

TEST_F(ImageOperationDialogTest, TheParameterListCentresASmallDialogAndScrollsALargeOne)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "list host", WS_OVERLAPPED, CRect(0, 0, 900, 400), nullptr, 0));
    CWnd placeholder;
    // The placeholder marks where the list goes: the list looks up the child with the given id and
    // takes over its rectangle. Id 78 does not exist, so creation with it fails.
    ASSERT_TRUE(placeholder.CreateEx(0, nullptr, "", WS_CHILD, CRect(10, 20, 810, 220), &parent, 77));
    COIPScrollableParametersList list;
    EXPECT_FALSE(list.CreateAt(78, &parent, OIP_ID_PARAMETER_LIST, WS_CHILD | WS_VISIBLE, 0));
    ASSERT_TRUE(list.CreateAt(77, &parent, OIP_ID_PARAMETER_LIST, WS_CHILD | WS_VISIBLE, 0));
    EXPECT_EQ(list.GetClassName(), CString("OIPScrollableParametersList"));
    CRect placed;
    list.GetWindowRect(placed);
    parent.ScreenToClient(placed);
    EXPECT_EQ(placed, CRect(10, 20, 810, 220));
    EXPECT_EQ(list.SetContent(nullptr), nullptr);

    COIPImageOperationParameterDialog_MEDIAN dialog;
    ASSERT_EQ(list.SetContent(&dialog), &dialog);
    EXPECT_EQ(list.GetContent(), &dialog);
    EXPECT_TRUE(dialog.GetStyle() & WS_CLIPCHILDREN);
    EXPECT_TRUE(dialog.GetExStyle() & WS_EX_CONTROLPARENT);
    CRect client, content;
    list.GetClientRect(client);
    dialog.GetWindowRect(content);
    list.ScreenToClient(content);
    // Centring is only meaningful for content narrower than the list, so the test stops here if
    // that does not hold.
    ASSERT_LT(content.Width(), client.Width());
    EXPECT_EQ(content.left, (client.Width() - content.Width()) / 2);
    // The offset never goes negative. In a list 200 high, content 260 high would give -30, which
    // becomes 0 so that its top stays reachable.
    EXPECT_EQ(content.top, std::max(0, (client.Height() - content.Height()) / 2));

    // Narrower than its content, the list puts it at the origin and scrolls.
    list.SetWindowPos(nullptr, 0, 0, content.Width() / 2, 60, SWP_NOMOVE | SWP_NOZORDER);
    dialog.GetWindowRect(content);
    list.ScreenToClient(content);
    EXPECT_EQ(content.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(list.GetTotalSize(), content.Size());
    // The list goes before its parent, while the dialog object it shows is still in scope.
    list.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace image_operation_dialog_test

// Running the image operation dialog in tests: fixture pictures, acting on
// the dialog from inside its modal run, the preview countdown advanced by
// WM_TIMER messages, typing and pixel comparisons.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <functional>
#include <memory>

#include "imaging/image.h"
#include "imaging_ui/image_operation_dialog.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace oip_dialog_test {

// A picture with structure in both directions (a slanted ramp, a checker
// and stripes), so that every operation changes it and every crop differs.
inline std::unique_ptr<COIPImage> Fixture(DWORD bits, DWORD width = 360, DWORD height = 280)
{
    auto image = std::make_unique<COIPImage>();
    if (bits == 8) {
        auto* palette = new RGBQUAD[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        image->SetPalette(256, palette);
    }
    EXPECT_TRUE(image->Create("fixture", width, height, 96, 96, bits));
    for (DWORD row = 0; row < height; ++row) {
        BYTE* line = image->GetBufferRow(row);
        for (DWORD x = 0; x < width; ++x) {
            const int ramp = static_cast<int>((x * 2 + row) % 256);
            const int checker = ((x / 9 + row / 7) % 2) ? 60 : 0;
            const int stripe = (x % 13 == 0) ? 120 : 0;
            const auto v = static_cast<BYTE>((ramp + checker + stripe) % 256);
            if (bits == 8) {
                line[x] = v;
            } else {
                line[3 * x] = v;
                line[3 * x + 1] = static_cast<BYTE>(255 - v);
                line[3 * x + 2] = static_cast<BYTE>((v * 3 + row) % 256);
            }
        }
    }
    return image;
}

// Pixels (without row padding), size, depth and palette equal.
inline ::testing::AssertionResult SameBytes(const COIPImage* a, const COIPImage* b)
{
    if (!a || !b)
        return ::testing::AssertionFailure() << "missing image " << (a ? "b" : "a");
    if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetBitsPerPixel() != b->GetBitsPerPixel())
        return ::testing::AssertionFailure() << a->GetWidth() << "x" << a->GetHeight() << "x" << a->GetBitsPerPixel()
                                             << " against " << b->GetWidth() << "x" << b->GetHeight() << "x"
                                             << b->GetBitsPerPixel();
    const DWORD rowBytes = (a->GetWidth() * a->GetBitsPerPixel() + 7) / 8;
    for (DWORD row = 0; row < a->GetHeight(); ++row)
        if (std::memcmp(const_cast<COIPImage*>(a)->GetBufferRow(row), const_cast<COIPImage*>(b)->GetBufferRow(row),
                        rowBytes) != 0)
            return ::testing::AssertionFailure() << "buffer row " << row << " differs";
    if (a->GetPaletteCount() != b->GetPaletteCount() ||
        (a->GetPaletteCount() &&
         std::memcmp(a->GetPalette(), b->GetPalette(), a->GetPaletteCount() * sizeof(RGBQUAD)) != 0))
        return ::testing::AssertionFailure() << "palettes differ";
    return ::testing::AssertionSuccess();
}

// The operation dialog whose modal run is going on.
inline COIPImageOperationDialog* RunningDialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return nullptr;
    const auto handle = reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>());
    return dynamic_cast<COIPImageOperationDialog*>(CWnd::FromHandle(handle));
}

// Runs the entry point; `act` runs inside the modal run and ends it (a
// dialog it leaves open is cancelled afterwards, and counted as a failure).
inline COIPImage* RunWith(const std::function<COIPImage*()>& entry,
                          const std::function<void(COIPImageOperationDialog&)>& act)
{
    bool acted = false;
    QTimer::singleShot(0, [&] {
        COIPImageOperationDialog* dialog = RunningDialog();
        if (!dialog) {
            ADD_FAILURE() << "no operation dialog is running";
            return;
        }
        acted = true;
        const HWND handle = dialog->GetSafeHwnd();
        act(*dialog);
        // Checked from the loop: a dialog that ended has left its run by then.
        QTimer::singleShot(0, [handle] {
            COIPImageOperationDialog* open = RunningDialog();
            if (open && open->GetSafeHwnd() == handle) {
                ADD_FAILURE() << "the dialog was left open";
                open->EndDialog(IDCANCEL);
            }
        });
    });
    COIPImage* result = entry();
    EXPECT_TRUE(acted);
    return result;
}

// Posted messages (the controls' notifications) delivered, timers not.
inline void Deliver()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents();
}

inline void Tick(COIPImageOperationDialog& dialog)
{
    dialog.SendMessage(WM_TIMER, dialog.GetPreviewTimer().GetTimerID(), 0);
}

inline CString TextOf(CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text;
}

inline void PressButton(COIPImageOperationDialog& dialog, UINT id)
{
    dialog.SendMessage(WM_COMMAND, MAKELONG(id, BN_CLICKED), 0);
}

// Typing into an editable combo box: its text replaced key by key.
inline void TypeIntoCombo(CWnd* box, const char* text)
{
    auto* combo = qobject_cast<QComboBox*>(box->GetWidget());
    ASSERT_NE(combo, nullptr);
    QLineEdit* edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &erase);
    for (const char* c = text; *c; ++c) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
        QCoreApplication::sendEvent(edit, &press);
    }
}

}  // namespace oip_dialog_test

// Pictures, progress recorders and an Esc key injector for the image tests.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "imaging/escape.h"
#include "imaging/image.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace oip_test {

inline RGBQUAD* GreyPalette()
{
    auto* palette = new RGBQUAD[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    return palette;
}

// A picture whose every pixel differs from its neighbours (seeded noise),
// with a palette for 1 and 8 bits.
inline std::unique_ptr<COIPImage> NoiseImage(DWORD width, DWORD height, DWORD bits, unsigned seed = 1)
{
    auto image = std::make_unique<COIPImage>();
    if (bits == 8)
        image->SetPalette(256, GreyPalette());
    if (bits == 1)
        image->SetPalette(2, new RGBQUAD[2]{{0, 0, 0, 0}, {255, 255, 255, 0}});
    EXPECT_TRUE(image->Create("noise", width, height, 300, 150, bits));
    std::mt19937 random(seed);
    for (DWORD row = 0; row < height; ++row) {
        BYTE* line = image->GetBufferRow(row);
        for (DWORD i = 0; i < image->GetStride() - image->GetRowPadding(); ++i)
            line[i] = static_cast<BYTE>(random());
    }
    // The unused bits of a 1-bit row's last byte carry nothing.
    if (bits == 1 && width % 8 != 0)
        for (DWORD y = 0; y < height; ++y)
            for (DWORD x = width; x < (width + 7) / 8 * 8; ++x)
                image->SetBit(x, y, 0);
    return image;
}

// Every pixel (through the colour accessors) and the depth equal.
inline ::testing::AssertionResult SamePicture(const COIPImage& a, const COIPImage& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBitsPerPixel() != b.GetBitsPerPixel())
        return ::testing::AssertionFailure() << "sizes or depths differ";
    for (DWORD y = 0; y < a.GetHeight(); ++y)
        for (DWORD x = 0; x < a.GetWidth(); ++x) {
            BYTE ia = 0;
            BYTE ib = 0;
            if (a.GetBitsPerPixel() <= 8) {
                a.GetPixelIndex(x, y, &ia);
                b.GetPixelIndex(x, y, &ib);
                if (ia != ib)
                    return ::testing::AssertionFailure() << "index differs at " << x << "," << y;
                continue;
            }
            RGBQUAD ca{};
            RGBQUAD cb{};
            a.GetPixelColorUnchecked(x, y, &ca);
            b.GetPixelColorUnchecked(x, y, &cb);
            if (std::memcmp(&ca, &cb, 3) != 0)
                return ::testing::AssertionFailure() << "colour differs at " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// Progress callbacks are plain functions: they record into one list.
inline std::vector<double>& Reported()
{
    static std::vector<double> reported;
    return reported;
}
inline int32_t Record(double fraction)
{
    Reported().push_back(fraction);
    return 0;
}

// Posts an Esc key to a window of the UI thread once the operation reports
// its k-th fraction, so that the key is waiting while row k runs.
class EscapeInjector {
public:
    EscapeInjector()
    {
        qm::platform::ui::EnsureApplication();
        m_window.CreateEx(0, "QmImagingKeys", "keys", WS_OVERLAPPEDWINDOW, CRect(0, 0, 50, 50), nullptr, 0);
        Current() = this;
    }
    ~EscapeInjector()
    {
        Current() = nullptr;
        m_window.DestroyWindow();
        QCoreApplication::processEvents();
    }
    void Arm(int afterReports)
    {
        m_countdown = afterReports;
        Reported().clear();
    }
    static int32_t Callback(double fraction)
    {
        Reported().push_back(fraction);
        EscapeInjector* self = Current();
        if (self != nullptr && self->m_countdown >= 0 && --self->m_countdown < 0)
            self->Post();
        return 0;
    }
    void Post()
    {
        QWidget* widget = m_window.GetWidget();
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    }

private:
    static EscapeInjector*& Current()
    {
        static EscapeInjector* current = nullptr;
        return current;
    }
    CWnd m_window;
    int m_countdown = -1;
};

}  // namespace oip_test

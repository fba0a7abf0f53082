// The pieces the viewer tests share: an owner window that records the
// viewer's notifications, pictures, and the event loop run until quiet.
#pragma once

#include <QCoreApplication>

#include <memory>
#include <utility>
#include <vector>

#include "imaging_ui/image_viewer_control.h"

namespace viewer_test {

constexpr UINT kNotify = WM_APP + 7;

// The owner: a top-level window that records the viewer's notifications.
class Owner : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> received;
    LRESULT beforeCopyAnswer = 1;

    explicit Owner(const CRect& place = CRect(0, 0, 600, 600))
    {
        CreateEx(0, nullptr, "Owner", WS_OVERLAPPED, place, nullptr, 0);
        MapMessage(kNotify, [this](WPARAM code, LPARAM value) {
            received.emplace_back(code, value);
            return code == OIPIV_NOTIFY_BEFORE_COPY ? beforeCopyAnswer : LRESULT(0);
        });
        ShowWindow(SW_SHOW);
    }
    ~Owner() override { DestroyWindow(); }
    int Count(WPARAM code) const
    {
        int n = 0;
        for (const auto& r : received)
            n += r.first == code;
        return n;
    }
    LPARAM Last(WPARAM code) const
    {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->first == code)
                return it->second;
        return -12345;
    }
};

inline void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

inline std::unique_ptr<COIPImage> Solid(DWORD width, DWORD height, BYTE red, BYTE green, BYTE blue)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(width, height, 24);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image->SetPixelRGB(x, y, red, green, blue);
    return image;
}

// Distinct colours everywhere: red = x, green = y, blue = x + y.
inline std::unique_ptr<COIPImage> Pattern(DWORD width, DWORD height)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(width, height, 24);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image->SetPixelRGB(x, y, BYTE(x * 7), BYTE(y * 5), BYTE(x + y));
    return image;
}

inline LPARAM Point(int x, int y)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

}  // namespace viewer_test

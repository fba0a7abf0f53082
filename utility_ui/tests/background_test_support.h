// Test helpers for drawing: device contexts over images, windows inside a
// top-level window, and bitmap resources made at run time and switched in
// as the current resource module.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility/module_state.h"

namespace drawing_test {

inline QRgb Rgb(COLORREF color)
{
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

inline COLORREF Color(QRgb rgb)
{
    return RGB(static_cast<BYTE>(qRed(rgb)), static_cast<BYTE>(qGreen(rgb)), static_cast<BYTE>(qBlue(rgb)));
}

// An image of a single colour with a device context drawing into it.
struct Canvas {
    Canvas(int width, int height, COLORREF fill) : image(width, height, QImage::Format_RGB32)
    {
        image.fill(Rgb(fill));
        dc.AttachImage(&image);
    }
    ~Canvas() { dc.DetachImage(); }
    COLORREF At(int x, int y) const { return Color(image.pixel(x, y)); }

    QImage image;
    CDC dc;
};

// Encoded bitmaps registered as BITMAP resources of a table made current
// for the life of the object.
class BitmapResources {
public:
    void Add(UINT id, const QImage& image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        m_bytes[id] = std::make_unique<QByteArray>(bytes);
    }
    void Activate()
    {
        m_entries.clear();
        for (const auto& [id, bytes] : m_bytes) {
            m_entries.push_back({qm::platform::kResourceTypeBitmap, id,
                                 reinterpret_cast<const unsigned char*>(bytes->constData()),
                                 static_cast<size_t>(bytes->size())});
        }
        m_switch.reset();
        m_registration.reset();
        m_table = {"drawing_tests", m_entries.data(), m_entries.size()};
        m_registration = std::make_unique<qm::platform::ResourceTableRegistration>(&m_table);
        m_switch = std::make_unique<COSPResourceHandleSwitch>(&m_table);
    }

private:
    std::map<UINT, std::unique_ptr<QByteArray>> m_bytes;
    std::vector<qm::platform::ResourceEntry> m_entries;
    qm::platform::ResourceTable m_table{};
    std::unique_ptr<qm::platform::ResourceTableRegistration> m_registration;
    std::unique_ptr<COSPResourceHandleSwitch> m_switch;  // ends before the registration
};

// A top-level window (without a frame unless asked) for children to live in.
inline std::unique_ptr<CWnd> MakeTopLevel(const CRect& rect, DWORD style = WS_POPUP)
{
    qm::platform::ui::EnsureApplication();
    auto window = std::make_unique<CWnd>();
    window->CreateEx(0, "", "", style, rect, nullptr, 0);
    return window;
}

inline std::unique_ptr<CWnd> MakeChild(CWnd* parent, const CRect& rect, UINT id = 1)
{
    auto window = std::make_unique<CWnd>();
    window->Create("", "", WS_CHILD | WS_VISIBLE, rect, parent, id);
    return window;
}

}  // namespace drawing_test

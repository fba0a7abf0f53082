#include "window_text.h"

#include <QtCore/QString>

#include <vector>

#include "window_system.h"

namespace Vu {

std::u16string GetWindowText(HWND handle)
{
    const auto getTextLength = Ko::WindowSystemField(&qm::platform::WindowResolver::getTextLength);
    const auto getText = Ko::WindowSystemField(&qm::platform::WindowResolver::getText);
    if (!handle || !getTextLength || !getText)
        return {};
    // Asked for the length first; the text may change in between, so what
    // is copied is what counts.
    const int length = getTextLength(handle);
    if (length <= 0)
        return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const int copied = getText(handle, buffer.data(), static_cast<int>(buffer.size()));
    if (copied <= 0)
        return {};
    const QString text = QString::fromUtf8(buffer.data(), copied);
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

}  // namespace Vu

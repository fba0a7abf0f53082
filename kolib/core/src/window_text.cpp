#include "window_text.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <vector>

#include "platform/window_resolver.h"

namespace Vu {
namespace {

const qm::platform::WindowResolver* RegisteredResolver()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    const QVariant slot = application->property(qm::platform::kWindowResolverProperty);
    if (!slot.isValid())
        return nullptr;
    const auto* resolver = reinterpret_cast<const qm::platform::WindowResolver*>(slot.value<quintptr>());
    if (!resolver || resolver->size < sizeof(qm::platform::WindowResolver))
        return nullptr;
    return resolver;
}

}  // namespace

std::u16string GetWindowText(HWND handle)
{
    const qm::platform::WindowResolver* resolver = RegisteredResolver();
    if (!handle || !resolver)
        return {};
    // Asked for the length first; the text may change in between, so what
    // is copied is what counts.
    const int length = resolver->getTextLength(handle);
    if (length <= 0)
        return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const int copied = resolver->getText(handle, buffer.data(), static_cast<int>(buffer.size()));
    if (copied <= 0)
        return {};
    const QString text = QString::fromUtf8(buffer.data(), copied);
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

}  // namespace Vu

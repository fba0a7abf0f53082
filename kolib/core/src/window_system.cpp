#include "window_system.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>

namespace Vu {

const qm::platform::WindowResolver* WindowSystem() noexcept
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    const QVariant slot = application->property(qm::platform::kWindowResolverProperty);
    if (!slot.isValid())
        return nullptr;
    const auto* record = reinterpret_cast<const qm::platform::WindowResolver*>(slot.value<quintptr>());
    // The first fields, those of window text, came with the first record.
    if (!record || record->size < sizeof(uint32_t))
        return nullptr;
    return record;
}

}  // namespace Vu

KO_API const qm::platform::WindowResolver* Ko_GetWindowSystem()
{
    return Vu::WindowSystem();
}

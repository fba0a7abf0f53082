#include "window_system.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <atomic>

#include "graphics_window_classes.h"

namespace Vu {
namespace {

// The record the library's window classes were last registered with. A
// process whose library initialisation ran before the UI layer made its
// application has no classes yet; they are registered at the first look at
// the record on the UI thread instead, once per record.
std::atomic<const qm::platform::WindowResolver*> g_classesRegisteredWith{nullptr};
thread_local bool t_registering = false;

void RegisterClassesOnce(const QCoreApplication& application, const qm::platform::WindowResolver* record) noexcept
{
    if (g_classesRegisteredWith.load(std::memory_order_acquire) == record || t_registering ||
        QThread::currentThread() != application.thread())
        return;
    // One attempt: a failure is recorded once, not at every window call.
    g_classesRegisteredWith.store(record, std::memory_order_release);
    t_registering = true;
    RegisterWindowClasses();
    t_registering = false;
}

}  // namespace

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
    RegisterClassesOnce(*application, record);
    return record;
}

void ForgetWindowClassRegistration() noexcept
{
    g_classesRegisteredWith.store(nullptr, std::memory_order_release);
}

}  // namespace Vu

KO_API const qm::platform::WindowResolver* Ko_GetWindowSystem()
{
    return Vu::WindowSystem();
}

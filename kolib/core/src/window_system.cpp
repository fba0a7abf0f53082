#include "window_system.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QThread>
#include <QtCore/QVariant>

#include <atomic>
#include <new>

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

// The record as last read from the application's property, for the UI
// thread: reading a property by name walks every property of the
// application's classes, and a grid row or a window call asks for the
// record several times. The watch below forgets it whenever the property
// changes and when the application goes.
std::atomic<const QCoreApplication*> g_readFor{nullptr};
std::atomic<const qm::platform::WindowResolver*> g_readRecord{nullptr};
const QCoreApplication* g_watched = nullptr;

void ForgetRead() noexcept { g_readFor.store(nullptr, std::memory_order_release); }

class PropertyWatch : public QObject {
public:
    explicit PropertyWatch(QCoreApplication* application) : QObject(application) {}
    ~PropertyWatch() override
    {
        ForgetRead();
        g_watched = nullptr;
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange && watched == parent() &&
            static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() ==
                qm::platform::kWindowResolverProperty)
            ForgetRead();
        return false;
    }
};

const qm::platform::WindowResolver* ReadRecord(const QCoreApplication& application) noexcept
{
    const QVariant slot = application.property(qm::platform::kWindowResolverProperty);
    if (!slot.isValid())
        return nullptr;
    const auto* record = reinterpret_cast<const qm::platform::WindowResolver*>(slot.value<quintptr>());
    // The first fields, those of window text, came with the first record.
    if (!record || record->size < sizeof(uint32_t))
        return nullptr;
    return record;
}

}  // namespace

const qm::platform::WindowResolver* WindowSystem() noexcept
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    if (QThread::currentThread() != application->thread()) {
        const qm::platform::WindowResolver* record = ReadRecord(*application);
        if (record)
            RegisterClassesOnce(*application, record);
        return record;
    }
    const qm::platform::WindowResolver* record = nullptr;
    if (g_readFor.load(std::memory_order_acquire) == application) {
        record = g_readRecord.load(std::memory_order_relaxed);
    } else {
        if (g_watched != application) {
            // Owned by the application, so it goes (and forgets) with it.
            auto* watch = new (std::nothrow) PropertyWatch(application);
            if (!watch) {
                record = ReadRecord(*application);
                if (record)
                    RegisterClassesOnce(*application, record);
                return record;
            }
            application->installEventFilter(watch);
            g_watched = application;
        }
        record = ReadRecord(*application);
        g_readRecord.store(record, std::memory_order_relaxed);
        g_readFor.store(application, std::memory_order_release);
    }
    if (record)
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

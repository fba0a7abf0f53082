#include "platform/ui/message_pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <functional>
#include <vector>

#include "message_queue.h"
#include "platform/ui/ui_application.h"

namespace qm::platform::ui {
namespace {

// Holds back the update requests that would paint, to post them again after.
class PaintDeferral : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return false;
        held.emplace_back(receiver);
        return true;
    }
    std::vector<QPointer<QObject>> held;
};

}  // namespace

namespace detail {

void PumpMessagesWithoutPaintingRounds(int rounds, bool paint)
{
    EnsureApplication();
    PaintDeferral deferral;
    if (!paint)
        QCoreApplication::instance()->installEventFilter(&deferral);
    // Messages posted by the handlers themselves are taken too, but a
    // bounded number of rounds keeps a self-reposting handler from spinning.
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (detail::PendingMessages() == 0)
            break;
    }
    if (paint)
        return;
    QCoreApplication::instance()->removeEventFilter(&deferral);
    for (const QPointer<QObject>& receiver : deferral.held)
        if (receiver)
            QCoreApplication::postEvent(receiver.data(), new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

}  // namespace detail

void PumpMessagesWithoutPainting()
{
    detail::PumpMessagesWithoutPaintingRounds(8, false);
}

int RunMessageLoop()
{
    if (QCoreApplication::instance() && !IsUiThread())
        return -1;
    EnsureApplication();
    return QCoreApplication::exec();
}

namespace detail {

namespace {

// The loops that take WM_QUIT themselves, innermost last.
std::vector<std::function<void(int)>>& QuitHandlers()
{
    static std::vector<std::function<void(int)>> handlers;
    return handlers;
}

}  // namespace

void QuitUiLoop(int exitCode)
{
    // Queued behind what is waiting, so that messages posted before the quit
    // are still handled by the loop it ends. A loop of the dialog manager
    // running then takes the quit as GetMessage would; it goes no further.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [exitCode] {
            if (!QuitHandlers().empty()) {
                const auto handler = QuitHandlers().back();
                handler(exitCode);
                return;
            }
            QCoreApplication::exit(exitCode);
        },
        Qt::QueuedConnection);
}

QuitHandlerScope::QuitHandlerScope(std::function<void(int)> handler)
{
    QuitHandlers().push_back(std::move(handler));
}

QuitHandlerScope::~QuitHandlerScope()
{
    QuitHandlers().pop_back();
}

void HandleQueuedMessages()
{
    PumpMessagesWithoutPaintingRounds(8, true);
}

}  // namespace detail

}  // namespace qm::platform::ui

/*
 * Starts Qt on demand and keeps two process-wide values, the application's name and its main
 * window. EnsureApplication may be called repeatedly: an existing application is kept.
 * RenderWindowToPng draws a window into a file and needs that application to exist first.
 */
#include "platform/ui/ui_application.h"

#include <QApplication>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <mutex>
#include <string>

#include "message_queue.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/wnd.h"

namespace qm::platform::ui {
namespace {

std::mutex g_appNameMutex;
std::string g_appName = "QuillmossKRM";

}  // namespace

void EnsureApplication()
{
    if (!QCoreApplication::instance()) {
        // A platform chosen by the user wins. Otherwise, without a display, offscreen has to be
        // set before the QApplication is constructed, which reads the variable.
        const char* chosen = std::getenv("QT_QPA_PLATFORM");
        if ((!chosen || !*chosen) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Qt keeps the references for the application's life.
        static int argc = 1;
        static char name[] = "quillmoss";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    detail::CreateDispatcher();
    detail::RegisterWindowResolver();
    InstallKeyStateLatch();
}

bool IsUiThread()
{
    // False for every thread until the application exists.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool RenderWindowToPng(CWnd* window, const std::string& path)
{
    if (!window || !window->GetWidget())
        return false;
    QWidget* widget = window->GetWidget();
    widget->ensurePolished();
    if (widget->size().isEmpty())
        widget->adjustSize();  // a hidden window laid out but never sized
    QImage image(widget->size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and parts the widget does not paint would show them.
    image.fill(Qt::white);
    widget->render(&image);
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace qm::platform::ui

const char* AfxGetAppName()
{
    std::lock_guard lock(qm::platform::ui::g_appNameMutex);
    // The copy keeps the returned pointer valid after the lock is released, until the same thread
    // calls again.
    static thread_local std::string copy;
    copy = qm::platform::ui::g_appName;
    return copy.c_str();
}

void AfxSetAppName(const char* name)
{
    std::lock_guard lock(qm::platform::ui::g_appNameMutex);
    qm::platform::ui::g_appName = name ? name : "";
}

namespace {
// A handle, so that a main window that has gone is never followed.
HWND g_mainWindow = nullptr;
}  // namespace

CWnd* AfxGetMainWnd()
{
    return g_mainWindow ? CWnd::FromHandle(g_mainWindow) : nullptr;
}

void AfxSetMainWnd(CWnd* window)
{
    g_mainWindow = window ? window->GetSafeHwnd() : nullptr;
}

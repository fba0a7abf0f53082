#include "platform/ui/window_map.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/wnd.h"

namespace qm::platform::ui {

namespace {

struct Registration {
    CWnd* window;
    CString kind;
    WindowMapSource source;
};

std::vector<Registration>& Registrations()
{
    static std::vector<Registration> registrations;
    return registrations;
}

const char* MapPath()
{
    static const char* path = [] {
        const char* value = std::getenv("QUILLMOSS_WINDOW_MAP");
        return value && *value ? value : nullptr;
    }();
    return path;
}

// Rewrites the file when what it says changed; the new text replaces the old
// whole, so a reader never sees half a map.
void WriteMap()
{
    static std::string written;
    const CString text = FormatWindowMap();
    const std::string content(text.GetString(), static_cast<size_t>(text.GetLength()));
    if (content == written)
        return;
    const std::string path = MapPath();
    const std::string part = path + ".part";
    FILE* file = std::fopen(part.c_str(), "wb");
    if (!file)
        return;
    const bool complete = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    if (std::fclose(file) == 0 && complete && std::rename(part.c_str(), path.c_str()) == 0)
        written = content;
}

void EnsureTimer()
{
    static QTimer* timer = nullptr;
    if (timer || !QCoreApplication::instance())
        return;
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(150);
    QObject::connect(timer, &QTimer::timeout, [] { WriteMap(); });
    timer->start();
}

CString OneLine(CString text)
{
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    text.Replace("\t", " ");
    return text;
}

}  // namespace

bool WindowMapWanted() { return MapPath() != nullptr; }

void RegisterWindowMapSource(CWnd* window, const char* kind, WindowMapSource source)
{
    if (!WindowMapWanted() || !window)
        return;
    UnregisterWindowMapSource(window);
    Registrations().push_back({window, kind, std::move(source)});
    EnsureTimer();
}

void UnregisterWindowMapSource(CWnd* window)
{
    auto& registrations = Registrations();
    std::erase_if(registrations, [window](const Registration& r) { return r.window == window; });
}

CString FormatWindowMap()
{
    CString map;
    for (const Registration& registration : Registrations()) {
        CWnd* window = registration.window;
        if (!window->GetSafeHwnd() || !window->IsWindowVisible())
            continue;
        CString title;
        CWnd* top = window->GetTopLevelParent();
        (top ? top : window)->GetWindowText(title);
        std::vector<WindowMapEntry> entries;
        registration.source(entries);
        for (const WindowMapEntry& entry : entries) {
            CRect screen = entry.client;
            window->ClientToScreen(&screen);
            CString flags;
            if (entry.enabled)
                flags += "e";
            if (entry.selected)
                flags += "s";
            CString line;
            line.Format("%s\t%s\t%d %d %d %d\t%s\t%s\n", registration.kind.GetString(), OneLine(title).GetString(),
                        screen.left, screen.top, screen.right, screen.bottom,
                        flags.IsEmpty() ? "-" : flags.GetString(), OneLine(entry.text).GetString());
            map += line;
        }
    }
    return map;
}

}  // namespace qm::platform::ui

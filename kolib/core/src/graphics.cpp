// The per-process Qt GUI context that stands in for the drawing, text and
// imaging factories.
#include "graphics.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QString>
#include <QtGui/QGuiApplication>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graphics_window_classes.h"
#include "kocore/error.h"
#include "kocore/object.h"
#include "platform/win_error.h"

namespace Vu::Graphics {
namespace {

// Arguments of a GUI application the library makes itself. Qt keeps the
// references and removes the options it consumes, so they live in static
// storage and are laid out afresh for each application.
struct ApplicationArguments {
    char name[6] = "KoLib";
    char platformOption[10] = "-platform";
    char offscreen[10] = "offscreen";
    char* argv[4] = {};
    int argc = 0;

    void Prepare(bool forceOffscreen)
    {
        argc = 0;
        argv[argc++] = name;
        if (forceOffscreen) {
            argv[argc++] = platformOption;
            argv[argc++] = offscreen;
        }
        argv[argc] = nullptr;
    }
};

ApplicationArguments g_arguments;

// The platform plug-in names of a QT_QPA_PLATFORM value: a ';'-separated
// fallback list whose entries may carry ':'-options.
std::vector<std::string> RequestedPlatforms(const char* value)
{
    std::vector<std::string> names;
    std::string text(value);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(start, end - start);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty())
            names.push_back(entry);
        start = end + 1;
    }
    return names;
}

bool PlatformPluginExists(const std::string& name)
{
    QStringList folders;
    if (const char* extra = std::getenv("QT_PLUGIN_PATH"))
        folders = QString::fromLocal8Bit(extra).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath);
    const QString file = QStringLiteral("/platforms/libq") + QString::fromStdString(name) + QStringLiteral(".so");
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + file))
            return true;
    return false;
}

// The shared context: the host's GUI application when it has one, else a GUI
// application of our own that ends with the context.
class GuiContext final : public Ko::Object<GuiContext, IUnknown> {
public:
    // Adopts the live context or makes one; 0 with the reference in out.
    static HRESULT Acquire(Ko::Handle<IUnknown>& out);

    ~GuiContext() override
    {
        {
            std::lock_guard lock(s_mutex);
            if (s_live == this)
                s_live = nullptr;
        }
        m_ownedApplication.reset();
    }

    static bool Exists()
    {
        std::lock_guard lock(s_mutex);
        return s_live != nullptr;
    }

private:
    explicit GuiContext(std::unique_ptr<QGuiApplication> owned) noexcept : m_ownedApplication(std::move(owned)) {}

    static HRESULT MakeApplication(std::unique_ptr<QGuiApplication>& out);

    std::unique_ptr<QGuiApplication> m_ownedApplication;

    static inline std::mutex s_mutex;
    static inline GuiContext* s_live = nullptr;
};

HRESULT GuiContext::MakeApplication(std::unique_ptr<QGuiApplication>& out)
{
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        // A host application without a GUI cannot serve drawing and text.
        if (!qobject_cast<QGuiApplication*>(existing))
            return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
        return S_OK;  // the host's application, borrowed
    }
    // Qt ends the process when no platform can be loaded, so the plug-in is
    // looked for first; without a display the drawing runs offscreen.
    bool forceOffscreen = false;
    const char* requested = std::getenv("QT_QPA_PLATFORM");
    if (requested && *requested) {
        bool found = false;
        for (const std::string& name : RequestedPlatforms(requested))
            found = found || PlatformPluginExists(name);
        if (!found)
            return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    } else if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        if (!PlatformPluginExists("offscreen"))
            return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
        forceOffscreen = true;
    }
    g_arguments.Prepare(forceOffscreen);
    out = std::make_unique<QGuiApplication>(g_arguments.argc, g_arguments.argv);
    return S_OK;
}

HRESULT GuiContext::Acquire(Ko::Handle<IUnknown>& out)
{
    std::lock_guard lock(s_mutex);
    if (s_live && Vu::Block::TryAddStrong(s_live) != 0) {
        *out.ReleaseAndGetAddressOf() = s_live;  // adopts the reference just added
        return S_OK;
    }
    std::unique_ptr<QGuiApplication> owned;
    const HRESULT made = MakeApplication(owned);
    if (FAILED(made))
        return made;
    auto* context = new GuiContext(std::move(owned));
    if (!context)
        return E_OUTOFMEMORY;
    s_live = context;
    *out.ReleaseAndGetAddressOf() = context;
    return S_OK;
}

// The three factory references. Never destroyed: at process exit Qt's own
// state is already gone, and a context still held then ends with the process.
struct FactorySlots {
    std::mutex mutex;
    Ko::Handle<IUnknown> drawing;
    Ko::Handle<IUnknown> text;
    Ko::Handle<IUnknown> imaging;
};

FactorySlots& Slots()
{
    static auto* factories = new FactorySlots();
    return *factories;
}

Ko::Handle<IUnknown> Read(Ko::Handle<IUnknown> FactorySlots::*slot) noexcept
{
    FactorySlots& factories = Slots();
    std::lock_guard lock(factories.mutex);
    return factories.*slot;
}

// Releases what the slot holds, then fills it with a reference to the context.
HRESULT Recreate(Ko::Handle<IUnknown> FactorySlots::*slot)
{
    FactorySlots& factories = Slots();
    Ko::Handle<IUnknown> old;
    {
        std::lock_guard lock(factories.mutex);
        old = std::move(factories.*slot);
    }
    old = nullptr;  // outside the lock: the last reference ends the context
    Ko::Handle<IUnknown> fresh;
    const HRESULT result = GuiContext::Acquire(fresh);
    if (FAILED(result))
        return result;
    std::lock_guard lock(factories.mutex);
    factories.*slot = std::move(fresh);
    return S_OK;
}

}  // namespace

HRESULT Startup() noexcept
{
    return Vu::Guarded([] {
        // Common controls need no initialisation with Qt.
        for (auto slot : {&FactorySlots::drawing, &FactorySlots::text, &FactorySlots::imaging}) {
            const HRESULT result = Recreate(slot);
            if (FAILED(result))
                return result;
        }
        return RegisterWindowClasses();
    });
}

void ReleaseFactories() noexcept
{
    FactorySlots& factories = Slots();
    for (auto slot : {&FactorySlots::drawing, &FactorySlots::text, &FactorySlots::imaging}) {
        Ko::Handle<IUnknown> old;
        {
            std::lock_guard lock(factories.mutex);
            old = std::move(factories.*slot);
        }
    }
}

Ko::Handle<IUnknown> DrawingFactory() noexcept { return Read(&FactorySlots::drawing); }
Ko::Handle<IUnknown> TextFactory() noexcept { return Read(&FactorySlots::text); }
Ko::Handle<IUnknown> ImagingFactory() noexcept { return Read(&FactorySlots::imaging); }

bool ContextExists() noexcept { return GuiContext::Exists(); }

}  // namespace Vu::Graphics

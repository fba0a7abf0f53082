/*
 * Holds the window and names per object, while the error functions are static and work on
 * OSPLastError.
 */
#include "plugin_frame/plugin_module.h"

#include "plugin_frame/identifier.h"
#include "plugin_frame/text_getter.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"

namespace qm::plugin_frame {

// The name is derived from m_modulePath, which must stay declared before m_internalName to be
// initialized first.
PluginModule::PluginModule()
    : m_modulePath(OSPGetModuleFileName()), m_internalName(ModuleBaseName(m_modulePath))
{
}

HWND PluginModule::SetMainWindow(HWND window)
{
    HWND previous = m_mainWindow;
    m_mainWindow = window;
    return previous;
}

// Answers the new callback, whereas SetMainWindow answers the previous window.
OSPTranslateCallback PluginModule::SetTranslateCallback(OSPTranslateCallback callback)
{
    OSPSetTranslateCallback(callback);
    return callback;
}

int PluginModule::GetErrorMessage(char* buffer, int bufferSize)
{
    return CopyTextToBuffer(OSPLastError, buffer, bufferSize);
}

void PluginModule::SetError(const char* text) { OSPLastError = OSPTranslate(text); }

}  // namespace qm::plugin_frame

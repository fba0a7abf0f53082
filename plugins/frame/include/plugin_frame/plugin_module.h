// The state every plug-in keeps per loaded library: the host's main window,
// its translator callback and the internal name, with the exports that
// only set or return them.
#pragma once

#include "platform/afx.h"
#include "platform/win_messages.h"
#include "utility/translator.h"

namespace qm::plugin_frame {

class PluginModule {
public:
    // Internal name from the module's own file (base name, no extension).
    PluginModule();

    HWND SetMainWindow(HWND window);
    HWND GetMainWindow() const { return m_mainWindow; }
    OSPTranslateCallback SetTranslateCallback(OSPTranslateCallback callback);
    // The last-error text through the text getters' contract.
    static int GetErrorMessage(char* buffer, int bufferSize);
    // Sets the last-error text to the translation of text.
    static void SetError(const char* text);

    const CString& GetInternalName() const { return m_internalName; }
    const CString& GetModulePath() const { return m_modulePath; }

private:
    HWND m_mainWindow = nullptr;
    CString m_modulePath;
    CString m_internalName;
};

// The text apply exports leave for a null image.
inline constexpr const char* kNullImageText = "NULL image was specified";
inline constexpr const char* kOutOfMemoryText =
    "Out of memory.  Not enough memory was available to operate on the image.";

}  // namespace qm::plugin_frame

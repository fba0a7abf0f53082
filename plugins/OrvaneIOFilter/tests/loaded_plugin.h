// A plug-in loaded by path through the platform loader, its exports bound
// by name as the host binds them, and unloaded (which saves its settings)
// at the end of the scope.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "capture_sdk/iadll.h"
#include "platform/dynamic_library.h"

namespace qm::test {

// Loads a plug-in, looks up its exports once, and keeps them as public function pointers that a
// test calls directly. A failed load or a missing export is not reported here but leaves null
// pointers, so a test checks Loaded() before it calls through them. The pointers are good only
// until Unload, which the destructor also runs.
inline std::filesystem::path PluginPath(const char* fileName) { return std::filesystem::path(QM_PLUGIN_DIR) / fileName; }

class LoadedPlugin {
public:
    explicit LoadedPlugin(const std::filesystem::path& path) : m_module(LoadLibrary(path.c_str()))
    {
        // Without a module the pointers keep their null initial values.
        if (!m_module)
            return;
        getName = Bind<IADLLGetTextProc>("IADLLGetName");
        getDescription = Bind<IADLLGetTextProc>("IADLLGetDescription");
        getErrorMessage = Bind<IADLLGetTextProc>("IADLLGetErrorMessage");
        setMainWindow = Bind<IADLLSetMainWindowProc>("IADLLSetMainWindow");
        setTranslateCallback = Bind<IADLLSetTranslateCallbackProc>("IADLLSetTranslateCallback");
        setStorageDirectory = Bind<IADLLSetStorageDirectoryProc>("IADLLSetStorageDirectory");
        getGuid = Bind<IADLLGetGUIDProc>("IADLLGetGUID");
        applyToImage = Bind<IADLLApplyProc>("IADLLApplyToImage");
        applyToStamp = Bind<IADLLApplyProc>("IADLLApplyToStamp");
    }
    ~LoadedPlugin() { Unload(); }
    // A copy would free the same module a second time.
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    // True only if the module and all nine exports were found; false again after Unload.
    bool Loaded() const { return m_module && getName && getDescription && getErrorMessage && setMainWindow &&
                                 setTranslateCallback && setStorageDirectory && getGuid && applyToImage &&
                                 applyToStamp; }
    // May be called early to make the plug-in save before the scope ends: the handle is cleared,
    // so the destructor's call then does nothing.
    void Unload()
    {
        if (m_module)
            FreeLibrary(m_module);
        m_module = nullptr;
    }
    HMODULE Module() const { return m_module; }

    // Asks for the size with no buffer, then fetches the text and expects the same size back. The
    // getter must be bound.
    static std::string Text(IADLLGetTextProc getter)
    {
        const int size = getter(nullptr, 0);
        // Filled with 'x' rather than zeros, so the text ends only where the getter wrote its
        // terminator.
        std::vector<char> buffer(static_cast<size_t>(size) + 4, 'x');
        EXPECT_EQ(getter(buffer.data(), size), size);
        return std::string(buffer.data());
    }
    std::string Name() const { return Text(getName); }
    std::string ErrorMessage() const { return Text(getErrorMessage); }

    IADLLGetTextProc getName = nullptr;
    IADLLGetTextProc getDescription = nullptr;
    IADLLGetTextProc getErrorMessage = nullptr;
    IADLLSetMainWindowProc setMainWindow = nullptr;
    IADLLSetTranslateCallbackProc setTranslateCallback = nullptr;
    IADLLSetStorageDirectoryProc setStorageDirectory = nullptr;
    IADLLGetGUIDProc getGuid = nullptr;
    IADLLApplyProc applyToImage = nullptr;
    IADLLApplyProc applyToStamp = nullptr;

private:
    // The name alone picks the export; Proc must match its real signature, as the cast checks
    // nothing.
    template <typename Proc>
    Proc Bind(const char* name)
    {
        return reinterpret_cast<Proc>(GetProcAddress(m_module, name));
    }

    HMODULE m_module;
};

}  // namespace qm::test

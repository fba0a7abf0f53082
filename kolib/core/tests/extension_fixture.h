// A fresh folder holding copies of the test extensions (built beside the
// tests), with the permissions that extension loading trusts.
#pragma once

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "temp_folder.h"

namespace kotest {

class ExtensionFolderTest : public TempFolderTest {
protected:
    static std::string Built(const std::string& name) { return std::string(KOTEST_MODULE_DIR) + "/" + name; }

    // Copies the built module into the folder as `as` (default: its own name).
    std::string Install(const std::string& name, std::string as = {})
    {
        if (as.empty())
            as = name;
        const std::string target = Path(as);
        std::filesystem::copy_file(Built(name), target, std::filesystem::copy_options::overwrite_existing);
        chmod(target.c_str(), 0755);
        return target;
    }

    Ko::Path Folder() const { return Ko::Path(Path("").c_str()); }

    // True when the file is loaded in this process now.
    static bool IsLoaded(const std::string& path)
    {
        void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!handle)
            return false;
        dlclose(handle);
        return true;
    }

    static std::string Text(KoString* string)
    {
        std::string text = string ? std::string(string->data, string->length) : std::string();
        Ko_FreeString(string);
        return text;
    }

    static std::string RecordedMessage()
    {
        Ko::Error error;
        if (!error)
            return {};
        KoString* message = nullptr;
        error->GetMessage(&message);
        return Text(message);
    }
};

}  // namespace kotest

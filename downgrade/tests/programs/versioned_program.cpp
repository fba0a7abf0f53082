// A program with version data and nothing else: it prints its product
// version as the version reader would see it, so a restored copy shows that
// it still runs and is the version backed up.
#include <cstdio>

#include "platform/version_info.h"

int main()
{
    const auto block = qm::platform::ThisModuleVersionBlock();
    if (!block)
        return 2;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(block->data(), "\\StringFileInfo\\040904B0\\ProductVersion", &value, &length))
        return 3;
    std::printf("%s\n", static_cast<const char*>(value));
    return 0;
}

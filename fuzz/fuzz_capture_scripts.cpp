// libFuzzer target for "CaptureScripts.DAT": the bytes are the file, read
// through the settings-file road, then every script is validated, described
// and moved about, and the collection is sorted, written and read back. No
// crash, hang or read outside a buffer; a written file reads back whole.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "capture/capture_scripts.h"
#include "configuration/program_configuration.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"

namespace {

std::filesystem::path g_root;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/qm-fuzz-scripts-XXXXXX";
    g_root = mkdtemp(pattern);
    setenv(qm::platform::kDataRootVariable, g_root.c_str(), 1);
    std::filesystem::create_directories(g_root / "Bin");
    std::ofstream(g_root / "Bin" / "FMX_18.Progression") << "present";
    qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::capture::CCaptureScripts scripts;
    CString path;
    scripts.GetFileName(path);
    std::ofstream(path.GetString(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    scripts.Load();
    for (int i = 0; i < scripts.GetCount(); ++i) {
        qm::capture::CCaptureScript* script = scripts.GetAt(i);
        CString message;
        script->Validate(message);
        (void)script->Describe("; ");
        script->MoveStepDown(script->MoveStepUp(script->GetStepCount() - 1));
        (void)scripts.FindById(script->m_identifier);
    }
    scripts.Sort();
    if (scripts.Save()) {
        const int count = scripts.GetCount();
        qm::capture::CCaptureScripts again;
        if (!again.Load() || again.GetCount() != count)
            abort();  // what was written must read back
    }
    return 0;
}

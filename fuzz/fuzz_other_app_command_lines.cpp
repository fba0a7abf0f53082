// libFuzzer target for other applications' command lines.
//
// Input: a command line. Its short forms are converted (converting again
// must change nothing) and it is expanded in sample mode without an image,
// as the definition dialogs show it, both whole and as an argument vector;
// sample mode must never write a file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_scratch_file.h"
#include "shell/command_line_macros.h"
#include "shell/image_variables.h"
#include "utility/application_variables.h"
#include "utility/temp_files.h"

namespace {

COSPTempFileTracker& Tracker()
{
    static COSPTempFileTracker* tracker = [] {
        auto* made = new COSPTempFileTracker;
        made->SetBaseFolder(qm::fuzz::MakeScratchFolder("qm-fuzz-cmdline").c_str());
        OSPSetProcessTempFileTracker(made);
        OSPSetVariableHook(ExpandImageVariableHook);
        return made;
    }();
    return *tracker;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    COSPTempFileTracker& tracker = Tracker();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos)
        return 0;
    const CString converted = ConvertCommandLineMacros(text.c_str());
    qm::fuzz::Require(ConvertCommandLineMacros(converted) == converted || text.find("[[") != std::string::npos ||
                      text.find("]]") != std::string::npos);
    CString expanded;
    OSPExpandVariables(converted, 0, TRUE, expanded);
    std::vector<CString> arguments;
    OSPExpandArgumentVector(converted, 0, TRUE, arguments);
    qm::fuzz::Require(std::filesystem::is_empty(tracker.GetBaseFolder().GetString()));
    return 0;
}

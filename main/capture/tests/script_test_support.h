// Capture script fixtures from the tests' own Python writer, its reader's
// listing of a file, and a script built from (modality, progression,
// extension) triples.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "capture/capture_script.h"
#include "testsupport/peer_process.h"

namespace qm::test {

// QM_TEST_DATA_DIR has to be defined as a string when the tests are built.
inline std::string CaptureScriptsTool() { return std::string(QM_TEST_DATA_DIR) + "/capture_scripts.py"; }

// Returns void because ASSERT_EQ needs it. A failed write is recorded but ends only this helper,
// and the calling test runs on.
inline void WriteCaptureScriptsCase(const std::filesystem::path& path, const std::string& name)
{
    const auto result = RunCommand({"python3", CaptureScriptsTool(), "write", path.string(), name});
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

inline std::string ListCaptureScriptsFile(const std::filesystem::path& path)
{
    return RunCommand({"python3", CaptureScriptsTool(), "read", path.string()}).output;
}

// Binary mode keeps line ends untranslated, so comparing two results compares the files byte for
// byte. A file that can't be opened gives an empty text.
inline std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Plain pointers that own nothing: the texts must last until MakeScript has passed them to
// AddStep.
struct StepTexts {
    const char* modality;
    const char* progression;
    const char* extension;
};

// The caller has to take the returned script over, either in a unique_ptr or by handing it to a
// collection's Add. The steps are added in list order, and the identifier is the one the
// constructor left.
inline qm::capture::CCaptureScript* MakeScript(const char* name, std::initializer_list<StepTexts> steps,
                                               const char* description = "")
{
    auto* script = new qm::capture::CCaptureScript;
    script->m_name = name;
    script->m_description = description;
    for (const StepTexts& step : steps)
        script->AddStep(step.modality, step.progression, step.extension);
    return script;
}

}  // namespace qm::test

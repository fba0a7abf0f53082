// The real files of the pages' tests (tests/data/page_files.py over
// pydicom and DCMTK's tools) and the reference frames written beside them.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/image.h"
#include "testsupport/peer_process.h"

namespace qm::test {

// Makes the pages' test files with a Python script, checks beforehand that the tools for them are
// installed, and compares decoded frames with references. SystemPython picks the interpreter for
// both the check and the script, so a check that passes speaks for the same Python that later
// writes the files. A failing script is reported with its output as a test failure.
inline std::string SystemPython()
{
    return std::system("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3";
}

inline bool HavePageFilePeers()
{
    return RunCommand({SystemPython(), "-c", "import pydicom, numpy"}).exitCode == 0 &&
           RunCommand({"sh", "-c", "command -v dcmcjpeg && command -v dcmcjpls && command -v dcmdjpeg && "
                                   "command -v dcmdjpls && command -v img2dcm && command -v dcmcrle"})
                   .exitCode == 0;
}

inline bool MakePageFiles(const char* set, const std::string& folder)
{
    const CommandResult result =
        RunCommand({SystemPython(), std::string(QM_TEST_DATA_DIR) + "/page_files.py", set, folder});
    // ADD_FAILURE records the failure without leaving the caller, so the outcome is returned as
    // well and the caller decides whether to stop.
    if (result.exitCode != 0)
        ADD_FAILURE() << result.output;
    return result.exitCode == 0;
}

// Two decoded frames hold the same pixels.
inline ::testing::AssertionResult SamePixels(const COIPImage* image, const COIPImage* reference)
{
    if (!image || !reference)
        return ::testing::AssertionFailure() << "missing frame";
    if (image->GetWidth() != reference->GetWidth() || image->GetHeight() != reference->GetHeight() ||
        image->GetBitsPerPixel() != reference->GetBitsPerPixel())
        return ::testing::AssertionFailure() << image->GetWidth() << " x " << image->GetHeight() << " x "
                                             << image->GetBitsPerPixel() << " against " << reference->GetWidth()
                                             << " x " << reference->GetHeight() << " x "
                                             << reference->GetBitsPerPixel();
    // Rows are compared by their pixel bytes alone, since the padding up to the stride may differ.
    // The bits are rounded up to whole bytes: 10 pixels of 12 bits give (120 + 7) / 8 = 15.
    const size_t rowBytes = (static_cast<size_t>(image->GetWidth()) * image->GetBitsPerPixel() + 7) / 8;
    for (DWORD y = 0; y < image->GetHeight(); ++y)
        if (std::memcmp(image->GetPixels() + y * image->GetStride(),
                        reference->GetPixels() + y * reference->GetStride(), rowBytes) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

}  // namespace qm::test

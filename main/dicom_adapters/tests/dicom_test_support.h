// Helpers of the DICOM adapter tests: fixtures made from text dumps by
// dump2dcm, and the text of dcmdump and pydicom about files we write.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Ko/DicomDataset.h"
#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace qm::test {

inline bool HaveCommand(const char* command)
{
    return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

// The system's python3, where the Debian packages of the peers live (a
// python3 earlier on PATH may not see them).
inline std::string Python()
{
    return std::system("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3";
}

inline bool HavePydicom() { return std::system((Python() + " -c 'import pydicom' >/dev/null 2>&1").c_str()) == 0; }

// Standard output of a shell command (standard error joined).
inline std::string Capture(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, got);
    const int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

inline std::string DataFile(const char* name) { return std::string(QM_TEST_DATA_DIR) + "/" + name; }

// The dataset of a dump in tests/data, made into a file by dump2dcm.
inline Ko::Dicom::Dataset DatasetFromDump(const TempFolder& folder, const char* dumpName)
{
    const std::string file = (folder / (std::string(dumpName) + ".dcm")).string();
    int status = 0;
    Capture("dump2dcm " + DataFile(dumpName) + " " + file, &status);
    if (status != 0)
        return Ko::Dicom::Dataset(nullptr);
    return Ko::Dicom::Dataset(Ko::Path(file.c_str()));
}

inline bool WriteDataset(const Ko::Dicom::Dataset& dataset, const std::string& path)
{
    return Ko_WriteDicomFile(dataset.Get(), Ko::Path(path.c_str()).Get()) == 0;
}

}  // namespace qm::test

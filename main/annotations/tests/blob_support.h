// Shared by the tests: the Python struct peer of the label blob, run as a
// child process, and small blob builders.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace annotations_test {

// The system's Python, which has the Debian numpy and pydicom.
inline std::string SystemPython()
{
    return std::system("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3";
}

inline bool HavePythonModules(const std::string& modules)
{
    return std::system((SystemPython() + " -c 'import " + modules + "' >/dev/null 2>&1").c_str()) == 0;
}

inline std::string BlobPeer()
{
    return std::string(QM_TEST_DATA_DIR) + "/label_blob.py";
}

inline std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The peer's blob for the labels (JSON); empty when python3 failed.
inline std::vector<unsigned char> PeerBlob(const std::string& folder, const std::string& labelsJson)
{
    const std::string out = folder + "/peer.blob";
    const auto result = qm::test::RunCommand({SystemPython(), BlobPeer(), "write", out, labelsJson});
    if (result.exitCode != 0)
        return {};
    return ReadAll(out);
}

}  // namespace annotations_test

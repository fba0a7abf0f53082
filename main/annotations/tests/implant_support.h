// Shared by the implant tests: the Python peer of the library files, hand
// written definition files, and a hook that collects the message boxes.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "blob_support.h"
#include "platform/ui/message_box.h"

namespace annotations_test {

inline std::string ImplantPeer()
{
    return std::string(QM_TEST_DATA_DIR) + "/implant_peer.py";
}

// Writes a library file with the peer; false when python3 failed.
inline bool PeerLibrary(const std::string& path, const std::string& specJson)
{
    const auto result = qm::test::RunCommand({SystemPython(), ImplantPeer(), "library", path, specJson});
    return result.exitCode == 0;
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Collects the boxes shown while it lives; each is answered with OK.
class MessageBoxes {
public:
    MessageBoxes()
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            texts.push_back(request.text);
            captions.push_back(request.caption);
            return IDOK;
        });
    }
    ~MessageBoxes() { qm::platform::ui::SetMessageBoxHook(nullptr); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    std::vector<std::string> texts;
    std::vector<std::string> captions;
};

// A definition: the five text lines, then the rest as given.
inline std::string Definition(const std::string& rest, const std::string& manufacturer = "Acme",
                              const std::string& family = "Tapered")
{
    return manufacturer + "\nFixture 4x10\nAC-410\n" + family + "\nBone level\n" + rest;
}

}  // namespace annotations_test

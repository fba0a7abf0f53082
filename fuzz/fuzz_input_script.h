// The fuzz input read as a script: bytes one at a time (0 once it is used
// up) and short texts whose length is the next byte, bounded by the caller,
// so that a target can build any reply or request a peer could send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

class InputScript {
public:
    InputScript(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A text of fewer than `lengthBound` bytes.
    std::string Text(size_t lengthBound)
    {
        const size_t length = Byte() % lengthBound;
        std::string text;
        for (size_t i = 0; i < length && More(); ++i)
            text += static_cast<char>(Byte());
        return text;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

}  // namespace qm::fuzz

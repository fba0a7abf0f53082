// ko::dicom::a_abort: what a receive raises when the peer aborts the
// association, with the source and reason the peer gave.
#pragma once

#include <cstdint>
#include <exception>

namespace ko::dicom {

class a_abort : public std::exception {
public:
    a_abort(std::uint8_t source, std::uint8_t reason) noexcept : m_source(source), m_reason(reason) {}
    const char* what() const noexcept override { return "Association aborted"; }
    std::uint8_t source() const noexcept { return m_source; }
    std::uint8_t reason() const noexcept { return m_reason; }

private:
    std::uint8_t m_source;
    std::uint8_t m_reason;
};

}  // namespace ko::dicom

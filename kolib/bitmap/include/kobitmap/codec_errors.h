// The failures raised by the codecs over outside libraries, each carrying the
// library's own message text.
#pragma once

#include <stdexcept>

namespace ko::codec {

class jpeg_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class j2k_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class jpegls_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ko::codec

// What other parts of the library need of the certificate stores.
#pragma once

#include <string>
#include <vector>

#include "certificate.h"

namespace ko {

// "Ko.sst" in the maker's common data folder.
std::string library_store_path();

// The certificates of the library's own store, when its file exists; the TLS
// clients trust them besides the system's authorities.
std::vector<certificate_ptr> library_store_certificates();

// The system's authorities (the "ROOT" store).
inline constexpr const char* system_ca_bundle = "/etc/ssl/certs/ca-certificates.crt";

}  // namespace ko

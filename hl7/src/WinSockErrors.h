// The listener names the shared Windows Sockets error table as its own.
#pragma once

#include "platform/winsock_error.h"

namespace Orvane::Net {
using namespace qm::platform::winsock;
}  // namespace Orvane::Net

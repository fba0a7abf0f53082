// The storage-engine provider behind Ko_CreateDataProvider("ese").
#pragma once

#include <string_view>

#include "Ko/Data.h"

namespace ko::ese {

// A new engine instance for the options text ("folder[;...]"), handed out
// with one reference; engine failures are raised in the "jet" category.
HRESULT create_provider(std::string_view options, Ko::Data::IProvider** out);

}  // namespace ko::ese

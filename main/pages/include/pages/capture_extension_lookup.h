// The capture extensions the pages ask about: whether an identifier (an
// embedded file's name, compared ignoring case) is that of a loaded capture
// extension, and its descriptive name. The capture subsystem sits above the
// pages and installs the lookup at start-up; with nothing installed no
// identifier is known.
#pragma once

#include <functional>

#include "platform/afx.h"

namespace qm::pages {

using CaptureExtensionLookup = std::function<bool(const char* identifier, CString& descriptiveName)>;

// An empty function puts "nothing installed" back.
void InstallCaptureExtensionLookup(CaptureExtensionLookup lookup);
bool FindCaptureExtensionName(const char* identifier, CString& descriptiveName);

}  // namespace qm::pages

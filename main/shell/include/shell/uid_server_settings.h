// The external UID generation server of the configuration, handed to the
// UID generator at start-up and again after the preferences, so a changed
// server is used from then on.
#pragma once

namespace qm::shell {

// Enabled, host and port from the configuration, with no station name.
void ApplyUidServerSettings();

}  // namespace qm::shell

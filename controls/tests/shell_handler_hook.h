// The shell's open sends documents and URLs to this program instead of the
// desktop's handler ("xdg-open" puts the desktop back). Kept in a source of
// its own: the core layer's show-command constants clash with the UI
// layer's.
#pragma once

#include <string>

namespace qm::test {

void UseShellHandler(const std::string& program);

}  // namespace qm::test

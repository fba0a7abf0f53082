// A benchmark's set-up step run as a command (a generator script, a peer's
// indexing tool): its failure is told with the first part of its output and
// ends that benchmark's set-up.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "testsupport/peer_process.h"

inline bool RunSetUpCommand(const std::vector<std::string>& argv, const char* what, std::chrono::seconds timeOut)
{
    const auto ran = qm::test::RunCommand(argv, {}, timeOut);
    if (ran.exitCode != 0)
        std::fprintf(stderr, "%s failed: %s\n", what, ran.output.substr(0, 2000).c_str());
    return ran.exitCode == 0;
}

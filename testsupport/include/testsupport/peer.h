// Tests that need an outside peer (a DCMTK tool, pydicom, Xvfb, a locale):
// on a developer's machine a missing peer skips the test, but under CI
// (CI set in the environment) it fails, because scripts/install-deps installs
// every peer and a skip there means a broken install step.
#pragma once

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace qm::test {

inline bool UnderCi()
{
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

}  // namespace qm::test

// QM_REQUIRE_PEER(available, what): use in a test body or SetUp; returns from
// it (skipping, or failing under CI) when the peer is not available.
#define QM_REQUIRE_PEER(available, what)                                                      \
    do {                                                                                      \
        if (!(available)) {                                                                   \
            if (::qm::test::UnderCi())                                                        \
                GTEST_FAIL() << what << " is missing: scripts/install-deps should install it"; \
            else                                                                              \
                GTEST_SKIP() << what << " is missing";                                        \
        }                                                                                     \
    } while (0)

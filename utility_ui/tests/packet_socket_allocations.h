// Counts the array blocks of one chosen size that are allocated and not yet
// freed, so that tests can tell whether a buffer handed out by a socket was
// freed by someone.
#pragma once

#include <cstddef>

namespace qm::test {

// Starts watching blocks of exactly that size (0 stops); clears the count.
void WatchArraySize(size_t size);
// Watched blocks allocated and not freed since watching began.
long OutstandingArrays();

}  // namespace qm::test

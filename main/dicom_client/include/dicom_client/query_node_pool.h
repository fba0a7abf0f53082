// Room for the nodes of query-result trees and their datasets, taken in
// order from blocks of a few KiB that each thread fills in turn, and handed
// back to the allocator a block at a time once every node in it is gone. A
// local study query makes thousands of nodes at once and lets them all go at
// once: one allocation and one release each cost more than the node's own
// work, and the blocks keep a tree's nodes side by side. A node may be let go
// of on any thread, and after the thread that made it has ended. A dataset
// kept past its tree keeps its block (16 KiB) until it goes too. A node made
// on a thread whose block has gone with its other objects (as the thread or
// the process ends) lies in a block of its own.
#pragma once

#include <cstddef>

void* AllocateQueryNode(size_t size);
void FreeQueryNode(void* node) noexcept;

// The object block: an 8-byte header {strong count, allocation count} placed
// directly before every object. Both counts live in one 64-bit word (strong in
// the low half, allocation in the high half, as little-endian memory lays them
// out), so every change sees both counts at once and exactly one operation
// takes the second count to zero and frees the block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

namespace Vu::Block {

// A new block with both counts 1 for an object of max(size, 4) bytes; returns
// the object's address, or null with E_OUTOFMEMORY recorded.
void* Allocate(std::size_t size) noexcept;

LONG StrongCount(const void* object) noexcept;
LONG AllocationCount(const void* object) noexcept;

// Adds a strong reference unless the strong count is 0. Returns the new count,
// 0 when refused.
LONG TryAddStrong(void* object) noexcept;

// Drops a strong reference when the count is above 0. Returns false when it
// was already 0; otherwise `remaining` receives the new count. Frees the block
// when both counts are now 0.
bool DropStrong(void* object, LONG& remaining) noexcept;

// Adds an allocation reference unless the allocation count is 0.
bool TryAddAllocation(void* object) noexcept;

// Drops an allocation reference when the count is above 0; returns the new
// count (0 when it was already 0). Frees the block when both counts are now 0.
LONG DropAllocation(void* object) noexcept;

}  // namespace Vu::Block

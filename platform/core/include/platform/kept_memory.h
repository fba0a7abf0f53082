// Large blocks of memory kept, when freed, for the next block of the same
// size. Pictures come in a few sizes and are made and dropped over and over
// (an operation's intermediate image, a gallery refilled for each patient);
// memory just taken from the system costs a page fault for every 4 KiB it is
// first written, often more than the work done in it, and glibc gives the
// top of its heap back to the system as soon as the last picture there goes.
// The newest blocks are kept, up to kKeptMemoryBytes in all; the oldest go
// back to the system to make room.
#pragma once

#include <cstddef>

// Under AddressSanitizer every block goes straight back, so that a picture
// read after it was freed is still reported rather than read in a block
// handed to the next one.
#if defined(__SANITIZE_ADDRESS__)
#define QM_KEEP_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_KEEP_MEMORY 0
#endif
#endif
#ifndef QM_KEEP_MEMORY
#define QM_KEEP_MEMORY 1
#endif

namespace qm::platform {

inline constexpr bool kMemoryKept = QM_KEEP_MEMORY != 0;
inline constexpr std::size_t kKeptMemoryBytes = std::size_t(48) << 20;
// Smaller blocks are malloc's own business: its bins reuse them well.
inline constexpr std::size_t kKeptMemoryMinimum = std::size_t(64) << 10;

// As malloc (the contents are undefined), from a kept block of exactly
// `bytes` when there is one.
void* TakeMemory(std::size_t bytes) noexcept;
// As calloc: a kept block cleared (cheaper than the page faults of fresh
// zero pages), else calloc's own.
void* TakeZeroedMemory(std::size_t bytes) noexcept;
// As free for a block of `bytes` from TakeMemory, TakeZeroedMemory, malloc or calloc.
void GiveBackMemory(void* block, std::size_t bytes) noexcept;
// The bytes kept now.
std::size_t KeptMemoryBytes() noexcept;

}  // namespace qm::platform

// COSPIDGenerator: a thread-safe 64-bit counter that hands out identifiers,
// starting at a random value so that identifiers differ between runs.
#pragma once

#include <cstdint>
#include <mutex>

class COSPIDGenerator {
public:
    // Seeds the random generator with the time and starts at its first value.
    COSPIDGenerator();
    COSPIDGenerator(const COSPIDGenerator&) = delete;
    COSPIDGenerator& operator=(const COSPIDGenerator&) = delete;
    virtual ~COSPIDGenerator() = default;

    virtual void SetValue(uint64_t value);
    // The next value, then one more (carrying into the upper 32 bits).
    virtual uint64_t NextID();

private:
    uint64_t m_next;
    std::mutex m_lock;
};

// The program's three generators: window timers, decoded image frames and
// print-layout tiles.
COSPIDGenerator& OSPTimerIDGenerator();
COSPIDGenerator& OSPFrameIDGenerator();
COSPIDGenerator& OSPTileIDGenerator();

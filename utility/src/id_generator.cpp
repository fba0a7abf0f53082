#include "utility/id_generator.h"

#include <ctime>

#include "utility/random_values.h"

COSPIDGenerator::COSPIDGenerator()
{
    OSPSeedRandom(static_cast<unsigned int>(std::time(nullptr)));
    m_next = static_cast<uint64_t>(OSPRandomNext());
}

void COSPIDGenerator::SetValue(uint64_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_next = value;
}

uint64_t COSPIDGenerator::NextID()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_next++;
}

COSPIDGenerator& OSPTimerIDGenerator()
{
    static COSPIDGenerator generator;
    return generator;
}

COSPIDGenerator& OSPFrameIDGenerator()
{
    static COSPIDGenerator generator;
    return generator;
}

COSPIDGenerator& OSPTileIDGenerator()
{
    static COSPIDGenerator generator;
    return generator;
}

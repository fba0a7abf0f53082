// The table that maps 16-bit grey samples to 8-bit display values: which bits
// carry the picture, one of seventeen conversion types, then brightness,
// contrast and gamma.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// Holds the counters, two byte tables and the bit layout that turn a sample into a display value.
// Build takes the samples with all settings, and MapSample then converts one value at a time with
// a shift, a bound check and a table read. The private steps pass little between them and share
// the member fields instead, so a change to one field can affect several steps.
class COIPLookupTable16 {
public:
    // Conversion types of Build.
    enum Type : int {
        kLinear = 0,
        kCumulativeEqualize = 1,
        kDistinctLevelEqualize = 2,
        kProbabilityEqualize = 3,
        kPercentile2 = 4,
        kAutomaticWindow = 5,
        kRawMinMax = 6,
        kRampsDental = 7,
        kRampsWindow = 8,
        kMinMaxStretch = 9,
        kOneSided2 = 10,
        kTopCut3 = 11,
        kPeak = 12,
        kPercentile1 = 13,
        kPercentileHalf = 14,
        kPercentileTenth = 15,
        kOneSided1 = 16,
    };

    COIPLookupTable16();

    // Rows of width samples, each followed by rowPadding samples. The two
    // unnamed integers are accepted for the callers' sake and not used.
    void Build(const uint16_t* samples, DWORD width, DWORD height, bool positive, DWORD rowPadding, int type,
               DWORD bitsStored, DWORD lowestBit, bool automaticBits, int brightness, int contrast, double gamma,
               int, int, int percent);
    BYTE MapSample(uint16_t value, bool zeroForOverflow) const
    {
        // With lowest bit 4, the sample 0x1234 becomes index 0x123, which is 291.
        const DWORD reduced = static_cast<DWORD>(value) >> m_lowestBit;
        // The bound is tested before masking, so a value that is too large does not wrap round to
        // a low entry. With 4096 entries and lowest bit 0, a sample of 5000 skips the table and
        // gives 255, or 0 when zeroForOverflow is set.
        if (reduced < m_entries)
            return m_table[reduced & m_mask];
        return zeroForOverflow ? 0 : 255;
    }

    DWORD GetSignificantBits() const { return m_significantBits; }
    DWORD GetLowestBit() const { return m_lowestBit; }
    DWORD GetBitCount() const { return m_bitCount; }
    DWORD GetEntries() const { return m_entries; }
    bool IsReduced() const { return m_reduced; }
    // Index is a sample already shifted down by the lowest bit. Unlike MapSample, this applies
    // neither bound nor mask.
    BYTE GetEntry(DWORD index) const { return m_table[index]; }

    static constexpr size_t kCounters = 65537;
    static constexpr size_t kTableSize = 65543;

private:
    // Receives only the visitor, so the sample pointer, dimensions and row padding have to be in
    // the members beforehand.
    template <class Visit>
    void ForEachSample(const Visit& visit) const;
    void FullPath(int type, bool positive);
    void ReducedPath(int type, bool positive);
    void RawMinMax();
    void Ramps(int type);
    // The stretches fill target[0 .. levels − 1] from the first levels counters.
    void Stretch(BYTE* target, DWORD levels, DWORD low, DWORD high) const;
    void PercentileStretch(BYTE* target, DWORD levels, double below, double above) const;
    void MinMaxStretch(BYTE* target, DWORD levels) const;
    void OneSidedStretch(BYTE* target, DWORD levels, double fraction, bool positive, bool topCut) const;
    void PeakStretch(BYTE* target, DWORD levels, int percent, bool reducedPath) const;
    void AutomaticWindow(BYTE* target, DWORD levels, bool reducedPath) const;
    void Equalize(bool distinctLevels);
    void ProbabilityEqualize();
    void ComposeAndSmooth();
    void ToneAdjust(int brightness, int contrast, double gamma);
    DWORD ScanBelow(DWORD levels, uint64_t threshold) const;
    DWORD ScanAbove(DWORD levels, uint64_t threshold) const;
    // Needs 64 bits because a sum of 32-bit counters can pass 32 bits: 65536 × 65536 samples make
    // 2^32.
    uint64_t Total(DWORD levels) const;

    // The three arrays lie inside the object, which makes it over 390,000 bytes; mind the stack
    // when declaring one locally.
    uint32_t m_counts[kCounters];
    BYTE m_table[kTableSize];
    BYTE m_second[kTableSize];
    const uint16_t* m_samples = nullptr;
    DWORD m_width = 0;
    DWORD m_height = 0;
    DWORD m_rowPadding = 0;
    DWORD m_bitsStored = 16;
    DWORD m_lowestBit = 0;
    DWORD m_significantBits = 16;
    DWORD m_bitCount = 16;
    DWORD m_mask = 0xFFFF;
    DWORD m_entries = 0x10000;
    bool m_reduced = false;
    DWORD m_reduceShift = 8;
    int m_percent = 0;
};

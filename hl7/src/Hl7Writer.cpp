/*
 * Builds a message text from arrays of text pointers, each with the segment name in element 0. The
 * version in MSH-12 picks a column of the count table, and that count fixes how many fields of a
 * segment are written, empty ones included. The arrays must be long enough for that count, since
 * their length cannot be checked here.
 */
#include "Hl7Writer.h"

#include <cstring>

#include "Hl7Message.h"

namespace Orvane::Hl7 {

namespace {

struct SegmentCounts {
    const char* name;
    unsigned counts[8];  // 2.1, 2.2, 2.3, 2.3.1, 2.4, 2.5, 2.5.1, 2.6
};

constexpr SegmentCounts kCounts[] = {
    {"MSH", {14, 17, 19, 20, 21, 21, 21, 25}},
    {"MSA", {5, 6, 6, 6, 6, 6, 6, 8}},
    {"ERR", {1, 1, 1, 1, 1, 12, 12, 12}},
    {"PID", {20, 27, 30, 30, 38, 39, 39, 39}},
    {"PV1", {49, 50, 52, 52, 52, 52, 52, 52}},
    {"PV2", {0, 9, 37, 37, 47, 49, 49, 50}},
};

int VersionColumn(uint32_t versionNumber) {
    switch (versionNumber) {
    case 210: return 0;
    case 220: return 1;
    case 230: return 2;
    case 231: return 3;
    case 240: return 4;
    case 250: return 5;
    case 251: return 6;
    case 260: return 7;
    default: return -1;
    }
}

void AppendField(std::string& out, const char* text) {
    if (text != nullptr) out += text;
}

}  // namespace

unsigned FieldCount(const char* segmentName, uint32_t versionNumber) {
    const int column = VersionColumn(versionNumber);
    if (segmentName == nullptr || column < 0) return 0;
    for (const SegmentCounts& entry : kCounts)
        if (std::strcmp(entry.name, segmentName) == 0) return entry.counts[column];
    return 0;
}

std::string WriteMessage(SegmentArray msh, const std::vector<SegmentArray>& further) {
    const uint32_t version = VersionNumberOf(msh[10]);
    std::string out = "MSH|^~\\&|";

    const unsigned mshCount = FieldCount(msh[0], version);
    // The count includes MSH-1 and MSH-2, which the fixed prefix has already written. For 2.5 the
    // count 21 gives 19, and element 19 is MSH-21; an unknown version writes MSH-3 alone.
    const unsigned mshLast = mshCount >= 3 ? mshCount - 2 : 1;
    for (unsigned i = 1; i <= mshLast; ++i) {
        if (i > 1) out += '|';
        AppendField(out, msh[i]);
    }
    out += '\r';

    for (SegmentArray segment : further) {
        const unsigned count = FieldCount(segment[0], version);
        // A count of 0, from an unknown name or version or from PV2 in 2.1, still writes one
        // field.
        const unsigned last = count == 0 ? 1 : count;
        AppendField(out, segment[0]);
        for (unsigned i = 1; i <= last; ++i) {
            out += '|';
            AppendField(out, segment[i]);
        }
        out += '\r';
    }
    return out;
}

}  // namespace Orvane::Hl7

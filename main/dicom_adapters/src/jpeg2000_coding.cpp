#include "dicom_adapters/jpeg2000_coding.h"

#include <strings.h>

#include "dicom_adapters/dicom_values.h"

namespace {

constexpr uint32_t kTransferSyntaxTag = 0x00020010;
constexpr uint32_t kPixelDataTag = 0x7FE00010;
constexpr const char* kJpeg2000LosslessOnly = "1.2.840.10008.1.2.4.90";
constexpr const char* kJpeg2000 = "1.2.840.10008.1.2.4.91";

constexpr uint16_t kSoc = 0xFF4F;
constexpr uint16_t kSot = 0xFF90;
constexpr uint16_t kSod = 0xFF93;
constexpr uint16_t kEoc = 0xFFD9;
constexpr uint16_t kCod = 0xFF52;
constexpr uint16_t kCoc = 0xFF53;
constexpr uint16_t kQcd = 0xFF5C;
constexpr uint16_t kQcc = 0xFF5D;
constexpr uint8_t kReversibleWavelet = 1;

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Read32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// What the marker segments of one header say about reversibility.
struct HeaderVerdict {
    bool irreversible = false;
    bool codingSeen = false;
};

// One marker segment's body (after its length field), body length n.
void JudgeSegment(uint16_t marker, const uint8_t* body, size_t n, bool manyComponents, HeaderVerdict& verdict)
{
    switch (marker) {
    case kCod:
        // Scod, progression, layers (2), MCT, then SPcod: levels, block
        // width, block height, block style, transformation.
        if (n < 10) {
            verdict.irreversible = true;
            return;
        }
        verdict.codingSeen = true;
        if (body[9] != kReversibleWavelet)
            verdict.irreversible = true;
        return;
    case kCoc: {
        // The component index is one byte, or two with more than 256 components.
        const size_t skip = manyComponents ? 2 : 1;
        if (n < skip + 6 || body[skip + 5] != kReversibleWavelet)
            verdict.irreversible = true;
        return;
    }
    case kQcd:
        if (n < 1 || (body[0] & 0x1F) != 0)
            verdict.irreversible = true;
        return;
    case kQcc: {
        const size_t skip = manyComponents ? 2 : 1;
        if (n < skip + 1 || (body[skip] & 0x1F) != 0)
            verdict.irreversible = true;
        return;
    }
    default: return;
    }
}

// Walks the marker segments from p up to the marker that ends the header
// (SOT for the main header, SOD for a tile-part header); returns the
// position of that marker, or 0 when the bytes end or are malformed first.
size_t WalkHeader(const uint8_t* data, size_t length, size_t p, uint16_t end, bool manyComponents,
                  HeaderVerdict& verdict)
{
    while (p + 2 <= length) {
        const uint16_t marker = Read16(data + p);
        if (marker == end)
            return p;
        if ((marker & 0xFF00) != 0xFF00 || marker == kSot || marker == kSod || marker == kEoc || p + 4 > length)
            return 0;
        const size_t segment = Read16(data + p + 2);
        if (segment < 2 || p + 2 + segment > length)
            return 0;
        JudgeSegment(marker, data + p + 4, segment - 2, manyComponents, verdict);
        p += 2 + segment;
    }
    return 0;
}

}  // namespace

bool IsReversibleJpeg2000Codestream(const uint8_t* data, size_t length)
{
    if (!data || length < 4 || Read16(data) != kSoc)
        return false;
    // The image and tile size segment comes first and holds the component count.
    if (Read16(data + 2) != 0xFF51 || length < 6)
        return false;
    const size_t siz = Read16(data + 4);
    if (siz < 38 || 4 + siz > length)
        return false;
    const bool manyComponents = Read16(data + 4 + 36) > 256;
    HeaderVerdict main;
    size_t tile = WalkHeader(data, length, 4 + siz, kSot, manyComponents, main);
    if (tile == 0 || main.irreversible || !main.codingSeen)
        return false;
    // Tile-part headers may code differently; each is read as far as the bytes go.
    while (tile != 0 && tile + 12 <= length && Read16(data + tile) == kSot) {
        const uint32_t partLength = Read32(data + tile + 6);
        HeaderVerdict part;
        if (WalkHeader(data, length, tile + 12, kSod, manyComponents, part) == 0 || part.irreversible)
            return false;
        if (partLength == 0 || partLength > length - tile)
            break;
        tile += partLength;
    }
    return true;
}

BOOL IsLosslessJpeg2000Dataset(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return FALSE;
    const CString syntax = GetDicomString(dataset, kTransferSyntaxTag);
    if (syntax.CompareNoCase(kJpeg2000LosslessOnly) == 0)
        return TRUE;
    if (syntax.CompareNoCase(kJpeg2000) != 0)
        return FALSE;
    const Ko::Dicom::Element pixels = dataset.GetElement(kPixelDataTag);
    if (!pixels || pixels.GetValueKind() != Ko::Dicom::ValueKind::Fragments)
        return FALSE;
    // Each frame's codestream begins a fragment; the offset table and the
    // later fragments of a frame do not begin with SOC.
    bool anyFrame = false;
    for (UINT i = 0; i < pixels.GetCount(); ++i) {
        const uint8_t* data = nullptr;
        UINT length = 0;
        if (!pixels.GetFragment(i, data, length))
            return FALSE;
        if (length < 2 || Read16(data) != kSoc)
            continue;
        if (!IsReversibleJpeg2000Codestream(data, length))
            return FALSE;
        anyFrame = true;
    }
    return anyFrame ? TRUE : FALSE;
}

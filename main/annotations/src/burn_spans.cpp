#include "burn_spans.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imaging/image.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

BYTE* PictureRow(COIPImage& target, const CRect& area, int y, size_t bytesPerPixel)
{
    return target.GetBufferRow(target.GetHeight() - 1 - DWORD(area.top + y)) + size_t(area.left) * bytesPerPixel;
}

// count pixels of one blue-green-red colour, four at a time from a pattern
// of four (the last four written over the ones before where they overlap).
void FillBgr(BYTE* p, int count, const BYTE pattern[12])
{
    if (count >= 4) {
        for (int x = 0; x + 4 <= count; x += 4)
            std::memcpy(p + 3 * x, pattern, 12);
        std::memcpy(p + 3 * (count - 4), pattern, 12);
        return;
    }
    for (int x = 0; x < count; ++x, p += 3) {
        p[0] = pattern[0];
        p[1] = pattern[1];
        p[2] = pattern[2];
    }
}

// count bytes of one value, a word at a time (a stroke's runs are a few
// pixels, for which a call to memset costs more than the stores).
void FillBytes(BYTE* p, size_t count, BYTE value)
{
    if (count >= 8) {
        const uint64_t word = 0x0101010101010101ull * value;
        for (size_t i = 0; i + 8 <= count; i += 8)
            std::memcpy(p + i, &word, sizeof word);
        std::memcpy(p + count - 8, &word, sizeof word);
    } else if (count >= 4) {
        const uint32_t word = 0x01010101u * value;
        std::memcpy(p, &word, sizeof word);
        std::memcpy(p + count - 4, &word, sizeof word);
    } else {
        for (size_t i = 0; i < count; ++i)
            p[i] = value;
    }
}

}  // namespace

CColourSpanWriter::CColourSpanWriter(COIPImage& target, const CRect& area, std::function<BYTE(QRgb)> greyIndex)
    : m_target(target), m_area(area), m_greyIndex(std::move(greyIndex))
{
}

void CColourSpanWriter::BeginShape(QRgb colour)
{
    if (m_greyIndex) {
        m_index = m_greyIndex(colour | 0xFF000000u);
        return;
    }
    for (int k = 0; k < 12; k += 3) {
        m_bgr[k] = static_cast<BYTE>(qBlue(colour));
        m_bgr[k + 1] = static_cast<BYTE>(qGreen(colour));
        m_bgr[k + 2] = static_cast<BYTE>(qRed(colour));
    }
}

void CColourSpanWriter::Row(int y, const int* runs, size_t count)
{
    if (m_greyIndex) {
        BYTE* row = PictureRow(m_target, m_area, y, 1);
        for (size_t i = 0; i < count; ++i, runs += 2)
            FillBytes(row + runs[0], size_t(runs[1] - runs[0]), m_index);
        return;
    }
    BYTE* row = PictureRow(m_target, m_area, y, 3);
    for (size_t i = 0; i < count; ++i, runs += 2)
        FillBgr(row + size_t(runs[0]) * 3, runs[1] - runs[0], m_bgr);
}

void CWatermarkSpans::Row(int y, const int* runs, size_t count)
{
    for (size_t i = 0; i < count; ++i, runs += 2)
        m_runs.push_back({y, runs[0], runs[1]});
}

void CWatermarkSpans::Shift(COIPImage& target, const CRect& area, int delta, size_t bytesPerPixel)
{
    // Runs of several shapes may overlap: each row's are joined first. One
    // shape's come in order already.
    const auto before = [](const Run& a, const Run& b) { return a.y != b.y ? a.y < b.y : a.left < b.left; };
    if (!std::is_sorted(m_runs.begin(), m_runs.end(), before))
        std::sort(m_runs.begin(), m_runs.end(), before);
    const BYTE step = static_cast<BYTE>(std::min(std::abs(delta), 255));
    const bool up = delta >= 0;
    BYTE table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<BYTE>(std::clamp(v + delta, 0, 255));
    for (size_t i = 0; i < m_runs.size();) {
        const int y = m_runs[i].y;
        const int left = m_runs[i].left;
        int right = m_runs[i].right;
        for (++i; i < m_runs.size() && m_runs[i].y == y && m_runs[i].left <= right; ++i)
            right = std::max(right, m_runs[i].right);
        BYTE* p = PictureRow(target, area, y, bytesPerPixel) + size_t(left) * bytesPerPixel;
        const size_t bytes = size_t(right - left) * bytesPerPixel;
        size_t b = 0;
#ifdef __SSE2__
        // Each byte moved by the delta and held within 0..255, sixteen at a
        // time, as the table does one at a time.
        const __m128i by = _mm_set1_epi8(static_cast<char>(step));
        for (; b + 16 <= bytes; b += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + b), up ? _mm_adds_epu8(v, by) : _mm_subs_epu8(v, by));
        }
#endif
        for (; b < bytes; ++b)
            p[b] = table[p[b]];
    }
}

void CWatermarkSpans::UnderMask(const std::function<QRgb*(int)>& row, QRgb ink,
                                const std::function<void(int, int, int)>& mark) const
{
    for (const Run& run : m_runs) {
        QRgb* pixels = row(run.y);
        for (int x = run.left; x < run.right; ++x)
            if (pixels[x] == 0)
                pixels[x] = ink;
        mark(run.y, run.left, run.right);
    }
}

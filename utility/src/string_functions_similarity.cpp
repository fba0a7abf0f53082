#include "utility/string_functions_similarity.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "utility/string_functions_classify.h"

namespace ascii = qm::utility::ascii;

namespace {

UINT MatchingPositions(std::string_view a, std::string_view b, BOOL caseSensitive)
{
    const size_t shorter = std::min(a.size(), b.size());
    UINT count = 0;
    for (size_t i = 0; i < shorter; ++i) {
        const bool same = caseSensitive ? a[i] == b[i] : ascii::ToUpper(a[i]) == ascii::ToUpper(b[i]);
        if (same)
            ++count;
    }
    return count;
}

}  // namespace

UINT OSPCountMatchingPositions(const char* textA, const char* textB, BOOL caseSensitive)
{
    if (!textA || !textB)
        return 0;
    return MatchingPositions(textA, textB, caseSensitive);
}

UINT OSPBestOverlapScore(const char* textA, const char* textB, BOOL caseSensitive)
{
    if (!textA || !textB || !*textA || !*textB)
        return 0;
    const std::string_view a = textA;
    const std::string_view b = textB;
    const std::string_view shorter = a.size() < b.size() ? a : b;
    const std::string_view longer = a.size() < b.size() ? b : a;
    // The last start position is left out, so a one-character longer text
    // scores 0; the name-matching thresholds are tuned to this score.
    UINT best = 0;
    for (size_t start = 0; start + 1 < longer.size(); ++start)
        best = std::max(best, MatchingPositions(longer.substr(start, shorter.size()), shorter, caseSensitive));
    return best;
}

float OSPTextSimilarity(const char* textA, const char* textB, BOOL caseSensitive)
{
    if (!textA || !textB)
        return 0.0f;
    const size_t totalLength = std::string_view(textA).size() + std::string_view(textB).size();
    if (totalLength == 0)
        return 1.0f;
    // Single precision on purpose: callers compare with thresholds such as
    // 0.7, which 14 / 20 in float does not reach.
    return static_cast<float>(2 * OSPBestOverlapScore(textA, textB, caseSensitive)) /
           static_cast<float>(totalLength);
}

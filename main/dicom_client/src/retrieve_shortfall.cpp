/*
 * Compares the images a retrieve asked for with those that came in and builds the user's text from
 * the differences. DescribeMissingImages first gathers the UIDs received, then tests the
 * identifier's own instance list, the failed count of the final response, and last its counts of
 * images sent. Each test that finds a gap adds one line, and the lines are joined at the end. The
 * helpers turn an absent response, tag or value into an empty list or a zero, so that a source
 * with nothing to say adds no line.
 */
#include "retrieve_shortfall.h"

#include <set>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "utility/translator.h"

namespace {

// A tag holds its group in the high 16 bits and its element in the low 16: 0x00001021 is
// (0000,1021).
constexpr uint32_t kShortfallCompletedSubOperations = 0x00001021;
constexpr uint32_t kShortfallFailedSubOperations = 0x00001022;
constexpr uint32_t kShortfallWarningSubOperations = 0x00001023;
constexpr uint32_t kShortfallLevel = 0x00080052;
constexpr uint32_t kShortfallSopInstanceUid = 0x00080018;
constexpr uint32_t kShortfallFailedSopInstanceUids = 0x00080058;
// A long list is cut: the first UIDs tell the user what to look for.
constexpr size_t kShortfallUidsNamed = 10;

// Blank values are dropped after trimming, so an empty result covers a null dataset, an absent tag
// and a tag with nothing in it alike.
std::vector<std::string> UidsOf(const Ko::Dicom::Dataset& dataset, uint32_t tag)
{
    std::vector<std::string> uids;
    CStringArray values;
    if (!!dataset && GetDicomStrings(dataset, tag, values))
        for (INT_PTR i = 0; i < values.GetCount(); ++i) {
            CString uid = values[i];
            uid.Trim();
            if (!uid.IsEmpty())
                uids.emplace_back(uid.GetString());
        }
    return uids;
}

// Twelve UIDs give the first ten followed by ", ..."; exactly ten are listed in full without it.
CString ListedUids(const std::vector<std::string>& uids)
{
    CString list;
    for (size_t i = 0; i < uids.size() && i < kShortfallUidsNamed; ++i) {
        if (i > 0)
            list += ", ";
        list += uids[i].c_str();
    }
    if (uids.size() > kShortfallUidsNamed)
        list += ", ...";
    return list;
}

// As the retrieve service sends it: an identifier without a level is an
// image-level one when it names an instance.
bool AsksForImages(const Ko::Dicom::Dataset& identifier)
{
    CString level = GetDicomString(identifier, kShortfallLevel);
    level.Trim();
    if (level.IsEmpty())
        return !UidsOf(identifier, kShortfallSopInstanceUid).empty();
    // Any other level, such as SERIES, gives false even if the identifier also names instances.
    return level.CompareNoCase("IMAGE") == 0;
}

// Zero stands for a null response and for an absent tag.
int64_t SubOperationCount(const Ko::Dicom::Dataset& response, uint32_t tag)
{
    return !!response && response.Contains(tag) ? GetDicomInt64(response, tag) : 0;
}

}  // namespace

CString DescribeMissingImages(const Ko::Dicom::Dataset& identifier, const Ko::Dicom::Dataset& finalResponse,
                              const std::vector<Ko::Dicom::Dataset>& arrived)
{
    // A set, so an image that arrived twice counts once in the comparisons below.
    std::set<std::string> received;
    for (const Ko::Dicom::Dataset& image : arrived) {
        CString uid = GetDicomString(image, kShortfallSopInstanceUid);
        uid.Trim();
        received.insert(uid.GetString());
    }
    // Each line says what the user could not otherwise tell: the images
    // named and missing; else the server's own failures; and images the
    // server counts as sent that never came.
    std::vector<CString> lines;
    if (const std::vector<std::string> uids = UidsOf(identifier, kShortfallSopInstanceUid);
        !!identifier && AsksForImages(identifier) && !uids.empty()) {
        // Repeated UIDs in the identifier collapse here, so both numbers of the message count
        // distinct images, and the missing ones are listed in sorted order.
        const std::set<std::string> asked(uids.begin(), uids.end());
        std::vector<std::string> missing;
        for (const std::string& uid : asked)
            if (!received.count(uid))
                missing.push_back(uid);
        if (!missing.empty()) {
            CString line;
            line.Format(OSPTranslate("%d of the %d images asked for did not arrive: %s"), static_cast<int>(missing.size()),
                        static_cast<int>(asked.size()), ListedUids(missing).GetString());
            lines.push_back(line);
        }
    }
    // Skipped once the missing images are named above, or the same images would be reported twice.
    if (const int64_t failed = SubOperationCount(finalResponse, kShortfallFailedSubOperations); failed > 0 && lines.empty()) {
        const std::vector<std::string> uids = UidsOf(finalResponse, kShortfallFailedSopInstanceUids);
        CString line;
        if (uids.empty())
            line.Format(OSPTranslate("The server could not send %d of the images."), static_cast<int>(failed));
        else
            line.Format(OSPTranslate("The server could not send %d of the images: %s"), static_cast<int>(failed),
                        ListedUids(uids).GetString());
        lines.push_back(line);
    }
    // Images sent with a warning were still sent, so they count too: 7 completed and 1 warned of
    // against 6 received gives "8 images sent, but 6 arrived". This test does not depend on the
    // lines before it.
    const int64_t sent = SubOperationCount(finalResponse, kShortfallCompletedSubOperations) +
                         SubOperationCount(finalResponse, kShortfallWarningSubOperations);
    if (sent > static_cast<int64_t>(received.size())) {
        CString line;
        line.Format(OSPTranslate("The server reports %d images sent, but %d arrived."), static_cast<int>(sent),
                    static_cast<int>(received.size()));
        lines.push_back(line);
    }
    CString text;
    for (const CString& line : lines) {
        if (!text.IsEmpty())
            text += "\n";
        text += line;
    }
    return text;
}

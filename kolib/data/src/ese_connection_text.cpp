/*
 * Cuts a connection text at its semicolons into key and value segments, then reads the open
 * options from the segments named mode. The caller passes the result of split_connection_text to
 * parse_open_options; keys and words are compared through same_option, which does the trimming,
 * since the segments keep their blanks.
 */
#include "ese_connection_text.h"

namespace ko::ese {
namespace {

constexpr size_t kMaxSegments = 4;

std::string_view trimmed(std::string_view text) noexcept
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

// Gives at least one segment, even for empty text, and at most kMaxSegments: "a;b;c;d;e" yields a
// to d and drops the rest. Only the first equals sign divides, so "k=a=b" has the value "a=b".
// Without one the value stays unset, which differs from the empty value of "k=".
std::vector<connection_segment> split_connection_text(std::string_view text)
{
    std::vector<connection_segment> segments;
    while (segments.size() < kMaxSegments) {
        const size_t end = text.find(';');
        const std::string_view piece = text.substr(0, end);
        connection_segment segment;
        const size_t equals = piece.find('=');
        segment.key = std::string(piece.substr(0, equals));
        if (equals != std::string_view::npos)
            segment.value = std::string(piece.substr(equals + 1));
        segments.push_back(std::move(segment));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return segments;
}

// The word must be in lower case already, as only the text is trimmed and folded.
bool same_option(std::string_view text, std::string_view word) noexcept
{
    text = trimmed(text);
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

open_options parse_open_options(const std::vector<connection_segment>& segments)
{
    open_options options;
    // The first segment is never read as an option, even if its key is mode.
    for (size_t i = 1; i < segments.size(); ++i) {
        const connection_segment& segment = segments[i];
        if (!same_option(segment.key, "mode") || !segment.value)
            continue;
        // Words only switch options on, so several mode segments add up and unknown words are
        // passed over: "x;Mode=ReadOnly, exclusive" sets readOnly and exclusive.
        std::string_view words = *segment.value;
        for (;;) {
            const size_t comma = words.find(',');
            const std::string_view word = words.substr(0, comma);
            if (same_option(word, "readonly"))
                options.readOnly = true;
            else if (same_option(word, "exclusive"))
                options.exclusive = true;
            else if (same_option(word, "createnew"))
                options.createNew = true;
            if (comma == std::string_view::npos)
                break;
            words.remove_prefix(comma + 1);
        }
    }
    return options;
}

}  // namespace ko::ese

// The connection texts of the storage-engine provider: up to four segments
// separated by ";", each a key or key=value; the first key is a path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ko::ese {

struct connection_segment {
    std::string key;
    std::optional<std::string> value;
};

// Text after a fourth ";" is ignored.
std::vector<connection_segment> split_connection_text(std::string_view text);

// Whole-word comparison without regard to ASCII letter case, spaces around
// the text ignored ("MODE" matches "mode", "modes" does not).
bool same_option(std::string_view text, std::string_view word) noexcept;

struct open_options {
    bool readOnly = false;
    bool exclusive = false;
    bool createNew = false;
};

// The options of the "mode" segments ("readonly", "exclusive", "createnew").
open_options parse_open_options(const std::vector<connection_segment>& segments);

}  // namespace ko::ese

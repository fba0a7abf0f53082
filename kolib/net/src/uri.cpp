#include "uri.h"

#include <climits>
#include <cstdint>
#include <optional>

namespace ko::net {

namespace {

class UriCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "uri"; }
    std::string message(int code) const override
    {
        return code == 0 ? "Ok" : code == uri_invalid ? "Invalid URI" : "Internal error";
    }
};

// Being noreturn, it lets callers use a parsed result right after their check without an else
// branch.
[[noreturn]] void Invalid() { throw std::system_error(uri_invalid, _uri_category()); }

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Letters, digits, the unreserved extras (percent escapes pass through), the
// sub-delimiters, and every byte of 0x80 and above.
bool IsHostCharacter(unsigned char c)
{
    if (c >= 0x80)
        return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c))
        return true;
    switch (c) {
    case '%':
    case '-':
    case '.':
    case '_':
    case '~':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

// `host` keeps the brackets of an address such as "[::1]". After a colon without digits, `end`
// lies behind the colon and hasPortDigits stays false, which is how parse_uri tells "mailto:joe"
// from "host:80".
struct HostAndPort {
    std::string host;
    std::string portDigits;
    bool hasPortDigits = false;
    std::size_t end = 0;  // after the port digits, or after the host
};

std::size_t HostRun(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && IsHostCharacter(static_cast<unsigned char>(text[end])))
        ++end;
    return end;
}

// Reads a host and an optional port from `at`, and returns nullopt when no host can start there.
// It does not judge what follows; callers look at `end` for that.
std::optional<HostAndPort> ParseHostAndPort(std::string_view text, std::size_t at)
{
    HostAndPort result;
    std::size_t end = at;
    if (at < text.size() && text[at] == '[') {
        const std::size_t close = text.find(']', at);
        if (close == std::string_view::npos)
            return std::nullopt;
        // What stands between the brackets is taken as it is.
        end = close + 1;
    } else if (at < text.size() && IsDigit(static_cast<unsigned char>(text[at]))) {
        // A dotted IPv4 address: four decimal parts of at most 255.
        for (int part = 0; part < 4; ++part) {
            if (part > 0) {
                if (end >= text.size() || text[end] != '.')
                    return std::nullopt;
                ++end;
            }
            const std::size_t digits = end;
            unsigned value = 0;
            while (end < text.size() && IsDigit(static_cast<unsigned char>(text[end]))) {
                value = value * 10 + static_cast<unsigned>(text[end] - '0');
                // Checked after each digit, so a long run of digits stops here before `value`
                // could overflow: "256" fails at its third digit.
                if (value > 255)
                    return std::nullopt;
                ++end;
            }
            // Each part needs at least one digit, so "1..2.3" fails at its second part.
            if (end == digits)
                return std::nullopt;
        }
    } else {
        end = HostRun(text, at);
        if (end == at)
            return std::nullopt;
    }
    result.host.assign(text.substr(at, end - at));
    if (end < text.size() && text[end] == ':') {
        std::size_t digitsEnd = end + 1;
        while (digitsEnd < text.size() && IsDigit(static_cast<unsigned char>(text[digitsEnd])))
            ++digitsEnd;
        result.portDigits.assign(text.substr(end + 1, digitsEnd - end - 1));
        result.hasPortDigits = !result.portDigits.empty();
        // The colon is consumed even without digits; otherwise it would become the start of the
        // path.
        end = digitsEnd;
    }
    result.end = end;
    return result;
}

// Splits the text from `at` on. Whichever of '?' and '#' comes first decides: "/a?b#c?d" gives
// path "/a", query "b" and fragment "c?d", while "/a#b?c" has no query and the fragment "b?c". The
// marks themselves are not stored.
void PathQueryFragment(std::string_view text, std::size_t at, uri_parts& uri)
{
    // substr throws std::out_of_range for a start beyond the end.
    if (at > text.size())
        at = text.size();
    const std::string_view rest = text.substr(at);
    const std::size_t mark = rest.find_first_of("?#");
    uri.path.assign(rest.substr(0, mark));
    if (mark == std::string_view::npos)
        return;
    if (rest[mark] == '?') {
        const std::size_t hash = rest.find('#', mark + 1);
        uri.query.assign(rest.substr(mark + 1, hash == std::string_view::npos ? std::string_view::npos : hash - mark - 1));
        if (hash != std::string_view::npos)
            uri.fragment.assign(rest.substr(hash + 1));
    } else {
        uri.fragment.assign(rest.substr(mark + 1));
    }
}

int32_t PortOf(const std::string& digits)
{
    int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Tested at every digit, so the 64-bit value never exceeds ten times INT32_MAX plus 9 and
        // cannot overflow, however many digits come.
        if (value > INT32_MAX)
            Invalid();  // no port is that large
    }
    return static_cast<int32_t>(value);
}

}  // namespace

const std::error_category& _uri_category() noexcept
{
    // Error categories compare by address, so every uri error has to refer to this one object. It
    // is built at the first call.
    static const UriCategory category;
    return category;
}

uri_parts parse_uri(std::string_view text)
{
    uri_parts uri;
    uri.port = -1;
    text = text.substr(0, text.find('\0'));
    // Empty text is no error: all parts stay empty and the port is -1.
    if (text.empty())
        return uri;
    std::string portDigits;
    std::size_t rest = 0;
    const std::size_t first = text.find_first_of(":/@\\");
    if (first == std::string_view::npos) {
        const std::size_t end = HostRun(text, 0);
        if (end == 0)
            Invalid();
        uri.host.assign(text.substr(0, end));
        return uri;
    }
    const char c = text[first];
    // A slash ahead of any colon or '@' makes the whole text a path, so "a/b" has no host.
    if (c == '/' || c == '\\') {
        PathQueryFragment(text, 0, uri);
        return uri;
    }
    if (c == '@') {
        const auto parsed = ParseHostAndPort(text, first + 1);
        // With no host after the '@', as in "a@/b", the text is read as a path and no user
        // information is set.
        if (!parsed) {
            PathQueryFragment(text, 0, uri);
            return uri;
        }
        uri.user_info.assign(text.substr(0, first));
        uri.host = parsed->host;
        portDigits = parsed->portDigits;
        rest = parsed->end;
    } else if (text.size() - first - 1 >= 3 && text[first + 1] == '/' && text[first + 2] == '/') {
        uri.scheme.assign(text.substr(0, first));
        std::size_t hostStart = first + 3;
        const std::size_t stop = text.find_first_of("/@", hostStart);
        if (stop != std::string_view::npos && text[stop] == '@') {
            uri.user_info.assign(text.substr(hostStart, stop - hostStart));
            hostStart = stop + 1;
        }
        const auto parsed = ParseHostAndPort(text, hostStart);
        // After "//" a host is required, so this form raises where the other two fall back to
        // another reading.
        if (!parsed)
            Invalid();
        uri.host = parsed->host;
        portDigits = parsed->portDigits;
        rest = parsed->end;
    } else {
        const auto parsed = ParseHostAndPort(text, 0);
        if (!parsed) {
            uri.scheme.assign(text.substr(0, first));
            rest = first + 1;
        } else if (!parsed->hasPortDigits && parsed->host.size() == 1) {
            rest = 0;  // a drive letter: the whole text is a path
        } else if (!parsed->hasPortDigits) {
            uri.scheme = parsed->host;
            // Digits after the colon mean a port only when the text ends there or a slash follows:
            // "host:80/x" is host, port 80 and path "/x", but "tel:123;ext" is scheme "tel" with
            // path "123;ext".
            rest = first + 1;
        } else if (parsed->end == text.size() || text[parsed->end] == '/') {
            uri.host = parsed->host;
            portDigits = parsed->portDigits;
            rest = parsed->end;
        } else {
            uri.scheme = parsed->host;
            rest = first + 1;
        }
    }
    PathQueryFragment(text, rest, uri);
    // No digits leave the port at -1; "0" is a port of 0, which uri_text leaves out.
    if (!portDigits.empty())
        uri.port = PortOf(portDigits);
    return uri;
}

std::string uri_text(const uri_parts& uri)
{
    std::string text;
    if (!uri.scheme.empty())
        text += uri.scheme + ":";
    if (!uri.host.empty()) {
        text += "//" + uri.host;
        if (uri.port > 0)
            text += ":" + std::to_string(uri.port);
    }
    if (!uri.path.empty()) {
        // Without this slash, host "h" and path "a" would run together as "//ha". With no host the
        // path stays as it is, as in "mailto:joe".
        if (!uri.host.empty() && uri.path.front() != '/')
            text += '/';
        text += uri.path;
    }
    if (!uri.query.empty())
        text += "?" + uri.query;
    if (!uri.fragment.empty())
        text += "#" + uri.fragment;
    return text;
}

}  // namespace ko::net

// What an OpenID provider answers during a sign-in, read apart from the
// exchanges that bring it: the parameters of the final redirect, the token
// endpoint's JSON, the discovery document and a sign-in page's form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json_value.h"
#include "kocore/object.h"

namespace ko::net {

// No token lives longer than this, whatever the provider says.
inline constexpr std::int64_t oauth_longest_lifetime = 3600;

struct oauth_token {
    std::string access_token;
    std::string token_type;
    std::string id_token;
    // Seconds from the answer until the token expires, at most an hour; -1
    // when the answer gave no lifetime.
    std::int64_t lifetime = -1;
};

// The lifetime an "expires_in" value gives: its seconds capped at an hour; a
// value that is not a count of seconds counts as the hour.
std::int64_t oauth_lifetime(std::string_view expires_in) noexcept;

// Reads a redirect's parameter text ("name=value&..."; values as received,
// not decoded) into the token. E_FAIL for a piece that begins with "error"
// in any case, or a "state" other than `state`; S_OK otherwise.
HRESULT read_redirect_parameters(std::string_view text, std::string_view state, oauth_token& token);

// Reads a token endpoint's JSON answer into the token: SEC_E_INVALID_TOKEN
// when the body is not a JSON object with an access token.
HRESULT read_token_response(std::string_view body, oauth_token& token);

// The discovery document of a text; empty when the text is not a JSON object.
Ko::Handle<Vu::Json::Value> read_discovery_document(std::string_view text);
// A string member of the document; empty when absent or not a string.
std::string discovery_member(Vu::Json::Value& document, std::string_view key);

struct sign_in_form {
    std::string action;
    // The inputs as a form post: name "=" percent-encoded value, joined by "&".
    std::string body;
};

// The first form of a sign-in page read as XML; false when the page has none.
bool read_sign_in_form(const std::uint8_t* data, std::size_t size, sign_in_form& form);

}  // namespace ko::net

// Arbitrary bytes as what an OpenID provider answers: the first byte picks a
// redirect's parameter text, a token endpoint's JSON or a discovery
// document, the rest is the answer. A token or a clear failure, never a
// crash; no lifetime beyond the hour; a failed read keeps the token empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "oauth_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
    ko::net::oauth_token token;
    switch (data[0] % 3) {
    case 0:
        ko::net::read_redirect_parameters(answer, "0123456789abcdef0123456789abcdef", token);
        break;
    case 1:
        if (FAILED(ko::net::read_token_response(answer, token)) && !token.access_token.empty())
            std::abort();
        break;
    default: {
        Ko::Handle<Vu::Json::Value> document = ko::net::read_discovery_document(answer);
        if (document.Get() && ko::net::discovery_member(*document.Get(), "authorization_endpoint").size() > size)
            std::abort();
        break;
    }
    }
    if (token.lifetime > ko::net::oauth_longest_lifetime || token.lifetime < -1)
        std::abort();
    return 0;
}

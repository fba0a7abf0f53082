#include "oauth_answers.h"

#include <pugixml.hpp>

#include <charconv>
#include <system_error>

#include "hash_name.h"
#include "json_reader.h"
#include "kocore/strings.h"
#include "security_status.h"
#include "url_encoding.h"

namespace ko::net {

namespace {

bool StartsWithWithoutCase(std::string_view text, std::string_view prefix) noexcept
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

Ko::Handle<Vu::Json::Value> ObjectOf(std::string_view text)
{
    try {
        Ko::Handle<Vu::Json::Value> value = ko::json::read(text);
        if (value.Get() && value->GetType() == Ko::Json::ValueTypeObject)
            return value;
    } catch (const std::system_error&) {
    }
    return {};
}

Vu::Json::Value* MemberOf(Vu::Json::Value& object, std::string_view key) noexcept
{
    for (Vu::Json::Value::Member& member : object.Members()) {
        if (member.key == key && member.value.Get())
            return static_cast<Vu::Json::Value*>(member.value.Get());
    }
    return nullptr;
}

std::string StringMember(Vu::Json::Value& object, std::string_view key)
{
    Vu::Json::Value* value = MemberOf(object, key);
    if (!value || value->GetType() != Ko::Json::ValueTypeString)
        return {};
    return value->Text();
}

}  // namespace

std::int64_t oauth_lifetime(std::string_view expires_in) noexcept
{
    std::int64_t seconds = 0;
    const char* end = expires_in.data() + expires_in.size();
    const auto [stop, error] = std::from_chars(expires_in.data(), end, seconds);
    if (error != std::errc() || stop != end || seconds < 0)
        return oauth_longest_lifetime;
    return seconds < oauth_longest_lifetime ? seconds : oauth_longest_lifetime;
}

HRESULT read_redirect_parameters(std::string_view text, std::string_view state, oauth_token& token)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (StartsWithWithoutCase(piece, "error"))
            return E_FAIL;
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = piece.substr(0, equals);
        const std::string_view value = piece.substr(equals + 1);
        if (name == "id_token")
            token.id_token.assign(value);
        else if (name == "access_token")
            token.access_token.assign(value);
        else if (name == "token_type")
            token.token_type.assign(value);
        else if (name == "expires_in")
            token.lifetime = oauth_lifetime(value);
        else if (name == "state" && value != state)
            return E_FAIL;
    }
    return S_OK;
}

HRESULT read_token_response(std::string_view body, oauth_token& token)
{
    Ko::Handle<Vu::Json::Value> object = ObjectOf(body);
    if (!object.Get())
        return ko::sec::E_INVALID_TOKEN;
    oauth_token read;
    read.access_token = StringMember(*object.Get(), "access_token");
    read.token_type = StringMember(*object.Get(), "token_type");
    // An answer without a token would make an authorisation of a lone blank.
    if (read.access_token.empty())
        return ko::sec::E_INVALID_TOKEN;
    if (Vu::Json::Value* expires = MemberOf(*object.Get(), "expires_in")) {
        if (expires->GetType() == Ko::Json::ValueTypeString) {
            read.lifetime = oauth_lifetime(expires->Text());
        } else if (expires->GetType() == Ko::Json::ValueTypeNumber) {
            double seconds = 0;
            expires->GetNumber(&seconds);
            read.lifetime = !(seconds >= 0) || seconds > static_cast<double>(oauth_longest_lifetime)
                                ? oauth_longest_lifetime
                                : static_cast<std::int64_t>(seconds);
        }
    }
    token = std::move(read);
    return S_OK;
}

Ko::Handle<Vu::Json::Value> read_discovery_document(std::string_view text) { return ObjectOf(text); }

std::string discovery_member(Vu::Json::Value& document, std::string_view key) { return StringMember(document, key); }

bool read_sign_in_form(const std::uint8_t* data, std::size_t size, sign_in_form& form)
{
    // Sign-in pages are HTML, seldom well-formed XML: whatever parsed before
    // the first fault is searched.
    pugi::xml_document page;
    if (data)
        page.load_buffer(data, size);
    const pugi::xpath_node found = page.select_node("//form");
    const pugi::xml_node node = found.node();
    if (!node)
        return false;
    form.action = node.attribute("action").value();
    form.body.clear();
    bool first = true;
    for (const pugi::xml_node input : node.children("input")) {
        if (!first)
            form.body += '&';
        first = false;
        const std::string value = input.attribute("value").value();
        form.body += input.attribute("name").value();
        form.body += '=';
        form.body += ko::url_encode(value.data(), value.size());
    }
    return true;
}

}  // namespace ko::net

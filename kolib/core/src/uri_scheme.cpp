/*
 * Finds the default port of a URI by hashing its scheme and scanning a small constant table for
 * that hash; an explicit port in the URI is not looked at.
 */
#include "uri_scheme.h"

#include "hash_name.h"

namespace ko::net {
namespace {

struct scheme_port {
    uint32_t hash;
    int32_t port;
};

// The names are hashed at compile time and not kept; should two entries hash alike, the earlier
// one would win.
constexpr scheme_port kSchemePorts[] = {
    {hash_name("http"), 80},    {hash_name("https"), 443},  {hash_name("ftp"), 21},
    {hash_name("ftps"), 990},   {hash_name("telnet"), 23},  {hash_name("telnets"), 992},
    {hash_name("smtp"), 25},    {hash_name("smtps"), 465},  {hash_name("pop3"), 110},
    {hash_name("pop3s"), 995},  {hash_name("imap"), 143},   {hash_name("imaps"), 993},
    {hash_name("dicom"), 104},  {hash_name("dicoms"), 2762}, {hash_name("hl7"), 2575},
};

}  // namespace

int32_t default_port(const uri_parts& uri) noexcept
{
    if (uri.scheme.empty())
        return 0;
    const uint32_t hash = hash_name(uri.scheme);
    for (const scheme_port& entry : kSchemePorts)
        if (entry.hash == hash)
            return entry.port;
    return 0;
}

}  // namespace ko::net

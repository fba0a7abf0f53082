#include "hash_name.h"

// The hash must not drift: keyword tables elsewhere are built from these values.
static_assert(ko::hash_name("") == 0x811C9DC5u);
static_assert(ko::hash_name("HTTP") == ko::hash_name("h-t-t-p"));
static_assert(ko::hash_name("pop3") != ko::hash_name("pop3s"));

// Arbitrary bytes as a sign-in page: the first form is found or none is,
// never a crash; the form post holds only what percent-encoding and the
// page's names make of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "oauth_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    ko::net::sign_in_form form;
    if (ko::net::read_sign_in_form(data, size, form) && form.action.size() > size)
        std::abort();
    return 0;
}

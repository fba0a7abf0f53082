// The string function family: building, replacing, trimming, classifying,
// searching, naming and comparing texts. Each concept has its own header;
// this one brings them all in.
//
// Conventions shared by the family:
// - a function taking `CString&` changes it in place; one returning `CString`
//   leaves its argument alone;
// - a null `const char*` behaves as an empty text unless stated otherwise;
// - letters, digits, punctuation and white space are those of the classic
//   C locale (ASCII only); bytes from 128 up are none of them.
#pragma once

#include "utility/string_functions_build.h"
#include "utility/string_functions_classify.h"
#include "utility/string_functions_names.h"
#include "utility/string_functions_replace.h"
#include "utility/string_functions_search.h"
#include "utility/string_functions_similarity.h"
#include "utility/string_functions_trim.h"

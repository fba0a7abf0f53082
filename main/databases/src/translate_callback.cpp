/*
 * Gives C callers a translation function that passes its arguments straight to
 * OSPTranslateIntoBuffer.
 */
#include "databases/translate_callback.h"

#include "utility/translator.h"

extern "C" int TranslateCallback(const char* text, char* buffer, int bufferSize)
{
    return OSPTranslateIntoBuffer(text, buffer, bufferSize);
}

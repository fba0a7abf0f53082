// The translation callback handed to outside libraries (the SQL plug-in,
// the extensions): the text through the program's translator, copied into
// the caller's buffer cut to its size less one and always terminated.
// 0 when the whole translation fitted, 80 when it was cut, 22 when nothing
// could be written (null buffer or size 0).
#pragma once

extern "C" int TranslateCallback(const char* text, char* buffer, int bufferSize);

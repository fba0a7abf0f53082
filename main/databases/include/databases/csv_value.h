// One value of the databases' CSV exports. Values are separated by a comma
// and a blank; a value that holds a comma, a double quote or a line break
// is quoted (its quotes doubled, its line breaks written as the file's own)
// so that it cannot shift the columns or start a line of its own. Every other
// value is written as it is.
#pragma once

#include "platform/afx.h"

CString KRMCsvValue(const char* value);

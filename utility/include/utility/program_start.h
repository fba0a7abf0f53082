// Starting a program file from an argument vector, never through a shell or
// a document handler: only a file the user may run is started.
#pragma once

#include <string>
#include <vector>

#include "platform/afx.h"

// Starts path (made absolute) with the arguments in folder (empty: the
// program's own folder) and, with wait, waits for it to end. FALSE with
// "The specified executable name was not valid" when path is not a program
// file that may run, or with the shell-open error text when it cannot start.
BOOL OSPStartProgram(const char* path, const std::vector<std::string>& arguments, const char* folder, BOOL wait);

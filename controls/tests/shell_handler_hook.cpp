/*
 * Passes the chosen program on to the platform layer's shell open.
 */
#include "shell_handler_hook.h"

#include "platform/shell_open.h"

void qm::test::UseShellHandler(const std::string& program)
{
    qm::platform::SetShellHandlerProgram(program);
}

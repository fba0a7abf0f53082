// One backup or restore, for tests that run it under a file size limit
// (ulimit -f): going past the limit must fail the write, not end the process.
//   verback_restore_child restore <backup> <application folder>
//   verback_restore_child backup <file> <backups folder>
// Exit code 0 on success, 1 on failure, 2 on wrong arguments.
#include <csignal>
#include <cstring>

#include "downgrade/abu_file.h"

int main(int argc, char** argv)
{
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc != 4)
        return 2;
    if (std::strcmp(argv[1], "restore") == 0)
        return RestoreBackup(argv[2], argv[3]) ? 0 : 1;
    if (std::strcmp(argv[1], "backup") == 0)
        return BackupFile(argv[2], argv[3]) ? 0 : 1;
    return 2;
}

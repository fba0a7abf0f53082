// The second workstation of the configuration tests: shares the parent's
// data root (QUILLMOSS_DATA_ROOT) and changes the files on command.
//
//   rewrite-shared <port>   loads, sets the proxy port, writes the shared file
//   save-computer           loads and saves; exit 3 when the save is refused
//   save-forever            saves the per-computer file in a loop until killed
//   config-path             prints the per-computer file's path (after migration)
//   records-unprepared      the default record operations before pre-initialisation
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "configuration/default_records.h"
#include "configuration/program_configuration.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const char* command = argv[1];
    if (std::strcmp(command, "config-path") == 0) {
        std::puts(theConfiguration.GetConfigurationFilePath().GetString());
        return 0;
    }
    if (std::strcmp(command, "records-unprepared") == 0) {
        std::printf("%d %d %d %d\n", DefaultConfigurationExists(), ComputerConfigurationExists(),
                    SetDefaultConfiguration(), AssignDefaultConfiguration());
        return 0;
    }
    theConfiguration.Load();
    if (std::strcmp(command, "rewrite-shared") == 0 && argc == 3) {
        theConfiguration.m_proxyPort = std::atoi(argv[2]);
        return theConfiguration.WriteSharedConfiguration() ? 0 : 1;
    }
    if (std::strcmp(command, "save-computer") == 0)
        return theConfiguration.Save() ? 0 : 3;
    if (std::strcmp(command, "save-forever") == 0) {
        std::puts("ready");
        std::fflush(stdout);
        for (int round = 0;; ++round) {
            theConfiguration.m_exportFileNameBase.Format("round %d", round);
            theConfiguration.WriteComputerConfiguration();
        }
    }
    return 2;
}

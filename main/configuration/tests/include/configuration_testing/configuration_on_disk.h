// Test helpers for settings that must outlive the program: the per-computer
// configuration file as it lies on the disk, and the program's store reading
// it again as the next start does.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "configuration/program_configuration.h"

namespace qm::test {

// The program's per-computer file read into a store of its own: what is on
// the disk, not what is in memory. The program's store holds the file locked
// from its first save, as against another program: the lock is let go for
// the reading.
inline std::unique_ptr<CProgramConfiguration> ComputerConfigurationOnDisk()
{
    const bool locked = theConfiguration.IsComputerFileLocked();
    if (locked)
        theConfiguration.UnlockComputerFile();
    auto onDisk = std::make_unique<CProgramConfiguration>();
    EXPECT_TRUE(onDisk->ReadComputerConfiguration(theConfiguration.GetConfigurationFilePath(), FALSE));
    if (locked) {
        EXPECT_TRUE(theConfiguration.LockComputerFile());
    }
    return onDisk;
}

// The program's store reads its per-computer file again, as at the next start.
inline void ReadComputerConfigurationAgain()
{
    EXPECT_TRUE(theConfiguration.ReadComputerConfiguration(theConfiguration.GetConfigurationFilePath(), FALSE));
}

}  // namespace qm::test

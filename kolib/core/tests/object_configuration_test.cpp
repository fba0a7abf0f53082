// The name of a class configuration file.
#include <gtest/gtest.h>

#include "object_configuration.h"

namespace object_configuration_test {

TEST(ConfigurationFileName, SpacesDroppedOtherCharactersDashed)
{
    EXPECT_EQ(Vu::ConfigurationFileName("kolib", false, "Dicom Reader/Folder"), "DicomReader-Folder.config");
    EXPECT_EQ(Vu::ConfigurationFileName("kolib", false, "A1\tb.c:d+e"), "A1b-c-d+e.config");
    EXPECT_EQ(Vu::ConfigurationFileName("my ext.v2", true, "Class Name"), "myext-v2+ClassName.config");
    EXPECT_EQ(Vu::ConfigurationFileName("m", true, "\xC3\xA9t\xC3\xA9"), "m+--t--.config");  // bytes above 127 are no letters
    EXPECT_EQ(Vu::ConfigurationFileName("m", false, ""), ".config");
}

}  // namespace object_configuration_test

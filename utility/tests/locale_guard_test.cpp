/*
 * Tests a guard that switches the calling thread to the locale named by the environment and puts
 * the former one back on Restore or at the end of its scope. The name of the first month serves as
 * the probe, since nl_langinfo follows the locale in force for the thread.
 */
#include "utility/locale_guard.h"

#include <gtest/gtest.h>
#include "testsupport/peer.h"
#include <langinfo.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "testsupport/isolated_folders.h"

namespace locale_guard_test {

bool LocaleInstalled(const char* name)
{
    // newlocale returns null for a locale that is not installed and leaves the current one alone.
    locale_t probe = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (!probe)
        return false;
    freelocale(probe);
    return true;
}

std::string CurrentMonth1()
{
    return nl_langinfo(MON_1);
}

class LocaleGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(LocaleInstalled("de_DE.UTF-8") && LocaleInstalled("fr_FR.UTF-8"), "de_DE.UTF-8 or fr_FR.UTF-8");
    }
    qm::test::SavedEnvironment saved{"LC_ALL", "LC_TIME", "LANG"};
};

TEST_F(LocaleGuard, SwitchesToTheUsersLocaleAndBack)
{
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // Reading this after setenv is sound: the variable alone changes no locale until something
    // applies it.
    const std::string before = CurrentMonth1();
    for (BOOL runtime : {TRUE, FALSE}) {
        COSPLocaleGuard guard(runtime);
        EXPECT_TRUE(guard.IsSwitched());
        EXPECT_EQ(CurrentMonth1(), "Januar");
        if (runtime) {
            EXPECT_FALSE(guard.GetSavedRuntimeName().IsEmpty());
        }
        guard.Restore();
        EXPECT_EQ(CurrentMonth1(), before);
        guard.Restore();  // a second restore changes nothing
        EXPECT_EQ(CurrentMonth1(), before);
    }
    EXPECT_EQ(COSPLocaleGuard::GetUserDefaultLocaleName().str(), "de_DE.UTF-8");
}

TEST_F(LocaleGuard, NestedGuardsRestoreInTurn)
{
    const std::string before = CurrentMonth1();
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    {
        COSPLocaleGuard outer(TRUE);
        EXPECT_EQ(CurrentMonth1(), "Januar");
        setenv("LC_ALL", "fr_FR.UTF-8", 1);
        {
            COSPLocaleGuard inner(TRUE);
            EXPECT_EQ(CurrentMonth1(), "janvier");
        }
        // LC_ALL still names French here, so German can only come from what the inner guard saved.
        EXPECT_EQ(CurrentMonth1(), "Januar");
    }
    EXPECT_EQ(CurrentMonth1(), before);
}

TEST_F(LocaleGuard, OtherThreadsKeepTheirLocale)
{
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const std::string before = CurrentMonth1();
    COSPLocaleGuard guard(TRUE);
    std::string seen;
    // Started while the guard is active, the thread still sees the process-wide locale.
    std::thread other([&seen] { seen = CurrentMonth1(); });
    other.join();
    EXPECT_EQ(seen, before);
    EXPECT_EQ(CurrentMonth1(), "Januar");
}

TEST_F(LocaleGuard, AnUnknownLocaleChangesNothing)
{
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    const std::string before = CurrentMonth1();
    COSPLocaleGuard guard(TRUE);
    EXPECT_FALSE(guard.IsSwitched());
    EXPECT_EQ(CurrentMonth1(), before);
    // A locale that cannot be loaded yields an empty name, not the text of the variable.
    EXPECT_TRUE(COSPLocaleGuard::GetUserDefaultLocaleName().IsEmpty());
}

}  // namespace locale_guard_test

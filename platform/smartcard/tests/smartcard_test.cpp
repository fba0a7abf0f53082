// PIN checks against a SoftHSM2 token made by the test in a temporary
// folder (SOFTHSM2_CONF), through SoftHSM's module and through p11-kit's
// proxy, which finds SoftHSM as a registered module.
#include "platform/smartcard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace smartcard_test {

using qm::platform::SmartCardPinStatus;
using qm::platform::VerifySmartCardPin;

constexpr const char* kSoftHsm = "/usr/lib/softhsm/libsofthsm2.so";

// Both halves are needed: the library is what VerifySmartCardPin loads, and the command-line tool
// is what MakeToken runs. A zero exit status shows the tool can be started.
bool HaveSoftHsm()
{
    return std::filesystem::exists(kSoftHsm) && std::system("softhsm2-util --version >/dev/null 2>&1") == 0;
}

class SmartCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(HaveSoftHsm(), "SoftHSM2 (softhsm2)");
        std::filesystem::create_directories(folder.path() / "tokens");
        const std::string conf = (folder.path() / "softhsm2.conf").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(conf) << "directories.tokendir = " << (folder.path() / "tokens").string()
                            << "\nobjectstore.backend = file\nlog.level = ERROR\n";
        // Must come before MakeToken and the first check: the tool inherits the variable as a
        // child process, and the module reads it when it is initialized in this process.
        setenv("SOFTHSM2_CONF", conf.c_str(), 1);
    }
    // Setting a user PIN along with the label gives the token both flags VerifySmartCardPin looks
    // for, initialized and user PIN initialized.
    void MakeToken()
    {
        ASSERT_EQ(std::system("softhsm2-util --init-token --free --label qm-test --so-pin 87654321 --pin 123456 "
                              ">/dev/null 2>&1"),
                  0);
    }
    qm::test::SavedEnvironment environment{"SOFTHSM2_CONF"};
    qm::test::TempFolder folder{"smartcard"};
};

struct PinCase {
    const char* what;
    const char* module;
    const char* pin;
    SmartCardPinStatus status;
    unsigned long code;
};

TEST_F(SmartCard, TheTokenJudgesThePin)
{
    MakeToken();
    // 160 is 0xA0, CKR_PIN_INCORRECT, passed on from C_Login. The missing library never gets as
    // far as C_Initialize, so its code is the fallback 126.
    const PinCase cases[] = {
        {"right PIN", kSoftHsm, "123456", SmartCardPinStatus::Accepted, 0},
        {"wrong PIN", kSoftHsm, "654321", SmartCardPinStatus::Refused, 160},
        {"empty PIN", kSoftHsm, "", SmartCardPinStatus::Refused, 160},
        {"right PIN through the proxy", "", "123456", SmartCardPinStatus::Accepted, 0},
        {"wrong PIN through the proxy", qm::platform::kDefaultPkcs11Module, "000000", SmartCardPinStatus::Refused, 160},
        {"no such module", "/nonexistent/libnothing.so", "123456", SmartCardPinStatus::NoModule, 126},
    };
    for (const PinCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto check = VerifySmartCardPin(c.module, c.pin);
        EXPECT_EQ(check.status, c.status);
        EXPECT_EQ(check.code, c.code);
    }
    // A refused PIN did not lock the token: the right one still passes.
    EXPECT_EQ(VerifySmartCardPin(kSoftHsm, "123456").status, SmartCardPinStatus::Accepted);
}

// SoftHSM still lists a slot with a blank token here, but its flags make the slot loop skip it, so
// C_Login is not reached.
TEST_F(SmartCard, WithoutATokenNoPinIsAsked)
{
    const auto check = VerifySmartCardPin(kSoftHsm, "123456");
    EXPECT_EQ(check.status, SmartCardPinStatus::NoToken);
    EXPECT_EQ(check.code, 0xE0u);
}

}  // namespace smartcard_test

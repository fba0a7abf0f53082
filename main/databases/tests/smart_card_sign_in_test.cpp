// Smart-card sign-in with the PIN typed into the real credential prompt,
// against a SoftHSM2 token the test makes (SOFTHSM2_CONF in a temporary
// folder); the providers reach their modules through registry settings.
#include "databases/smart_card_sign_in.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "login_test_support.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/ui/credential_prompt.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "utility/last_error.h"

namespace {

// Serves both as the sign that SoftHSM2 is installed and as the module the cases register for the
// provider.
constexpr const char* kSoftHsm = "/usr/lib/softhsm/libsofthsm2.so";

// Creates the key if it is not there yet and replaces the provider's value, so a later call
// overrides an earlier one.
void SetModule(const char* provider, const char* module)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKRMSmartCardModulesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value counts its terminating NUL, so even an empty module name is
    // written as one byte.
    ASSERT_EQ(RegSetValueEx(key, provider, 0, REG_SZ, reinterpret_cast<const BYTE*>(module),
                            static_cast<DWORD>(std::strlen(module) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class SmartCardSignIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(std::filesystem::exists(kSoftHsm) && std::system("softhsm2-util --version >/dev/null 2>&1") == 0,
                        "SoftHSM2 (softhsm2)");
        qm::platform::ui::EnsureApplication();
        qm::platform::SetDataRootOverride(root.path().string());
        std::filesystem::create_directories(root.path() / "tokens");
        const std::string conf = (root.path() / "softhsm2.conf").string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before softhsm2-util reads it.
        std::ofstream(conf) << "directories.tokendir = " << (root.path() / "tokens").string()
                            << "\nobjectstore.backend = file\nlog.level = ERROR\n";
        // Has to be set before the tool runs: the child process inherits the variable and puts the
        // token into the test's folder. The module loaded later in this process finds the same
        // token through it.
        setenv("SOFTHSM2_CONF", conf.c_str(), 1);
        ASSERT_EQ(std::system("softhsm2-util --init-token --free --label qm-test --so-pin 87654321 --pin 246810 "
                              ">/dev/null 2>&1"),
                  0);
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        qm::platform::ui::SetCredentialPromptHook(nullptr);
        qm::platform::SetDataRootOverride(std::string());
    }
    // The user at the prompt: the PIN typed and OK clicked, or Cancel.
    void Answer(const char* pin)
    {
        // Only the pointer pin is captured, so the text must outlive every prompt answered; the
        // callers pass string literals.
        qm::platform::ui::SetCredentialPromptHook([this, pin](CWnd& dialog) {
            ++prompts;
            hadUserField = dialog.GetDlgItem(qm::platform::ui::kCredentialUserNameId) != nullptr;
            if (pin == nullptr) {
                qm::test::ClickWindow(*dialog.GetDlgItem(IDCANCEL));
                return;
            }
            qm::test::TypeInto(*dialog.GetDlgItem(qm::platform::ui::kCredentialPasswordId), pin);
            qm::test::ClickWindow(*dialog.GetDlgItem(IDOK));
        });
    }
    qm::test::SavedEnvironment environment{"SOFTHSM2_CONF"};
    qm::test::TempFolder root{"smart-card-sign-in"};
    int prompts = 0;
    // Starts as true, so the check that no user field was shown can pass only if a prompt really
    // ran and reported it.
    bool hadUserField = true;
};

struct SignInCase {
    const char* what;
    const char* cacModule;  // registry setting of the CAC provider, or null
    const char* pin;        // null: cancelled
    BOOL accepted;
    const char* message;
};

TEST_F(SmartCardSignIn, ThePinTypedInThePromptIsJudgedByTheCard)
{
    const SignInCase cases[] = {
        {"right PIN", kSoftHsm, "246810", TRUE, nullptr},
        {"wrong PIN", kSoftHsm, "135790", FALSE, "Incorrect PIN (error = 160)."},
        {"cancelled", kSoftHsm, nullptr, FALSE, "Unable to obtain credentials."},
        {"module missing", "/nonexistent/libcac.so", "246810", FALSE, "Unable to acquire crypto context (error = 126)."},
        {"no setting: p11-kit's proxy finds the token", nullptr, "246810", TRUE, nullptr},
    };
    for (const SignInCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A row without a module writes an empty value. Leaving the value alone would keep the
        // missing module of the previous row in force.
        if (c.cacModule)
            SetModule(kKRMCacMiddlewareProvider, c.cacModule);
        else
            SetModule(kKRMCacMiddlewareProvider, "");
        Answer(c.pin);
        prompts = 0;
        // A known text beforehand shows that the message compared below was set by this call and
        // not left over from the previous row.
        OSPLastError = "before";
        EXPECT_EQ(VerifySmartCardCacMiddleware(nullptr), c.accepted);
        // One prompt in every row: a wrong PIN is not asked for again, and a missing module is
        // reported only after the PIN was entered.
        EXPECT_EQ(prompts, 1);
        EXPECT_FALSE(hadUserField);  // the PIN alone is asked
        if (c.message) {
            EXPECT_EQ(std::string(OSPLastError.GetString()), c.message);
        }
    }
    // This test sets no module for this provider, so the name is the fallback, and the sign-in
    // below reaches the token through it.
    EXPECT_EQ(GetSmartCardModule(kKRMMicrosoftBaseSmartCardProvider), CString("p11-kit-proxy.so"));
    Answer("246810");
    EXPECT_TRUE(VerifySmartCardMicrosoftBase(nullptr));
}

}  // namespace

/*
 * Checks the life of the one process-wide token that Ko_Initialize hands out. Each successful call
 * gives the caller a reference to the same token and starts those requested services that the
 * token has not started yet. The last release ends the graphics context and clears the token,
 * while the network state stays for the life of the process. A console application is used to make
 * the graphics start-up fail, and a child process short of descriptors does the same for
 * networking.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "Ko/Initialize.h"
#include "graphics.h"
#include "identifiers.h"
#include "initialize.h"
#include "kocore/error.h"
#include "kocore/object_block.h"
#include "platform/win_error.h"

namespace initialize_test {

using Vu::KoIniToken;

// An unchecked downcast, valid for pointers handed out by Ko_Initialize and nothing else.
KoIniToken* AsToken(IUnknown* token)
{
    return static_cast<KoIniToken*>(token);
}

// Every test starts and ends without a token or graphics context.
class Initialization : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The token is shared by the whole process. One left by an earlier test would be handed
        // out again, and its started services and count would upset the next test.
        ASSERT_EQ(Vu::ProcessIniToken(), nullptr);
        ASSERT_FALSE(Vu::Graphics::ContextExists());
    }
    void TearDown() override
    {
        EXPECT_EQ(Vu::ProcessIniToken(), nullptr);
        EXPECT_FALSE(Vu::Graphics::ContextExists());
    }

    // A console application makes the graphics start-up fail.
    static std::unique_ptr<QCoreApplication> ConsoleApplication()
    {
        // Static because Qt refers to argc and argv for as long as the application lives.
        static int argc = 1;
        static char name[] = "console";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QCoreApplication>(argc, argv);
    }
};

TEST_F(Initialization, ANullOutIsRefusedAndMakesNoToken)
{
    EXPECT_EQ(Ko_Initialize(3, nullptr), E_INVALIDARG);
    // The refusal is also left in the error record, not just returned.
    EXPECT_EQ(Vu::RecordedCode(), E_INVALIDARG);
    EXPECT_EQ(Vu::ProcessIniToken(), nullptr);
}

TEST_F(Initialization, ASecondCallAddsAReferenceAndTheLastReleaseEndsTheGraphics)
{
    IUnknown* first = nullptr;
    ASSERT_EQ(Ko_Initialize(Ko::InitializeGraphics, &first), S_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Vu::ProcessIniToken(), first);
    EXPECT_EQ(AsToken(first)->Started(), KoIniToken::kGraphicsStarted);
    // The one reference is the caller's. The process keeps a pointer to the token without counting
    // it, otherwise the last release by a caller could not end it.
    EXPECT_EQ(Vu::Block::StrongCount(first), 1);
    EXPECT_TRUE(Vu::Graphics::ContextExists());

    IUnknown* second = nullptr;
    ASSERT_EQ(Ko_Initialize(Ko::InitializeGraphics, &second), S_OK);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Vu::Block::StrongCount(first), 2);

    // Release returns the count that remains, so 1 here means that the second caller still holds
    // the token.
    EXPECT_EQ(first->Release(), 1u);
    EXPECT_TRUE(Vu::Graphics::ContextExists()) << "the factories survive while a reference remains";
    EXPECT_TRUE(Vu::Graphics::DrawingFactory().Get());
    // The last release ends the context, the factories and the Qt application, and clears the
    // process's pointer.
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_FALSE(Vu::Graphics::ContextExists());
    EXPECT_FALSE(Vu::Graphics::ImagingFactory().Get());
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(Vu::ProcessIniToken(), nullptr);
}

TEST_F(Initialization, AfterTheLastReleaseANewTokenIsMade)
{
    // The second round must behave like the first, with a fresh count of 1 and graphics started
    // anew.
    for (int round = 0; round < 2; ++round) {
        IUnknown* token = nullptr;
        ASSERT_EQ(Ko_Initialize(Ko::InitializeGraphics, &token), S_OK);
        EXPECT_EQ(Vu::Block::StrongCount(token), 1);
        EXPECT_EQ(AsToken(token)->Started(), KoIniToken::kGraphicsStarted);
        EXPECT_TRUE(Vu::Graphics::ContextExists());
        token->Release();
        EXPECT_FALSE(Vu::Graphics::ContextExists());
    }
}

TEST_F(Initialization, NoFlagsStartNothing)
{
    IUnknown* token = nullptr;
    ASSERT_EQ(Ko_Initialize(0, &token), S_OK);
    // A token is made even when nothing is started, and it still has to be released.
    EXPECT_EQ(AsToken(token)->Started(), 0u);
    EXPECT_FALSE(Vu::Graphics::ContextExists());
    token->Release();
    EXPECT_EQ(Vu::ProcessIniToken(), nullptr);
}

TEST_F(Initialization, NetworkingAloneLeavesTheFactoriesAbsentAndOutlivesTheToken)
{
    IUnknown* token = nullptr;
    ASSERT_EQ(Ko_Initialize(Ko::InitializeNetworking, &token), S_OK);
    EXPECT_EQ(AsToken(token)->Started(), KoIniToken::kNetworkingStarted);
    EXPECT_FALSE(Vu::Graphics::ContextExists());
    const Vu::NetworkState* state = &Vu::NetworkState::Get();
    EXPECT_TRUE(state->Started());
    token->Release();
    // The address and the started state are compared after the token is gone: releasing it does
    // not undo the networking.
    EXPECT_EQ(&Vu::NetworkState::Get(), state);
    EXPECT_TRUE(state->Started());
}

TEST_F(Initialization, ALaterCallStartsWhatTheTokenHasNotStarted)
{
    IUnknown* first = nullptr;
    ASSERT_EQ(Ko_Initialize(Ko::InitializeNetworking, &first), S_OK);
    IUnknown* second = nullptr;
    ASSERT_EQ(Ko_Initialize(Ko::InitializeNetworking | Ko::InitializeGraphics, &second), S_OK);
    EXPECT_EQ(second, first);
    // The started flags add up over the calls: networking came from the first, and the second
    // added graphics.
    EXPECT_EQ(AsToken(first)->Started(), KoIniToken::kNetworkingStarted | KoIniToken::kGraphicsStarted);
    EXPECT_TRUE(Vu::Graphics::ContextExists());
    // Both calls gave out a reference, so two releases are needed although the pointers are equal.
    first->Release();
    second->Release();
    EXPECT_FALSE(Vu::Graphics::ContextExists());
}

TEST_F(Initialization, TheHolderPassesTheMainProgramsFlagsAndIgnoresUnknownBits)
{
    {
        // Sets bits beyond the two services; the started flags must show those two and nothing
        // more.
        Ko::IniToken token(0xFFFF);
        ASSERT_TRUE(token.Get());
        EXPECT_EQ(AsToken(token.Get())->Started(), KoIniToken::kNetworkingStarted | KoIniToken::kGraphicsStarted);
        EXPECT_TRUE(Vu::Graphics::ContextExists());
        // Copying the holder adds a reference. Both holders release theirs at the end of the
        // block, which ends the context.
        Ko::IniToken copy = token;
        EXPECT_EQ(Vu::Block::StrongCount(token.Get()), 2);
    }
    EXPECT_FALSE(Vu::Graphics::ContextExists());
}

TEST_F(Initialization, AFailedFirstCallKeepsTheTokenAndTheNextCallHandsItOut)
{
    // With a console application alive, networking starts and graphics then fails, so the call
    // stops halfway.
    auto console = ConsoleApplication();
    IUnknown* token = nullptr;
    EXPECT_EQ(Ko_Initialize(Ko::InitializeNetworking | Ko::InitializeGraphics, &token),
              HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    EXPECT_EQ(token, nullptr) << "the failing call hands out no reference";
    ASSERT_NE(Vu::GetErrorRecord(), nullptr);
    EXPECT_EQ(Vu::GetErrorRecord()->code, HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    EXPECT_EQ(Vu::GetErrorRecord()->category, Ko::ErrorCategorySystem);
    KoIniToken* kept = Vu::ProcessIniToken();
    ASSERT_NE(kept, nullptr);
    // The part that succeeded is remembered, so a later call need not repeat it.
    EXPECT_EQ(kept->Started(), KoIniToken::kNetworkingStarted);
    // The console application must be gone before the retry, or the graphics start-up would fail
    // again.
    console.reset();

    {
        Ko::IniToken holder(Ko::InitializeNetworking | Ko::InitializeGraphics);
        ASSERT_EQ(holder.Get(), static_cast<IUnknown*>(kept));
        EXPECT_EQ(Vu::Block::StrongCount(kept), 1) << "the kept reference is the one handed out";
        EXPECT_EQ(kept->Started(), KoIniToken::kNetworkingStarted | KoIniToken::kGraphicsStarted);
        EXPECT_TRUE(Vu::Graphics::ContextExists());
    }
    // The holder owned the last reference, so the end of its block also ended the kept token.
    EXPECT_EQ(Vu::ProcessIniToken(), nullptr);
}

TEST_F(Initialization, AFailedLaterCallDropsTheReferenceItAdded)
{
    IUnknown* first = nullptr;
    ASSERT_EQ(Ko_Initialize(Ko::InitializeNetworking, &first), S_OK);
    {
        auto console = ConsoleApplication();
        // Declared after the console application and so destroyed before it. The holder stays
        // empty, because the failed call hands out nothing.
        Ko::IniToken failed(Ko::InitializeGraphics);
        EXPECT_FALSE(failed.Get());
        EXPECT_EQ(Vu::RecordedCode(), HRESULT_FROM_WIN32(ERROR_INVALID_STATE));
    }
    // Back to the first caller's reference: the one taken for the failed call was given up again.
    EXPECT_EQ(Vu::Block::StrongCount(first), 1);
    EXPECT_EQ(first->Release(), 0u);
}

TEST_F(Initialization, TheTokenAnswersOnlyTheBaseAndObjectIdentifiers)
{
    Ko::IniToken token(0);
    ASSERT_TRUE(token.Get());
    IUnknown* unknown = nullptr;
    ASSERT_EQ(token->QueryInterface(IUnknown::IID, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, token.Get());
    // The query added a reference for the caller, which has to be returned.
    unknown->Release();
    void* identity = nullptr;
    ASSERT_EQ(token->QueryInterface(Ko::ObjectIdentityId, &identity), S_OK);
    // The identity is the address of the token object itself. The query adds no reference: none is
    // released here, and TearDown still finds the token gone.
    EXPECT_EQ(identity, static_cast<void*>(AsToken(token.Get())));
    Ko::IWeakReference* weak = nullptr;
    ASSERT_EQ(token->QueryInterface(Ko::IWeakReference::IID, reinterpret_cast<void**>(&weak)), S_OK);
    // The weak reference is an object with its own count and is released on its own.
    weak->Release();
    void* other = nullptr;
    EXPECT_EQ(token->QueryInterface(Ko::IError::IID, &other), E_NOINTERFACE);
}

// In a fresh child process whose descriptor limit leaves no room for the
// socket that lists the adapters.
void InitializeWithoutDescriptors()
{
    // dup returns the lowest free descriptor, and closing it frees that number again. With 0 to 2
    // open, spare is 3, and a limit of 3 allows just 0 to 2, so the next socket is refused.
    const int spare = dup(0);
    close(spare);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(spare);
    // Exit code 2 tells a failed setup apart from a failed check, which exits with 1.
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        std::_Exit(2);
    IUnknown* token = nullptr;
    const HRESULT result = Ko_Initialize(Ko::InitializeNetworking, &token);
    const Vu::ErrorRecord* record = Vu::GetErrorRecord();
    // The caller gets the general E_FAIL, while the record keeps the system's own code. The token
    // stays behind with nothing started, as after other failed first calls.
    const bool ok = result == E_FAIL && token == nullptr && record &&
                    record->code == HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES) &&
                    record->category == Ko::ErrorCategorySystem && Vu::ProcessIniToken() != nullptr &&
                    Vu::ProcessIniToken()->Started() == 0;
    // std::_Exit ends the child without destructors or exit handlers, so the kept token and the
    // low limit cannot disturb its end.
    std::_Exit(ok ? 0 : 1);
}

TEST_F(Initialization, AFailedAdapterQueryReturnsEFailWithTheSystemCode)
{
    // The threadsafe style runs the program afresh for the child. A plain fork would inherit the
    // network state that earlier tests had already built, and the adapters would not be queried
    // again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(InitializeWithoutDescriptors(), ::testing::ExitedWithCode(0), "");
}

}  // namespace initialize_test

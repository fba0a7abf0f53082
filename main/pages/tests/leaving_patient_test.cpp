// Leaving the patient on the retrieved-images page with "Go Back": the
// confirmations by source, the page that comes next by source, home-or-back
// and workstation type, the open images freed, and the forwarded images
// waiting to be purged flushed once the patient is closed.
#include <gtest/gtest.h>

#include <deque>

#include "configuration/program_configuration.h"
#include "import_export_interface/forwarded_image_purge_list.h"
#include "page_fixture.h"
#include "pages/page_view_query.h"
#include "pages/page_worklist.h"
#include "test_datasets.h"

namespace qm::test {
namespace {

// Purges nothing for real; counts what the page asks of it.
class RecordingPurgeList : public CForwardedImagePurgeList {
public:
    BOOL PurgeForwardedImages(BOOL) override { return TRUE; }
    void SetDeferred(BOOL on) override { deferred = on; }
    BOOL HasPending() override { return pending; }
    BOOL FlushPending(BOOL on) override
    {
        ++flushes;
        pending = FALSE;
        deferred = on;
        return TRUE;
    }
    void NoteForwarded(const char*) override {}
    BOOL deferred = FALSE;
    BOOL pending = FALSE;
    int flushes = 0;
};

class LeavingThePatient : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption);
            if (answers.empty())
                return qm::platform::ui::DefaultMessageBoxButton(request.type);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        InstallForwardedImagePurgeList(&purges);
    }
    void TearDown() override
    {
        InstallForwardedImagePurgeList(nullptr);
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
        PageFixture::TearDown();
    }
    void PressLeave()
    {
        CRect leave;
        Page().GetLeaveButton().GetClientRect(&leave);
        Click(Page().GetLeaveButton(), leave.CenterPoint());
        Settle();
    }

    std::deque<int> answers;
    RecordingPurgeList purges;

private:
    CProgramConfigurationFields m_saved;
};

TEST_F(LeavingThePatient, QuestionsAndTheNextPage)
{
    struct Case {
        const char* name;
        BOOL retrieved;
        int confirmCapture, confirmView;
        std::vector<int> answers;
        BOOL home;
        int station;
        const char* question;  // nullptr: none asked
        UINT next;             // 156: the patient stays open
    } cases[] = {
        {"retrieved, no questions", TRUE, 1, 0, {}, FALSE, 0, nullptr, CPageViewQuery::IDD},
        {"retrieved, asked, Yes", TRUE, 0, 1, {IDYES}, FALSE, 0, "You Are About To Leave This Patient",
         CPageViewQuery::IDD},
        {"retrieved, asked, No", TRUE, 0, 1, {IDNO}, FALSE, 0, "You Are About To Leave This Patient",
         CPageViewImages::IDD},
        {"captured, no questions", FALSE, 0, 1, {}, FALSE, 0, nullptr, CPageWorklist::IDD},
        {"captured, asked, No", FALSE, 1, 0, {IDNO}, FALSE, 0, "You Are About To Leave This Patient",
         CPageViewImages::IDD},
        {"captured, asked, Yes", FALSE, 1, 0, {IDYES}, FALSE, 0, "You Are About To Leave This Patient",
         CPageWorklist::IDD},
        {"home, capture and viewing station", TRUE, 0, 0, {}, TRUE, 0, nullptr, 129},
        {"home, viewing only", FALSE, 0, 0, {}, TRUE, 1, nullptr, CPageViewQuery::IDD},
        {"home, capture only", TRUE, 0, 0, {}, TRUE, 2, nullptr, CPageWorklist::IDD},
    };
    for (const Case& c : cases) {
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_confirmLeavingCapture = c.confirmCapture;
            f.m_confirmLeavingView = c.confirmView;
            f.m_stationType = c.station;
            f.m_autoAddToStore = 0;
        });
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageOption = (c.home) ? 1 : 0; });
        if (!dialog) {
            ASSERT_NO_FATAL_FAILURE(MakeDialog());
        }
        // A capture that took no image yet; retrieved images are stored already.
        if (c.retrieved)
            Images().Add(MakeWrapper({{0x00080060, "IO"}, {0x00080008, "ORIGINAL\\PRIMARY"}}));
        const int open = Images().GetCount();
        // These cases leave before a capture the activation arms would start.
        Show(c.retrieved, false);
        answers.assign(c.answers.begin(), c.answers.end());
        boxes.clear();
        PressLeave();
        if (c.question) {
            EXPECT_TRUE(Saw(c.question)) << c.name;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.name << ": " << (boxes.empty() ? "" : boxes.front());
        }
        EXPECT_EQ(dialog->GetCurrentPageId(), c.next) << c.name;
        // Left: no wrapper of the patient remains; kept: the patient is as it was.
        EXPECT_EQ(Images().GetCount(), c.next == CPageViewImages::IDD ? open : 0) << c.name;
        Images().DeleteAll();
        if (dialog->GetCurrentPageId() != CPageViewImages::IDD)
            dialog->ShowPage(CPageViewImages::IDD);
        Settle();
    }
}

TEST_F(LeavingThePatient, PurgesWaitWhileThePatientIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    Images().Add(MakeWrapper({{0x00080060, "IO"}, {0x00080008, "ORIGINAL\\PRIMARY"}}));
    Show(TRUE);
    EXPECT_TRUE(purges.deferred);
    purges.pending = TRUE;
    PressLeave();
    EXPECT_EQ(purges.flushes, 1);
    EXPECT_FALSE(purges.deferred);
    EXPECT_EQ(Images().GetCount(), 0);
}

// Obtaining full images waits for downloads while dispatching messages, as
// the nested loop below does: a "Go Back" click or the posted pass-through
// arriving inside it must leave the wrappers alone, since the waiting call
// still uses them.
TEST_F(LeavingThePatient, NothingLeavesWhileAFullImageIsAwaited)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    Images().Add(MakeWrapper({{0x00080060, "IO"}, {0x00080008, "ORIGINAL\\PRIMARY"}}));
    Show(TRUE);
    CKoDicomImageWrapper* awaited = Images()[0];
    {
        CPageViewImages::FullImageWait wait(Page());
        Page().PostMessage(WM_COMMAND, CPageViewImages::IDC_LEAVE, 0);
        PressLeave();
        EXPECT_FALSE(dialog->ShowPage(129)) << "the page cannot be left either";
        RunUntil([] { return false; }, 50);
        ASSERT_EQ(Images().GetCount(), 1);
        EXPECT_EQ(Images()[0], awaited);
        EXPECT_EQ(GetDicomString(*awaited, 0x00080060), "IO");
    }
    dialog->ShowPage(CPageViewImages::IDD);
    Settle();
    EXPECT_EQ(dialog->GetCurrentPageId(), static_cast<UINT>(CPageViewImages::IDD));
    PressLeave();
    EXPECT_EQ(dialog->GetCurrentPageId(), static_cast<UINT>(CPageViewQuery::IDD));
    EXPECT_EQ(Images().GetCount(), 0);
}

}  // namespace
}  // namespace qm::test

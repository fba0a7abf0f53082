// The drop target: real Qt drag events on a window of the UI layer reach
// the caller's handler, whose choice of effect the drag takes; the data
// object gives the dragged text and files, the files of a real folder read
// back with the layer's DragQueryFile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <fstream>
#include <string>
#include <vector>

#include "Ko/DragDrop.h"
#include "Ko/Error.h"
#include "platform/ui/shell_drop.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"

namespace drop_target_test {

// Stands in for the caller: it notes the calls by name, answers each with an effect set
// beforehand, and keeps what the data object gave. Its count is a plain number that deletes
// nothing, so it can live on the test's stack and still be read after the target is gone.
class Handler final : public Ko::IDropHandler {
public:
    std::vector<std::string> calls;
    DWORD enterEffect = DROPEFFECT_NONE;
    DWORD overEffect = DROPEFFECT_NONE;
    DWORD dropEffect = DROPEFFECT_NONE;
    std::vector<std::string> files;
    std::u16string text;
    POINT dropPoint{};
    POINTL screenPoint{};
    DWORD keys = 0;
    // Starts at one for the test itself, so a 2 after the target is made means the target took a
    // reference of its own.
    ULONG references = 1;

    HRESULT QueryInterface(const GUID&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }

    HRESULT DragEnter(IDataObject* data, POINTL point, DWORD keyState, DWORD* effect) override
    {
        calls.push_back("enter");
        EXPECT_NE(data, nullptr);
        // The effect has to arrive as none even though the drag offers copy and move. Whatever
        // comes back is then the handler's own choice.
        EXPECT_EQ(*effect, DROPEFFECT_NONE);
        screenPoint = point;
        keys = keyState;
        *effect = enterEffect;
        return S_OK;
    }
    HRESULT DragOver(POINTL, DWORD, DWORD* effect) override
    {
        calls.push_back("over");
        EXPECT_EQ(*effect, DROPEFFECT_NONE);
        *effect = overEffect;
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        calls.push_back("leave");
        return S_OK;
    }
    // Files and text are fetched separately, so a drag that has just one of them leaves the other
    // field as it was.
    HRESULT Drop(IDataObject* data, POINTL, DWORD, DWORD* effect) override
    {
        calls.push_back("drop");
        FORMATETC files{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        // The medium is filled, and so released, only when both calls succeed. A drag of plain
        // text skips the whole block.
        if (data->QueryGetData(&files) == S_OK && data->GetData(&files, &medium) == S_OK) {
            const auto drop = reinterpret_cast<HDROP>(medium.hGlobal);
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                // A null buffer gives the length without the closing null. For a path of 8 bytes
                // the string gets 8 and the next call is told 9, so the terminator lands on the
                // string's own closing null.
                std::string path(DragQueryFile(drop, i, nullptr, 0), '\0');
                DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
                this->files.push_back(path);
            }
            // This point is relative to the window, unlike the screen point that DragEnter
            // receives.
            DragQueryPoint(drop, &dropPoint);
            // The names are already copied into strings, so the block can go; the same medium is
            // then used again for the text.
            ReleaseStgMedium(&medium);
        }
        FORMATETC unicode{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        if (data->GetData(&unicode, &medium) == S_OK) {
            // The assignment copies up to the first null character, so it has to be done before
            // the block is unlocked and released.
            text = static_cast<const char16_t*>(GlobalLock(medium.hGlobal));
            GlobalUnlock(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
        *effect = dropEffect;
        return S_OK;
    }
};

class DropTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before any widget is made, so this comes before the
        // window.
        qm::platform::ui::EnsureApplication();
        // The window is 200 by 100 with its corner at (40, 30), away from the screen's origin, so
        // window and screen coordinates differ and a mix-up shows.
        ASSERT_TRUE(window.CreateEx(0, "", "Drops", WS_POPUP | WS_VISIBLE, CRect(40, 30, 240, 130), nullptr, 0));
    }
    void TearDown() override { window.DestroyWindow(); }
    QWidget* Widget() { return window.GetWidget(); }
    // Enter, move and drop at the point; whether each was accepted.
    std::vector<bool> Drag(const QMimeData& data, QPoint at, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        // All three events are sent whatever the answer to the one before, so a refused enter
        // doesn't hide the verdicts on move and drop. sendEvent returns after delivery, so each
        // verdict can be read at once.
        std::vector<bool> accepted;
        // Shift is held for the enter alone, the one call whose keys the handler keeps.
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(Widget(), &enter);
        accepted.push_back(enter.isAccepted());
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget(), &move);
        accepted.push_back(move.isAccepted());
        lastMoveAction = move.dropAction();
        QDropEvent drop(QPointF(at), actions, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Widget(), &drop);
        accepted.push_back(drop.isAccepted());
        lastDropAction = drop.dropAction();
        return accepted;
    }

    CWnd window;
    Qt::DropAction lastMoveAction = Qt::IgnoreAction;
    Qt::DropAction lastDropAction = Qt::IgnoreAction;
};

TEST_F(DropTargetTest, HandsTheFilesOfARealFolderToTheHandler)
{
    qm::test::TempFolder folder("ko-drop");
    const std::string first = (folder.path() / "CT head.dcm").string();
    // The bytes are UTF-8 for accented letters, so a path outside ASCII must come back unchanged
    // too.
    const std::string second = (folder.path() / "\xC3\xA9t\xC3\xA9.png").string();
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // drag begins.
    std::ofstream(first) << "x";
    std::ofstream(second) << "y";
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)), QUrl::fromLocalFile(QString::fromStdString(second)),
                  QUrl("https://example.org/remote.dcm")});
    data.setText(QString::fromUtf8("two scans \xE2\x9C\x93"));

    Handler handler;
    handler.enterEffect = DROPEFFECT_COPY;
    handler.overEffect = DROPEFFECT_COPY;
    handler.dropEffect = DROPEFFECT_COPY;
    Ko::IDragDrop* target = nullptr;
    ASSERT_EQ(Ko_CreateDragDrop(window.GetSafeHwnd(), &handler, &target), S_OK);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(handler.references, 2u);
    EXPECT_TRUE(Widget()->acceptDrops());
    EXPECT_EQ(target->ShowDragImage(), S_OK);
    EXPECT_EQ(target->HideDragImage(), S_OK);

    EXPECT_EQ(Drag(data, QPoint(15, 25)), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"enter", "over", "drop"}));
    // The web address is left out, as it is no local file, and the two paths keep their order.
    EXPECT_EQ(handler.files, (std::vector<std::string>{first, second}));
    EXPECT_EQ(handler.dropPoint.x, 15);
    EXPECT_EQ(handler.dropPoint.y, 25);
    const QPoint screen = Widget()->mapToGlobal(QPoint(15, 25));
    EXPECT_EQ(handler.screenPoint.x, screen.x());
    EXPECT_EQ(handler.screenPoint.y, screen.y());
    EXPECT_EQ(handler.keys, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(handler.text, u"two scans \u2713");
    EXPECT_EQ(lastDropAction, Qt::CopyAction);

    // The last release gives back the handler's reference and stops the widget accepting drops.
    // The second drag shows that no event reaches the handler any more.
    EXPECT_EQ(target->Release(), 0u);
    EXPECT_EQ(handler.references, 1u);
    EXPECT_FALSE(Widget()->acceptDrops());
    handler.calls.clear();
    Drag(data, QPoint(15, 25));
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(DropTargetTest, TheHandlersEffectIsTheDragsAndNoneRefuses)
{
    QMimeData data;
    data.setText("plain");
    Handler handler;
    handler.enterEffect = DROPEFFECT_MOVE;
    handler.overEffect = DROPEFFECT_COPY;
    handler.dropEffect = DROPEFFECT_NONE;
    Ko::IDragDrop* target = nullptr;
    ASSERT_EQ(Ko_CreateDragDrop(window.GetSafeHwnd(), &handler, &target), S_OK);
    // Each stage takes its own answer: move and copy accept the first two, none refuses the drop.
    EXPECT_EQ(Drag(data, QPoint(5, 5)), (std::vector<bool>{true, true, false}));
    // The move event carries the copy chosen by DragOver, not the move chosen on entering.
    EXPECT_EQ(lastMoveAction, Qt::CopyAction);
    // The text without files: no block of files.
    EXPECT_TRUE(handler.files.empty());
    // A drag that enters and goes away again.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(Widget(), &leave);
    // Only the last call is compared, since the drag before this one has already added enter, over
    // and drop.
    EXPECT_EQ(handler.calls.back(), "leave");
    // The target still refers to the handler on this stack, so it has to go before the test
    // returns.
    target->Release();
}

TEST_F(DropTargetTest, WithoutAHandlerEveryDropIsRefused)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp")});
    Ko::IDragDrop* target = nullptr;
    // A null handler is allowed: the target is made all the same and answers none at every stage.
    ASSERT_EQ(Ko_CreateDragDrop(window.GetSafeHwnd(), nullptr, &target), S_OK);
    EXPECT_EQ(Drag(data, QPoint(5, 5)), (std::vector<bool>{false, false, false}));
    target->Release();
}

TEST_F(DropTargetTest, HandsOutItsDropTargetOnlyAndChecksItsArguments)
{
    Ko::IDragDrop* target = nullptr;
    ASSERT_EQ(Ko_CreateDragDrop(window.GetSafeHwnd(), nullptr, &target), S_OK);
    // Starts as a non-null value, so the null afterwards proves that a failed query clears it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(target->QueryInterface(Ko::IDragDrop::IID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Ko::Error()->GetCode(), E_NOINTERFACE);
    IDropTarget* dropTarget = nullptr;
    ASSERT_EQ(target->QueryInterface(IDropTarget::IID, reinterpret_cast<void**>(&dropTarget)), S_OK);
    // Called as the system would: the effect comes back as none without a handler.
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(dropTarget->DragOver(0, POINTL{1, 1}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // Both interfaces share one count: one from creation and one from the query make 2, so the
    // releases return 1 and then 0.
    EXPECT_EQ(dropTarget->Release(), 1u);
    EXPECT_EQ(target->Release(), 0u);

    EXPECT_EQ(Ko_CreateDragDrop(window.GetSafeHwnd(), nullptr, nullptr), E_INVALIDARG);
    // The number stands for no window. The pointer still holds the old, released address here, so
    // the null check below shows that the failed call overwrote it.
    EXPECT_EQ(Ko_CreateDragDrop(reinterpret_cast<HWND>(uintptr_t{0x7FFF0}), nullptr, &target),
              HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(target, nullptr);
}

}  // namespace drop_target_test

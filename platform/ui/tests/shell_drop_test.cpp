// Files dropped on windows: Qt drops of text/uri-list become WM_DROPFILES
// with a block read by DragQueryFile, and blocks that are not drops are
// refused.
#include "platform/ui/shell_drop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/global_memory.h"
#include "platform/ui/wnd.h"
#include "ui_test_support.h"

namespace shell_drop_test {

// Keeps the paths of every WM_DROPFILES it gets, then finishes the block.
class DropWnd : public CWnd {
public:
    std::vector<std::vector<std::string>> drops;
    // Where each drop landed, at the same index as its paths in drops.
    std::vector<POINT> points;

    DropWnd()
    {
        // The application must exist before CreateEx makes the window, and the tests using this
        // class do not start it themselves.
        qm::platform::ui::EnsureApplication();
        CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0);
        MapMessage(WM_DROPFILES, [this](WPARAM wParam, LPARAM) {
            auto drop = reinterpret_cast<HDROP>(wParam);
            std::vector<std::string> paths;
            // This index asks for the number of files and not for a path.
            const UINT count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                // Without a buffer the call gives the path's length, not counting the NUL. The
                // second call allows one more for it, which lands on the string's own terminator.
                std::string path(DragQueryFile(drop, i, nullptr, 0), '\0');
                DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
                paths.push_back(path);
            }
            POINT point{};
            DragQueryPoint(drop, &point);
            points.push_back(point);
            drops.push_back(paths);
            // Finishing releases the block, so it comes after the last path and the point have
            // been read.
            DragFinish(drop);
            return LRESULT(0);
        });
    }
    ~DropWnd() override { DestroyWindow(); }
};

// Offers the urls to the widget as a file manager's drag would; true when
// the widget took the drop.
bool DropUrls(QWidget* widget, const QList<QUrl>& urls, QPoint at)
{
    // The events only point to this data. sendEvent returns once the widget has handled them, so a
    // local lives long enough.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &enter);
    // A widget that refuses the drag is not sent the drop either, just as in a real drag.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

TEST(ShellDrop, LocalFilesDroppedArriveAsPostedDropWithTheirPaths)
{
    DropWnd window;
    DragAcceptFiles(window.GetSafeHwnd(), TRUE);
    EXPECT_TRUE(window.GetWidget()->acceptDrops());
    const std::vector<std::string> expected = {"/tmp/a picture.png", "/tmp/zweite Aufnahme äö.jpg"};
    // A web address sits between the two files: three urls go in and two paths must come out, in
    // their order.
    ASSERT_TRUE(DropUrls(window.GetWidget(),
                         {QUrl::fromLocalFile(QString::fromStdString(expected[0])),
                          QUrl("https://example.org/not-a-file.png"),
                          QUrl::fromLocalFile(QString::fromStdString(expected[1]))},
                         QPoint(30, 40)));
    EXPECT_TRUE(window.drops.empty()) << "posted, not sent";
    ASSERT_TRUE(RunUntil([&] { return !window.drops.empty(); }, 5000));
    ASSERT_EQ(window.drops.size(), 1u);
    EXPECT_EQ(window.drops[0], expected) << "only the local files, in order";
    // The point is the one given to the drop, in the window's own coordinates.
    EXPECT_EQ(window.points[0].x, 30);
    EXPECT_EQ(window.points[0].y, 40);
}

TEST(ShellDrop, DragsWithoutLocalFilesAndWindowsThatStoppedAcceptingAreNotTaken)
{
    DropWnd window;
    DragAcceptFiles(window.GetSafeHwnd(), TRUE);
    EXPECT_FALSE(DropUrls(window.GetWidget(), {QUrl("https://example.org/a.png")}, QPoint(5, 5)));
    DragAcceptFiles(window.GetSafeHwnd(), FALSE);
    EXPECT_FALSE(window.GetWidget()->acceptDrops());
    EXPECT_FALSE(DropUrls(window.GetWidget(), {QUrl::fromLocalFile("/tmp/x.png")}, QPoint(5, 5)));
    // The drop message is posted, so an unwanted one would still be in the queue; it is let
    // through before the list is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.drops.empty());
    // Accepting twice keeps one filter: one drop, one message.
    DragAcceptFiles(window.GetSafeHwnd(), TRUE);
    DragAcceptFiles(window.GetSafeHwnd(), TRUE);
    EXPECT_TRUE(DropUrls(window.GetWidget(), {QUrl::fromLocalFile("/tmp/x.png")}, QPoint(5, 5)));
    ASSERT_TRUE(RunUntil([&] { return !window.drops.empty(); }, 5000));
    // Runs the loop once more after the first message, so that a second one from a doubled filter
    // would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.drops.size(), 1u);
    DragAcceptFiles(nullptr, TRUE);  // a stale handle is ignored
}

TEST(ShellDrop, QueriesCutPathsAtCharacterBoundariesAndCountWithoutBuffer)
{
    HDROP drop = qm::platform::ui::MakeDropFiles({"/a/\xC3\xA4\xC3\xB6", "/b"}, POINT{7, 8});
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    // Lengths are in bytes: three for "/a/" and two for each of the two letters after it make 7.
    EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), 7u);
    struct Case {
        UINT size;
        const char* copied;
    };
    // The size includes the NUL. Size 8 holds all 7 bytes; 7 leaves room for 6, which would split
    // the last letter, so 5 are copied; 6 fits those 5 exactly; 5 leaves room for 4 and falls back
    // to the 3 of "/a/"; 1 holds nothing but the NUL.
    for (const Case& c : {Case{8, "/a/\xC3\xA4\xC3\xB6"}, Case{7, "/a/\xC3\xA4"}, Case{6, "/a/\xC3\xA4"},
                          Case{5, "/a/"}, Case{1, ""}}) {
        char buffer[16];
        // With the buffer filled beforehand, a terminator put in the wrong place shows up as stray
        // letters in the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        const UINT got = DragQueryFile(drop, 0, buffer, c.size);
        EXPECT_STREQ(buffer, c.copied) << "size " << c.size;
        EXPECT_EQ(got, std::strlen(c.copied)) << "size " << c.size;
    }
    EXPECT_EQ(DragQueryFile(drop, 1, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(drop, 2, nullptr, 0), 0u) << "past the end";
    POINT point{};
    EXPECT_TRUE(DragQueryPoint(drop, &point));
    EXPECT_EQ(point.x, 7);
    EXPECT_EQ(point.y, 8);
    DragFinish(drop);
}

// Blocks that are not drops (as a stale or foreign handle would be) give
// nothing and are never read past their end.
TEST(ShellDrop, BlocksThatAreNotDropsAreRefused)
{
    struct Case {
        const char* what;
        DWORD offset;
        BOOL wide;
        std::string tail;  // the bytes after the header
        UINT count;
    };
    // The lengths are spelled out because a std::string made from a plain literal would stop at
    // its first NUL; "abc" relies on that to carry none at all. In the fifth case "ab" is properly
    // ended and counts, while "cd" runs into the end of the block, so the answer is 1.
    const std::vector<Case> cases = {
        {"offset past the end", 400, FALSE, std::string("a\0\0", 3), 0},
        {"offset inside the header", 4, FALSE, std::string("a\0\0", 3), 0},
        {"wide paths", sizeof(DROPFILES), TRUE, std::string("a\0\0", 3), 0},
        {"path without its NUL", sizeof(DROPFILES), FALSE, "abc", 0},
        {"second path without its NUL", sizeof(DROPFILES), FALSE, std::string("ab\0cd", 5), 1},
        {"empty list", sizeof(DROPFILES), FALSE, std::string("\0", 1), 0},
    };
    for (const Case& c : cases) {
        // The block is asked for at just the size of header and tail, so a path with no NUL has
        // nothing after it to end it. GHND also zeroes the block, which covers the header fields
        // not set here.
        HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + c.tail.size());
        auto* header = static_cast<DROPFILES*>(GlobalLock(block));
        header->pFiles = c.offset;
        header->fWide = c.wide;
        std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), c.tail.data(), c.tail.size());
        GlobalUnlock(block);
        auto drop = reinterpret_cast<HDROP>(block);
        EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), c.count) << c.what;
        DragFinish(drop);
    }
    // Three bytes cannot hold even the header, so its fields must not be read; both the count and
    // the point are refused.
    HGLOBAL tiny = GlobalAlloc(GHND, 3);
    EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(tiny), 0xFFFFFFFFu, nullptr, 0), 0u);
    POINT point{};
    EXPECT_FALSE(DragQueryPoint(reinterpret_cast<HDROP>(tiny), &point));
    GlobalFree(tiny);
    EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFFu, nullptr, 0), 0u);
}

}  // namespace shell_drop_test

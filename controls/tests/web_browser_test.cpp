/*
 * Shows local files, HTML text and URLs in a browser control and checks which pages stay inside it
 * and which go to the desktop's browser. Two observers stand outside the control: a shell script
 * installed as the open handler writes the addresses it is given to a file, and a listening
 * loopback server would notice a fetch. The tests click links through synthetic mouse events, then
 * read the view's text or the recorded file. SetUp must install the script before a link is
 * opened, and TearDown puts xdg-open back because the handler setting outlives the fixture.
 */
#include "controls/web_browser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTcpServer>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "shell_handler_hook.h"

namespace web_browser_test {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the caller uses the file, for instance to run it as a script.
    std::ofstream(path) << text;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    // A file that does not exist reads as an empty string, which lets callers poll for the record
    // before the handler has created it.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WebBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
        // The shell's open goes to a recorder instead of the desktop's handler.
        record = folder.path() / "opened.txt";
        const fs::path handler = folder.path() / "record-open";
        // The script appends its arguments one per line, so addresses from several opens in one
        // test pile up in the same file.
        Write(handler, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record.string() + "'\n");
        // The handler is started as a program, so it needs the execute permission that a newly
        // written file lacks.
        fs::permissions(handler, fs::perms::owner_all);
        qm::test::UseShellHandler(handler.string());
        // Port 0 lets the system pick a free port; the address for the remote links is built from
        // the port actually given.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        remote = "http://127.0.0.1:" + std::to_string(server.serverPort());
    }
    void TearDown() override
    {
        qm::test::UseShellHandler("xdg-open");
        owner.DestroyWindow();
    }
    // Clicks the first place in the page showing the text.
    void ClickText(COCTRLPWebBrowser& control, const char* text)
    {
        QTextBrowser* view = control.GetBrowser();
        const QTextCursor found = view->document()->find(QString::fromUtf8(text));
        ASSERT_FALSE(found.isNull()) << text;
        QTextCursor inside = found;
        // One character past the start puts the cursor between the first two letters, so the
        // centre of its rectangle falls inside the link and not on its border. The rectangle is in
        // viewport coordinates, so the text has to be in view.
        inside.setPosition(found.selectionStart() + 1);
        const QPoint at = view->cursorRect(inside).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The press reports the left button as held and the release reports none, as Qt does
            // for real clicks. Both happen at one point, so the view sees a click and not a drag.
            QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &event);
        }
    }
    bool Recorded(const std::string& url)
    {
        // The handler is a separate process that writes in its own time, so the file is read again
        // until the address turns up or the wait runs out.
        return qm::test::RunUntil([&] { return Read(record).find(url) != std::string::npos; }, 10000);
    }
    qm::test::TempFolder folder;
    fs::path record;
    QTcpServer server;
    std::string remote;
    CWnd owner;
};

TEST_F(WebBrowser, LocalFileShowsAndLocalLinksStayInside)
{
    Write(folder.path() / "second.html", "<html><body><p>The second page.</p></body></html>");
    Write(folder.path() / "start.html",
          "<html><body><h1>Welcome</h1><p><a href=\"second.html\">next page</a></p></body></html>");
    COCTRLPWebBrowser control;
    ASSERT_TRUE(control.Create(CRect(10, 10, 410, 310), &owner, (folder.path() / "start.html").c_str(),
                               COCTRLPWebBrowser::kFile));
    EXPECT_EQ(control.contentKind, COCTRLPWebBrowser::kFile);
    ASSERT_NE(control.GetBrowser(), nullptr);
    EXPECT_TRUE(control.GetBrowser()->toPlainText().contains("Welcome"));
    // The link is relative, so it must be resolved against the folder of start.html to find
    // second.html.
    ClickText(control, "next page");
    EXPECT_TRUE(control.GetBrowser()->toPlainText().contains("The second page."));
    EXPECT_TRUE(control.GetShownLocation().Find("second.html") >= 0);
    EXPECT_FALSE(control.ShowContent((folder.path() / "missing.html").c_str(), COCTRLPWebBrowser::kFile));
}

TEST_F(WebBrowser, RemoteLinksAndUrlsGoToTheUsersBrowser)
{
    const std::string html = "<html><body><a href=\"" + remote + "/page\">remote page</a></body></html>";
    COCTRLPWebBrowser control;
    ASSERT_TRUE(control.Create(CRect(0, 0, 400, 300), &owner, html.c_str(), COCTRLPWebBrowser::kHtmlText));
    ClickText(control, "remote page");
    EXPECT_TRUE(Recorded(remote + "/page"));
    EXPECT_TRUE(control.GetBrowser()->toPlainText().contains("remote page")) << "the page stays";

    // A web address counts as shown once it is handed on, so the call succeeds although the view
    // itself does not load it.
    EXPECT_TRUE(control.ShowContent((remote + "/other").c_str(), COCTRLPWebBrowser::kUrl));
    EXPECT_TRUE(Recorded(remote + "/other"));
    // Schemes that are no web page are refused, not handed on.
    EXPECT_FALSE(control.ShowContent("javascript:alert(1)", COCTRLPWebBrowser::kUrl));
    EXPECT_FALSE(control.ShowContent("smb://server/share", COCTRLPWebBrowser::kUrl));
    EXPECT_EQ(Read(record).find("javascript"), std::string::npos);
    EXPECT_EQ(Read(record).find("smb:"), std::string::npos);
    // A file: URL is a local page.
    Write(folder.path() / "local.html", "<p>Local by URL</p>");
    // The folder's path begins with a slash, so the result has three slashes after the scheme,
    // meaning an empty host and a local path.
    const std::string local = "file://" + (folder.path() / "local.html").string();
    EXPECT_TRUE(control.ShowContent(local.c_str(), COCTRLPWebBrowser::kUrl));
    EXPECT_TRUE(control.GetBrowser()->toPlainText().contains("Local by URL"));
}

TEST_F(WebBrowser, NoScriptRunsAndNothingIsFetched)
{
    // The script joins 'SCRIPT' and 'RAN' while running, so SCRIPTRAN can appear only if it was
    // executed; its source would show up as innerHTML instead. The style sheet and the picture
    // both point at the fixture's server.
    const std::string html = "<html><head><script>document.body.innerHTML = 'SCRIPT' + 'RAN';</script>"
                             "<link rel=\"stylesheet\" href=\"" + remote + "/style.css\"></head>"
                             "<body onload=\"document.title='LOADED'\"><p>Static text</p>"
                             "<img src=\"" + remote + "/picture.png\"></body></html>";
    COCTRLPWebBrowser control;
    ASSERT_TRUE(control.Create(CRect(0, 0, 400, 300), &owner, html.c_str(), COCTRLPWebBrowser::kHtmlText));
    // Gives work queued while the page was loading a chance to run before the text is read.
    QCoreApplication::processEvents();
    const QString shown = control.GetBrowser()->toPlainText();
    EXPECT_TRUE(shown.contains("Static text"));
    EXPECT_FALSE(shown.contains("SCRIPTRAN"));
    EXPECT_FALSE(shown.contains("innerHTML")) << "nor is the script shown as text";
    EXPECT_NE(control.GetBrowser()->documentTitle(), QString("LOADED"));
    // Waits up to 300 milliseconds for a connection; running out of time is the expected result.
    EXPECT_FALSE(server.waitForNewConnection(300)) << "a remote picture or style sheet was fetched";
}

TEST_F(WebBrowser, EmptyTextShowsTheBlankPageAndResizingKeepsTheView)
{
    COCTRLPWebBrowser control;
    ASSERT_TRUE(control.Create(CRect(0, 0, 300, 200), &owner, "", COCTRLPWebBrowser::kHtmlText));
    EXPECT_EQ(control.contentKind, COCTRLPWebBrowser::kNone);
    EXPECT_TRUE(control.content.IsEmpty());
    EXPECT_TRUE(control.GetBrowser()->toPlainText().isEmpty());
    // Puts visible text in the view first, so that the blank page has something to clear.
    EXPECT_TRUE(control.ShowContent("<b>bold</b>", COCTRLPWebBrowser::kHtmlText));
    EXPECT_TRUE(control.ShowContent("about:blank", COCTRLPWebBrowser::kUrl));
    EXPECT_TRUE(control.GetBrowser()->toPlainText().isEmpty());

    control.MoveWindow(20, 30, 350, 250);
    // The view's rectangle is relative to the control, so it starts at 0,0 and takes the new size,
    // whatever the control's own position of 20,30.
    EXPECT_EQ(control.GetBrowser()->geometry(), QRect(0, 0, 350, 250));
    QPointer<QTextBrowser> view = control.GetBrowser();
    control.DestroyWindow();
    // Qt carries out a deferred delete from the event loop, which is not running here, so the
    // pending ones are delivered by hand. The QPointer becomes null once the view is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull()) << "the view ends with the control";
    // After its window is gone the control reports failure instead of using the deleted view.
    EXPECT_FALSE(control.ShowContent("<p>x</p>", COCTRLPWebBrowser::kHtmlText));
}

}  // namespace web_browser_test

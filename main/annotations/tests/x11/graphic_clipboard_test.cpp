// The graphic label and the system clipboard, on a private Xvfb server:
// xclip puts a PNG there, "Copy Image From Clipboard" takes it by a click,
// the picture burnt into a grey image is compared with the PNG by numpy,
// and "Copy Image To Clipboard" is read back by xclip and compared by
// ImageMagick. The program talks to the X server as on a desktop.
#include <signal.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../dialog_driving.h"
#include "../label_window.h"
#include "annotations/graphic_properties.h"
#include "annotations/label_graphic.h"
#include "imaging_ui/current_tool.h"
#include "platform/process.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer.h"

namespace {

namespace fs = std::filesystem;
using namespace annotations_test::driving;

// Looks in /usr/bin only; a program found elsewhere on the PATH counts as absent.
bool Installed(const char* program)
{
    return fs::exists(std::string("/usr/bin/") + program);
}

// One server for the whole program: Qt connects to it once.
class XServer : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!Installed("Xvfb"))
            return;
        // A runtime directory must be accessible to its owner alone, so the permissions are
        // replaced as a whole and not added to.
        fs::permissions(m_runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        // The process id spreads the starting number over 120 to 179, so test programs running at
        // once seldom try the same display first. Process 1234 starts at 154, as 1234 % 60 is 34.
        for (int display = 120 + static_cast<int>(getpid() % 60); display < 250 && display_.empty(); ++display) {
            const std::string name = ":" + std::to_string(display);
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
                fs::exists("/tmp/.X" + std::to_string(display) + "-lock"))
                continue;
            qm::platform::ChildProcess server;
            if (server.Start({"/usr/bin/Xvfb", name, "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24"}) !=
                ERROR_SUCCESS)
                break;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            // Waits for either outcome, the socket or the end of the server, so that a server that
            // fails at once does not cost the full 20 seconds.
            const bool up =
                qm::test::RunUntil([&] { return fs::exists(socket) || server.Wait(0) == WAIT_OBJECT_0; }, 20000);
            // The socket alone proves little, because another server may have taken the number in
            // the meantime; ours must also still be running. Otherwise the loop tries the next
            // number.
            if (up && server.Wait(0) != WAIT_OBJECT_0) {
                m_server = std::move(server);
                display_ = name;
            }
        }
        if (display_.empty())
            return;
        // Both variables must be set before the application object is created, because Qt chooses
        // its platform plugin and connects to the display at that point.
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        qm::platform::ui::EnsureApplication();
    }
    void TearDown() override
    {
        if (m_server.IsStarted()) {
            kill(m_server.GetId(), SIGTERM);  // xclip, still serving, ends with it
            m_server.Wait(20000);
        }
    }
    static std::string display_;

private:
    qm::test::TempFolder m_runtime;
    qm::platform::ChildProcess m_server;
};
std::string XServer::display_;
// Registers the environment during static initialisation, before the tests run; GoogleTest takes
// ownership of the object and deletes it.
const auto* const kServer = ::testing::AddGlobalTestEnvironment(new XServer);

// Runs a shell command while the program keeps answering the X server
// (xclip asks this process for the clipboard's contents).
int RunServing(const std::string& command)
{
    qm::platform::ChildProcess child;
    if (child.Start({"/bin/sh", "-c", command}) != ERROR_SUCCESS)
        return -1;
    // A plain blocking wait would hang when xclip asks this process for the clipboard, as nobody
    // would answer. After 30 seconds the child is ended and the result is -1, the same as for a
    // failed start.
    qm::test::RunUntil([&] { return child.Wait(0) == WAIT_OBJECT_0; }, 30000);
    DWORD code = 1;
    if (child.Wait(0) != WAIT_OBJECT_0 || !child.GetExitCode(code)) {
        child.Terminate();
        return -1;
    }
    return static_cast<int>(code);
}

std::unique_ptr<COIPImage> GreyImage(DWORD width, DWORD height)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(width, height, 8);
    auto* grey = new RGBQUAD[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    image->SetPalette(256, grey);
    // Here y counts from the top, while the buffer holds the bottom row first, hence height - 1 -
    // y. The pattern wraps at 256: x = 39, y = 29 gives 195 + 87 = 282, stored as 26.
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image->GetBufferRow(height - 1 - y)[x] = static_cast<BYTE>((x * 5 + y * 3) % 256);
    return image;
}

// Top rows first, RGB bytes, as ImageMagick's rgb: output.
void DumpRgb(const COIPImage& image, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    for (DWORD y = 0; y < image.GetHeight(); ++y)
        for (DWORD x = 0; x < image.GetWidth(); ++x) {
            RGBQUAD p{};
            image.GetPixelColor(x, y, &p);
            // The bytes are picked by member because RGBQUAD keeps blue first in memory. A 40 x 30
            // image gives 3600 bytes, with no header.
            const char rgb[3] = {char(p.rgbRed), char(p.rgbGreen), char(p.rgbBlue)};
            out.write(rgb, 3);
        }
}

class GraphicClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(!XServer::display_.empty(), "Xvfb");
        QM_REQUIRE_PEER(Installed("xclip") && Installed("compare") && Installed("convert"),
                        "xclip and ImageMagick");
        // A Python module cannot be found by a program's path, so the import itself is tried.
        QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import numpy' 2>/dev/null") == 0, "python3-numpy");
        savedCommon = CLabelGraphic::DefaultCommon();
    }
    void TearDown() override
    {
        CLabelGraphic::DefaultCommon() = savedCommon;
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
    LabelCommonRecord savedCommon{};
    qm::test::TempFolder folder;
};

TEST_F(GraphicClipboard, PastedPngBurnsInColourAndCopiesBackUnchanged)
{
    const std::string png = (folder / "picture.png").string();
    // Red grows with the column and green falls with the row, so a shifted, mirrored or
    // channel-swapped picture differs from the source. Both stay within a byte: red ends at 6 * 39
    // = 234, green at 255 - 8 * 29 = 23.
    QImage source(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            source.setPixel(x, y, qRgb(6 * x, 255 - 8 * y, (x * y) % 256));
    ASSERT_TRUE(source.save(QString::fromStdString(png), "PNG"));
    // xclip stays in the background as the clipboard's owner until it is replaced.
    ASSERT_EQ(RunServing("xclip -selection clipboard -t image/png -i '" + png + "'"), 0);

    annotations_test::LabelWindow window;
    ASSERT_TRUE(window.Make(200, 150));
    window.SetImage(GreyImage(40, 30).release());
    std::string merged;
    bool opened = false;
    // Registered before the drag, because the dialog opens and closes while Drag is still running.
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        opened = true;
        ClickWidget(Control(dialog, CLabelGraphicDlg::kFromClipboard));
        CString text;
        dialog->GetDlgItem(CLabelGraphicDlg::kMerged)->GetWindowText(text);
        merged = text.GetString();
        ClickWidget(Control(dialog, IDOK));
    });
    oipCurrentTool.SetTool(kLabelToolGraphic);
    // Drawn 80 x 60 from (0, 0): twice the 40 x 30 picture, so the fitted box stays.
    qm::test::Drag(window, CPoint(0, 0), CPoint(80, 60));
    // Shows that the handler really ran and found its dialog, since a failed ASSERT in the lambda
    // would not stop the test itself.
    ASSERT_TRUE(opened);
    ASSERT_EQ(window.Manager().GetCount(), 1);
    auto* label = dynamic_cast<CLabelGraphic*>(window.Manager().Labels().front());
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->GetPicture(), nullptr);
    EXPECT_EQ(label->GetPicture()->GetWidth(), 40u);
    EXPECT_EQ(label->GetPicture()->GetHeight(), 30u);
    EXPECT_EQ(label->GetBounds(), CRect(0, 0, 80, 60));
    EXPECT_EQ(merged, "24-bit Color");
    EXPECT_EQ(label->Type().colorCorrect, 1u);

    // Burnt at the picture's own size into a grey image of that size.
    label->Type().width = 40;
    label->Type().height = 30;
    for (bool correct : {true, false}) {
        label->Type().colorCorrect = correct ? 1 : 0;
        // RenderIntoImage receives the address of the pointer and may put another image there, as
        // the change from 8 to 24 bits shows. The image is therefore handed over as a raw pointer
        // and taken back into a unique_ptr afterwards.
        COIPImage* slot = GreyImage(40, 30).release();
        label->RenderIntoImage(&slot, nullptr, nullptr);
        std::unique_ptr<COIPImage> result(slot);
        // Without colour correction the picture adapts to the target, which stays 8-bit grey, so
        // there are no colours to compare with the PNG.
        if (!correct) {
            EXPECT_EQ(result->GetBitsPerPixel(), 8u);
            EXPECT_TRUE(result->HasGrayscalePalette());
            continue;
        }
        ASSERT_EQ(result->GetBitsPerPixel(), 24u);
        const std::string burnt = (folder / "burnt.rgb").string();
        const std::string expected = (folder / "expected.rgb").string();
        DumpRgb(*result, burnt);
        ASSERT_EQ(std::system(("convert '" + png + "' -depth 8 rgb:'" + expected + "'").c_str()), 0);
        // The lengths are compared before the bytes, so a dump of the wrong size fails as well;
        // the exit code is 0 only for equal files.
        const std::string check = "/usr/bin/python3 -c \"import numpy as n, sys; a = n.fromfile(sys.argv[1], n.uint8); "
                                  "b = n.fromfile(sys.argv[2], n.uint8); sys.exit(0 if a.shape == b.shape and "
                                  "(a == b).all() else 1)\" '" +
                                  burnt + "' '" + expected + "'";
        EXPECT_EQ(std::system(check.c_str()), 0) << "the burnt area differs from the PNG";
    }

    // "Copy Image To Clipboard", read back by xclip.
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        ClickWidget(Control(dialog, CLabelGraphicDlg::kToClipboard));
        ClickWidget(Control(dialog, IDCANCEL));
    });
    // Cancel makes the answer false, but the copy was already made by the button and does not
    // depend on OK.
    EXPECT_FALSE(label->ShowProperties(window.GetLabelViewImage()));
    const std::string back = (folder / "back.png").string();
    // This process now owns the clipboard and must answer xclip while it reads, so std::system,
    // which blocks, would not do here.
    ASSERT_EQ(RunServing("xclip -selection clipboard -t image/png -o > '" + back + "'"), 0);
    // The AE metric is the number of differing pixels. ImageMagick prints it to standard error,
    // hence the redirection into the pipe, and null: discards the difference picture.
    const std::string compare = "compare -metric AE '" + png + "' '" + back + "' null: 2>&1";
    std::string output;
    {
        FILE* pipe = popen(compare.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    // An error message from compare fails this check too, since nothing but a bare "0" is
    // accepted.
    EXPECT_EQ(output, "0") << output;
}

}  // namespace

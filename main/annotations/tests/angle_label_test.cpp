// The angle and bisecting line labels: the angle texts, construction by
// real clicks (the beep of a click too many, the discarded label), the
// lines the relative angle reads, the records against the Python struct
// peer, the defaults block and the two-page property dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "annotations/angle_properties.h"
#include "annotations/label_angle.h"
#include "annotations/label_bisecting_line.h"
#include "annotations/label_manager.h"
#include "blob_support.h"
#include "dialog_driving.h"
#include "imaging_ui/current_tool.h"
#include "imaging/image.h"
#include "label_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace {

using annotations_test::LabelWindow;
using namespace annotations_test::driving;

// Each arm is an offset from the vertex at (200, 200). For arms (100, 0) and (50, 87) the cosine
// is 50 / 100.34, about 0.498, which is 60.11 degrees. The expected text has a space on both
// sides, and the bytes C2 B0 are the degree sign in UTF-8.
TEST(AngleLabel, AngleTextsOfTheArms)
{
    struct Case {
        CPoint a1;
        CPoint a2;
        int places;
        const char* text;
    };
    const Case cases[] = {
        {{0, -100}, {100, 0}, 2, " 90.00\xC2\xB0 "},
        {{0, -100}, {100, 0}, 0, " 90\xC2\xB0 "},
        {{100, 0}, {100, 100}, 2, " 45.00\xC2\xB0 "},
        {{100, 0}, {50, 87}, 2, " 60.11\xC2\xB0 "},
        {{100, 0}, {-100, 1}, 2, " 179.43\xC2\xB0 "},
        // The single-precision lengths put the cosine below -1.
        {{1, 1}, {-1, -1}, 2, " 0.00\xC2\xB0 "},
        // An arm of length 0 reads 90.
        {{0, 0}, {40, 3}, 1, " 90.0\xC2\xB0 "},
        // More than nine places, or a negative count, format with two.
        {{0, -100}, {100, 0}, 12, " 90.00\xC2\xB0 "},
        {{0, -100}, {100, 0}, -1, " 90.00\xC2\xB0 "},
    };
    for (const Case& c : cases) {
        CLabelAngle angle;
        // SetPoints takes the vertex first and then the absolute ends of the arms, so the offsets
        // of the table are added to the vertex here.
        angle.SetPoints(CPoint(200, 200), CPoint(200 + c.a1.x, 200 + c.a1.y), CPoint(200 + c.a2.x, 200 + c.a2.y));
        angle.SetDecimalPlaces(c.places);
        EXPECT_EQ(std::string(angle.GetAngleText().GetString()), c.text) << c.a1.x << "," << c.a1.y << " places "
                                                                          << c.places;
    }
}

// Counts message beeps and remembers the type of the last one while it is in scope. The hook
// captures this, so the destructor has to remove it before the object goes away.
struct Beeps {
    Beeps()
    {
        qm::platform::ui::SetMessageBeepHook([this](UINT type) {
            ++count;
            last = type;
        });
    }
    ~Beeps() { qm::platform::ui::SetMessageBeepHook(nullptr); }
    int count = 0;
    UINT last = 0;
};

// The first click sets the end of the first arm, the second the vertex and the third the end of
// the second arm. With (100, 50), (100, 150) and (200, 150) the stored offsets are (0, -100) and
// (100, 0), a right angle.
TEST(AngleLabel, ClicksPlaceTheArmsAndAClickTooManyBeeps)
{
    struct Case {
        const char* name;
        int tool;
        bool extraClick;
    };
    for (const Case& c : {Case{"angle", kLabelToolAngle, false}, Case{"angle, a click too many", kLabelToolAngle, true},
                          Case{"bisecting line", kLabelToolBisectingLine, false}}) {
        // Declared before the window so that it is destroyed after it, and a beep during the
        // window's teardown still finds a live counter.
        Beeps beeps;
        LabelWindow window;
        ASSERT_TRUE(window.Make());
        oipCurrentTool.SetTool(c.tool);
        qm::test::Click(window, {100, 50});
        // The pointer stops short of the next click on purpose: the vertex must end up at the
        // clicked (100, 150), not at the hovered (100, 120).
        qm::test::Hover(window, {100, 120});
        qm::test::Click(window, {100, 150});
        qm::test::Hover(window, {170, 150});
        if (c.extraClick) {
            // This click already places the second arm, so the one at (30, 30) is the first too
            // many and must not move anything. In the plain cases the press of the double click
            // places that arm instead.
            qm::test::Click(window, {200, 150});
            qm::test::Click(window, {30, 30});
        }
        qm::test::DoubleClick(window, {200, 150});
        ASSERT_EQ(window.Manager().GetCount(), 1) << c.name;
        auto* label = dynamic_cast<CLabelAngleShape*>(window.Manager().Labels().front());
        ASSERT_NE(label, nullptr) << c.name;
        EXPECT_EQ(label->GetKind(), LabelKindOfTool(c.tool)) << c.name;
        EXPECT_FALSE(label->IsUnderConstruction()) << c.name;
        EXPECT_EQ(CPoint(label->Common().x, label->Common().y), CPoint(100, 150)) << c.name;
        EXPECT_EQ(CPoint(label->Type().arm1X, label->Type().arm1Y), CPoint(0, -100)) << c.name;
        EXPECT_EQ(CPoint(label->Type().arm2X, label->Type().arm2Y), CPoint(100, 0)) << c.name;
        EXPECT_EQ(std::string(label->GetAngleText().GetString()), " 90.00\xC2\xB0 ") << c.name;
        // The click after the second arm and the double click's own press find it placed.
        EXPECT_EQ(beeps.count, c.extraClick ? 2 : 0) << c.name;
        if (beeps.count > 0) {
            EXPECT_EQ(beeps.last, static_cast<UINT>(MB_ICONASTERISK)) << c.name;
        }
        // The whole construction counts as one undo step, however many clicks it took.
        EXPECT_EQ(window.Undo().GetUndoCount(), 1) << c.name;
    }
}

TEST(AngleLabel, DoubleClickRightAfterTheFirstClickMakesNoLabel)
{
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    oipCurrentTool.SetTool(kLabelToolAngle);
    // The double click supplies just one point before it ends the construction, so there is no
    // vertex and the label is thrown away.
    qm::test::DoubleClick(window, {60, 60});
    EXPECT_EQ(window.Manager().GetCount(), 0);
    // A double click at the vertex gives a second arm of length 0.
    qm::test::Click(window, {60, 20});
    qm::test::DoubleClick(window, {60, 60});
    ASSERT_EQ(window.Manager().GetCount(), 1);
    const auto* angle = dynamic_cast<const CLabelAngle*>(window.Manager().Labels().front());
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->Type().arm2X, 0);
    EXPECT_EQ(angle->Type().arm2Y, 0);
    // The current tool is global and outlives the window, so it is set back to selecting for
    // whatever runs next.
    oipCurrentTool.SetTool(kLabelToolSelect);
}

TEST(AngleLabel, LinesMidpointsAndBoundsOfTheTwoKinds)
{
    CLabelAngle angle;
    CLabelBisectingLine bisecting;
    // Both kinds get the vertex (100, 100) and the offsets (40, -40) and (80, 0), so the
    // differences checked below come from the kind alone.
    for (CLabelAngleShape* label : {static_cast<CLabelAngleShape*>(&angle), static_cast<CLabelAngleShape*>(&bisecting)})
        label->SetPoints(CPoint(100, 100), CPoint(140, 60), CPoint(180, 100));
    POINT a, b, mid;
    angle.GetFirstLine(&a, &b);
    EXPECT_EQ(CPoint(a), CPoint(100, 100));
    EXPECT_EQ(CPoint(b), CPoint(140, 60));
    angle.GetSecondLineMidpoint(&mid);
    EXPECT_EQ(CPoint(mid), CPoint(140, 100));
    bisecting.GetFirstLine(&a, &b);
    EXPECT_EQ(CPoint(a), CPoint(140, 60));
    // The bisecting line extends the arm through the vertex to the other side: 100 - 40 and 100 +
    // 40 give (60, 140). That is why both of its midpoints are the vertex itself, whereas the
    // angle's lie halfway along its arms.
    EXPECT_EQ(CPoint(b), CPoint(60, 140));
    bisecting.GetFirstLineMidpoint(&mid);
    EXPECT_EQ(CPoint(mid), CPoint(100, 100));
    bisecting.GetSecondLineMidpoint(&mid);
    EXPECT_EQ(CPoint(mid), CPoint(100, 100));
    // The second arm is horizontal: the bounds come from the first half line alone.
    EXPECT_EQ(angle.GetBounds(), CRect(100, 60, 140, 100));
    EXPECT_EQ(bisecting.GetBounds(), CRect(100, 60, 140, 100));
    // Nearer the second (horizontal) line than the first.
    EXPECT_FALSE(angle.IsNearerFirstLine(170, 98));
    // (120, 80) lies exactly on the first arm and 20 pixels above the second, while (170, 98) is 2
    // pixels from the second and about 48 from the first.
    EXPECT_TRUE(angle.IsNearerFirstLine(120, 80));
    // Horizontal and vertical arms: empty bounds, yet the handles pick it when selected.
    CLabelAngle square;
    square.SetPoints(CPoint(50, 50), CPoint(50, 10), CPoint(90, 50));
    EXPECT_TRUE(square.GetBounds().IsRectEmpty());
    square.SetSelected(TRUE);
    uint32_t handle = 0;
    // The point is one pixel from the end of the first arm at (50, 10), so a hit here is a hit on
    // that end's handle.
    EXPECT_TRUE(square.HitTest(CPoint(50, 11), &handle));
    EXPECT_EQ(handle, 0x100000u);
    // Dragging this handle moves the vertex to (60, 60) while the ends of the arms stay put on the
    // window. The offsets are therefore recomputed: (50, 10) - (60, 60) is (-10, -50), and (90,
    // 50) - (60, 60) is (30, -10).
    square.ResizeByHandle(kLabelHandleTopLeft, 0, 0, 60, 60);
    EXPECT_EQ(CPoint(square.Type().arm1X, square.Type().arm1Y), CPoint(-10, -50));
    EXPECT_EQ(CPoint(square.Type().arm2X, square.Type().arm2Y), CPoint(30, -10));
}

// Checks the record layout against an independent writer: Python packs the labels, the manager
// loads them, and saving must give back the same bytes. A field that is read but not written, or
// moved, shows up as a difference.
TEST(AngleLabel, PeerRecordsLoadAndSaveBackToThePeersBytes)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::TempFolder folder;
    const std::string labels =
        R"([{"kind":"angle","x":100,"y":150,"a1":[0,-100],"a2":[100,0],"places":3,"textcolor":255,"transparent":1,
             "background":65280,"font":{"height":-24,"face":"DejaVu Sans"},"scheme":1,"pen":2},
            {"kind":"bisecting","x":40,"y":40,"a1":[10,0],"a2":[0,10],"places":0}])";
    const auto blob = annotations_test::PeerBlob(folder.path().string(), labels);
    ASSERT_FALSE(blob.empty());
    CLabelManagerImg manager;
    ASSERT_TRUE(manager.LoadLabels(blob.data(), static_cast<UINT>(blob.size())));
    ASSERT_EQ(manager.GetCount(), 2);
    const auto* angle = dynamic_cast<const CLabelAngle*>(manager.Labels().front());
    const auto* bisecting = dynamic_cast<const CLabelBisectingLine*>(manager.Labels().back());
    ASSERT_TRUE(angle && bisecting);
    EXPECT_EQ(std::string(angle->GetAngleText().GetString()), " 90.000\xC2\xB0 ");
    EXPECT_EQ(angle->Type().font.lfHeight, -24);
    EXPECT_STREQ(angle->Type().font.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(angle->Type().transparent, 1u);
    EXPECT_EQ(std::string(bisecting->GetAngleText().GetString()), " 90\xC2\xB0 ");
    UINT size = 0;
    const auto saved = manager.SaveLabels(size);
    ASSERT_TRUE(saved);
    // Compares the whole blob, so it also covers fields that have no expectation of their own
    // above.
    EXPECT_EQ(std::vector<unsigned char>(saved.get(), saved.get() + size), blob);

    // A face name of 32 bytes without a NUL ends in one once read.
    const auto unterminated = annotations_test::PeerBlob(
        folder.path().string(),
        R"([{"kind":"angle","x":1,"y":1,"a1":[5,0],"a2":[0,5],"font":{"face":"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"}}])");
    CLabelManagerImg other;
    ASSERT_TRUE(other.LoadLabels(unterminated.data(), static_cast<UINT>(unterminated.size())));
    ASSERT_EQ(other.GetCount(), 1);
    const auto* read = dynamic_cast<const CLabelAngle*>(other.Labels().front());
    ASSERT_NE(read, nullptr);
    // The face has 26 letters and 6 digits, filling all 32 bytes. The last one gives way to the
    // terminator, which leaves 31 characters.
    EXPECT_EQ(std::strlen(read->Type().font.lfFaceName), 31u);

    // A record one byte short, or of the other kind's signature, is refused.
    CLabelAngle probe;
    int recordSize = 0;
    const auto record = angle->GetRecord(recordSize);
    ASSERT_EQ(recordSize, 144);
    // SetRecord returns the number of bytes it used, or -1 when it refuses the record.
    EXPECT_EQ(probe.SetRecord(record.get(), 143), -1);
    EXPECT_EQ(probe.SetRecord(record.get(), 144), 144);
    CLabelBisectingLine wrongKind;
    // The length is right for this kind too, so the refusal has to come from the content.
    EXPECT_EQ(wrongKind.SetRecord(record.get(), 144), -1);
}

TEST(AngleLabel, DefaultsBlocksCarryTheKindsSignatureOnlyWhereTheyShould)
{
    qm::test::TempFolder folder;
    const std::string path = (folder / "blocks").string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(CLabelAngle::SaveClassDefaults(fd));
    ASSERT_TRUE(CLabelBisectingLine::SaveClassDefaults(fd));
    ::close(fd);
    const auto bytes = annotations_test::ReadAll(path);
    // Two blocks of 144 bytes, the angle's first. In each, the common part takes 44 bytes and the
    // type part follows, beginning with the signature.
    ASSERT_EQ(bytes.size(), 288u);
    // The angle's variable starts at 1 so that the expected 0 can only have come from the file.
    uint32_t angleSignature = 1, bisectingSignature = 0;
    std::memcpy(&angleSignature, bytes.data() + 44, 4);
    std::memcpy(&bisectingSignature, bytes.data() + 144 + 44, 4);
    // The angle's built-in type defaults keep signature 0 until a dialog is confirmed.
    EXPECT_EQ(angleSignature, 0u);
    EXPECT_EQ(bisectingSignature, kLabelBisectingLineSignature);
    int32_t height = 0;
    std::memcpy(&height, bytes.data() + 44 + 8, 4);
    // A negative height in a LOGFONT asks for a character height rather than a cell height, so the
    // sign matters here.
    EXPECT_EQ(height, -19);
}

TEST(AngleLabel, DialogPagesSetDecimalsAndBackgroundAndMakeThemTheDefaults)
{
    qm::platform::ui::EnsureApplication();
    // Confirming the dialog rewrites the class-wide defaults. They are copied here and put back at
    // the end, because other tests rely on the built-in ones, such as the angle's signature of 0.
    const LabelCommonRecord savedCommon = CLabelAngle::DefaultCommon();
    const LabelAngleRecord savedType = CLabelAngle::DefaultType();
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    auto image = std::make_unique<COIPImage>();
    ASSERT_TRUE(image->Create(240, 200, 24));
    window.SetImage(image.release());
    oipCurrentTool.SetTool(kLabelToolAngle);
    qm::test::Click(window, {60, 50});
    qm::test::Click(window, {100, 150});
    qm::test::DoubleClick(window, {200, 150});
    oipCurrentTool.SetTool(kLabelToolSelect);
    ASSERT_EQ(window.Manager().GetCount(), 1);
    auto* angle = dynamic_cast<CLabelAngle*>(window.Manager().Labels().front());
    ASSERT_NE(angle, nullptr);
    std::string caption, tab2;
    // The handler is set up before the double click that opens the dialog, as that call does not
    // return until the modal dialog has closed.
    qm::test::WhenModal([&](QWidget* widget) {
        caption = widget->windowTitle().toStdString();
        auto* dialog = dynamic_cast<CLabelAngleDlg*>(DialogOf(widget));
        ASSERT_NE(dialog, nullptr);
        CPropertyPage* general = dialog->Sheet().GetPage(0);
        CPropertyPage* text = dialog->Sheet().GetPage(1);
        ASSERT_TRUE(general && text);
        TypeInto(Control(general, CLabelAngleGeneralPage::kPenSize), "6");
        dialog->Sheet().SetActivePage(1);
        PickComboItem(Control(text, CLabelAngleTextPage::kDecimalPlaces), 0);
        // The same order applies to the menu: the choice has to be waiting before the button is
        // clicked, since the menu runs its own loop inside that click.
        WhenMenu([](QMenu* menu) { ChooseMenuItem(menu, 32246); });  // "&No Fill"
        ClickWidget(Control(text, CLabelAngleTextPage::kBackgroundButton));
        CString title;
        text->GetDlgItem(CLabelAngleTextPage::kBackgroundButton)->GetWindowText(title);
        tab2 = title.GetString();
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, std::string(QM_SCREENSHOT_DIR) + "/angle-properties.png"));
        ClickWidget(Control(dialog, IDOK));
    });
    // (80, 100) is the midpoint of the first arm, from (60, 50) to (100, 150). With the select
    // tool active, a double click there opens the label's properties.
    qm::test::DoubleClick(window, {80, 100});
    EXPECT_EQ(caption, "Angle Properties");
    EXPECT_EQ(tab2, "Text Background  Color:");
    EXPECT_EQ(angle->Common().penSize, 6u);
    EXPECT_EQ(angle->Type().decimalPlaces, 0);
    EXPECT_EQ(angle->Type().transparent, 1u);
    // The arms are (-40, -100) and (100, 0), so the cosine is -40 / 107.70, about -0.371. With no
    // decimals the angle is rounded up to 112.
    EXPECT_EQ(std::string(angle->GetAngleText().GetString()), " 112\xC2\xB0 ");  // 111.80
    EXPECT_EQ(CLabelAngle::DefaultType().signature, kLabelAngleSignature);
    EXPECT_EQ(CLabelAngle::DefaultType().decimalPlaces, 0);
    EXPECT_EQ(CLabelAngle::DefaultCommon().penSize, 6u);
    // A new angle takes the font from the defaults, the rest fixed.
    CLabelAngle next;
    // The dialog set the default to 0 places and no fill, yet a new angle starts with 2 places and
    // a filled background. The pen size does carry over, as it belongs to the common record.
    EXPECT_EQ(next.Type().decimalPlaces, 2);
    EXPECT_EQ(next.Type().transparent, 0u);
    EXPECT_EQ(next.Common().penSize, 6u);
    CLabelAngle::DefaultCommon() = savedCommon;
    CLabelAngle::DefaultType() = savedType;
}

}  // namespace

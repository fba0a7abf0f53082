// The time and date label: its formats as tables at a fixed moment with a
// fixed TZ and LC_TIME, old style records from the Python peer, and the
// "Time/Date Properties" dialog driven by clicks, followed by the text
// dialog.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "annotations/label_manager.h"
#include "annotations/label_text_dlg.h"
#include "annotations/label_time_date.h"
#include "annotations/label_time_date_dlg.h"
#include "blob_support.h"
#include "dialog_driving.h"
#include "imaging_ui/current_tool.h"
#include "label_window.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/mouse_events.h"

namespace {

using annotations_test::LabelWindow;
using annotations_test::PeerBlob;
using namespace annotations_test::driving;

// Month, day, hour, minute and second are each below ten, so a zero-padding option visibly changes
// the text, and month and day differ, so swapping them shows as well.
constexpr uint32_t kMoment = 1772701629;  // Thursday 2026-03-05 09:07:09 UTC

// Keeps process-wide state from leaking between tests. The time zone, the time locale and the
// class defaults are saved and put back, and the current tool is reset, because the dialog test
// changes both the defaults and the tool.
class TimeDate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The value is copied into a string, since the pointer from getenv may no longer lead to
        // the old text once setenv has run.
        const char* tz = std::getenv("TZ");
        savedTz = tz ? tz : "";
        hadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        // A null locale only asks for the current name. The answer must be copied before the next
        // call, because setlocale may reuse the buffer it returns.
        savedLocale = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
        savedOptions = CLabelTimeDate::DefaultOptions();
        savedType = CLabelText::DefaultType();
    }
    void TearDown() override
    {
        // An empty TZ is a setting of its own, so a variable that was absent before the test is
        // removed and not set to an empty string.
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        std::setlocale(LC_TIME, savedLocale.c_str());
        CLabelTimeDate::DefaultOptions() = savedOptions;
        CLabelText::DefaultType() = savedType;
        oipCurrentTool.SetTool(kLabelToolSelect);
    }

    std::string savedTz, savedLocale;
    bool hadTz = false;
    LabelTimeDateRecord savedOptions{};
    LabelTextRecord savedType{};
};

// Fills the record by position: signature, version, moment, the two arguments, then seven zeroes
// for the flags that the tables set by name. A member added or moved in the record changes what
// these positions mean.
LabelTimeDateRecord Options(uint32_t longDate, uint32_t parts)
{
    LabelTimeDateRecord o{kLabelTimeDateSignature, kLabelTimeDateVersion, kMoment, longDate, parts, 0, 0, 0, 0, 0,
                          0, 0};
    return o;
}

TEST_F(TimeDate, TimeNumericAndLongFormats)
{
    struct TimeCase {
        uint32_t hours24, seconds, zeroPad;
        const char* text;
    };
    // The eight rows cover each combination of the three flags. {0, 1, 1} is the 12-hour clock
    // with seconds and a padded hour, "09:07:09AM"; the suffix follows without a space and is
    // absent from the 24-hour rows.
    const TimeCase times[] = {
        {0, 0, 0, "9:07AM"},  {0, 0, 1, "09:07AM"},  {0, 1, 0, "9:07:09AM"}, {0, 1, 1, "09:07:09AM"},
        {1, 0, 0, "9:07"},    {1, 0, 1, "09:07"},    {1, 1, 0, "9:07:09"},   {1, 1, 1, "09:07:09"},
    };
    for (const TimeCase& c : times) {
        LabelTimeDateRecord o = Options(1, kTimeDateTimeOnly);
        o.hours24 = c.hours24;
        o.seconds = c.seconds;
        o.zeroPadHour = c.zeroPad;
        EXPECT_EQ(FormatLabelMoment(kMoment, o), c.text) << c.hours24 << c.seconds << c.zeroPad;
    }
    struct DateCase {
        uint32_t dayFirst, zeroPad, fullYear;
        const char* text;
    };
    // One padding flag acts on month and day together: {1, 0, 1} puts the day first, unpadded,
    // with a four-digit year, "5/3/2026".
    const DateCase dates[] = {
        {0, 0, 0, "3/5/26"},  {0, 0, 1, "3/5/2026"},  {0, 1, 0, "03/05/26"}, {0, 1, 1, "03/05/2026"},
        {1, 0, 0, "5/3/26"},  {1, 0, 1, "5/3/2026"},  {1, 1, 0, "05/03/26"}, {1, 1, 1, "05/03/2026"},
    };
    for (const DateCase& c : dates) {
        LabelTimeDateRecord o = Options(0, kTimeDateDateOnly);
        o.dayFirst = c.dayFirst;
        o.zeroPadDate = c.zeroPad;
        o.fullYear = c.fullYear;
        o.weekday = 1;  // no effect on numeric dates
        EXPECT_EQ(FormatLabelMoment(kMoment, o), c.text) << c.dayFirst << c.zeroPad << c.fullYear;
    }
    struct LongCase {
        uint32_t weekday, dayFirst;
        const char* text;
    };
    const LongCase longs[] = {
        {1, 1, "Thursday, 05 March, 2026"},
        {1, 0, "Thursday, March 05, 2026"},
        {0, 1, "05 March, 2026"},
        {0, 0, "March 05, 2026"},
    };
    // Neither zeroPadDate nor fullYear is set here, yet the long form has a two-digit day and a
    // four-digit year, so it does not depend on those two options.
    for (const LongCase& c : longs) {
        LabelTimeDateRecord o = Options(1, kTimeDateDateOnly);
        o.weekday = c.weekday;
        o.dayFirst = c.dayFirst;
        EXPECT_EQ(FormatLabelMoment(kMoment, o), c.text) << c.weekday << c.dayFirst;
    }
    // A new label with the class options; moment 0 leaves two spaces.
    CLabelTimeDate label;
    EXPECT_EQ(label.GetKind(), kLabelKindTimeDate);
    EXPECT_EQ(label.Type().dynamicEdges, 1u);
    label.Options().moment = kMoment;
    label.FormatText();
    EXPECT_STREQ(label.GetText(), "Thursday, March 05, 2026  9:07AM");
    label.Options().moment = 0;
    label.FormatText();
    EXPECT_STREQ(label.GetText(), "  ");
    label.Options().parts = kTimeDateDateOnly;
    label.FormatText();
    EXPECT_STREQ(label.GetText(), " ");  // an empty text is stored as one space
}

TEST_F(TimeDate, PeerRecordsOldStylesAndRefusals)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    struct Case {
        uint32_t style;
        const char* text;
    };
    // Each old style number turns into a set of options. Style 3 becomes the padded numeric date
    // with a two-digit year, followed by the time; 4 and 5 give the same date without the time.
    const Case cases[] = {
        {0, "Thursday, March 05, 2026  9:07AM"},
        {1, "March 05, 2026  9:07AM"},
        {2, "March 05, 2026"},
        {3, "03/05/26  9:07AM"},
        {4, "03/05/26"},
        {5, "03/05/26"},
        {9, "Thursday, March 05, 2026  9:07AM"},  // unknown: the class options stay
    };
    for (const Case& c : cases) {
        qm::test::TempFolder folder;
        const auto blob = PeerBlob(folder.path().string(), R"([{"kind":"timedate","moment":)" +
                                                               std::to_string(kMoment) + R"(,"style":)" +
                                                               std::to_string(c.style) + "}]");
        ASSERT_FALSE(blob.empty());
        CLabelManagerImg manager;
        ASSERT_TRUE(manager.LoadLabels(blob.data(), static_cast<UINT>(blob.size()))) << c.style;
        ASSERT_EQ(manager.GetCount(), 1);
        auto* label = dynamic_cast<CLabelTimeDate*>(manager.Labels().front());
        ASSERT_NE(label, nullptr);
        label->FormatText();
        EXPECT_STREQ(label->GetText(), c.text) << c.style;
        EXPECT_EQ(label->Options().version, kLabelTimeDateVersion) << c.style;
        int size = 0;
        const auto record = label->GetRecord(size);
        ASSERT_EQ(size, 4232);
        uint32_t version = 0;
        // The options record closes the 4232 bytes. Its twelve members of four bytes take 48, so
        // it begins at 4184 and its second member, the version, lies at 4188. Copying the bytes
        // avoids a read through a possibly misaligned pointer.
        std::memcpy(&version, record.get() + 4188, 4);
        EXPECT_EQ(version, kLabelTimeDateVersion);  // saved again in the new version
    }
    // A current record comes back byte for byte; other versions are refused.
    const std::string current = R"([{"kind":"timedate","moment":)" + std::to_string(kMoment) +
                                R"(,"options":[0,2,1,0,1,1,1,1,0],"text":"x","dynamic":1}])";
    qm::test::TempFolder folder;
    const auto blob = PeerBlob(folder.path().string(), current);
    CLabelManagerImg manager;
    ASSERT_TRUE(manager.LoadLabels(blob.data(), static_cast<UINT>(blob.size())));
    ASSERT_EQ(manager.GetCount(), 1);
    auto* label = dynamic_cast<CLabelTimeDate*>(manager.Labels().front());
    ASSERT_NE(label, nullptr);
    // The stored text "x" gives way to one built from the options, which is why the expected bytes
    // below are made with "09:07:09" in its place.
    label->FormatText();
    EXPECT_STREQ(label->GetText(), "09:07:09");
    UINT saved = 0;
    // This comes before the save, so that a change made by the refused call would show up in the
    // byte comparison.
    manager.Labels().front()->SetRecord(nullptr, 0);  // refused, changes nothing
    const auto bytes = manager.SaveLabels(saved);
    const auto again = PeerBlob(folder.path().string(),
                                R"([{"kind":"timedate","moment":)" + std::to_string(kMoment) +
                                    R"(,"options":[0,2,1,0,1,1,1,1,0],"text":"09:07:09","dynamic":1}])");
    EXPECT_EQ(std::vector<unsigned char>(bytes.get(), bytes.get() + saved), again);
    // The result of the load is not checked here; what counts is that a record with this version
    // leaves no label in the list.
    const auto refused = PeerBlob(folder.path().string(), R"([{"kind":"timedate","moment":1,"tdversion":131074,
                                                            "options":[0,0,0,0,0,0,0,0,0]}])");
    CLabelManagerImg none;
    none.LoadLabels(refused.data(), static_cast<UINT>(refused.size()));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(TimeDate, ClickPlacesTheLabelAndTheDialogsChangeItsFormatAndLook)
{
    qm::platform::ui::EnsureApplication();
    LabelWindow window;
    ASSERT_TRUE(window.Make());
    auto* image = new COIPImage;
    image->Create(300, 200, 24);
    window.SetImage(image);
    oipCurrentTool.SetTool(kLabelToolTimeDate);
    // Taken before the click and in whole seconds, so the moment stored by the new label may equal
    // it but not precede it.
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    qm::test::Click(window, {40, 50});
    oipCurrentTool.SetTool(kLabelToolSelect);
    ASSERT_EQ(window.Manager().GetCount(), 1);
    auto* label = dynamic_cast<CLabelTimeDate*>(window.Manager().Labels().front());
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->Options().moment, before);
    EXPECT_EQ(label->GetBounds().TopLeft(), CPoint(40, 50));
    label->Options().moment = kMoment;

    std::string firstCaption, secondCaption, sample;
    // The handler has to be registered before ShowProperties, which does not return until its
    // dialogs are closed. An ASSERT that fails inside the lambda leaves only the lambda, so the
    // checks on captions and text after the call are needed too.
    qm::test::WhenModal([&](QWidget* widget) {
        firstCaption = widget->windowTitle().toStdString();
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        ClickWidget(Control(dialog, CLableTimeDateDlg::kDateOnly), {6, 6});
        // These clicks toggle, so the result depends on the state in which the dialog opens. From
        // the class options they lead to a numeric, padded, day-first date with a two-digit year:
        // "05/03/26".
        ClickWidget(Control(dialog, CLableTimeDateDlg::kLongDate), {6, 6});     // off
        ClickWidget(Control(dialog, CLableTimeDateDlg::kDayFirst), {6, 6});     // on
        ClickWidget(Control(dialog, CLableTimeDateDlg::kZeroPadDate), {6, 6});  // on
        ClickWidget(Control(dialog, CLableTimeDateDlg::kFullYear), {6, 6});     // off
        sample = qobject_cast<QLineEdit*>(Control(dialog, CLableTimeDateDlg::kSample))->text().toStdString();
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(dialog, std::string(QM_SCREENSHOT_DIR) +
                                                                    "/time-date-properties.png"));
        ClickWidget(Control(dialog, IDOK));
        // Registered while the first handler is still running, to be in place for the text dialog
        // that follows the first one.
        qm::test::WhenModal([&](QWidget* next) {
            secondCaption = next->windowTitle().toStdString();
            CWnd* text = DialogOf(next);
            ASSERT_NE(text, nullptr);
            ClickWidget(Control(text, CLabelTextDlg::kDynamicEdges), {6, 6});  // off, set again after OK
            ClickWidget(Control(text, IDOK));
        });
    });
    EXPECT_TRUE(label->ShowProperties(image));
    EXPECT_EQ(firstCaption, "Time/Date Properties");
    EXPECT_EQ(secondCaption, "Text Properties");
    EXPECT_EQ(sample, "05/03/26");
    EXPECT_STREQ(label->GetText(), "05/03/26");
    EXPECT_EQ(label->Type().dynamicEdges, 1u);
    // OK also writes the chosen options into the class defaults, from which later labels start;
    // TearDown puts the earlier ones back.
    EXPECT_EQ(CLabelTimeDate::DefaultOptions().parts, kTimeDateDateOnly);
    EXPECT_EQ(CLabelTimeDate::DefaultOptions().fullYear, 0u);

    // Cancel in the text dialog: the new options and text stay, the answer is no.
    qm::test::WhenModal([&](QWidget* widget) {
        CWnd* dialog = DialogOf(widget);
        ASSERT_NE(dialog, nullptr);
        ClickWidget(Control(dialog, CLableTimeDateDlg::kTimeOnly), {6, 6});
        ClickWidget(Control(dialog, IDOK));
        qm::test::WhenModal([&](QWidget* next) {
            CWnd* text = DialogOf(next);
            ASSERT_NE(text, nullptr);
            ClickWidget(Control(text, IDCANCEL));
        });
    });
    // A false answer does not mean that the label is unchanged: the first dialog's OK has already
    // taken effect, and only the text dialog was cancelled.
    EXPECT_FALSE(label->ShowProperties(image));
    EXPECT_STREQ(label->GetText(), "9:07AM");
}

}  // namespace

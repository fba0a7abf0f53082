// The image bar over images made here and the cine files of page_files.py:
// the strip's grid rule and the detailed image text as tables, an empty
// list, series newest first without CT and without ghosted images unless
// asked, the middle frame of a long cine loop and every frame of a short
// one, the teeth filter, docking or the remembered place, a tile click
// that shows its image full screen, and a stamp's tile click that shows the
// full image fetched by C-GET from a dcmqrscp archive, through the bar's
// background downloader or, when that holds nothing, from the stamp's origin.
#include "pages/image_bar_dlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capture/select_teeth_dlg.h"
#include "configuration/program_configuration.h"
#include "dicom_client/background_downloader.h"
#include "dicom_client/server_list.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "get_retrieval.h"
#include "peer_support.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging_ui/image_viewer_control.h"
#include "pages/image_bar_manager.h"
#include "pages/retrieved_images_settings.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/window_list.h"
#include "layouts/layout_tile.h"
#include "testsupport/peer.h"
#include "utility/date_time_text.h"
#include "test_datasets.h"
#include "viewing_test_support.h"

namespace {

// The expected counts along the strip equal its length divided by its thickness in whole numbers,
// plus one: 800 / 100 + 1 = 9 columns, 450 / 100 + 1 = 5 rows, and 99 / 100 + 1 = 1. A length that
// divides evenly still gets the extra cell, as 100 / 100 + 1 = 2 shows.
TEST(ImageBarStripGrid, OneRowOrColumnOfCellsByTheStripsShape)
{
    struct Case {
        BOOL horizontal;
        int width, height;
        BOOL changed;
        int columns, rows;
    } const cases[] = {
        {TRUE, 800, 100, TRUE, 9, 1},
        {FALSE, 100, 450, TRUE, 1, 5},
        {TRUE, 99, 100, TRUE, 1, 1},
        {FALSE, 100, 100, TRUE, 1, 2},
        {TRUE, 800, 0, FALSE, 7, 7},   // no height: the grid stays
        {FALSE, 0, 450, FALSE, 7, 7},  // no width: the grid stays
    };
    for (const Case& c : cases) {
        // Both start at 7, a value that no changed case expects, so a grid that should stay can be
        // told from one that was computed.
        int columns = 7, rows = 7;
        EXPECT_EQ(ImageBarStripGrid(c.horizontal, c.width, c.height, columns, rows), c.changed)
            << c.width << " x " << c.height;
        EXPECT_EQ(columns, c.columns) << c.width << " x " << c.height;
        EXPECT_EQ(rows, c.rows) << c.width << " x " << c.height;
    }
}

// The lines are joined by line breaks with none at the end, so the texts are compared whole. The
// image type decides the closing word, which is set off by a blank line only when other lines come
// before it.
TEST(FormatImageDetailsText, LinesOnlyForValuesThatArePresent)
{
    // In the image types a doubled backslash in the source is one separator. Four in a row leave
    // the third value empty and make GHOSTED or RETAKEN the fourth. A type whose second value is
    // neither PRIMARY nor SECONDARY counts as ghosted as well. In a study description the
    // separator divides two values, which come out joined by "; ".
    struct Case {
        const char* what;
        qm::test::Attributes attributes;
        std::string text;
    } const cases[] = {
        {"a normal image without values", {{0x00080008, "ORIGINAL\\PRIMARY"}}, ""},
        {"modality with its description", {{0x00080008, "ORIGINAL\\PRIMARY"}, {0x00080060, "CR"}},
         "Modality: CR\nModality: Computed Radiography (CR)"},
        {"numbers, maker and institution",
         {{0x00080008, "ORIGINAL\\SECONDARY"}, {0x00200013, "4"}, {0x00200012, "2"}, {0x00080070, "Acme"},
          {0x00081090, "X1"}, {0x00080080, "Clinic"}},
         "Instance Number: 4\nAcquisition Number: 2\nManufacturer: Acme\nManufacturer Model: X1)\n"
         "Institution Name: Clinic"},
        {"every study description", {{0x00080008, "ORIGINAL\\PRIMARY"}, {0x00081030, "Upper\\Lower"}},
         "Study Description: Upper; Lower"},
        {"ghosted after the lines", {{0x00080008, "ORIGINAL\\PRIMARY\\\\GHOSTED"}, {0x00200013, "4"}},
         "Instance Number: 4\n\nGhosted"},
        {"neither primary nor secondary", {{0x00080008, "ORIGINAL\\OTHER"}}, "Ghosted"},
        {"retaken", {{0x00080008, "ORIGINAL\\PRIMARY\\\\RETAKEN"}}, "Retaken"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(FormatImageDetailsText(qm::test::MakeDataset(c.attributes))), c.text) << c.what;
    // A dataset built from null gives an empty text and must not crash.
    EXPECT_EQ(std::string(FormatImageDetailsText(Ko::Dicom::Dataset(nullptr))), "");
}

// Opens the bar through its manager over a list of images owned by the fixture. Tests fill the
// list with Add or from files, call Open, and look at the views, the organizer entries and the
// header; settings changed on the way are put back at the end.
class ImageBar : public qm::test::PageFixture {
protected:
    void SetUp() override
    {
        qm::test::PageFixture::SetUp();
        // The cast copies just the settings fields out of the global object, before the first
        // change. TearDown writes them back as a whole, so a test can alter any field without
        // restoring it.
        saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        qm::test::InstallTestLayouts();
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_showGhostedAndRetakes = (FALSE) ? 1 : 0; });
        // A common starting point for the tests: a horizontal, docked bar without a remembered
        // place, whatever the settings held before.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_imageBarHorizontal = 1;
            f.m_imageBarRememberLocation = 0;
            f.m_imageBarPlacement = {};
            f.m_allowSubImageSelection = 1;
        });
    }
    void TearDown() override
    {
        // The bar was given a pointer to the images, so it is closed before they are deleted.
        GetImageBarManager().Close();
        images.DeleteAll();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = saved; });
        qm::test::PageFixture::TearDown();
    }
    // Can be called again while a bar is open, as tests do after changing a setting. The reference
    // from an earlier call shouldn't be used after that; take the new one. The bar works on the
    // fixture's own list and downloader, not on copies made here.
    CImageBarDlg& Open()
    {
        GetImageBarManager().Show(&images, &downloader);
        qm::test::SettleEvents();
        EXPECT_NE(GetImageBarManager().GetBar(), nullptr);
        return *GetImageBarManager().GetBar();
    }
    // The series text serves both as the Series Instance UID and as the description, so the keys
    // in the checks can be read directly. The time is the same for each image, which leaves the
    // date alone to decide the order. The list takes the wrapper over, and TearDown deletes it
    // with the list.
    CKoDicomImageWrapper* Add(int number, const char* series, const char* date, const char* modality,
                              const char* type = "ORIGINAL\\PRIMARY", uint64_t teeth = 0)
    {
        CKoDicomImageWrapper* wrapper = qm::test::MakeImageWrapper(number, 60, 40,
                                                                   {{0x0020000E, series},
                                                                    {0x00080021, date},
                                                                    {0x00080031, "101500"},
                                                                    {0x0008103E, series},
                                                                    {0x00080060, modality},
                                                                    {0x00080008, type},
                                                                    {0x00100010, "Bar^Patient"},
                                                                    {0x00100020, "B-1"}});
        if (teeth)
            qm::test::SetTeeth(*wrapper, teeth);
        images.Add(wrapper);
        return wrapper;
    }
    // The series of the views, in strip order.
    static std::vector<std::string> ViewKeys(CImageBarDlg& bar)
    {
        // A view knows its layout but not its series. The address of the layout is therefore
        // compared with the layout inside each organizer entry, and the key of the matching entry
        // is taken. A view without an entry adds nothing, so the result would come out short.
        std::vector<std::string> keys;
        for (COLPLayoutView* view : bar.GetViews())
            for (int i = 0; i < bar.GetOrganizer()->GetEntryCount(); ++i)
                if (&bar.GetOrganizer()->GetEntryAt(i)->Layout == view->GetLayout())
                    keys.push_back(std::string(bar.GetOrganizer()->GetEntryAt(i)->Key));
        return keys;
    }

    CProgramConfigurationFields saved;
    CKoDicomImageWrapperList images;
    CBackgroundImageDownloader downloader;
};

TEST_F(ImageBar, AnEmptyListGivesAHeaderAndNoSeries)
{
    CImageBarDlg& bar = Open();
    CString header;
    bar.GetHeader().GetWindowText(header);
    EXPECT_EQ(std::string(header), "<No Patient Info Provided>");
    EXPECT_EQ(bar.GetStrip().GetCount(), 0);
    CString caption;
    bar.GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Image Bar");
}

TEST_F(ImageBar, SeriesComeNewestFirstWithoutCtAndGhostedOnlyWhenAsked)
{
    // With ghosted and retaken images off, 9.4 disappears because its only image is retaken, and
    // 9.2 keeps one of its two images. 9.3 would be the newest but is CT. That leaves 9.2 of March
    // before 9.1 of January.
    Add(1, "9.1", "20240101", "IO");
    Add(2, "9.2", "20240301", "IO");
    Add(3, "9.2", "20240301", "IO", "ORIGINAL\\PRIMARY\\\\GHOSTED");
    Add(4, "9.3", "20240401", "CT");
    Add(5, "9.4", "20240201", "PX", "ORIGINAL\\PRIMARY\\\\RETAKEN");
    {
        CImageBarDlg& bar = Open();
        EXPECT_EQ(ViewKeys(bar), (std::vector<std::string>{"9.2", "9.1"}));
        EXPECT_EQ(bar.GetOrganizer()->FindEntry("9.2")->Tracker.GetTotalImageCount(), 1);
        EXPECT_EQ(bar.GetOrganizer()->FindEntry("9.2")->Description,
                  CString("Series Description: 9.2\nDate: ") + OSPFormatDateTime(12, GetDicomDateTime(*images[1], 0x00080021, 0x00080031)) +
                      "\nModality: IO");
        CString header;
        bar.GetHeader().GetWindowText(header);
        EXPECT_NE(std::string(header).find("Bar^Patient"), std::string::npos) << header;
    }
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_showGhostedAndRetakes = (TRUE) ? 1 : 0; });
    CImageBarDlg& bar = Open();

    // With the setting on, 9.4 of February takes its place between the other two and 9.2 counts
    // both images. The CT series stays out, since the setting doesn't concern it.
    EXPECT_EQ(ViewKeys(bar), (std::vector<std::string>{"9.2", "9.4", "9.1"}));
    EXPECT_EQ(bar.GetOrganizer()->FindEntry("9.2")->Tracker.GetTotalImageCount(), 2);
    // Writes a picture of the bar only when the variable names a folder; an ordinary run skips
    // this.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        bar.SetWindowPos(nullptr, 0, 0, 760, 230, SWP_NOZORDER);
        qm::test::SettleEvents();
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&bar, std::string(docs) + "/image-bar.png"));
    }
}

TEST_F(ImageBar, ALongCineLoopGivesItsMiddleFrameAndAShortOneEveryFrame)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    qm::test::TempFolder files{"qm-bar-cine"};
    ASSERT_TRUE(qm::test::MakePageFiles("cine", files.path().string()));
    // The order of the names fixes the indexes used below: images[0] is the 30-frame loop and
    // images[1] the 25-frame one.
    for (const char* name : {"frames30.dcm", "frames25.dcm", "ct.dcm"})
        ASSERT_NE(images.AddFromFile((files.path() / name).c_str()), nullptr) << name;
    CImageBarDlg& bar = Open();
    ASSERT_EQ(bar.GetOrganizer()->GetEntryCount(), 2) << "no CT";
    // Newest first: the 25-frame loop of March, then the 30-frame one.
    const COLPLayoutOrganizerEntry* shortLoop = bar.GetOrganizer()->GetEntryAt(0);
    const COLPLayoutOrganizerEntry* longLoop = bar.GetOrganizer()->GetEntryAt(1);
    EXPECT_EQ(shortLoop->Key, GetDicomString(*images[1], 0x0020000E));
    EXPECT_EQ(shortLoop->Tracker.GetTotalImageCount(), 25);
    // ASSERT here and on the array below, because placed[0] is read afterwards and needs exactly
    // one image.
    ASSERT_EQ(longLoop->Tracker.GetTotalImageCount(), 1);
    COLPImageArray placed;
    // The entry is held through a pointer to const, which the collecting call doesn't accept,
    // hence the cast.
    const_cast<COLPLayoutOrganizerEntry*>(longLoop)->Tracker.CollectAllImages(placed);
    ASSERT_EQ(placed.GetSize(), 1);
    // Every frame is of its own grey: the placed one is frame 15's.
    RGBQUAD pixel{}, middle{}, before{};
    placed[0]->GetPixelColor(2, 2, &pixel);
    // 30 / 2 gives frame 15. Frame 14 is read as well and must differ, so a choice that is off by
    // one can't pass unnoticed.
    images[0]->GetFrameImage(15)->GetPixelColor(2, 2, &middle);
    images[0]->GetFrameImage(14)->GetPixelColor(2, 2, &before);
    EXPECT_EQ(pixel.rgbRed, middle.rgbRed) << "frame 15 of 30";
    EXPECT_NE(pixel.rgbRed, before.rgbRed);
    // The placed frame carries the SOP Instance UID of its file as its name, which ties it to the
    // image it came from.
    EXPECT_EQ(std::string(placed[0]->GetName()), std::string(GetDicomString(*images[0], 0x00080018)));
}

TEST_F(ImageBar, TheTeethFilterKeepsTheImagesOfItsTeeth)
{
    // Tooth n is bit n - 1 of the mask: tooth 8 is 1 << 7 and tooth 9 is 1 << 8.
    const uint64_t tooth8 = 1ull << 7, tooth9 = 1ull << 8;
    Add(1, "7.1", "20240101", "IO", "ORIGINAL\\PRIMARY", tooth8);
    Add(2, "7.2", "20240102", "IO", "ORIGINAL\\PRIMARY", tooth9);
    // An image of both teeth. It has to survive a filter for tooth 8 alone, so the filter looks
    // for a shared tooth and not for equal masks.
    Add(3, "7.3", "20240103", "IO", "ORIGINAL\\PRIMARY", tooth8 | tooth9);
    CImageBarDlg& bar = Open();
    EXPECT_EQ(ViewKeys(bar).size(), 3u);
    // The teeth button asks for the teeth; tooth 8 is chosen.
    qm::test::WhenModalDialog<CSelectTeethDlg>([&](CSelectTeethDlg& dialog) {
        // Nothing is chosen at first, matching the three series shown so far. The handler sets the
        // mask and ends the dialog as a user's OK would.
        EXPECT_EQ(dialog.m_adultTeeth, 0u);
        dialog.m_adultTeeth = tooth8;
        dialog.EndDialog(IDOK);
    });
    // The handler is registered before the click because the click opens a modal dialog, and
    // nothing after this line runs until that dialog has ended.
    qm::test::ClickWindowCentre(bar.GetTeethButton());
    // 7.2 has only tooth 9 and drops out. The other two keep their order, newest first.
    EXPECT_EQ(ViewKeys(bar), (std::vector<std::string>{"7.3", "7.1"}));
    CString header;
    bar.GetHeader().GetWindowText(header);
    EXPECT_NE(std::string(header).find('\n'), std::string::npos) << "the teeth line: " << header;
    // Cancelled: nothing changes.
    qm::test::WhenModalDialog<CSelectTeethDlg>([&](CSelectTeethDlg& dialog) { dialog.EndDialog(IDCANCEL); });
    qm::test::ClickWindowCentre(bar.GetTeethButton());
    EXPECT_EQ(ViewKeys(bar).size(), 2u);
    // Zero for both masks removes the filter, and all three series return.
    bar.SetTeethFilter(0, 0);
    EXPECT_EQ(ViewKeys(bar).size(), 3u);
}

TEST_F(ImageBar, ItDocksAtTheBottomOrReopensWhereItWasLeft)
{
    Add(1, "6.1", "20240101", "IO");
    // A pointer rather than a reference, because the bar is closed and opened again below and the
    // variable must follow the new one.
    CImageBarDlg* bar = &Open();
    MONITORINFO monitor{};
    // GetMonitorInfo needs the structure's size filled in before the call; without it the call
    // fails.
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(bar->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
    const CRect work(monitor.rcWork), screen(monitor.rcMonitor);
    CRect placed;
    bar->GetWindowRect(&placed);
    // The bar rests on the lower edge of the work area, not of the whole monitor, so a task bar
    // there isn't covered. Its height is that of the template.
    EXPECT_EQ(placed.bottom, work.bottom);
    EXPECT_EQ(placed.Width(), std::min(screen.Width(), work.Width()));
    EXPECT_EQ(placed.Height(), CImageBarDlg::kTemplateHeight);

    // Moved, then "Remember location" ticked with the mouse: it reopens there.
    bar->SetWindowPos(nullptr, work.left + 40, work.top + 30, 300, 240, SWP_NOZORDER);
    CRect box;
    bar->GetRememberBox().GetClientRect(&box);
    // The click goes near the left edge at half height, where the box itself is, and so takes the
    // same path as a user's click.
    qm::test::Click(bar->GetRememberBox(), CPoint(6, box.Height() / 2));
    qm::test::SettleEvents();
    EXPECT_EQ(theConfiguration.m_imageBarRememberLocation, 1);
    GetImageBarManager().Close();
    EXPECT_EQ(GetImageBarManager().GetBar(), nullptr);
    bar = &Open();
    bar->GetWindowRect(&placed);
    // The window was moved to 40, 30 from the work area's corner with a size of 300 by 240, so its
    // right edge is at 40 + 300 = 340 and its lower edge at 30 + 240 = 270.
    EXPECT_EQ(placed, CRect(work.left + 40, work.top + 30, work.left + 340, work.top + 270));

    // Unticked: docked again.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_imageBarRememberLocation = 0; });
    // The bar is still open at its remembered place here. Opening it again with the setting off
    // has to dock it, so the stored placement counts only while the setting is on.
    bar = &Open();
    bar->GetWindowRect(&placed);
    EXPECT_EQ(placed.bottom, work.bottom);
    // Esc ends it (its window is gone before the key comes up), and the
    // manager forgets it.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(bar->GetWidget(), &escape);
    // The check comes after the pending events have been handled; from here on, bar must not be
    // used.
    qm::test::SettleEvents();
    EXPECT_EQ(GetImageBarManager().GetBar(), nullptr);
}

// The full-screen frames that are open.
std::vector<COIPImageViewerControlFullScreenWnd*> FullScreenFrames()
{
    std::vector<COIPImageViewerControlFullScreenWnd*> frames;
    // A lambda can serve as the callback only if it captures nothing, so the vector is passed
    // through LPARAM. Returning TRUE keeps the enumeration going to the last window.
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            // The cast gives null for windows of other kinds, and hidden frames aren't counted
            // either.
            if (auto* frame = dynamic_cast<COIPImageViewerControlFullScreenWnd*>(CWnd::FromHandle(window)))
                if (frame->IsWindowVisible())
                    reinterpret_cast<std::vector<COIPImageViewerControlFullScreenWnd*>*>(lParam)->push_back(frame);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&frames));
    return frames;
}

TEST_F(ImageBar, ATileClickShowsItsImageFullScreen)
{
    Add(1, "5.1", "20240101", "IO");
    CKoDicomImageWrapper* second = Add(2, "5.2", "20240102", "IO");
    CImageBarDlg& bar = Open();
    bar.SetWindowPos(nullptr, 0, 0, 700, 240, SWP_NOZORDER);
    qm::test::SettleEvents();
    const std::vector<COLPLayoutView*> views = bar.GetViews();
    ASSERT_EQ(views.size(), 2u);
    COLPLayoutView& view = *views[0];
    ASSERT_GT(view.GetLayout()->GetTileCount(), 0);
    const COLPLayoutTile* tile = view.GetLayout()->GetTileAt(0);
    // The newer image comes first in the strip, so the first view belongs to the second image
    // added.
    EXPECT_EQ(bar.FindImageOfTile(tile), second);
    EXPECT_EQ(std::string(FormatImageDetailsText(*second)).find("Modality: "), 0u);
    CRect client;
    view.GetClientRect(&client);
    // No frame is open before the click, so the single one found afterwards must come from it.
    ASSERT_TRUE(FullScreenFrames().empty());
    qm::test::Click(view, client.CenterPoint());
    qm::test::SettleEvents();
    const std::vector<COIPImageViewerControlFullScreenWnd*> frames = FullScreenFrames();
    ASSERT_EQ(frames.size(), 1u);
    // Compares addresses: the viewer shows the wrapper's own frame, not a copy that merely looks
    // the same.
    EXPECT_EQ(frames[0]->GetViewer()->GetSourceImage(), second->GetFrameImage(0));
    qm::test::PressKey(*frames[0], VK_ESCAPE);
    qm::test::SettleEvents();
}

// The C-GET requests in dcmqrscp's log, by SOP instance UID.
std::vector<std::string> CGetRequests(const std::string& log)
{
    std::vector<std::string> uids;
    // Each search goes on one character after the previous hit, so requests come out in the order
    // of the log, repeated ones included.
    for (size_t at = log.find("C-GET RQ"); at != std::string::npos; at = log.find("C-GET RQ", at + 1)) {
        const size_t uid = log.find("SOPInstanceUID", at);
        if (uid == std::string::npos)
            break;
        // In the log's dump lines the value stands in brackets before the name of its attribute,
        // so the opening bracket is searched backwards from the name. For "[1.2]" the brackets are
        // at 0 and 4, and 4 - 0 - 1 = 3 characters are taken.
        const size_t open = log.rfind('[', uid);
        uids.push_back(log.substr(open + 1, log.find(']', open) - open - 1));
    }
    return uids;
}

TEST_F(ImageBar, AStampsTileShowsItsFullImageFetchedFromTheArchive)
{
    for (const char* tool : {"dcmqrscp", "storescu", "dump2dcm"})
        QM_REQUIRE_PEER(qm::test::HavePeer(tool), "DCMTK's dcmqrscp, storescu and dump2dcm");
    qm::test::TempFolder folder{"qm-bar-stamps"};
    const std::string study = "1.2.826.0.1.3680043.9.7.69";
    // The archive's images are 2 x 2 pixels, the stamps 60 x 40.
    client_test::Archive archive({client_test::MakeImage(folder.path(), "FULL^ARCHIVE", study, 1, 1),
                                  client_test::MakeImage(folder.path(), "FULL^ARCHIVE", study, 2, 1)});
    ASSERT_TRUE(archive.Running());
    client_test::GetRetrieval retrieval;
    CKoDicomServerEntry server = client_test::ServerAt(archive.Port(), "QRSCP", "QMTEST");
    // This name must equal the sourceName given to the stamps below; it is what links a stamp to
    // the server it came from.
    server.m_name = "Bar Archive";
    ASSERT_TRUE(theDicomServers().Add(server, FALSE, FALSE));

    struct Case {
        const char* what;
        int series;
        const char* date;
        bool queued;  // fetched by the downloader before the click
    };
    // The dates only order the strip. What separates the cases is that the first image is already
    // held when its tile is clicked, while the second has to be fetched then.
    const Case cases[] = {{"held by the downloader", 1, "20240102", true},
                          {"fetched from its origin", 2, "20240101", false}};
    std::vector<CKoDicomImageWrapper*> stamps;
    for (const Case& c : cases) {
        // The UIDs are built to match the archive's images: the study, then the series number,
        // then the image number. The first stamp thus asks for the study's UID followed by ".1.1".
        // With other UIDs the archive would find nothing.
        const std::string series = study + "." + std::to_string(c.series);
        CKoDicomImageWrapper* stamp = Add(c.series, series.c_str(), c.date, "IO");
        SetDicomString(*stamp, 0x0020000D, study.c_str(), TRUE);
        SetDicomString(*stamp, 0x00080018, (series + ".1").c_str(), TRUE);
        // Marks the image as a stamp. The flag is checked again after the click, when it has to be
        // gone.
        SetStampOrThumbnail(*stamp, 1);
        stamp->sourceName = "Bar Archive";
        stamps.push_back(stamp);
    }
    // The downloader is handed its own stamp of the first image, as the page
    // queues the stamps of a retrieval.
    CKoDicomImageWrapperList queued;
    {
        // Holds only the three UIDs and the stamp flag. It is a separate object from stamps[0], so
        // the bar can connect the two only through what they have in common.
        Ko::Dicom::Dataset copy;
        SetDicomString(copy, 0x0020000D, study.c_str(), TRUE);
        SetDicomString(copy, 0x0020000E, (study + ".1").c_str(), TRUE);
        SetDicomString(copy, 0x00080018, (study + ".1.1").c_str(), TRUE);
        SetStampOrThumbnail(copy, 1);
        queued.AddDataset(copy)->sourceName = "Bar Archive";
    }
    downloader.QueueStamps(&queued, TRUE);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The download needs events to be handled, so they are pumped while waiting. The limit of 30
    // seconds keeps a dead archive from hanging the test; the ASSERT below then prints the logs.
    while (downloader.GetDownloadedCount() != 1 && std::chrono::steady_clock::now() < until)
        qm::test::SettleEvents();
    ASSERT_EQ(downloader.GetDownloadedCount(), 1) << retrieval.LastError() << "\n" << archive.Output();
    // The queued stamps go before the bar opens, so the downloaded image has to stand without the
    // list it was queued from.
    queued.DeleteAll();

    CImageBarDlg& bar = Open();
    bar.SetWindowPos(nullptr, 0, 0, 700, 240, SWP_NOZORDER);
    qm::test::SettleEvents();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        COLPLayoutView* view = nullptr;
        // The view is found by the image of its first tile and not by its place in the strip, so
        // the test doesn't depend on the order.
        for (COLPLayoutView* candidate : bar.GetViews())
            if (candidate->GetLayout()->GetTileCount() > 0 &&
                bar.FindImageOfTile(candidate->GetLayout()->GetTileAt(0)) == stamps[i])
                view = candidate;
        ASSERT_NE(view, nullptr) << c.what;
        CRect client;
        view->GetClientRect(&client);
        // Only frames that weren't there before the click are counted, so one left from the
        // previous turn can't be mistaken for the new one.
        const std::vector<COIPImageViewerControlFullScreenWnd*> before = FullScreenFrames();
        qm::test::Click(*view, client.CenterPoint());
        qm::test::SettleEvents();
        std::vector<COIPImageViewerControlFullScreenWnd*> frames;
        for (COIPImageViewerControlFullScreenWnd* frame : FullScreenFrames())
            if (std::find(before.begin(), before.end(), frame) == before.end())
                frames.push_back(frame);
        ASSERT_EQ(frames.size(), 1u) << c.what;
        const COIPImage* shown = frames[0]->GetViewer()->GetSourceImage();
        ASSERT_NE(shown, nullptr) << c.what;
        // A width of 2 can come only from the archive, since the stamp is 60 wide.
        EXPECT_EQ(shown->GetWidth(), 2u) << c.what;
        // The wrapper that was the stamp has itself become the full image: the flag is gone and
        // the patient name is the archive's instead of Bar^Patient.
        EXPECT_FALSE(IsStampOrThumbnail(*stamps[i])) << c.what;
        EXPECT_EQ(std::string(GetDicomString(*stamps[i], 0x00100010)), "FULL^ARCHIVE") << c.what;
        // The first click takes the held image out of the downloader, so its count falls from 1 to
        // 0. The second image never counts there, because it is fetched from its origin.
        EXPECT_EQ(downloader.GetDownloadedCount(), 0) << c.what;
        qm::test::PressKey(*frames[0], VK_ESCAPE);
        qm::test::SettleEvents();
    }
    // One C-GET for each stamp: the held one was not fetched again.
    EXPECT_EQ(CGetRequests(archive.Output()), (std::vector<std::string>{study + ".1.1", study + ".2.1"}))
        << archive.Output();
    // The server list outlives the test and TearDown doesn't restore it, so the entry is taken out
    // here.
    theDicomServers().Remove(theDicomServers().IndexOf(theDicomServers().FindByName("Bar Archive")), FALSE);
}

}  // namespace

// Picking one capture plug-in from a list by a real click on its button.
// QM_UI_DOC_DIR=docs writes docs/select-ixdll.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../databases/tests/login_test_support.h"
#include "capture/ixdll_object.h"
#include "capture/select_ixdll_dlg.h"
#include "capture_test_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/mouse_events.h"

namespace select_ixdll_dlg_test {
namespace {

using qm::capture::CIXDLLManager;
using qm::capture::CSelectIXDLLDlg;

// Shows the plug-in list dialog through ChooseIXDLL and picks an entry by sending mouse events to
// the button list's widget. The fixture loads three plug-ins and hands their pointers over as a
// list; a DialogScript handler then acts on the open dialog, and the returned pointer is the
// result.
void ClickButton(COCTRLPGraphicButtonListCtrl& buttons, int index)
{
    const CRect rect = buttons.GetEntryScreenRect(index);
    QWidget* widget = buttons.GetWidget();
    // The entry's rectangle is in screen coordinates, while the event needs a position inside the
    // widget.
    const QPoint inside = widget->mapFromGlobal(QPoint(rect.CenterPoint().x, rect.CenterPoint().y));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt's buttons argument is the state after the event, so a release of the only pressed
        // button carries NoButton.
        QMouseEvent event(type, QPointF(inside), widget->mapToGlobal(QPointF(inside)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

class SelectIXDLL : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // Installed out of name order, so that the sorted captions cannot come from the order of
        // installation.
        root.Install("SensorB");
        root.Install("Camera");
        root.Install("SensorA");
        manager.LoadExtensions();
        // The list holds the manager's own pointers. It is declared after the manager and so is
        // destroyed before it.
        for (int i = 0; i < manager.GetCount(); ++i)
            list.push_back(manager.GetAt(i));
    }
    qm::test::CaptureRoot root;
    CIXDLLManager manager;
    qm::capture::IXDLLObjectList list;
};

TEST_F(SelectIXDLL, ButtonsSortedByNameAndAClickChoosesThatPlugIn)
{
    ASSERT_EQ(list.size(), 3u);
    qm::test::DialogScript script;
    std::vector<std::string> captions;
    script.Add([&](CDialog& dialog) {
        auto& buttons = static_cast<CSelectIXDLLDlg&>(dialog).GetButtons();
        for (int i = 0; i < buttons.GetCount(); ++i)
            captions.emplace_back(buttons.GetButtonName(buttons.GetIdAt(i)).GetString());
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/select-ixdll.png"));
        }
        // Index 2 counts in sorted order: Camera 0, Sensor A 1, Sensor B 2. Sensor B was installed
        // first, so an unsorted list would give another result.
        ClickButton(buttons, 2);
    });
    qm::capture::CIXDLLObject* chosen = qm::capture::ChooseIXDLL(&list);
    EXPECT_EQ(captions, (std::vector<std::string>{"Camera", "Sensor A", "Sensor B"}));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetFileTitle(), "SensorB.IXDLL");
    // Zero left means the handler was used, so the dialog really was shown.
    EXPECT_EQ(script.Left(), 0u);
}

TEST_F(SelectIXDLL, CancelOrNoListChoosesNothing)
{
    qm::test::DialogScript script;
    script.Add([](CDialog& dialog) { qm::test::ClickWindow(static_cast<CSelectIXDLLDlg&>(dialog).GetCancelButton()); });
    EXPECT_EQ(qm::capture::ChooseIXDLL(&list), nullptr);
    EXPECT_EQ(script.shown, 1);
    // A null list returns before any dialog is made: the count of shown dialogs stays at 1 from
    // the call above.
    EXPECT_EQ(qm::capture::ChooseIXDLL(nullptr), nullptr);
    EXPECT_EQ(script.shown, 1);
}

}  // namespace
}  // namespace select_ixdll_dlg_test

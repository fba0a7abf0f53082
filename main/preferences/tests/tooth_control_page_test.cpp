// The tooth control page over the program's current teeth selection: a
// record the discipline does not offer falls back to Universal at once, a
// change of discipline on its page rebuilds the lists before OK, "Feline"
// sets chart family 2 whatever OK or Cancel, and the teeth file the program
// saves holds it (read with python's struct).
#include <gtest/gtest.h>

#include <QListWidget>

#include "configuration/teeth_selection_settings.h"
#include "page_files_fixture.h"
#include "preferences/pages/pref_page_interface_anatomy_and_discipline.h"
#include "preferences/pages/pref_page_tooth_control.h"

namespace tooth_control_page_test {
namespace {

using namespace qm::test;
using ToothControlPageTest = PageFilesTest;
using P = CPrefPage_ToothControl;

std::vector<std::string> Rows(CWnd& list)
{
    auto* widget = qobject_cast<QListWidget*>(list.GetWidget());
    std::vector<std::string> rows;
    for (int i = 0; widget && i < widget->count(); ++i)
        rows.push_back(widget->item(i)->text().toStdString());
    return rows;
}

void ClickRow(CWnd& list, const char* text)
{
    auto* widget = qobject_cast<QListWidget*>(list.GetWidget());
    ASSERT_NE(widget, nullptr);
    const auto found = widget->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text;
    const QPoint centre = widget->visualItemRect(found.first()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(centre), widget->viewport()->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget->viewport(), &event);
    }
}

int Selected(CWnd& list) { return dynamic_cast<CListBox&>(list).GetCurSel(); }

TEST_F(ToothControlPageTest, FelineFromAVeterinaryDisciplineStaysAfterCancelAndReachesTheTeethFile)
{
    // A canine record under the fixture's human discipline.
    theTeethSelection.m_selection.species = 3;
    theTeethSelection.m_selection.adultFormat = 0;
    theTeethSelection.m_selection.deciduousFormat = 3;
    const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
        CWnd& adult = Item(shown, P::IDD, P::IDC_ADULT);
        EXPECT_EQ(Rows(adult), (std::vector<std::string>{"Universal", "International", "British"}));
        // Not offered: Universal, applied at once.
        EXPECT_EQ(Selected(adult), 0);
        EXPECT_EQ(theTeethSelection.m_selection.species, 0u);
        EXPECT_EQ(Selected(Item(shown, P::IDD, P::IDC_DECIDUOUS)), 3);
        ClickRow(adult, "British");
        EXPECT_EQ(theTeethSelection.m_selection.adultFormat, 2u);
        // Veterinary Dental on the discipline page, before any OK.
        ChooseByKeys(Item(shown, CPrefPageInterface_AnatomyAndDiscipline::IDD,
                           CPrefPageInterface_AnatomyAndDiscipline::IDC_DISCIPLINE),
                     4);
        EXPECT_EQ(Rows(adult), (std::vector<std::string>{"Universal", "International", "British", "Veterinary General",
                                                         "Canine", "Feline", "Equine"}));
        EXPECT_EQ(Selected(adult), 2);
        ClickRow(adult, "Feline");
        ClickRow(Item(shown, P::IDD, P::IDC_DECIDUOUS), "International");
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(theTeethSelection.m_selection.species, 2u);
    EXPECT_EQ(theTeethSelection.m_selection.adultFormat, 0u);
    EXPECT_EQ(theTeethSelection.m_selection.deciduousFormat, 1u);
    // The discipline itself was cancelled.
    EXPECT_EQ(theConfiguration.m_discipline, 1);

    // What the program does when it closes, into the data root's Bin folder.
    fs::create_directories(theConfiguration.GetBinFolder().GetString());
    ASSERT_TRUE(theTeethSelection.SaveIfChanged());
    CString path;
    theTeethSelection.GetFileName(path);
    const auto read = RunCommand(
        {"python3", "-c",
         "import struct,sys; d=open(sys.argv[1],'rb').read(); print(*struct.unpack_from('<IIII', d, 0), "
         "struct.unpack_from('<I', d, 24)[0])",
         path.GetString()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // size, chart family, adult numbering, reserved, deciduous numbering
    EXPECT_EQ(read.output, "40 2 0 0 1\n");
    theTeethSelection.m_selection = tagOSPTeethSelection{};
}

}  // namespace
}  // namespace tooth_control_page_test

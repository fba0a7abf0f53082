// The data source dialog driven by real clicks and typing, offscreen.
// QM_CONFIGURATION_DOC_DIR=docs writes docs/data-sources.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include "configuration/data_source_selection_dlg.h"
#include "configuration/data_sources.h"
#include "configuration/database_name_reader.h"
#include "configuration/program_configuration.h"
#include "configuration_test_root.h"
#include "platform/ui/ui_application.h"
#include "test_server_list.h"

namespace {

using qm::test::ConfigurationRoot;
using qm::test::MemoryServerList;
using ServerListInstall = qm::test::Installed<IDicomServerList, InstallDicomServerList>;

void ClickAt(QWidget* widget, QPoint point)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

void Type(QWidget* widget, int key)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
        QCoreApplication::sendEvent(widget, &event);
    }
}

QTreeWidget* Tree(CListCtrl& list) { return qobject_cast<QTreeWidget*>(list.GetWidget()); }

// Where the row's check box is drawn, in the list's viewport.
QPoint CheckBoxOf(QTreeWidget* tree, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(tree);
    option.rect = tree->visualItemRect(tree->topLevelItem(row));
    option.rect.setWidth(tree->columnWidth(0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = tree->topLevelItem(row)->text(0);
    return tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree).center();
}

TEST(DataSourceSelectionDlg, TicksChosenByClicksAreSavedOnOk)
{
    ConfigurationRoot root;
    qm::platform::ui::EnsureApplication();
    MemoryServerList list;
    list.servers = {MemoryServerList::Server("PACS", 3), MemoryServerList::Server("Store only", 1),
                    MemoryServerList::Server("Off", 2, FALSE), MemoryServerList::Server("Archive", 2)};
    list.servers[3].autoDiscovered = TRUE;
    list.servers[3].host = "192.168.7.20";
    list.servers[3].port = 11112;
    ServerListInstall installed(&list);
    InstallDatabaseNameReader([](const char*) { return CString("Main clinic"); });
    theConfiguration.m_sharedDataSourceList = 1;
    theDataSources.Clear();
    theDataSources.AddServer("pacs");
    theDataSources.AddLocalDatabase();

    CDataSourceSelectionDlg dialog;
    ASSERT_TRUE(dialog.Create(CDataSourceSelectionDlg::IDD));
    CListCtrl& rows = dialog.GetList();
    ASSERT_EQ(rows.GetItemCount(), 3);
    EXPECT_EQ(rows.GetItemText(0, 0), CString("<Local Database>"));
    const std::string folder = theConfiguration.GetDatabaseFolder(TRUE).GetString();
    EXPECT_EQ(std::string(rows.GetItemText(0, 4).GetString()), "'Main clinic'  Path = '" + folder + "'");
    EXPECT_EQ(rows.GetItemText(1, 0), CString("PACS"));
    EXPECT_EQ(rows.GetItemText(2, 3), CString("192.168.7.20 (11112)"));
    EXPECT_EQ(rows.GetItemText(2, 4), CString("Auto Discovered"));
    EXPECT_TRUE(rows.GetCheck(0));
    EXPECT_TRUE(rows.GetCheck(1));  // "pacs" names PACS
    EXPECT_FALSE(rows.GetCheck(2));
    EXPECT_EQ(dialog.GetOkButton().GetWidget()->toolTip(), "Accept the current settings.");
    EXPECT_EQ(dialog.GetCancelButton().GetWidget()->toolTip(), "Do not change anything.");

    if (const char* docs = std::getenv("QM_CONFIGURATION_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/data-sources.png"));
    }

    QTreeWidget* tree = Tree(rows);
    ClickAt(tree->viewport(), CheckBoxOf(tree, 2));
    EXPECT_TRUE(rows.GetCheck(2));
    // The local database's row: reached with Home, unticked with Space.
    Type(tree, Qt::Key_Home);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    Type(tree, Qt::Key_Space);
    EXPECT_FALSE(rows.GetCheck(0));

    QWidget* ok = dialog.GetOkButton().GetWidget();
    ClickAt(ok, ok->rect().center());
    std::vector<std::string> names;
    for (const _DataSourceEntry& entry : theDataSources.GetEntries())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"PACS", "Archive"}));
    CDataSources saved;
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetEntries().size(), 2u);
    InstallDatabaseNameReader(nullptr);
    theDataSources.Clear();
}

TEST(DataSourceSelectionDlg, CancelChangesNothing)
{
    ConfigurationRoot root;
    qm::platform::ui::EnsureApplication();
    MemoryServerList list;
    list.servers = {MemoryServerList::Server("PACS", 3)};
    ServerListInstall installed(&list);
    theDataSources.Clear();
    theDataSources.AddLocalDatabase();
    CDataSourceSelectionDlg dialog;
    ASSERT_TRUE(dialog.Create(CDataSourceSelectionDlg::IDD));
    QTreeWidget* tree = Tree(dialog.GetList());
    ClickAt(tree->viewport(), CheckBoxOf(tree, 1));
    EXPECT_TRUE(dialog.GetList().GetCheck(1));
    QWidget* cancel = dialog.GetCancelButton().GetWidget();
    ClickAt(cancel, cancel->rect().center());
    ASSERT_EQ(theDataSources.GetEntries().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(root.Configs() / "DataSources.CFG"));
    theDataSources.Clear();
}

}  // namespace

// The workspace window's menus as the user finds them on entering the menu bar, the print entries of
// chart and dashboard tabs, the object list's context menu, copy and paste of charts objects, and
// Ctrl+Tab between the dashboards.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormWorkerMarks.h"
#include "core/MainThread.h"
#include "chart/ChartsChartDesign.h"
#include "core/ManualHelp.h"
#include "engine/CCDeverir.h"
#include "engine/LibDV.h"
#include "engine/VFView.h"
#include "shell/StartupScreenFrame.h"
#include "shell/VexmoreMainForm.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDashboardDesign.h"
#include "ChartListRows.h"
#include "workspace/ChartsDashboardPageContainer.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceHelp.h"
#include "workspace/ChartsWorkspacePrinting.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "datasource/DataSourceColumnsPane.h"
#include "dataeditor/DataEditFrame.h"
#include "chart/ChartsFieldTree.h"
#include "forms/VTFilterFrame.h"
#include "grid/DeverirGrid.h"
#include "widgets/SearchBar2.h"
#include "support/WorkspaceDataSources.h"

#include "forms/AskPasswordDialogForm.h"
#include "forms/AskPasswordPanel.h"
#include "forms/WDialogForm.h"
#include "forms/WindowBaseForm.h"
#include "theme/ThemedButton.h"

#include "scene/EngineDashboard.h"
#include "services/EngineChartsFormService.h"

#include "ProductInfo.h"

#include "src/workspace/DashboardViewPoints.h"
#include "WorkspaceWindowFixture.h"
#include "support/ContrastShots.h"
#include "support/FileDialogFilters.h"
#include "support/MenuItems.h"
#include "support/MessageBoxShots.h"
#include "support/OpenedUrls.h"
#include "support/ModalDialogs.h"
#include "support/ScopedEntry.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPointer>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <semaphore>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

class WorkspaceMenus : public TWorkspaceWindowFixture {
protected:
  // A test's own save dialog answers end with it.
  void TearDown() override
  {
    SetPrintFileNameChooser({});
    TWorkspaceWindowFixture::TearDown();
  }

  static QMenu* Menu(TChartsWorkspaceDesignForm* window, const QString& name)
  {
    return window->MainMenuBar()->findChild<QMenu*>(name);
  }
  // The captions of the visible entries, "-" for a separator, a disabled entry in brackets.
  static QStringList Entries(const QMenu* menu)
  {
    QStringList entries;
    for (QAction* action : menu->actions()) {
      if (!action->isVisible())
        continue;
      const QString text = action->isSeparator() ? u"-"_s : action->text();
      entries << (action->isEnabled() || action->isSeparator() ? text : u"["_s + text + u"]"_s);
    }
    return entries;
  }
  static QMenu* Submenu(const QMenu* menu, const QString& caption)
  {
    for (QAction* action : menu->actions())
      if (action->text() == caption)
        return action->menu();
    return nullptr;
  }

  // An object of the sample that File > Export To prints, with its name and how its tab opens.
  struct TPrintedObject {
    const char* Kind;
    TDeverirHandle Object;
    QString Name;
    std::function<void()> Open;
  };
  // The sample's first chart and its first dashboard.
  static QList<TPrintedObject> ChartAndDashboard(TChartsWorkspaceDesignForm* window)
  {
    const TDeverirHandle service = window->CSFormHandle();
    const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(service, 0);
    const TDeverirHandle dashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0);
    return {
      {"chart", chart, CCDeverir->chartsWorkspaceFormObtainChartName(service, chart),
       [window, chart] { window->OpenChartObject(chart); }},
      {"dashboard", dashboard, u"Sales Overview"_s, [window, dashboard] { window->OpenDashboardObject(dashboard); }}};
  }
  // Opens the object's tab and waits until the object can be printed.
  static void OpenPrintable(TChartsWorkspaceDesignForm* window, const TPrintedObject& object)
  {
    object.Open();
    const TDeverirHandle service = window->CSFormHandle(), handle = object.Object;
    ASSERT_TRUE(WaitUntil([service, handle] { return CCDeverir->chartsWorkspaceFormCanPrintObject(service, handle); }));
  }
};

// Every action of the enum that the window makes answers its enumerator under that name; the ones
// it leaves to others (a designer's save-to and help entries, the tab menu's hidden delete,
// duplicate and rename items) are nil, so a designer's forward of them does nothing.
TEST_F(WorkspaceMenus, EveryWindowActionIsFoundByItsEnumeratorOrIsKnownToBeAbsent)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  const QList<TWindowAction> absent = {TWindowAction::acSaveToFile, TWindowAction::acSaveToDeverir,
                                       TWindowAction::acDeleteTab, TWindowAction::acDuplicateTab,
                                       TWindowAction::acRenameTab};
  const QMetaEnum actions = QMetaEnum::fromType<TWindowAction>();
  ASSERT_GT(actions.keyCount(), absent.size());
  for (int i = 0; i < actions.keyCount(); ++i) {
    const auto id = TWindowAction(actions.value(i));
    SCOPED_TRACE(actions.key(i));
    QAction* action = window->Action(id);
    if (absent.contains(id)) {
      EXPECT_FALSE(action);
      continue;
    }
    ASSERT_TRUE(action);
    EXPECT_EQ(action->objectName(), QString::fromLatin1(actions.key(i)));
    EXPECT_EQ(action->parent(), window);
  }
}

TEST_F(WorkspaceMenus, TheFileMenuOffersTheWorkspaceEntriesOnlyWithAWorkspace)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  QMenu* file = Menu(window, u"FileMenu"_s);
  window->ActionMainMenuBarEnterMenuLoop();
  const QString clear = u"Clear All Cached Passwords/File Connection Paths for This Workspace"_s;
  EXPECT_EQ(Entries(file),
            (QStringList{u"Open"_s, u"Open with Deverir URI..."_s, u"Open Recent"_s, u"[Close Workspace]"_s, u"-"_s,
                         u"["_s + clear + u"]"_s, u"-"_s, u"Options..."_s, u"-"_s, u"Exit"_s}));
  EXPECT_EQ(Entries(Submenu(file, u"Open"_s)), (QStringList{u"Workspace..."_s, u"Cloud Workspace..."_s}));
  EXPECT_EQ(Entries(Submenu(file, u"Open Recent"_s)),
            (QStringList{u"[No Recent Workspaces]"_s, u"-"_s, u"[Clear History]"_s}));

  OpenAndWait(window, SamplePath());
  window->ActionMainMenuBarEnterMenuLoop();
  EXPECT_EQ(Entries(file),
            (QStringList{u"Open"_s, u"Open with Deverir URI..."_s, u"Open Recent"_s, u"Close Workspace"_s, u"-"_s,
                         clear, u"-"_s, u"Options..."_s, u"-"_s, u"Exit"_s}));
  // Neither the Edit nor the Tools menu is shown.
  QStringList menus;
  for (QAction* action : window->MainMenuBar()->actions())
    if (action->isVisible())
      menus << action->text();
  EXPECT_EQ(menus, (QStringList{u"&File"_s, u"&View"_s, u"&Window"_s, u"&Help"_s}));
}

// The Help menu's entries in their order; Keyboard Shortcuts only while the active tab's form has
// a sheet (a dashboard's, not the list's); About shows the about box over the window.
TEST_F(WorkspaceMenus, TheHelpMenuOffersItsEntriesAndTheShortcutSheetOnlyWhereOneExists)
{
  LoadViewLibraries();
  TChartsWorkspaceDesignForm* window = NewWindow();
  QMenu* help = Menu(window, u"HelpMenu"_s);
  ASSERT_TRUE(help);
  window->ActionMainMenuBarEnterMenuLoop();
  const QStringList tail{u"Deverir Customer Center..."_s,
                         u"Provide Deverir Feedback..."_s,
                         u"-"_s,
                         u"Check For Updates..."_s,
                         u"-"_s,
                         u"What's New in Deverir Dravent 3..."_s,
                         u"Sample Workspace..."_s,
                         u"About..."_s};
  EXPECT_EQ(Entries(help), QStringList{u"Deverir Dravent Help"_s} + tail);
  EXPECT_EQ(window->HelpKeyword(), u"228"_s);

  OpenAndWait(window, SamplePath());
  window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(window->CSFormHandle(), 0));
  window->ActionMainMenuBarEnterMenuLoop();
  EXPECT_EQ(Entries(help), QStringList({u"Deverir Dravent Help"_s, u"Keyboard Shortcuts"_s}) + tail);

  QWidget* aboutOwner = nullptr;
  SetAboutBoxPresenter([&aboutOwner](QWidget* owner) { aboutOwner = owner; });
  window->Action(TWindowAction::acAbout)->trigger();
  SetAboutBoxPresenter({});
  EXPECT_EQ(aboutOwner, window);
}

// Customer Center and Feedback open the customer centre's root page and its survey page at the
// address of the user's setting, through the desktop and only for the web; without an address the
// box names the setting to fill in and the settings file that holds it, as a path of this system.
TEST_F(WorkspaceMenus, TheCustomerCenterEntriesOpenTheConfiguredAddressOrNameTheSetting)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  QMenu* help = Menu(window, u"HelpMenu"_s);
  ASSERT_TRUE(help);
  window->ActionMainMenuBarEnterMenuLoop();
  const auto entry = [help](const QString& text) {
    for (QAction* action : help->actions())
      if (action->text() == text)
        return action;
    return static_cast<QAction*>(nullptr);
  };
  QAction* center = entry(u"Deverir Customer Center..."_s);
  QAction* feedback = entry(u"Provide Deverir Feedback..."_s);
  ASSERT_TRUE(center && feedback);
  TOpenedUrls opened;
  struct TCase {
    QString Setting;        // nothing stored for an empty one
    QStringList Urls;       // what Customer Center, then Feedback, opened
    QStringList Told;       // parts of each box shown instead
  };
  const QString settingsFile = TDeverirRegistry::FileName(TRegRoot::CurrentUser);
  const TCase cases[] = {
    {QString(), {}, {u"\"CustomerCenterURL\""_s, u"\"Software/Ambervale/DeverirOrvanta\""_s, settingsFile}},
    {u"https://support.example.com"_s,
     {u"https://support.example.com"_s, u"https://support.example.com/en/support/survey"_s},
     {}},
    {u"http://support.example.com/"_s,
     {u"http://support.example.com/"_s, u"http://support.example.com/en/support/survey"_s},
     {}},
    {u"file:///home/user/page.html"_s, {}, {u"only web addresses"_s}},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Setting.toStdString());
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(ProductKey, true));
    if (item.Setting.isEmpty())
      registry.DeleteValue(u"CustomerCenterURL"_s);
    else
      ASSERT_TRUE(registry.WriteString(u"CustomerCenterURL"_s, item.Setting));
    FBoxes.clear();
    opened.Urls.clear();
    center->trigger();
    feedback->trigger();
    QStringList urls;
    for (const QUrl& url : opened.Urls)
      urls << url.toString();
    EXPECT_EQ(urls, item.Urls);
    if (item.Told.isEmpty()) {
      EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
      continue;
    }
    ASSERT_EQ(FBoxes.size(), 2);
    for (const QString& box : FBoxes) {
      for (const QString& part : item.Told)
        EXPECT_TRUE(box.contains(part)) << box.toStdString();
      EXPECT_FALSE(box.contains(u'\\')) << box.toStdString();
    }
  }
}

// With no web browser on the desktop, Customer Center and Feedback say so and give the address
// to open by hand, rather than blaming the address.
TEST_F(WorkspaceMenus, TheCustomerCenterEntriesWithoutAWebBrowserGiveTheAddress)
{
  QTemporaryDir nothing;
  const QByteArray searchPath = qgetenv("PATH");
  const QByteArray browser = qgetenv("BROWSER");
  const auto restore = qScopeGuard([&] {
    qputenv("PATH", searchPath);
    qputenv("BROWSER", browser);
  });
  qputenv("PATH", QFile::encodeName(nothing.path()));
  qunsetenv("BROWSER");
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(ProductKey, true));
  ASSERT_TRUE(registry.WriteString(u"CustomerCenterURL"_s, u"http://support.example.com"_s));
  TChartsWorkspaceDesignForm* window = NewWindow();
  window->ActionMainMenuBarEnterMenuLoop();
  QMenu* help = Menu(window, u"HelpMenu"_s);
  ASSERT_TRUE(help);
  QStringList entries;
  for (QAction* action : help->actions())
    if (action->text() == u"Deverir Customer Center..."_s || action->text() == u"Provide Deverir Feedback..."_s) {
      entries << action->text();
      action->trigger();
    }
  EXPECT_EQ(entries.size(), 2);
  const QStringList addresses = {u"\"http://support.example.com\""_s,
                                 u"\"http://support.example.com/en/support/survey\""_s};
  ASSERT_EQ(FBoxes.size(), addresses.size()) << FBoxes.join(u'\n').toStdString();
  for (qsizetype i = 0; i < FBoxes.size(); ++i) {
    EXPECT_TRUE(FBoxes[i].contains(addresses[i])) << FBoxes[i].toStdString();
    EXPECT_TRUE(FBoxes[i].contains(u"no web browser was found"_s)) << FBoxes[i].toStdString();
    EXPECT_FALSE(FBoxes[i].contains(u"only web addresses"_s)) << FBoxes[i].toStdString();
  }
}

// Help on a desktop with no program for PDF files says so in a box that names the manual's file.
TEST_F(WorkspaceMenus, HelpWithoutAPdfReaderSaysWhereTheManualIs)
{
  QTemporaryDir nothing;
  const QByteArray searchPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(nothing.path()));
  TChartsWorkspaceDesignForm* window = NewWindow();
  window->ActionMainMenuBarEnterMenuLoop();
  QAction* help = Menu(window, u"HelpMenu"_s)->actions().value(0);
  ASSERT_TRUE(help);
  EXPECT_EQ(help->text(), u"Deverir Dravent Help"_s);
  // The box itself, as the program shows it, in both themes at one and two device pixels per
  // logical pixel.
  const TShownMessageBoxes boxes;
  QString told;
  OnModalDialog<TWDialogForm>([&told](TWDialogForm& box) {
    told = box.laMessage->text();
    ExpectContrastInShots(&box, u"manual-not-opened"_s, [&box] { return MessageBoxPlaces(box); });
    box.btOK->click();
  });
  help->trigger();
  const bool shown = WaitUntil([&told] { return !told.isEmpty(); });
  qputenv("PATH", searchPath);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(told.contains(QDir::toNativeSeparators(ManualPath()))) << told.toStdString();
  EXPECT_TRUE(told.startsWith(u"The manual could not be opened"_s)) << told.toStdString();
}

// The object list's "Clear All Passwords", chosen from the menu a right click on a chart opens,
// asks first; cancelled, the passwords kept this session stay. Confirmed, the passwords of the
// connections the chart reads are forgotten, so the next read asks again, and a box names the
// chart. Both boxes stand out in both themes at one and two device pixels per logical pixel.
TEST_F(WorkspaceMenus, TheListsClearAllPasswordsForgetsWhatTheChartReadsWithAndSaysSo)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  window->resize(1200, 800);
  window->show();
  const auto service = Engine::FindChartsWorkspaceService(window->CSFormHandle());
  ASSERT_TRUE(service);
  // The connection "Amount by Region" reads, with a password the user typed in its dialog.
  Engine::TConnection connection;
  connection.Name = u"Sales Database"_s;
  // The password dialog, whenever it shows, is answered as the user does and counted.
  int asked = 0;
  QTimer passwordDialog;
  passwordDialog.setInterval(20);
  QObject::connect(&passwordDialog, &QTimer::timeout, [&asked] {
    auto* dialog = qobject_cast<TAskPasswordDialogForm*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog->AskPasswordPanelList().isEmpty())
      return;
    ++asked;
    dialog->AskPasswordPanelList().first()->edPasswordValue->setText(u"typed"_s);
    dialog->btOK->click();
  });
  passwordDialog.start();
  const auto readPassword = [&] { return service->ConnectionPassword(connection); };
  ASSERT_EQ(readPassword(), std::optional<QString>(u"typed"_s));
  ASSERT_EQ(asked, 1);
  asked = 0;
  ASSERT_EQ(readPassword(), std::optional<QString>(u"typed"_s));
  ASSERT_EQ(asked, 0) << "a kept password is given without its dialog";

  // A click on the chart's row, then the right button on it.
  const auto chooseClear = [window] {
    QTreeView* list = window->ListView();
    const int row = RowOf(window, u"Amount by Region"_s);
    ASSERT_GE(row, 0);
    const QPoint at = list->visualRect(window->ObjectListModel()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    QMenu* menu = window->PopupMainMenu();
    ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); }));
    QAction* clear = MenuItem(*menu, u"Clear All Passwords"_s);
    ASSERT_TRUE(clear);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(clear).center());
  };
  SetMessagePresenter({});
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
    QString question;
    QString result;
    OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
      question = box.laMessage->text();
      if (!confirm) {
        box.btCancel->click();
        return;
      }
      ExpectContrastInShots(&box, u"clear-passwords-confirm"_s, [&box] { return MessageBoxPlaces(box); });
      box.btOK->click();
      OnModalDialog<TWDialogForm>([&result](TWDialogForm& told) {
        result = told.laMessage->text();
        ExpectContrastInShots(&told, u"clear-passwords-result"_s, [&told] { return MessageBoxPlaces(told); });
        told.btOK->click();
      });
    });
    chooseClear();
    ASSERT_TRUE(WaitUntil([&] { return !question.isEmpty() && (!confirm || !result.isEmpty()); }));
    EXPECT_EQ(question, u"Are you sure you want to clear all passwords?"_s);
    if (confirm)
      EXPECT_EQ(result, u"The cached passwords of the connections that \"Amount by Region\" reads were cleared. "
                        "The next read of its data asks for them again."_s);
    asked = 0;
    EXPECT_EQ(readPassword(), std::optional<QString>(u"typed"_s));
    EXPECT_EQ(asked, confirm ? 1 : 0) << "the password is asked again only once cleared";
  }
}

// "Clear All Passwords" of the object list is the selected chart's: a right click on the list's
// empty space, below the rows, leaves no chart selected and offers no entry whose question ("all
// passwords") would be answered by clearing only what the chart reads.
TEST_F(WorkspaceMenus, ARightClickOnTheListsEmptySpaceOffersNoChartsPasswordClearing)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  window->resize(1200, 800);
  window->show();
  QTreeView* list = window->ListView();
  const int row = RowOf(window, u"Amount by Region"_s);
  ASSERT_GE(row, 0);
  const QPoint onRow = list->visualRect(window->ObjectListModel()->index(row, 0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, onRow);
  ASSERT_EQ(list->selectionModel()->selectedRows().size(), 1);
  const QModelIndex last = window->ObjectListModel()->index(window->ObjectListModel()->rowCount() - 1, 0);
  const QPoint below(onRow.x(), list->visualRect(last).bottom() + 40);
  ASSERT_LT(below.y(), list->viewport()->height());
  ASSERT_FALSE(list->indexAt(below).isValid());
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, below);
  QContextMenuEvent event(QContextMenuEvent::Mouse, below, list->viewport()->mapToGlobal(below));
  QApplication::sendEvent(list->viewport(), &event);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, below);
  QApplication::processEvents();
  EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
  EXPECT_EQ(MenuItem(*window->PopupMainMenu(), u"Clear All Passwords"_s), nullptr);
  window->PopupMainMenu()->close();
}

TEST_F(WorkspaceMenus, PrintAndExportJoinTheFileMenuWhileAChartOrDashboardTabIsActive)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  const TDeverirHandle service = window->CSFormHandle();
  QMenu* file = Menu(window, u"FileMenu"_s);
  const QString clear = u"Clear All Cached Passwords/File Connection Paths for This Workspace"_s;
  const QStringList withoutPrint{u"Open"_s,        u"Open with Deverir URI..."_s,
                                 u"Open Recent"_s, u"Close Workspace"_s,
                                 u"-"_s,           clear,
                                 u"-"_s,           u"Options..."_s,
                                 u"-"_s,           u"Exit"_s};
  const QStringList withPrint{u"Open"_s,        u"Open with Deverir URI..."_s,
                              u"Open Recent"_s, u"Close Workspace"_s,
                              u"-"_s,           clear,
                              u"-"_s,           u"Print..."_s,
                              u"Export To"_s,   u"-"_s,
                              u"Options..."_s,  u"-"_s,
                              u"Exit"_s};

  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(service, 0);
  window->OpenChartObject(chart);
  window->ActionMainMenuBarEnterMenuLoop();
  EXPECT_EQ(Entries(file), withPrint);
  EXPECT_EQ(Entries(Submenu(file, u"Export To"_s)), (QStringList{u"PDF..."_s, u"JPG..."_s, u"PNG..."_s, u"SVG..."_s}));

  // An export entry prints the active tab: its save dialog is asked for.
  ASSERT_TRUE(WaitUntil([service, chart] { return CCDeverir->chartsWorkspaceFormCanPrintObject(service, chart); }));
  std::optional<TPrintSaveDialogSetup> asked;
  SetPrintFileNameChooser([&asked](QWidget*, const TPrintSaveDialogSetup& setup) -> std::optional<QString> {
    asked = setup;
    return std::nullopt;
  });
  window->Action(TWindowAction::acPrintPNG)->trigger();
  const bool askedInTime = WaitUntil([&asked] { return asked.has_value(); });
  SetPrintFileNameChooser({});
  ASSERT_TRUE(askedInTime);
  EXPECT_EQ(asked->DefaultExt, u"png"_s);

  window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0));
  window->ActionMainMenuBarEnterMenuLoop();
  EXPECT_EQ(Entries(file), withPrint);
  EXPECT_EQ(
    Entries(Submenu(file, u"Export To"_s)),
    (QStringList{u"PDF..."_s, u"JPG (Curr&ent Page)..."_s, u"PNG (Curr&ent Page)..."_s, u"SVG (Curr&ent Page)..."_s}));

  window->Tabs()->SetActiveTab(0);
  window->ActionMainMenuBarEnterMenuLoop();
  EXPECT_EQ(Entries(file), withoutPrint);
}

// Each Export To entry's save dialog names its file type's pattern once.
TEST_F(WorkspaceMenus, TheExportDialogsNameEachPatternOnce)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  ASSERT_NO_FATAL_FAILURE(OpenPrintable(window, ChartAndDashboard(window).first()));
  SetPrintFileNameChooser({});
  const std::pair<TWindowAction, const char16_t*> exports[] = {{TWindowAction::acPrintPDF, u"PDF files (*.pdf)"},
                                                               {TWindowAction::acPrintJPG, u"JPG (*.jpg)"},
                                                               {TWindowAction::acPrintPNG, u"PNG (*.png)"},
                                                               {TWindowAction::acPrintSVG, u"SVG (*.svg)"}};
  for (const auto& [action, shown] : exports) {
    QStringList filters;
    ReadNextFileDialogFilters(filters);
    window->Action(action)->trigger();
    ASSERT_TRUE(WaitUntil([&filters] { return !filters.isEmpty(); })) << QString::fromUtf16(shown).toStdString();
    ExpectEachPatternShownOnce(filters, QString::fromUtf16(shown).toStdString());
    EXPECT_EQ(filters, QStringList{QString::fromUtf16(shown)});
  }
}

// A dashboard tab exports every page into one PDF, and the page it shows as a picture.
TEST_F(WorkspaceMenus, ADashboardExportsEveryPageToPdfAndItsCurrentPageAsAPicture)
{
  LoadViewLibraries();
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(
    folder, u"Pages.qbi"_s,
    [](QJsonObject& document) {
      QJsonArray dashboards = document[u"dashboards"_s].toArray();
      QJsonObject dashboard = dashboards.first().toObject();
      QJsonArray pages = dashboard[u"pages"_s].toArray();
      QJsonObject second = pages[1].toObject();
      second[u"width"_s] = 1300;
      second[u"height"_s] = 820;
      pages[1] = second;
      dashboard[u"pages"_s] = pages;
      dashboards[0] = dashboard;
      document[u"dashboards"_s] = dashboards;
    },
    true);
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, path);
  ASSERT_FALSE(HasFatalFailure()) << FBoxes.join(u'\n').toStdString();
  const TDeverirHandle service = window->CSFormHandle();
  const TDeverirHandle dashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0);
  window->OpenDashboardObject(dashboard);
  auto* designer = window->findChild<TChartsDashboardDesignForm*>();
  ASSERT_TRUE(designer);
  ASSERT_TRUE(
    WaitUntil([service, dashboard] { return CCDeverir->chartsWorkspaceFormCanPrintObject(service, dashboard); }));

  const auto exportTo = [&folder, window](TWindowAction action, const QString& name) {
    const QString file = folder.filePath(name);
    SetPrintFileNameChooser([file](QWidget*, const TPrintSaveDialogSetup&) -> std::optional<QString> { return file; });
    window->Action(action)->trigger();
    return file;
  };
  const auto readWhenWritten = [](const QString& file, const QByteArray& end) {
    QByteArray bytes;
    WaitUntil([&file, &end, &bytes] {
      QFile written(file);
      bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
      return bytes.trimmed().endsWith(end);
    });
    return bytes;
  };

  // The first page, shown now: its text is in the SVG.
  const QByteArray svg = readWhenWritten(exportTo(TWindowAction::acPrintSVG, u"first.svg"_s), "</svg>");
  EXPECT_TRUE(svg.contains("Sales 2023 to 2025")) << svg.left(400).toStdString();
  EXPECT_TRUE(svg.contains("viewBox=\"0 0 1280 800\"")) << svg.left(400).toStdString();
  // Both files carry the dashboard's name as their title.
  EXPECT_TRUE(svg.contains("<title>Sales Overview</title>")) << svg.left(400).toStdString();

  // Every page in the PDF, whichever is shown.
  const QByteArray pdf = readWhenWritten(exportTo(TWindowAction::acPrintPDF, u"all.pdf"_s), "%%EOF");
  static const QRegularExpression pageObject(u"/Type\\s*/Page\\b"_s);
  EXPECT_EQ(QString::fromLatin1(pdf).count(pageObject), 2);
  // The PDF's information dictionary: /Title, a text in UTF-16 after its byte order mark.
  EXPECT_TRUE(pdf.contains("/Title"));
  QByteArray title("(\xFE\xFF");
  for (const char letter : QByteArrayView("Sales Overview"))
    title.append('\0').append(letter);
  EXPECT_TRUE(pdf.contains(title));

  // The second page, once shown, is the picture: its size, and more than a blank page.
  designer->SetCurrentPage(1);
  for (const auto& [format, action] :
       {std::pair(u"PNG"_s, TWindowAction::acPrintPNG), std::pair(u"JPG"_s, TWindowAction::acPrintJPG)}) {
    const QString file = exportTo(action, u"second."_s + format.toLower());
    QImage image;
    EXPECT_TRUE(WaitUntil([&image, &file] { return image.load(file); })) << format.toStdString();
    EXPECT_EQ(image.size(), QSize(1300, 820)) << format.toStdString();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
      for (int x = 0; x < image.width(); x += 7)
        colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3) << format.toStdString();
  }
  SetPrintFileNameChooser({});
}

namespace {

// A text entry of a PDF's information dictionary ("/Creator (...)"): its literal string with the
// escapes undone, read as UTF-16 after a byte order mark or else byte by byte; nothing when the
// entry is absent.
std::optional<QString> PdfInformationText(const QByteArray& pdf, const QByteArray& key)
{
  const qsizetype at = pdf.indexOf(key + " (");
  if (at < 0)
    return std::nullopt;
  QByteArray bytes;
  for (qsizetype i = at + key.size() + 2; i < pdf.size() && pdf[i] != ')'; ++i)
    bytes.append(pdf[i] == '\\' && i + 1 < pdf.size() ? pdf[++i] : pdf[i]);
  if (!bytes.startsWith("\xFE\xFF"))
    return QString::fromLatin1(bytes);
  QString text;
  for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
    text.append(QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
  return text;
}

} // namespace

// File > Export To > PDF of a chart and of a dashboard: the file's information names the object
// as its title and the program with its version as its creator, as a PDF reader shows them.
TEST_F(WorkspaceMenus, AnExportedPdfIsTitledByItsObjectAndNamesTheProgram)
{
  const QString creator = u"Deverir Dravent "_s + ProductVersionNumber();
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const TPrintedObject& object : ChartAndDashboard(window)) {
    SCOPED_TRACE(object.Kind);
    ASSERT_FALSE(object.Name.isEmpty());
    ASSERT_NO_FATAL_FAILURE(OpenPrintable(window, object));
    const QString file = folder.filePath(QString::fromLatin1(object.Kind) + u".pdf"_s);
    SetPrintFileNameChooser([file](QWidget*, const TPrintSaveDialogSetup&) -> std::optional<QString> { return file; });
    window->ActionMainMenuBarEnterMenuLoop();
    window->Action(TWindowAction::acPrintPDF)->trigger();
    QByteArray pdf;
    ASSERT_TRUE(WaitUntil([&file, &pdf] {
      QFile written(file);
      pdf = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
      return pdf.trimmed().endsWith("%%EOF");
    }));
    EXPECT_EQ(PdfInformationText(pdf, "/Title"), std::optional(object.Name));
    EXPECT_EQ(PdfInformationText(pdf, "/Creator"), std::optional(creator));
  }
}

namespace {

// Whether a file can be made in folder: a folder without write permission still takes files
// from the superuser.
bool TakesFiles(const QString& folder)
{
  QFile probe(QDir(folder).filePath(u"probe"_s));
  const bool made = probe.open(QIODevice::WriteOnly);
  probe.remove();
  return made;
}

} // namespace

// An export into a place that cannot take the file, of a chart and of a dashboard, says so in a
// message naming the file and the reason, and leaves nothing behind.
TEST_F(WorkspaceMenus, AnExportThatCannotBeWrittenSaysWhyAndLeavesNoFile)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto cleanup = qScopeGuard([&folder] {
    QFile::setPermissions(folder.filePath(u"locked"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  });
  ASSERT_TRUE(QDir(folder.path()).mkpath(u"locked"_s));
  ASSERT_TRUE(QDir(folder.path()).mkpath(u"taken.png"_s));
  QFile plain(folder.filePath(u"plain"_s));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  ASSERT_TRUE(QFile::setPermissions(folder.filePath(u"locked"_s), QFile::ReadOwner | QFile::ExeOwner));
  const bool lockedHolds = !TakesFiles(folder.filePath(u"locked"_s));

  const struct {
    const char* Place;
    TWindowAction Action;
    QString Target;
    QString Reason;
    bool Applies;
  } targets[] = {
    {"a folder without write permission", TWindowAction::acPrintPDF, folder.filePath(u"locked/out.pdf"_s),
     u"Permission denied"_s, lockedHolds},
    {"a name that is a folder", TWindowAction::acPrintPNG, folder.filePath(u"taken.png"_s), u"directory"_s, true},
    {"a folder under a file's name", TWindowAction::acPrintSVG, folder.filePath(u"plain/out.svg"_s), u"directory"_s,
     true},
  };
  for (const TPrintedObject& object : ChartAndDashboard(window)) {
    SCOPED_TRACE(object.Kind);
    ASSERT_NO_FATAL_FAILURE(OpenPrintable(window, object));
    ASSERT_FALSE(object.Name.isEmpty());
    for (const auto& target : targets) {
      SCOPED_TRACE(target.Place);
      if (!target.Applies) {
        GTEST_LOG_(INFO) << target.Place << " takes files here (run as the superuser): not tried";
        continue;
      }
      const QString file = target.Target;
      SetPrintFileNameChooser(
        [file](QWidget*, const TPrintSaveDialogSetup&) -> std::optional<QString> { return file; });
      const qsizetype before = FBoxes.size();
      window->ActionMainMenuBarEnterMenuLoop();
      window->Action(target.Action)->trigger();
      ASSERT_TRUE(WaitUntil([this, before] { return FBoxes.size() > before; }));
      const QString shown = FBoxes.last();
      EXPECT_TRUE(shown.contains(u'"' + object.Name + u'"')) << shown.toStdString();
      EXPECT_TRUE(shown.contains(u'"' + QDir::toNativeSeparators(file) + u'"')) << shown.toStdString();
      EXPECT_TRUE(shown.contains(target.Reason, Qt::CaseInsensitive)) << shown.toStdString();
      EXPECT_FALSE(QFileInfo(file).isFile()) << file.toStdString();
    }
    // Nothing written beside the targets either: no half-written or temporary file.
    EXPECT_EQ(QDir(folder.filePath(u"locked"_s)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_EQ(QDir(folder.filePath(u"taken.png"_s)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              (QStringList{u"locked"_s, u"plain"_s, u"taken.png"_s}));
  }
}

// A chart that stops being printable after its save dialog was answered, before its file is
// drawn (here: it is deleted meanwhile), says that it was not exported instead of nothing.
TEST_F(WorkspaceMenus, AChartGoneBeforeItsExportIsDrawnSaysItWasNotExported)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  const TDeverirHandle service = window->CSFormHandle();
  const TPrintedObject printed = ChartAndDashboard(window).first();
  const TDeverirHandle chart = printed.Object;
  ASSERT_NO_FATAL_FAILURE(OpenPrintable(window, printed));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(u"chart.jpg"_s);
  SetPrintFileNameChooser([file, service, chart](QWidget*, const TPrintSaveDialogSetup&) -> std::optional<QString> {
    EXPECT_TRUE(CCDeverir->chartsWorkspaceFormDeleteChartsObjects(service, {chart}, {chart}));
    return file;
  });
  const qsizetype before = FBoxes.size();
  window->Action(TWindowAction::acPrintJPG)->trigger();
  ASSERT_TRUE(WaitUntil([this, before] { return FBoxes.size() > before; }));
  EXPECT_TRUE(FBoxes.last().contains(u"was not exported to \""_s + QDir::toNativeSeparators(file) + u'"'))
    << FBoxes.last().toStdString();
  EXPECT_FALSE(QFileInfo::exists(file));
}

namespace {

// The library's printability check, held on the worker that draws an export once a test arms it:
// the worker stands still, as on a machine too busy to run it, until the test lets it go on.
struct THeldPrintCheck {
  static inline decltype(LibCC::chartsWorkspaceFormCanPrintObject) Real = nullptr;
  static inline std::atomic<bool> Armed = false;
  static inline std::binary_semaphore Reached{0};
  static inline std::binary_semaphore Released{0};

  static uint8_t Check(TDeverirHandle context, TDeverirHandle service, TDeverirHandle object)
  {
    if (!IsMainThread() && Armed.exchange(false)) {
      Reached.release();
      Released.acquire();
    }
    return Real(context, service, object);
  }
};

} // namespace

// An export whose window the user closes while its file waits to be drawn still ends: with the
// file whole (what it draws may outlive the window), or else with a message naming the file and
// why; for a chart and for a dashboard.
TEST_F(WorkspaceMenus, AnExportWhoseWindowClosesBeforeItIsDrawnEndsWithItsFileOrAMessage)
{
  LoadViewLibraries();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  THeldPrintCheck::Real = LibCC::chartsWorkspaceFormCanPrintObject;
  const TScopedEntry<decltype(LibCC::chartsWorkspaceFormCanPrintObject)> held(LibCC::chartsWorkspaceFormCanPrintObject,
                                                                              THeldPrintCheck::Check);
  const struct {
    bool Chart;
    TWindowAction Action;
    QString File;
    QByteArray End;
  } exports[] = {
    {true, TWindowAction::acPrintPDF, u"chart.pdf"_s, "%%EOF"},
    {false, TWindowAction::acPrintSVG, u"dashboard.svg"_s, "</svg>"},
  };
  for (const auto& each : exports) {
    SCOPED_TRACE(each.File.toStdString());
    QPointer<TChartsWorkspaceDesignForm> window = NewWindow();
    OpenAndWait(window, SamplePath());
    const TDeverirHandle service = window->CSFormHandle();
    const TDeverirHandle object = each.Chart ? CCDeverir->chartsWorkspaceFormObtainChart(service, 0)
                                             : CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0);
    if (each.Chart)
      window->OpenChartObject(object);
    else
      window->OpenDashboardObject(object);
    ASSERT_TRUE(WaitUntil([service, object] { return CCDeverir->chartsWorkspaceFormCanPrintObject(service, object); }));
    const QString file = folder.filePath(each.File);
    SetPrintFileNameChooser([file](QWidget*, const TPrintSaveDialogSetup&) -> std::optional<QString> {
      THeldPrintCheck::Armed = true;
      return file;
    });
    const qsizetype before = FBoxes.size();
    window->Action(each.Action)->trigger();
    ASSERT_TRUE(WaitUntil([] { return THeldPrintCheck::Reached.try_acquire(); }));
    window->close();
    ASSERT_TRUE(WaitUntil([&window] { return !window; }));
    THeldPrintCheck::Released.release();
    const auto whole = [&file, &each] {
      QFile written(file);
      return written.open(QIODevice::ReadOnly) && written.readAll().trimmed().endsWith(each.End);
    };
    ASSERT_TRUE(WaitUntil([&] { return whole() || FBoxes.size() > before; }));
    if (whole())
      continue;
    EXPECT_TRUE(FBoxes.last().contains(u"was not exported to \""_s + QDir::toNativeSeparators(file) + u'"'))
      << FBoxes.last().toStdString();
    EXPECT_TRUE(FBoxes.last().endsWith(u"its window was closed before the file was written."_s))
      << FBoxes.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
  }
}

// Print… without an installed printer says so instead of doing nothing.
TEST_F(WorkspaceMenus, PrintWithoutAPrinterSaysSo)
{
  if (!QPrinterInfo::availablePrinters().isEmpty())
    GTEST_SKIP() << "this machine has a printer installed";
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(window->CSFormHandle(), 0));
  window->Action(TWindowAction::acPrint)->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !FBoxes.isEmpty(); }));
  EXPECT_TRUE(FBoxes.last().startsWith(u"No printer is installed."_s)) << FBoxes.last().toStdString();
}

// Ctrl+W and Ctrl+F4 close the active tab; Ctrl+Z and Ctrl+Y undo and redo an edit the core
// library records (a chart's new name).
TEST_F(WorkspaceMenus, KeysCloseTheActiveTabAndUndoAndRedoRecordedEdits)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  ASSERT_NO_FATAL_FAILURE(ShowActive(window));
  const auto press = [window](const QString& keys) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keySequence(target, QKeySequence(keys));
  };
  const TDeverirHandle service = window->CSFormHandle();
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(service, 0);
  const TDeverirHandle dashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0);
  for (const auto& [keys, object] : {std::pair(u"Ctrl+W"_s, chart), std::pair(u"Ctrl+F4"_s, chart),
                                     std::pair(u"Ctrl+W"_s, dashboard), std::pair(u"Ctrl+F4"_s, dashboard)}) {
    if (object == chart)
      window->OpenChartObject(object);
    else
      window->OpenDashboardObject(object);
    ASSERT_EQ(window->Tabs()->Count(), 2);
    QCoreApplication::processEvents();
    press(keys);
    EXPECT_TRUE(WaitUntil([window] { return window->Tabs()->Count() == 1; })) << keys.toStdString();
  }

  const QString name = CCDeverir->chartsWorkspaceFormObtainChartName(service, chart);
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormSetChartName(service, chart, u"Renamed"_s));
  ASSERT_TRUE(WaitUntil([window] { return window->Action(TWindowAction::acUndo)->isEnabled(); }));
  // Undo waits for no one: while the window's critical work runs (the relations of the object
  // selected after the tabs closed) it is refused, so the keys are pressed once that is over.
  ASSERT_TRUE(WaitUntil([window] { return !IsCriticalThreadOpen(window); }));
  press(u"Ctrl+Z"_s);
  EXPECT_TRUE(WaitUntil(
    [service, chart, &name] { return CCDeverir->chartsWorkspaceFormObtainChartName(service, chart) == name; }));
  ASSERT_TRUE(WaitUntil([window] { return window->Action(TWindowAction::acRedo)->isEnabled(); }));
  ASSERT_TRUE(WaitUntil([window] { return !IsCriticalThreadOpen(window); }));
  press(u"Ctrl+Y"_s);
  EXPECT_TRUE(WaitUntil(
    [service, chart] { return CCDeverir->chartsWorkspaceFormObtainChartName(service, chart) == u"Renamed"_s; }));
}

// Ctrl+F in a designer's pane that has a find of its own opens that find, as it does in the
// preview grid: the window's search of the object list, which the designer's tab hides, never
// takes the key there. On the list's tab the key still opens the list's search box.
TEST_F(WorkspaceMenus, CtrlFInADesignersPaneOpensThatPanesOwnFind)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  window->resize(1400, 900);
  ASSERT_NO_FATAL_FAILURE(ShowActive(window));
  const TDeverirHandle service = window->CSFormHandle();
  const TDeverirHandle source = DataSourceNamed(service, u"Orders"_s);
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(service, 0);
  ASSERT_TRUE(source && chart);
  const auto tabForm = [window](TDeverirHandle object) -> QWidget* {
    const int index = window->FindTabIndexOfObject(object);
    return index > 0 ? qobject_cast<QWidget*>(window->Tabs()->Model().TabObject(index)) : nullptr;
  };
  // The data source's designer once its preview shows, the chart's once it is open.
  const auto dataSourceDesigner = [&]() -> TChartsDataSourceDesignForm* {
    window->OpenDataSourceObject(source);
    QWidget* tab = tabForm(source);
    auto* designer = tab ? tab->findChild<TChartsDataSourceDesignForm*>() : nullptr;
    const bool shown = designer && WaitUntil([designer] {
      return !designer->IsRefreshing() && designer->DataEditFrame()->NGrid()->model() &&
             designer->DataEditFrame()->NGrid()->model()->rowCount() > 0;
    });
    return shown ? designer : nullptr;
  };
  const auto chartDesigner = [&]() -> TChartsChartDesignForm* {
    window->OpenChartObject(chart);
    QWidget* tab = tabForm(chart);
    auto* designer = tab ? tab->findChild<TChartsChartDesignForm*>() : nullptr;
    return designer && WaitUntil([designer] { return designer->IsOpened(); }) ? designer : nullptr;
  };
  // The control to press the key in (null: not found) and whether the pane's own find shows.
  using TPaneFind = std::pair<QWidget*, std::function<bool()>>;
  // Opens the data source's designer and picks the pane in it.
  const auto inDataSource = [&](const std::function<TPaneFind(TChartsDataSourceDesignForm*)>& pick) {
    return [&dataSourceDesigner, pick]() -> TPaneFind {
      TChartsDataSourceDesignForm* designer = dataSourceDesigner();
      return designer ? pick(designer) : TPaneFind{};
    };
  };
  struct TCase {
    const char* Pane;
    // Opens the pane's designer and answers the pane's control and find.
    std::function<TPaneFind()> Open;
  };
  const TCase cases[] = {
    {"the data source's source tree", inDataSource([](TChartsDataSourceDesignForm* designer) -> TPaneFind {
       TVTFilterFrame* frame = designer->SourceTreeFrame();
       return {designer->SourceTree(), [frame] { return frame->FilterBarShown(); }};
     })},
    {"the data source's preview grid", inDataSource([](TChartsDataSourceDesignForm* designer) -> TPaneFind {
       TDataEditFrame* frame = designer->DataEditFrame();
       return {frame->NGrid(), [frame] {
                 const auto* bar = frame->findChild<TSearchBar2Frame*>();
                 return bar && bar->isVisible();
               }};
     })},
    {"the data source's column list", inDataSource([](TChartsDataSourceDesignForm* designer) -> TPaneFind {
       TVTFilterFrame* frame = designer->ColumnsPane()->ColumnsTree();
       return {frame->VTree, [frame] { return frame->FilterBarShown(); }};
     })},
    {"the chart's field tree",
     [&]() -> TPaneFind {
       TChartsChartDesignForm* designer = chartDesigner();
       if (!designer)
         return {};
       // The left pane, hidden at first, shown.
       designer->LeftPane()->show();
       TChartsFieldTree* tree = designer->FieldTree();
       return {tree, [tree] { return tree->SearchEdit()->hasFocus(); }};
     }},
  };
  QLineEdit* listSearch = window->Objects()->SearchBox();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pane);
    const auto [pane, found] = c.Open();
    ASSERT_TRUE(pane) << "the designer did not open";
    ASSERT_TRUE(pane->isVisible());
    pane->setFocus();
    ASSERT_TRUE(WaitUntil([pane] { return pane->hasFocus(); }));
    EXPECT_FALSE(found());
    QTest::keyClick(pane, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil(found)) << "the pane's own find did not open";
    EXPECT_TRUE(listSearch->isHidden()) << "the window's search took the key";
    window->DesignTabs()->CloseAll();
    ASSERT_TRUE(WaitUntil([window] { return window->Tabs()->Count() == 1; }));
    listSearch->hide();
  }
  // The list's tab: the window's search.
  window->ListView()->setFocus();
  QTest::keyClick(window->ListView(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(listSearch->isVisible());
  EXPECT_TRUE(listSearch->hasFocus());
}

// The View menu as the user opens it from the menu bar on each kind of tab: its entries, and one
// of them doing what it says.
TEST_F(WorkspaceMenus, TheViewMenuOpensWithTheEntriesOfTheActiveTab)
{
  LoadViewLibraries();
  // The start page lists what the hidden main form knows.
  TVexmoreMainForm mainForm;
  TChartsWorkspaceDesignForm* window = NewWindow();
  ASSERT_NO_FATAL_FAILURE(ShowActive(window));
  QMenuBar* bar = window->MainMenuBar();
  QMenu* view = Menu(window, u"ViewMenu"_s);
  // Clicks View on the menu bar and reads the menu that opens.
  const auto openView = [bar, view]() -> QStringList {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(view->menuAction()).center());
    if (!WaitUntil([view] { return view->isVisible(); }))
      return {u"(the menu did not open)"_s};
    const QStringList entries = Entries(view);
    return entries;
  };
  const auto closeView = [view] {
    view->close();
    QCoreApplication::processEvents();
  };

  // The start page: its panes, its views and its sort; the navigation pane entry hides the pane.
  auto* startPage = window->findChild<TStartupScreenFrame*>();
  ASSERT_TRUE(startPage);
  EXPECT_EQ(openView(), (QStringList{u"Show Navigation Pane"_s, u"Show Information Pane"_s, u"-"_s, u"Detail"_s,
                                     u"Icon"_s, u"-"_s, u"Sort"_s}));
  const bool navigation = startPage->getShowViewTarget();
  QAction* showNavigation = MenuItem(*view, u"Show Navigation Pane"_s);
  ASSERT_TRUE(showNavigation);
  EXPECT_EQ(showNavigation->isChecked(), navigation);
  closeView();
  showNavigation->trigger();
  EXPECT_EQ(startPage->getShowViewTarget(), !navigation);
  showNavigation->trigger();

  OpenAndWait(window, SamplePath());
  EXPECT_EQ(openView(), (QStringList{u"Show Properties"_s, u"-"_s, u"Detail"_s, u"Icon"_s, u"-"_s, u"Sort"_s}));
  closeView();

  const TDeverirHandle service = window->CSFormHandle();
  window->OpenChartObject(CCDeverir->chartsWorkspaceFormObtainChart(service, 0));
  auto* chartTab = window->findChild<TChartsChartDesignForm*>();
  ASSERT_TRUE(chartTab);
  // The chart tab offers Refresh Data and Present once each, in its status bar and properties pane,
  // not again in a strip above the chart.
  QWidget* strip = chartTab->findChild<QWidget*>(u"plHeaderView"_s);
  ASSERT_TRUE(strip);
  ASSERT_TRUE(WaitUntil([strip] { return strip->isHidden(); }));
  EXPECT_EQ(openView(), (QStringList{u"Refresh Data"_s, u"Present"_s}));
  closeView();

  window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0));
  auto* designer = window->findChild<TChartsDashboardDesignForm*>();
  ASSERT_TRUE(designer);
  // The panes' entries wait for the designer's preparation.
  ASSERT_TRUE(ServeMainThreadUntil([designer] { return !designer->IsPreparing(); }));
  EXPECT_EQ(openView(), (QStringList{u"Show Pages"_s, u"Show Properties"_s, u"-"_s, u"Refresh Data"_s, u"Present"_s}));
  QAction* showPages = MenuItem(*view, u"Show Pages"_s);
  ASSERT_TRUE(showPages);
  EXPECT_TRUE(showPages->isChecked());
  closeView();
  QWidget* pages = designer->findChild<QWidget*>(u"plLeft"_s);
  ASSERT_TRUE(pages);
  ASSERT_TRUE(pages->isVisibleTo(designer));
  showPages->trigger();
  EXPECT_FALSE(pages->isVisibleTo(designer));
  showPages->trigger();
  EXPECT_TRUE(pages->isVisibleTo(designer));
  // Focus Mode is among the tab's View entries with its key, kept hidden (F11 on the tab is what
  // enters focus mode) and unchecked while the tab is in the window.
  openView();
  QAction* focus = MenuItem(*view, u"Focus Mode"_s);
  closeView();
  ASSERT_TRUE(focus);
  EXPECT_FALSE(focus->isVisible());
  EXPECT_EQ(focus->shortcut(), QKeySequence(Qt::Key_F11));
  EXPECT_FALSE(focus->isChecked());

  window->OpenDataSourceObject(CCDeverir->chartsWorkspaceFormObtainDataSource(service, 0, false));
  QStringList entries = openView();
  closeView();
  ASSERT_EQ(entries.size(), 7) << entries.join(u", "_s).toStdString();
  entries.last().remove(u'[').remove(u']');
  EXPECT_EQ(entries, (QStringList{u"Show Properties"_s, u"-"_s, u"Filter"_s, u"Sort"_s, u"Projection"_s, u"-"_s,
                                  u"Refresh Data"_s}));
}

// On a dashboard page the Delete key, or the page menu's "Delete Selected", takes the selected chart
// off the page and Ctrl+Z puts it back; the chart list's tick follows each.
TEST_F(WorkspaceMenus, DeleteAndCtrlZOnADashboardPageAndTheChartListFollows)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(window, designer));
  designer->AddChartButton()->click();
  const auto tick = [designer] {
    const QModelIndex found = ChartListRow(designer->ChartList(), u"Amount by Region"_s);
    return found.isValid() ? found.data(Qt::CheckStateRole).value<Qt::CheckState>() : Qt::PartiallyChecked;
  };
  ASSERT_EQ(tick(), Qt::Checked);

  TVFView* view = designer->VFView();
  const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(designer->DVDashboardHandle(), 0);
  const size_t before = Engine::DVPageState(page)->Objects.size();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {300, 200}));
  ASSERT_EQ(LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page), 1);
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(Engine::DVPageState(page)->Objects.size(), before - 1);
  EXPECT_TRUE(WaitUntil([&tick] { return tick() == Qt::Unchecked; }));

  ASSERT_TRUE(WaitUntil([window] { return window->Action(TWindowAction::acUndo)->isEnabled(); }));
  ASSERT_TRUE(WaitUntil([window] { return !IsCriticalThreadOpen(window); }));
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(WaitUntil([page, before] { return Engine::DVPageState(page)->Objects.size() == before; }));
  EXPECT_TRUE(WaitUntil([&tick] { return tick() == Qt::Checked; }));

  // The same chart taken off through the menu the right button opens over it.
  const QPoint chart = ViewPoint(view, page, {300, 200});
  QTest::mousePress(view->viewport(), Qt::RightButton, {}, chart);
  QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, chart);
  QMenu* menu = designer->PopupMenuObject;
  ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); }));
  QAction* remove = MenuItem(*menu, u"Delete Selected"_s);
  ASSERT_TRUE(remove && remove->isEnabled());
  remove->trigger();
  menu->close();
  EXPECT_EQ(Engine::DVPageState(page)->Objects.size(), before - 1);
  EXPECT_TRUE(WaitUntil([&tick] { return tick() == Qt::Unchecked; })) << "the tick stays after Delete Selected";
}

// F5 right after Delete and Ctrl+Z on a dashboard page still presents, every key pressed where the
// user's keys go; the presentation covers the tab's screen, also once the window system drops its
// full-screen state.
TEST_F(WorkspaceMenus, F5AfterDeleteAndCtrlZOnADashboardPagePresentsOverTheWholeScreen)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(window, designer));
  TVFView* view = designer->VFView();
  const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(designer->DVDashboardHandle(), 0);
  const size_t before = Engine::DVPageState(page)->Objects.size();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ViewPoint(view, page, {300, 200}));
  ASSERT_EQ(LibDV::dv_getNumberOfSelectedDashboardObjectForDiagram(page), 1);
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Delete);
  ASSERT_EQ(Engine::DVPageState(page)->Objects.size(), before - 1);
  ASSERT_TRUE(WaitUntil([window] { return window->Action(TWindowAction::acUndo)->isEnabled(); }));
  ASSERT_TRUE(WaitUntil([window] { return !IsCriticalThreadOpen(window); }));
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([page, before] { return Engine::DVPageState(page)->Objects.size() == before; }));
  // The tab takes input again once the undo has ended.
  ASSERT_TRUE(WaitUntil([window, designer] { return !IsCriticalThreadOpen(window) && designer->isEnabled(); }));

  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_F5);
  TChartsDashboardPresentForm* present = ChartsDashboardPresentForm;
  ASSERT_TRUE(present) << "F5 after Ctrl+Z showed no presentation";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(present));
  const QRect screen = designer->screen()->geometry();
  EXPECT_EQ(present->geometry(), screen);
  EXPECT_EQ(present->normalGeometry(), screen);
  QTest::keyClick(present, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(ChartsDashboardPresentForm, nullptr);
  EXPECT_TRUE(WaitUntil([] { return Engine::PresentationCopies() == 0; }));
}

// Every page's thumbnail follows its charts' data, not only the page shown: the second page's
// thumbnail draws its donut's coloured rings where the page holds the chart, and once the orders
// are gone and the data refreshed it shows the chart without them.
TEST_F(WorkspaceMenus, EveryPageThumbnailShowsItsChartsAsTheirDataArrives)
{
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(folder, u"Thumbnails.qbi"_s, {}, true);
  LoadViewLibraries();
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, path);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(window->CSFormHandle(), 0));
  auto* designer = window->findChild<TChartsDashboardDesignForm*>();
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([designer] { return designer->PageList()->count() == 2; }));
  QWidget* holder = designer->PageList()->itemWidget(designer->PageList()->item(1));
  auto* thumbnail = holder ? holder->findChild<TPageContainer*>() : nullptr;
  ASSERT_TRUE(thumbnail);
  ASSERT_TRUE(WaitUntil([thumbnail] {
    auto* view = thumbnail->findChild<TVFView*>();
    return view && view->isVisible();
  }));
  TVFView* view = thumbnail->findChild<TVFView*>();

  // The page's first item is the donut "Orders by Segment"; its rings are the only strongly
  // coloured pixels there (texts, axes and the page are grey).
  const TDeverirHandle page = LibDV::dv_obtainPageDiagramAtIndex(designer->DVDashboardHandle(), 1);
  const auto pageState = Engine::DVPageState(page);
  ASSERT_TRUE(pageState && !pageState->Objects.empty());
  const QRect onPage = pageState->Objects.front().Rect;
  const QRect chart(ViewPoint(view, page, onPage.topLeft()), ViewPoint(view, page, onPage.bottomRight()));
  ASSERT_GT(chart.width() * chart.height(), 100) << "the thumbnail is too small to see the chart";
  // Read from the screen, as the window last drew it: a thumbnail that was not drawn again keeps
  // its old picture there.
  const auto colouredShare = [view, chart] {
    const QPoint inWindow = view->mapTo(view->window(), chart.topLeft());
    const QImage picture = view->screen()
                             ->grabWindow(view->window()->winId(), inWindow.x(), inWindow.y(), chart.width(),
                                          chart.height())
                             .toImage();
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        coloured += picture.pixelColor(x, y).hsvSaturation() > 100 ? 1 : 0;
    return double(coloured) / std::max(1, picture.width() * picture.height());
  };
  EXPECT_TRUE(WaitUntil([&colouredShare] { return colouredShare() > 0.05; }))
    << "the second page's thumbnail shows no chart: " << colouredShare() << " of its area is coloured";
  ASSERT_TRUE(WaitUntil([designer] { return designer->DesignControlsEnabled(); }));

  {
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"thumbnail-orders"_s);
    database.setDatabaseName(folder.filePath(u"Sales.sqlite"_s));
    ASSERT_TRUE(database.open());
    QSqlQuery emptied(database);
    ASSERT_TRUE(emptied.exec(u"DELETE FROM orders"_s)) << emptied.lastError().text().toStdString();
  }
  QSqlDatabase::removeDatabase(u"thumbnail-orders"_s);
  designer->RefreshData();
  EXPECT_TRUE(WaitUntil([&colouredShare] { return colouredShare() < 0.005; }))
    << "the second page's thumbnail still shows the orders: " << colouredShare() << " of its area is coloured";
}

TEST_F(WorkspaceMenus, TheSortSubmenuListsTheColumnsOfTheKindsShown)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  window->findChild<QToolButton*>(u"FWorkspaceShowChartButton"_s)->click();
  window->ActionMainMenuBarEnterMenuLoop();
  QMenu* sort = Submenu(Menu(window, u"ViewMenu"_s), u"Sort"_s);
  ASSERT_TRUE(sort);
  // Sorting off: the orders carry no action and are unchecked.
  EXPECT_EQ(Entries(sort), (QStringList{u"Name"_s, u"Chart Type"_s, u"Used By"_s, u"Created Date"_s, u"Modified Date"_s,
                                        u"Remarks"_s, u"-"_s, u"[Ascending]"_s, u"[Descending]"_s}));
  window->ColumnClicked(lcName);
  window->ActionMainMenuBarEnterMenuLoop();
  sort = Submenu(Menu(window, u"ViewMenu"_s), u"Sort"_s);
  QStringList checked;
  for (QAction* action : sort->actions())
    if (action->isChecked())
      checked << action->text();
  EXPECT_EQ(checked, (QStringList{u"Name"_s, u"Ascending"_s}));
}

TEST_F(WorkspaceMenus, TheListMenuAndPasteFollowTheSelection)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  struct TCase {
    QStringList Selected;
    QStringList Entries;
  };
  const QList<TCase> cases = {
    {{u"Monthly Amount"_s}, {u"Design Chart"_s, u"-"_s, u"Clear All Passwords"_s}},
    {{u"Sales Overview"_s}, {u"Design Dashboard"_s, u"-"_s, u"Clear All Passwords"_s}},
    {{u"Monthly Amount"_s, u"Sales Overview"_s}, {}},
    {{}, {}},
  };
  for (const TCase& item : cases) {
    SelectRows(window, item.Selected);
    window->PopupMainPopup();
    EXPECT_EQ(Entries(window->PopupMainMenu()), item.Entries) << item.Selected.join(u", "_s).toStdString();
  }

  // Paste is offered once something was copied; copying nothing keeps the earlier copy.
  window->ActionMainMenuBarEnterMenuLoop();
  EXPECT_FALSE(window->Action(TWindowAction::acPaste)->isEnabled());
  SelectRows(window, {u"Monthly Amount"_s, u"Amount by Region"_s});
  window->Action(TWindowAction::acCopy)->trigger();
  const QList<TDeverirHandle> copied = window->CopiedObjects();
  EXPECT_EQ(copied.size(), 2);
  SelectRows(window, {});
  window->Action(TWindowAction::acCopy)->trigger();
  EXPECT_EQ(window->CopiedObjects(), copied);
  window->ActionMainMenuBarEnterMenuLoop();
  EXPECT_TRUE(window->Action(TWindowAction::acPaste)->isEnabled());

  // Each paste duplicates the same two charts.
  const int before = window->ObjectListModel()->rowCount();
  window->Action(TWindowAction::acPaste)->trigger();
  ASSERT_TRUE(WaitUntil([window, before] { return window->ObjectListModel()->rowCount() == before + 2; }));
  window->Action(TWindowAction::acPaste)->trigger();
  ASSERT_TRUE(WaitUntil([window, before] { return window->ObjectListModel()->rowCount() == before + 4; }));
}

// "Clear All Passwords" on a chart of the list says, once confirmed, whose connections it cleared.
TEST_F(WorkspaceMenus, ClearAllPasswordsOfAChartSaysWhichConnectionsWereCleared)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  SelectRows(window, {u"Monthly Amount"_s});
  window->PopupMainPopup();
  QAction* clear = MenuItem(*window->PopupMainMenu(), u"Clear All Passwords"_s);
  ASSERT_TRUE(clear);
  FBoxes.clear();
  OnModalDialog<QDialog>([](QDialog& confirm) { confirm.accept(); });
  clear->trigger();
  ASSERT_TRUE(WaitUntil([this] { return !FBoxes.isEmpty(); }));
  EXPECT_EQ(FBoxes.first(), u"The cached passwords of the connections that \"Monthly Amount\" reads were cleared. "
                            u"The next read of its data asks for them again."_s);
}

// A right click on the detail view and on the icon view opens the list's menu for the selection.
TEST_F(WorkspaceMenus, ARightClickOnEitherViewOpensTheListMenu)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  const QList<std::pair<bool, QAbstractItemView*>> views = {{false, window->ListView()},
                                                            {true, window->findChild<QListView*>(u"FGridView"_s)}};
  for (const auto& [grid, view] : views) {
    if (grid)
      window->ShowGridView(false);
    else
      window->ShowListView(false);
    SelectRows(window, {u"Monthly Amount"_s});
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    QMenu* menu = window->PopupMainMenu();
    ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); })) << (grid ? "icon view" : "detail view");
    EXPECT_EQ(Entries(menu), (QStringList{u"Design Chart"_s, u"-"_s, u"Clear All Passwords"_s}));
    menu->close();
  }
}

// A click on an icon, with either button, selects its object as a click on a detail row does: the
// list's menu then offers the object's entries.
TEST_F(WorkspaceMenus, AClickOnAnIconSelectsItsObjectForTheListMenu)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  window->resize(1200, 800);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  window->ShowGridView(false);
  auto* icons = window->findChild<QListView*>(u"FGridView"_s);
  ASSERT_TRUE(icons);
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    SCOPED_TRACE(button == Qt::LeftButton ? "left button" : "right button");
    icons->clearSelection();
    const QModelIndex chart = window->ObjectListModel()->index(RowOf(window, u"Monthly Amount"_s), 0);
    const QPoint at = icons->visualRect(chart).center();
    QTest::mouseClick(icons->viewport(), button, {}, at);
    const QModelIndexList rows = window->ListView()->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().data().toString(), u"Monthly Amount"_s);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, icons->viewport()->mapToGlobal(at));
    QApplication::sendEvent(icons->viewport(), &event);
    QMenu* menu = window->PopupMainMenu();
    ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); }));
    EXPECT_EQ(Entries(menu), (QStringList{u"Design Chart"_s, u"-"_s, u"Clear All Passwords"_s}));
    menu->close();
  }
}

TEST_F(WorkspaceMenus, TheWindowMenuListsTheOpenWorkspaces)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  QMenu* menu = Menu(window, u"WindowMenu"_s);
  window->ActionMainMenuBarEnterMenuLoop();
  // No window to list (this one shows its start page): no separator either.
  EXPECT_EQ(Entries(menu), QStringList{u"Next Window"_s});
  OpenAndWait(window, SamplePath());
  window->ActionMainMenuBarEnterMenuLoop();
  EXPECT_EQ(Entries(menu),
            (QStringList{u"Deverir Dravent"_s, u"-"_s, window->windowTitle(), u"-"_s, u"Next Window"_s}));
}

// "Deverir Dravent" in the Window menu of a window showing a workspace brings a window that shows
// its start page to the front and opens none; with no such window it opens one on its start page.
TEST_F(WorkspaceMenus, TheWindowMenusStartPageEntryBringsAStartPageWindowForwardOrOpensOne)
{
  TChartsWorkspaceDesignForm* start = NewWindow();
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  ASSERT_NO_FATAL_FAILURE(Activate(window));
  const auto choose = [window] {
    window->ActionMainMenuBarEnterMenuLoop();
    for (QAction* entry : Menu(window, u"WindowMenu"_s)->actions())
      if (entry->text() == u"Deverir Dravent"_s) {
        entry->trigger();
        return true;
      }
    return false;
  };

  ASSERT_TRUE(choose());
  EXPECT_TRUE(WaitUntil([start] { return start->isActiveWindow(); }));
  EXPECT_EQ(WorkspaceWindows().size(), 2);

  QTemporaryDir folder;
  OpenAndWait(start, WriteSampleCopy(folder, u"Other.qbi"_s, nullptr, true));
  ASSERT_NO_FATAL_FAILURE(Activate(window));
  ASSERT_TRUE(choose());
  const QList<TChartsWorkspaceDesignForm*> now = WorkspaceWindows();
  ASSERT_EQ(now.size(), 3);
  for (TChartsWorkspaceDesignForm* other : now)
    if (other != start && other != window)
      EXPECT_TRUE(other->IsStartPageShown());
}

// F11 on a dashboard tab, with a chart and a data source open beside it: only the dashboard's tab
// leaves for a window of its own that fills the monitor and shows the dashboard; the other tabs
// keep their places and labels, and the Window menu lists each form once, the designer inside
// the tab not again. F11 again puts the tab back where it was, labelled, and closes the window.
TEST_F(WorkspaceMenus, F11OnADashboardTabTakesOnlyThatTabIntoFocusModeAndBack)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  ASSERT_NO_FATAL_FAILURE(ShowActive(window));
  const TDeverirHandle service = window->CSFormHandle();
  window->OpenDashboardObject(CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0));
  window->OpenChartObject(CCDeverir->chartsWorkspaceFormObtainChart(service, 0));
  window->OpenDataSourceObject(CCDeverir->chartsWorkspaceFormObtainDataSource(service, 0, false));
  TDeverirRkSmartTabs* strip = window->Tabs();
  const auto labels = [strip] {
    QStringList names;
    for (int index = 0; index < strip->Count(); ++index)
      names.append(strip->GetTabName(index));
    return names;
  };
  const QStringList before = labels();
  ASSERT_EQ(before.size(), 4) << before.join(u", "_s).toStdString();
  ASSERT_FALSE(before.contains(QString()));
  auto* designer = window->findChild<TChartsDashboardDesignForm*>();
  ASSERT_TRUE(designer);
  auto* tab = qobject_cast<TChartsDesignTabForm*>(strip->Model().TabObject(1));
  ASSERT_TRUE(tab && tab->isAncestorOf(designer));
  strip->SetActiveTab(1);
  // The forms that the Window menu names, as the menu bar opens it.
  QMenu* windows = Menu(window, u"WindowMenu"_s);
  const auto listed = [window, windows] {
    window->ActionMainMenuBarEnterMenuLoop();
    QList<uint32_t> forms;
    for (QAction* entry : windows->actions())
      if (entry->data().isValid())
        forms.append(entry->data().toUInt());
    std::sort(forms.begin(), forms.end());
    return forms;
  };
  const auto ids = [](std::initializer_list<const TWindowBaseForm*> forms) {
    QList<uint32_t> list;
    for (const TWindowBaseForm* form : forms)
      list.append(form->FormID());
    std::sort(list.begin(), list.end());
    return list;
  };
  // F11 where the user presses it: on the control that has the focus inside the dashboard.
  const auto pressF11 = [designer] {
    designer->setFocus();
    QWidget* focused = designer->focusWidget() ? designer->focusWidget() : designer;
    QTest::keyClick(focused, Qt::Key_F11);
  };
  const auto stepDone = [tab] { return !tab->FocusModeInfo().focusModeHandling; };

  pressF11();
  ASSERT_TRUE(WaitUntil([&] { return designer->IsFocusMode() && stepDone(); }));
  QPointer<QWidget> focusWindow = tab->window();
  ASSERT_NE(focusWindow.data(), window);
  EXPECT_TRUE(focusWindow->isFullScreen());
  EXPECT_TRUE(designer->isVisible());
  EXPECT_EQ(designer->window(), focusWindow.data());
  EXPECT_EQ(labels(), (QStringList{before[0], before[2], before[3]}));
  EXPECT_EQ(listed(), ids({window, qobject_cast<TWindowBaseForm*>(focusWindow.data()), tab}));
  // What the monitor shows is the dashboard, not an empty grey window.
  const QImage shown = focusWindow->grab().toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < shown.height(); y += 7)
    for (int x = 0; x < shown.width(); x += 7)
      colours.insert(shown.pixel(x, y));
  EXPECT_GT(colours.size(), 4);

  pressF11();
  ASSERT_TRUE(WaitUntil([&] { return !designer->IsFocusMode() && stepDone(); }));
  EXPECT_EQ(labels(), before);
  EXPECT_EQ(strip->ActiveTab(), 1);
  EXPECT_EQ(strip->Model().TabObject(1), tab);
  EXPECT_EQ(designer->window(), window);
  EXPECT_TRUE(designer->isVisible());
  EXPECT_TRUE(WaitUntil([&focusWindow] { return focusWindow.isNull() || !focusWindow->isVisible(); }));
  EXPECT_EQ(listed(), ids({window}));
}

TEST_F(WorkspaceMenus, CtrlTabTurnsToTheNextDashboardAndWraps)
{
  LoadViewLibraries();
  QTemporaryDir folder;
  const QString path =
    WriteSampleCopy(folder, u"Two.qbi"_s, AppendCopyOfFirst(u"dashboards"_s, u"Second Overview"_s), true);
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, path);
  QList<TDeverirHandle> dashboards;
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(window->CSFormHandle()); ++i)
    dashboards.append(CCDeverir->chartsWorkspaceFormObtainDashboard(window->CSFormHandle(), i));
  ASSERT_EQ(dashboards.size(), 2);
  window->show();
  window->activateWindow();

  const auto activeObject = [window]() -> TDeverirHandle {
    auto* tab = qobject_cast<TChartsDesignTabForm*>(window->Tabs()->Model().TabObject(window->Tabs()->ActiveTab()));
    return tab ? tab->ObjectHandle() : 0;
  };
  // On the object list the keys turn nothing.
  QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(window->Tabs()->ActiveTab(), 0);

  window->OpenDashboardObject(dashboards[0]);
  ASSERT_EQ(activeObject(), dashboards[0]);
  QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(activeObject(), dashboards[1]);
  EXPECT_EQ(window->Tabs()->Count(), 3);
  QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(activeObject(), dashboards[0]);
  QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(activeObject(), dashboards[1]);
  EXPECT_EQ(window->Tabs()->Count(), 3);
}

} // namespace

// File > Exit while the window awaits a worker (reading or refreshing data): the window stays and
// says why in a box that offers to take the close back. Taken back, the window stays once the work
// ends; asked again and left to wait, the window closes as soon as the work ends. A second Exit
// while the box waits brings no second box.
TEST_F(WorkspaceMenus, ExitWhileTheWindowsWorkRunsSaysWhyAndClosesOnceTheWorkEnds)
{
  QPointer<TChartsWorkspaceDesignForm> window = NewWindow();
  ASSERT_NO_FATAL_FAILURE(OpenAndWait(window, SamplePath()));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  // A worker the window must await, running until the test lets it end (at the latest when the
  // test ends, also on a failed check).
  std::counting_semaphore<2> release{0};
  int running = 0;
  const auto startWork = [&] {
    ++running;
    BeginCriticalThreadOpen(window);
    DeverirThreadCenter->StartThread([&release, owner = window.data()] {
      release.acquire();
      EndCriticalThreadOpen(owner);
    });
  };
  const auto endWork = [&] {
    --running;
    release.release();
  };
  const auto endAll = qScopeGuard([&] {
    while (running > 0)
      endWork();
    WaitUntil([&] { return !window || !IsCriticalThreadOpen(window); });
  });
  const auto exit = [&] {
    window->ActionMainMenuBarEnterMenuLoop();
    QAction* entry = MenuItem(*Menu(window, u"FileMenu"_s), u"Exit"_s);
    ASSERT_TRUE(entry);
    entry->trigger();
  };
  const auto waitBoxes = [&] {
    QList<TWDialogForm*> shown;
    for (TWDialogForm* box : window->findChildren<TWDialogForm*>(u"CloseWaitBox"_s))
      if (box->isVisible())
        shown << box;
    return shown;
  };

  startWork();
  exit();
  ASSERT_TRUE(WaitUntil([&] { return waitBoxes().size() == 1; }));
  EXPECT_TRUE(window->isVisible());
  TWDialogForm* box = waitBoxes().first();
  EXPECT_EQ(box->laMessage->text(), u"The workspace cannot close while it is still reading or refreshing its data. "
                                    u"It closes as soon as that work ends."_s);
  EXPECT_EQ(box->btOK->text(), u"Don't Close"_s);
  for (const QPushButton* other : {box->btYes, box->btNo, box->btCancel})
    EXPECT_FALSE(other->isVisible());
  ExpectContrastInShots(box, u"close-wait-box"_s, [box] { return MessageBoxPlaces(*box); });
  QTest::mouseClick(box->btOK, Qt::LeftButton);
  EXPECT_TRUE(WaitUntil([&] { return waitBoxes().isEmpty(); }));
  endWork();
  ASSERT_TRUE(WaitUntil([&] { return !IsCriticalThreadOpen(window); }));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window && window->isVisible()) << "the close was taken back";
  EXPECT_FALSE(window->IsStartPageShown());

  startWork();
  exit();
  exit();
  ASSERT_TRUE(WaitUntil([&] { return !waitBoxes().isEmpty(); }));
  EXPECT_EQ(waitBoxes().size(), 1);
  EXPECT_TRUE(window->isVisible());
  endWork();
  EXPECT_TRUE(WaitUntil([&] { return !window || !window->isVisible(); }));
}

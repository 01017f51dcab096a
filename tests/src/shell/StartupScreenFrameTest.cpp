// The start page as a workspace window hosts it: the recent workspaces in the stand-in's order,
// opening one (the request reaches the workspace windows), "Open" + "..." through the file
// chooser, the intro while nothing is listed, the search, the saved settings, a recent file in a
// group of the files on this computer, and how it looks in both themes.
#include "shell/StartupScreenFrame.h"

#include "core/CustomDropSource.h"
#include "core/DeverirOptions.h"
#include "core/MessageBoxes.h"
#include "model/CMBase.h"
#include "model/CMCloud.h"
#include "model/CMContext.h"
#include "model/CMVirtualGroup.h"
#include "engine/CCDeverir.h"
#include "store/EngineContext.h"
#include "platform/DeverirRegistry.h"
#include "forms/FormPlacement.h"
#include "shell/StartupScreenHost.h"
#include "theme/ThemePalette.h"
#include "shell/VexmoreMainForm.h"
#include "theme/CardGridView.h"
#include "theme/ThemedListView.h"
#include "cloud/DeverirSyncActivityLog.h"
#include "theme/ThemeStyle.h"

#include "src/shell/ShellFixture.h"
#include "support/ContrastShots.h"
#include "support/UserInput.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QImage>
#include <QFileInfo>
#include <QDir>

#include <algorithm>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVariant>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>

using namespace Qt::StringLiterals;

namespace {

class StartupScreen : public ShellFixture {
protected:
  void TearDown() override
  {
    DeverirOptions.DeverirTheme = themeWindows;
    ApplyLightStyle(false);
    ShellFixture::TearDown();
  }

  std::unique_ptr<TStartupScreenFrame> MakePage(TVexmoreMainForm& mainForm)
  {
    auto page = std::make_unique<TStartupScreenFrame>();
    page->resize(1100, 620);
    TStartupScreenHost host;
    host.ChooseWorkspaceFile = [this](QWidget*) { return FChosenFile; };
    SetupStartupScreenForCharts(page.get(), &mainForm, host);
    return page;
  }

  // The page in its list view.
  std::unique_ptr<TStartupScreenFrame> MakeListPage(TVexmoreMainForm& mainForm)
  {
    auto page = MakePage(mainForm);
    page->showListView();
    return page;
  }
  // A workspace file of that name, opened once so that the recent list holds it.
  QString RecentWorkspaceFile(const QString& name)
  {
    const QString path = WorkspaceFile(name);
    OpenInOrder({path});
    return path;
  }

  static QStringList Names(const TStartupScreenFrame& page)
  {
    QStringList names;
    if (page.ObjectList())
      for (TCMBase* object : *page.ObjectList())
        names.append(object->FDisplayName_Cache);
    return names;
  }

  QString FChosenFile;
};

TEST_F(StartupScreen, ListsTheRecentWorkspacesInTheStandInsOrderAndOpensOneOnActivation)
{
  const QString sales = WorkspaceFile(u"Sales.qbi"_s), stock = WorkspaceFile(u"Stock.qcharts"_s);
  OpenInOrder({WorkspaceFile(u"Budget.qbi"_s), sales, stock});
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);

  EXPECT_EQ(page->NavigationCaptions(), (QStringList{u"Open..."_s, QString(), u"Recents"_s}));
  EXPECT_EQ(page->CurrentViewBase(), nullptr);
  EXPECT_EQ(page->PathNames(), QStringList{u"Recents"_s});
  EXPECT_FALSE(page->IsIntroShown());
  EXPECT_EQ(Names(*page), (QStringList{u"Stock"_s, u"Sales"_s, u"Budget"_s}));
  EXPECT_EQ(page->StatusText(), u"3 BI Workspaces"_s);

  page->SelectRow(1);
  EXPECT_EQ(page->StatusText(), u"1 item selected"_s);
  page->OpenSelectedObject();
  const QList<TWorkspaceRequest> requests = TakeRecordedWorkspaceRequests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests.first().Path, sales);
  EXPECT_EQ(requests.first().Workspace, page->ObjectList()->at(1)->CCHandle());

  // A cloud workspace opens as its object, even with the path of its local copy.
  page->ObjectList()->at(1)->FIsCloudObject_Cache = true;
  page->OpenSelectedObject();
  EXPECT_EQ(TakeRecordedWorkspaceRequests(),
            (QList<TWorkspaceRequest>{{QString(), page->ObjectList()->at(1)->CCHandle(), 0}}));
}

// A double click on a workspace's card in the grid, or on its row in the list, opens that
// workspace, with the mouse as the window system delivers a double click.
TEST_F(StartupScreen, ADoubleClickOnACardOrARowOpensItsWorkspace)
{
  const QString sales = WorkspaceFile(u"Sales.qbi"_s);
  OpenInOrder({sales, WorkspaceFile(u"Budget.qbi"_s)});
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  page->show();
  for (const bool grid : {true, false}) {
    SCOPED_TRACE(grid ? "grid" : "list");
    grid ? page->showGridView() : page->showListView();
    auto* view = qobject_cast<QAbstractItemView*>(page->VisibleListControl());
    ASSERT_TRUE(view);
    ASSERT_EQ(Names(*page), (QStringList{u"Budget"_s, u"Sales"_s}));
    view->clearSelection();
    DoubleClickAt(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
    const QList<TWorkspaceRequest> requests = TakeRecordedWorkspaceRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().Path, sales);
  }
}

// The recent list gives each workspace its path, its created and modified times and its two users
// (empty for a file of this machine), in columns of the widths asked for at 96 pixels per inch;
// a row's tip says where the file is and when it changed.
TEST_F(StartupScreen, TheRecentListShowsEachWorkspacesTimesAndItsTipSaysWhereItIsAndWhenItChanged)
{
  const QString sales = RecentWorkspaceFile(u"Sales.qbi"_s);
  TVexmoreMainForm mainForm;
  auto page = MakeListPage(mainForm);
  auto* list = qobject_cast<QAbstractItemView*>(page->VisibleListControl());
  ASSERT_NE(list, nullptr);
  const QAbstractItemModel* model = list->model();
  QStringList headers;
  for (int column = 0; column < model->columnCount(); ++column)
    headers.append(model->headerData(column, Qt::Horizontal).toString());
  EXPECT_EQ(headers, (QStringList{u"Name"_s, u"Path"_s, u"Created Date"_s, u"Modified Date"_s, u"Created User"_s,
                                  u"Modified User"_s}));
  QList<int> widths;
  for (const TListColumn& column : page->getCurrentObjectListColumns())
    widths.append(column.Width);
  const int wide = ScaleValue(page.get(), 130);
  EXPECT_EQ(widths, (QList<int>{ScaleValue(page.get(), 200), ScaleValue(page.get(), 250), wide, wide, wide, wide}));

  ASSERT_EQ(model->rowCount(), 1);
  const auto cell = [model](int column) { return model->index(0, column).data().toString(); };
  EXPECT_EQ(cell(0), u"Sales"_s);
  EXPECT_EQ(cell(1), sales);
  const QRegularExpression time(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"_s);
  EXPECT_TRUE(time.match(cell(2)).hasMatch()) << "[" << cell(2).toStdString() << "]";
  EXPECT_TRUE(time.match(cell(3)).hasMatch()) << cell(3).toStdString();
  EXPECT_EQ(cell(4), QString());
  EXPECT_EQ(cell(5), QString());
  EXPECT_EQ(model->index(0, 0).data(Qt::ToolTipRole).toString(),
            u"Sales\r\nPath: "_s + sales + u"\r\nLast Modified: "_s + cell(3));
}

TEST_F(StartupScreen, TheCountOfWorkspacesReadsInTheSingularForOne)
{
  const std::pair<const char16_t*, const char16_t*> cases[] = {{u"Sales.qbi", u"1 BI Workspace"},
                                                               {u"Stock.qbi", u"2 BI Workspaces"}};
  for (const auto& [file, shown] : cases) {
    OpenInOrder({WorkspaceFile(QString::fromUtf16(file))});
    TVexmoreMainForm mainForm;
    EXPECT_EQ(MakePage(mainForm)->StatusText(), QString::fromUtf16(shown));
  }
}

TEST_F(StartupScreen, OpensAWorkspaceFileThatTheUserPicks)
{
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  EXPECT_TRUE(page->IsIntroShown());
  EXPECT_EQ(WorkspaceFileFilter(), u"BI Workspace Files (*.qbi *.qcharts)"_s);

  // Cancelling the chooser asks for nothing; a picked file is opened.
  FChosenFile.clear();
  auto* pinned = page->findChildren<QListWidget*>().value(1);
  ASSERT_NE(pinned, nullptr);
  emit pinned->itemClicked(pinned->item(0));
  EXPECT_TRUE(TakeRecordedWorkspaceRequests().isEmpty());
  FChosenFile = u"/data/Quarter.qbi"_s;
  emit pinned->itemClicked(pinned->item(0));
  EXPECT_EQ(TakeRecordedWorkspaceRequests(), (QList<TWorkspaceRequest>{{u"/data/Quarter.qbi"_s, 0, 0}}));
  EXPECT_EQ(page->CurrentViewBase(), nullptr);
}

TEST_F(StartupScreen, FiltersBySearchTextAndOffersTheRecentCommands)
{
  OpenInOrder({WorkspaceFile(u"Budget.qbi"_s), WorkspaceFile(u"Sales.qbi"_s), WorkspaceFile(u"sales 2.qbi"_s)});
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  page->ApplySearchText(u"SAL"_s);
  EXPECT_EQ(Names(*page), (QStringList{u"sales 2"_s, u"Sales"_s}));
  EXPECT_EQ(page->StatusText(), u"2 items found"_s);
  page->ApplySearchText(u"   "_s);
  EXPECT_EQ(Names(*page).size(), 3);

  page->SelectRow(-1);
  EXPECT_EQ(page->PopupMenuItems(), (QList<std::pair<QString, bool>>{{u"Clear All Recents"_s, true}}));
  page->SelectRow(0);
  page->SelectRow(1, true);
  EXPECT_EQ(page->PopupMenuItems(), (QList<std::pair<QString, bool>>{{u"Open Workspace"_s, true},
                                                                     {u"-"_s, true},
                                                                     {u"Open Containing Folder..."_s, false},
                                                                     {u"-"_s, true},
                                                                     {u"Clear All Recents"_s, true}}));
}

// A recent file that stands in a group of the workspace files on this computer is listed as any
// other recent file, and the recent list offers no group entries.
TEST_F(StartupScreen, ARecentFileInALocalGroupIsListedWithoutGroupEntries)
{
  OpenInOrder({WorkspaceFile(u"Budget.qbi"_s), WorkspaceFile(u"Sales.qbi"_s)});
  const TDeverirHandle group =
    CCDeverir->addVirtualGroup(Engine::ContextLocalProjectOf(CCDeverir->FCCHandle), VirtualGroupChartsWorkspace);
  ASSERT_NE(group, 0u);
  const QList<TDeverirHandle> recents = CCDeverir->obtainRecentChartsWorkspaces();
  ASSERT_EQ(recents.size(), 2);
  ASSERT_TRUE(CCDeverir->addObjectToVirtualGroup(QList<TDeverirHandle>{recents.first()}, group));
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  ASSERT_EQ(Names(*page), (QStringList{u"Sales"_s, u"Budget"_s}));
  EXPECT_EQ(page->ObjectList()->first()->FVirtualGroupHandle_Cache, group);
  page->SelectRow(0);
  EXPECT_EQ(page->PopupMenuItems(), (QList<std::pair<QString, bool>>{{u"Open Workspace"_s, true},
                                                                     {u"-"_s, true},
                                                                     {u"Open Containing Folder..."_s, true},
                                                                     {u"-"_s, true},
                                                                     {u"Clear All Recents"_s, true}}));
  page->SelectRow(-1);
  EXPECT_EQ(page->PopupMenuItems(), (QList<std::pair<QString, bool>>{{u"Clear All Recents"_s, true}}));
}

// On a desktop with no file manager, "Open Containing Folder" says so in a box naming the folder.
TEST_F(StartupScreen, OpenContainingFolderWithoutAFileManagerNamesTheFolder)
{
  const QString budget = RecentWorkspaceFile(u"Budget.qbi"_s);
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  QStringList boxes;
  SetMessagePresenter([&boxes](const QString& message, int) { boxes.append(message); });
  page->SelectRow(0);
  const bool ran = page->RunPopupMenuItem(u"Open Containing Folder..."_s);
  SetMessagePresenter({});
  ASSERT_TRUE(ran);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().contains(QDir::toNativeSeparators(QFileInfo(budget).absolutePath())))
    << boxes.first().toStdString();
  EXPECT_TRUE(boxes.first().contains(u"could not be opened"_s)) << boxes.first().toStdString();
}

TEST_F(StartupScreen, ClearingTheRecentsEmptiesTheListWhenTheStandInReportsIt)
{
  OpenInOrder({WorkspaceFile(u"Budget.qbi"_s)});
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  mainForm.registerObjectListChangeCallback(
    page.get(), [&](TCMBase* holder, TGroupName group) { page->ObjectListChanged(holder, group); });
  ASSERT_TRUE(page->RunPopupMenuItem(u"Clear All Recents"_s));
  FCenter.WaitThreadsTerminate();
  QApplication::processEvents();
  EXPECT_TRUE(CCDeverir->obtainRecentChartsWorkspaces().isEmpty());
  // Without the notification center here, the page learns of it from the main form's refresh.
  mainForm.OnRecentListFetched(&mainForm, u"OrvantaRecentListFetched"_s, 0, nullptr, nullptr);
  FCenter.WaitThreadsTerminate();
  mainForm.NotifyObjectListChanged(mainForm.CMContext(), gnCharts);
  EXPECT_TRUE(Names(*page).isEmpty());
  EXPECT_TRUE(page->IsIntroShown());
  while (QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
}

// The icon view follows a narrower list card by card: its current card stays on its workspace.
TEST_F(StartupScreen, TheIconViewRelaysANewListAndKeepsTheCurrentCardOnItsWorkspace)
{
  OpenInOrder({WorkspaceFile(u"Budget.qbi"_s), WorkspaceFile(u"Sales.qbi"_s), WorkspaceFile(u"Stock.qbi"_s)});
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  TCustomDrawGridView* grid = nullptr;
  for (TCustomDrawGridView* view : page->findChildren<TCustomDrawGridView*>())
    if (view->Model()->ItemCount() == 3)
      grid = view;
  ASSERT_NE(grid, nullptr);
  QAbstractItemModelTester tester(grid->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(grid->Model(), &QAbstractItemModel::modelReset);
  const QPersistentModelIndex budget = grid->Model()->index(2);
  ASSERT_EQ(budget.data().toString(), u"Budget"_s);

  page->ApplySearchText(u"BUD"_s);
  EXPECT_EQ(grid->Model()->ItemCount(), 1);
  EXPECT_EQ(budget.row(), 0);
  page->ApplySearchText(QString());
  EXPECT_EQ(grid->Model()->ItemCount(), 3);
  EXPECT_EQ(budget.data().toString(), u"Budget"_s);
  EXPECT_EQ(resets.size(), 0);
}

TEST_F(StartupScreen, KeepsItsSettingsUnderStartup)
{
  TVexmoreMainForm mainForm;
  {
    auto page = MakePage(mainForm);
    EXPECT_TRUE(page->getShowGridView());
    EXPECT_TRUE(page->getShowViewTarget());
    page->showListView();
    page->showInfoPane(false);
  }
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta\\Startup"_s, false));
  EXPECT_EQ(registry.ReadString(u"viewStyle"_s), u"list"_s);
  EXPECT_EQ(registry.ReadDword(u"showNavigationPane"_s), 1u);
  EXPECT_EQ(registry.ReadDword(u"showInformationPane"_s), 0u);
  registry.WriteDword(u"NavigationPaneWidth"_s, 300);
  registry.CloseKey();
  ASSERT_TRUE(registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta\\Startup\\Project"_s, true));
  registry.WriteString(u"SortColumn"_s, u"Role"_s);
  registry.WriteString(u"SortOrder"_s, u"Descending"_s);
  registry.CloseKey();

  auto page = MakePage(mainForm);
  EXPECT_TRUE(page->getShowListView());
  EXPECT_FALSE(page->getShowGridView());
  EXPECT_TRUE(page->getShowViewTarget());
  EXPECT_FALSE(page->getShowInfoPane());

  // A view style that differs only in letter case is no list style.
  ASSERT_TRUE(registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta\\Startup"_s, false));
  registry.WriteString(u"viewStyle"_s, u"List"_s);
  registry.CloseKey();
  EXPECT_TRUE(MakePage(mainForm)->getShowGridView());
}

// The recent list's column widths come back from "\Startup\Recent": the pixel width alone, or
// the milli-point width where both are kept.
TEST_F(StartupScreen, TheRecentListsColumnWidthsComeBackAndMilliPointsWin)
{
  const QString key = u"Software\\Ambervale\\DeverirOrvanta\\Startup\\Recent\\"_s;
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKey(key + u"ColumnWidth"_s, true));
  registry.WriteDword(u"Name"_s, 333);
  registry.WriteDword(u"Path"_s, 280);
  registry.CloseKey();
  ASSERT_TRUE(registry.OpenKey(key + u"ColumnWidthMilliPt"_s, true));
  registry.WriteDword(u"Path"_s, uint32_t(PixelToMilliPtByScale(410, 1.0f)));
  registry.CloseKey();

  OpenInOrder({WorkspaceFile(u"Sales.qbi"_s)});
  TVexmoreMainForm mainForm;
  auto page = MakeListPage(mainForm);
  QList<int> widths;
  for (const TListColumn& column : page->getCurrentObjectListColumns())
    widths.append(column.Width);
  ASSERT_GE(widths.size(), 2);
  EXPECT_EQ(widths[0], 333);
  EXPECT_EQ(widths[1], 410);
}

TEST(StartupScreenProjectColumns, KeysAndTagsAreInverse)
{
  for (int tag = 1; tag <= 3; ++tag)
    EXPECT_EQ(TStartupScreenFrame::ObtainProjectSortColumnTag(TStartupScreenFrame::ObtainProjectSortColumnKey(tag)),
              tag);
  EXPECT_EQ(TStartupScreenFrame::ObtainProjectSortColumnKey(7), u"None"_s);
  EXPECT_EQ(TStartupScreenFrame::ObtainProjectSortColumnTag(u"role"_s), 0);
}

// The info pane's page pictures (the workspace's information and the cloud folder) are drawn at
// the size they were made for with the screen's device pixels, pixel for pixel: not scaled to
// another size and softened. Runs at twice the density in the HighDensityPictures run as well.
TEST_F(StartupScreen, TheInfoPanesPagePicturesAreDrawnPixelForPixel)
{
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  page->show();
  QApplication::processEvents();
  for (const QString& name : {u"imInformationGeneral"_s, u"imInformationProject"_s}) {
    SCOPED_TRACE(name.toStdString());
    auto* button = page->findChild<QToolButton*>(name);
    ASSERT_TRUE(button);
    const qreal ratio = button->devicePixelRatioF();
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage picture =
      button->icon().pixmap(QSize(20, 20), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(20, 20) * ratio);
    // Somewhere in the button every opaque pixel of the picture is drawn as it is.
    const auto drawnAt = [&](int left, int top) {
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
          if (qAlpha(picture.pixel(x, y)) == 255 && shown.pixel(left + x, top + y) != picture.pixel(x, y))
            return false;
      return true;
    };
    bool found = false;
    for (int top = 0; !found && top + picture.height() <= shown.height(); ++top)
      for (int left = 0; !found && left + picture.width() <= shown.width(); ++left)
        found = drawnAt(left, top);
    EXPECT_TRUE(found) << "at " << ratio << " device pixels per logical pixel";
  }
}

TEST_F(StartupScreen, ScreenshotInBothThemes)
{
  OpenInOrder({WorkspaceFile(u"Budget 2026.qbi"_s), WorkspaceFile(u"Sales by Region.qbi"_s),
               WorkspaceFile(u"Stock Levels.qcharts"_s), WorkspaceFile(u"Web Traffic.qbi"_s)});
  TVexmoreMainForm mainForm;
  for (const auto& [theme, file] :
       {std::pair{themeWindows, "startup-screen-light.png"}, std::pair{themeDark, "startup-screen-dark.png"}}) {
    SCOPED_TRACE(file);
    DeverirOptions.DeverirTheme = theme;
    if (theme == themeDark)
      ApplyDarkStyle(false);
    else
      ApplyLightStyle(false);
    auto page = MakePage(mainForm);
    page->show();
    QApplication::processEvents();
    page->SelectRow(1);
    QApplication::processEvents();
    const QImage image = page->grab().toImage();
    const QString folder = QCoreApplication::applicationDirPath() + u"/../shell-screenshots"_s;
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + u'/' + QString::fromLatin1(file)));
    const QColor corner = image.pixelColor(image.width() / 2, image.height() - 60);
    if (theme == themeDark)
      EXPECT_LT(corner.lightness(), 128);
    else
      EXPECT_GT(corner.lightness(), 128);
  }
}

} // namespace

namespace {

// A path wider than its bar gets both scroll buttons; holding the right one scrolls once at once
// and goes on until the last crumb is in view.
TEST_F(StartupScreen, HoldingAPathScrollButtonBringsTheLastCrumbIntoView)
{
  OpenInOrder({WorkspaceFile(u"Sales.qbi"_s)});
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  page->show();
  QScrollArea* bar = page->PathBar();
  bar->setFixedWidth(20);
  page->ApplySearchText(QString());
  QToolButton* right = page->PathScrollButton(true);
  ASSERT_TRUE(right->isVisible());
  EXPECT_TRUE(page->PathScrollButton(false)->isVisible());

  QScrollBar* scroll = bar->horizontalScrollBar();
  ASSERT_GT(scroll->maximum(), 0);
  ASSERT_EQ(scroll->value(), 0);
  QTest::mousePress(right, Qt::LeftButton);
  EXPECT_GT(scroll->value(), 0);
  QDeadlineTimer deadline(20000);
  while (scroll->value() < scroll->maximum() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QTest::mouseRelease(right, Qt::LeftButton);
  EXPECT_EQ(scroll->value(), scroll->maximum());
  const QLabel* last = bar->widget()->findChild<QLabel*>(u"PathName"_s);
  ASSERT_NE(last, nullptr);
  EXPECT_LE(last->geometry().right() - scroll->value(), bar->viewport()->width());

  page->PathBar()->setMinimumWidth(0);
  page->PathBar()->setMaximumWidth(QWIDGETSIZE_MAX);
  page->ApplySearchText(QString());
  EXPECT_FALSE(right->isVisible());
}

} // namespace

namespace {

// Drag data that notes every format a reader fetches.
class TRecordingMimeData : public QMimeData {
public:
  mutable QStringList Fetched;

protected:
  QVariant retrieveData(const QString& format, QMetaType type) const override
  {
    Fetched.append(format);
    return QMimeData::retrieveData(format, type);
  }
};

// Workspace files dropped on the recent items are opened; a drop with any other file is refused
// and opens nothing. A content offered beside the files is never fetched, on the move or the
// drop: opening files needs none.
TEST_F(StartupScreen, OpensDroppedWorkspaceFilesAndRefusesOtherFiles)
{
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  const QString sales = WorkspaceFile(u"Sales.qbi"_s), stock = WorkspaceFile(u"Stock.QCHARTS"_s);
  const QString notes = WorkspaceFile(u"notes.txt"_s);
  const auto drop = [&page](const QStringList& files) {
    TRecordingMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
      urls.append(QUrl::fromLocalFile(file));
    data.setUrls(urls);
    data.setData(u"application/pdf"_s, QByteArray(64 * 1024, 'x'));
    const QPoint point = page->rect().center();
    const auto result = std::pair(page->DragDropTargetDragOver(&data, point), page->DragDropTargetDrop(&data, point, false));
    EXPECT_FALSE(data.Fetched.contains(u"application/pdf"_s)) << data.Fetched.join(u' ').toStdString();
    return result;
  };

  EXPECT_EQ(drop({notes}), std::pair(false, false));
  EXPECT_EQ(drop({sales, notes}), std::pair(false, false));
  EXPECT_TRUE(TakeRecordedWorkspaceRequests().isEmpty());

  EXPECT_EQ(drop({sales, stock}), std::pair(true, true));
  EXPECT_EQ(TakeRecordedWorkspaceRequests(), (QList<TWorkspaceRequest>{{sales, 0, 0}, {stock, 0, 0}}));
}

// The selection leaves as its objects, their names and their files.
TEST_F(StartupScreen, DragsAndCopiesTheSelectionWithItsFiles)
{
  const QString sales = WorkspaceFile(u"Sales.qbi"_s), stock = WorkspaceFile(u"Stock.qbi"_s);
  OpenInOrder({sales, stock});
  TVexmoreMainForm mainForm;
  auto page = MakeListPage(mainForm);
  page->SelectRow(0);
  page->SelectRow(1, true);
  const TCustomDropSource& source = page->PrepareDropSource();
  EXPECT_EQ(source.Items().size(), 2);
  EXPECT_EQ(source.Files, (QStringList{stock, sales}));
  EXPECT_EQ(source.Text, u"Stock\r\nSales"_s);
}

} // namespace

namespace {

struct TCloudStateCase {
  const char* Name;
  bool UnderMaintenance;
  bool SignInExpired;
  bool LastSyncHasError;
  int64_t Conflicts;
  int64_t Pending;
  QString Overlay;
};

class CloudOverlay : public testing::TestWithParam<TCloudStateCase> {};

TEST_P(CloudOverlay, ShowsTheFirstStateThatApplies)
{
  const TCloudStateCase& state = GetParam();
  TCMPrivateCloud cloud;
  cloud.FUnderMaintenance_Cache = state.UnderMaintenance;
  cloud.FSignInExpired_Cache = state.SignInExpired;
  cloud.FLastSyncHasError_Cache = state.LastSyncHasError;
  cloud.FConflictCount_Cache = state.Conflicts;
  cloud.FPendingCount_Cache = state.Pending;
  EXPECT_EQ(TStartupScreenFrame::ViewTargetOverlay(&cloud), state.Overlay);
  EXPECT_EQ(TStartupScreenFrame::ViewTargetImage(&cloud), u"ONPREM_24"_s);
}

INSTANTIATE_TEST_SUITE_P(
  States, CloudOverlay,
  testing::Values(TCloudStateCase{"Quiet", false, false, false, 0, 0, QString()},
                  TCloudStateCase{"MaintenanceWinsOverCounts", true, false, false, 2, 3, u"WARNING_24"_s},
                  TCloudStateCase{"SignInExpired", false, true, false, 0, 0, u"WARNING_24"_s},
                  TCloudStateCase{"SyncError", false, false, true, 0, 1, u"WARNING_24"_s},
                  TCloudStateCase{"ConflictBeforePending", false, false, false, 1, 4, u"CONFLICT_24"_s},
                  TCloudStateCase{"Pending", false, false, false, 0, 4, u"PENDING_24"_s}),
  [](const testing::TestParamInfo<TCloudStateCase>& info) { return std::string(info.param.Name); });

TEST(ViewTargets, ThePublicCloudComesFirstThenNamesInNaturalOrder)
{
  TCMPrivateCloud ten, nine;
  TCMPublicCloud publicCloud;
  ten.FDisplayName_Cache = u"Server 10"_s;
  nine.FDisplayName_Cache = u"Server 9"_s;
  publicCloud.FDisplayName_Cache = u"Z Cloud"_s;
  QList<TCMBase*> targets = {&ten, &publicCloud, &nine};
  std::sort(targets.begin(), targets.end(), TStartupScreenFrame::ViewTargetLess);
  EXPECT_EQ(targets, (QList<TCMBase*>{&publicCloud, &nine, &ten}));
  EXPECT_EQ(TStartupScreenFrame::ViewTargetImage(&publicCloud), u"CLOUD_24"_s);
}

// No operation runs in the stand-in: no folder shows an operation text, and objects other than
// projects, clouds and groups never do.
TEST_F(StartupScreen, ShowsNoOperationTextWhileNoneRuns)
{
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  TCMPublicCloud cloud;
  EXPECT_EQ(page->GetOperationText(nullptr), QString());
  EXPECT_EQ(page->GetOperationText(&cloud), QString());
  EXPECT_EQ(page->GetOperationText(mainForm.CMContext()), QString());
}

// Ctrl+C puts the selected workspaces on the clipboard as their files.
TEST_F(StartupScreen, CopiesTheSelectedWorkspacesAsFiles)
{
  const QString sales = RecentWorkspaceFile(u"Sales.qbi"_s);
  TVexmoreMainForm mainForm;
  auto page = MakeListPage(mainForm);
  page->SelectRow(0);
  QTest::keyClick(page->VisibleListControl(), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(sales)});
}

} // namespace

namespace {

// The recent items are read-only: a paste there changes nothing and opens nothing.
TEST_F(StartupScreen, PastesNothingIntoTheRecentItems)
{
  const QString sales = RecentWorkspaceFile(u"Sales.qbi"_s);
  TVexmoreMainForm mainForm;
  auto page = MakeListPage(mainForm);
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(sales)});
  QGuiApplication::clipboard()->setMimeData(data);
  QTest::keyClick(page->VisibleListControl(), Qt::Key_V, Qt::ControlModifier);
  FCenter.WaitThreadsTerminate();
  EXPECT_TRUE(TakeRecordedWorkspaceRequests().isEmpty());
  EXPECT_FALSE(page->DragDropMenu()->isVisible());
  EXPECT_EQ(Names(*page), QStringList{u"Sales"_s});
}

} // namespace

namespace {

// A new font rebuilds the page at once: the same items, path and list at the new size.
// The theme is applied again whenever the information pane changes its page; the search box keeps
// its one picture.
TEST_F(StartupScreen, TheSearchBoxKeepsOnePictureWhenTheThemeIsAppliedAgain)
{
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  QLineEdit* search = nullptr;
  for (QLineEdit* edit : page->findChildren<QLineEdit*>())
    if (edit->placeholderText() == u"Search"_s)
      search = edit;
  ASSERT_NE(search, nullptr);
  const qsizetype actions = search->actions().size();
  page->ApplyTheme();
  page->ApplyTheme();
  EXPECT_EQ(search->actions().size(), actions);
}

TEST_F(StartupScreen, RebuildsItselfForANewFont)
{
  OpenInOrder({WorkspaceFile(u"Sales.qbi"_s)});
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  const QStringList captions = page->NavigationCaptions();
  QFont font = page->font();
  font.setPointSize(font.pointSize() + 4);
  page->setFont(font);
  EXPECT_EQ(page->NavigationCaptions(), captions);
  EXPECT_EQ(page->PathNames(), QStringList{u"Recents"_s});
  EXPECT_EQ(Names(*page), QStringList{u"Sales"_s});
}

} // namespace

namespace {

// A drag held at the bottom edge of a long list scrolls it down.
TEST_F(StartupScreen, ScrollsTheListWhileADragIsHeldAtItsBottomEdge)
{
  QStringList files;
  for (int i = 0; i < 40; ++i)
    files.append(WorkspaceFile(u"w%1.qbi"_s.arg(i)));
  OpenInOrder(files);
  TVexmoreMainForm mainForm;
  auto page = MakeListPage(mainForm);
  page->show();
  auto* list = qobject_cast<QAbstractItemView*>(page->VisibleListControl());
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(files.first())});
  const QWidget* viewport = list->viewport();
  const QPoint nearBottom = viewport->mapTo(page.get(), QPoint(viewport->width() / 2, viewport->height() - 5));
  ASSERT_TRUE(page->DragDropTargetDragOver(&data, nearBottom));
  QDeadlineTimer deadline(20000);
  while (list->verticalScrollBar()->value() == 0 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    page->DragDropTargetDragOver(&data, nearBottom);
  }
  page->DragDropTargetLeave();
  EXPECT_GT(list->verticalScrollBar()->value(), 0);
}

// A new list of the host relays what left, came and moved: the views keep the current row on its
// object, nothing resets them, and every row shows the host's text of its place in the new list.
TEST(StartupObjectListModel, ANewListRelaysRemovalsInsertionsAndMovesWithoutAReset)
{
  TStartupObjectListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.SetColumns({{u"Name"_s}});
  // Stand-ins for the host's objects: only their addresses matter to the model.
  const auto object = [](int id) { return reinterpret_cast<TCMBase*>(quintptr(0x100 * id)); };
  QList<TCMBase*> listed = {object(1), object(2), object(3)};
  model.OnData = [&listed](int row, TListRow& item) {
    item.Caption = QString::number(quintptr(listed.value(row)) / 0x100);
  };
  model.SetObjects(listed);
  ASSERT_EQ(model.rowCount(), 3);
  const QPersistentModelIndex current = model.index(2, 0);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

  listed = {object(4), object(3), object(1)};
  model.SetObjects(listed);
  EXPECT_EQ(resets.size(), 0);
  EXPECT_EQ(removed.size(), 1);
  EXPECT_EQ(inserted.size(), 1);
  QStringList captions;
  for (int row = 0; row < model.rowCount(); ++row)
    captions << model.index(row, 0).data().toString();
  EXPECT_EQ(captions, (QStringList{u"4"_s, u"3"_s, u"1"_s}));
  EXPECT_EQ(current.row(), 1);

  listed.clear();
  model.SetObjects(listed);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(resets.size(), 0);
}

} // namespace

namespace {

// A new user's start page shows the introduction: its captions and the captions of its action
// buttons stand out from the page by 4.5:1 in both themes, at both densities, also after the
// theme switched while the page showed.
TEST_F(StartupScreen, TheIntroductionsCaptionsStandOutInBothThemes)
{
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  ASSERT_TRUE(page->IsIntroShown());
  const auto places = [&page] {
    QList<TContrastPlace> found = LabelPlaces(page.get(), page.get());
    for (const QPushButton* button : page->findChildren<QPushButton*>())
      if (button->isVisibleTo(page.get()) && !button->text().isEmpty())
        found.append({"button \"" + button->text().toStdString() + '"',
                      QRect(button->mapTo(page.get(), QPoint(0, 0)), button->size()).adjusted(2, 2, -2, -2)});
    return found;
  };
  // Made in the light theme, the page follows each switch of theme by itself (the welcome
  // window switches while the page shows).
  ExpectContrastInShots(page.get(), u"start-page-intro"_s, places);
}

} // namespace

// The pane keeps describing the selected workspace: a new name (a rename, a save) shows at the
// next update of the pane, without selecting it again.
TEST_F(StartupScreen, TheSelectedWorkspacesTitleFollowsItsNewName)
{
  OpenInOrder({WorkspaceFile(u"Before.qbi"_s)});
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  page->show();
  page->showGridView();
  page->SelectRow(0);
  QCoreApplication::processEvents();
  TDeverirSyncActivityLog* log = page->GeneralActivityLog();
  ASSERT_TRUE(log->CMObject());
  EXPECT_EQ(log->TitleLabel()->text(), u"Before"_s);
  log->CMObject()->FDisplayName_Cache = u"After"_s;
  page->UpdateInformationPane();
  EXPECT_EQ(log->TitleLabel()->text(), u"After"_s);
}

// A workspace whose name is longer than the information pane's title box and the card's caption:
// the title shows the start of the name and ends in an ellipsis with the whole name as its
// tooltip; the card's caption also ends in an ellipsis inside the card, and the card's tip gives
// the whole name.
TEST_F(StartupScreen, ALongWorkspaceNameShowsItsStartAndEndsInAnEllipsis)
{
  const QString name =
    u"Quarterly_revenue_by_region_and_product_line_for_every_sales_office_with_the_returns_and_the_discounts"_s;
  OpenInOrder({WorkspaceFile(name + u".qbi"_s)});
  TVexmoreMainForm mainForm;
  auto page = MakePage(mainForm);
  page->show();
  page->showGridView();
  page->SelectRow(0);
  QCoreApplication::processEvents();

  TRevealLabel* title = page->GeneralActivityLog()->TitleLabel();
  ASSERT_TRUE(title->isVisible());
  EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
  EXPECT_TRUE(name.startsWith(title->text().chopped(1))) << title->text().toStdString();
  EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
  EXPECT_EQ(title->toolTip(), name);

  TCustomDrawGridView* grid = nullptr;
  for (TCustomDrawGridView* view : page->findChildren<TCustomDrawGridView*>())
    if (view->isVisible() && view->Model()->ItemCount() == 1)
      grid = view;
  ASSERT_TRUE(grid);
  const QRect card = grid->visualRect(grid->Model()->index(0));
  // The caption band below the picture: its ink stays inside the card, never cut at its edges.
  const int captionTop = card.top() + grid->DefaultImageHeight + grid->S(24);
  const QRect band(card.left(), captionTop, card.width(), card.bottom() + 1 - captionTop);
  const QImage shot = grid->viewport()->grab().toImage();
  const QRect device = DeviceArea(shot, band);
  const QColor background = DominantColor(shot, device);
  int left = device.right(), right = device.left();
  for (int y = device.top(); y <= device.bottom(); ++y)
    for (int x = device.left(); x <= device.right(); ++x)
      if (ContrastRatio(shot.pixelColor(x, y), background) > 2) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LE(left, right) << "the card shows no caption";
  EXPECT_GT(left, device.left() + 1) << "the caption is cut at the card's left edge";
  EXPECT_LT(right, device.right() - 1) << "the caption is cut at the card's right edge";
  const QString caption = CardCaption(name, grid->font(), band.size());
  EXPECT_TRUE(caption.endsWith(QChar(0x2026))) << caption.toStdString();

  QHelpEvent tip(QEvent::ToolTip, card.center(), grid->viewport()->mapToGlobal(card.center()));
  QCoreApplication::sendEvent(grid->viewport(), &tip);
  EXPECT_TRUE(QToolTip::text().startsWith(name)) << QToolTip::text().toStdString();
  QToolTip::hideText();
}

// A first start lists nothing and shows the introduction: the lists are made when the first
// workspace comes to the recent items, and then show it in the icon view and the detail view,
// in the colours of either theme.
TEST_F(StartupScreen, TheListsMadeForTheFirstRecentWorkspaceShowItInBothThemes)
{
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    SCOPED_TRACE(theme == themeDark ? "dark" : "light");
    DeverirOptions.DeverirTheme = theme;
    if (theme == themeDark)
      ApplyDarkStyle(false);
    else
      ApplyLightStyle(false);
    CCDeverir->removeAllRecents();
    TVexmoreMainForm mainForm;
    auto page = MakePage(mainForm);
    mainForm.registerObjectListChangeCallback(
      page.get(), [&](TCMBase* holder, TGroupName group) { page->ObjectListChanged(holder, group); });
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    ASSERT_TRUE(page->IsIntroShown());
    EXPECT_TRUE(page->findChildren<TListView*>().isEmpty());
    EXPECT_TRUE(page->findChildren<TCustomDrawGridView*>().isEmpty());

    OpenInOrder({WorkspaceFile(u"Budget.qbi"_s)});
    mainForm.OnRecentListFetched(&mainForm, u"OrvantaRecentListFetched"_s, 0, nullptr, nullptr);
    FCenter.WaitThreadsTerminate();
    mainForm.NotifyObjectListChanged(mainForm.CMContext(), gnCharts);
    ASSERT_FALSE(page->IsIntroShown());
    QToolButton* icons = nullptr;
    QToolButton* detail = nullptr;
    for (QToolButton* button : page->findChildren<QToolButton*>()) {
      if (button->toolTip() == u"Icon"_s)
        icons = button;
      if (button->toolTip() == u"Detail"_s)
        detail = button;
    }
    ASSERT_TRUE(icons && detail);
    QTest::mouseClick(icons, Qt::LeftButton);
    auto* grid = qobject_cast<TCustomDrawGridView*>(page->VisibleListControl());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Model()->ItemCount(), 1);
    EXPECT_EQ(grid->Model()->index(0).data().toString(), u"Budget"_s);

    QTest::mouseClick(detail, Qt::LeftButton);
    auto* list = qobject_cast<TListView*>(page->VisibleListControl());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), u"Budget"_s);
    page->SelectRow(0);
    EXPECT_EQ(page->StatusText(), u"1 item selected"_s);
    QApplication::processEvents();
    const QImage shot = list->viewport()->grab().toImage();
    const QColor below = shot.pixelColor(shot.width() / 2, shot.height() - 5);
    if (theme == themeDark)
      EXPECT_LT(below.lightness(), 128);
    else
      EXPECT_GT(below.lightness(), 128);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // The selected row stands out from the empty part of the list.
    EXPECT_NE(shot.pixelColor(row.right() - 2, row.center().y()), below);
    while (QApplication::overrideCursor())
      QApplication::restoreOverrideCursor();
  }
}

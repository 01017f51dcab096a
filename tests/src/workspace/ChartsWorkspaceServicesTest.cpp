// The workspace window's services against the real core-library and view-library stand-ins and
// the sample workspace: printing and exporting the active tab's chart, the pictures of the icon
// grid, the tab strip's menu, the application keys and the cloud account area; and, without a
// window, the editor windows' session memory and the small routines of the window.
#include "widgets/ChartsFieldSortType.h"
#include "forms/ChartsFormSessionInfo.h"
#include "workspace/ChartsGridThumbnailDelegate.h"
#include "widgets/ChartsLoadingAnimation.h"
#include "widgets/ChartsObjectImages.h"
#include "workspace/ChartsWorkspacePrinting.h"
#include "workspace/ChartsWorkspaceServices.h"
#include "widgets/ChartsWorkspaceUtilities.h"

#include "chart/ChartsChartDesign.h"
#include "cloud/CloudMembersAvatar.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "forms/Dock2Form.h"
#include "forms/WDialogs.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/DVWorkspace.h"

#include "platform/DeverirRegistry.h"
#include "src/platform/TemporaryRegistry.h"
#include "support/FacadeContext.h"
#include "support/ImageChecks.h"
#include "support/OnScreen.h"

#include "WorkspaceWindowFixture.h"
#include "support/LinkCatcher.h"
#include "support/Waiting.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Drives a workspace window loaded with the sample workspace, and calls the free functions around
// it directly where no window is needed. Window tests begin with OpenSample, take object handles
// from the core library through Service, Chart and Dashboard, act on the window or a service
// function, and compare the outcome with what the core library or the tab strip reports. Opening,
// printing and hiding tabs finish after the call returns, so results are awaited in the event loop
// before they are checked. The print file chooser and the URL handlers are shared by the whole
// process and have to be reset after use. The remaining tests feed tables of edge values to small
// functions and to the session memory of forms.
class WorkspaceServices : public TWorkspaceWindowFixture {
protected:
  void SetUp() override
  {
    TWorkspaceWindowFixture::SetUp();
    LoadViewLibraries();
  }
  void TearDown() override
  {
    // A test's chooser captures that test's locals by reference, and they are gone by now. The
    // empty chooser keeps a later print from calling into them.
    SetPrintFileNameChooser({});
    TWorkspaceWindowFixture::TearDown();
  }

  // Leaves the loaded window in FWindow instead of returning it, because the ASSERT macros compile
  // only in functions that return void.
  void OpenSample()
  {
    FWindow = NewWindow();
    ASSERT_TRUE(FWindow);
    FWindow->OpenWorkspaceFile(SamplePath(), 0, false);
    // Loading goes on after OpenWorkspaceFile returns. Handles of charts and dashboards are asked
    // for only once preparation has ended.
    ASSERT_TRUE(WaitUntil([this] { return !FWindow->IsPreparingWorkspace(); }));
    // A start page that still shows means the file did not open; the texts gathered in FBoxes are
    // printed with the failure.
    ASSERT_FALSE(FWindow->IsStartPageShown()) << FBoxes.join(u'\n').toStdString();
  }
  // Reads through FWindow without a check, so it and the helpers built on it need OpenSample to
  // have succeeded first.
  TDeverirHandle Service() const { return FWindow->CSFormHandle(); }
  TDeverirHandle Dashboard(int index) const { return CCDeverir->chartsWorkspaceFormObtainDashboard(Service(), index); }
  // The design tab of the object in the window's strip, nil when none.
  TChartsDesignTabForm* TabOf(TDeverirHandle object) const
  {
    const int index = FWindow->FindTabIndexOfObject(object);
    // Tab 0 is the object list and holds no design tab, so 0 is turned away together with a
    // negative index.
    return index > 0 ? qobject_cast<TChartsDesignTabForm*>(FWindow->Tabs()->Model().TabObject(index)) : nullptr;
  }
  static void Activate(QWidget* window)
  {
    window->activateWindow();
    // The window system activates a window some time after the request. Lookups that depend on the
    // active window would see the previous one without this wait.
    ASSERT_TRUE(WaitUntil([window] { return window->isActiveWindow(); }));
  }
  TDeverirHandle Chart(int index) const { return CCDeverir->chartsWorkspaceFormObtainChart(Service(), index); }

  // Opens the chart's tab and waits until its diagram can be printed.
  void OpenPrintableChart(TDeverirHandle chart)
  {
    FWindow->OpenChartObject(chart);
    ASSERT_TRUE(WaitUntil([this, chart] { return CCDeverir->chartsWorkspaceFormCanPrintObject(Service(), chart); }));
  }

  // Becomes null by itself when the window is destroyed, so a test cannot go on using a dead
  // window unnoticed.
  QPointer<TChartsWorkspaceDesignForm> FWindow;
};

// --- Printing and export ---------------------------------------------------------------------

struct TExportCase {
  TPrintOutputFormat Format;
  // Written without the dot. It also names the test run, so it may hold only letters, digits and
  // underscores.
  const char* Ext;
  const char* Filter;
  const char* ImageFormat; // a picture Qt reads, or nullptr with the file's first bytes
  // Looked for anywhere in the file, so a prologue ahead of "<svg" does no harm. Used only when
  // ImageFormat is nullptr.
  const char* Head;
};

// Each row of the format table runs as a test of its own, with its own SetUp, window and TearDown,
// so no format sees what another left behind.
class WorkspaceExport : public WorkspaceServices, public testing::WithParamInterface<TExportCase> {};

TEST_P(WorkspaceExport, TheActiveChartIsWrittenAsAValidFileUnderTheProposedName)
{
  const TExportCase& c = GetParam();
  OpenSample();
  const TDeverirHandle chart = Chart(0);
  OpenPrintableChart(chart);
  // The caption comes from the core library, so the expected file name holds whatever the sample's
  // first chart is called.
  const QString caption = CCDeverir->chartsWorkspaceFormObtainChartName(Service(), chart);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(u"out."_s + QLatin1StringView(c.Ext));
  std::optional<TPrintSaveDialogSetup> asked;
  // Takes the place of the save dialog: it keeps what the dialog would have been given and answers
  // with a path in the temporary folder.
  SetPrintFileNameChooser([&](QWidget* parent, const TPrintSaveDialogSetup& setup) -> std::optional<QString> {
    EXPECT_EQ(parent, FWindow.data());
    asked = setup;
    return path;
  });

  InternalPrint(FWindow, c.Format);
  // The chooser may be asked only after InternalPrint has returned. Once the file has bytes the
  // chooser must have answered, which is why its setup is examined after this wait and not before.
  ASSERT_TRUE(WaitUntil([&] { return QFileInfo(path).size() > 0; })) << c.Ext;
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->DefaultExt, QLatin1StringView(c.Ext));
  EXPECT_EQ(asked->Filter, QLatin1StringView(c.Filter));
  // The proposed name is caption, dot, extension: a chart called Sales exported as PDF is offered
  // as Sales.pdf.
  EXPECT_EQ(asked->FileName, caption + u"."_s + QLatin1StringView(c.Ext));
  // The writer may still be finishing the file: wait for it to be whole.
  if (c.ImageFormat) {
    // The picture is read from disk anew on each try and counts as whole once Qt's reader for that
    // format accepts it.
    ASSERT_TRUE(WaitUntil([&] { return !QImage(path, c.ImageFormat).isNull(); })) << c.Ext;
  } else {
    ASSERT_TRUE(WaitUntil([&] {
      // Opened afresh on each try, so bytes written since the last look are seen. Asking for more
      // than 100 bytes keeps a file that holds just its header from passing.
      QFile file(path);
      return file.open(QIODevice::ReadOnly) && file.readAll().contains(c.Head) && file.size() > 100;
    }))
      << c.Ext;
  }
}

// The last argument names each run after its extension, so a failure is reported under svg and not
// under a bare index.
INSTANTIATE_TEST_SUITE_P(Formats, WorkspaceExport,
                         testing::Values(TExportCase{pfPDF, "pdf", "PDF files (*.pdf)|*.pdf", nullptr, "%PDF"},
                                         TExportCase{pfPNG, "png", "PNG (*.png)|*.png", "PNG", nullptr},
                                         TExportCase{pfJPG, "jpg", "JPG (*.jpg)|*.jpg", "JPG", nullptr},
                                         TExportCase{pfSVG, "svg", "SVG (*.svg)|*.svg", nullptr, "<svg"}),
                         [](const testing::TestParamInfo<TExportCase>& info) { return std::string(info.param.Ext); });

TEST_F(WorkspaceServices, PrintingTheObjectListTabOrCancellingWritesNothing)
{
  OpenSample();
  int asked = 0;
  SetPrintFileNameChooser([&](QWidget*, const TPrintSaveDialogSetup&) -> std::optional<QString> {
    ++asked;
    // An empty optional is the answer of a user who cancels the dialog.
    return std::nullopt;
  });
  FWindow->Tabs()->SetActiveTab(0);
  // Handle 0 stands for "no object": the object list's tab has nothing to print.
  EXPECT_EQ(PrintableObjectOfWindow(FWindow), 0u);
  InternalPrint(FWindow, pfPDF);
  // The object-list tab starts no worker: nothing is asked, now or later.
  QCoreApplication::processEvents();
  EXPECT_EQ(asked, 0);

  OpenPrintableChart(Chart(0));
  EXPECT_EQ(PrintableObjectOfWindow(FWindow), Chart(0));
  InternalPrint(FWindow, pfPNG);
  // The same chooser is reached here, which shows that the zero above came from the active tab and
  // not from a hook that is never called.
  ASSERT_TRUE(WaitUntil([&] { return asked == 1; }));
}

TEST(WorkspacePrinting, PrintTypesAndDialogsOfTheFormats)
{
  EXPECT_EQ(PrintTypeOf(pfPrinter), ChartsPrintTypePrinter);
  EXPECT_EQ(PrintTypeOf(pfPDF), ChartsPrintTypePDF);
  EXPECT_EQ(PrintTypeOf(pfPNG), ChartsPrintTypePNG);
  EXPECT_EQ(PrintTypeOf(pfJPG), ChartsPrintTypeJPG);
  EXPECT_EQ(PrintTypeOf(pfSVG), ChartsPrintTypeSVG);
  // A printer needs no file name, so there is no dialog setup for it.
  EXPECT_FALSE(PrintSaveDialogSetup(pfPrinter, u"Sales"_s));
  const auto svg = PrintSaveDialogSetup(pfSVG, u"Sales"_s);
  // The optional is checked with ASSERT because the lines below dereference it.
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->FileName, u"Sales.svg"_s);
  EXPECT_EQ(svg->Filter, u"SVG (*.svg)|*.svg"_s);
}

// --- Dashboard workspace events and secondary windows ----------------------------------------

TEST_F(WorkspaceServices, ADashboardLinkOpensThroughTheWindowOnlyForTheWeb)
{
  // Handles both schemes, so neither link leaves the test for the desktop's own programs, and a
  // file link that got through would show up in the list.
  TLinkCatcher catcher;
  for (const QString& scheme : {u"https"_s, u"file"_s})
    QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
  OpenSample();
  FWindow->OpenDashboardObject(Dashboard(0));
  // The dashboard's workspace is a direct child of the window, named after the service handle:
  // handle 7 gives DVWorkspace7.
  auto* workspace = FWindow->findChild<TDVWorkspace*>(u"DVWorkspace%1"_s.arg(Service()), Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(workspace);
  ASSERT_TRUE(workspace->OnOpenURL);
  // The file link goes first. Once the web link has arrived, a list holding nothing else shows
  // that the file link was dropped.
  workspace->OnOpenURL("file:///etc/passwd");
  workspace->OnOpenURL("https://example.org/report");
  EXPECT_TRUE(WaitUntil([&catcher] { return !catcher.Opened.isEmpty(); }));
  EXPECT_EQ(catcher.Opened, QList<QUrl>{QUrl(u"https://example.org/report"_s)});
  // QDesktopServices keeps a pointer to the handler, so both schemes are released before the
  // catcher goes out of scope.
  for (const QString& scheme : {u"https"_s, u"file"_s})
    QDesktopServices::unsetUrlHandler(scheme);
}

TEST_F(WorkspaceServices, ADesignTabFloatedIntoASecondaryWindowAndBackKeepsItsDesignerAndState)
{
  OpenSample();
  const TDeverirHandle dashboard = Dashboard(0);
  FWindow->OpenDashboardObject(dashboard);
  // Tab, designer and secondary window are held in QPointers, so one that is destroyed during the
  // moves reads as null and does not dangle.
  QPointer<TChartsDesignTabForm> tab = TabOf(dashboard);
  ASSERT_TRUE(tab);
  QPointer<TChartsDashboardDesignForm> designer = tab->findChild<TChartsDashboardDesignForm*>();
  ASSERT_TRUE(designer);
  // The designer is looked up through the active window, so the window has to be active before the
  // question is asked.
  Activate(FWindow);
  EXPECT_EQ(ObtainActiveDashboardDesignForm(FWindow), designer.data());
  const int pages = designer->PageList()->count();
  // The page index is the state followed through both moves; it is compared with pages - 1 once
  // the tab is back.
  designer->SetCurrentPage(pages - 1);

  // Out into a window of its own: the dashboard designer active there is found through it.
  FWindow->Tabs()->DeleteTab(FWindow->FindTabIndexOfObject(dashboard));
  tab->FloatForm(FWindow, std::nullopt);
  QPointer<TDock2Form> secondary = Dock2FormOf(tab);
  ASSERT_TRUE(secondary);
  EXPECT_EQ(secondary->windowTitle(), tab->windowTitle());
  EXPECT_EQ(TabOf(dashboard), nullptr);
  Activate(secondary);
  // The workspace window is still the argument although the secondary window is the active one.
  EXPECT_EQ(ObtainActiveDashboardDesignForm(FWindow), designer.data());
  EXPECT_EQ(PrintableObjectOfWindow(secondary), dashboard);
  EXPECT_EQ(FindSecondaryWindowOfObject(dashboard), secondary.data());
  // An object without a window of its own gives nullptr, even though another object has one open.
  EXPECT_EQ(FindSecondaryWindowOfObject(Chart(0)), nullptr);

  // Back into the workspace window.
  tab->DockForm(FWindow->Tabs()->DockSiteControl, false);
  FWindow->Tabs()->AddObject(tab->windowTitle(), tab, TSmartTabsModel::NoColor);
  FWindow->Tabs()->SetActiveTab(FWindow->Tabs()->Count() - 1);
  // The emptied secondary window is destroyed later from the event loop. The search for it below
  // has to come after that.
  ASSERT_TRUE(WaitUntil([&secondary] { return secondary.isNull(); }));
  ASSERT_TRUE(tab);
  ASSERT_TRUE(designer);
  EXPECT_EQ(TabOf(dashboard), tab.data());
  EXPECT_EQ(FindSecondaryWindowOfObject(dashboard), nullptr);
  EXPECT_EQ(designer->CurrentPageIndex(), pages - 1);
  EXPECT_TRUE(tab->isVisible());
  Activate(FWindow);
  EXPECT_EQ(ObtainActiveDashboardDesignForm(FWindow), designer.data());
  // The designer still exists, but with the object list in front none counts as active.
  FWindow->Tabs()->SetActiveTab(0);
  EXPECT_EQ(ObtainActiveDashboardDesignForm(FWindow), nullptr);
}

TEST_F(WorkspaceServices, TheStatusBarCountsTheListedObjectsByKind)
{
  OpenSample();
  const TObjectListCounts counts = CountObjectsByKind(FWindow->ObjectList());
  // Positive counts make sure the sample really lists both kinds, so the text sought below is not
  // one for an empty list.
  EXPECT_GT(counts.Charts, 0);
  EXPECT_GT(counts.Dashboards, 0);
  QStringList texts;
  for (QLabel* label : FWindow->findChildren<QLabel*>())
    texts.append(label->text());
  // The expected text comes from ObjectListStatusText itself, whose wording is checked separately
  // further down. What matters here is that some label of the window shows it.
  EXPECT_TRUE(texts.contains(ObjectListStatusText(0, counts, {}))) << texts.join(u'|').toStdString();
}

// --- Icon grid -------------------------------------------------------------------------------

TEST_F(WorkspaceServices, TheIconGridDrawsEachChartAsItsTypesPlaceholderWithoutASnapshot)
{
  OpenSample();
  FWindow->ShowGridView(false);
  auto* grid = FWindow->findChild<QListView*>(u"FGridView"_s);
  ASSERT_TRUE(grid);
  auto* delegate = qobject_cast<TChartsGridThumbnailDelegate*>(grid->itemDelegate());
  ASSERT_TRUE(delegate);
  const TChartsObjectListModel* model = FWindow->ObjectListModel();
  int charts = 0;
  for (int row = 0; row < model->rowCount(); ++row) {
    // The rows hold objects of other kinds as well; the cast gives nullptr for those and they are
    // skipped.
    auto* chart = dynamic_cast<TCMChartsChart*>(model->Rows()[row].Object);
    if (!chart)
      continue;
    // Counted so that the check after the loop fails if no row was a chart and nothing was
    // examined.
    ++charts;
    // The size is an upper limit: the picture may come out smaller on either side, but not larger.
    const QImage thumbnail = delegate->Thumbnail(model->index(row, 0), QSize(120, 60));
    ASSERT_FALSE(thumbnail.isNull()) << row;
    EXPECT_LE(thumbnail.width(), 120);
    EXPECT_LE(thumbnail.height(), 60);
    // With no snapshot to draw, the picture falls back to the placeholder of the chart's type,
    // recognised by its _NOITEM ending.
    const TGridItemPicture picture = ObtainGridItemPicture(chart, Service());
    EXPECT_EQ(picture.ImageName, ObtainChartNoItemImageName(*chart));
    EXPECT_TRUE(picture.ImageName.endsWith(u"_NOITEM"_s));
  }
  EXPECT_GT(charts, 0);
  // The grid paints the pictures in its first item's box.
  ASSERT_TRUE(WaitUntil([grid, model] { return grid->visualRect(model->index(0, 0)).height() > 40; }));
  const QRect item = grid->visualRect(model->index(0, 0));
  QImage shot(grid->viewport()->size(), QImage::Format_ARGB32);
  // A new QImage holds undefined memory. Without the white fill, stray pixels could count as
  // colours and let an empty box pass.
  shot.fill(Qt::white);
  grid->viewport()->render(&shot);
  QSet<QRgb> colours;
  const QRect box = TChartsGridThumbnailDelegate::PictureRect(item, grid->fontMetrics().height() + 4);
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      colours.insert(shot.pixel(x, y));
  // A blank background with a plain border gives at most two colours, so a third one has to come
  // from the picture.
  EXPECT_GT(colours.size(), 2) << "a picture, not an empty box";
}

TEST(ChartsObjectImages, EmptyChartPicturesByType)
{
  EXPECT_EQ(ChartNoItemImageNameOfType(0), u"CHARTS_CHART_BAR_VERTICAL_NOITEM"_s);
  EXPECT_EQ(ChartNoItemImageNameOfType(22), u"CHARTS_CONTROL_CHART_NOITEM"_s);
  // 22 still has a picture, while 23 and -1 lie outside the range and give an empty name, as does
  // the null handle.
  EXPECT_TRUE(ChartNoItemImageNameOfType(23).isEmpty());
  EXPECT_TRUE(ChartNoItemImageNameOfType(-1).isEmpty());
  EXPECT_TRUE(ObtainChartNoItemImageNameFromHandle(0).isEmpty());
}

TEST(ChartsObjectImages, FieldTypeImagesByKind)
{
  // The image collections are global. They are created here only when missing, and released at the
  // end only in that case, so a set made elsewhere is left alone.
  const bool own = !ImageCollection16x16;
  if (own)
    InitializeImageCollections();
  // Indexes are looked up by name, so the table below does not depend on the order of the images
  // in the collection.
  const int number = ImageCollection16x16->IndexOf(u"OV_DataType_Number"_s);
  const int dateTime = ImageCollection16x16->IndexOf(u"OV_DataType_DateTime"_s);
  const int text = ImageCollection16x16->IndexOf(u"OV_DataType_String"_s);
  // The numbers sit on both sides of the places where the picture changes: 6 is a number and 7
  // text, 8 is text and 9 a date. Unknown types such as 99 and -1 fall back to the text picture.
  const QList<std::pair<int, int>> cases = {
    {0, text},    {1, number}, {6, number},  {7, text},    {8, text},  {9, dateTime}, {13, dateTime}, {14, text},
    {17, number}, {21, text},  {22, number}, {35, number}, {36, text}, {99, text},    {-1, text},
  };
  for (const auto& [type, image] : cases)
    EXPECT_EQ(ObtainChartsFieldTypeImageIndex(type), image) << type;
  if (own)
    FinalizeImageCollections();
}

// Gives each test three checkable actions, all checked, and a registry that does not yet hold the
// workspace key. Tests compare the three check marks with the number stored under that key.
class FieldSortType : public FormsFixture {
protected:
  // Declared before the context and the actions, so it is destroyed after them.
  TTemporaryRegistry FRegistry;
  // The worker tells the core library.
  TFacadeContext FContext;
  QAction FDefault;
  QAction FAscending;
  QAction FDescending;
  void SetUp() override
  {
    FormsFixture::SetUp();
    // All three start checked, a state that no load in these tests leaves behind, so "untouched"
    // can be told from "loaded".
    for (QAction* action : {&FDefault, &FAscending, &FDescending}) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  // In the order default, ascending, descending, which is also the order of the stored numbers 0,
  // 1 and 2.
  QList<bool> Checked() const { return {FDefault.isChecked(), FAscending.isChecked(), FDescending.isChecked()}; }
};

TEST_F(FieldSortType, WithoutTheKeyNothingIsCheckedOrChanged)
{
  // A missing key also answers 0, the number of the default order. The unchanged check marks are
  // what tells the two apart.
  EXPECT_EQ(LoadChartsFieldSortTypeActions(&FDefault, &FAscending, &FDescending), 0);
  EXPECT_EQ(Checked(), (QList<bool>{true, true, true}));
}

TEST_F(FieldSortType, TheStoredOrderChecksItsActionAndAnUnknownOneNone)
{
  TDeverirRegistry registry;
  // The second argument creates the key. It has no value yet, which reads as 0 and now does check
  // the default action.
  ASSERT_TRUE(registry.OpenKey(u"Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s, true));
  EXPECT_EQ(LoadChartsFieldSortTypeActions(&FDefault, &FAscending, &FDescending), 0);
  EXPECT_EQ(Checked(), (QList<bool>{true, false, false}));
  ASSERT_TRUE(registry.WriteDword(u"ChartsFieldSortType"_s, 5));
  // An unknown number is returned as stored and not replaced by the default, and it clears all
  // three actions.
  EXPECT_EQ(LoadChartsFieldSortTypeActions(&FDefault, &FAscending, &FDescending), 5);
  EXPECT_EQ(Checked(), (QList<bool>{false, false, false}));
}

TEST_F(FieldSortType, ChoosingAnOrderStoresItChecksOnlyItsAction)
{
  // No key has been created in this test, so choosing an order has to create it before storing the
  // number.
  ColumnsSortByAscExecute(&FDefault, &FAscending, &FDescending, 0);
  EXPECT_EQ(Checked(), (QList<bool>{false, true, false}));
  // Without actions the function just reads the stored number; null pointers are allowed here.
  EXPECT_EQ(LoadChartsFieldSortTypeActions(nullptr, nullptr, nullptr), 1);
  ColumnsSortByDescExecute(&FDefault, &FAscending, &FDescending, 0);
  EXPECT_EQ(LoadChartsFieldSortTypeActions(&FDefault, &FAscending, &FDescending), 2);
  EXPECT_EQ(Checked(), (QList<bool>{false, false, true}));
  ColumnsSortByDefaultExecute(&FDefault, &FAscending, &FDescending, 0);
  EXPECT_EQ(LoadChartsFieldSortTypeActions(nullptr, nullptr, nullptr), 0);
}

// --- Tab menu, keys, cloud area --------------------------------------------------------------

TEST_F(WorkspaceServices, TheTabMenuEnablesCloseItemsByTheRightClickedTab)
{
  OpenSample();
  OpenPrintableChart(Chart(0));
  QMenu source;
  for (TWindowAction id : {TWindowAction::acCloseTab, TWindowAction::acCloseOtherTabs, TWindowAction::acCloseRightTabs,
                           TWindowAction::acCloseAllTabs}) {
    QAction* action = FWindow->Action(id);
    ASSERT_TRUE(action) << WindowActionName(id).toStdString();
    // The captions are replaced by the action names, so the expected lists can be compared by text
    // whatever the program's wording is.
    action->setText(WindowActionName(id));
    source.addAction(action);
  }
  struct TCase {
    int PopUpTab;
    QStringList Enabled;
  };
  const int last = FWindow->Tabs()->Count() - 1;
  ASSERT_GE(last, 1);
  // Tab 0 cannot be closed itself but has others beside it and to its right. The last tab has
  // nothing to its right. With -1 no tab was clicked and every item is off.
  const QList<TCase> cases = {
    {0, {u"acCloseOtherTabs"_s, u"acCloseRightTabs"_s}},
    {last, {u"acCloseTab"_s, u"acCloseOtherTabs"_s, u"acCloseAllTabs"_s}},
    {-1, {}},
  };
  for (const TCase& c : cases) {
    QMenu menu;
    // Starts as false so that the check below proves the builder sets it.
    bool includeTabs = false;
    BuildTabPopupMenuItems(FWindow, &source, c.PopUpTab, FWindow->Tabs()->Count(), menu, includeTabs);
    EXPECT_TRUE(includeTabs);
    QStringList enabled;
    for (QAction* action : menu.actions())
      if (action->isEnabled())
        enabled.append(action->text());
    EXPECT_EQ(enabled, c.Enabled) << "tab " << c.PopUpTab;
  }
}

// The strip's menu is the window's: right-clicking a tab offers to hide it, the others, those to
// its right, or all of them. "Hide Other Tabs" on the object list's tab hides every designer, and a
// chart opened while "Hide All" runs stays open once the others are gone.
TEST_F(WorkspaceServices, TheTabMenuHidesTheRightClickedTabTheOthersOrThoseToItsRight)
{
  OpenSample();
  // Four charts and the object list's tab make the five tabs counted below.
  for (int i = 0; i < 4; ++i)
    FWindow->OpenChartObject(Chart(i));
  TDeverirRkSmartTabs* strip = FWindow->Tabs();
  ASSERT_EQ(strip->Count(), 5);
  // Begins at 1 to leave out the object list, whose tab is never hidden here.
  const auto tabNames = [strip] {
    QStringList names;
    for (int index = 1; index < strip->Count(); ++index)
      names << strip->GetTabName(index);
    return names;
  };
  // Right-clicks the tab and chooses the enabled entry of that caption from the strip's menu.
  const auto choose = [strip](int tab, const QString& caption) {
    RightClickTab(strip, tab);
    if (strip->PopUpTab() != tab || !strip->OnCustomPopupMenuItems)
      return false;
    QMenu menu;
    bool includeTabs = false;
    strip->OnCustomPopupMenuItems(menu, includeTabs);
    for (QAction* entry : menu.actions())
      if (entry->text() == caption && entry->isEnabled()) {
        // Returns straight after triggering: the entries belong to a local menu and hiding tabs
        // changes the strip, so nothing more is read from either.
        entry->trigger();
        return true;
      }
    return false;
  };
  // The names in their first order; the later checks pick the survivors from this list.
  const QStringList opened = tabNames();

  // The entries as laid out, with the keys that hide the active tab and all tabs.
  QMenu entries;
  bool includeTabs = false;
  strip->OnCustomPopupMenuItems(entries, includeTabs);
  QStringList shown;
  for (QAction* entry : entries.actions())
    shown << entry->text() + u" "_s + entry->shortcut().toString();
  EXPECT_EQ(shown, (QStringList{u"&Hide Ctrl+W"_s, u"Hide Other Tabs "_s, u"Hide Tabs to the Right "_s,
                                u"Hide All Ctrl+Shift+W"_s}));

  // Tabs 3 and 4 go, which leaves the object list and two charts, hence a count of 3 and the first
  // two names.
  ASSERT_TRUE(choose(2, u"Hide Tabs to the Right"_s));
  ASSERT_TRUE(WaitUntil([strip] { return strip->Count() == 3; }));
  EXPECT_EQ(tabNames(), opened.mid(0, 2));
  // Of the two remaining charts the one on tab 2 stays, which is opened[1], so mid(1, 1) is
  // expected.
  ASSERT_TRUE(choose(2, u"Hide Other Tabs"_s));
  ASSERT_TRUE(WaitUntil([strip] { return strip->Count() == 2; }));
  EXPECT_EQ(tabNames(), opened.mid(1, 1));
  ASSERT_TRUE(choose(1, u"&Hide"_s));
  ASSERT_TRUE(WaitUntil([strip] { return strip->Count() == 1; }));

  for (int i = 0; i < 2; ++i)
    FWindow->OpenChartObject(Chart(i));
  ASSERT_EQ(strip->Count(), 3);
  // On tab 0 "the others" are all the chart tabs, so just the object list remains.
  ASSERT_TRUE(choose(0, u"Hide Other Tabs"_s));
  ASSERT_TRUE(WaitUntil([strip] { return strip->Count() == 1; }));

  for (int i = 0; i < 2; ++i)
    FWindow->OpenChartObject(Chart(i));
  ASSERT_TRUE(choose(1, u"Hide All"_s));
  // Opened at once, with no wait after "Hide All", so that the new tab appears while the others
  // are still being hidden.
  FWindow->OpenChartObject(Chart(3));
  const QString later = CCDeverir->chartsWorkspaceFormObtainChartName(Service(), Chart(3));
  EXPECT_TRUE(WaitUntil([&] { return tabNames() == QStringList{later}; })) << tabNames().join(u", "_s).toStdString();
}

TEST_F(WorkspaceServices, TheWindowTakesCtrlTabAndCtrlCommaOnlyWithoutAModalDialog)
{
  OpenSample();
  EXPECT_FALSE(HandleApplicationKey(FWindow, Qt::Key_Tab, Qt::NoModifier));
  // Ctrl must be the sole modifier for Tab: with Alt added the key is left to others, just as it
  // is with no modifier.
  EXPECT_FALSE(HandleApplicationKey(FWindow, Qt::Key_Tab, Qt::AltModifier | Qt::ControlModifier));
  EXPECT_TRUE(HandleApplicationKey(FWindow, Qt::Key_Tab, Qt::ControlModifier));
  // Ctrl+, opens the options dialog modally; it is closed as soon as it shows.
  QString opened;
  QTimer closer;
  // HandleApplicationKey does not return until the dialog closes, so the closer has to be running
  // beforehand and works from inside the dialog's own event loop.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened = dialog->objectName();
      dialog->reject();
    }
  });
  // Repeats every 10 ms because the dialog may not be up yet at the first tick.
  closer.start(10);
  EXPECT_TRUE(HandleApplicationKey(FWindow, Qt::Key_Comma, Qt::ControlModifier));
  // Left running, the closer would also reject the modal dialog opened below, perhaps before the
  // key is tried.
  closer.stop();
  EXPECT_EQ(opened, u"OptionForm"_s);

  QDialog modal;
  // Starts as true, so the test fails if the callback never runs.
  bool handled = true;
  // Fires once exec() serves events, when the dialog is already modal, and closes it after trying
  // the key.
  QTimer::singleShot(0, &modal, [&] {
    handled = HandleApplicationKey(FWindow, Qt::Key_Tab, Qt::ControlModifier);
    modal.reject();
  });
  modal.exec();
  EXPECT_FALSE(handled);
}

TEST_F(WorkspaceServices, CtrlTabGoesToTheNextDashboardAndCtrlShiftTabBack)
{
  OpenSample();
  const QStringList dashboards = FWindow->ObtainDashboardList();
  ASSERT_FALSE(dashboards.isEmpty());
  // Finds a dashboard by its cached name, skipping charts of the same name. Gives 0 when there is
  // none, typed so that both returns of the lambda have the same type.
  const auto handleOf = [this](const QString& name) {
    for (TCMChartsObject* object : FWindow->ObjectList())
      if (dynamic_cast<TCMChartsDashboard*>(object) && object->FName_Cache == name)
        return object->CCHandle();
    return TDeverirHandle(0);
  };
  // The active tab's caption once its designer has prepared ("Preparing - " goes then).
  const auto activeName = [this] {
    const auto prepared = [this] {
      return !FWindow->Tabs()->GetTabName(FWindow->Tabs()->ActiveTab()).startsWith(u"Preparing - "_s);
    };
    // EXPECT and not ASSERT, because the lambda returns a value.
    EXPECT_TRUE(ServeMainThreadUntil(prepared));
    return FWindow->Tabs()->GetTabName(FWindow->Tabs()->ActiveTab());
  };
  FWindow->OpenDashboardObject(handleOf(dashboards.first()));
  ASSERT_EQ(activeName(), dashboards.first());

  EXPECT_TRUE(HandleApplicationKey(FWindow, Qt::Key_Tab, Qt::ControlModifier));
  // The remainder covers a sample with a single dashboard: 1 % 1 is 0, so the next one is the same
  // one. With three, 1 % 3 gives the second.
  EXPECT_EQ(activeName(), dashboards[1 % dashboards.size()]);
  // Qt reports Shift+Tab as Key_Backtab, so this is the key that arrives for Ctrl+Shift+Tab.
  EXPECT_TRUE(HandleApplicationKey(FWindow, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(activeName(), dashboards.first());
  // Backwards from the first wraps to the last.
  EXPECT_TRUE(HandleApplicationKey(FWindow, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(activeName(), dashboards.last());

  // On the object list's tab the keys change nothing.
  const int tabs = FWindow->Tabs()->Count();
  FWindow->Tabs()->SetActiveTab(0);
  // The key still counts as handled, although neither the active tab nor the number of tabs
  // changes.
  EXPECT_TRUE(HandleApplicationKey(FWindow, Qt::Key_Tab, Qt::ControlModifier));
  EXPECT_EQ(FWindow->Tabs()->ActiveTab(), 0);
  EXPECT_EQ(FWindow->Tabs()->Count(), tabs);
}

TEST_F(WorkspaceServices, TheCloudAreaOffersTheCloudManagerAtTheTopRightWhenSignedOut)
{
  OpenSample();
  auto* area = FWindow->findChild<TChartsCloudAccountArea*>();
  ASSERT_TRUE(area);
  EXPECT_EQ(area->laCloudDesc->text(), u"Manage Cloud"_s);
  EXPECT_TRUE(area->BadgeImageName().isEmpty());
  // The avatar is drawn by itself, so a painted pixel cannot come from the widgets around it.
  EXPECT_TRUE(HasPaintedPixel(DrawnAlone(area->imgUserAvatar, 1)));
  // QRect::right() is left + width - 1, so an area flush with the window's edge ends at width - 1.
  // The same holds directly after a resize, without waiting.
  EXPECT_EQ(area->geometry().right(), FWindow->width() - 1);
  FWindow->resize(FWindow->width() + 50, FWindow->height());
  EXPECT_EQ(area->geometry().right(), FWindow->width() - 1);
}

TEST(CloudAccountArea, BadgePictureByNotificationCount)
{
  // Counts of 1 and 5 have a picture with their own number, from 6 on one shared "5P" picture
  // serves, and zero or less shows no badge.
  const QList<std::pair<int, QString>> cases = {
    {-1, QString()},
    {0, QString()},
    {1, u"DEVERIR_CLOUD_BADGE1"_s},
    {5, u"DEVERIR_CLOUD_BADGE5"_s},
    {6, u"DEVERIR_CLOUD_BADGE5P"_s},
    {7, u"DEVERIR_CLOUD_BADGE5P"_s},
  };
  for (const auto& [count, name] : cases)
    EXPECT_EQ(CloudBadgeImageName(count), name) << count;
}

// --- Session memory of editor windows --------------------------------------------------------

class TEditorForm : public TBaseForm {
  Q_OBJECT
};
// Q_OBJECT gives the class a meta-object name of its own. The memory is kept by class, and without
// the macro className() would give the name of the base for both forms.
class TOtherEditorForm : public TBaseForm {
  Q_OBJECT
};

TEST(ChartsFormSessionInfo, PlaceSizesAndColumnsComeBackForTheNextWindowOfTheClass)
{
  TChartsFormSessionInfoSaveLoadManager manager;
  {
    TEditorForm first;
    first.setGeometry(100, 120, 400, 300);
    const QRect before = first.geometry();
    // The first load finds nothing and leaves the form as it is, but it does create the entry for
    // the class.
    manager.LoadRect(&first);
    EXPECT_EQ(first.geometry(), before) << "nothing remembered yet";
    ASSERT_TRUE(manager.Find(u"TEditorForm"_s)) << "loading makes the entry";
    first.move(140, 160);
    first.resize(420, 310);
    manager.SaveRect(&first);
    QWidget pane(&first);
    pane.resize(180, 90);
    // Sizes are stored under the name passed in, not under the widget's object name, which is
    // empty here. Width and height are saved by separate calls.
    manager.SaveControlWidth(&first, u"plLeft"_s, &pane);
    manager.SaveControlHeight(&first, u"plLeft"_s, &pane);
    QTableWidget grid(2, 2, &first);
    grid.horizontalHeader()->resizeSection(1, 77);
    manager.SaveGridColumnWidth(&first, u"Value"_s, grid.horizontalHeader(), 1);
  }
  // The first window and its controls are already destroyed, so what comes back now can only come
  // from the manager.
  TEditorForm second;
  manager.LoadRect(&second);
  EXPECT_EQ(second.pos(), QPoint(140, 160));
  EXPECT_EQ(second.size(), QSize(420, 310));
  QWidget pane(&second);
  // A size unlike the saved 180 by 90, so that the effect of loading can be seen.
  pane.resize(10, 10);
  manager.LoadControlWidth(&second, u"plLeft"_s, &pane);
  manager.LoadControlHeight(&second, u"plLeft"_s, &pane);
  EXPECT_EQ(pane.size(), QSize(180, 90));
  // A name without a saved value leaves the control at its present size.
  manager.LoadControlWidth(&second, u"never saved"_s, &pane);
  EXPECT_EQ(pane.size(), QSize(180, 90));
  QTableWidget grid(2, 2, &second);
  manager.LoadGridColumnWidth(&second, u"Value"_s, grid.horizontalHeader(), 1);
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 77);

  // A form that centres itself keeps its place but takes the size.
  TEditorForm centred;
  // The form's Position decides whether the saved place is used: a centred form stays at 5, 6 and
  // takes just the 420 by 310.
  centred.setProperty("Position", int(poScreenCenter));
  centred.move(5, 6);
  manager.LoadRect(&centred);
  EXPECT_EQ(centred.pos(), QPoint(5, 6));
  EXPECT_EQ(centred.size(), QSize(420, 310));

  // Another class has a memory of its own.
  TOtherEditorForm other;
  other.resize(50, 60);
  manager.LoadRect(&other);
  EXPECT_EQ(other.size(), QSize(50, 60));
}

TEST(ChartsFormSessionInfo, AZeroRectangleAtTheOriginCountsAsNothingRemembered)
{
  TChartsFormSessionInfoSaveLoadManager manager;
  TEditorForm form;
  // Four zeros cannot be told from an entry that was never filled, so the next form keeps its own
  // geometry.
  form.setGeometry(0, 0, 0, 0);
  manager.SaveRect(&form);
  TEditorForm next;
  next.setGeometry(30, 40, 200, 100);
  manager.LoadRect(&next);
  EXPECT_EQ(next.geometry(), QRect(30, 40, 200, 100));
}

// --- Small routines --------------------------------------------------------------------------

TEST(WorkspaceUtilities, PicturesShrinkEachSideToItsLimitOnItsOwn)
{
  QTemporaryDir folder;
  struct TCase {
    QSize Picture;
    QSize Expected;
  };
  // Each side is cut to its limit without keeping the proportions: 400 by 300 becomes 200 by 200,
  // 400 by 100 becomes 200 by 100, and a smaller picture is not enlarged.
  for (const TCase& c : {TCase{{400, 100}, {200, 100}}, TCase{{400, 300}, {200, 200}}, TCase{{50, 40}, {50, 40}}}) {
    QImage picture(c.Picture, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = folder.filePath(u"p.png"_s);
    ASSERT_TRUE(picture.save(path, "PNG"));
    QImage loaded;
    ASSERT_TRUE(LoadScaledImageFromFile(loaded, path, 200, 200));
    EXPECT_EQ(loaded.size(), c.Expected);
  }
  // On failure the target image must keep its contents. Its odd size of 3 by 3 shows that neither
  // the missing nor the unreadable file replaced it.
  QImage untouched(3, 3, QImage::Format_RGB32);
  EXPECT_FALSE(LoadScaledImageFromFile(untouched, folder.filePath(u"missing.png"_s), 200, 200));
  QFile junk(folder.filePath(u"junk.png"_s));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture");
  junk.close();
  EXPECT_FALSE(LoadScaledImageFromFile(untouched, junk.fileName(), 200, 200));
  EXPECT_EQ(untouched.size(), QSize(3, 3));
}

TEST(WorkspaceUtilities, FileStateReportsExistenceAndANewerStamp)
{
  QTemporaryDir folder;
  // Both flags start as the opposite of what is expected, so the function has to write them even
  // when the file is missing.
  bool exists = true;
  bool changed = true;
  int32_t age = 0;
  // 42 is the stamp known so far; for a missing file it is handed back as the age.
  ObtainFileState(folder.filePath(u"none"_s), 42, exists, changed, age);
  EXPECT_FALSE(exists);
  EXPECT_FALSE(changed);
  EXPECT_EQ(age, 42);

  QFile file(folder.filePath(u"f"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ObtainFileState(file.fileName(), 0, exists, changed, age);
  EXPECT_TRUE(exists);
  EXPECT_TRUE(changed);
  EXPECT_EQ(age, DosDateTimeOf(QFileInfo(file.fileName()).lastModified()));
  // The variable serves as both the known stamp and the result, so the second call compares the
  // file with the stamp the first one found.
  ObtainFileState(file.fileName(), age, exists, changed, age);
  EXPECT_FALSE(changed) << "the same stamp is no change";
  // DOS stamps begin in 1980; an earlier date cannot be expressed and gives -1.
  EXPECT_EQ(DosDateTimeOf(QDateTime(QDate(1979, 12, 31), QTime(0, 0))), -1);
  // The upper 16 bits hold the date: year 0 since 1980, month 1 shifted by 5, day 1, which is 33.
  // The lower ones hold the time in steps of two seconds, so 2 seconds is 1. Together that is 33 *
  // 65536 + 1 = 2162689.
  EXPECT_EQ(DosDateTimeOf(QDateTime(QDate(1980, 1, 1), QTime(0, 0, 2))), int32_t((1 << 5 | 1) << 16 | 1));
}

TEST(WorkspaceUtilities, TheLoadingPictureLoopsTwelveFramesAndTheDotsChangeEveryTenTicks)
{
  EXPECT_EQ(TChartsLoadingAnimation::FrameName(0), u"CHARTS_SCHEMA_LOADING_1"_s);
  EXPECT_EQ(TChartsLoadingAnimation::FrameName(11), u"CHARTS_SCHEMA_LOADING_12"_s);
  // Frame names count from 1, and tick 12 wraps round to the first.
  EXPECT_EQ(TChartsLoadingAnimation::FrameName(12), u"CHARTS_SCHEMA_LOADING_1"_s);
  QStringList dots;
  // PendingText has a value only on ticks where the dots change: 0, 10, 20, 30 and 40 in this
  // range. The fifth text is empty again because the cycle has four steps.
  for (int tag = 0; tag < 45; ++tag)
    if (const auto text = TChartsLoadingAnimation::PendingText(tag))
      dots.append(*text);
  EXPECT_EQ(dots, (QStringList{u""_s, u"."_s, u".."_s, u"..."_s, u""_s}));

  QLabel picture;
  QLabel text;
  QLabel pending;
  auto* animation = new TChartsLoadingAnimation(&picture, &text, &pending);
  animation->Start();
  EXPECT_TRUE(animation->IsRunning());
  EXPECT_EQ(animation->Tag(), 1) << "one tick at once";
  EXPECT_EQ(text.text(), u"Preparing"_s);
  EXPECT_FALSE(picture.pixmap().isNull());
  // Start has already used tick 0, so these ten calls handle ticks 1 to 10, and tick 10 sets the
  // single dot.
  for (int i = 0; i < 10; ++i)
    animation->Tick();
  EXPECT_EQ(pending.text(), u"."_s);
  animation->Stop(true);
  EXPECT_FALSE(animation->IsRunning());
  EXPECT_EQ(text.text(), u"Error"_s);
  EXPECT_TRUE(picture.isHidden());
  EXPECT_TRUE(pending.isHidden());
}

TEST(WorkspaceUtilities, DashboardCursorNumbers)
{
  // Both 40 and 47 go up by 6, to 46 and 53, the first and last of the rotation pictures tested
  // below. Numbers without a translation, such as 99 and 0, come back unchanged.
  const QList<std::pair<int, int>> cases = {
    {5, crNo}, {32, 3},  {33, 4},  {34, crSizeNS}, {35, crSizeWE}, {36, crSizeNESW}, {37, crSizeNWSE}, {38, 5},
    {39, 6},   {40, 46}, {47, 53}, {64, 13},       {65, 11},       {66, 25},         {69, 14},         {73, 39},
    {82, 32},  {85, 34}, {86, 43}, {88, 45},       {99, 99},       {0, 0},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(DVCursorToCursor(in), out) << in;
}

TEST(WorkspaceUtilities, ViewCursorsTakeTheShapeOfTheirProgramCursor)
{
  // This agrees with the number table above: 64 stands for 13, which has a drawn picture and so
  // gives BitmapCursor, while 32 and 33 stand for 3 and 4, Qt's own hands.
  const QList<std::pair<int32_t, Qt::CursorShape>> cases = {
    {34, Qt::SizeVerCursor},
    {35, Qt::SizeHorCursor},
    {36, Qt::SizeBDiagCursor},
    {37, Qt::SizeFDiagCursor},
    {5, Qt::ForbiddenCursor},
    {-21, Qt::PointingHandCursor},
    {-22, Qt::SizeAllCursor},
    {-4, Qt::IBeamCursor},
    {32, Qt::OpenHandCursor},
    {33, Qt::ClosedHandCursor},
    // The image pointer is our own picture; a number without one is the arrow.
    {64, Qt::BitmapCursor},
    {99, Qt::ArrowCursor},
    {0, Qt::ArrowCursor},
  };
  for (const auto& [in, shape] : cases)
    EXPECT_EQ(DVViewCursor(in).shape(), shape) << in;
}

TEST(WorkspaceUtilities, EachDrawnCursorHasItsOwnPictureAndHotSpot)
{
  // The rotation handles point at their centre; the others with the tip of their arrow.
  const std::initializer_list<int> pointers = {5,  6,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                               20, 21, 22, 23, 24, 25, 28, 32, 33, 34, 35, 36, 42,
                                               43, 44, 45};
  const std::initializer_list<int> rotations = {46, 47, 48, 49, 50, 51, 52, 53};
  // Maps the raw pixels of each picture to the number that drew it first, so that a repeated
  // picture can be reported with both numbers.
  QHash<QByteArray, int> seen;
  const auto expectDrawn = [&seen](int number, QPoint hotSpot) -> QImage {
    const QCursor cursor = ProgramCursor(number);
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << number;
    EXPECT_FALSE(ProgramCursorName(number).isEmpty()) << number;
    EXPECT_EQ(cursor.hotSpot(), hotSpot) << number;
    const QPixmap picture = cursor.pixmap();
    // Measured in device-independent units, so a picture made for a high-resolution screen still
    // counts as 32 by 32.
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(32, 32)) << number;
    // Brought to one pixel format first, since equal pictures in different formats would have
    // different bytes.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    EXPECT_FALSE(seen.contains(bytes)) << number << " draws the picture of " << seen.value(bytes);
    seen.insert(bytes, number);
    return image;
  };
  for (int number : pointers) {
    const QImage image = expectDrawn(number, QPoint(1, 1));
    // The sample points are given on the 32 by 32 grid and scaled to real pixels: at a ratio of 2,
    // (3, 8) is read at (6, 16).
    const qreal ratio = image.devicePixelRatio();
    EXPECT_LT(qGray(image.pixel(QPoint(3, 8) * ratio)), 64) << number << ": the arrow's body is black";
    EXPECT_EQ(qAlpha(image.pixel(QPoint(30, 2) * ratio)), 0) << number << ": clear beside the arrow";
  }
  for (int number : rotations)
    expectDrawn(number, QPoint(16, 16));
  // The view picture stands under two numbers.
  EXPECT_EQ(ProgramCursorName(41), ProgramCursorName(10));
  // Number 41 is left out of the list above, because sharing its picture with 10 would fail the
  // check for repeats.
  EXPECT_EQ(ProgramCursor(41).pixmap().toImage(), ProgramCursor(10).pixmap().toImage());
  EXPECT_TRUE(ProgramCursorName(3).isEmpty()) << "the hands are Qt's own";
  // 54 is one past the last rotation picture.
  EXPECT_TRUE(ProgramCursorName(54).isEmpty());
}

TEST(WorkspaceUtilities, StatusTextCountsByKindOrSelection)
{
  // The members are filled by position: the second is charts and the third dashboards. Kinds with
  // a count of zero are left out of the text.
  const TObjectListCounts counts{0, 3, 1, 0, 0};
  EXPECT_EQ(ObjectListStatusText(0, counts, {}), u" 3 charts, 1 dashboard"_s);
  TObjectListFilters chartsOnly;
  chartsOnly.All = false;
  chartsOnly.Chart = true;
  // A filter that asks for charts alone names them even at zero, so the text does not go blank.
  EXPECT_EQ(ObjectListStatusText(0, TObjectListCounts{}, chartsOnly), u" 0 charts"_s);
  // Any selection replaces the counts by kind, with the singular for exactly one item.
  EXPECT_EQ(ObjectListStatusText(1, counts, {}), u" 1 item selected"_s);
  EXPECT_EQ(ObjectListStatusText(4, counts, {}), u" 4 items selected"_s);
  EXPECT_EQ(ObjectListStatusText(0, TObjectListCounts{1, 1, 0, 0, 2}, {}),
            u" 1 data source, 1 chart, 2 unknown items"_s);
}

} // namespace

#include "ChartsWorkspaceServicesTest.moc"

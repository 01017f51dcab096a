// The information pane of the workspace window follows the selection of the object list; the
// information pages frame behind it; and the reload bar that a changed workspace raises.
#include "workspace/ChartsWorkspaceDesignForm.h"
#include "workspace/ChartsWorkspaceObjectList.h"

#include "chart/ChartsChartDesign.h"

#include "core/DeverirOptions.h"
#include "core/SizeDateTexts.h"
#include "support/ContrastShots.h"
#include "support/ImageChecks.h"
#include "theme/ThemeStyle.h"

#include "model/CMChartsChart.h"
#include "model/CMObjectType.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "theme/NotificationBar.h"
#include "theme/ThemedButton.h"
#include "widgets/InfoPage.h"
#include "widgets/InfoPageControlFrame.h"
#include "theme/ProgramTabStrip.h"

#include "WorkspaceWindowFixture.h"

#include <QDateTime>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QFile>
#include <QDir>
#include <QTextCursor>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Where the view draws the icon of the row's first column, in the view's own coordinates.
QRect IconBox(QTreeView* view, const QModelIndex& index)
{
  QStyleOptionViewItem option;
  option.initFrom(view->viewport());
  option.rect = view->visualRect(index);
  option.features = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
  const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
  option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(small, small);
  option.decorationPosition = QStyleOptionViewItem::Left;
  option.decorationAlignment = Qt::AlignCenter;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.text = index.data().toString();
  const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, view);
  return box.translated(view->viewport()->mapTo(view, QPoint()));
}

// The device pixels of the box that the icon drawn in it covers: the bounding box of the pixels
// that differ from the row's background.
QRect InkBounds(const QImage& image, const QRect& logicalBox, const QColor& background)
{
  const QRect box = DeviceArea(image, logicalBox) & image.rect();
  const QRgb paper = background.rgb();
  QRect ink;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (std::max({std::abs(qRed(pixel) - qRed(paper)), std::abs(qGreen(pixel) - qGreen(paper)),
                    std::abs(qBlue(pixel) - qBlue(paper))}) > 40)
        ink |= QRect(x, y, 1, 1);
    }
  return ink;
}

// At two device pixels per logical pixel each row's icon fills its 16-pixel box with 32 device
// pixels, as at one device pixel it fills 16; a drawing shown at half its size would leave most of
// the box empty. In both themes at either density each icon stands out from its row as a mark
// must. Checked on the pictures kept in test-output/mends.
void ExpectIconsFillTheirBoxes(TBaseForm* window, QTreeView* view, const QString& name)
{
  ASSERT_GT(view->model()->rowCount(), 0) << name.toStdString();
  // The window takes each theme as a switch of theme gives it to the open windows.
  const std::vector<TMendShot> shots = ShootMend(view, name, [window](bool) { window->ApplyTheme(); });
  for (const TMendShot& shot : shots) {
    // A picture at less than the screen's density is none the screen shows.
    if (shot.Ratio < view->devicePixelRatioF())
      continue;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      const QModelIndex index = view->model()->index(row, 0);
      // Rows scrolled out of the pane are not in the picture.
      if (!view->viewport()->rect().contains(view->visualRect(index)))
        continue;
      const std::string where =
        name.toStdString() + ", " + ShotName(shot) + ", " + index.data().toString().toStdString();
      const QRect rowArea = view->visualRect(index).translated(view->viewport()->mapTo(view, QPoint()));
      const QColor background = DominantColor(shot.Image, DeviceArea(shot.Image, rowArea));
      EXPECT_GE(InkContrast(shot.Image, DeviceArea(shot.Image, IconBox(view, index)), background), MarkContrastMinimum)
        << where;
      if (shot.Ratio < 2)
        continue;
      const QRect ink = InkBounds(shot.Image, IconBox(view, index), background);
      EXPECT_GT(std::max(ink.width(), ink.height()), 20) << where;
    }
  }
}

TEST(InfoPageControlFrame, PagesTabsAndHeaders)
{
  TInfoPageControlFrame frame;
  QList<TInfoPage*> changed;
  frame.OnPageChanged = [&changed](TInfoPage* page) { changed.append(page); };
  TInfoPage* general =
    frame.addPage(new QLabel, u"General"_s, u"INFO_GENERAL"_s, u"INFO_GENERAL_SELECTED"_s, true, false);
  TInfoPage* usedBy = frame.addPage(new QLabel, u"Used By"_s, u"INFO_USEDBY"_s, u"INFO_USEDBY_SELECTED"_s, true, true);
  frame.show();
  // The first page added is active at once; adding raises no event.
  EXPECT_EQ(frame.ActivePage(), general);
  EXPECT_TRUE(changed.isEmpty());
  EXPECT_TRUE(frame.IsTitlePanelShown());

  frame.setActivePage(usedBy);
  EXPECT_EQ(frame.ActivePage(), usedBy);
  EXPECT_EQ(changed, QList<TInfoPage*>{usedBy});
  EXPECT_EQ(frame.SectionHeaderText(), u"Used By"_s);
  EXPECT_TRUE(usedBy->isVisible());
  EXPECT_FALSE(general->isVisible());
  // The page's header can be forced away; for the active page at once.
  frame.SetPageHeaderHidden(usedBy, true);
  EXPECT_FALSE(frame.IsTitlePanelShown());
  frame.SetPageHeaderHidden(usedBy, false);
  EXPECT_TRUE(frame.IsTitlePanelShown());

  // Hiding the active page's tab activates the first page and reports the first page.
  changed.clear();
  frame.SetPageHidden(usedBy, true);
  EXPECT_EQ(frame.ActivePage(), general);
  EXPECT_EQ(changed, QList<TInfoPage*>{general});
  // A page whose tab is hidden cannot be activated.
  changed.clear();
  frame.setActivePage(usedBy);
  EXPECT_EQ(frame.ActivePage(), general);
  EXPECT_TRUE(changed.isEmpty());
  frame.setActivePage(7);
  EXPECT_EQ(frame.ActivePage(), general);

  // The share link comes with a share event; the message stays hidden while empty.
  frame.setTitlePanelDetails(u"Title"_s, u"Subtitle"_s, QString(), QString(), QString(), -1);
  EXPECT_FALSE(frame.IsShareShown());
  bool shared = false;
  frame.OnShare = [&shared] { shared = true; };
  frame.setTitlePanelDetails(u"Title"_s, u"Subtitle"_s, QString(), QString(), u"a\nb"_s, -1);
  EXPECT_TRUE(frame.IsShareShown());
  EXPECT_EQ(frame.TitleText(), u"Title"_s);
  EXPECT_EQ(frame.SubtitleText(), u"Subtitle"_s);
  EXPECT_EQ(frame.MessageText(), u"a\nb"_s);
}

// A title wider than its box shows its start and ends in an ellipsis, with the whole title as its
// tooltip; once the pane is wide enough it shows whole again.
TEST(InfoPageControlFrame, ALongTitleShowsItsStartAndEndsInAnEllipsis)
{
  TInfoPageControlFrame frame;
  frame.addPage(new QLabel, u"General"_s, u"INFO_GENERAL"_s, u"INFO_GENERAL_SELECTED"_s, true, false);
  frame.resize(240, 400);
  frame.show();
  const QString title = u"Quarterly revenue by region and product line for every sales office"_s;
  frame.setTitlePanelDetails(title, u"BI Workspace"_s, QString(), QString(), QString(), -1);
  QCoreApplication::processEvents();
  auto* box = frame.findChild<QLineEdit*>(u"edTitle"_s);
  ASSERT_TRUE(box);
  EXPECT_EQ(frame.TitleText(), title);
  EXPECT_EQ(box->cursorPosition(), 0);
  EXPECT_TRUE(box->text().endsWith(QChar(0x2026))) << box->text().toStdString();
  EXPECT_TRUE(title.startsWith(box->text().chopped(1))) << box->text().toStdString();
  EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), box->width());
  EXPECT_EQ(box->toolTip(), title);

  frame.resize(1600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(box->text(), title);
  EXPECT_TRUE(box->toolTip().isEmpty());
}

class WorkspaceInfoPane : public TWorkspaceWindowFixture {};

// In the dark theme the title picture stands out from the pane by at least 3:1 (WCAG contrast).
TEST(InfoPageControlFrame, DarkTitlePictureIsReadable)
{
  DeverirOptions.DeverirTheme = themeDark;
  ApplyDarkStyle(false);
  {
    TInfoPageControlFrame frame;
    frame.applyTheme(true);
    frame.setTitlePanelDetails(u"Sales"_s, u"BI Workspace"_s, u"CHARTS_64"_s, QString(), QString(), -1);
    const QColor pane = frame.palette().color(QPalette::Window);
    EXPECT_LT(pane.lightness(), 100);
    QImage shown(frame.TitlePicture().size(), QImage::Format_RGB32);
    shown.fill(pane);
    QPainter(&shown).drawPixmap(0, 0, frame.TitlePicture());
    EXPECT_GE(InkContrast(shown, shown.rect(), pane), 3.0);
  }
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyLightStyle(false);
}

TEST_F(WorkspaceInfoPane, ThePaneDescribesWhatIsSelected)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  TInfoPageControlFrame* pane = window->InfoPageControl();
  // Freshly opened, nothing is selected: the pane describes the workspace with its properties.
  EXPECT_EQ(pane->TitleText(), u"Sales"_s);
  EXPECT_EQ(pane->SubtitleText(), u"BI Workspace"_s);
  EXPECT_TRUE(window->ObjectInfoFrame()->IsShowingRows());
  struct TCase {
    QList<QString> Selected;
    QString Title;
    QString Subtitle;
    bool UsedByShown;
  };
  const QList<TCase> cases = {
    {{u"Amount by Region"_s}, u"Amount by Region"_s, u"Vertical Bar Chart"_s, true},
    {{u"Sales Overview"_s}, u"Sales Overview"_s, u"Dashboard"_s, false},
    {{u"Amount by Region"_s, u"Monthly Amount"_s}, u"2 items selected"_s, QString(), false},
    {{}, u"Sales"_s, u"BI Workspace"_s, false},
  };
  for (const TCase& item : cases) {
    for (const QString& name : item.Selected)
      ASSERT_NE(RowOf(window, name), -1) << item.Title.toStdString();
    SelectRows(window, item.Selected);
    EXPECT_EQ(pane->TitleText(), item.Title);
    EXPECT_FALSE(pane->TitlePicture().isNull()) << item.Title.toStdString();
    EXPECT_EQ(pane->SubtitleText(), item.Subtitle) << item.Title.toStdString();
    EXPECT_EQ(!pane->IsPageHidden(window->UsedByInfoPane()), item.UsedByShown) << item.Title.toStdString();
    // The using page is never offered.
    EXPECT_TRUE(pane->IsPageHidden(window->UsingInfoPane())) << item.Title.toStdString();
  }
  // One object: its properties on the general page.
  SelectRows(window, {u"Monthly Amount"_s});
  EXPECT_TRUE(window->ObjectInfoFrame()->IsShowingRows());
  EXPECT_EQ(window->UsedByInfoPane()->Text(), u"Loading..."_s);
}

// A window on its start page has no pane yet; the pane comes when the object list shows, shown
// and in the theme the window took before.
TEST_F(WorkspaceInfoPane, ThePaneIsBuiltWhenTheObjectListFirstShowsInTheWindowsTheme)
{
  struct TCase {
    bool Dark;
  };
  for (const TCase& item : {TCase{false}, TCase{true}}) {
    DeverirOptions.DeverirTheme = item.Dark ? themeDark : themeWindows;
    item.Dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    // Each case's window goes with it: one still showing the file would be brought forward instead.
    const std::unique_ptr<TChartsWorkspaceDesignForm> owned(NewWindow());
    TChartsWorkspaceDesignForm* window = owned.get();
    EXPECT_EQ(window->findChild<TInfoPageControlFrame*>(), nullptr) << item.Dark;
    OpenAndWait(window, SamplePath());
    auto* pane = window->findChild<TInfoPageControlFrame*>();
    ASSERT_NE(pane, nullptr) << item.Dark;
    EXPECT_EQ(window->InfoPageControl(), pane);
    EXPECT_TRUE(pane->isVisible()) << item.Dark;
    EXPECT_EQ(pane->TitleText(), u"Sales"_s);
    EXPECT_EQ(pane->palette().color(QPalette::Window) == QColor(0x28, 0x28, 0x28), item.Dark);
  }
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyLightStyle(false);
}

TEST_F(WorkspaceInfoPane, TheDependencyTreesListEveryObjectOnceWhenFlatAndNestTheRestAsTrees)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  // A dashboard uses charts, and each chart its data source: two levels.
  SelectRows(window, {u"Sales Overview"_s});
  QTreeView* tree = window->UsingTree();
  const auto* model = static_cast<const TChartsRelationTreeModel*>(tree->model());
  ASSERT_TRUE(WaitUntil([model] { return model->rowCount() > 0; }));
  ASSERT_TRUE(window->IsFlattenTree());
  QList<int32_t> flatTypes;
  QList<TDeverirHandle> flatObjects;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    EXPECT_EQ(model->rowCount(index), 0);
    flatTypes << model->Info(index)->FObjectType;
    EXPECT_FALSE(flatObjects.contains(model->Info(index)->FCMBase));
    flatObjects << model->Info(index)->FCMBase;
  }
  // Data sources first, then the charts.
  EXPECT_EQ(flatTypes.first(), int32_t(TCMObjectType::ChartsDataSource));
  EXPECT_EQ(flatTypes.last(), int32_t(TCMObjectType::ChartsChart));
  EXPECT_TRUE(std::is_sorted(flatTypes.begin(), flatTypes.end(), [](int32_t a, int32_t b) {
    return a == int32_t(TCMObjectType::ChartsDataSource) && b != a;
  }));

  window->SetIsFlattenTree(false);
  QList<TDeverirHandle> nestedObjects;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex chart = model->index(row, 0);
    EXPECT_EQ(model->Info(chart)->FObjectType, int32_t(TCMObjectType::ChartsChart));
    ASSERT_EQ(model->rowCount(chart), 1);
    const QModelIndex source = model->index(0, 0, chart);
    EXPECT_EQ(model->parent(source), chart);
    EXPECT_EQ(model->Info(source)->FObjectType, int32_t(TCMObjectType::ChartsDataSource));
    for (const QModelIndex& index : {chart, source})
      if (!nestedObjects.contains(model->Info(index)->FCMBase))
        nestedObjects << model->Info(index)->FCMBase;
  }
  std::sort(flatObjects.begin(), flatObjects.end());
  std::sort(nestedObjects.begin(), nestedObjects.end());
  EXPECT_EQ(nestedObjects, flatObjects);
}

// The sample reaches its pipeline data source as the README says: the chart on "Sales Lines" opens
// from the object list, and its tab's Using list opens the data source's designer.
TEST_F(WorkspaceInfoPane, TheSamplesPipelineDataSourceOpensFromItsChartsUsingList)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  SelectRows(window, {u"Shipped Amount by Category"_s});
  window->PopupMainPopup();
  QAction* designChart = window->PopupMainMenu()->actions().value(0);
  ASSERT_TRUE(designChart);
  EXPECT_EQ(designChart->text(), u"Design Chart"_s);
  designChart->trigger();
  auto* chartTab = window->findChild<TChartsChartDesignForm*>();
  ASSERT_TRUE(chartTab);
  QTreeView* tree = chartTab->UsingTree();
  ASSERT_TRUE(WaitUntil([tree] { return tree->model()->rowCount() > 0; }));
  const QModelIndexList found =
    tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, u"Sales Lines"_s, 1, Qt::MatchRecursive);
  ASSERT_EQ(found.size(), 1);
  emit tree->customContextMenuRequested(tree->visualRect(found.first()).center());
  QAction* design = nullptr;
  for (QMenu* menu : chartTab->findChildren<QMenu*>())
    for (QAction* action : menu->actions())
      if (action->text() == u"Design Data Source"_s)
        design = action;
  ASSERT_TRUE(design);
  design->trigger();
  ASSERT_TRUE(WaitUntil([window] { return window->Tabs()->Count() == 3; }));
  EXPECT_EQ(window->Tabs()->GetTabName(2), u"Sales Lines"_s);
}

TEST_F(WorkspaceInfoPane, TheChosenPageIsKeptAcrossSelections)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  TInfoPageControlFrame* pane = window->InfoPageControl();
  SelectRows(window, {u"Amount by Region"_s});
  pane->TabOf(window->UsedByInfoPane())->click();
  EXPECT_EQ(pane->ActivePage(), window->UsedByInfoPane());
  SelectRows(window, {u"Sales Overview"_s});
  EXPECT_NE(pane->ActivePage(), window->UsedByInfoPane());
  SelectRows(window, {u"Monthly Amount"_s});
  EXPECT_EQ(pane->ActivePage(), window->UsedByInfoPane());
}

TEST_F(WorkspaceInfoPane, TheUsedByPageListsWhatUsesTheSelectedChart)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  QTreeView* tree = window->UsedByTree();
  struct TCase {
    QString Chart;
    QStringList UsedBy; // empty: the page says there is none
  };
  const QList<TCase> cases = {
    {u"Monthly Amount"_s, {u"Sales Overview"_s}},
    {u"Quantity by Quarter"_s, {}},
  };
  for (const TCase& item : cases) {
    SelectRows(window, {item.Chart});
    if (item.UsedBy.isEmpty()) {
      ASSERT_TRUE(WaitUntil([window] { return window->UsedByInfoPane()->Text() == u"No Used By available."_s; }))
        << item.Chart.toStdString();
      EXPECT_TRUE(tree->isHidden());
      continue;
    }
    ASSERT_TRUE(WaitUntil([tree] { return !tree->isHidden(); })) << item.Chart.toStdString();
    QStringList rows;
    for (int row = 0; row < tree->model()->rowCount(); ++row)
      rows << tree->model()->index(row, 0).data().toString();
    EXPECT_EQ(rows, item.UsedBy);
  }

  // The rows' menu: the object's designer, then the tree commands, flat at first.
  SelectRows(window, {u"Amount by Region"_s});
  ASSERT_TRUE(WaitUntil([tree] { return !tree->isHidden() && tree->model()->rowCount() == 1; }));
  tree->setCurrentIndex(tree->model()->index(0, 0));
  window->DependencyTreePopup(tree);
  QStringList entries;
  for (QAction* action : window->DependencyTreeMenu()->actions())
    entries << (action->isSeparator() ? u"-"_s
                                      : (action->isEnabled() ? QString() : u"!"_s) + action->text() +
                                          (action->isChecked() ? u"*"_s : QString()));
  EXPECT_EQ(entries, (QStringList{u"Design Dashboard"_s, u"-"_s, u"!Expand All"_s, u"!Collapse All"_s,
                                  u"Flatten Object List*"_s}));
  window->DependencyTreeMenu()->actions().first()->trigger();
  EXPECT_EQ(window->Tabs()->Count(), 2);
}

TEST_F(WorkspaceInfoPane, TheReloadBarShowsWhenTheWorkspaceFileChangedAndReloadReadsItAgain)
{
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(folder, u"Watched.qbi"_s, {}, true);
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, path);
  EXPECT_FALSE(window->IsReloadBarShown());
  EXPECT_FALSE(window->IsCompatibleBarShown());
  const int before = window->ObjectListModel()->rowCount();

  // The file changes on disk: the core library says so and the bar comes.
  WriteSampleCopy(folder, u"Watched.qbi"_s, AppendCopyOfFirst(u"charts"_s, u"Added Elsewhere"_s), false);
  ASSERT_TRUE(WaitUntil([window] { return window->IsReloadBarShown(); }));
  EXPECT_EQ(window->NotificationBarReload()->Message(),
            u"The BI workspace has been modified on server. Do you want to reload it?"_s);
  window->NotificationBarReload()->DismissButton()->click();
  EXPECT_FALSE(window->IsReloadBarShown());

  // The change of another form's file is not this window's.
  const TDeverirHandle formRef = CCDeverir->obtainFormServiceCMFormRef(window->CSFormHandle());
  CONotificationCenter->postNotification(u"DeverirCloudFileUpdated"_s, formRef + 1000, nullptr);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->IsReloadBarShown());
  CONotificationCenter->postNotification(u"DeverirCloudFileUpdated"_s, formRef, nullptr);
  ASSERT_TRUE(WaitUntil([window] { return window->IsReloadBarShown(); }));

  const TDeverirHandle oldService = window->CSFormHandle();
  ASSERT_EQ(window->NotificationBarReload()->Buttons().size(), 1);
  window->NotificationBarReload()->Buttons().first()->click();
  EXPECT_FALSE(window->IsReloadBarShown());
  ASSERT_TRUE(WaitUntil([window] { return !window->IsPreparingWorkspace(); }));
  EXPECT_FALSE(window->IsStartPageShown());
  EXPECT_NE(window->CSFormHandle(), oldService);
  EXPECT_EQ(window->ExternalFilePath(), path);
  EXPECT_EQ(window->ObjectListModel()->rowCount(), before + 1);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// A workspace file deleted or moved while it is open: the bar names the file and says it is gone,
// offering no reload; it goes when the file is back as it was read, and when the workspace is
// closed, also when the file went while a reload was offered.
TEST_F(WorkspaceInfoPane, TheFileGoneBarNamesTheFileAndGoesWhenItIsBackOrTheWorkspaceIsClosed)
{
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(folder, u"Watched.qbi"_s, {}, true);
  const QString away = folder.filePath(u"Moved.qbi"_s);
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, path);
  const auto shownBars = [window] {
    return QStringList{window->IsReloadBarShown() ? u"reload"_s : QString(),
                       window->IsFileGoneBarShown() ? u"gone"_s : QString()}
      .filter(QRegularExpression(u"."_s));
  };

  ASSERT_TRUE(QFile::rename(path, away));
  ASSERT_TRUE(WaitUntil([window] { return window->IsFileGoneBarShown(); }));
  EXPECT_EQ(shownBars(), QStringList{u"gone"_s});
  EXPECT_EQ(window->NotificationBarFileGone()->Message(),
            u"The BI workspace file \"%1\" has been deleted or moved. The workspace stays open as it was read."_s.arg(
              QDir::toNativeSeparators(path)));
  EXPECT_TRUE(window->NotificationBarFileGone()->Buttons().isEmpty());
  // Kept in test-output/mends in either theme, at one and two device pixels per logical pixel; the
  // window takes each theme as a switch of theme gives it to the open windows.
  ShootMend(window->NotificationBarFileGone(), u"workspace-file-gone-bar"_s,
            [form = static_cast<TBaseForm*>(window)](bool) { form->ApplyTheme(); });

  // Moved back as it was: nothing to tell any more.
  ASSERT_TRUE(QFile::rename(away, path));
  ASSERT_TRUE(WaitUntil([window] { return !window->IsFileGoneBarShown(); }));
  EXPECT_TRUE(shownBars().isEmpty());

  // Changed, then deleted: the bar that offered the reload gives way to the one that says why
  // there is nothing to reload.
  WriteSampleCopy(
    folder, u"Watched.qbi"_s, [](QJsonObject& document) { document[u"charts"_s] = QJsonArray(); }, false);
  ASSERT_TRUE(WaitUntil([window] { return window->IsReloadBarShown(); }));
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(WaitUntil([window] { return window->IsFileGoneBarShown(); }));
  EXPECT_EQ(shownBars(), QStringList{u"gone"_s});

  // File > Close Workspace: the bar spoke of the workspace that was open and goes with it.
  window->Action(TWindowAction::acCloseWorkspace)->trigger();
  ASSERT_TRUE(WaitUntil([window] { return window->IsStartPageShown(); }));
  EXPECT_TRUE(shownBars().isEmpty());
  OpenAndWait(window, SamplePath());
  EXPECT_TRUE(shownBars().isEmpty());
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// However the user selects the chart with the long remark (a click in the list or in the grid of
// thumbnails, the arrow keys, the search box's Down key), the pane shows the chart and lists its
// rows, the remark among them.
TEST_F(WorkspaceInfoPane, AChartSelectedInAnyWayListsItsRowsWithTheRemark)
{
  const QString remark = LongRemark();
  const QString chart = u"Amount by Region"_s;
  QTemporaryDir folder;
  const QString path = WriteSampleWithChartRemark(folder, u"Remarks.qbi"_s, chart, remark);
  ASSERT_FALSE(path.isEmpty());
  TChartsWorkspaceDesignForm* window = NewWindow();
  ASSERT_NO_FATAL_FAILURE(OpenAndWait(window, path));
  window->resize(1400, 900);
  ASSERT_NO_FATAL_FAILURE(ShowActive(window));
  const int chartRow = RowOf(window, chart);
  ASSERT_GE(chartRow, 0);
  // The chart's row where the list shows it now (a search shows fewer rows).
  const auto click = [&](QAbstractItemView* view) {
    const QModelIndex row = window->ObjectListModel()->index(RowOf(window, chart), 0);
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
  };
  struct TCase {
    const char* Way;
    std::function<void()> Select;
  };
  const TCase cases[] = {
    {"a click in the list", [&] { click(window->ListView()); }},
    {"the arrow keys in the list",
     [&] {
       QTreeView* list = window->ListView();
       list->setFocus();
       QTest::keyClick(list, Qt::Key_Home);
       for (int down = 0; down < chartRow; ++down)
         QTest::keyClick(list, Qt::Key_Down);
     }},
    {"the search box's Down key, the chart found first",
     [&] {
       QLineEdit* box = window->Objects()->SearchBox();
       const int all = window->ObjectListModel()->rowCount();
       QTest::keyClick(window->ListView(), Qt::Key_F, Qt::ControlModifier);
       QTest::keyClicks(box, chart);
       if (WaitUntil([&] { return window->ObjectListModel()->rowCount() < all && RowOf(window, chart) == 0; }))
         QTest::keyClick(box, Qt::Key_Down);
     }},
    {"a click in the grid of thumbnails",
     [&] {
       window->Action(TWindowAction::acGridView)->trigger();
       if (WaitUntil([window] { return window->Objects()->GridView()->isVisible(); }))
         click(window->Objects()->GridView());
     }},
  };
  TInfoPageControlFrame* pane = window->InfoPageControl();
  TChartsObjectInfoFrame* info = window->ObjectInfoFrame();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Way);
    window->ListView()->selectionModel()->clear();
    ASSERT_TRUE(WaitUntil([pane] { return pane->SubtitleText() == u"BI Workspace"_s; }));
    c.Select();
    EXPECT_TRUE(WaitUntil([&] { return pane->TitleText() == chart && info->Values().contains(remark); }))
      << pane->TitleText().toStdString() << ": " << info->Values().join(u'|').toStdString();
  }
}

// A chart's long remark, on the General page of a window as small as a screen of 1920 x 1080 at
// twice the density leaves it and of an everyday size: the chart chosen with a click in the
// object list, the remark shows whole, wrapped onto lines that each lie inside its box, and the
// box inside the pane, its text readable in both themes.
TEST_F(WorkspaceInfoPane, ALongRemarkWrapsWholeInsideThePane)
{
  const QString remark = LongRemark();
  QTemporaryDir folder;
  const QString path = WriteSampleWithChartRemark(folder, u"Remarks.qbi"_s, u"Amount by Region"_s, remark);
  ASSERT_FALSE(path.isEmpty());
  const struct {
    QSize Window;
    const char* Shot;
  } cases[] = {{{960, 540}, "info-pane-long-remark-small"}, {{1600, 1000}, "info-pane-long-remark"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shot);
    // Each case's window goes with it: one still showing the file would be brought forward instead.
    const std::unique_ptr<TChartsWorkspaceDesignForm> owned(NewWindow());
    TChartsWorkspaceDesignForm* window = owned.get();
    ASSERT_NO_FATAL_FAILURE(OpenAndWait(window, path));
    window->resize(c.Window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTreeView* list = window->ListView();
    const QModelIndex row = window->ObjectListModel()->index(RowOf(window, u"Amount by Region"_s), 0);
    ASSERT_TRUE(row.isValid());
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    TChartsObjectInfoFrame* info = window->ObjectInfoFrame();
    ASSERT_TRUE(WaitUntil([info, &remark] { return info->Values().contains(remark); }))
      << info->Values().join(u'|').toStdString();
    QPlainTextEdit* box = nullptr;
    for (QWidget* value : info->ValueBoxes())
      if (auto* memo = qobject_cast<QPlainTextEdit*>(value); memo && memo->toPlainText() == remark)
        box = memo;
    ASSERT_TRUE(box) << "the remark shows in no box of several lines";
    QCoreApplication::processEvents();
    // Wrapped: more than one line, each inside the box's text area, all of them within its height.
    const QTextLayout* layout = box->document()->firstBlock().layout();
    ASSERT_TRUE(layout);
    EXPECT_GT(layout->lineCount(), 1) << "the remark stands on one line";
    for (int line = 0; line < layout->lineCount(); ++line)
      EXPECT_LE(layout->lineAt(line).naturalTextWidth(), box->viewport()->width()) << "line " << line;
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0) << "the box hides lines of the remark";
    EXPECT_GE(box->viewport()->height() + 1, qRound(layout->boundingRect().height()))
      << "the box cuts the remark's last line";
    // Inside the pane, where the pane shows it.
    TInfoPageControlFrame* pane = window->InfoPageControl();
    const QRect inPane(box->mapTo(pane, QPoint(0, 0)), box->size());
    EXPECT_GE(inPane.left(), 0);
    EXPECT_LE(inPane.right(), pane->width() - 1) << "the remark runs past the pane";
    // The remark's last line where the pane draws it: whole inside the pane, and drawn there.
    const auto lastLine = [&] {
      QTextCursor end(box->document());
      end.movePosition(QTextCursor::End);
      const QRect caret = box->cursorRect(end);
      const int left = qFloor(box->document()->documentMargin());
      const QRect inViewport(QPoint(left, caret.top()), QPoint(caret.left(), caret.bottom()));
      return QRect(box->viewport()->mapTo(pane, inViewport.topLeft()), inViewport.size());
    };
    EXPECT_TRUE(pane->rect().contains(lastLine())) << "the remark's last line lies outside the pane";
    ExpectContrastInShots(
      pane, QString::fromLatin1(c.Shot),
      [&] {
        const QRect shown = QRect(box->mapTo(pane, QPoint(0, 0)), box->size()) & pane->rect();
        return QList<TContrastPlace>{{"remark", shown}, {"remark's last line", lastLine() & pane->rect()}};
      },
      [window](bool) { static_cast<TBaseForm*>(window)->ApplyTheme(); });
  }
}

TEST_F(WorkspaceInfoPane, IconsOfTheObjectListAndTheDependencyTreesFillTheirBoxesAtTwiceTheDensity)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  window->ListView()->selectionModel()->clear();
  ExpectIconsFillTheirBoxes(window, window->ListView(), u"object-list"_s);

  SelectRows(window, {u"Sales Overview"_s});
  TInfoPageControlFrame* pane = window->InfoPageControl();
  pane->TabOf(window->UsingInfoPane())->click();
  ASSERT_TRUE(WaitUntil(
    [window] { return !window->UsingTree()->isHidden() && window->UsingTree()->model()->rowCount() > 0; }));
  ExpectIconsFillTheirBoxes(window, window->UsingTree(), u"using-tree"_s);

  SelectRows(window, {u"Monthly Amount"_s});
  pane->TabOf(window->UsedByInfoPane())->click();
  ASSERT_TRUE(WaitUntil(
    [window] { return !window->UsedByTree()->isHidden() && window->UsedByTree()->model()->rowCount() > 0; }));
  ExpectIconsFillTheirBoxes(window, window->UsedByTree(), u"used-by-tree"_s);
}

// The object list's "Created Date" and "Modified Date" and the General page show the times the
// workspace file holds for each chart and dashboard, in local time; the sample holds them for
// every one. A chart whose entry holds none shows empty cells, and "--" on the General page.
TEST_F(WorkspaceInfoPane, CreatedAndModifiedDatesShowTheTimesTheFileHolds)
{
  QTemporaryDir folder;
  const QString undated = u"Amount by Region"_s;
  const QString path = WriteSampleCopy(
    folder, u"Dates.qbi"_s,
    [&](QJsonObject& document) {
      QJsonArray charts = document.value(u"charts"_s).toArray();
      for (qsizetype i = 0; i < charts.size(); ++i) {
        QJsonObject chart = charts.at(i).toObject();
        if (chart.value(u"name"_s).toString() == undated) {
          chart.remove(u"createTime"_s);
          chart.remove(u"modifyTime"_s);
        }
        charts.replace(i, chart);
      }
      document.insert(u"charts"_s, charts);
    },
    true);
  ASSERT_FALSE(path.isEmpty());
  TChartsWorkspaceDesignForm* window = NewWindow();
  ASSERT_NO_FATAL_FAILURE(OpenAndWait(window, path));
  const TChartsObjectListModel* model = window->ObjectListModel();
  const auto column = [model](const QString& caption) {
    for (int at = 0; at < model->columnCount(); ++at)
      if (model->headerData(at, Qt::Horizontal).toString() == caption)
        return at;
    return -1;
  };
  const int created = column(u"Created Date"_s), modified = column(u"Modified Date"_s);
  ASSERT_GE(created, 0);
  ASSERT_GE(modified, 0);
  const auto local = [](const char* utc) {
    return QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate).toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
  };
  const auto cell = [&](const QString& name, int at) { return model->index(RowOf(window, name), at).data().toString(); };

  // Every chart and dashboard of the sample but the one made undated here is dated.
  QJsonObject sample;
  {
    QFile file(SamplePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    sample = QJsonDocument::fromJson(file.readAll()).object();
  }
  for (const char* kind : {"charts", "dashboards"})
    for (const QJsonValue object : sample.value(QLatin1StringView(kind)).toArray()) {
      const QString name = object[u"name"_s].toString();
      if (name == undated)
        continue;
      ASSERT_GE(RowOf(window, name), 0) << name.toStdString();
      EXPECT_EQ(cell(name, created), local(object[u"createTime"_s].toString().toLatin1().constData()))
        << name.toStdString();
      EXPECT_EQ(cell(name, modified), local(object[u"modifyTime"_s].toString().toLatin1().constData()))
        << name.toStdString();
    }

  struct TCase {
    QString Name;
    QString Created;
    QString Modified;
  };
  const TCase cases[] = {
    {u"Monthly Amount"_s, local("2026-01-12T10:00:00Z"), local("2026-02-10T17:00:00Z")},
    {u"Sales Overview"_s, local("2026-01-20T09:30:00Z"), local("2026-02-11T08:15:00Z")},
    {undated, QString(), QString()},
  };
  TChartsObjectInfoFrame* info = window->ObjectInfoFrame();
  const auto paneValue = [info](const QString& caption) {
    return info->Values().value(info->Captions().indexOf(caption));
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    EXPECT_EQ(cell(c.Name, created), c.Created);
    EXPECT_EQ(cell(c.Name, modified), c.Modified);
    SelectRows(window, {c.Name});
    const QString shownCreated = c.Created.isEmpty() ? u"--"_s : c.Created;
    const QString shownModified = c.Modified.isEmpty() ? u"--"_s : c.Modified;
    EXPECT_TRUE(WaitUntil([&] {
      return window->InfoPageControl()->TitleText() == c.Name && paneValue(u"Created Date"_s) == shownCreated &&
             paneValue(u"Modified Date"_s) == shownModified;
    })) << info->Captions().join(u'|').toStdString() << ": " << info->Values().join(u'|').toStdString();
  }
}

// With nothing selected the pane describes the workspace's file as it lies on the disk: when it was
// made and last changed, in local time, and its size with the byte count; also when the list comes
// back to the workspace after showing a chart.
TEST_F(WorkspaceInfoPane, TheWorkspaceShowsTheSizeAndTimesOfItsFile)
{
  QTemporaryDir folder;
  const QString copy = WriteSampleCopy(folder, u"Dated.qbi"_s, {}, true);
  ASSERT_FALSE(copy.isEmpty());
  {
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)), QFileDevice::FileModificationTime));
  }
  const auto text = [](const QDateTime& time) { return time.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s); };
  for (const QString& path : {SamplePath(), copy}) {
    SCOPED_TRACE(path.toStdString());
    const QFileInfo file(path);
    ASSERT_GT(file.size(), 0);
    // Where the file system keeps no birth time, the last change of the file's entry stands for it.
    const QString created = text(file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime());
    TChartsWorkspaceDesignForm* window = NewWindow();
    ASSERT_NO_FATAL_FAILURE(OpenAndWait(window, path));
    TChartsObjectInfoFrame* info = window->ObjectInfoFrame();
    const auto paneValue = [info](const QString& caption) {
      return info->Values().value(info->Captions().indexOf(caption));
    };
    for (const QStringList& selected : {QStringList(), QStringList{u"Amount by Region"_s}, QStringList()})
      SelectRows(window, selected);
    ASSERT_EQ(window->InfoPageControl()->SubtitleText(), u"BI Workspace"_s);
    EXPECT_EQ(paneValue(u"File Size"_s), FormatByteSizeWithBytes(file.size()));
    EXPECT_EQ(paneValue(u"Created Date"_s), created);
    EXPECT_EQ(paneValue(u"Modified Date"_s), text(file.lastModified()));
  }
}

} // namespace

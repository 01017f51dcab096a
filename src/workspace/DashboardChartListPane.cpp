/*
 * Builds the filter bar and the thumbnail strip, and keeps the chosen filters in fields. A choice
 * in a menu changes its field, renews the button texts and calls Refresh, which sends all filters
 * to the core library and merges the answer into the model. The search works on the filter between
 * model and view alone and needs no new query. SetDashboard has to be called before the first
 * Refresh, as both handles start at 0.
 */
#include "workspace/DashboardChartListPane.h"

#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "model/CMChartsChart.h"
#include "model/ChartTypeNames.h"
#include "widgets/ChartsObjectImages.h"
#include "workspace/DashboardChartList.h"

#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The search box's width while it is open.
constexpr int SearchBoxWidth = 240;
// Each change of the text starts the wait again, so a word typed quickly filters the list once.
constexpr int SearchDelayMs = 300;

QString ChartKindText(TCMChartsDashboardChartKind kind)
{
  switch (kind) {
  case ChartsDashboardChartKindUsed:
    return Translate(u"Used Charts"_s);
  case ChartsDashboardChartKindUnused:
    return Translate(u"Unused Charts"_s);
  default:
    return Translate(u"All Charts"_s);
  }
}

QString SortTypeText(TCMChartsDashboardSortType sort)
{
  switch (sort) {
  case ChartsDashboardSortTypeByName:
    return Translate(u"Sort by Name"_s);
  case ChartsDashboardSortTypeByChartType:
    return Translate(u"Sort by Chart Type"_s);
  default:
    return Translate(u"Sort by Modified Date"_s);
  }
}

// The stored number may be anything, so one outside the enum's range falls back to the modified
// date instead of being cast to an unknown sort type.
TCMChartsDashboardSortType StoredSortType()
{
  const int32_t stored = DeverirOptions.DashboardChartListSortType;
  return stored >= ChartsDashboardSortTypeByModifiedDate && stored <= ChartsDashboardSortTypeByChartType
           ? TCMChartsDashboardSortType(stored)
           : ChartsDashboardSortTypeByModifiedDate;
}

} // namespace

// The order of creation matters: the filter buttons and the search box take plFilter as their
// parent, and the two updates at the end use widgets made before them.
TDashboardChartListPane::TDashboardChartListPane(QWidget* parent) : QWidget(parent), FSortType(StoredSortType())
{
  auto* column = NewColumnLayout(this);

  plFilter = NewNamedPanel(this, u"plChartListFilter"_s);
  auto* bar = new QHBoxLayout(plFilter);
  bar->setContentsMargins(8, 2, 8, 2);
  btChartKind = NewFilterButton(u"btChartKind"_s);
  btDataSource = NewFilterButton(u"btDataSource"_s);
  btChartType = NewFilterButton(u"btChartType"_s);
  btSortType = NewFilterButton(u"btSortType"_s);
  // The menus are filled each time they open, so their entries and check marks follow the current
  // charts, data sources and choices.
  connect(btChartKind->menu(), &QMenu::aboutToShow, this, &TDashboardChartListPane::FillChartKindMenu);
  connect(btDataSource->menu(), &QMenu::aboutToShow, this, &TDashboardChartListPane::FillDataSourceMenu);
  connect(btChartType->menu(), &QMenu::aboutToShow, this, &TDashboardChartListPane::FillChartTypeMenu);
  connect(btSortType->menu(), &QMenu::aboutToShow, this, &TDashboardChartListPane::FillSortTypeMenu);
  for (QToolButton* button : {btChartKind, btDataSource, btChartType})
    bar->addWidget(button);
  // The stretch keeps the sort button and the search at the right end of the bar.
  bar->addStretch(1);
  bar->addWidget(btSortType);

  const bool dark = IsDarkTheme();
  btSearch = new QToolButton(plFilter);
  btSearch->setObjectName(u"btSearch"_s);
  btSearch->setAutoRaise(true);
  btSearch->setIcon(ImageTableIcon(u"TB_Search"_s, dark));
  btSearch->setToolTip(Translate(u"Search"_s));
  connect(btSearch, &QToolButton::clicked, this, &TDashboardChartListPane::OpenSearch);
  beSearch = new QLineEdit(plFilter);
  beSearch->setObjectName(u"beSearch"_s);
  beSearch->setFixedWidth(SearchBoxWidth);
  beSearch->hide();
  // Lets eventFilter see the box's keys before the box does.
  beSearch->installEventFilter(this);
  FSearchRightButton = beSearch->addAction(ImageTableIcon(u"TB_Search_Close"_s, dark), QLineEdit::TrailingPosition);
  connect(FSearchRightButton, &QAction::triggered, this, &TDashboardChartListPane::SearchRightButtonClick);
  tiSearch = new QTimer(this);
  tiSearch->setSingleShot(true);
  tiSearch->setInterval(SearchDelayMs);
  connect(tiSearch, &QTimer::timeout, this, &TDashboardChartListPane::ApplySearch);
  // The right button changes with the first letter, while the list waits for the timer.
  connect(beSearch, &QLineEdit::textChanged, this, [this] {
    tiSearch->start();
    UpdateSearchRightButton();
  });
  bar->addWidget(btSearch);
  bar->addWidget(beSearch);
  column->addWidget(plFilter);

  FModel = new TDashboardChartListModel(this);
  FFilter = new TDashboardChartListFilter(this);
  FFilter->setSourceModel(FModel);
  FView = new TDashboardChartListView(this);
  FView->setObjectName(u"ChartList"_s);
  FView->setModel(FFilter);
  column->addWidget(FView);
  connect(FModel, &TDashboardChartListModel::UsedToggled, this, &TDashboardChartListPane::UsedToggled);
  // The message under an empty strip says whether the filters hid every chart or there is none.
  for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(FFilter, signal, this, &TDashboardChartListPane::UpdateEmptyText);
  connect(FFilter, &QAbstractItemModel::modelReset, this, &TDashboardChartListPane::UpdateEmptyText);
  UpdateSearchRightButton();
  UpdateFilterTexts();
}

QToolButton* TDashboardChartListPane::NewFilterButton(const QString& name)
{
  auto* button = new QToolButton(plFilter);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setPopupMode(QToolButton::InstantPopup);
  // The menu starts empty and belongs to the button; the aboutToShow handlers fill it.
  button->setMenu(new QMenu(button));
  return button;
}

void TDashboardChartListPane::SetDashboard(TDeverirHandle formService, TDeverirHandle dashboard)
{
  // Only stores the handles: the list keeps its old rows until Refresh is called.
  FFormService = formService;
  FDashboard = dashboard;
}

void TDashboardChartListPane::Refresh()
{
  STChartsDashboardChartListFilterInfo filter{};
  filter.chartKind = FChartKind;
  filter.isAllDataSource = FDataSource == 0;
  // The filter holds a bare pointer to these bytes, so the array needs a name that lives until the
  // query is done. A temporary would be gone before the call.
  const QByteArray sourceName = FDataSourceName.toUtf8();
  filter.dataSourceName = FDataSource ? sourceName.constData() : nullptr;
  filter.chartType = FChartType;
  filter.sortType = FSortType;
  const QList<STChartListResult> charts =
    CCDeverir->chartsWorkspaceFormObtainDashboardChartList(FFormService, FDashboard, filter);
  const qreal ratio = devicePixelRatioF();
  QList<TDashboardChartListModel::TEntry> entries;
  for (const STChartListResult& result : charts) {
    // An empty handle is no chart and gets no row.
    if (!result.cmChartPtr)
      continue;
    TCMChartsChart chart;
    // The wrapper lives for one turn of the loop; the entry keeps the handle, the name and the
    // picture.
    chart.setCCHandle(result.cmChartPtr);
    TDashboardChartListModel::TEntry entry;
    entry.Chart = result.cmChartPtr;
    entry.Used = result.used;
    {
      // The block ends the read access once the name is copied, before the thumbnail is made.
      const TCMReadAccess access(chart);
      chart.fetchProperties();
      entry.Name = chart.GetName();
    }
    // The snapshot while the chart is valid and has one, its type's placeholder while it has
    // none, the error picture while it is not valid.
    constexpr int side = TDashboardChartListDelegate::ThumbnailSide;
    // Asked for at the size of the delegate's box, with the screen's pixel ratio.
    entry.Thumbnail = ObtainGridItemThumbnail(&chart, FFormService, QSize(side, side), ratio);
    entries << entry;
  }
  FModel->SetEntries(entries);
  // Needed besides the row signals: when the strip was empty and stays empty, no row changes, yet
  // the reason for it may have.
  UpdateEmptyText();
}

void TDashboardChartListPane::UpdateEmptyText()
{
  // Counts the rows after the search, so one check covers both the query's filters and the search
  // text.
  if (FFilter->rowCount() > 0) {
    FView->SetEmptyText(QString());
    return;
  }
  // With charts in the workspace the filters or the search must have hidden them; with none, the
  // text tells how to make the first one.
  FView->SetEmptyText(CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(FFormService) != 0
                        ? Translate(u"No matches were found"_s)
                        : Translate(u"You haven't created any charts yet"_s) + u"\n"_s +
                            Translate(u"Click \"%1\" in the toolbar to get started"_s).arg(Translate(u"New Chart"_s)));
}

// --- Filters ---------------------------------------------------------------------------------

QAction* TDashboardChartListPane::AddChoice(QMenu* menu, const QString& text, bool checked,
                                            std::function<void()> choose)
{
  QAction* action = menu->addAction(text);
  action->setCheckable(true);
  action->setChecked(checked);
  // The lambda keeps the check mark from when the menu was filled. That is still the current
  // choice, as each opening fills the menu again; it also undoes the click's own change of the
  // action's check mark.
  connect(action, &QAction::triggered, this, [this, checked, choose = std::move(choose)] {
    // The choice that is already made asks nothing again and stores nothing.
    if (checked)
      return;
    // The choice is stored first, because both calls after it read the fields.
    choose();
    UpdateFilterTexts();
    Refresh();
  });
  return action;
}

void TDashboardChartListPane::FillChartKindMenu()
{
  QMenu* menu = btChartKind->menu();
  // Deletes the old actions, which the menu owns, and their connections with them.
  menu->clear();
  for (const auto kind : {ChartsDashboardChartKindAll, ChartsDashboardChartKindUsed, ChartsDashboardChartKindUnused})
    AddChoice(menu, ChartKindText(kind), kind == FChartKind, [this, kind] { FChartKind = kind; });
}

void TDashboardChartListPane::FillDataSourceMenu()
{
  QMenu* menu = btDataSource->menu();
  menu->clear();
  AddChoice(menu, Translate(u"All Data Sources"_s), FDataSource == 0, [this] {
    // Handle and name change together: the handle marks the checked entry and tells whether there
    // is a filter, the name goes into the query and onto the button.
    FDataSource = 0;
    FDataSourceName.clear();
  });
  const int32_t count = CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(FFormService, false);
  for (int32_t index = 0; index < count; ++index) {
    const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(FFormService, index, false);
    const QString name = CCDeverir->chartsWorkspaceFormObtainDataSourceName(FFormService, source);
    // The name is captured by value, so choosing an entry needs no further call to the library.
    AddChoice(menu, name, source == FDataSource, [this, source, name] {
      FDataSource = source;
      FDataSourceName = name;
    });
  }
}

void TDashboardChartListPane::FillChartTypeMenu()
{
  QMenu* menu = btChartType->menu();
  menu->clear();
  // -2 stands for all chart types, in the query as well as here and in the button's text.
  AddChoice(menu, Translate(u"All Chart Types"_s), FChartType == -2, [this] { FChartType = -2; });
  const bool dark = IsDarkTheme();
  // Offers the types the library reports for this dashboard, not the whole list of chart types.
  for (const TCMChartsChartType type : CCDeverir->chartsWorkspaceFormObtainUsedChartType(FFormService, FDashboard)) {
    QAction* action = AddChoice(menu, ObtainChartTypeDisplayName(type), int32_t(type) == FChartType,
                                [this, type] { FChartType = int32_t(type); });
    action->setIcon(ImageTableIcon(ChartTypeListImageName(type), dark));
  }
}

void TDashboardChartListPane::FillSortTypeMenu()
{
  QMenu* menu = btSortType->menu();
  menu->clear();
  for (const auto sort :
       {ChartsDashboardSortTypeByModifiedDate, ChartsDashboardSortTypeByName, ChartsDashboardSortTypeByChartType})
    AddChoice(menu, SortTypeText(sort), sort == FSortType, [this, sort] {
      FSortType = sort;
      // The field serves this pane, the option the next one: StoredSortType reads it when a pane
      // is made.
      DeverirOptions.DashboardChartListSortType = sort;
      StoreOption(&DeverirOptions.DashboardChartListSortType);
    });
}

void TDashboardChartListPane::UpdateFilterTexts()
{
  btChartKind->setText(ChartKindText(FChartKind));
  // Uses the name kept at the choice, so the button's text needs no query.
  btDataSource->setText(FDataSource ? FDataSourceName : Translate(u"All Data Sources"_s));
  btChartType->setText(FChartType == -2 ? Translate(u"All Chart Types"_s)
                                        : ObtainChartTypeDisplayName(TCMChartsChartType(FChartType)));
  btSortType->setText(SortTypeText(FSortType));
}

// --- Search ----------------------------------------------------------------------------------

void TDashboardChartListPane::OpenSearch()
{
  // Button and box sit next to each other in the bar and only one is visible at a time, so the box
  // seems to open in the button's place.
  btSearch->hide();
  beSearch->show();
  if (beSearch->isEnabled())
    beSearch->setFocus();
}

void TDashboardChartListPane::SearchRightButtonClick()
{
  // The button works in two steps: with "abc" in the box the first click empties it and leaves it
  // open, the second closes it.
  if (!beSearch->text().isEmpty()) {
    // Emptied at once: the list shows every chart again without waiting for the timer.
    const QSignalBlocker quiet(beSearch);
    // With its signals blocked the box does not start the timer, and its textChanged handler does
    // not run.
    beSearch->clear();
    ApplySearch();
  } else {
    beSearch->hide();
    btSearch->show();
  }
  // Covers the blocked signal: after the box was emptied, the button has to change from "Clear" to
  // "Close".
  UpdateSearchRightButton();
}

void TDashboardChartListPane::UpdateSearchRightButton()
{
  const bool clear = !beSearch->text().isEmpty();
  FSearchRightButton->setToolTip(clear ? Translate(u"Clear"_s) : Translate(u"Close"_s));
  // The text repeats the tooltip, so that the action also has a name of its own.
  FSearchRightButton->setText(FSearchRightButton->toolTip());
  FSearchRightButton->setIcon(ImageTableIcon(clear ? u"TB_Search_Clear"_s : u"TB_Search_Close"_s, IsDarkTheme()));
}

void TDashboardChartListPane::ApplySearch()
{
  // ApplySearch also runs when the box is cleared by its button. A timer still waiting from the
  // last key would then filter a second time.
  tiSearch->stop();
  // Override cursors are stacked, so each one set needs its restore; keep any early return out
  // from between the two.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The text is matched literally, so characters such as * or ( have no special meaning. An empty
  // text matches every chart.
  FFilter->setFilterFixedString(beSearch->text());
  QApplication::restoreOverrideCursor();
  UpdateEmptyText();
}

bool TDashboardChartListPane::eventFilter(QObject* watched, QEvent* event)
{
  // Escape in the search box acts as its right button.
  if (watched == beSearch && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    SearchRightButtonClick();
    // The key ends here, so Escape does not also reach a surrounding dialog and close it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

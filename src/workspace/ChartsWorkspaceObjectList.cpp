/*
 * Fills and drives a workspace's list of charts and dashboards, shown as a table or as icons over
 * one model and one selection. A listing copies the header's filter, search and sort into plain
 * values, reads the matching objects from the core library on the main thread or a worker, and
 * ends in ShowListed, which takes over the new wrappers and frees the former ones. The model
 * points at wrappers that FObjectList owns, so it must get its new rows before old wrappers are
 * deleted. FListings and FClears tell a worker's result whether a later listing or a Clear has
 * overtaken it. Sorting reorders the wrappers already held, while a filter, a search or a change
 * of view lists anew.
 */
#include "workspace/ChartsWorkspaceObjectList.h"
#include "core/FormRoutines.h"
#include "workspace/ChartsWorkspaceParts.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"
#include "forms/LibccBaseForm.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsDashboard.h"
#include "platform/DeverirRegistry.h"
#include "widgets/ChartsObjectImages.h"
#include "widgets/ChartsWorkspaceUtilities.h"
#include "workspace/ChartsGridThumbnailDelegate.h"
#include "workspace/ChartsWorkspaceGuideline.h"
#include "workspace/WorkspaceWindowActions.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using namespace WorkspaceFormShared;

namespace {

// The icon view's items tell their info tip, not the text of a column.
class TGridInfoTips : public QObject {
public:
  explicit TGridInfoTips(QAbstractItemView* view) : QObject(view), FView(view)
  {
    // Tool tip events go to the viewport, not to the view itself, so the filter sits there. The
    // view is the parent and deletes the filter with itself.
    view->viewport()->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::ToolTip)
      return QObject::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // Over empty space indexAt gives an invalid index, whose data is an empty string, so a tip
    // left from another item is hidden.
    const QString tip = FView->indexAt(help->pos()).data(TChartsObjectListModel::InfoTipRole).toString();
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, FView->viewport());
    // The event ends here, or the view would go on to show its own tool tip.
    return true;
  }

private:
  QAbstractItemView* FView;
};

// The search compares names with the letters a to z made upper case, nothing else.
QString UpperAsciiLetters(QString text)
{
  // "Säle" becomes "SäLE": the ä lies outside a to z and stays, so ä and Ä remain different
  // letters to the search.
  for (QChar& c : text)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - u'a' + u'A');
  return text;
}

void SortObjects(QList<TCMChartsObject*>& objects, TChartsListViewColumn column, TSortOrder order)
{
  // Stable, so objects that compare equal keep the order they came in.
  std::stable_sort(objects.begin(), objects.end(), [column, order](TCMChartsObject* a, TCMChartsObject* b) {
    return CompareChartsObjects(a, b, column, order) < 0;
  });
}

// The rows at the top of the list that a first screen of either view shows at most (a detail row
// is 20 pixels high, an icon cell 96).
constexpr qsizetype FirstScreenRows = 100;

// Only the object of each row is set here, which leaves its image to be found later. The rows
// point at the wrappers without owning them.
QList<TChartsObjectRow> RowsOf(const QList<TCMChartsObject*>& objects)
{
  QList<TChartsObjectRow> rows;
  rows.reserve(objects.size());
  for (TCMChartsObject* object : objects)
    rows.append({object});
  return rows;
}

// The rows a worker listed; their wrappers go with the last copy unless the main thread took them.
struct TListedRows {
  QList<TChartsObjectRow> Rows;

  explicit TListedRows(QList<TChartsObjectRow> rows) : Rows(std::move(rows)) {}
  // Two holders of the same rows would each delete the wrappers, so copying is ruled out and the
  // holder is shared by pointer instead.
  TListedRows(const TListedRows&) = delete;
  TListedRows& operator=(const TListedRows&) = delete;
  ~TListedRows()
  {
    // Once the main thread has exchanged Rows for an empty list, this loop has nothing to delete.
    for (const TChartsObjectRow& row : std::as_const(Rows))
      delete row.Object;
  }
};

} // namespace

// The service handle is fetched from the window at each use through FService, not stored once. The
// header and the views must exist before the layout calls that place them.
TChartsWorkspaceObjectList::TChartsWorkspaceObjectList(QWidget* container, TLibccBaseForm* window)
    : QObject(container), FWindow(window), FService([window] { return window->CSFormHandle(); }),
      FLvMainColumnItems(BuildLvMainColumnItems())
{
  auto* layout = NewColumnLayout(container);
  auto* header = NewNamedPanel(container, u"plHeaderView"_s);
  layout->addWidget(header);
  CreateHeader(header);
  CreateViews(container);
  layout->addWidget(lvMain, 1);
  layout->addWidget(FGridView, 1);
  // Set before the filter is installed, because eventFilter compares the watched object with it.
  FContainer = container;
  container->installEventFilter(this);

  // Each change of the search text restarts this timer, so typing several letters quickly gives
  // one listing, 300 ms after the last of them.
  tiSearch.setSingleShot(true);
  tiSearch.setInterval(300);
  connect(&tiSearch, &QTimer::timeout, this, [this] { SearchTimer(); });
  CreateActions();
}

void TChartsWorkspaceObjectList::CreateActions()
{
  // A click toggles a checkable action by itself. ShowListView then sets both checks through
  // CheckViewMode, so a click on the view already shown leaves its action checked.
  NewWindowAction(FWindow, TWindowAction::acListView, Translate(u"Detail"_s), {}, this, [this] {
    ShowListView(true);
  })->setCheckable(true);
  NewWindowAction(FWindow, TWindowAction::acGridView, Translate(u"Icon"_s), {}, this, [this] {
    ShowGridView(true);
  })->setCheckable(true);
  NewWindowAction(FWindow, TWindowAction::acSortAscending, Translate(u"Ascending"_s), {}, this,
                  [this] { ToggleSortOrder(sortOrderAscending); });
  NewWindowAction(FWindow, TWindowAction::acSortDescending, Translate(u"Descending"_s), {}, this,
                  [this] { ToggleSortOrder(sortOrderDescending); });
  // Needs both view actions made above, and matches CreateViews, which hides the grid at first.
  CheckViewMode(false);
}

void TChartsWorkspaceObjectList::CheckViewMode(bool grid)
{
  FindWindowAction(FWindow, TWindowAction::acListView)->setChecked(!grid);
  FindWindowAction(FWindow, TWindowAction::acGridView)->setChecked(grid);
}

// Over the empty list of a new workspace, outside the layout. The start page shows in its place
// at start-up, so the panel is made only when the list first shows.
TChartsWorkspaceGuideline* TChartsWorkspaceObjectList::Guideline()
{
  // Made on first need and kept afterwards. FGuidelineWanted decides whether it starts visible, so
  // an earlier HideGuideline still counts.
  if (!plGuideline) {
    plGuideline = new TChartsWorkspaceGuideline(FContainer);
    connect(plGuideline, &TChartsWorkspaceGuideline::OpenSampleWorkspace, this,
            [this] { FindWindowAction(FWindow, TWindowAction::acOpenSampleWorkspace)->trigger(); });
    plGuideline->Centre();
    plGuideline->setVisible(FGuidelineWanted);
  }
  return plGuideline;
}

void TChartsWorkspaceObjectList::HideGuideline()
{
  // The flag is cleared even when no panel exists yet, which keeps a later show of the container
  // from making one.
  FGuidelineWanted = false;
  if (plGuideline)
    plGuideline->hide();
}

// The views outlive the wrappers: they must not meet a freed one.
TChartsWorkspaceObjectList::~TChartsWorkspaceObjectList() { Clear(); }

void TChartsWorkspaceObjectList::CreateHeader(QWidget* header)
{
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(FWindow->GetScaledValue(8), 0, 0, 0);
  layout->setSpacing(FWindow->GetScaledValue(5));
  FWorkspaceShowAllButton = NewToolButton(header, u"FWorkspaceShowAllButton"_s, true);
  FWorkspaceShowDataSourceButton = NewToolButton(header, u"FWorkspaceShowDataSourceButton"_s, true);
  FWorkspaceShowChartButton = NewToolButton(header, u"FWorkspaceShowChartButton"_s, true);
  FWorkspaceShowDashboardButton = NewToolButton(header, u"FWorkspaceShowDashboardButton"_s, true);
  FWorkspaceShowParameterButton = NewToolButton(header, u"FWorkspaceShowParameterButton"_s, true);
  for (QToolButton* button : {FWorkspaceShowAllButton, FWorkspaceShowDataSourceButton, FWorkspaceShowChartButton,
                              FWorkspaceShowDashboardButton, FWorkspaceShowParameterButton}) {
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, button] { FilterButtonClick(button); });
  }
  // setChecked does not emit clicked, so this sets the starting filter without running
  // FilterButtonClick and a listing.
  FWorkspaceShowAllButton->setChecked(true);
  auto* separator = new QFrame(header);
  separator->setFrameShape(QFrame::VLine);
  layout->addWidget(separator);
  FWorkspaceRefreshAllButton = NewToolButton(header, u"FWorkspaceRefreshAllButton"_s, false);
  connect(FWorkspaceRefreshAllButton, &QToolButton::clicked, this, [this] {
    // The handle is read here and captured by value, so that the worker does not have to reach
    // into the window for it.
    const TDeverirHandle service = FService();
    DeverirThreadCenter->StartThread([service] { CCDeverir->chartsWorkspaceFormRefreshData(service, 0); });
  });
  layout->addWidget(FWorkspaceRefreshAllButton);
  layout->addStretch(1);
  btSearch = NewToolButton(header, u"btSearch"_s, false);
  connect(btSearch, &QToolButton::clicked, this, &TChartsWorkspaceObjectList::FocusSearch);
  layout->addWidget(btSearch);
  beSearch = new QLineEdit(header);
  beSearch->setObjectName(u"beSearch"_s);
  beSearch->setFixedWidth(FWindow->GetScaledValue(240));
  FSearchBoxButton = beSearch->addAction(QIcon(), QLineEdit::TrailingPosition);
  FSearchBoxButton->setObjectName(u"beSearchRightButton"_s);
  connect(FSearchBoxButton, &QAction::triggered, this, &TChartsWorkspaceObjectList::SearchBoxRightButtonClick);
  // textChanged also fires for text set by code, so SetSearchText leads to a search through the
  // same timer.
  connect(beSearch, &QLineEdit::textChanged, this, [this] {
    tiSearch.start();
    UpdateSearchBoxButtonHint();
  });
  // Lets eventFilter take Escape, Up and Down from the box before the box handles them.
  beSearch->installEventFilter(this);
  beSearch->hide();
  layout->addWidget(beSearch);
  // This program lists neither data sources nor parameters.
  FWorkspaceShowDataSourceButton->hide();
  FWorkspaceShowParameterButton->hide();
}

void TChartsWorkspaceObjectList::CreateViews(QWidget* container)
{
  FListModel = new TChartsObjectListModel(this);
  // The service is asked for at the time of each image, so the callback stays right when the
  // window's handle changes.
  FListModel->SetImageIndexOf([this](TCMChartsObject* object) { return ObtainChartsObjectImageIndex(object, FService()); });
  lvMain = new QTreeView(container);
  lvMain->setObjectName(u"lvMain"_s);
  lvMain->setModel(FListModel);
  lvMain->setRootIsDecorated(false);
  // The view may measure one row and take its height for all, which saves work on long lists but
  // requires that rows do not differ in height.
  lvMain->setUniformRowHeights(true);
  lvMain->setFrameShape(QFrame::NoFrame);
  lvMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvMain->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvMain->setIconSize(QSize(16, 16));
  lvMain->header()->setSectionsClickable(true);
  lvMain->header()->setSortIndicatorShown(false);
  // A stretched last section would report a width nobody chose, and RebuildColumns would store it
  // as that column's width.
  lvMain->header()->setStretchLastSection(false);
  connect(lvMain->header(), &QHeaderView::sectionClicked, this,
          [this](int section) { ColumnClicked(FListModel->ColumnAt(section)); });
  // The grid is given this same selection model below, so one connection reports selections made
  // in either view. It has to follow setModel, which creates the selection model.
  connect(lvMain->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    UpdateStatusText();
    emit SelectionChanged();
  });

  FGridView = new QListView(container);
  FGridView->setObjectName(u"FGridView"_s);
  FGridView->setModel(FListModel);
  // Must come after setModel, which gives the view a selection model of its own. Sharing one keeps
  // the selection when the views swap and lets the code read it from lvMain even while the grid
  // shows.
  FGridView->setSelectionModel(lvMain->selectionModel());
  FGridView->setViewMode(QListView::IconMode);
  FGridView->setResizeMode(QListView::Adjust);
  FGridView->setIconSize(QSize(48, 48));
  FGridView->setGridSize(QSize(140, 96));
  FGridView->setWordWrap(true);
  FGridView->setMovement(QListView::Static);
  FGridView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The grid shows one column of the list's rows and shares their selection: a thumbnail chosen
  // selects its whole row, as the list does, or the selection's readers, which go by rows, see
  // nothing selected (the information pane showed the workspace).
  FGridView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGridView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGridView->setFrameShape(QFrame::NoFrame);
  FGridView->setItemDelegate(new TChartsGridThumbnailDelegate(FGridView, FService));
  new TGridInfoTips(FGridView);
  FGridView->hide();
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(lvMain), static_cast<QAbstractItemView*>(FGridView)}) {
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { OpenSelectedObject(); });
    connect(view, &QAbstractItemView::activated, this, [this] { OpenSelectedObject(); });
  }
}

void TChartsWorkspaceObjectList::SetLocalization()
{
  FWorkspaceShowAllButton->setText(Translate(u"All"_s));
  FWorkspaceShowDataSourceButton->setText(Translate(u"Data Source"_s));
  FWorkspaceShowChartButton->setText(Translate(u"Chart"_s));
  FWorkspaceShowDashboardButton->setText(Translate(u"Dashboard"_s));
  FWorkspaceShowParameterButton->setText(Translate(u"Parameter"_s));
  FWorkspaceRefreshAllButton->setText(Translate(u"Refresh Data"_s));
  beSearch->setPlaceholderText(Translate(u"Search"_s));
  btSearch->setToolTip(Translate(u"Search"_s));
  // This hint depends on whether the box holds text, so it is translated where that choice is
  // made.
  UpdateSearchBoxButtonHint();
}

void TChartsWorkspaceObjectList::ApplyTheme(bool dark)
{
  FListModel->SetDarkImages(dark);
  // The model has already been told of the theme. Without the image collection only the two search
  // icons are left as they are.
  if (!ImageCollection16x16)
    return;
  btSearch->setIcon(ImageCollection16x16->Icon(ImageCollection16x16->IndexOf(u"TB_Search"_s), dark));
  FSearchBoxButton->setIcon(
    ImageCollection16x16->Icon(ImageCollection16x16->IndexOf(dark ? u"TB_Search_Close_DM"_s : u"TB_Search_Close"_s), dark));
}

// Colours each filter button by the validity of the objects of its kind. With three charts of
// which one is invalid, Chart and All get the error colour while Dashboard keeps the normal one.
void TChartsWorkspaceObjectList::UpdateFilterButtonColors()
{
  const TDeverirHandle service = FService();
  // Stops at the first invalid object. A count of zero gives true, so a kind without objects is
  // shown as valid.
  const auto allValid = [service](int32_t count, const std::function<TDeverirHandle(int32_t)>& objectAt) {
    for (int32_t index = 0; index < count; ++index)
      if (!CCDeverir->chartsWorkspaceFormObtainIsValid(service, objectAt(index)))
        return false;
    return true;
  };
  bool dataSources = true;
  bool charts = true;
  bool dashboards = true;
  // Without a service nothing is asked and every button keeps the normal text colour.
  if (service) {
    dataSources = allValid(CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(service, true),
                           [service](int32_t index) { return CCDeverir->chartsWorkspaceFormObtainDataSource(service, index, true); });
    charts = allValid(CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(service),
                      [service](int32_t index) { return CCDeverir->chartsWorkspaceFormObtainChart(service, index); });
    dashboards = allValid(CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(service),
                          [service](int32_t index) { return CCDeverir->chartsWorkspaceFormObtainDashboard(service, index); });
  }
  const auto mark = [](QToolButton* button, bool valid) {
    BindThemeColor(button, QPalette::ButtonText, valid ? TThemeColor::Text : TThemeColor::ControlErrorText);
  };
  mark(FWorkspaceShowAllButton, dataSources && charts && dashboards);
  mark(FWorkspaceShowDataSourceButton, dataSources);
  mark(FWorkspaceShowChartButton, charts);
  mark(FWorkspaceShowDashboardButton, dashboards);
  mark(FWorkspaceShowParameterButton, true);
}

// The model must have dropped its rows first, since they point at these wrappers.
void TChartsWorkspaceObjectList::FreeObjects()
{
  while (!FObjectList.isEmpty())
    delete FObjectList.takeLast();
}

void TChartsWorkspaceObjectList::Clear()
{
  // Marks worker listings still under way as outdated: RefreshOnWorker drops both their rows and
  // their callback when this number has moved on.
  ++FClears;
  // The model is emptied before FreeObjects so that the views cannot reach a deleted wrapper.
  FListModel->SetContent({}, ColumnsForMask(FLvMainColumnItems, FilterMask()), FLvMainColumnItems);
  FreeObjects();
  FColumnSort = lcNone;
  FColumnSortOrder = sortOrderNone;
}

TChartsListViewColumnTypeSet TChartsWorkspaceObjectList::FilterMask() const
{
  // All stands for charts and dashboards plus the unknown and mixed column types. Data sources and
  // parameters are left out.
  if (FWorkspaceShowAllButton->isChecked())
    return ColumnTypeBit(lctChart) | ColumnTypeBit(lctDashboard) | ColumnTypeBit(lctUnknown) |
           ColumnTypeBit(lctMutliType);
  TChartsListViewColumnTypeSet mask = 0;
  int down = 0;
  const std::pair<QToolButton*, TChartsListViewColumnType> buttons[] = {
    {FWorkspaceShowDataSourceButton, lctDataSource},
    {FWorkspaceShowChartButton, lctChart},
    {FWorkspaceShowDashboardButton, lctDashboard},
    {FWorkspaceShowParameterButton, lctParameter},
  };
  // With no button down the mask stays 0, which FilterButtonClick uses to notice that the last
  // filter was released.
  for (const auto& [button, type] : buttons)
    if (button->isChecked()) {
      mask |= ColumnTypeBit(type);
      ++down;
    }
  // Chart and Dashboard together give three bits: their own two and the one for mixed types. Chart
  // alone gives just its own.
  if (down >= 2)
    mask |= ColumnTypeBit(lctMutliType);
  return mask;
}

void TChartsWorkspaceObjectList::FilterButtonClick(QToolButton* button)
{
  // clicked arrives after the button has toggled, so isChecked already tells the new state.
  if (button == FWorkspaceShowAllButton) {
    if (!button->isChecked()) {
      // All cannot be switched off by clicking it. It is checked again and, as the filter has not
      // changed, nothing is listed.
      button->setChecked(true);
      return;
    }
    for (QToolButton* other : {FWorkspaceShowDataSourceButton, FWorkspaceShowChartButton, FWorkspaceShowDashboardButton,
                               FWorkspaceShowParameterButton})
      other->setChecked(false);
  } else {
    FWorkspaceShowAllButton->setChecked(false);
    // Releasing the last single filter falls back to All, so the header never stays without a
    // filter after a click.
    if (!FilterMask())
      FWorkspaceShowAllButton->setChecked(true);
  }
  // Has to come before Refresh: it sets FShow, and EffectiveSort reads FShow to decide whether the
  // listing may be sorted by the chosen column.
  RebuildColumns();
  Refresh();
}

void TChartsWorkspaceObjectList::RebuildColumns()
{
  // The widths on screen are saved before the columns change, while the sections still belong to
  // the old set. They are stored unscaled: 150 pixels at a factor of 1.5 become 100. A column not
  // shown has a negative section and keeps its earlier width.
  for (TChartsLvMainColumnItem& item : FLvMainColumnItems) {
    const int section = FListModel->SectionOf(item.FLvMainColumn);
    if (section >= 0)
      item.FWidth_100 = int(lvMain->header()->sectionSize(section) / FWindow->ScalingFactor());
    item.FShow = false;
  }
  const QList<TChartsListViewColumn> columns = ColumnsForMask(FLvMainColumnItems, FilterMask());
  for (TChartsLvMainColumnItem& item : FLvMainColumnItems)
    item.FShow = columns.contains(item.FLvMainColumn);
  // The same rows go back in with other columns, so the wrappers stay in use and are not read
  // again here.
  FListModel->SetContent(FListModel->Rows(), columns, FLvMainColumnItems);
  // The new sections get their stored widths back, scaled to the window again, so a column that
  // was hidden returns as wide as it was.
  for (int section = 0; section < columns.size(); ++section)
    for (const TChartsLvMainColumnItem& item : FLvMainColumnItems)
      if (item.FLvMainColumn == columns[section])
        lvMain->header()->resizeSection(section, FWindow->GetScaledValue(item.FWidth_100));
}

// A snapshot of what to list, held as plain values so that a worker can read it without touching a
// widget.
struct TChartsWorkspaceObjectList::TListing {
  TDeverirHandle Service = 0;
  bool Charts = false;
  bool Dashboards = false;
  // Upper-cased as UpperAsciiLetters does; empty lists every object.
  QString Search;
  TChartsListViewColumn Column = lcNone;
  TSortOrder Order = sortOrderNone;
  // The rows at the top whose images are read with them; the others' are read as the views reach
  // them.
  qsizetype ImagedRows = 0;

  // The rows of the objects of the kinds asked whose names hold the search, with their states and
  // properties read, in the list's order; on any thread.
  QList<TChartsObjectRow> Read() const;
};

// The caller gets ownership of the wrappers in the returned rows. Without a service the list is
// empty.
QList<TChartsObjectRow> TChartsWorkspaceObjectList::TListing::Read() const
{
  QList<TCMChartsObject*> objects;
  // The handle is set first, since fetching the properties needs to know which object to read. The
  // inner block holds the read access for the fetch alone.
  const auto append = [this, &objects](TCMChartsObject* object, TDeverirHandle handle) {
    object->setCCHandle(handle);
    object->FCompatibleState_Cache = CCDeverir->chartsWorkspaceFormObtainForwardCompatibleState(Service, handle);
    object->FIncompatibleError_Cache =
      CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(Service, handle);
    {
      TCMReadAccess access(*object);
      object->fetchProperties();
    }
    objects.append(object);
  };
  if (Service && Charts)
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfCharts(Service); ++i)
      append(new TCMChartsChart, CCDeverir->chartsWorkspaceFormObtainChart(Service, i));
  if (Service && Dashboards)
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDashboards(Service); ++i)
      append(new TCMChartsDashboard, CCDeverir->chartsWorkspaceFormObtainDashboard(Service, i));
  // Runs from the end, so taking an object out does not shift those still to be checked. Both
  // sides are upper-cased: a search for "sal" becomes "SAL" and finds "Total Sales" as "TOTAL
  // SALES". Objects that do not match are deleted here, as no one else knows them yet.
  if (!Search.isEmpty())
    for (qsizetype i = objects.size() - 1; i >= 0; --i)
      if (!UpperAsciiLetters(objects[i]->FName_Cache).contains(Search))
        delete objects.takeAt(i);
  SortObjects(objects, Column, Order);
  QList<TChartsObjectRow> rows = RowsOf(objects);
  // Done after sorting, since only then is it known which rows are on top. With ImagedRows at 100
  // and 30 rows, 30 images are read; at 0, none.
  for (qsizetype row = 0; row < std::min(rows.size(), ImagedRows); ++row)
    rows[row].ImageIndex = ObtainChartsObjectImageIndex(rows[row].Object, Service);
  return rows;
}

// Reads widgets, so it belongs on the main thread, also when the listing itself then runs on a
// worker. ImagedRows is not given and keeps its 0.
TChartsWorkspaceObjectList::TListing TChartsWorkspaceObjectList::CurrentListing() const
{
  const bool all = FWorkspaceShowAllButton->isChecked();
  const auto [column, order] = EffectiveSort();
  return {FService(),
          all || FWorkspaceShowChartButton->isChecked(),
          all || FWorkspaceShowDashboardButton->isChecked(),
          UpperAsciiLetters(beSearch->text()),
          column,
          order};
}

void TChartsWorkspaceObjectList::Refresh()
{
  // Outdates any worker listing still running, so its older rows cannot replace the ones shown
  // here.
  ++FListings;
  ShowListed(CurrentListing().Read());
}

// Lists without blocking the main thread, then calls listed there. The callback also runs when a
// newer listing has overtaken this one, but not after a Clear or once the window is gone.
void TChartsWorkspaceObjectList::RefreshOnWorker(std::function<void()> listed)
{
  TListing listing = CurrentListing();
  // Drawing the first screen then asks nothing of the core library on the main thread.
  listing.ImagedRows = FirstScreenRows;
  // If listings 5 and 6 are both started, 5 finds FListings at 6 when it arrives: its rows are
  // deleted unseen and its callback still runs. Listing 6 is shown.
  const quint64 number = ++FListings;
  const quint64 clears = FClears;
  const uint32_t formID = FWindow->FormID();
  DeverirThreadCenter->StartThread([this, formID, listing, number, clears, listed = std::move(listed)] {
    // Shared because the queued function may be copied. The last copy to go deletes the wrappers
    // if they were not shown, even when the function returns early.
    const auto rows = std::make_shared<TListedRows>(listing.Read());
    DeverirThreadCenter->Queue([this, formID, number, clears, listed, rows] {
      // The form is checked first because FClears is a member and may be read only while the
      // window lives. The order of the two tests therefore matters.
      if (!IsFormIDAlive(formID) || clears != FClears)
        return;
      // The exchange leaves the holder empty, so the wrappers now belong to FObjectList alone and
      // are not deleted twice.
      if (number == FListings)
        ShowListed(std::exchange(rows->Rows, {}));
      if (listed)
        listed();
    });
  });
}

void TChartsWorkspaceObjectList::ShowListed(const QList<TChartsObjectRow>& rows)
{
  // The model's rows hold the previous wrappers until it has moved to the new ones.
  QList<TCMChartsObject*> previous;
  previous.swap(FObjectList);
  // Filled before ShowRows, which ends in a status text that counts the objects in FObjectList.
  for (const TChartsObjectRow& row : rows)
    FObjectList.append(row.Object);
  ShowRows(rows);
  qDeleteAll(previous);
  // An empty result leaves the guideline as it is, neither hiding it nor bringing it back.
  if (!FObjectList.isEmpty())
    HideGuideline();
  // A list filled anew reports no change of selection, yet the wrappers shown for it are gone:
  // what is selected now is told again (nothing selected stands for the workspace itself).
  emit SelectionChanged();
}

// A column that the present filter does not show counts as no sorting, but the user's choice stays
// in FColumnSort. It takes effect again as soon as a filter shows that column.
std::pair<TChartsListViewColumn, TSortOrder> TChartsWorkspaceObjectList::EffectiveSort() const
{
  const TChartsListViewColumn column = FColumnSort;
  const auto item = std::find_if(FLvMainColumnItems.cbegin(), FLvMainColumnItems.cend(),
                                 [column](const TChartsLvMainColumnItem& i) { return i.FLvMainColumn == column; });
  if (item == FLvMainColumnItems.cend() || !item->FShow)
    return {lcNone, sortOrderNone};
  return {FColumnSort, FColumnSortOrder};
}

void TChartsWorkspaceObjectList::Sort()
{
  const auto [column, order] = EffectiveSort();
  // Reorders the wrappers already held instead of reading the objects again.
  SortObjects(FObjectList, column, order);
  // The rows' images are asked of the core library as the views draw them.
  ShowRows(RowsOf(FObjectList));
}

void TChartsWorkspaceObjectList::ShowRows(const QList<TChartsObjectRow>& rows)
{
  // Taken before the rows change, because the selection is found again by handle and not by row
  // number. If several rows were selected, one of them is selected afterwards.
  const TDeverirHandle selected = SelectedHandle();
  FListModel->SetRows(rows);
  // Negative when the sort column is not shown, and then the header carries no sort arrow.
  const int section = FListModel->SectionOf(FColumnSort);
  lvMain->header()->setSortIndicatorShown(section >= 0 && FColumnSortOrder != sortOrderNone);
  if (section >= 0)
    lvMain->header()->setSortIndicator(section, FColumnSortOrder == sortOrderDescending ? Qt::DescendingOrder
                                                                                        : Qt::AscendingOrder);
  SelectObjectByHandle(selected);
  UpdateStatusText();
}

void TChartsWorkspaceObjectList::ColumnClicked(TChartsListViewColumn column)
{
  const TBusyCursor busy;
  // Repeated clicks on one column go from ascending to descending to unsorted. A click on another
  // column starts over with ascending.
  if (column == FColumnSort && FColumnSortOrder == sortOrderAscending) {
    FColumnSortOrder = sortOrderDescending;
  } else if (column == FColumnSort && FColumnSortOrder == sortOrderDescending) {
    FColumnSort = lcNone;
    FColumnSortOrder = sortOrderNone;
  } else {
    FColumnSort = column;
    FColumnSortOrder = sortOrderAscending;
  }
  Sort();
  SaveSortSettings();
}

void TChartsWorkspaceObjectList::ToggleSortOrder(TSortOrder order)
{
  const TSortOrder other = order == sortOrderAscending ? sortOrderDescending : sortOrderAscending;
  // A direction takes effect only in place of the opposite one. Choosing Ascending turns
  // descending into ascending, but turns ascending into unsorted. With no sorting it changes
  // nothing, as there is no column to sort by.
  FColumnSortOrder = FColumnSortOrder == other ? order : sortOrderNone;
  if (FColumnSortOrder == sortOrderNone)
    FColumnSort = lcNone;
  Sort();
  SaveSortSettings();
}

void TChartsWorkspaceObjectList::SaveSortSettings() const
{
  // If the key cannot be opened the sorting still holds in memory and just is not stored.
  TDeverirRegistry registry;
  if (!registry.OpenKey(ChartsWorkspaceKey, true))
    return;
  registry.WriteString(u"SortColumn"_s, SortColumnText(FColumnSort));
  registry.WriteString(u"SortOrder"_s, SortOrderText(FColumnSortOrder));
}

void TChartsWorkspaceObjectList::SetSearchText(const QString& text) { beSearch->setText(text); }

void TChartsWorkspaceObjectList::FocusSearch()
{
  // The button and the box take turns in the header; closing the empty box in
  // SearchBoxRightButtonClick swaps them back.
  btSearch->hide();
  beSearch->show();
  beSearch->setFocus();
}

void TChartsWorkspaceObjectList::SearchBoxRightButtonClick()
{
  // Works in two steps: with text in the box it clears the text, and with an empty box it closes
  // the box. Escape takes the same path.
  if (!beSearch->text().isEmpty()) {
    // Cleared without waiting for the search timer: the whole list comes back at once.
    {
      // Keeps textChanged from starting the timer for a second listing. It also skips the hint
      // update tied to that signal, which is why the hint is set at the end.
      const QSignalBlocker blocker(beSearch);
      beSearch->clear();
    }
    SearchTimer();
  } else {
    beSearch->hide();
    btSearch->show();
    VisibleView()->setFocus();
  }
  UpdateSearchBoxButtonHint();
}

void TChartsWorkspaceObjectList::UpdateSearchBoxButtonHint()
{
  FSearchBoxButton->setToolTip(beSearch->text().isEmpty() ? Translate(u"Close"_s) : Translate(u"Clear"_s));
}

// Returns true for a key it has used up. Up and Down leave the box for the visible view.
bool TChartsWorkspaceObjectList::SearchBoxKeyPress(int key)
{
  if (key == Qt::Key_Escape) {
    SearchBoxRightButtonClick();
    return true;
  }
  if (key != Qt::Key_Up && key != Qt::Key_Down)
    return false;
  QAbstractItemView* view = VisibleView();
  const int count = FListModel->rowCount();
  // An existing selection is kept and only the focus moves. Otherwise, with 5 rows, Up starts at
  // row 4 and Down at row 0. An empty list just gets the focus.
  if (!view->selectionModel()->hasSelection() && count > 0) {
    const QModelIndex row = FListModel->index(key == Qt::Key_Up ? count - 1 : 0, 0);
    view->setCurrentIndex(row);
    view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  view->setFocus();
  return true;
}

bool TChartsWorkspaceObjectList::eventFilter(QObject* watched, QEvent* event)
{
  // The first show of the container makes the guideline, unless HideGuideline came before it.
  if (watched == FContainer && event->type() == QEvent::Show && !plGuideline && FGuidelineWanted)
    Guideline();
  // The box keeps the keys it handles from the window's shortcuts.
  if (watched == beSearch && event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier &&
        (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      // Accepting the override makes Qt deliver the key as an ordinary key press, which the check
      // below then handles.
      event->accept();
      return true;
    }
  }
  if (watched == beSearch && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
      SearchBoxKeyPress(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return QObject::eventFilter(watched, event);
}

void TChartsWorkspaceObjectList::SearchTimer()
{
  // This is also called directly when the box is cleared, while the timer may still be running
  // from earlier typing.
  tiSearch.stop();
  const TBusyCursor busy;
  Refresh();
  // Refresh keeps the selection where it can, but after a search nothing is to stay selected.
  SelectObjectByHandle(0);
}

QAbstractItemView* TChartsWorkspaceObjectList::VisibleView() const
{
  // isHidden tells whether the view was hidden explicitly, so the answer is right even before the
  // window is on screen, when isVisible would be false for both views.
  return FGridView->isHidden() ? static_cast<QAbstractItemView*>(lvMain) : FGridView;
}

bool TChartsWorkspaceObjectList::IsGridViewShown() const { return !FGridView->isHidden(); }

void TChartsWorkspaceObjectList::ShowListView(bool focus)
{
  const TDeverirHandle selected = SelectedHandle();
  CheckViewMode(false);
  // The views swap before Refresh, so that VisibleView already names the new one when the selected
  // row is scrolled into view.
  FGridView->hide();
  lvMain->show();
  Refresh();
  SelectObjectByHandle(selected);
  if (focus)
    lvMain->setFocus();
}

void TChartsWorkspaceObjectList::ShowGridView(bool focus)
{
  const TDeverirHandle selected = SelectedHandle();
  CheckViewMode(true);
  lvMain->hide();
  FGridView->show();
  Refresh();
  // Refresh has selected the object again already; this repeats the scrolling to it once the
  // listing is complete.
  SelectObjectByHandle(selected);
  if (focus)
    FGridView->setFocus();
}

TDeverirHandle TChartsWorkspaceObjectList::SelectedHandle() const
{
  const QModelIndexList rows = lvMain->selectionModel()->selectedRows();
  if (rows.isEmpty())
    return 0;
  // With several rows selected this is the first one the selection model returns, which need not
  // be the topmost.
  return rows.first().data(TChartsObjectListModel::HandleRole).value<quint64>();
}

QList<TCMChartsObject*> TChartsWorkspaceObjectList::SelectedObjects() const
{
  QModelIndexList rows = lvMain->selectionModel()->selectedRows();
  // The selection model promises no order by row, so the rows are sorted to give callers the
  // objects in list order.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QList<TCMChartsObject*> objects;
  for (const QModelIndex& row : std::as_const(rows))
    if (TCMChartsObject* object = FListModel->Rows().value(row.row()).Object)
      objects.append(object);
  return objects;
}

TCMChartsObject* TChartsWorkspaceObjectList::SingleSelectedObject() const
{
  const QModelIndexList rows = lvMain->selectionModel()->selectedRows();
  // Null both when nothing and when more than one row is selected. The wrapper still belongs to
  // the list and is deleted by the next listing or Clear, so callers must not keep it.
  return rows.size() == 1 ? FListModel->Rows().value(rows.first().row()).Object : nullptr;
}

int TChartsWorkspaceObjectList::SelectedCount() const { return int(lvMain->selectionModel()->selectedRows().size()); }

void TChartsWorkspaceObjectList::SelectObjectByHandle(TDeverirHandle handle)
{
  QItemSelectionModel* selection = lvMain->selectionModel();
  // Runs before the test for 0, so handle 0 means select nothing. A handle that is not in the list
  // has the same result.
  selection->clear();
  if (!handle)
    return;
  const QList<TChartsObjectRow>& rows = FListModel->Rows();
  for (int row = 0; row < rows.size(); ++row)
    if (rows[row].Object->CCHandle() == handle) {
      const QModelIndex index = FListModel->index(row, 0);
      selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      VisibleView()->scrollTo(index);
      return;
    }
}

bool TChartsWorkspaceObjectList::RefetchObject(TDeverirHandle handle)
{
  for (TCMChartsObject* wrapper : std::as_const(FObjectList))
    if (wrapper->CCHandle() == handle) {
      // The properties are read again into the same wrapper, so pointers to it stay valid. The
      // rows are not sorted anew and the cached compatibility state is left alone.
      const TCMReadAccess access(*wrapper);
      wrapper->fetchProperties();
      return true;
    }
  return false;
}

void TChartsWorkspaceObjectList::RemoveObject(TDeverirHandle handle)
{
  if (!handle)
    return;
  for (qsizetype i = 0; i < FObjectList.size(); ++i)
    if (FObjectList[i]->CCHandle() == handle) {
      // Out of FObjectList but still alive, because Sort first reads the selected handle from the
      // model's old rows. If this object was selected, its handle is not found afterwards and
      // nothing is selected.
      const std::unique_ptr<TCMChartsObject> object(FObjectList.takeAt(i));
      // Relays the removal of its row while the wrapper still lives.
      Sort();
      return;
    }
}

// The counts come from FObjectList, so they cover what the filter and the search let through.
void TChartsWorkspaceObjectList::UpdateStatusText()
{
  // Written also while the start page still shows: the list is filled before the view appears.
  emit StatusTextChanged(
    ObjectListStatusText(SelectedCount(), CountObjectsByKind(FObjectList),
                         {FWorkspaceShowAllButton->isChecked(), FWorkspaceShowDataSourceButton->isChecked(),
                          FWorkspaceShowChartButton->isChecked(), FWorkspaceShowDashboardButton->isChecked(),
                          FWorkspaceShowParameterButton->isChecked()}));
}

void TChartsWorkspaceObjectList::OpenSelectedObject()
{
  // With no selection or several rows this is null. dynamic_cast of null gives null, so neither
  // signal is sent.
  TCMChartsObject* object = SingleSelectedObject();
  if (dynamic_cast<TCMChartsChart*>(object))
    emit OpenChartRequested(object->CCHandle());
  else if (dynamic_cast<TCMChartsDashboard*>(object))
    emit OpenDashboardRequested(object->CCHandle());
}

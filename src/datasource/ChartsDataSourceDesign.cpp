#include "datasource/ChartsDataSourceDesign.h"

#include "chart/ChartsChartRelations.h"

#include "datasource/ChartsDataSourceChangeLinkedFilePath.h"
#include "datasource/ChartsDataSourcePreviewData.h"
#include "datasource/ChartsDataSourceQueryForm.h"
#include "datasource/ChartsDataStructureSettingForm.h"
#include "pipeline/PipelineDesignFrame.h"
#include "pipeline/PipelineSourceEditor.h"
#include "datasource/CustomChangeTypeFieldForm.h"
#include "datasource/CustomFieldMenus.h"
#include "forms/InputBox.h"
#include "forms/WDialogs.h"
#include "datasource/CustomMappedFieldForm.h"
#include "datasource/CustomExpressionFieldForm.h"
#include "datasource/CustomSortedFieldForm.h"
#include "datasource/DataSourceColumnsPane.h"
#include "datasource/DataSourceProfiling.h"
#include "datasource/SourceTreeSections.h"

#include "controls/ControlFrame.h"
#include "core/MessageBoxes.h"
#include "controls/PropertyPaneFrames.h"
#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormRoutines.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditMenus.h"
#include "dataset/CCDataset.h"
#include "forms/DockableBaseForm.h"
#include "forms/OverlayDialogPanel.h"
#include "widgets/UIResponseErrorBar.h"
#include "widgets/WorkspaceFilterHost.h"
#include "forms/FormPlacement.h"
#include "forms/ImageLoadFunctions.h"
#include "forms/MainThreadSteps.h"
#include "forms/VTFilterFrame.h"
#include "grid/DeverirGrid.h"
#include "grid/DeverirGridHeader.h"
#include "icons/ImageCollections.h"
#include "engine/CCConnType.h"
#include "engine/CCDeverir.h"
#include "model/CMBase.h"
#include "model/CMChartsDataSource.h"
#include "model/CMChartsJoin.h"
#include "model/CMFilters.h"
#include "model/CMObject.h"
#include "model/CMObjectNotificationInfo.h"
#include "model/CMObjectType.h"
#include "model/CMProjections.h"
#include "model/CMBaseCreation.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "model/CMShownName.h"
#include "model/CMSorts.h"
#include "model/CONotificationCenter.h"
#include "model/DeverirRoutinesLibCC.h"
#include "platform/DeverirRegistry.h"
#include "theme/ColorButton.h"
#include "theme/ElidedLabel.h"
#include "theme/ElidedTextTips.h"
#include "theme/NotificationBar.h"
#include "theme/TreeCellButtons.h"
#include "widgets/ChartsLoadingAnimation.h"
#include "widgets/ChartsParameterRoutines.h"
#include "widgets/ChartsDesignerHost.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/ChartsHeaderInfoPanel.h"
#include "widgets/InfoPage.h"
#include "widgets/InfoPageControlFrame.h"
#include "widgets/ChartsObjectImages.h"
#include "widgets/QueryTextEditor.h"
#include "widgets/SearchBar2Handlers.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/FilterValuePopup.h"
#include "widgets/ProjectionNestedListFrame.h"
#include "widgets/SortNestedListFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStandardItemModel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ccrecords.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <map>
#include <memory>
#include <cstddef>
#include <cstring>
#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

DEVERIR_NOTIFICATION_TABLE(TChartsDataSourceDesignForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsShowPreviewDataset),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsShowPreviewFirstRows),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsDataSourceJoinTreeChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsDataSourceModeChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm,
                                                        OnChartsDataSourceSourceServerListChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsSQLCriteriaChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsObjectNameChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm,
                                                        OnChartsObjectRefreshingStatusChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm,
                                                        OnChartsDataSourceCompatibleStateChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsObjectRelationFetched),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsDataSourceEndOperation),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm,
                                                        OnChartsDataSourceEditRelationPopWindow),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsDataSourceEditPopWindow),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm,
                                                        OnChartsDataSourceObjectNameChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsDataSourceObjectAdded),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsDataSourceObjectDeleted),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsObjectValidityChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsObjectDirtyStatusChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnChartsFieldSortTypeChanged),
                           DEVERIR_NOTIFICATION_HANDLER(TChartsDataSourceDesignForm, OnProjectObjectListCached))

namespace {

// The list of filter criteria, with the dynamic date-time and custom expression ones.

// The designers' settings, under the charts settings of the current user.
const QString DataSourcePaneSizesKey = u"\\Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s;

// What a row of the source tree names: its kind, its schema and its table, view or MongoDB
// collection (a schema row has no name), and on a file connection's row its database file.
enum class TSourceRowKind { Server = 1, Schema, Table, View, Query, Section, Pending, Pipeline, Collection };
constexpr int SourceKindRole = Qt::UserRole + 1;
constexpr int SourceSchemaRole = Qt::UserRole + 2;
constexpr int SourceNameRole = Qt::UserRole + 3;
constexpr int SourceFileRole = Qt::UserRole + 4;
constexpr int SourceServerRole = Qt::UserRole + 5;
constexpr int SourceConnTypeRole = Qt::UserRole + 6;
// A table's or view's object in the core library.
constexpr int SourceObjectRole = Qt::UserRole + 7;
// On a connection's row: whether its password can be changed.
constexpr int SourcePasswordChangeableRole = Qt::UserRole + 8;
// On a section's row: which section (TSourceSection) and whether the workspace's project lies in a
// cloud.
constexpr int SourceSectionRole = Qt::UserRole + 9;
constexpr int SourceCloudRole = Qt::UserRole + 10;
// On a connection's row: its tables and views were read.
constexpr int SourceFetchedRole = Qt::UserRole + 11;
// On a connection's row: its icons (image numbers in the shared 16-pixel collection) once its
// tables and views were read and before.
constexpr int SourceOpenedImageRole = Qt::UserRole + 12;
constexpr int SourceClosedImageRole = Qt::UserRole + 13;
// On a view's row: whether it is a materialized view; on a table's or view's row, the database
// (catalog) that holds its schema where the server has both.
constexpr int SourceMaterializedRole = Qt::UserRole + 14;
constexpr int SourceCatalogRole = Qt::UserRole + 15;
// On a connection's row: its hint while no read failed.
constexpr int SourceHintRole = Qt::UserRole + 16;

// The turning picture of a row being read: twenty frames, one every 40 ms.
constexpr int LoadingAnimationInterval = 40;
constexpr int LoadingAnimationFrames = 20;

TSourceRowKind SourceRowKind(const QModelIndex& index) { return TSourceRowKind(index.data(SourceKindRole).toInt()); }

bool IsSourceObjectRow(const QModelIndex& index)
{
  const TSourceRowKind kind = SourceRowKind(index);
  return kind == TSourceRowKind::Table || kind == TSourceRowKind::View;
}

// The rows whose data "Preview Data" shows: tables, views and MongoDB collections.
bool IsPreviewableRow(const QModelIndex& index)
{
  return IsSourceObjectRow(index) || SourceRowKind(index) == TSourceRowKind::Collection;
}

// Ctrl+F without Alt.
bool IsFindKey(const QKeyEvent* key)
{
  return key->key() == Qt::Key_F && (key->modifiers() & Qt::ControlModifier) && !(key->modifiers() & Qt::AltModifier);
}

// Tables, views, MongoDB collections and the new-query entry go into the diagram (dragged, or
// through the tree's menu).
bool IsAddableRow(const QModelIndex& index)
{
  return IsSourceObjectRow(index) || SourceRowKind(index) == TSourceRowKind::Query ||
         SourceRowKind(index) == TSourceRowKind::Collection;
}

// The new-query and new-pipeline entries open their editor rather than go into the diagram.
bool IsNewEntryRow(const QModelIndex& index)
{
  return SourceRowKind(index) == TSourceRowKind::Query || SourceRowKind(index) == TSourceRowKind::Pipeline;
}

// Whether activating the row acts while a query or pipeline is written: the new-query and
// new-pipeline entries replace the editor open (its edits asked about first), a table or
// collection waits.
bool RowActs(const QModelIndex& index, bool editorOpen) { return IsNewEntryRow(index) || !editorOpen; }

TDeverirHandle ServerOfRow(const QModelIndex& index)
{
  return SourceRowKind(index) == TSourceRowKind::Server ? TDeverirHandle(index.data(SourceServerRole).toULongLong())
                                                        : 0;
}

// The row of the connection the row is or lies below; invalid for a section's.
QModelIndex ConnectionRowOf(QModelIndex index)
{
  while (index.isValid() && SourceRowKind(index) != TSourceRowKind::Server)
    index = index.parent();
  return index;
}

TSourceObjectRef SourceObjectOfRow(const QModelIndex& index)
{
  return {index.data(SourceSchemaRole).toString(),
          index.data(SourceNameRole).toString(),
          SourceRowKind(index) == TSourceRowKind::Query,
          index.data(SourceObjectRole).toULongLong(),
          SourceRowKind(index) == TSourceRowKind::View,
          SourceRowKind(index) == TSourceRowKind::Collection,
          ServerOfRow(ConnectionRowOf(index))};
}

// Whether the row is, or lies below, a MongoDB connection.
bool IsMongoDBRow(const QModelIndex& index)
{
  return ConnectionRowOf(index).data(SourceConnTypeRole).toInt() == ccMONGODB;
}

// A row of the tree, ordered among its siblings as the tree shows them: sections as they stand
// (a cloud, its project, not found, the workspace), connections by their kind of database, and
// below a connection the new-query entry first, then the new-pipeline entry, schemas, tables and
// views; then by text in natural order ("orders9" before "orders10").
class TSourceItem final : public QStandardItem {
public:
  using QStandardItem::QStandardItem;
  QStandardItem* clone() const override { return new TSourceItem(*this); }
  bool operator<(const QStandardItem& other) const override
  {
    const auto [kind, connType] = Key(*this);
    const auto [otherKind, otherConnType] = Key(other);
    if (kind != otherKind || connType != otherConnType)
      return std::pair(kind, connType) < std::pair(otherKind, otherConnType);
    return CompareTextNatural(text(), other.text()) < 0;
  }
  // A connection's row without a picture of its own (the turning one while it is read) shows its
  // icon, read or not, in the theme of the moment.
  QVariant data(int role) const override
  {
    QVariant value = QStandardItem::data(role);
    if (role != Qt::DecorationRole || value.isValid() || !ImageCollection16x16 ||
        TSourceRowKind(QStandardItem::data(SourceKindRole).toInt()) != TSourceRowKind::Server)
      return value;
    const QVariant image =
      QStandardItem::data(QStandardItem::data(SourceFetchedRole).toBool() ? SourceOpenedImageRole : SourceClosedImageRole);
    if (!image.isValid() || image.toInt() < 0 || image.toInt() >= ImageCollection16x16->Count())
      return value;
    return ImageCollection16x16->Icon(image.toInt(), IsDarkTheme());
  }

private:
  // The place of the row's kind, and a connection's kind of database.
  static std::pair<int, int> Key(const QStandardItem& item)
  {
    const auto kind = TSourceRowKind(item.data(SourceKindRole).toInt());
    switch (kind) {
    case TSourceRowKind::Section:
      return {(item.data(SourceSectionRole).toInt() + 1) % 4, 0};
    case TSourceRowKind::Server:
      return {0, item.data(SourceConnTypeRole).toInt()};
    default: {
      constexpr std::array<TSourceRowKind, 7> order{TSourceRowKind::Pending,    TSourceRowKind::Query,
                                                    TSourceRowKind::Pipeline,   TSourceRowKind::Schema,
                                                    TSourceRowKind::Collection, TSourceRowKind::Table,
                                                    TSourceRowKind::View};
      return {int(std::find(order.begin(), order.end(), kind) - order.begin()), 0};
    }
    }
  }
};

// The name of what a row stands for: a connection's own name without its description, else the
// row's text.
QString RowName(const QModelIndex& index)
{
  return TSourceRowKind(index.data(SourceKindRole).toInt()) == TSourceRowKind::Server
           ? index.data(SourceNameRole).toString()
           : index.data().toString();
}

// What a row stays across reads: a connection its connection, a section its section, any other
// row its kind and text.
QString RowKey(const QStandardItem* item)
{
  switch (TSourceRowKind(item->data(SourceKindRole).toInt())) {
  case TSourceRowKind::Server:
    return u"server "_s + item->data(SourceServerRole).toString();
  case TSourceRowKind::Section:
    return u"section "_s + item->data(SourceSectionRole).toString();
  default:
    return item->data(SourceKindRole).toString() + u' ' + item->text();
  }
}

// Merges the fresh rows into the parent's, so that kept rows keep their expansion and selection:
// a kept row takes the fresh one's texts and data (a not-found section keeps its caption) and
// merges its children, except a connection's, which its own read gives; rows no longer there go
// and new ones are appended. Takes the fresh rows.
void MergeRows(QStandardItem* parent, std::vector<QStandardItem*> fresh)
{
  for (int row = parent->rowCount() - 1; row >= 0; --row) {
    QStandardItem* child = parent->child(row);
    const QString key = RowKey(child);
    const auto same =
      std::find_if(fresh.begin(), fresh.end(), [&key](const QStandardItem* item) { return RowKey(item) == key; });
    if (same == fresh.end()) {
      parent->removeRow(row);
      continue;
    }
    const std::unique_ptr<QStandardItem> item(*same);
    fresh.erase(same);
    const TSourceRowKind kind = TSourceRowKind(child->data(SourceKindRole).toInt());
    if (kind != TSourceRowKind::Section ||
        TSourceSection(child->data(SourceSectionRole).toInt()) != TSourceSection::Dangling)
      child->setText(item->text());
    for (const int role : {int(Qt::ToolTipRole), SourceSchemaRole, SourceNameRole, SourceObjectRole, SourceFileRole,
                           SourceHintRole, SourceConnTypeRole, SourcePasswordChangeableRole, SourceCloudRole, SourceOpenedImageRole,
                           SourceClosedImageRole})
      child->setData(item->data(role), role);
    if (kind == TSourceRowKind::Server)
      continue;
    std::vector<QStandardItem*> children;
    while (item->rowCount() > 0)
      children.push_back(item->takeRow(0).constFirst());
    MergeRows(child, std::move(children));
  }
  for (QStandardItem* item : fresh)
    parent->appendRow(item);
}

// The tree's model: its tables and views are dragged as source objects onto the diagram. A
// connection's row not read yet can be opened, which reads its rows.
class TSourceTreeModel final : public QStandardItemModel {
public:
  using QStandardItemModel::QStandardItemModel;

  bool hasChildren(const QModelIndex& parent = {}) const override
  {
    return QStandardItemModel::hasChildren(parent) ||
           (SourceRowKind(parent) == TSourceRowKind::Server && !parent.data(SourceFetchedRole).toBool());
  }

  QStringList mimeTypes() const override { return {QString::fromLatin1(SourceObjectMimeType)}; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override
  {
    for (const QModelIndex& index : indexes)
      if (IsAddableRow(index))
        return SourceObjectMimeData(SourceObjectOfRow(index));
    return nullptr;
  }
};

QJsonArray ConditionsJson(const QList<TJoinConditionRow>& conditions)
{
  QJsonArray list;
  for (const TJoinConditionRow& row : conditions)
    list.append(QJsonObject{{"left"_L1, row.LeftField}, {"operator"_L1, row.Operator}, {"right"_L1, row.RightField}});
  return list;
}

} // namespace

TChartsDataSourceDesignForm::TChartsDataSourceDesignForm(QWidget* parent, TChartsDesignerHost& host,
                                                         TDeverirHandle workspaceDesignFormHandle,
                                                         TDeverirHandle dataSource)
    : QWidget(parent), FHost(host), FWorkspaceDesignFormHandle(workspaceDesignFormHandle),
      FDataSourceHandle(dataSource), FFormID(RegisterNewFormID())
{
  setObjectName(u"ChartsDataSourceDesignForm"_s);
  {
    TCMReading<TCMChartsDataSource> source(FDataSourceHandle);
    FPreviewInfo = source.PreviewInfo();
  }
  // The tab paints once, with its first page: painted before the page came, the whole tab would
  // paint again for it. A page slower than the bound lets the tab show without it meanwhile.
  setUpdatesEnabled(false);
  QTimer::singleShot(FirstPaintWaitMs, this, &TChartsDataSourceDesignForm::EnableFirstPaint);
  RegisterObservers();
  // The preview's first page and the data source's relation tree (it comes back as a
  // notification) are read on workers while the controls are made: the notifications they post
  // are queued to this thread and handled once the form stands; the relations are kept for the
  // Used By tree until its pane is made.
  OpenPreview();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread(
    [service, source] { CCDeverir->chartsWorkspaceFormFetchObjectRelation(service, source, false); });
  CreateControls();
  BuildTitleCaption();
  RefreshDiagram();
  RefreshSourceTree();
  UpdateLiveStatusDisplay(false);
  // The bars of a data source that holds criteria are made after the first paint, and its
  // criteria's state asked for then.
  if (!HoldsCriteria(CriteriaListsOf(FDataSourceHandle)))
    UpdateCriteriaStatus(AllCriteria);
  ReserveRightPaneWidth();
}

namespace {

// The right pane's widths the last property pane measured as it was made, in this run: a new tab
// reserves them until its own pane is made. Main thread only.
struct TRightPaneWidths {
  int Least = 0;
  int AtEase = 0;
};
std::optional<TRightPaneWidths> MeasuredRightPaneWidths;

// Posted with a priority below the window's repaint request, so that it is handled after the paint.
const QEvent::Type BuildAfterFirstPaintEvent = QEvent::Type(QEvent::registerEventType());

} // namespace

void TChartsDataSourceDesignForm::ReserveRightPaneWidth()
{
  // Without a width measured in this run the pane is made at once, so that it never jumps.
  if (!MeasuredRightPaneWidths) {
    BuildRightPane();
    return;
  }
  FRightPane->setMinimumWidth(MeasuredRightPaneWidths->Least);
  FPaneWidths->SetRightAtEase(MeasuredRightPaneWidths->AtEase);
}

void TChartsDataSourceDesignForm::EnableFirstPaint()
{
  if (std::exchange(FFirstPaintEnabled, true))
    return;
  // The tab paints on the loop's next turn: handing over the first page and painting it are two
  // busy stretches, not one.
  QueueStepOnNextTurn(this, [this] {
    setUpdatesEnabled(true);
    QCoreApplication::postEvent(this, new QEvent(BuildAfterFirstPaintEvent), Qt::LowEventPriority - 1);
  });
}

bool TChartsDataSourceDesignForm::event(QEvent* event)
{
  if (event->type() != BuildAfterFirstPaintEvent)
    return QWidget::event(event);
  // The paint has just ended: a page that waited for it, then the pane, come on turns of their
  // own, after the timers and input that waited during the paint.
  FFirstPainted = true;
  QueueStepOnNextTurn(this, [this] {
    if (!FPageHandOverWaiting) {
      BuildAfterFirstPaint();
      return;
    }
    HandOverWaitingPage();
    QueueStepOnNextTurn(this, [this] { BuildAfterFirstPaint(); });
  });
  return true;
}

void TChartsDataSourceDesignForm::RunAfterWaitingPage(std::function<void()> step)
{
  if (FPageHandOverWaiting)
    FStepsAfterPage.push_back(std::move(step));
  else
    step();
}

void TChartsDataSourceDesignForm::HandOverWaitingPage()
{
  FPageHandOverWaiting = false;
  for (const std::function<void()>& step : std::exchange(FStepsAfterPage, {}))
    step();
}

void TChartsDataSourceDesignForm::BuildAfterFirstPaint()
{
  BuildRightPane();
  if (!HoldsCriteria(CriteriaListsOf(FDataSourceHandle)))
    return;
  // The bars may have been asked for, and made, before.
  BuildFilterSortBars();
  UpdateCriteriaStatus(AllCriteria);
}

void TChartsDataSourceDesignForm::BuildRightPane()
{
  if (FInfoPages)
    return;
  CreateInfoPages();
  CreateHeaderInfoPane();
  // Opening the design makes the data source's property pane in the core library.
  FPropertiesFrame = CreateDataSourcePropertiesFrame(FGeneralInfoPane->Control(), FDataSourceHandle, FFormID,
                                                     {FHost.HintPopoverManager(), {}});
  KeepPropertiesWhole();
  CreateUsedByPane();
  // Made in a shown tab, the pages show at once rather than once the layout's queued show comes.
  FInfoPages->show();
}

void TChartsDataSourceDesignForm::CreateInfoPages()
{
  FInfoPages = new TInfoPageControlFrame(FRightPane);
  FInfoPages->setObjectName(u"plInfoPageControl"_s);
  NewColumnLayout(FRightPane)->addWidget(FInfoPages);
  const auto host = [this](const QString& name) {
    auto* panel = NewNamedPanel(FInfoPages, name);
    NewColumnLayout(panel);
    return panel;
  };
  FGeneralInfoPane = FInfoPages->addPage(host(u"plChartProperties"_s), Translate(u"Properties"_s),
                                         u"INFO_OBJECTS_PROPERTIES"_s, u"INFO_OBJECTS_PROPERTIES_SELECTED"_s, true,
                                         false);
  FVTUsedByInfoPane = FInfoPages->addPage(host(u"plUsedBy"_s), Translate(u"Used By"_s), u"INFO_USEDBY"_s,
                                          u"INFO_USEDBY_SELECTED"_s, true, false);
  FSnippetHost = host(u"plSnippet"_s);
  FSnippetPane = FInfoPages->addPage(FSnippetHost, Translate(u"Snippet"_s), u"INFO_SNIPPET"_s,
                                     u"INFO_SNIPPET_SELECTED"_s, true, true);
  FParameterHost = host(u"plParameter"_s);
  FParameterPane = FInfoPages->addPage(FParameterHost, Translate(u"Parameter"_s), u"INFO_PARAMETERS"_s,
                                       u"INFO_PARAMETERS_SELECTED"_s, true, true);
  FInfoPages->SetPageHidden(FSnippetPane, true);
  FInfoPages->SetPageHidden(FParameterPane, true);
  FInfoPages->setActivePage(FGeneralInfoPane);
  FInfoPages->OnPageChanged = [this](TInfoPage* page) {
    if (page == FParameterPane && FHost.HintPopoverManager())
      FHost.HintPopoverManager()->CloseHints(ParameterTabTourHint, true);
  };
}

void TChartsDataSourceDesignForm::ShowParameterTabTourHint()
{
  THintPopoverManager* hints = FHost.HintPopoverManager();
  if (hints && !FInfoPages->IsPageHidden(FParameterPane) &&
      TryShowParameterPageTourHint(hints, window(), FInfoPages, FInfoPages->TabOf(FParameterPane)))
    hints->ShowHintsInOwnerForm(window(), ParameterTabTourHint);
}

void TChartsDataSourceDesignForm::HideParameterTabTourHint()
{
  if (THintPopoverManager* hints = FHost.HintPopoverManager())
    hints->HideHintsInOwnerForm(window(), ParameterTabTourHint);
}

void TChartsDataSourceDesignForm::ShowEditorPages(QWidget* snippets, QWidget* parameters)
{
  BuildRightPane();
  HideEditorPages();
  const auto lend = [this](QWidget* list, QWidget* host, TInfoPage* page, QPointer<QWidget>& kept) {
    if (!list)
      return;
    kept = list;
    host->layout()->addWidget(list);
    list->show();
    FInfoPages->SetPageHidden(page, false);
  };
  lend(snippets, FSnippetHost, FSnippetPane, FSnippetFrame);
  lend(parameters, FParameterHost, FParameterPane, FParameterPanel);
  ShowParameterTabTourHint();
}

void TChartsDataSourceDesignForm::HideEditorPages()
{
  // Nothing was lent before the pages were made.
  if (!FInfoPages)
    return;
  // The lists stay where they are until their editor frees them; the pages no longer show them.
  for (QPointer<QWidget>* lent : {&FSnippetFrame, &FParameterPanel}) {
    if (*lent)
      (*lent)->hide();
    *lent = nullptr;
  }
  HideParameterTabTourHint();
  const bool shown = !FInfoPages->IsPageHidden(FSnippetPane) || !FInfoPages->IsPageHidden(FParameterPane);
  FInfoPages->SetPageHidden(FSnippetPane, true);
  FInfoPages->SetPageHidden(FParameterPane, true);
  if (shown)
    FInfoPages->setActivePage(FGeneralInfoPane);
}

// The properties' choice boxes show whole rather than run past the window's edge: the splitter
// gives the right pane room for the widest reaching box beside a vertical scroll bar, and takes
// it from the centre. The boxes keep their width whatever the pane's, unlike the texts that
// stretch with it, so the room asked for never grows with the pane. A narrower pane puts a
// caption above its box, so the room asked for is the box's from where its row starts.
void TChartsDataSourceDesignForm::KeepPropertiesWhole()
{
  if (!FPropertiesFrame)
    return;
  const auto rowStart = [](const QWidget* box) -> const QWidget* {
    for (const QWidget* at = box; at; at = at->parentWidget())
      if (qobject_cast<const TControlInputWidget*>(at))
        return at;
    return box;
  };
  const auto fit = [this, rowStart](QSize) {
    int right = 0;
    for (const QComboBox* box : FPropertiesFrame->findChildren<QComboBox*>())
      if (box->isVisibleTo(FPropertiesFrame))
        right = std::max(right, rowStart(box)->mapTo(FPropertiesFrame, QPoint(box->width(), 0)).x());
    // An edit's placeholder (the sampling's "Rows in the sample") shows whole too.
    for (const QLineEdit* edit : FPropertiesFrame->findChildren<QLineEdit*>())
      if (edit->isVisibleTo(FPropertiesFrame))
        right = std::max(right,
                         rowStart(edit)->mapTo(FPropertiesFrame, QPoint(TControlFrame::PlaceholderWidth(edit), 0)).x());
    const QMargins margins = FRightPane->layout() ? FRightPane->layout()->contentsMargins() : QMargins();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const TRightPaneWidths widths{
      std::min(right + ScaleValue(this, 8) + scrollBar + margins.left() + margins.right(), MaxPaneSize),
      FPropertiesFrame->SideBySideWidth() + margins.left() + margins.right()};
    FRightPane->setMinimumWidth(widths.Least);
    // Where the window has room, the captions stand beside their boxes.
    FPaneWidths->SetRightAtEase(widths.AtEase);
    return widths;
  };
  FPropertiesFrame->OnScrollSizeChange = fit;
  // A later tab reserves the widths as a pane measures them just made, before its first show:
  // its own pane, made then, measures the same.
  MeasuredRightPaneWidths = fit({});
}

void TChartsDataSourceDesignForm::CreateHeaderInfoPane()
{
  FDataSourceHeaderInfoPane = new TChartsHeaderInfoPanel(FInfoPages);
  FDataSourceHeaderInfoPane->setObjectName(u"FDataSourceHeaderInfoPane"_s);
  FDataSourceHeaderInfoPane->addInfo(true);
  FInfoPages->setCustomizeTitle(true, FDataSourceHeaderInfoPane);
  RefreshHeaderInfo();
}

void TChartsDataSourceDesignForm::RefreshHeaderInfo()
{
  // A pane made later reads the header then.
  if (!FDataSourceHeaderInfoPane)
    return;
  TCMChartsDataSource source;
  source.setCCHandle(FDataSourceHandle);
  QString name;
  {
    const TCMReadAccess access(source);
    source.fetchProperties();
    name = source.GetName();
  }
  FDataSourceHeaderInfoPane->updateInfo(0, name, Translate(u"Data Source"_s),
                                        ObtainChartsObjectImageIndex(&source, FWorkspaceDesignFormHandle));
  // The header sizes itself by its rows; the pane's layout keeps that height.
  for (TChartsObjectHeaderInfoPanel* row : FDataSourceHeaderInfoPane->InfoPanes())
    row->UpdateLayout();
  FDataSourceHeaderInfoPane->UpdateLayout();
  FDataSourceHeaderInfoPane->setFixedHeight(FDataSourceHeaderInfoPane->height());
}

void TChartsDataSourceDesignForm::CreateNotificationBars()
{
  // Hidden until the core library says the data source is partially incompatible.
  FCompatibleBar = CreateDismissibleNotificationBar(FGeneral, [this] { DismissCompatibleBar(); });
  FCompatibleBar->setObjectName(u"NotificationBarCompatible"_s);
  FCompatibleBar->SetStyle(nbsInfo);
  FCompatibleBar->SetWordWrap(true);
  FCompatibleBar->SetMessage(
    CCDeverir->chartsWorkspaceFormObtainIncompatibleObjectErrorMessage(FWorkspaceDesignFormHandle, FDataSourceHandle));
  FCompatibleBar->hide();
  FNotificationBarError = new TUIResponseErrorBar(FGeneral, [this] { return FWorkspaceDesignFormHandle; });
  // The bars follow the normal view's size, each other and the preview's paging bar; the status
  // line's warning picture stands in for an error bar that goes.
  for (QWidget* watched : {FGeneral, static_cast<QWidget*>(FCompatibleBar), static_cast<QWidget*>(FNotificationBarError),
                           FGridSplitter->widget(1), FPagingPanel})
    watched->installEventFilter(this);
}

int TChartsDataSourceDesignForm::NotificationBarsBottom() const
{
  // Above the preview's paging bar while the preview shows, else at the bottom of the view.
  QWidget* bottom = FGridSplitter->widget(1);
  if (bottom->isHidden() || FPagingPanel->isHidden())
    return FGeneral->height();
  return std::min(FGeneral->height(), FPagingPanel->mapTo(FGeneral, QPoint(0, 0)).y());
}

void TChartsDataSourceDesignForm::PositionErrorBar()
{
  if (FNotificationBarError->isHidden() || FGeneral->isHidden())
    return;
  // The bar sets its height for the width it gets; the panel takes it.
  TNotificationBar* bar = FNotificationBarError->Bar();
  bar->resize(FGeneral->width(), bar->height());
  bar->UpdateLayout();
  const int height = bar->height();
  int top = NotificationBarsBottom() - height;
  if (!FCompatibleBar->isHidden())
    top -= FCompatibleBar->height();
  FNotificationBarError->setFixedHeight(height);
  FNotificationBarError->setGeometry(0, top, FGeneral->width(), height);
  FNotificationBarError->raise();
}

void TChartsDataSourceDesignForm::PositionCompatibleBar()
{
  if (FCompatibleBar->isHidden() || FGeneral->isHidden())
    return;
  FCompatibleBar->resize(FGeneral->width(), FCompatibleBar->height());
  FCompatibleBar->UpdateLayout();
  const int height = FCompatibleBar->height();
  FCompatibleBar->setGeometry(0, NotificationBarsBottom() - height, FGeneral->width(), height);
  FCompatibleBar->raise();
}

void TChartsDataSourceDesignForm::DismissCompatibleBar()
{
  FCompatibleBar->hide();
  PositionErrorBar();
}

void TChartsDataSourceDesignForm::CreateUsedByPane()
{
  QWidget* page = FVTUsedByInfoPane->Control();
  auto* layout = static_cast<QVBoxLayout*>(page->layout());
  FUsedByHeader = new QLabel(page);
  FUsedByHeader->setObjectName(u"laUsedBy"_s);
  FUsedByModel = new TChartsRelationTreeModel(this);
  FUsedByTree = new QTreeView(page);
  FUsedByTree->setObjectName(u"FVTUsedBy"_s);
  FUsedByTree->setModel(FUsedByModel);
  FUsedByTree->setHeaderHidden(true);
  FUsedByTree->setFrameShape(QFrame::NoFrame);
  FUsedByTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FUsedByTree->hide();
  connect(FUsedByTree, &QTreeView::doubleClicked, this, &TChartsDataSourceDesignForm::DesignUsedByRow);
  FUsedByMenu = new QMenu(this);
  FUsedByMenu->setObjectName(u"FDependencyTreeRightClickMenu"_s);
  FUsedByTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FUsedByTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    FUsedByTree->setCurrentIndex(FUsedByTree->indexAt(pos));
    UsedByMenu()->popup(FUsedByTree->viewport()->mapToGlobal(pos));
  });
  // The properties above keep the height of their rows; the tree takes what is left, never less
  // than its least rows, and scrolls for the rest.
  FUsedByTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  FUsedByTree->setMinimumHeight(UsedByLeastRows * FUsedByTree->fontMetrics().height() +
                                2 * FUsedByTree->frameWidth());
  layout->addWidget(FUsedByHeader);
  layout->addWidget(FUsedByTree, 1);
  // The relations may have come before the pane was made.
  if (!FUsedByRoot)
    FUsedByRoot = std::make_unique<TChartsObjectRelationNode>();
  FillUsedByTree();
}

void TChartsDataSourceDesignForm::OnChartsObjectRelationFetched(void*, const QString&, TDeverirHandle,
                                                                void* ccUserInfo, void*)
{
  const auto root = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  if (!root)
    return;
  // Copied while the core library's relations are locked, on the posting thread; the relations
  // of another object are not this data source's, and are not read.
  auto trees = FetchObjectRelationTrees(FWorkspaceDesignFormHandle, root, FDataSourceHandle);
  if (!trees)
    return;
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID, usedBy = std::move(trees->second)] {
    if (IsFormIDAlive(formID))
      RefreshUsedByPane(usedBy);
  });
}

void TChartsDataSourceDesignForm::RefreshUsedByPane(const TChartsObjectRelationNode& root)
{
  FUsedByRoot = std::make_unique<TChartsObjectRelationNode>(root);
  if (FUsedByTree)
    FillUsedByTree();
}

void TChartsDataSourceDesignForm::FillUsedByTree()
{
  FUsedByModel->Clear();
  if (FUsedByRoot->usedByList.empty()) {
    FUsedByHeader->setText(Translate(u"No Used By available."_s));
    FUsedByTree->hide();
    return;
  }
  FUsedByHeader->setText(Translate(u"Used By"_s));
  const bool flat = FHost.IsFlattenTree();
  FUsedByModel->SetRoot(*FUsedByRoot, false, FWorkspaceDesignFormHandle, flat);
  FUsedByTree->setRootIsDecorated(!flat);
  FUsedByTree->expandAll();
  // Its least rows as tall as the rows it draws.
  FUsedByTree->setMinimumHeight(UsedByLeastRows * FUsedByTree->sizeHintForRow(0) + 2 * FUsedByTree->frameWidth());
  FUsedByTree->show();
}

void TChartsDataSourceDesignForm::DesignUsedByRow(const QModelIndex& index)
{
  if (const TChartsObjectRelationInfo* info = FUsedByModel->Info(index))
    DesignUsedByObject(info->FCMBase, info->FObjectType);
}

void TChartsDataSourceDesignForm::DesignUsedByObject(TDeverirHandle object, int32_t objectType)
{
  if (TCMObjectType(objectType) == TCMObjectType::ChartsChart)
    FHost.OpenObjectDesigner(TChartsDesignKind::Chart, object);
  else if (TCMObjectType(objectType) == TCMObjectType::ChartsDashboard)
    FHost.OpenObjectDesigner(TChartsDesignKind::Dashboard, object);
}

QMenu* TChartsDataSourceDesignForm::UsedByMenu()
{
  FillRelationTreeMenu(
    FUsedByMenu, FUsedByTree, FHost.IsFlattenTree(),
    [this](TDeverirHandle object, int32_t objectType) { DesignUsedByObject(object, objectType); },
    [this] {
      FHost.SetIsFlattenTree(!FHost.IsFlattenTree());
      FillUsedByTree();
    });
  return FUsedByMenu;
}

TChartsDataSourceDesignForm::~TChartsDataSourceDesignForm()
{
  // No step of a worker or a notification touches the form from here on.
  RemoveFormID(FFormID);
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  // Profiling lets go of the preview frame while the frame still stands.
  delete FProfiling;
  // The filter bar outlives the host it was given: it goes with the widgets, after the members.
  if (FFilterNestedListFrame)
    FFilterNestedListFrame->SetHost(nullptr);
}

void TChartsDataSourceDesignForm::CreateControls()
{
  auto* layout = NewColumnLayout(this);
  FErrorBar = new TNotificationBar(this);
  FErrorBar->setObjectName(u"NotificationBarError"_s);
  FErrorBar->SetStyle(nbsError);
  FErrorBar->SetWordWrap(true);
  FErrorBar->AddButton(Translate(u"Dismiss"_s), [this] { FErrorBar->hide(); });
  FErrorBar->hide();
  layout->addWidget(FErrorBar);
  FErrorBar->installEventFilter(this);

  FSplitter = new QSplitter(Qt::Horizontal, this);
  FSplitter->setObjectName(u"spLeft"_s);
  FSplitter->setChildrenCollapsible(false);
  layout->addWidget(FSplitter, 1);
  auto* left = NewNamedPanel(FSplitter, u"plLeft"_s);
  auto* leftLayout = NewColumnLayout(left);
  auto* addConnection = NewNamedPanel(left, u"plAddConnection"_s);
  auto* addConnectionLayout = new QHBoxLayout(addConnection);
  addConnectionLayout->setContentsMargins(4, 2, 2, 2);
  auto* connectionLabel = new QLabel(Translate(u"Connections"_s), addConnection);
  connectionLabel->setObjectName(u"laConnection"_s);
  addConnectionLayout->addWidget(connectionLabel, 1);
  FAddConnectionButton = new QToolButton(addConnection);
  FAddConnectionButton->setObjectName(u"btAddConnection"_s);
  FAddConnectionButton->setText(u"+"_s);
  FAddConnectionButton->setToolTip(Translate(u"Add Connection"_s));
  FAddConnectionButton->setAutoRaise(true);
  connect(FAddConnectionButton, &QToolButton::clicked, this, &TChartsDataSourceDesignForm::AddConnection);
  addConnectionLayout->addWidget(FAddConnectionButton);
  leftLayout->addWidget(addConnection);
  FSourceTreeFrame = new TVTFilterFrame(left);
  FSourceTreeFrame->setObjectName(u"vtSourceFrame"_s);
  leftLayout->addWidget(FSourceTreeFrame, 1);
  FSourceTree = FSourceTreeFrame->VTree;
  FSourceTree->setObjectName(u"vtSource"_s);
  FSourceTree->setFrameShape(QFrame::StyledPanel);
  FSourceTree->setSelectionMode(QAbstractItemView::SingleSelection);
  FSourceTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FSourceTree->setDragDropMode(QAbstractItemView::DragOnly);
  FSourceTree->setContextMenuPolicy(Qt::CustomContextMenu);
  // A narrow tree wraps its rows' texts between words, each row as tall as its lines, and their
  // tooltips show them on one line. The rows take their heights anew when the tree's width changes.
  FSourceTree->setItemDelegate(new TElidedTextTipDelegate(FSourceTree));
  FSourceTree->setWordWrap(true);
  connect(FSourceTree->header(), &QHeaderView::sectionResized, FSourceTree,
          [tree = FSourceTree] { tree->doItemsLayout(); }, Qt::QueuedConnection);
  FSourceModel = new TSourceTreeModel(FSourceTree);
  FSourceTree->setModel(FSourceModel);
  SetupSourceTreeSearch();
  SetupSourceTreePreviewButtons();
  connect(FSourceTree, &QTreeView::activated, this, &TChartsDataSourceDesignForm::SourceTreeActivated);
  // A connection not read yet reads its tables and views once its row is expanded.
  connect(FSourceTree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (SourceRowKind(index) == TSourceRowKind::Server && !index.data(SourceFetchedRole).toBool())
      FetchConnection(index);
  });
  FLoadingAnimation = new QTimer(this);
  FLoadingAnimation->setInterval(LoadingAnimationInterval);
  connect(FLoadingAnimation, &QTimer::timeout, this, &TChartsDataSourceDesignForm::LoadingAnimationTick);
  connect(FSourceTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (QMenu* menu = SourceTreeMenu(FSourceTree->indexAt(pos)))
      menu->popup(FSourceTree->viewport()->mapToGlobal(pos));
  });
  FSourceTreeMenu = new QMenu(this);
  FSourceTreeMenu->setObjectName(u"PopupMenuVTree"_s);

  auto* centre = NewNamedPanel(FSplitter, u"plClient"_s);
  auto* centreLayout = NewColumnLayout(centre);
  FInfoStatusPanel = new TChartsInfoStatusPanel(centre);
  FInfoStatusPanel->SetupControls();
  // Set up first: setting up clears the events.
  FInfoStatusPanel->OnRefresh = [this](QObject*) { RefreshData(); };
  FInfoStatusPanel->OnSetLive = [this](QObject*) { SetLive(); };
  FInfoStatusPanel->OnSetArchive = [this](QObject*) { SetArchive(); };
  FInfoStatusPanel->OnApply = [this](QObject*) { ApplyChanges(); };
  FInfoStatusPanel->OnDiscard = [this](QObject*) { DiscardPendingChanges(); };
  FInfoStatusPanel->OnToggleFilter = [this](QObject* sender) {
    if (auto* button = qobject_cast<QToolButton*>(sender))
      ShowFilterPane(button->isChecked());
  };
  FInfoStatusPanel->OnToggleSort = [this](QObject* sender) {
    if (auto* button = qobject_cast<QToolButton*>(sender))
      ShowSortPane(button->isChecked());
  };
  FInfoStatusPanel->OnToggleProjection = [this](QObject* sender) {
    if (auto* button = qobject_cast<QToolButton*>(sender))
      ShowProjectionPane(button->isChecked());
  };
  FInfoStatusPanel->ApplyButton()->setText(Translate(u"Apply and Refresh Data"_s));
  FInfoStatusPanel->UpdateUIControlsLayout();
  // Live and Archive stand on the mode strip over the diagram: a strip that shows them never
  // shows the pending message with Apply and Discard.
  FInfoStatusPanel->SetShowStatus(false);
  FInfoStatusPanel->SetShowWarning(false);
  FInfoStatusPanel->UpdatePendingApplyStatus({}, false, false);
  centreLayout->addWidget(FInfoStatusPanel);
  // The bars above the diagram and the preview, with a splitter between.
  auto* filterSplitter = new QSplitter(Qt::Vertical, centre);
  filterSplitter->setObjectName(u"spFilter"_s);
  filterSplitter->setChildrenCollapsible(false);
  filterSplitter->addWidget(CreateFilterSortBars(filterSplitter));
  centreLayout->addWidget(filterSplitter, 1);
  FCentre = new QStackedWidget(filterSplitter);
  filterSplitter->addWidget(FCentre);
  filterSplitter->setStretchFactor(1, 1);
  // Told apart from a pane that folds away, so that the preview knows the bars give no more room
  // than their least height.
  filterSplitter->setCollapsible(0, false);
  // The normal view: the diagram over the preview, and over their bottom the error and
  // compatibility bars.
  FGeneral = NewNamedPanel(FCentre, u"plGeneral"_s);
  FCentre->addWidget(FGeneral);
  FGridSplitter = new QSplitter(Qt::Vertical, FGeneral);
  NewColumnLayout(FGeneral)->addWidget(FGridSplitter);
  FGridSplitter->setObjectName(u"spGrid"_s);
  FGridSplitter->setChildrenCollapsible(false);
  auto* diagramHolder = NewNamedPanel(FGridSplitter, u"plDiagramHolderPanel"_s);
  auto* diagramLayout = new QGridLayout(diagramHolder);
  diagramLayout->setContentsMargins(0, 0, 0, 0);
  auto* diagramArea = new QScrollArea(diagramHolder);
  diagramArea->setObjectName(u"plDiagram"_s);
  diagramArea->setWidgetResizable(true);
  diagramLayout->addWidget(diagramArea, 0, 0);
  // The mode strip lies over the diagram's top right corner.
  FModeStatusPanel = new TChartsInfoStatusPanel(diagramHolder);
  FModeStatusPanel->setObjectName(u"plModeHeaderView"_s);
  FModeStatusPanel->SetupControls();
  FModeStatusPanel->OnSetLive = [this](QObject*) { SetLive(); };
  FModeStatusPanel->OnSetArchive = [this](QObject*) { SetArchive(); };
  FModeStatusPanel->UpdateUIControlsLayout();
  FModeStatusPanel->SetShowStatus(true);
  FModeStatusPanel->SetShowWarning(false);
  FModeStatusPanel->UpdatePendingApplyStatus({}, false, false);
  FModeStatusPanel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  diagramLayout->addWidget(FModeStatusPanel, 0, 0, Qt::AlignTop | Qt::AlignRight);
  FModeStatusPanel->raise();
  FDiagram = new TJoinDiagramView(diagramArea);
  diagramArea->setWidget(FDiagram);
  connect(FDiagram, &TJoinDiagramView::MenuRequested, this,
          [this](const TJoinDiagramHit& hit, const QPoint& globalPos) {
            if (hit.Kind != TJoinDiagramHit::TKind::None)
              FSelectedNode = hit.Node;
            if (QMenu* menu = DiagramMenu(hit))
              menu->popup(globalPos);
          });
  connect(FDiagram, &TJoinDiagramView::Activated, this, &TChartsDataSourceDesignForm::DiagramActivated);
  connect(FDiagram, &TJoinDiagramView::SourceObjectDropped, this,
          [this](const TSourceObjectRef& object, const TJoinDiagramHit& hit) {
            const QString left = hit.Kind == TJoinDiagramHit::TKind::None ? QString() : hit.Node;
            if (RefusesOtherConnection(object))
              return;
            if (object.IsQuery)
              OpenQueryEditor({}, HolderPath(MainConnectionRow()));
            else if (object.IsCollection)
              AddCollection(object.Name, left);
            else
              AddSourceObjectAsked(object, left);
          });
  CreatePreview();
  CreateNotificationBars();

  // The slot of the data source's property pane.
  FRightPane = NewNamedPanel(FSplitter, u"plRight"_s);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setSizes({200, 600, 220});
  FGridSplitter->setSizes({200, 300});
  FPaneWidths = new TDesignerPaneWidths(FSplitter, 200, 220, [this] { return SourceTreeRowsWidth(); });
  FDiagramMenu = new QMenu(this);
  FDiagramMenu->setObjectName(u"PopupMenuDiagram"_s);
  LoadPaneSizes();
  connect(FSplitter, &QSplitter::splitterMoved, this, &TChartsDataSourceDesignForm::SavePaneSizes);
  // The view lays new or unfolded rows out first; the width follows them.
  const auto widen = [this] { FPaneWidths->FollowRows(); };
  connect(FSourceModel, &QAbstractItemModel::rowsInserted, this, widen);
  connect(FSourceModel, &QAbstractItemModel::dataChanged, this, widen);
  connect(FSourceTree, &QTreeView::expanded, this, widen);
  connect(FGridSplitter, &QSplitter::splitterMoved, this, &TChartsDataSourceDesignForm::SavePaneSizes);
  // A pane the user sizes while profiling keeps that size after it.
  for (QSplitter* splitter : PreviewSplitters())
    connect(splitter, &QSplitter::splitterMoved, this, [this] { FPaneSizesBeforeProfiling.clear(); });
}

QWidget* TChartsDataSourceDesignForm::CreateFilterSortBars(QWidget* parent)
{
  FFilterPanel = NewNamedPanel(parent, u"plFilter"_s);
  NewColumnLayout(FFilterPanel);
  FFilterPanel->hide();
  return FFilterPanel;
}

void TChartsDataSourceDesignForm::BuildFilterSortBars()
{
  if (FFilterNestedListFrame)
    return;
  QLayout* layout = FFilterPanel->layout();
  FFilterNestedListFrame = new TFilterNestedListFrame(FFilterPanel);
  FFilterNestedListFrame->setObjectName(u"FilterNestedListFrame"_s);
  FFilterNestedListFrame->ParentFormID = FFormID;
  FFilterNestedListFrame->SetFilterMode(fmChartsDataFilter);
  // The filter bar's values may name the parameters that the data source's retrieval reads.
  FFilterBuilderHost = std::make_unique<TWorkspaceFilterHost>(
    FWorkspaceDesignFormHandle, [source = FDataSourceHandle] { return source; },
    TWorkspaceFilterHost::TParameterKinds{.DataSourceRetrieval = true, .ClientAttribute = false});
  FFilterNestedListFrame->SetHost(FFilterBuilderHost.get());
  SetupParameterValueFilter(*FFilterNestedListFrame, FWorkspaceDesignFormHandle, FHost.HintPopoverManager());
  FFilterNestedListFrame->SetupControls();
  connect(FFilterNestedListFrame, &TFilterNestedListFrame::FilterFrameChanged, this, [this] { BarChanged(cbFilter); });
  layout->addWidget(FFilterNestedListFrame);
  FSortNestedListFrame = new TSortNestedListFrame(FFilterPanel);
  FSortNestedListFrame->setObjectName(u"SortNestedListFrame"_s);
  FSortNestedListFrame->SetParentFormID(FFormID);
  FSortNestedListFrame->SetSortMode(smCharts);
  connect(FSortNestedListFrame, &TSortNestedListFrame::SortFrameChanged, this, [this] { BarChanged(cbSort); });
  layout->addWidget(FSortNestedListFrame);
  FProjectionNestedListFrame = new TProjectionNestedListFrame(FFilterPanel);
  FProjectionNestedListFrame->setObjectName(u"ProjectionNestedListFrame"_s);
  FProjectionNestedListFrame->SetParentFormID(FFormID);
  FProjectionNestedListFrame->SetProjectionMode(pmCharts);
  connect(FProjectionNestedListFrame, &TProjectionNestedListFrame::ProjectionFrameChanged, this,
          [this] { BarChanged(cbProjection); });
  layout->addWidget(FProjectionNestedListFrame);
  for (QWidget* bar : {static_cast<QWidget*>(FFilterNestedListFrame), static_cast<QWidget*>(FSortNestedListFrame),
                       static_cast<QWidget*>(FProjectionNestedListFrame)}) {
    bar->hide();
    bar->setEnabled(FBarsEnabled);
  }
  LoadBars();
  FFilterNestedListFrame->SetPendingChanges(FCriteriaPending[cbFilter]);
  FSortNestedListFrame->SetPendingChanges(FCriteriaPending[cbSort]);
  FProjectionNestedListFrame->SetPendingChanges(FCriteriaPending[cbProjection]);
  if (!FBarFields.isEmpty())
    SetBarFields(FBarFields);
  FetchFilterCriteria();
}

TFilterNestedListFrame* TChartsDataSourceDesignForm::FilterFrame()
{
  BuildFilterSortBars();
  return FFilterNestedListFrame;
}

TSortNestedListFrame* TChartsDataSourceDesignForm::SortFrame()
{
  BuildFilterSortBars();
  return FSortNestedListFrame;
}

TProjectionNestedListFrame* TChartsDataSourceDesignForm::ProjectionFrame()
{
  BuildFilterSortBars();
  return FProjectionNestedListFrame;
}

void TChartsDataSourceDesignForm::FetchFilterCriteria()
{
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, formID] {
    ObtainFilterChoiceListsForThread(formID, TFilterChoiceLists::DynamicDates,
                                     [this] { return QList<TFilterNestedListFrame*>{FFilterNestedListFrame}; });
  });
}

void TChartsDataSourceDesignForm::PrepareBars()
{
  if (FFilterNestedListFrame)
    LoadBars();
  else if (HoldsCriteria(CriteriaListsOf(FDataSourceHandle)))
    BuildFilterSortBars();
  UpdateCriteriaStatus(AllCriteria);
}

TChartsDataSourceDesignForm::TCriteriaLists TChartsDataSourceDesignForm::CriteriaListsOf(TDeverirHandle source)
{
  TCMReading<TCMChartsDataSource> wrapper(source);
  TCriteriaLists lists{};
  lists[cbFilter] = wrapper.Filters();
  lists[cbSort] = wrapper.Sorts();
  lists[cbProjection] = wrapper.Projections();
  return lists;
}

bool TChartsDataSourceDesignForm::HoldsCriteria(const TCriteriaLists& lists)
{
  const auto holds = [](auto&& list, TDeverirHandle handle, auto count) {
    if (!handle)
      return false;
    list.setCCHandle(handle);
    const TCMReadAccess access(list);
    return (list.*count)() > 0;
  };
  return holds(TCMFilters(), lists[cbFilter], &TCMFilters::FiltersCount) ||
         holds(TCMSorts(), lists[cbSort], &TCMSorts::SortsCount) ||
         holds(TCMProjections(), lists[cbProjection], &TCMProjections::ProjectionsCount);
}

void TChartsDataSourceDesignForm::LoadBars()
{
  const TCriteriaLists lists = CriteriaListsOf(FDataSourceHandle);
  FFilterNestedListFrame->PrepareShow(lists[cbFilter]);
  FSortNestedListFrame->PrepareShow(lists[cbSort]);
  FProjectionNestedListFrame->PrepareShow(lists[cbProjection]);
}

void TChartsDataSourceDesignForm::UpdateBarFieldLists()
{
  QList<std::pair<QString, int32_t>> shown;
  if (const TCCDataset* dataset = FDataEditFrame->CCDatasetForDisplay())
    for (const TFieldInfo& field : dataset->FieldInfos())
      shown.append({field.FieldName, int32_t(field.FieldType)});
  // A read that failed keeps the fields of the last one.
  if (shown.isEmpty())
    return;
  // The columns an applied projection hides stay on offer, after the shown ones.
  if (FProjectionNestedListFrame && !FProjectionNestedListFrame->IsEmpty() && FProjectionNestedListFrame->Projected())
    for (const auto& known : std::as_const(FBarFields))
      if (std::none_of(shown.begin(), shown.end(), [&](const auto& field) { return field.first == known.first; }))
        shown.append(known);
  SetBarFields(shown);
}

void TChartsDataSourceDesignForm::SetBarFields(const QList<std::pair<QString, int32_t>>& shown)
{
  FBarFields = shown;
  if (!FFilterNestedListFrame)
    return;
  TFilterChoices fields;
  QStringList names;
  for (const auto& [name, type] : shown) {
    fields.append({name, type});
    names << name;
  }
  FFilterNestedListFrame->SetFieldNameList(fields, true);
  FSortNestedListFrame->SetFieldList(names, true);
  FProjectionNestedListFrame->SetFieldList(names, true);
}

void TChartsDataSourceDesignForm::ShowBar(QWidget* bar, bool show)
{
  const bool opens = show && FFilterPanel->isHidden();
  const bool closes = !show && !FFilterPanel->isHidden();
  const int preview = FGridSplitter->sizes().value(1);
  FFilterPanel->setVisible(show);
  for (QWidget* each : {static_cast<QWidget*>(FFilterNestedListFrame), static_cast<QWidget*>(FSortNestedListFrame),
                        static_cast<QWidget*>(FProjectionNestedListFrame)})
    if (each)
      each->setVisible(show && each == bar);
  auto* splitter = qobject_cast<QSplitter*>(FFilterPanel->parentWidget());
  if (!splitter || !(opens || closes))
    return;
  // A bar opens as tall as its rows and its tool bar, and closes giving that height back; the
  // splitter's handle comes and goes with it at once, so the preview's height is kept in full.
  splitter->refresh();
  if (opens) {
    const QList<int> sizes = splitter->sizes();
    const int wanted = FFilterPanel->sizeHint().height();
    splitter->setSizes({wanted, std::max(0, sizes.value(0) + sizes.value(1) - wanted)});
  }
  KeepPreviewHeight(preview);
}

// The open bar's panel grows to show the rows it holds, up to half the designer's height; a panel
// the user made taller keeps its height. The diagram gives the room, so the preview keeps its rows.
void TChartsDataSourceDesignForm::GrowBarPanelToItsRows()
{
  auto* splitter = qobject_cast<QSplitter*>(FFilterPanel->parentWidget());
  if (!splitter || FFilterPanel->isHidden())
    return;
  // The bar's layout takes its list's new height now, not at its posted layout request.
  for (QWidget* bar : {static_cast<QWidget*>(FFilterNestedListFrame), static_cast<QWidget*>(FSortNestedListFrame),
                       static_cast<QWidget*>(FProjectionNestedListFrame)})
    if (bar && bar->isVisibleTo(FFilterPanel) && bar->layout())
      bar->layout()->activate();
  const QList<int> sizes = splitter->sizes();
  const int room = sizes.value(0) + sizes.value(1);
  const int wanted = std::min(FFilterPanel->sizeHint().height(), BarPanelMostHeight(room));
  if (wanted <= sizes.value(0))
    return;
  const int preview = FGridSplitter->sizes().value(1);
  splitter->setSizes({wanted, room - wanted});
  KeepPreviewHeight(preview);
}

// The most of the room it shares with the preview that the open bar's panel takes: half, and while
// profiling no more than leaves the preview its least height (its titles with their diagrams, and
// the statistics); never below the panel's own least height, its rows scrolling then.
int TChartsDataSourceDesignForm::BarPanelMostHeight(int room) const
{
  int most = room / 2;
  if (FProfiling->ProfilingMode())
    most = std::min(most, room - FGridSplitter->handleWidth() - FGridSplitter->widget(1)->minimumSizeHint().height());
  return std::max(FFilterPanel->minimumSizeHint().height(), most);
}

// The diagram gives and takes the room the filter and sort bars need, down to its least height,
// so the preview's rows keep their room (on a small screen the diagram's share would otherwise
// leave the preview a few rows). While profiling, when the preview would lose the height its
// titles' diagrams need, the diagram folds away entirely (its handle brings it back).
void TChartsDataSourceDesignForm::KeepPreviewHeight(int preview)
{
  QList<int> heights = FGridSplitter->sizes();
  const QWidget* diagram = FGridSplitter->widget(0);
  if (heights.size() != 2 || diagram->isHidden() || preview <= 0)
    return;
  const int room = heights[0] + heights[1];
  const int least = diagram->minimumSizeHint().height();
  const bool folds = FProfiling->ProfilingMode() && preview > room - least;
  FGridSplitter->setCollapsible(0, folds);
  heights[1] = std::min(preview, folds ? room : room - least);
  heights[0] = room - heights[1];
  FGridSplitter->setSizes(heights);
}

void TChartsDataSourceDesignForm::ShowFilterPane(bool show)
{
  ShowBar(FilterFrame(), show);
  if (show)
    FFilterNestedListFrame->FocusFilterFrame();
}

void TChartsDataSourceDesignForm::ShowSortPane(bool show)
{
  ShowBar(SortFrame(), show);
  if (show)
    FSortNestedListFrame->setFocus();
}

void TChartsDataSourceDesignForm::ShowProjectionPane(bool show)
{
  ShowBar(ProjectionFrame(), show);
  if (show)
    FProjectionNestedListFrame->FocusProjectionFrame();
}

void TChartsDataSourceDesignForm::BarChanged(TCriteriaBar bar)
{
  // The rows go into the data source's list on this thread, before the check reads it.
  switch (bar) {
  case cbFilter:
    FFilterNestedListFrame->SaveFilters(false);
    break;
  case cbSort:
    FSortNestedListFrame->SaveSorts(false);
    break;
  default:
    FProjectionNestedListFrame->SaveProjections(false);
    break;
  }
  GrowBarPanelToItsRows();
  TCriteriaFlags flags{};
  flags[bar] = true;
  UpdateCriteriaStatus(flags);
  emit DesignChanged();
}

void TChartsDataSourceDesignForm::UpdateCriteriaStatus(TCriteriaFlags flags, std::function<void()> done)
{
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source, flags, done = std::move(done)] {
    const TCriteriaListsStatus status = ObtainCriteriaListsStatus(service, source, CriteriaListsOf(source), flags);
    DeverirThreadCenter->Queue([this, formID, flags, status, done] {
      if (!IsFormIDAlive(formID))
        return;
      for (const TCriteriaBar bar : {cbFilter, cbSort, cbProjection})
        if (flags[bar])
          FCriteriaPending[bar] = status.Pending[bar];
      if (flags[cbFilter])
        FFilterIsValid = status.Valid[cbFilter];
      if (flags[cbSort])
        FSortIsValid = status.Valid[cbSort];
      if (flags[cbProjection])
        FProjectionIsValid = status.Valid[cbProjection];
      if (FFilterNestedListFrame) {
        if (flags[cbFilter])
          FFilterNestedListFrame->SetPendingChanges(status.Pending[cbFilter]);
        if (flags[cbSort])
          FSortNestedListFrame->SetPendingChanges(status.Pending[cbSort]);
        if (flags[cbProjection])
          FProjectionNestedListFrame->SetPendingChanges(status.Pending[cbProjection]);
      }
      UpdatePendingStatus();
      if (done)
        done();
    });
  });
}

void TChartsDataSourceDesignForm::UpdatePendingStatus()
{
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source] {
    const bool toApply = CCDeverir->chartsWorkspaceFormHasPendingChangesToApply(service, source);
    const bool toDiscard = CCDeverir->chartsWorkspaceFormHasPendingChangesToDiscard(service, source);
    DeverirThreadCenter->Queue([this, formID, toApply, toDiscard] {
      if (!IsFormIDAlive(formID))
        return;
      const QString message =
        toApply || toDiscard ? Translate(u"Data Source has pending changes"_s) : QString();
      FInfoStatusPanel->UpdatePendingApplyStatus(message, toApply, toDiscard);
      FModeStatusPanel->UpdatePendingApplyStatus(message, toApply, toDiscard);
      // Changes to apply keep the bars and their toggles usable; else they follow Refresh Data.
      EnableFilterSortProjection(toApply || FInfoStatusPanel->RefreshButton()->isEnabled());
      UpdateToolBarStates(toApply);
      emit PendingStatusShown();
    });
  });
}

void TChartsDataSourceDesignForm::UpdateToolBarStates(bool hasToApply)
{
  const auto state = [hasToApply](bool valid, bool pending, bool effective, TChartsInfoToolBarState invalid,
                                  TChartsInfoToolBarState edited, TChartsInfoToolBarState applied) {
    return CriteriaBarState(valid, pending, effective, hasToApply, invalid, edited, applied);
  };
  // Bars not made yet stand for empty lists (see PrepareBars): nothing is applied through them.
  const bool made = FFilterNestedListFrame != nullptr;
  const bool filtered = made && !FFilterNestedListFrame->IsEmpty() && FFilterNestedListFrame->Filtered();
  const bool sorted = made && FSortNestedListFrame->Sorted();
  const bool projected = made && !FProjectionNestedListFrame->IsEmpty() && FProjectionNestedListFrame->Projected();
  const auto pending = [this, made](TCriteriaBar bar) {
    if (!made)
      return FCriteriaPending[bar];
    const TBuilderFrame* frames[] = {FFilterNestedListFrame, FSortNestedListFrame, FProjectionNestedListFrame};
    return frames[bar]->PendingChanges();
  };
  FInfoStatusPanel->UpdateToolBarStates(
    state(FFilterIsValid, pending(cbFilter), filtered, tbsInvalidFilter, tbsEditedFilter, tbsAppliedFilter) |
    state(FSortIsValid, pending(cbSort), sorted, tbsInvalidSort, tbsEditedSort, tbsAppliedSort) |
    state(FProjectionIsValid, pending(cbProjection), projected, tbsInvalidProjection, tbsEditedProjection,
          tbsAppliedProjection));
}

void TChartsDataSourceDesignForm::ApplyChanges()
{
  // A second Apply while the first runs would apply the same changes twice.
  if (FApplying)
    return;
  FApplying = true;
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source] {
    CCDeverir->chartsWorkspaceFormApplyChanges(service, source);
    DeverirThreadCenter->Queue([this, formID] {
      if (!IsFormIDAlive(formID))
        return;
      FApplying = false;
      UpdateCriteriaStatus(AllCriteria);
    });
  });
}

void TChartsDataSourceDesignForm::DiscardPendingChanges()
{
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  FDiscarding = true;
  FFilterPanel->setEnabled(false);
  DeverirThreadCenter->StartThread([this, formID, service, source] {
    CCDeverir->chartsWorkspaceFormDiscardPendingChanges(service, source);
    DeverirThreadCenter->Queue([this, formID] {
      if (!IsFormIDAlive(formID))
        return;
      FDiscarding = false;
      PrepareBars();
      FFilterPanel->setEnabled(!FRefreshing);
    });
  });
}

void TChartsDataSourceDesignForm::SavePaneSizes()
{
  const float scale = GeometryScale(screen());
  const QList<int> widths = FSplitter->sizes();
  const QList<int> heights = FGridSplitter->sizes();
  TDeverirRegistry registry;
  if (!registry.OpenKey(DataSourcePaneSizesKey, true))
    return;
  const std::pair<const char16_t*, int> sizes[] = {{u"DataSourceLeftPaneSize", widths.value(0)},
                                                   {u"DataSourceRightPaneSize", widths.value(2)},
                                                   {u"DataSourceBottomPaneSize", heights.value(1)}};
  for (const auto& [name, size] : sizes) {
    // The preview's height while it has the diagram's room too is not its own.
    if (name == sizes[2].first && FGridSplitter->widget(0)->isHidden())
      continue;
    registry.WriteDword(QString::fromUtf16(name), uint32_t(size));
    registry.WriteDword(QString::fromUtf16(name) + u"MilliPt"_s, uint32_t(PixelToMilliPtByScale(size, scale)));
  }
  registry.CloseKey();
}

void TChartsDataSourceDesignForm::LoadPaneSizes()
{
  const float scale = GeometryScale(screen());
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(DataSourcePaneSizesKey))
    return;
  const auto stored = [&](const QString& name, int size) {
    if (const std::optional<uint32_t> pixels = registry.ReadDword(name))
      size = int(std::min<uint32_t>(*pixels, MaxPaneSize));
    if (const std::optional<uint32_t> points = registry.ReadDword(name + u"MilliPt"_s))
      size = MilliPtToPixelByScale(int(std::min<uint32_t>(*points, uint32_t(MaxPaneSize) * 1000)), scale);
    return std::clamp(size, MinPaneSize, MaxPaneSize);
  };
  const auto width = [&](const QString& name) {
    const bool kept = registry.ValueExists(name) || registry.ValueExists(name + u"MilliPt"_s);
    return kept ? std::optional<int>(stored(name, 0)) : std::nullopt;
  };
  const std::optional<int> left = width(u"DataSourceLeftPaneSize"_s);
  const std::optional<int> right = width(u"DataSourceRightPaneSize"_s);
  QList<int> heights = FGridSplitter->sizes();
  heights[1] = stored(u"DataSourceBottomPaneSize"_s, heights[1]);
  registry.CloseKey();
  FPaneWidths->SetStored(left, right);
  FGridSplitter->setSizes(heights);
}

// Until the user sizes it, the columns pane is as wide as its rows, at most half of the room it
// shares with the preview, and leaves the grid the rest.
void TChartsDataSourceDesignForm::FitColumnsPaneToItsRows()
{
  QList<int> sizes = FColumnsSplitter->sizes();
  if (FColumnsPaneSized || FColumnsPane->isHidden() || sizes.size() != 2)
    return;
  const int room = sizes[0] + sizes[1];
  const int wanted = std::min(FColumnsPane->RowsWidth(), room / 2);
  if (wanted <= 0 || wanted == sizes[0])
    return;
  FColumnsSplitter->setSizes({wanted, room - wanted});
}

QList<QSplitter*> TChartsDataSourceDesignForm::PreviewSplitters() const { return {FGridSplitter, FColumnsSplitter}; }

void TChartsDataSourceDesignForm::RememberPaneSizesForProfiling()
{
  // "Apply" while profiling starts again over the enlarged preview: the sizes before stay.
  if (FProfiling->ProfilingMode())
    return;
  FPaneSizesBeforeProfiling.clear();
  for (const QSplitter* splitter : PreviewSplitters())
    FPaneSizesBeforeProfiling.append(splitter->sizes());
}

void TChartsDataSourceDesignForm::RestorePaneSizesAfterProfiling()
{
  const QList<QList<int>> sizes = std::exchange(FPaneSizesBeforeProfiling, {});
  const QList<QSplitter*> splitters = PreviewSplitters();
  // The preview's least height and the centre's least width come down from the diagrams' only as
  // the splitters between the grid and the designer's own take their pending layout passes, one
  // level after another. Sizes given before would be clamped to the profiling minimum and kept by
  // the splitter as the user's: the splitters on the way up are brought up to date first, lowest
  // first.
  for (QWidget* widget = FDataEditFrame->NGrid(); widget && widget != FSplitter; widget = widget->parentWidget())
    if (auto* splitter = qobject_cast<QSplitter*>(widget))
      splitter->refresh();
  if (sizes.size() == splitters.size())
    for (qsizetype i = 0; i < splitters.size(); ++i)
      splitters[i]->setSizes(sizes[i]);
  FPaneWidths->Apply();
}

int TChartsDataSourceDesignForm::SourceTreeRowsWidth() const
{
  const int rows = static_cast<const QAbstractItemView*>(FSourceTree)->sizeHintForColumn(0);
  const int scrollBar = FSourceTree->verticalScrollBar()->isVisible() ? FSourceTree->verticalScrollBar()->width() : 0;
  return rows + 2 * FSourceTree->frameWidth() + scrollBar + ScaleValue(this, 4);
}

void TChartsDataSourceDesignForm::CreateLoadingPanel(QWidget* parent)
{
  FLoadingPanel = NewNamedPanel(parent, u"plLoading"_s);
  FLoadingPanel->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(FLoadingPanel);
  layout->addStretch();
  auto* image = new QLabel(FLoadingPanel);
  image->setObjectName(u"imgLoading"_s);
  image->setAlignment(Qt::AlignCenter);
  layout->addWidget(image);
  // The text centred, its dots after it.
  auto* bottom = new QHBoxLayout;
  auto* label = new QLabel(Translate(u"Loading"_s), FLoadingPanel);
  label->setObjectName(u"laLoading"_s);
  auto* pending = new QLabel(FLoadingPanel);
  pending->setObjectName(u"laLoadingPending"_s);
  pending->setMinimumWidth(pending->fontMetrics().horizontalAdvance(u"..."_s));
  bottom->addStretch();
  bottom->addWidget(label);
  bottom->addWidget(pending);
  bottom->addStretch();
  layout->addLayout(bottom);
  layout->addStretch();
  FLoadingPanelAnimation = new TChartsLoadingAnimation(image, label, pending);
  FLoadingPanel->hide();
  constexpr int ProgressInterval = 50;
  FProgressTimer = new QTimer(this);
  FProgressTimer->setInterval(ProgressInterval);
  connect(FProgressTimer, &QTimer::timeout, this, &TChartsDataSourceDesignForm::UpdateRecordCountStatus);
  parent->installEventFilter(this);
}

void TChartsDataSourceDesignForm::CreatePreview()
{
  auto* bottom = NewNamedPanel(FGridSplitter, u"plBottom"_s);
  auto* layout = NewColumnLayout(bottom);
  FColumnsSplitter = new QSplitter(Qt::Horizontal, bottom);
  FColumnsSplitter->setObjectName(u"spColumns"_s);
  FColumnsSplitter->setChildrenCollapsible(false);
  FDataEditFrame = new TDataEditFrame(FColumnsSplitter);
  FDataEditFrame->SetParentFormID(FFormID);
  FDataEditFrame->CreateDocumentEditor = [this](QWidget* parent) { return FHost.CreateQueryTextEditor(parent); };
  FDataEditFrame->CreatePageControls = true;
  FDataEditFrame->Navigator()->hide();
  FDataEditFrame->OnGetPagingPage = [this](TDataEditFrame*) -> int64_t {
    return CCDeverir->chartsWorkspaceFormDataSourcePreviewObtainPage(FWorkspaceDesignFormHandle, FDataSourceHandle);
  };
  FDataEditFrame->OnGetPagingLimit = [this](TDataEditFrame*) -> int64_t {
    return CCDeverir->chartsWorkspaceFormDataSourcePreviewObtainLimitNumber(FWorkspaceDesignFormHandle,
                                                                            FDataSourceHandle);
  };
  FDataEditFrame->OnGetPagingUseLimit = [this](TDataEditFrame*) {
    return CCDeverir->chartsWorkspaceFormDataSourcePreviewObtainUseLimit(FWorkspaceDesignFormHandle, FDataSourceHandle);
  };
  // The paging bar's moves go to the core library on a worker; the page comes back as every page
  // does.
  const auto onWorker = [service = FWorkspaceDesignFormHandle, source = FDataSourceHandle](
                          std::function<void(TDeverirHandle, TDeverirHandle)> call) {
    DeverirThreadCenter->StartThread([call = std::move(call), service, source] { call(service, source); });
  };
  const auto page = [onWorker](bool (TCCDeverir::*move)(TDeverirHandle, TDeverirHandle)) {
    return [onWorker, move](bool, bool) {
      onWorker([move](TDeverirHandle service, TDeverirHandle source) { (CCDeverir->*move)(service, source); });
    };
  };
  FDataEditFrame->OnFirstPageClickDone = page(&TCCDeverir::chartsWorkspaceFormDataSourcePreviewFirstPage);
  FDataEditFrame->OnPreviousPageClickDone = page(&TCCDeverir::chartsWorkspaceFormDataSourcePreviewPreviousPage);
  FDataEditFrame->OnNextPageClickDone = page(&TCCDeverir::chartsWorkspaceFormDataSourcePreviewNextPage);
  FDataEditFrame->OnLastPageClickDone = [this](bool, bool) { ShowLastPreviewPage(); };
  // A typed page or page size re-reads the preview; a new page size starts again from page 1.
  FDataEditFrame->OnNoOfPagesEnterDone = [this, onWorker](bool, bool) {
    onWorker([number = FDataEditFrame->Page()](TDeverirHandle service, TDeverirHandle source) {
      CCDeverir->chartsWorkspaceFormDataSourcePreviewUpdatePage(service, source, number);
    });
  };
  FDataEditFrame->OnNoOfRowsEnterDone = [this, onWorker](bool, bool) {
    onWorker([limit = FDataEditFrame->Limit()](TDeverirHandle service, TDeverirHandle source) {
      CCDeverir->chartsWorkspaceFormDataSourcePreviewUpdateLimitNumber(service, source, limit);
    });
  };
  // "Limit records" off reads every row as one page; on again, pages of the size typed.
  FDataEditFrame->CreatePageUseLimitControls = true;
  FDataEditFrame->OnNoOfRowsClickDone = [this, onWorker](bool, bool) {
    onWorker([useLimit = FDataEditFrame->UseLimit(), limit = FDataEditFrame->Limit()](TDeverirHandle service,
                                                                                        TDeverirHandle source) {
      CCDeverir->chartsWorkspaceFormDataSourcePreviewUpdateUseLimit(service, source, useLimit, limit);
    });
  };
  FDataEditFrame->DrawPageRecordViewControls();
  FPagingPanel = FDataEditFrame->findChild<QWidget*>(u"PanelBottom2"_s);
  FDataEditFrame->NGrid()->viewport()->installEventFilter(this);
  FDataEditFrame->NGrid()->installEventFilter(this);
  TDeverirGrid* grid = FDataEditFrame->NGrid();
  grid->TitleHost.ObtainCustomTitleFontColor = [this](int column) { return GridObtainCustomTitleFontColor(column); };
  grid->TitleHost.ObtainCustomTitleHints = [this](int column) { return GridObtainCustomTitleHints(column); };
  grid->OnObtainCustomCellPropertyValue = [this](int column, int row) {
    return GridObtainCustomCellPropertyValue(column, row);
  };
  connect(grid, &TDeverirGrid::UpdateStatusBar, this, &TChartsDataSourceDesignForm::GridUpdateStatusBar);
  layout->addWidget(FColumnsSplitter, 1);
  CreateColumnsControls(bottom);
  CreateLoadingPanel(bottom);
  auto* status = new QHBoxLayout;
  status->setContentsMargins(4, 2, 4, 2);
  auto* newCustomField = new QToolButton(bottom);
  newCustomField->setObjectName(u"btDropDownNewCustomField"_s);
  newCustomField->setText(Translate(u"New Custom Field"_s));
  newCustomField->setPopupMode(QToolButton::InstantPopup);
  FNewCustomFieldMenu = CreateNewCustomFieldMenu(newCustomField);
  newCustomField->setMenu(FNewCustomFieldMenu);
  newCustomField->setEnabled(false);
  FNewCustomFieldButton = newCustomField;
  status->addWidget(newCustomField);
  FProfiling = new TDataSourceProfiling(bottom, FDataEditFrame, FWorkspaceDesignFormHandle, FDataSourceHandle, FFormID);
  connect(FProfiling, &TDataSourceProfiling::Refused, this, &TChartsDataSourceDesignForm::ShowError);
  // Entering and leaving profiling change what the record status counts (sampled records or not).
  connect(FProfiling, &TDataSourceProfiling::Bound, this, &TChartsDataSourceDesignForm::UpdateRecordStatus);
  connect(FProfiling, &TDataSourceProfiling::Exited, this, &TChartsDataSourceDesignForm::UpdateRecordStatus);
  // The settings strip, made when first opened, stands above the preview; Tab reaches its
  // controls after the profiling toggle's, as when it was there from the start.
  FProfiling->PlaceStrip = [this, layout](QWidget* strip) {
    layout->insertWidget(0, strip);
    setTabOrder(FProfiling->ToggleButton(), strip);
    connect(FProfiling->StartButton(), &QToolButton::clicked, this,
            &TChartsDataSourceDesignForm::RememberPaneSizesForProfiling);
  };
  // The spotlight items head the grid's menu (shown only while profiling).
  FGridMenu->insertActions(FGridMenu->actions().value(0), FProfiling->SpotlightMenuActions());
  connect(FProfiling, &TDataSourceProfiling::Exited, this,
          &TChartsDataSourceDesignForm::RestorePaneSizesAfterProfiling);
  connect(FProfiling, &TDataSourceProfiling::Completed, this,
          &TChartsDataSourceDesignForm::GivePreviewItsProfilingHeight);
  status->addWidget(FProfiling->ToggleButton());
  auto* toggleColumns = new QToolButton(bottom);
  toggleColumns->setObjectName(u"btToggleColumn"_s);
  toggleColumns->setDefaultAction(FToggleColumns);
  status->addWidget(toggleColumns);
  // The record status takes the rest of the buttons' line, shortened before any button is.
  FRecordStatus = new TElidedLabel(bottom);
  FRecordStatus->setObjectName(u"laRecordStatus"_s);
  FRecordStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FRecordStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status->addSpacing(16);
  status->addWidget(FRecordStatus, 1);
  layout->addLayout(status);
  FPreviewBottom = bottom;
  FButtonsLine = status;
  // The counts sit on a line of their own below the buttons, so that on a narrow pane the buttons
  // keep their whole captions and a count too long for the line ends in an ellipsis.
  FTotalRecords = new TElidedLabel(bottom);
  FTotalRecords->setObjectName(u"laTotalRecords"_s);
  FDataRefreshTime = new TElidedLabel(bottom);
  FDataRefreshTime->setObjectName(u"laDataRefreshTime"_s);
  auto* counts = new QHBoxLayout;
  counts->setContentsMargins(4, 0, 4, 2);
  counts->addWidget(FTotalRecords, 0);
  counts->addSpacing(16);
  FRefreshWarning = new QLabel(bottom);
  FRefreshWarning->setObjectName(u"imgWarning"_s);
  FRefreshWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  FRefreshWarning->hide();
  counts->addWidget(FRefreshWarning);
  counts->addWidget(FDataRefreshTime, 1);
  // At the end of the counts' line, which its counts give up room for (they end in an ellipsis).
  FMaximizeButton = new QToolButton(bottom);
  FMaximizeButton->setObjectName(u"btMaximize"_s);
  FMaximizeButton->setAutoRaise(true);
  FMaximizeButton->setToolTip(Translate(u"Maximize"_s));
  TImageLoadFunctions::LoadImageFromResourceName(this, FMaximizeButton, u"PREVIOUS_VALUE"_s, false, true);
  connect(FMaximizeButton, &QToolButton::clicked, this, &TChartsDataSourceDesignForm::ToggleDiagram);
  counts->addWidget(FMaximizeButton);
  layout->addLayout(counts);
  FCountsLine = counts;
  FTextsLine = new QHBoxLayout;
  FTextsLine->setContentsMargins(4, 0, 4, 0);
  layout->addLayout(FTextsLine);
  bottom->installEventFilter(this);
}

namespace {

// The width a line of the preview's bottom asks for with every shown item at its preferred width,
// the item given (a label that its layout may shorten at will) at its whole text's, as standing on
// the line. Spacing stands between shown widgets, as the line places them.
int LineWidth(const QHBoxLayout* line, const QWidget* item)
{
  const QMargins margins = line->contentsMargins();
  int width = margins.left() + margins.right() + item->sizeHint().width();
  int shown = 1;
  for (int index = 0; index < line->count(); ++index) {
    QLayoutItem* entry = line->itemAt(index);
    const QWidget* widget = entry->widget();
    if (widget == item || (widget && widget->isHidden()))
      continue;
    width += entry->sizeHint().width();
    shown += widget ? 1 : 0;
  }
  return width + std::max(0, shown - 1) * std::max(0, line->spacing());
}

// Moves the item onto the line at the index unless it stands on it already.
void MoveToLine(QWidget* item, QHBoxLayout* line, int index)
{
  if (line->indexOf(item) >= 0)
    return;
  if (QLayout* from = item->parentWidget()->layout())
    for (QHBoxLayout* row : from->findChildren<QHBoxLayout*>())
      row->removeWidget(item);
  line->insertWidget(index, item, 1);
}

} // namespace

void TChartsDataSourceDesignForm::PlaceStatusTexts()
{
  const int room = FPreviewBottom->width();
  if (room <= 0)
    return;
  const bool recordFits = LineWidth(FButtonsLine, FRecordStatus) <= room;
  const bool refreshFits = LineWidth(FCountsLine, FDataRefreshTime) <= room;
  if (refreshFits)
    MoveToLine(FDataRefreshTime, FCountsLine, FCountsLine->indexOf(FMaximizeButton));
  else
    MoveToLine(FDataRefreshTime, FTextsLine, 0);
  if (recordFits)
    MoveToLine(FRecordStatus, FButtonsLine, FButtonsLine->count());
  else
    MoveToLine(FRecordStatus, FTextsLine, FTextsLine->count());
}

void TChartsDataSourceDesignForm::CreateColumnsControls(QWidget* bottom)
{
  FColumnsPane = new TDataSourceColumnsPane(FColumnsSplitter, FDataEditFrame, FWorkspaceDesignFormHandle);
  FColumnsSplitter->insertWidget(0, FColumnsPane);
  FColumnsSplitter->setStretchFactor(1, 1);
  FColumnsSplitter->setSizes({200, 600});
  connect(FColumnsSplitter, &QSplitter::splitterMoved, this, [this] { FColumnsPaneSized = true; });
  FToggleColumns = new QAction(Translate(u"Columns"_s), bottom);
  FToggleColumns->setObjectName(u"acToggleColumns"_s);
  FToggleColumns->setCheckable(true);
  FToggleColumns->setChecked(true);
  connect(FToggleColumns, &QAction::toggled, FColumnsPane, &QWidget::setVisible);
  FGridHeaderMenu = new QMenu(this);
  FGridHeaderMenu->setObjectName(u"PopupMenuGridHeader"_s);
  FHideColumn = new QAction(Translate(u"Hide Column"_s), this);
  FHideColumn->setObjectName(u"acHideColumn"_s);
  connect(FHideColumn, &QAction::triggered, FColumnsPane, &TDataSourceColumnsPane::HideColumn);
  TDeverirGrid* grid = FDataEditFrame->NGrid();
  grid->SetHeaderPopupMenu(FGridHeaderMenu);
  CreateCustomFieldMenus();
  // The menu's entries act on the column whose title was right-clicked (see eventFilter).
  grid->Header()->viewport()->installEventFilter(this);
  connect(FGridHeaderMenu, &QMenu::aboutToShow, this, &TChartsDataSourceDesignForm::FillGridHeaderMenu);
}

void TChartsDataSourceDesignForm::RefreshSourceTree()
{
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source] {
    std::vector<TSourceServer> servers = ReadSourceServers(service, source);
    const TSourceOwner owner = ReadSourceOwner(service);
    DeverirThreadCenter->Queue([this, formID, servers = std::move(servers), owner] {
      if (IsFormIDAlive(formID))
        FillSourceTree(servers, owner);
    });
  });
}

std::vector<TChartsDataSourceDesignForm::TSourceServer>
TChartsDataSourceDesignForm::ReadSourceServers(TDeverirHandle service, TDeverirHandle source)
{
  std::vector<TSourceServer> servers;
  const uint32_t count = CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(service, source);
  for (uint32_t index = 0; index < count; ++index) {
    const TDeverirHandle handle = CCDeverir->chartsWorkspaceFormObtainSourceServer(service, source, int32_t(index));
    auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(handle, true));
    if (!server)
      continue;
    const bool passwordChangeable =
      CCDeverir->chartsWorkspaceFormCheckIsSourceServerPasswordChangeable(service, source, handle);
    const int ownership = int(CCDeverir->chartsWorkspaceFormObtainSourceServerOwnership(service, source, handle));
    const TCMReadAccess access(*server);
    server->fetchProperties();
    const bool readsFile = server->GetConnType() == ccSQLITE;
    const QString file = readsFile ? server->FDatabaseFile_Cache : QString();
    QString hint = file;
    if (SectionOfOwnership(ownership) == TSourceSection::Dangling) {
      TConnectionHintFacts facts{readsFile, file, server->FHostname_Cache, server->FUsername_Cache, {}, {}};
      if (server->FUseHTTP_Cache)
        facts.HttpTunnelUrl = server->FHTTPURL_Cache;
      if (server->FUseSSH_Cache)
        facts.SshHost = server->FSSHHost_Cache;
      hint = NotFoundConnectionHint(facts);
    }
    const QString description =
      server->FDefaultProfileActive_Cache ? QString() : u"- "_s + server->FProfileName_Cache;
    servers.push_back({ShownName(*server), file, handle, int(server->GetConnType()), passwordChangeable, ownership,
                       server->ImageIndexOpened(), server->ImageIndexClosed(), hint, description});
  }
  return servers;
}

TChartsDataSourceDesignForm::TSourceOwner TChartsDataSourceDesignForm::ReadSourceOwner(TDeverirHandle service)
{
  TSourceOwner owner;
  const std::unique_ptr<TCMBase> workspaceOwner(
    CreateCMBaseForHandle(CCDeverir->chartsWorkspaceFormObtainWorkspaceOwner(service)));
  if (!workspaceOwner)
    return owner;
  // The owner's project, or the owner itself where the workspace is owned by its project.
  const TDeverirHandle projectHandle = dynamic_cast<TCMProject*>(workspaceOwner.get())
                                         ? workspaceOwner->CCHandle()
                                         : workspaceOwner->GetCCProject();
  if (const std::unique_ptr<TCMBase> wrapped(CreateCMBaseForHandle(projectHandle));
      auto* project = dynamic_cast<TCMProject*>(wrapped.get())) {
    const TCMReadAccess access(*project);
    project->fetchProperties();
    owner.ProjectHandle = project->CCHandle();
    // The user's own project ("My Connections") has a name and no display name.
    owner.Project = project->DisplayName().isEmpty() ? project->Name() : project->DisplayName();
    if (project->CloudProjectIsSharedByOthers())
      owner.Owner = project->CloudOwnerFullName();
  }
  if (const std::unique_ptr<TCMBase> cloud(CreateCMBaseForHandle(workspaceOwner->GetCCCloud())); cloud) {
    const TCMReadAccess access(*cloud);
    cloud->fetchProperties();
    owner.Cloud = cloud->DisplayName();
  }
  return owner;
}

void TChartsDataSourceDesignForm::FillSourceTree(const std::vector<TSourceServer>& servers, const TSourceOwner& owner)
{
  ObserveProjectConnections(owner.ProjectHandle);
  FMainServer = servers.empty() ? 0 : servers.front().Handle;
  std::vector<TDeverirHandle> before;
  for (const QModelIndex& index : ServerRows())
    before.push_back(ServerOfRow(index));
  const auto row = [](const QString& text, TSourceRowKind kind) {
    auto* item = new TSourceItem(text);
    item->setData(int(kind), SourceKindRole);
    item->setDragEnabled(kind == TSourceRowKind::Table || kind == TSourceRowKind::View ||
                         kind == TSourceRowKind::Collection || kind == TSourceRowKind::Query);
    return item;
  };
  // The sections in their order, the project's below the cloud's when it lies in one; a section
  // stands in the tree only while it holds connections.
  const bool cloud = !owner.Cloud.isEmpty();
  const auto sectionRow = [&](TSourceSection section, const QString& name) {
    auto* item = row(SectionCaption(section, cloud, name), TSourceRowKind::Section);
    item->setData(int(section), SourceSectionRole);
    item->setData(cloud, SourceCloudRole);
    return item;
  };
  std::unique_ptr<QStandardItem> cloudSection(cloud ? sectionRow(TSourceSection::Cloud, owner.Cloud) : nullptr);
  std::array<std::unique_ptr<QStandardItem>, 3> sections{
    std::unique_ptr<QStandardItem>(sectionRow(TSourceSection::Project, owner.Project)),
    std::unique_ptr<QStandardItem>(sectionRow(TSourceSection::Dangling, {})),
    std::unique_ptr<QStandardItem>(sectionRow(TSourceSection::Workspace, {}))};
  // A project another user shares says whose it is beside its name.
  if (!owner.Owner.isEmpty())
    sections[0]->setText(owner.Project + u" ("_s + owner.Owner + u")"_s);
  for (const TSourceServer& server : servers) {
    // The row shows the name with its description; the name alone stays with the row.
    QStandardItem* item =
      row(server.Description.isEmpty() ? server.Name : server.Name + u" "_s + server.Description,
          TSourceRowKind::Server);
    item->setData(server.Name, SourceNameRole);
    item->setData(server.File, SourceFileRole);
    item->setData(QVariant::fromValue<qulonglong>(server.Handle), SourceServerRole);
    item->setData(server.ConnType, SourceConnTypeRole);
    item->setData(server.PasswordChangeable, SourcePasswordChangeableRole);
    item->setData(server.OpenedImage, SourceOpenedImageRole);
    item->setData(server.ClosedImage, SourceClosedImageRole);
    item->setData(server.Hint, SourceHintRole);
    item->setToolTip(server.Hint);
    sections[std::size_t(SectionOfOwnership(server.Ownership))]->appendRow(item);
  }
  std::vector<QStandardItem*> fresh;
  if (sections[0]->hasChildren() && cloudSection) {
    cloudSection->appendRow(sections[0].release());
    fresh.push_back(cloudSection.release());
  }
  for (std::unique_ptr<QStandardItem>& section : sections)
    if (section && section->hasChildren())
      fresh.push_back(section.release());
  MergeKeepingCurrent(FSourceModel->invisibleRootItem(), std::move(fresh));
  // The sections stand open; the first connection this fill added is selected.
  bool selected = false;
  for (const QModelIndex& server : ServerRows()) {
    FSourceTree->expand(server.parent());
    FSourceTree->expand(server.parent().parent());
    if (std::find(before.begin(), before.end(), ServerOfRow(server)) != before.end())
      continue;
    StartPendingServerAnimation(ServerOfRow(server));
    if (!selected) {
      selected = true;
      FSourceTree->setCurrentIndex(server);
      FSourceTree->scrollTo(server);
    }
  }
  // Connections that connected before their rows came are read now.
  ExpandServerNodesInTree();
  // The data source's own connection, not read yet, shows it is loading and reads its tables and
  // views with its row open.
  const QModelIndex main = MainConnectionRow();
  if (!main.isValid() || main.data(SourceFetchedRole).toBool()) {
    emit SourceTreeFilled({});
    return;
  }
  if (FSourceModel->rowCount(main) == 0)
    FSourceModel->itemFromIndex(main)->appendRow(row(Translate(u"Loading..."_s), TSourceRowKind::Pending));
  FSourceTree->expand(main);
  FetchConnection(main);
}

void TChartsDataSourceDesignForm::MergeKeepingCurrent(QStandardItem* parent, std::vector<QStandardItem*> fresh)
{
  const QPersistentModelIndex current = FSourceTree->currentIndex();
  const QPersistentModelIndex previous = current.sibling(current.row() - 1, 0);
  const QPersistentModelIndex above = current.parent();
  MergeRows(parent, std::move(fresh));
  parent->sortChildren(0);
  if (!current.isValid() && (previous.isValid() || above.isValid()))
    FSourceTree->setCurrentIndex(previous.isValid() ? previous : above);
}

std::vector<QStandardItem*> TChartsDataSourceDesignForm::ConnectionObjectRows(const QByteArray& json, int connType,
                                                                              bool own) const
{
  const auto row = [](const QString& text, TSourceRowKind kind, const QString& schema) {
    auto* item = new TSourceItem(text);
    item->setData(int(kind), SourceKindRole);
    item->setData(schema, SourceSchemaRole);
    item->setDragEnabled(kind == TSourceRowKind::Table || kind == TSourceRowKind::View ||
                         kind == TSourceRowKind::Collection || kind == TSourceRowKind::Query);
    return item;
  };
  std::vector<QStandardItem*> rows;
  std::map<QString, QStandardItem*> schemas;
  for (const QJsonValue& value : QJsonDocument::fromJson(json).array()) {
    const QJsonObject object = value.toObject();
    const QString schema = object.value("schema"_L1).toString();
    const QString name = object.value("name"_L1).toString();
    const bool materialized = object.value("mview"_L1).toBool();
    const bool view = object.value("view"_L1).toBool() || materialized;
    const bool collection = object.value("collection"_L1).toBool();
    QStandardItem* item = row(name,
                              collection ? TSourceRowKind::Collection
                              : view     ? TSourceRowKind::View
                                         : TSourceRowKind::Table,
                              schema);
    item->setData(name, SourceNameRole);
    item->setData(object.value("handle"_L1).toString().toULongLong(), SourceObjectRole);
    item->setData(materialized, SourceMaterializedRole);
    item->setData(object.value("catalog"_L1).toString(), SourceCatalogRole);
    item->setToolTip(collection     ? Translate(u"Collection"_s)
                     : materialized ? Translate(u"Materialized View"_s)
                     : view         ? Translate(u"View"_s)
                                    : Translate(u"Table"_s));
    // Servers with schemas list their tables below them; SQLite lists them below the connection.
    if (schema.isEmpty()) {
      rows.push_back(item);
      continue;
    }
    QStandardItem*& holder = schemas[schema];
    if (!holder) {
      holder = row(schema, TSourceRowKind::Schema, schema);
      rows.push_back(holder);
    }
    holder->appendRow(item);
  }
  // Each place tables are listed ends with the entry that starts a new query there and, on a
  // MongoDB connection, the one that starts a new aggregation pipeline.
  const auto addEntries = [&](const QString& schema, const std::function<void(QStandardItem*)>& add) {
    add(row(Translate(u"New Data Source Query"_s), TSourceRowKind::Query, schema));
    if (connType == ccMONGODB)
      add(row(Translate(u"New Data Source Aggregation Pipeline"_s), TSourceRowKind::Pipeline, schema));
  };
  if (!own)
    return rows;
  if (schemas.empty())
    addEntries({}, [&rows](QStandardItem* item) { rows.push_back(item); });
  for (const auto& [schema, holder] : schemas)
    addEntries(schema, [holder](QStandardItem* item) { holder->appendRow(item); });
  return rows;
}

void TChartsDataSourceDesignForm::FetchConnection(const QModelIndex& server)
{
  const TDeverirHandle handle = ServerOfRow(server);
  if (!handle || std::find(FFetchingServers.begin(), FFetchingServers.end(), handle) != FFetchingServers.end())
    return;
  FFetchingServers.push_back(handle);
  const uint64_t round = ++FLastFetchRound;
  FFetchRound.insert(handle, round);
  StartNodeLoadingAnimation(handle);
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source, handle, round] {
    QString error;
    const QByteArray json =
      CCDeverir->chartsWorkspaceFormObtainDataSourceObjects(service, source, handle, error).toUtf8();
    DeverirThreadCenter->Queue([this, formID, handle, round, json, error] {
      if (IsFormIDAlive(formID) && FFetchRound.value(handle) == round)
        ConnectionFetched(handle, json, error);
    });
  });
}

void TChartsDataSourceDesignForm::ConnectionFetched(TDeverirHandle server, const QByteArray& json,
                                                    const QString& error)
{
  std::erase(FFetchingServers, server);
  FFetchRound.remove(server);
  StopNodeLoadingAnimation(server);
  // The tree may have been filled again meanwhile: the connection's row of now takes the rows.
  if (QStandardItem* item = FSourceModel->itemFromIndex(ServerRow(server))) {
    if (!error.isEmpty()) {
      item->setToolTip(error);
      if (!item->data(SourceFetchedRole).toBool())
        FSourceTree->collapse(item->index());
    } else {
      MergeKeepingCurrent(item,
                          ConnectionObjectRows(json, item->data(SourceConnTypeRole).toInt(), server == FMainServer));
      item->setData(true, SourceFetchedRole);
      item->setToolTip(item->data(SourceHintRole).toString());
    }
  }
  ContinueReveal(server, error.isEmpty());
  if (!error.isEmpty())
    ShowError(error);
  emit SourceTreeFilled(error);
}

bool TChartsDataSourceDesignForm::IsConnectionLoading(const QModelIndex& server) const
{
  return std::find(FLoadingAnimationNodes.begin(), FLoadingAnimationNodes.end(), ServerOfRow(server)) !=
         FLoadingAnimationNodes.end();
}

void TChartsDataSourceDesignForm::StartNodeLoadingAnimation(TDeverirHandle server)
{
  if (std::find(FLoadingAnimationNodes.begin(), FLoadingAnimationNodes.end(), server) == FLoadingAnimationNodes.end())
    FLoadingAnimationNodes.push_back(server);
  if (FLoadingAnimation->isActive())
    return;
  FLoadingAnimationTag = 0;
  FLoadingAnimation->start();
  LoadingAnimationTick();
}

void TChartsDataSourceDesignForm::StopNodeLoadingAnimation(TDeverirHandle server)
{
  const auto found = std::find(FLoadingAnimationNodes.begin(), FLoadingAnimationNodes.end(), server);
  if (found == FLoadingAnimationNodes.end())
    return;
  FLoadingAnimationNodes.erase(found);
  if (QStandardItem* item = FSourceModel->itemFromIndex(ServerRow(server)))
    item->setData(QVariant(), Qt::DecorationRole);
  if (FLoadingAnimationNodes.empty())
    FLoadingAnimation->stop();
}

void TChartsDataSourceDesignForm::LoadingAnimationTick()
{
  const QIcon frame = ImageCollection16x16
                        ? ImageCollection16x16->Icon(ImageIndex16x16::OV_Loading_Indicator_01 +
                                                       FLoadingAnimationTag % LoadingAnimationFrames,
                                                     IsDarkTheme())
                        : QIcon();
  for (const TDeverirHandle server : FLoadingAnimationNodes)
    if (QStandardItem* item = FSourceModel->itemFromIndex(ServerRow(server)))
      item->setIcon(frame);
  ++FLoadingAnimationTag;
}

void TChartsDataSourceDesignForm::SourceTreeActivated(const QModelIndex& index)
{
  FRevealNodeInfo.Reset();
  // A connection neither read nor turning is opened; its rows come once it is.
  if (SourceRowKind(index) == TSourceRowKind::Server) {
    if (!IsConnectionLoading(index) && !index.data(SourceFetchedRole).toBool())
      OpenServerAsync(ServerOfRow(index));
    return;
  }
  if ((IsSourceObjectRow(index) || SourceRowKind(index) == TSourceRowKind::Collection) &&
      RefusesOtherConnection(SourceObjectOfRow(index)))
    return;
  // A table or collection waits while a query or pipeline is being written (the diagram it would
  // join is not on the page); the new-query entry replaces that query.
  const bool editorOpen = FQueryForm || FPipelineEditor;
  if (SourceRowKind(index) == TSourceRowKind::Query)
    OpenQueryEditor({}, HolderPath(index.parent()));
  else if (SourceRowKind(index) == TSourceRowKind::Pipeline)
    OpenPipelineEditor({}, HolderPath(index.parent()));
  else if (IsSourceObjectRow(index) && !editorOpen)
    AddSourceObjectAsked(SourceObjectOfRow(index), {});
  else if (SourceRowKind(index) == TSourceRowKind::Collection && !editorOpen)
    AddCollection(index.data(SourceNameRole).toString(), {});
}

void TChartsDataSourceDesignForm::AddCollection(const QString& collection, const QString& left)
{
  if (!left.isEmpty())
    FSelectedNode = left;
  // Joined like a new pipeline: the root takes no join, a further node the one asked for.
  QJsonObject edit;
  if (!AskNodeJoin(collection, edit))
    return;
  if (edit.isEmpty())
    edit = {{"left"_L1, FSelectedNode}, {"type"_L1, 1}};
  edit.insert("edit"_L1, u"addCollection"_s);
  edit.insert("collection"_L1, collection);
  ApplyEdit(edit);
}

QString TChartsDataSourceDesignForm::HolderPath(const QModelIndex& index) const
{
  QStringList parts;
  for (QModelIndex at = index; at.isValid(); at = at.parent())
    if (SourceRowKind(at) == TSourceRowKind::Server || SourceRowKind(at) == TSourceRowKind::Schema)
      parts.prepend(RowName(at));
  return parts.join(u" / "_s);
}

void TChartsDataSourceDesignForm::AddSourceObjectAsked(const TSourceObjectRef& object, const QString& left)
{
  // One settings dialog at a time; the new query entry has none.
  if (FStructureSettingForm)
    return;
  if (!object.Handle) {
    AddSourceObjectWithSetting(object, left, 0);
    return;
  }
  // The table's data structure settings first: the fields it brings and a filter of its rows.
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source, object, left] {
    TDeverirHandle setting = 0;
    if (!CCDeverir->chartsWorkspaceFormPrepareDataStructureSettingWithObject(service, source, object.Handle,
                                                                              setting)) {
      // Refused (the core library tells why): nothing is added.
      return;
    }
    DeverirThreadCenter->Queue([this, formID, service, source, object, left, setting] {
      if (!IsFormIDAlive(formID)) {
        if (setting)
          CCDeverir->chartsWorkspaceFormDismissDataStructureSetting(service, source, setting);
        return;
      }
      if (!setting) {
        AddSourceObjectWithSetting(object, left, 0);
        return;
      }
      ShowStructureSetting(setting,
                           object.IsView ? ChartsDataSourceDatasetTypeView : ChartsDataSourceDatasetTypeTable,
                           [this, object, left, setting](bool accepted) {
                             if (FStructureSettingForm)
                               FStructureSettingForm->deleteLater();
                             if (accepted)
                               AddSourceObjectWithSetting(object, left, setting);
                             else
                               DismissStructureSetting(setting);
                           });
    });
  });
}

bool TChartsDataSourceDesignForm::RefusesOtherConnection(const TSourceObjectRef& object)
{
  if (!object.Server || object.Server == FMainServer)
    return false;
  ShowError(Translate(u"\"%1\" lies in the connection \"%2\" and cannot be added: the data source reads all its "
                      "tables through its connection \"%3\", and tables of different connections cannot be "
                      "joined."_s)
              .arg(object.Name, RowName(ServerRow(object.Server)), RowName(MainConnectionRow())));
  return true;
}

void TChartsDataSourceDesignForm::AddSourceObjectWithSetting(const TSourceObjectRef& object, const QString& left,
                                                             TDeverirHandle setting)
{
  const auto withSetting = [setting](QJsonObject edit) {
    if (setting)
      edit.insert("setting"_L1, QString::number(setting));
    return edit;
  };
  if (FDiagram->Nodes().empty()) {
    ApplyEdit(withSetting(AddSourceObjectEdit(object.Schema, object.Name, {}, 1, {})),
              [this, setting](const QString&) { DismissStructureSetting(setting); });
    return;
  }
  int joinType = 1;
  QList<TJoinConditionRow> conditions;
  const QString joined = left.isEmpty() ? FSelectedNode : left;
  // The dialog stays open until the core library takes the node with its join.
  AskJoin(joined, object.Name, joinType, conditions,
          [this, object, joined, withSetting](int type, const QList<TJoinConditionRow>& rows,
                                              std::function<void(const QString&)> done) {
            ApplyEdit(withSetting(AddSourceObjectEdit(object.Schema, object.Name, joined, type, rows)),
                      std::move(done));
          });
  // Taken or cancelled, the join is settled: the setting goes.
  DismissStructureSetting(setting);
}

void TChartsDataSourceDesignForm::DismissStructureSetting(TDeverirHandle setting)
{
  if (!setting)
    return;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([service, source, setting] {
    CCDeverir->chartsWorkspaceFormDismissDataStructureSetting(service, source, setting);
  });
}

QMenu* TChartsDataSourceDesignForm::SourceTreeMenu(const QModelIndex& index)
{
  FSourceTreeMenu->clear();
  // A separator between groups of entries, never two in a row nor one first.
  const auto separate = [this] {
    if (!FSourceTreeMenu->isEmpty() && !FSourceTreeMenu->actions().constLast()->isSeparator())
      FSourceTreeMenu->addSeparator();
  };
  const TSourceRowKind kind = SourceRowKind(index);
  const QString file = index.data(SourceFileRole).toString();
  // A section's row only refreshes.
  if (kind == TSourceRowKind::Section) {
    FSourceTreeMenu->addAction(Translate(u"Refresh"_s), this, &TChartsDataSourceDesignForm::RefreshSourceTree)
      ->setObjectName(u"acRefreshTree"_s);
    return FSourceTreeMenu;
  }
  if (!index.isValid())
    FSourceTreeMenu
      ->addAction(Translate(u"Add Connection"_s) + u"..."_s, this, &TChartsDataSourceDesignForm::AddConnection)
      ->setObjectName(u"acAddConnection"_s);
  if (kind == TSourceRowKind::Server)
    AddConnectionMenuEntries(index);
  separate();
  // A query runs on the data source's own connection: it starts there or on one of its schemas.
  const bool queryHolder = (kind == TSourceRowKind::Schema || kind == TSourceRowKind::Server) &&
                           ConnectionRowOf(index) == MainConnectionRow();
  if (queryHolder)
    FSourceTreeMenu
      ->addAction(Translate(u"New Data Source Query"_s) + u"..."_s, this,
                  [this, path = HolderPath(index)] { OpenQueryEditor({}, path); })
      ->setObjectName(u"acNewQuery"_s);
  if (queryHolder && IsMongoDBRow(index))
    FSourceTreeMenu
      ->addAction(Translate(u"New Data Source Aggregation Pipeline"_s) + u"..."_s, this,
                  [this, path = HolderPath(index)] { OpenPipelineEditor({}, path); })
      ->setObjectName(u"acNewAggregationPipeline"_s);
  separate();
  if (IsAddableRow(index) || IsNewEntryRow(index)) {
    QAction* add =
      FSourceTreeMenu->addAction(Translate(u"Add to Data Source"_s), this,
                                 [this, index = QPersistentModelIndex(index)] { SourceTreeActivated(index); });
    add->setObjectName(u"acAddToDataSourceDiagram"_s);
    add->setEnabled(RowActs(index, FQueryForm || FPipelineEditor));
  }
  if (IsPreviewableRow(index))
    FSourceTreeMenu
      ->addAction(Translate(u"Preview Data"_s), this,
                  [this, index = QPersistentModelIndex(index)] { PreviewSourceObjectData(index); })
      ->setObjectName(u"acPreviewData"_s);
  separate();
  if (kind == TSourceRowKind::Server && !file.isEmpty())
    FSourceTreeMenu
      ->addAction(Translate(u"Open Containing Folder"_s) + u"..."_s, this, [this, file] { OpenContainingFolder(file); })
      ->setObjectName(u"acOpenContainingFolder"_s);
  separate();
  // Below a connection that was read, its tables and views are read again; elsewhere the
  // connections are.
  QModelIndex connection = index;
  while (connection.isValid() && SourceRowKind(connection) != TSourceRowKind::Server)
    connection = connection.parent();
  QAction* refresh =
    connection.isValid()
      ? FSourceTreeMenu->addAction(Translate(u"Refresh"_s), this,
                                   [this, connection = QPersistentModelIndex(connection)] {
                                     if (connection.data(SourceFetchedRole).toBool())
                                       FetchConnection(connection);
                                   })
      : FSourceTreeMenu->addAction(Translate(u"Refresh"_s), this, &TChartsDataSourceDesignForm::RefreshSourceTree);
  refresh->setObjectName(u"acRefreshTree"_s);
  return FSourceTreeMenu;
}

void TChartsDataSourceDesignForm::AddConnectionMenuEntries(const QModelIndex& server)
{
  const bool file = !server.data(SourceFileRole).toString().isEmpty();
  const QModelIndex section = server.parent();
  const QPersistentModelIndex row(server);
  // What each entry says and does.
  const auto convert = [this, row] {
    // An open connection is closed first, once the user agrees.
    const TDeverirHandle server = ServerOfRow(row);
    if (!server ||
        !CloseOpenConnectionFirst(server, Translate(u"The server connection must be closed. Close the connection?"_s), {}))
      return;
    RunConnectionCommand(u"acConvertToWorkspaceConnection"_s,
                         [service = FWorkspaceDesignFormHandle, source = FDataSourceHandle, server] {
                           return CCDeverir->chartsWorkspaceFormConvertLinkedServerToImportServer(service, source,
                                                                                                  server);
                         });
  };
  const std::map<QString, std::pair<QString, std::function<void()>>> entries{
    {u"acChangeConnectionPassword"_s,
     {Translate(u"Change Connection Password"_s) + u"..."_s, [this, row] { ChangeConnectionPassword(row); }}},
    {u"acEditConnection"_s,
     {Translate(file ? u"Edit File Connection Settings"_s : u"Edit Connection"_s) + u"..."_s,
      [this, row] { EditConnection(row); }}},
    {u"acChangeLinkedFilePath"_s, {Translate(u"Change File Path"_s) + u"..."_s, [this, row] { ChangeLinkedFilePath(row); }}},
    {u"acRemoveConnection"_s,
     {Translate(file ? u"Remove File Connection"_s : u"Remove Connection"_s), [this, row] { RemoveConnection(row); }}},
    {u"miDuplicateConnection"_s,
     {Translate(u"Duplicate Connection to Project"_s) + u"..."_s, [this, row] { CreateConnection(row, true); }}},
    {u"acSelectAnotherConnection"_s,
     {Translate(u"Select Another Connection"_s) + u"..."_s, [this, row] { SelectAnotherConnection(row); }}},
    {u"miRecreateConnectionInProject"_s,
     {Translate(u"Recreate Connection in Project"_s), [this, row] { CreateConnection(row, false); }}},
    {u"miRecreateConnectionInWorkspace"_s, {Translate(u"Recreate Connection in Workspace"_s), convert}},
    {u"miConvertToWorkspaceConnection"_s, {Translate(u"Convert to Workspace Connection"_s), convert}}};
  for (const QString& name :
       ConnectionMenuEntries(SectionOfOwnership(section.data(SourceSectionRole).toInt()),
                             section.data(SourceCloudRole).toBool(), file,
                             server.data(SourcePasswordChangeableRole).toBool())) {
    if (name.isEmpty()) {
      FSourceTreeMenu->addSeparator();
      continue;
    }
    // The core library knows which kinds of connection its connection dialog edits.
    if (name == u"acEditConnection"_s &&
        !CCDeverir->chartsWorkspaceFormCheckIsSourceServerEditable(FWorkspaceDesignFormHandle, FDataSourceHandle,
                                                                    ServerOfRow(server)))
      continue;
    const auto& [caption, run] = entries.at(name);
    FSourceTreeMenu->addAction(caption, this, run)->setObjectName(name);
  }
}

QList<QModelIndex> TChartsDataSourceDesignForm::ServerRows() const
{
  QList<QModelIndex> rows;
  const auto collect = [this, &rows](const QModelIndex& section) {
    for (int row = 0; row < FSourceModel->rowCount(section); ++row)
      if (const QModelIndex index = FSourceModel->index(row, 0, section); SourceRowKind(index) == TSourceRowKind::Server)
        rows << index;
  };
  for (int row = 0; row < FSourceModel->rowCount(); ++row) {
    const QModelIndex section = FSourceModel->index(row, 0);
    if (TSourceSection(section.data(SourceSectionRole).toInt()) == TSourceSection::Cloud)
      for (int inner = 0; inner < FSourceModel->rowCount(section); ++inner)
        collect(FSourceModel->index(inner, 0, section));
    else
      collect(section);
  }
  return rows;
}

QModelIndex TChartsDataSourceDesignForm::MainConnectionRow() const { return ServerRow(FMainServer); }

QModelIndex TChartsDataSourceDesignForm::ServerRow(TDeverirHandle server) const
{
  for (const QModelIndex& row : ServerRows())
    if (server && ServerOfRow(row) == server)
      return row;
  return {};
}

void TChartsDataSourceDesignForm::ServerBeginConnecting(TDeverirHandle server)
{
  if (!server)
    return;
  const QModelIndex row = ServerRow(server);
  if (!row.isValid()) {
    FLoadingAnimationObjectListMissingInConnTree.push_back(server);
    return;
  }
  if (!row.data(SourceFetchedRole).toBool() && !IsConnectionLoading(row))
    StartNodeLoadingAnimation(server);
}

void TChartsDataSourceDesignForm::ServerEndConnecting(TDeverirHandle server, bool connected)
{
  if (!server)
    return;
  if (connected) {
    if (std::find(FNeedExpandServerList.begin(), FNeedExpandServerList.end(), server) == FNeedExpandServerList.end())
      FNeedExpandServerList.push_back(server);
    ExpandServerNodesInTree();
    return;
  }
  if (const auto found = std::find(FNeedExpandServerList.begin(), FNeedExpandServerList.end(), server);
      found != FNeedExpandServerList.end())
    FNeedExpandServerList.erase(found);
  if (const auto found = std::find(FLoadingAnimationObjectListMissingInConnTree.begin(),
                                   FLoadingAnimationObjectListMissingInConnTree.end(), server);
      found != FLoadingAnimationObjectListMissingInConnTree.end())
    FLoadingAnimationObjectListMissingInConnTree.erase(found);
  // A read of its rows that runs stops the picture itself.
  if (std::find(FFetchingServers.begin(), FFetchingServers.end(), server) == FFetchingServers.end())
    StopNodeLoadingAnimation(server);
  if (FRevealNodeInfo.ServerHandle == server)
    ContinueReveal(server, false);
}

void TChartsDataSourceDesignForm::CloseConnection(TDeverirHandle server)
{
  QStandardItem* item = server ? FSourceModel->itemFromIndex(ServerRow(server)) : nullptr;
  if (!item || !item->data(SourceFetchedRole).toBool())
    return;
  item->removeRows(0, item->rowCount());
  item->setData(false, SourceFetchedRole);
}

void TChartsDataSourceDesignForm::OpenServerAsync(TDeverirHandle server)
{
  if (!server)
    return;
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source, server] {
    const bool opened = CCDeverir->chartsWorkspaceFormOpenServer(service, source, server, true);
    DeverirThreadCenter->Queue([this, formID, server, opened] {
      if (!IsFormIDAlive(formID))
        return;
      // Also where it was open already and no connecting was told: its rows are read.
      if (opened)
        ServerEndConnecting(server, true);
      else if (FRevealNodeInfo.ServerHandle == server)
        ContinueReveal(server, false);
    });
  });
}

void TChartsDataSourceDesignForm::StartPendingServerAnimation(TDeverirHandle server)
{
  const auto found = std::find(FLoadingAnimationObjectListMissingInConnTree.begin(),
                               FLoadingAnimationObjectListMissingInConnTree.end(), server);
  if (found == FLoadingAnimationObjectListMissingInConnTree.end())
    return;
  FLoadingAnimationObjectListMissingInConnTree.erase(found);
  StartNodeLoadingAnimation(server);
}

void TChartsDataSourceDesignForm::ExpandServerNodesInTree()
{
  // A connection without a row waits for it.
  std::vector<TDeverirHandle> waiting;
  for (const TDeverirHandle server : std::exchange(FNeedExpandServerList, {})) {
    const QModelIndex row = ServerRow(server);
    if (!row.isValid())
      waiting.push_back(server);
    else if (!row.data(SourceFetchedRole).toBool())
      ExpandTreeNode(row);
  }
  FNeedExpandServerList.insert(FNeedExpandServerList.end(), waiting.begin(), waiting.end());
}

void TChartsDataSourceDesignForm::ExpandTreeNode(const QModelIndex& server)
{
  const TDeverirHandle handle = ServerOfRow(server);
  if (!handle || server.data(SourceFetchedRole).toBool())
    return;
  if (FSourceModel->rowCount(server) == 0) {
    auto* pending = new TSourceItem(Translate(u"Loading..."_s));
    pending->setData(int(TSourceRowKind::Pending), SourceKindRole);
    pending->setDragEnabled(false);
    FSourceModel->itemFromIndex(server)->appendRow(pending);
  }
  FSourceTree->expand(server);
  FetchConnection(server);
}

QModelIndex TChartsDataSourceDesignForm::FindChildRow(const QModelIndex& parent, const QString& name, int kind) const
{
  for (int row = 0; parent.isValid() && row < FSourceModel->rowCount(parent); ++row)
    if (const QModelIndex child = FSourceModel->index(row, 0, parent);
        int(SourceRowKind(child)) == kind && child.data().toString() == name)
      return child;
  return {};
}

void TChartsDataSourceDesignForm::RevealInNavigationPane(const QString& node)
{
  const TDeverirHandle handle = JoinTreeNodeHandle(node);
  if (!handle || !FMainServer)
    return;
  TCMChartsDataSourceJoinTreeNode wrapper;
  wrapper.setCCHandle(handle);
  {
    const TCMReadAccess access(wrapper);
    FRevealNodeInfo = {true, FMainServer, wrapper.SchemaName(), wrapper.ObjectName(), 0};
    switch (wrapper.NodeType()) {
    case ChartsDataSourceJoinTreeNodeTypeTable:
      FRevealNodeInfo.ItemType = int(IsMongoDBRow(ServerRow(FMainServer)) ? TSourceRowKind::Collection
                                                                          : TSourceRowKind::Table);
      break;
    case ChartsDataSourceJoinTreeNodeTypeView:
      FRevealNodeInfo.ItemType = int(TSourceRowKind::View);
      break;
    case ChartsDataSourceJoinTreeNodeTypeAggregationPipeline:
      FRevealNodeInfo.ItemType = int(TSourceRowKind::Collection);
      break;
    default:
      // A query runs on its schema or connection: the walk ends there.
      FRevealNodeInfo.Name.clear();
      break;
    }
  }
  const QModelIndex server = ServerRow(FMainServer);
  if (!server.isValid()) {
    FRevealNodeInfo.Reset();
    return;
  }
  if (server.data(SourceFetchedRole).toBool())
    ContinueReveal(FMainServer, true);
  else if (!IsConnectionLoading(server))
    OpenServerAsync(FMainServer);
}

void TChartsDataSourceDesignForm::ContinueReveal(TDeverirHandle server, bool fetched)
{
  if (!FRevealNodeInfo.NeedReveal || FRevealNodeInfo.ServerHandle != server)
    return;
  const TRevealJoinTreeNodeInfo reveal = std::exchange(FRevealNodeInfo, {});
  QModelIndex target = ServerRow(server);
  if (!target.isValid())
    return;
  if (fetched) {
    // The object's schema, then the object, as far as the rows go.
    if (const QModelIndex schema = FindChildRow(target, reveal.SchemaName, int(TSourceRowKind::Schema));
        schema.isValid() && !reveal.SchemaName.isEmpty())
      target = schema;
    if (const QModelIndex object = FindChildRow(target, reveal.Name, reveal.ItemType);
        object.isValid() && !reveal.Name.isEmpty())
      target = object;
  }
  for (QModelIndex above = target.parent(); above.isValid(); above = above.parent())
    FSourceTree->expand(above);
  FSourceTree->setCurrentIndex(target);
  FSourceTree->scrollTo(target);
}

namespace {

// The question before a command that needs the connection closed.
QString CloseToEditMessage()
{
  return Translate(u"In order to edit the connection, it must be closed."_s) + u"\n"_s +
         Translate(u"Are you sure to continue?"_s);
}

} // namespace

bool TChartsDataSourceDesignForm::CloseOpenConnectionFirst(TDeverirHandle server, const QString& message,
                                                           const QString& okCaption)
{
  if (!CCDeverir->chartsWorkspaceFormCheckIsSourceServerInUse(FWorkspaceDesignFormHandle, FDataSourceHandle, server))
    return true;
  const int answer = okCaption.isEmpty() ? WConfirmQuestion(message)
                                         : WConfirmQuestionEx(QString(), okCaption, message, false);
  if (answer != mrOk)
    return false;
  CCDeverir->chartsWorkspaceFormCloseServer(FWorkspaceDesignFormHandle, server);
  FHost.CloseConnectionInAllDataSourceForms(server);
  return true;
}

void TChartsDataSourceDesignForm::RunConnectionCommand(const QString& command, std::function<bool()> call)
{
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, formID, command, call = std::move(call)] {
    const bool succeeded = call();
    DeverirThreadCenter->Queue([this, formID, command, succeeded] {
      if (IsFormIDAlive(formID))
        emit ConnectionCommandFinished(command, succeeded);
    });
  });
}

void TChartsDataSourceDesignForm::AddConnection()
{
  // The connections the data source has already.
  QList<TDeverirHandle> checked;
  for (const QModelIndex& row : ServerRows())
    checked << ServerOfRow(row);
  // The dialog tells the core library what to add; the tree follows its notification.
  if (!FHost.AddDataSourceConnections(this, FWorkspaceDesignFormHandle, FDataSourceHandle, checked))
    ShowError(Translate(u"Adding connections is not available in this window."_s));
}

void TChartsDataSourceDesignForm::SelectAnotherConnection(const QModelIndex& index)
{
  const TDeverirHandle server = ServerOfRow(index);
  if (!server)
    return;
  TDeverirHandle chosen = 0;
  if (!FHost.SelectAnotherConnection(this, FWorkspaceDesignFormHandle, server, chosen)) {
    ShowError(Translate(u"Choosing another connection is not available in this window."_s));
    return;
  }
  if (!chosen)
    return;
  // The core library takes the connection only when it holds what the data source reads, and
  // says why not otherwise; the tree and the preview follow its notifications.
  RunConnectionCommand(u"acSelectAnotherConnection"_s,
                       [service = FWorkspaceDesignFormHandle, source = FDataSourceHandle, server, chosen] {
                         return CCDeverir->chartsWorkspaceFormReplaceSourceServer(service, source, server, chosen);
                       });
}

void TChartsDataSourceDesignForm::ChangeConnectionPassword(const QModelIndex& index)
{
  const TDeverirHandle server = ServerOfRow(index);
  if (!server || !CloseOpenConnectionFirst(server, CloseToEditMessage(), Translate(u"Close && Edit"_s)))
    return;
  // The core library asks for the password through its callback, which waits for the main thread.
  RunConnectionCommand(u"acChangeConnectionPassword"_s, [service = FWorkspaceDesignFormHandle, server] {
    return CCDeverir->chartsWorkspaceFormChangeConnectionPassword(service, server);
  });
}

void TChartsDataSourceDesignForm::RemoveConnection(const QModelIndex& index)
{
  const TDeverirHandle server = ServerOfRow(index);
  if (!server)
    return;
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  const QString name = RowName(index);
  DeverirThreadCenter->StartThread([this, formID, service, source, server, name] {
    const bool inUse = CCDeverir->chartsWorkspaceFormDeleteDataSourceServerCheckInUse(service, source, server);
    DeverirThreadCenter->Queue([this, formID, service, source, server, name, inUse] {
      if (!IsFormIDAlive(formID))
        return;
      if (inUse) {
        WShowWarning(Translate(u"The connection is in use and cannot be deleted."_s));
        return;
      }
      constexpr int WarningIcon = 32515;
      if (WConfirm(Translate(u"Are you sure you want to remove \"%1\"?"_s).arg(name), nullptr,
                   Translate(u"Confirm Remove"_s), Translate(u"Remove"_s), false, WarningIcon, true) != mrOk)
        return;
      // The tree follows the core library's notification.
      RunConnectionCommand(u"acRemoveConnection"_s, [service, source, server] {
        return CCDeverir->chartsWorkspaceFormRemoveSourceServer(service, source, server);
      });
    });
  });
}

void TChartsDataSourceDesignForm::CreateConnection(const QModelIndex& index, bool duplicate)
{
  const TDeverirHandle server = ServerOfRow(index);
  if (!server)
    return;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  if (!duplicate) {
    if (!CloseOpenConnectionFirst(server, Translate(u"The server connection must be closed. Close the connection?"_s),
                                  {}))
      return;
    RunConnectionCommand(u"acRecreateConnectionInProject"_s, [service, source, server] {
      return CCDeverir->chartsWorkspaceFormCreateServerInDeverir(service, source, server);
    });
    return;
  }
  const uint32_t formID = FFormID;
  const QPointer<TChartsDataSourceDesignForm> form(this);
  RunConnectionCommand(u"acDuplicateConnection"_s, [form, formID, service, server] {
    TDeverirHandle prepared = 0;
    CCDeverir->chartsWorkspaceFormPrepareDuplicateServerToDeverir(service, server, prepared);
    if (!prepared)
      return false;
    bool shown = false;
    // The dialog runs on the main thread while this worker waits; the copy goes once it closed.
    DeverirThreadCenter->Synchronize([&] {
      if (!IsFormIDAlive(formID) || !form)
        return;
      shown = form->FHost.EditDuplicatedConnection(form, prepared);
      if (!shown && form)
        form->ShowError(Translate(u"The connection dialog is not available in this window."_s));
    });
    CCDeverir->chartsWorkspaceFormFinishDuplicateServerToDeverir(service, prepared);
    return shown;
  });
}

void TChartsDataSourceDesignForm::EditConnection(const QModelIndex& index)
{
  const TDeverirHandle server = ServerOfRow(index);
  if (!server)
    return;
  // A folder of collection files has no settings but its folder.
  if (index.data(SourceConnTypeRole).toInt() == ccMONGODB) {
    if (CloseOpenConnectionFirst(server, CloseToEditMessage(), Translate(u"Close && Edit"_s)))
      OpenLinkedPathForm(index);
    return;
  }
  const bool wasOpen =
    CCDeverir->chartsWorkspaceFormCheckIsSourceServerInUse(FWorkspaceDesignFormHandle, FDataSourceHandle, server);
  if (!CloseOpenConnectionFirst(server, CloseToEditMessage(), Translate(u"Close && Edit"_s)))
    return;
  QList<TDeverirHandle> checked;
  for (const QModelIndex& row : ServerRows())
    checked << ServerOfRow(row);
  // The host's dialog edits the connection in place; the core library makes the data source read
  // it on the saved settings, or keeps the settings it had when the edit is cancelled. A connection
  // closed for an edit that did not happen is opened again, as the user had it.
  bool edited = false;
  const bool shown = FHost.EditDataSourceConnection(this, FDataSourceHandle, server, checked, edited);
  if (!edited && wasOpen)
    OpenServerAsync(server);
  if (!shown) {
    ShowError(Translate(u"The connection dialog is not available in this window."_s));
    return;
  }
  if (edited)
    emit ConnectionCommandFinished(u"acEditConnection"_s, true);
}

TChartsDataSourceChangeLinkedFilePathForm* TChartsDataSourceDesignForm::ChangeLinkedFilePath(const QModelIndex& server)
{
  if (SourceRowKind(server) != TSourceRowKind::Server || server.data(SourceFileRole).toString().isEmpty() ||
      !CloseOpenConnectionFirst(ServerOfRow(server), CloseToEditMessage(), Translate(u"Close && Edit"_s)))
    return nullptr;
  return OpenLinkedPathForm(server);
}

TChartsDataSourceChangeLinkedFilePathForm* TChartsDataSourceDesignForm::OpenLinkedPathForm(const QModelIndex& server)
{
  auto* form = new TChartsDataSourceChangeLinkedFilePathForm(this);
  form->setAttribute(Qt::WA_DeleteOnClose);
  form->setWindowModality(Qt::WindowModal);
  form->PrepareShow(FWorkspaceDesignFormHandle, FDataSourceHandle,
                    TDeverirHandle(server.data(SourceServerRole).toULongLong()));
  // The connection reads the new file or folder: its rows are listed again, an open row at once,
  // and a read begun before, of the old one, is not waited for; an open pipeline editor reads
  // the new folder's documents.
  connect(form, &QDialog::accepted, this, [this, row = QPersistentModelIndex(server)] {
    const TDeverirHandle handle = ServerOfRow(row);
    std::erase(FFetchingServers, handle);
    FFetchRound.remove(handle);
    FSourceModel->setData(row, false, SourceFetchedRole);
    if (FSourceTree->isExpanded(row))
      FetchConnection(row);
    RefreshSourceTree();
    if (FPipelineEditor)
      FPipelineEditor->RereadSource();
  });
  form->open();
  return form;
}

TChartsDataSourcePreviewDataForm* TChartsDataSourceDesignForm::PreviewSourceObjectData(const QModelIndex& index)
{
  QModelIndex server = index;
  while (server.isValid() && SourceRowKind(server) != TSourceRowKind::Server)
    server = server.parent();
  if (!IsPreviewableRow(index) || !server.isValid())
    return nullptr;
  TPreviewObject object;
  const TSourceRowKind kind = SourceRowKind(index);
  object.Kind = kind == TSourceRowKind::Collection                 ? TPreviewObject::Collection
                : index.data(SourceMaterializedRole).toBool()      ? TPreviewObject::MaterializedView
                : kind == TSourceRowKind::View                     ? TPreviewObject::View
                                                                   : TPreviewObject::Table;
  object.Catalog = index.data(SourceCatalogRole).toString();
  object.Server = TDeverirHandle(server.data(SourceServerRole).toULongLong());
  object.Object = TDeverirHandle(index.data(SourceObjectRole).toULongLong());
  object.ServerName = RowName(server);
  object.Schema = index.data(SourceSchemaRole).toString();
  object.Name = index.data(SourceNameRole).toString();
  auto* form = new TChartsDataSourcePreviewDataForm(this);
  form->setWindowModality(Qt::WindowModal);
  form->PrepareShow(TCCConnType(server.data(SourceConnTypeRole).toInt()), object);
  form->show();
  return form;
}

void TChartsDataSourceDesignForm::SetupSourceTreeSearch()
{
  // A row stays while its text holds the search; a section stays whatever its caption (a
  // project's only at the top), except that of the connections not found.
  FSourceTreeFrame->OnTextFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& node,
                                                  const QString& filterTextUpper) {
    if (filterTextUpper.isEmpty() || node.data().toString().contains(filterTextUpper, Qt::CaseInsensitive))
      return tvfVisible;
    if (SourceRowKind(node) != TSourceRowKind::Section)
      return tvfNotVisible;
    const auto section = TSourceSection(node.data(SourceSectionRole).toInt());
    const bool kept =
      section == TSourceSection::Project ? !node.parent().isValid() : section != TSourceSection::Dangling;
    return kept ? tvfVisible : tvfNotVisible;
  };
  // Ctrl+F in the tree opens the box (see eventFilter).
  FSourceTree->installEventFilter(this);
  // Rows that come while a search is typed (a connection read meanwhile) are searched too, once
  // the read's rows are all in.
  auto* searchAgain = new QTimer(FSourceTreeFrame);
  searchAgain->setSingleShot(true);
  searchAgain->setInterval(0);
  connect(searchAgain, &QTimer::timeout, FSourceTreeFrame, &TVTFilterFrame::beTextFilterChange);
  connect(FSourceModel, &QAbstractItemModel::rowsInserted, searchAgain, [this, searchAgain] {
    if (FSourceTreeFrame->TextFilterActive())
      searchAgain->start();
  });
}

void TChartsDataSourceDesignForm::SetupSourceTreePreviewButtons()
{
  // The row of a table or view under the mouse has a preview button at its right end: the
  // object's rows in a window of their own, as "Preview Data" shows them.
  auto* buttons = new TTreeCellButtons(FSourceTree);
  buttons->OnCustomButtonShow = [](const QModelIndex& node) { return IsPreviewableRow(node); };
  buttons->OnCustomButtonObtainIcon = [this](const QModelIndex&, bool hot, bool) {
    QImage image(ScaleValue(this, 16), ScaleValue(this, 16), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    TImageLoadFunctions::LoadImageFromResourceName(this, &image, hot ? u"INFO_PREVIEW_SELECTED"_s : u"INFO_PREVIEW"_s,
                                                   true, false);
    return QPixmap::fromImage(image);
  };
  buttons->OnCustomButtonObtainHint = [](const QModelIndex&) { return Translate(u"Preview Data"_s); };
  connect(buttons, &TTreeCellButtons::CustomButtonClick, this,
          [this](const QModelIndex& node) { PreviewSourceObjectData(node); });
}

void TChartsDataSourceDesignForm::OpenContainingFolder(const QString& file)
{
  // Where the desktop opens no folders, the bar names the folder so that the user can go there.
  if (!FHost.OpenContainingFolder(file))
    ShowError(Translate(u"The folder %1 could not be opened: no program to show folders was found. "
                        u"Open it with a file manager."_s)
                .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath())));
}

QStringList TChartsDataSourceDesignForm::NodeFields(const QString& node) const
{
  QStringList fields;
  const TCCDataset* dataset = FDataEditFrame->CCDatasetForDisplay();
  if (!dataset)
    return fields;
  // Joined nodes name their columns "node.column"; a single node names them plainly.
  const bool joined = FDiagram->Nodes().size() > 1;
  const bool single = !joined && !FDiagram->Nodes().empty() && FDiagram->Nodes().front().Name == node;
  for (const TFieldInfo& field : dataset->FieldInfos())
    if (single)
      fields << field.FieldName;
    else if (joined && field.FieldName.startsWith(node + u'.'))
      fields << field.FieldName.mid(node.size() + 1);
  return fields;
}

bool TChartsDataSourceDesignForm::AskJoin(const QString& left, const QString& right, int& joinType,
                                          QList<TJoinConditionRow>& conditions, TChartsJoinDialog::TApplyJoin apply)
{
  TChartsJoinDialog dialog(this);
  dialog.SetTables(left, right);
  dialog.SetFieldChoices(NodeFields(left), NodeFields(right));
  dialog.SetApply(std::move(apply));
  dialog.SetJoin(joinType, conditions.isEmpty() ? QList<TJoinConditionRow>{{}} : conditions);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  joinType = dialog.JoinType();
  conditions = dialog.Conditions();
  return true;
}

void TChartsDataSourceDesignForm::RefreshDiagram()
{
  FDiagram->SetScene(
    CCDeverir->chartsWorkspaceFormObtainJoinDiagram(FWorkspaceDesignFormHandle, FDataSourceHandle).toUtf8());
  const auto& nodes = FDiagram->Nodes();
  if (std::none_of(nodes.begin(), nodes.end(), [this](const auto& node) { return node.Name == FSelectedNode; }))
    FSelectedNode = nodes.empty() ? QString() : nodes.front().Name;
  // An empty join tree has no rows to read again; the bars stay usable while changes wait to be
  // applied.
  FInfoStatusPanel->RefreshButton()->setEnabled(!nodes.empty());
  EnableFilterSortProjection(!FInfoStatusPanel->ApplyButton()->isHidden() ||
                             FInfoStatusPanel->RefreshButton()->isEnabled());
}

void TChartsDataSourceDesignForm::EnableFilterSortProjection(bool enable)
{
  FBarsEnabled = enable;
  for (QWidget* bar : {static_cast<QWidget*>(FFilterNestedListFrame), static_cast<QWidget*>(FSortNestedListFrame),
                       static_cast<QWidget*>(FProjectionNestedListFrame)})
    if (bar && bar->isEnabled() != enable)
      bar->setEnabled(enable);
  FInfoStatusPanel->EnableFilter(enable);
  FInfoStatusPanel->EnableSort(enable);
  FInfoStatusPanel->EnableProjection(enable);
}

void TChartsDataSourceDesignForm::OpenPreview()
{
  CCDeverir->chartsWorkspaceFormOpenDataSourceDesign(FWorkspaceDesignFormHandle, FDataSourceHandle);
}

void TChartsDataSourceDesignForm::RefreshData()
{
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([service, source] { CCDeverir->chartsWorkspaceFormRefreshData(service, source); });
  // The pipeline editor's previews are of the same documents.
  if (FPipelineEditor)
    FPipelineEditor->RereadSource();
}

void TChartsDataSourceDesignForm::SetLive() { SetMode(false); }

void TChartsDataSourceDesignForm::SetArchive() { SetMode(true); }

void TChartsDataSourceDesignForm::SetMode(bool archive)
{
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source, archive] {
    CCDeverir->chartsWorkspaceFormUpdateDataSourceMode(service, source, archive);
    DeverirThreadCenter->Queue([this, formID] {
      if (IsFormIDAlive(formID))
        UpdateLiveStatusDisplay(true);
    });
  });
}

void TChartsDataSourceDesignForm::UpdateLiveStatusDisplay(bool needSetFocus)
{
  const uint32_t formID = FFormID;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, source, needSetFocus] {
    TCMChartsDataSource wrapper;
    wrapper.setCCHandle(source);
    bool archive = false;
    {
      const TCMReadAccess access(wrapper);
      archive = wrapper.IsArchiveMode();
    }
    DeverirThreadCenter->Queue([this, formID, archive, needSetFocus] {
      if (!IsFormIDAlive(formID))
        return;
      FModeStatusPanel->UpdateLiveArchiveStatus(!archive);
      FInfoStatusPanel->RefreshButton()->setText(archive ? Translate(u"Refresh Archived Data"_s)
                                                         : Translate(u"Refresh Data"_s));
      FInfoStatusPanel->ApplyButton()->setText(archive ? Translate(u"Apply and Refresh Archived Data"_s)
                                                       : Translate(u"Apply and Refresh Data"_s));
      FInfoStatusPanel->UpdateUIControlsLayout();
      if (needSetFocus)
        FocusModeButton(archive);
      UpdateDataRefreshStatus();
      emit LiveStatusShown(archive);
    });
  });
}

// The mode's button takes the focus, and takes the place of the other mode's button as the
// control that gets the focus back once the controls are enabled again.
void TChartsDataSourceDesignForm::FocusModeButton(bool archive)
{
  QRadioButton* shown = archive ? FModeStatusPanel->ArchiveButton() : FModeStatusPanel->LiveButton();
  QRadioButton* other = archive ? FModeStatusPanel->LiveButton() : FModeStatusPanel->ArchiveButton();
  if (FLastActiveControl == other)
    FLastActiveControl = shown;
  if (shown->isVisible() && shown->isEnabled())
    shown->setFocus();
}

void TChartsDataSourceDesignForm::UpdateDataRefreshStatus()
{
  QString error;
  {
    TCMReading<TCMChartsDataSource> source(FDataSourceHandle);
    error = source.RefreshErrorMsg();
  }
  FRefreshWarning->setToolTip(error);
  FRefreshWarning->setVisible(!error.isEmpty() && FNotificationBarError->isHidden() && FErrorBar->isHidden());
  // While rows are read the line counts them instead.
  if (FProgressTimer->isActive())
    return;
  const int64_t time =
    CCDeverir->chartsWorkspaceFormObtainDataSourceLastUpdateTime(FWorkspaceDesignFormHandle, FDataSourceHandle);
  FDataRefreshTime->SetFullText(
    Translate(u"Data Refresh Time"_s) + u": "_s +
    (time > 0 ? QDateTime::fromSecsSinceEpoch(time).toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) : u"--"_s));
}

void TChartsDataSourceDesignForm::BuildTitleCaption()
{
  setWindowTitle(CCDeverir->chartsWorkspaceFormObtainDataSourceName(FWorkspaceDesignFormHandle, FDataSourceHandle));
}

void TChartsDataSourceDesignForm::OnChartsObjectNameChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                            void*)
{
  // Any data source's new name: the caption is read again (a chart's or a dashboard's is not ours).
  if (!ccUserInfo || ReadObjectNotificationInfo(ccUserInfo).Kind != ObjectKindDataSource)
    return;
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID] {
    if (!IsFormIDAlive(formID))
      return;
    BuildTitleCaption();
    // The right pane's title names the data source too.
    RefreshHeaderInfo();
  });
}

void TChartsDataSourceDesignForm::OnChartsObjectRefreshingStatusChanged(void*, const QString&, TDeverirHandle,
                                                                        void* ccUserInfo, void*)
{
  // The record: a Boolean at offset 0, the preview-information object at offset 16.
  constexpr std::size_t PreviewInfoOffset = 16;
  if (!ccUserInfo)
    return;
  TDeverirHandle previewInfo = 0;
  std::memcpy(&previewInfo, static_cast<const std::byte*>(ccUserInfo) + PreviewInfoOffset, sizeof(previewInfo));
  if (previewInfo != FPreviewInfo)
    return;
  const bool refreshing = *static_cast<const uint8_t*>(ccUserInfo) != 0;
  FLastNoticeRefreshing = refreshing;
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID, refreshing] {
    if (!IsFormIDAlive(formID))
      return;
    // The first page's start, when its end or its first rows were told meanwhile, is passed
    // over: the page was read while the tab was built and follows at once, so the design is
    // neither covered nor disabled for it before its first paint.
    const bool passOver = refreshing && !FPreviewShownOnce && (!FLastNoticeRefreshing || FFirstRowsTold);
    if (passOver)
      return;
    // Told after a page that waits: it follows the page.
    RunAfterWaitingPage([this, refreshing] { SetRefreshing(refreshing); });
  });
}

void TChartsDataSourceDesignForm::SetRefreshing(bool refreshing)
{
  if (refreshing == FRefreshing)
    return;
  FRefreshing = refreshing;
  if (refreshing) {
    DisableControls();
    FProgressTimer->start();
    UpdateRecordCountStatus();
    FLoadingPanelAnimation->Start(Translate(u"Loading"_s));
    FLoadingPanel->setGeometry(FLoadingPanel->parentWidget()->rect());
    FLoadingPanel->show();
    FLoadingPanel->raise();
  } else {
    FProgressTimer->stop();
    UpdateRecordCountStatus();
    UpdateDataRefreshStatus();
    FLoadingPanel->hide();
    FLoadingPanelAnimation->Stop(false);
    EnableControls();
    UpdateRecordStatus();
  }
}

namespace {

// The count is what the user reads the line for: its label keeps the width of its whole text, and
// the refresh time beside it gives up the room the line lacks.
void ShowCount(TElidedLabel* label, const QString& text)
{
  label->SetFullText(text);
  label->setMinimumWidth(label->sizeHint().width());
}

} // namespace

void TChartsDataSourceDesignForm::UpdateRecordCountStatus()
{
  if (!FProgressTimer->isActive()) {
    ShowTotalRecords();
    return;
  }
  TCMReading<TCMChartsDataSource> source(FDataSourceHandle);
  ShowCount(FTotalRecords,
            Translate(u"%s records fetched"_s).replace(u"%s"_s, QString::number(source.DatasetFetchedRowsInOperation())) +
              u"  "_s);
  FDataRefreshTime->SetFullText({});
}

void TChartsDataSourceDesignForm::ShowTotalRecords()
{
  const QString total = FTotalRows >= 0               ? QString::number(FTotalRows)
                        : FTotalRows == TotalCounting ? Translate(u"counting..."_s)
                                                      : u"--"_s;
  ShowCount(FTotalRecords, Translate(u"Total Records"_s) + u": "_s + total);
}

void TChartsDataSourceDesignForm::CountTotalRecords()
{
  // The page holds only some of the rows: they are counted in the database, on a worker; an
  // answer that a later count overtook is dropped.
  const uint64_t count = ++FTotalCount;
  FTotalRows = TotalCounting;
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  const TDeverirHandle shown = FShownPreview;
  DeverirThreadCenter->StartThread([this, formID, count, service, source, shown] {
    // For the page shown: a worker that reaches the core library only after this design closed
    // and another one opened stops none of the new design's counts.
    const int64_t rows = CCDeverir->chartsWorkspaceFormDataSourcePreviewCountRows(service, source, shown);
    DeverirThreadCenter->Queue([this, formID, count, rows] {
      if (!IsFormIDAlive(formID) || count != FTotalCount)
        return;
      FTotalRows = rows >= 0 ? rows : TotalUnknown;
      if (!FProgressTimer->isActive())
        ShowTotalRecords();
      emit TotalRecordsCounted();
    });
  });
}

void TChartsDataSourceDesignForm::ShowLastPreviewPage()
{
  DeverirThreadCenter->StartThread([service = FWorkspaceDesignFormHandle, source = FDataSourceHandle] {
    CCDeverir->chartsWorkspaceFormDataSourcePreviewLastPage(service, source);
  });
}

bool TChartsDataSourceDesignForm::PreviewRowsPaint() const
{
  const QWidget* rows = FDataEditFrame->NGrid()->viewport();
  return rows->isVisible() && !rows->size().isEmpty();
}

void TChartsDataSourceDesignForm::CountTotalRecordsOncePainted()
{
  if (!PreviewRowsPaint()) {
    FCountAfterPaint = false;
    CountTotalRecords();
    return;
  }
  // An answer of a count started before is dropped.
  ++FTotalCount;
  FTotalRows = TotalCounting;
  FCountAfterPaint = true;
}

QList<QWidget*> TChartsDataSourceDesignForm::DesignControls() const
{
  return {FSourceTree, FAddConnectionButton, FFilterPanel, FDiagram, FDataEditFrame, FInfoStatusPanel, FModeStatusPanel};
}

void TChartsDataSourceDesignForm::DisableControls()
{
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
    FLastActiveControl = focused;
  for (QWidget* control : DesignControls())
    control->setEnabled(false);
}

void TChartsDataSourceDesignForm::EnableControls()
{
  for (QWidget* control : DesignControls())
    control->setEnabled(control != FFilterPanel || !FDiscarding);
  if (QWidget* control = FLastActiveControl.data();
      control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
    control->setFocus();
  FLastActiveControl.clear();
}

bool TChartsDataSourceDesignForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FPreviewBottom && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
    PlaceStatusTexts();
  const bool shownOrHidden = event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent;
  if ((watched == FNotificationBarError || watched == FErrorBar) && shownOrHidden && FRefreshWarning)
    UpdateDataRefreshStatus();
  if (FNotificationBarError &&
      (((watched == FGeneral || watched == FPagingPanel) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move)) ||
       ((watched == FCompatibleBar || watched == FNotificationBarError || watched == FGridSplitter->widget(1)) &&
        shownOrHidden))) {
    PositionCompatibleBar();
    PositionErrorBar();
  }
  // The loading cover keeps covering the preview area as it is resized.
  if (FLoadingPanel && watched == FLoadingPanel->parentWidget() && event->type() == QEvent::Resize)
    FLoadingPanel->setGeometry(FLoadingPanel->parentWidget()->rect());
  // A grid that can no longer paint its rows (hidden, or its titles taking its whole height) gets
  // no paint to wait for: the count starts at once.
  const bool paintedOrNoLonger =
    event->type() == QEvent::Paint ||
    ((event->type() == QEvent::Resize || event->type() == QEvent::Hide) && !PreviewRowsPaint());
  if (FCountAfterPaint && paintedOrNoLonger && watched == FDataEditFrame->NGrid()->viewport()) {
    FCountAfterPaint = false;
    QTimer::singleShot(0, this, &TChartsDataSourceDesignForm::CountTotalRecords);
  }
  // Ctrl+F in the source tree opens its search box, in the preview grid the grid's find bar: the
  // key is theirs before it is the window's search.
  if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && FDataEditFrame &&
      (watched == FSourceTree || watched == FDataEditFrame->NGrid()) && IsFindKey(static_cast<QKeyEvent*>(event))) {
    event->accept();
    if (event->type() == QEvent::KeyPress) {
      if (watched == FSourceTree)
        FSourceTreeFrame->ShowTextFilter();
      else
        FDataEditFrame->SearchBar2Handler()->ShowFind();
    }
    return true;
  }
  // A right click on a title makes its column the current one before the title menu opens on it.
  if (event->type() == QEvent::ContextMenu && FDataEditFrame &&
      watched == FDataEditFrame->NGrid()->Header()->viewport()) {
    QHeaderView* header = FDataEditFrame->NGrid()->Header();
    if (const int column = header->logicalIndexAt(static_cast<QContextMenuEvent*>(event)->pos()); column >= 0)
      FDataEditFrame->GoToColumn(column);
  }
  return QWidget::eventFilter(watched, event);
}

void TChartsDataSourceDesignForm::OnChartsDataSourceCompatibleStateChanged(void*, const QString&, TDeverirHandle,
                                                                           void* ccUserInfo, void*)
{
  // The state is the value itself, in its lower 32 bits; a fully incompatible one hides the bar.
  const auto state = int32_t(uint32_t(reinterpret_cast<uintptr_t>(ccUserInfo)));
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID, state] {
    if (IsFormIDAlive(formID))
      FCompatibleBar->setVisible(state == JsonForwardCompatibleStatePartiallyIncompatible);
  });
}

void TChartsDataSourceDesignForm::OnChartsSQLCriteriaChanged(void*, const QString&, TDeverirHandle subject, void*,
                                                             void*)
{
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  // The form service hears that an action runs until the bars have followed; its end is told
  // also when the tab went meanwhile (the service belongs to the window and outlives the tab).
  CCDeverir->chartsWorkspaceFormNotifyActionBegin(service);
  DeverirThreadCenter->Queue([this, formID, service, subject] {
    if (IsFormIDAlive(formID) && IsOwnCriteria(subject))
      PrepareBars();
    CCDeverir->chartsWorkspaceFormNotifyActionDone(service);
  });
}

bool TChartsDataSourceDesignForm::IsOwnCriteria(TDeverirHandle subject) const
{
  if (!subject)
    return false;
  if (subject == FDataSourceHandle)
    return true;
  TCMReading<TCMChartsDataSource> source(FDataSourceHandle);
  return subject == source.Filters() || subject == source.Sorts() || subject == source.Projections();
}

void TChartsDataSourceDesignForm::OnChartsDataSourceSourceServerListChanged(void*, const QString&, TDeverirHandle,
                                                                            void*, void*)
{
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID] {
    if (IsFormIDAlive(formID))
      RefreshSourceTree();
  });
}

void TChartsDataSourceDesignForm::OnChartsDataSourceModeChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID] {
    if (!IsFormIDAlive(formID))
      return;
    UpdateLiveStatusDisplay(true);
    ShowRefreshErrorInNotificationBar();
  });
}

void TChartsDataSourceDesignForm::ShowRefreshErrorInNotificationBar()
{
  TCMChartsDataSource source;
  source.setCCHandle(FDataSourceHandle);
  QString message;
  QString url;
  {
    const TCMReadAccess access(source);
    message = source.RefreshErrorMsg();
    url = source.RefreshErrorURL();
  }
  UpdateNotificationBarError(message, url, Translate(u"Learn More"_s), {{Translate(u"Dismiss"_s), 0}});
}

void TChartsDataSourceDesignForm::ApplyEdit(const QJsonObject& edit, std::function<void(const QString&)> done)
{
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  const QString text = QString::fromUtf8(QJsonDocument(edit).toJson(QJsonDocument::Compact));
  DeverirThreadCenter->StartThread([this, formID, service, source, text, done = std::move(done)] {
    QString error;
    CCDeverir->chartsWorkspaceFormEditJoinTree(service, source, text, error);
    DeverirThreadCenter->Queue([this, formID, error, done] {
      if (!IsFormIDAlive(formID))
        return;
      if (error.isEmpty())
        FErrorBar->hide();
      else
        ShowError(error);
      if (done)
        done(error);
      emit EditFinished(error);
    });
  });
}

void TChartsDataSourceDesignForm::AddSourceObject(const QString& schema, const QString& name, const QString& left,
                                                  int joinType, const QList<TJoinConditionRow>& conditions)
{
  ApplyEdit(AddSourceObjectEdit(schema, name, left, joinType, conditions));
}

QJsonObject TChartsDataSourceDesignForm::AddSourceObjectEdit(const QString& schema, const QString& name,
                                                             const QString& left, int joinType,
                                                             const QList<TJoinConditionRow>& conditions)
{
  FSelectedNode = left.isEmpty() ? FSelectedNode : left;
  return {{"edit"_L1, u"addTable"_s},
          {"schema"_L1, schema},
          {"table"_L1, name},
          {"left"_L1, FSelectedNode},
          {"type"_L1, joinType},
          {"conditions"_L1, ConditionsJson(conditions)}};
}

void TChartsDataSourceDesignForm::RemoveNode(const QString& node)
{
  RemoveFromTree([handle = JoinTreeNodeHandle(node)](TDeverirHandle service, TDeverirHandle source) {
    return CCDeverir->chartsWorkspaceFormRemoveJoinTreeNode(service, source, handle);
  });
}

void TChartsDataSourceDesignForm::RemoveJoin(const QString& node)
{
  TDeverirHandle join = 0;
  if (const TDeverirHandle handle = JoinTreeNodeHandle(node))
    join = TCMReading<TCMChartsDataSourceJoinTreeNode>(handle).Join();
  RemoveFromTree([join](TDeverirHandle service, TDeverirHandle source) {
    return CCDeverir->chartsWorkspaceFormRemoveJoinTreeNodeJoin(service, source, join);
  });
}

void TChartsDataSourceDesignForm::RemoveAll()
{
  RemoveFromTree([](TDeverirHandle service, TDeverirHandle source) {
    return CCDeverir->chartsWorkspaceFormClearJoinTree(service, source);
  });
}

void TChartsDataSourceDesignForm::RemoveFromTree(std::function<bool(TDeverirHandle, TDeverirHandle)> remove)
{
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source, remove = std::move(remove)] {
    const bool removed = remove(service, source);
    DeverirThreadCenter->Queue([this, formID, removed] {
      if (!IsFormIDAlive(formID))
        return;
      // A refusal leaves the tree as it was and shows nothing; the diagram follows the tree.
      if (removed)
        FErrorBar->hide();
      emit EditFinished(removed ? QString() : Translate(u"The join tree was not changed."_s));
    });
  });
}

void TChartsDataSourceDesignForm::RenameNode(const QString& node, const QString& newName)
{
  ApplyEdit({{"edit"_L1, u"rename"_s}, {"node"_L1, node}, {"name"_L1, newName}});
}

void TChartsDataSourceDesignForm::UpdateJoin(const QString& node, int joinType,
                                             const QList<TJoinConditionRow>& conditions)
{
  ApplyEdit(UpdateJoinEdit(node, joinType, conditions));
}

QJsonObject TChartsDataSourceDesignForm::UpdateJoinEdit(const QString& node, int joinType,
                                                        const QList<TJoinConditionRow>& conditions)
{
  return {{"edit"_L1, u"join"_s}, {"node"_L1, node}, {"type"_L1, joinType}, {"conditions"_L1, ConditionsJson(conditions)}};
}

QMenu* TChartsDataSourceDesignForm::DiagramMenu(const TJoinDiagramHit& hit)
{
  FDiagramMenu->clear();
  if (FDiagram->Nodes().empty())
    return nullptr;
  if (hit.Kind == TJoinDiagramHit::TKind::Node && IsEditableNode(hit.Node)) {
    FDiagramMenu->addAction(Translate(u"Edit"_s), this, [this, node = hit.Node] { EditNode(node); })
      ->setObjectName(u"acEditNode"_s);
    FDiagramMenu->addSeparator();
  }
  if (hit.Kind == TJoinDiagramHit::TKind::Node)
    FDiagramMenu->addAction(Translate(u"Remove"_s), this, [this, node = hit.Node] { RemoveNode(node); })
      ->setObjectName(u"acRemoveNode"_s);
  if (hit.Kind == TJoinDiagramHit::TKind::Join)
    FDiagramMenu->addAction(Translate(u"Remove"_s), this, [this, node = hit.Node] { RemoveJoin(node); })
      ->setObjectName(u"acRemoveJoin"_s);
  FDiagramMenu->addAction(Translate(u"Remove All"_s), this, &TChartsDataSourceDesignForm::RemoveAll)
    ->setObjectName(u"acRemoveAll"_s);
  if (hit.Kind == TJoinDiagramHit::TKind::Node) {
    FDiagramMenu->addSeparator();
    FDiagramMenu->addAction(Translate(u"Rename"_s), this, [this, node = hit.Node] { AskRename(node); })
      ->setObjectName(u"acRename"_s);
    FDiagramMenu->addSeparator();
    FDiagramMenu
      ->addAction(Translate(u"Reveal in Navigation Pane"_s), this,
                  [this, node = hit.Node] { RevealInNavigationPane(node); })
      ->setObjectName(u"acRevealInNavigationPane"_s);
  }
  return FDiagramMenu;
}

void TChartsDataSourceDesignForm::AskRename(const QString& node)
{
  // The box names the node it renames and labels its edit, so that it reads on its own.
  QString name = node;
  const QString caption = Translate(u"Rename"_s) + u" \""_s + node + u'"';
  if (WInputQuery(caption, Translate(u"Name:"_s), name) == mrOk && name != node)
    RenameNode(node, name);
}

void TChartsDataSourceDesignForm::DiagramActivated(const TJoinDiagramHit& hit)
{
  FSelectedNode = hit.Node;
  if (hit.Kind == TJoinDiagramHit::TKind::Node) {
    EditNode(hit.Node);
    return;
  }
  if (hit.Kind == TJoinDiagramHit::TKind::Join)
    EditJoinOfNode(hit.Node);
}

void TChartsDataSourceDesignForm::EditJoinOfNode(const QString& node)
{
  const auto& joins = FDiagram->Joins();
  const auto join = std::find_if(joins.begin(), joins.end(), [&](const auto& each) { return each.Right == node; });
  if (join == joins.end())
    return;
  int joinType = join->Type;
  QList<TJoinConditionRow> conditions = join->ConditionList;
  AskJoin(join->Left, join->Right, joinType, conditions,
          [this, node](int type, const QList<TJoinConditionRow>& rows, std::function<void(const QString&)> done) {
            ApplyEdit(UpdateJoinEdit(node, type, rows), std::move(done));
          });
}

void TChartsDataSourceDesignForm::EditNode(const QString& name)
{
  const auto& nodes = FDiagram->Nodes();
  const auto node = std::find_if(nodes.begin(), nodes.end(), [&](const auto& each) { return each.Name == name; });
  if (node == nodes.end())
    return;
  if (node->IsQuery) {
    OpenQueryEditor(node->Name, HolderPath(MainConnectionRow()));
    return;
  }
  if (node->IsPipeline) {
    OpenPipelineEditor(node->Name);
    return;
  }
  // The data structure settings edit a MongoDB collection (or view); other tables have none here.
  const TDeverirHandle handle = JoinTreeNodeHandle(name);
  if (!handle || FStructureSettingForm || !IsEditableNode(name))
    return;
  TCMChartsDataSourceJoinTreeNode wrapper;
  wrapper.setCCHandle(handle);
  int datasetType = ChartsDataSourceDatasetTypeTable;
  {
    const TCMReadAccess access(wrapper);
    if (wrapper.NodeType() == ChartsDataSourceJoinTreeNodeTypeView)
      datasetType = ChartsDataSourceDatasetTypeView;
  }
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source, handle, datasetType] {
    TDeverirHandle setting = 0;
    if (!CCDeverir->chartsWorkspaceFormPrepareDataStructureSettingWithJoinTreeNode(service, source, handle, setting) ||
        !setting)
      return;
    DeverirThreadCenter->Queue([this, formID, service, source, handle, setting, datasetType] {
      if (IsFormIDAlive(formID))
        ShowStructureSetting(setting, datasetType, [this, handle, setting](bool accepted) {
          StructureSettingClosed(handle, setting, accepted);
        });
      else
        CCDeverir->chartsWorkspaceFormDismissDataStructureSetting(service, source, setting);
    });
  });
}

bool TChartsDataSourceDesignForm::IsEditableNode(const QString& name) const
{
  const TDeverirHandle handle = JoinTreeNodeHandle(name);
  if (!handle)
    return false;
  TCMReading<TCMChartsDataSourceJoinTreeNode> wrapper(handle);
  switch (wrapper.NodeType()) {
  case ChartsDataSourceJoinTreeNodeTypeQuery:
  case ChartsDataSourceJoinTreeNodeTypeAggregationPipeline:
    return true;
  case ChartsDataSourceJoinTreeNodeTypeTable:
  case ChartsDataSourceJoinTreeNodeTypeView:
    return wrapper.ServerConnType() == ccMONGODB;
  default:
    return false;
  }
}

TChartsDataStructureSettingForm* TChartsDataSourceDesignForm::StructureSettingForm() const
{
  return FStructureSettingForm;
}

TDeverirHandle TChartsDataSourceDesignForm::JoinTreeNodeHandle(const QString& node) const
{
  for (const TDeverirHandle handle : JoinTreeNodesOfDataSource(FDataSourceHandle)) {
    TCMReading<TCMChartsDataSourceJoinTreeNode> wrapper(handle);
    if (wrapper.DatasetUUID() == node)
      return handle;
  }
  return 0;
}

void TChartsDataSourceDesignForm::ShowStructureSetting(TDeverirHandle setting, int datasetType,
                                                       std::function<void(bool accepted)> closed)
{
  auto* form = new TChartsDataStructureSettingForm(this);
  FStructureSettingForm = form;
  form->SetHintPopoverManager(FHost.HintPopoverManager());
  form->setWindowModality(Qt::WindowModal);
  form->PrepareShowLibCC(FWorkspaceDesignFormHandle, FDataSourceHandle, setting,
                         TCMChartsDataSourceDatasetType(datasetType));
  connect(form, &QDialog::finished, this,
          [closed = std::move(closed)](int result) { closed(result == QDialog::Accepted); });
  form->open();
  emit StructureSettingShown();
}

void TChartsDataSourceDesignForm::StructureSettingClosed(TDeverirHandle node, TDeverirHandle setting, bool accepted)
{
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  QPointer<TChartsDataStructureSettingForm> form = FStructureSettingForm;
  if (!accepted) {
    CCDeverir->chartsWorkspaceFormDismissDataStructureSetting(service, source, setting);
    if (form)
      form->deleteLater();
    return;
  }
  // The dialog stays (hidden) until the setting is applied: it still shows the setting's preview.
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, formID, service, source, node, setting, form] {
    const bool applied =
      CCDeverir->chartsWorkspaceFormUpdateJoinTreeNodeWithDataStructureSetting(service, source, node, setting);
    CCDeverir->chartsWorkspaceFormDismissDataStructureSetting(service, source, setting);
    DeverirThreadCenter->Queue([this, formID, form, applied] {
      if (!IsFormIDAlive(formID))
        return;
      if (form)
        form->deleteLater();
      emit EditFinished(applied ? QString() : Translate(u"The data structure settings were not applied."_s));
    });
  });
}

// The query and pipeline editors ask for more width than the diagram and grid: shown in the centre
// they take its width as it is, so that the splitter never moves the side panes on its own as
// views change; the pane width policy gives the room an editor lacks and takes it back on closing.
static void AddEditorToCentre(QStackedWidget* centre, QWidget* editor, TDesignerPaneWidths* widths)
{
  editor->setSizePolicy(QSizePolicy::Ignored, editor->sizePolicy().verticalPolicy());
  centre->addWidget(editor);
  centre->setCurrentWidget(editor);
  widths->SetEditor(editor);
}

bool TChartsDataSourceDesignForm::CloseEmbeddedEditorFirst(std::function<void()> openAfter)
{
  const bool pipeline = FPipelineEditor && FPipelineEditor->IsEditing();
  if (pipeline || (FQueryForm && FQueryForm->IsEditing())) {
    switch (
      WAskYesNoCancel(Translate(u"Do you want to apply changes?"_s), Translate(u"Apply"_s), Translate(u"Discard"_s))) {
    case mrYes:
      SaveEditorThen(pipeline, std::move(openAfter));
      return false;
    case mrNo:
      break;
    default:
      return false;
    }
  }
  if (FQueryForm)
    CloseQueryEditor();
  if (FPipelineEditor)
    ClosePipelineEditor();
  return true;
}

void TChartsDataSourceDesignForm::SaveEditorThen(bool pipeline, std::function<void()> then)
{
  FCloseAfterSave = std::move(then);
  if (pipeline) {
    if (!FPipelineEditor->ApplyChanges())
      FCloseAfterSave = {};
    return;
  }
  // A query's apply takes the continuation over at once; a cancelled name leaves nothing to resume.
  FQueryForm->ApplyChanges();
  FCloseAfterSave = {};
}

bool TChartsDataSourceDesignForm::OpenQueryEditor(const QString& node, const QString& holderPath)
{
  if (!CloseEmbeddedEditorFirst([this, node, holderPath] { OpenQueryEditor(node, holderPath); }))
    return false;
  QString sql;
  QStringList names;
  for (const auto& each : FDiagram->Nodes()) {
    names << each.Name;
    if (each.Name == node)
      sql = each.Sql;
  }
  FQueryForm = new TChartsDataSourceQueryForm(FCentre, FHost);
  connect(FQueryForm, &TChartsDataSourceQueryForm::ApplyRequested, this, &TChartsDataSourceDesignForm::ApplyQueryEdit);
  connect(FQueryForm, &TChartsDataSourceQueryForm::Closed, this, &TChartsDataSourceDesignForm::CloseQueryEditor);
  connect(FQueryForm, &TChartsDataSourceQueryForm::Edited, this, &TChartsDataSourceDesignForm::BeginEmbeddedEdit);
  connect(FQueryForm, &TChartsDataSourceQueryForm::ApplyGivenUp, this, [this] { EndEmbeddedEdit(false); });
  // A query runs on the data source's own connection, in its script language; completion offers
  // that connection's tables and views.
  FQueryForm->PrepareShow(holderPath, TCCConnType(MainConnectionRow().data(SourceConnTypeRole).toInt()), FMainServer,
                          node, sql, names);
  // The snippets of the workspace's project complete in the editor.
  FQueryForm->Editor()->SetSnippetProject(CCDeverir->chartsWorkspaceFormObtainWorkspaceOwner(FWorkspaceDesignFormHandle),
                                          FFormID);
  // The lists go onto their pages before the editor shows, so that they never show beside it.
  ShowEditorPages(FQueryForm->SnippetManagerFrame(), FQueryForm->ParameterPanel());
  AddEditorToCentre(FCentre, FQueryForm, FPaneWidths);
  FQueryForm->Editor()->Widget()->setFocus();
  FPaneWidths->Apply();
  return true;
}

TChartsDataSourceQueryForm* TChartsDataSourceDesignForm::QueryForm() const { return FQueryForm; }

bool TChartsDataSourceDesignForm::OpenPipelineEditor(const QString& node, const QString& holderPath)
{
  if (!CloseEmbeddedEditorFirst([this, node, holderPath] { OpenPipelineEditor(node, holderPath); }))
    return false;
  auto* editor = new TChartsDataSourceAggregationPipelineMONGODBForm(
    FCentre, [this](QWidget* parent) { return FHost.CreateQueryTextEditor(parent); },
    [this](QWidget* parent, TQueryTextEditor& script) { return FHost.CreateParameterPane(parent, script); });
  QString error;
  const bool prepared =
    node.isEmpty()
      ? editor->PrepareShowNew(FWorkspaceDesignFormHandle, FDataSourceHandle, holderPath, error)
      : editor->PrepareShow(FWorkspaceDesignFormHandle, FDataSourceHandle, node,
                            HolderPath(MainConnectionRow()) + u" / "_s + node, error);
  if (!prepared) {
    delete editor;
    ShowError(error);
    return false;
  }
  FPipelineEditor = editor;
  // The pipeline designer hands the join on as its JSON text.
  editor->SetJoinAsker([this](const QString& name, QString& join) {
    QJsonObject asked;
    if (!AskNodeJoin(name, asked))
      return false;
    join = asked.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(asked).toJson(QJsonDocument::Compact));
    return true;
  });
  connect(editor, &TChartsDataSourceAggregationPipelineMONGODBForm::Closed, this,
          &TChartsDataSourceDesignForm::ClosePipelineEditor);
  connect(editor, &TChartsDataSourceAggregationPipelineMONGODBForm::Applied, this,
          [this] { ResumeCloseAfterSave(true); });
  connect(editor, &TChartsDataSourceAggregationPipelineMONGODBForm::SaveRefused, this, [this] {
    EndEmbeddedEdit(false);
    ResumeCloseAfterSave(false);
  });
  connect(editor, &TChartsDataSourceAggregationPipelineMONGODBForm::SaveGivenUp, this,
          [this] { EndEmbeddedEdit(false); });
  // After the editor's own handler, which tells whether the change left edits to apply.
  connect(editor->Designer(), &TAggregationPipelineMONGODBForm::ControlChange, this, [this, editor] {
    if (editor->IsEditing())
      BeginEmbeddedEdit();
  });
  // The designer's snippet list and the parameters show on the right pane's pages.
  editor->Designer()->ReleaseSnippetPane();
  ShowEditorPages(editor->Designer()->Frame()->SnippetManagerFrame(), editor->ParameterPane());
  AddEditorToCentre(FCentre, editor, FPaneWidths);
  return true;
}

bool TChartsDataSourceDesignForm::AskNodeJoin(const QString& name, QJsonObject& join)
{
  join = {};
  // The root takes no join; a further node is attached to the node selected in the diagram.
  if (FDiagram->Nodes().empty())
    return true;
  int joinType = 1;
  QList<TJoinConditionRow> conditions;
  // The new node's fields are typed: its output is known only once it is read.
  if (!AskJoin(FSelectedNode, name, joinType, conditions))
    return false;
  join = {{"left"_L1, FSelectedNode}, {"type"_L1, joinType}, {"conditions"_L1, ConditionsJson(conditions)}};
  return true;
}

TChartsDataSourceAggregationPipelineMONGODBForm* TChartsDataSourceDesignForm::PipelineEditor() const
{
  return FPipelineEditor;
}

void TChartsDataSourceDesignForm::ClosePipelineEditor()
{
  if (FPipelineEditor)
    EndEmbeddedEdit(true);
  HideEditorPages();
  FCentre->setCurrentWidget(FGeneral);
  if (FPipelineEditor)
    FPipelineEditor->deleteLater();
  FPipelineEditor = nullptr;
  FPaneWidths->SetEditor(nullptr);
}

bool TChartsDataSourceDesignForm::AskSaveEditorBeforeClose(std::function<void()> closeAgain)
{
  const bool pipeline = FPipelineEditor && FPipelineEditor->IsEditing();
  if (!pipeline && !(FQueryForm && FQueryForm->IsEditing()))
    return true;
  switch (WAskSaveChanges(Translate(u"Do you want to save your changes to the data source?"_s))) {
  case mrYes:
    SaveEditorThen(pipeline, std::move(closeAgain));
    return false;
  case mrNo:
    // The editors go with the designer; nothing of theirs reaches the data source.
    return true;
  default:
    return false;
  }
}

void TChartsDataSourceDesignForm::ResumeCloseAfterSave(bool saved)
{
  const std::function<void()> closeAgain = std::exchange(FCloseAfterSave, {});
  if (saved && closeAgain)
    QTimer::singleShot(0, this, closeAgain);
}

void TChartsDataSourceDesignForm::ShowOverlayDialog(const QString& title, const QString& msg, int iconName,
                                                    const QString& AButtonCaption,
                                                    std::function<void()> AButtonOnClick)
{
  if (!FOverlayDialog)
    FOverlayDialog = new TOverlayDialogPanel(this);
  FOverlayDialog->ShowMessage(iconName == StockIconError, title, msg, AButtonCaption, std::move(AButtonOnClick));
}

void TChartsDataSourceDesignForm::CloseOverlayDialog()
{
  if (FOverlayDialog && FOverlayDialog->CanClose())
    FOverlayDialog->hide();
}

// The overlay's own state: on a tab in the back it is shown, though not on screen, and the core
// library's completion must still find it.
bool TChartsDataSourceDesignForm::IsShowingOverlayDialog() const
{
  return FOverlayDialog && !FOverlayDialog->isHidden();
}

void TChartsDataSourceDesignForm::UpdateNotificationBarError(const QString& AMessage, const QString& AUrl,
                                                             const QString& AUrlCaption,
                                                             const QList<QPair<QString, TDeverirHandle>>& AActionList)
{
  FNotificationBarError->UpdateError(AMessage, AUrl, AUrlCaption, AActionList);
}

void TChartsDataSourceDesignForm::CloseNotificationBarError() { FNotificationBarError->CloseError(); }

void TChartsDataSourceDesignForm::ApplyQuery()
{
  if (FQueryForm)
    FQueryForm->ApplyChanges();
}

void TChartsDataSourceDesignForm::ReloadSnippets(TDeverirHandle project)
{
  if (FQueryForm && project)
    FQueryForm->Editor()->ReloadSnippets(project);
}

void TChartsDataSourceDesignForm::ApplyQueryEdit(const QString& name, const QString& sql)
{
  std::function<void()> closeAgain = std::exchange(FCloseAfterSave, {});
  QJsonObject edit{{"edit"_L1, u"query"_s}, {"node"_L1, name}, {"sql"_L1, sql}};
  if (FQueryForm->IsNewQuery()) {
    edit = {{"edit"_L1, u"addQuery"_s}, {"name"_L1, name}, {"sql"_L1, sql}, {"left"_L1, FSelectedNode}};
    // A further node needs its join; the root takes none.
    if (!FDiagram->Nodes().empty()) {
      int joinType = 1;
      QList<TJoinConditionRow> conditions;
      if (!AskJoin(FSelectedNode, name, joinType, conditions)) {
        FQueryForm->SetBusy(false);
        EndEmbeddedEdit(false);
        return;
      }
      edit.insert("type"_L1, joinType);
      edit.insert("conditions"_L1, ConditionsJson(conditions));
    }
  }
  // The pane stays open with the database's message in the error bar when the query is refused.
  ApplyEdit(edit, [form = FQueryForm, this, closeAgain = std::move(closeAgain)](const QString& error) {
    if (!form)
      return;
    if (!error.isEmpty()) {
      form->SetBusy(false);
      EndEmbeddedEdit(false);
      return;
    }
    CloseQueryEditor();
    if (closeAgain)
      QTimer::singleShot(0, this, closeAgain);
  });
}

void TChartsDataSourceDesignForm::CloseQueryEditor()
{
  if (FQueryForm)
    EndEmbeddedEdit(true);
  HideEditorPages();
  FCentre->setCurrentWidget(FGeneral);
  if (FQueryForm)
    FQueryForm->deleteLater();
  FQueryForm = nullptr;
  FPaneWidths->SetEditor(nullptr);
}

void TChartsDataSourceDesignForm::BeginEmbeddedEdit()
{
  TCMChartsDataSource source;
  source.setCCHandle(FDataSourceHandle);
  bool editing = false;
  {
    const TCMReadAccess access(source);
    editing = source.IsEditingEmbeddedForm();
  }
  // Both calls only mark the data source; made here, in order, so that an end never overtakes
  // the begin before it.
  if (!editing)
    CCDeverir->chartsWorkspaceFormDataSourceEmbeddedFormBeginEdit(FWorkspaceDesignFormHandle, FDataSourceHandle);
}

void TChartsDataSourceDesignForm::EndEmbeddedEdit(bool closing)
{
  CCDeverir->chartsWorkspaceFormDataSourceEmbeddedFormEndEdit(FWorkspaceDesignFormHandle, FDataSourceHandle, closing);
}

QMenu* TChartsDataSourceDesignForm::CreateNewCustomFieldMenu(QWidget* parent)
{
  auto* menu = new QMenu(parent);
  menu->setObjectName(u"PopupMenuNewCustomField"_s);
  struct TItem {
    const char16_t* Name;
    const char16_t* Caption;
    TCustomFieldKind Kind;
  };
  const TItem items[] = {{u"miChangeTypeField", u"Type-Changed Field", TCustomFieldKind::ChangeType},
                         {u"miConcatField", u"Concatenated Field", TCustomFieldKind::Concat},
                         {u"miMappedField", u"Mapped Field", TCustomFieldKind::Mapped},
                         {u"miSortedField", u"Custom-Sorted Field", TCustomFieldKind::Sorted},
                         {u"miCalculatedField", u"Calculated Field", TCustomFieldKind::Calculated}};
  for (const TItem& item : items) {
    QAction* action = menu->addAction(Translate(QString::fromUtf16(item.Caption)) + u"..."_s);
    action->setObjectName(QString::fromUtf16(item.Name));
    connect(action, &QAction::triggered, this, [this, kind = item.Kind] { NewCustomField(kind); });
  }
  return menu;
}

QString TChartsDataSourceDesignForm::CurrentColumnName() const
{
  const QAbstractItemModel* model = FDataEditFrame->NGrid()->model();
  const int column = FDataEditFrame->NGrid()->currentIndex().column();
  return model && column >= 0 ? model->headerData(column, Qt::Horizontal).toString().section(u'\n', 0, 0) : QString();
}

QStringList TChartsDataSourceDesignForm::SelectedColumnNames() const
{
  const QAbstractItemModel* model = FDataEditFrame->NGrid()->model();
  const QItemSelectionModel* selection = FDataEditFrame->NGrid()->selectionModel();
  if (!model || !selection)
    return {};
  const auto name = [model](int column) {
    return model->headerData(column, Qt::Horizontal).toString().section(u'\n', 0, 0);
  };
  const auto columns = [&name](int left, int right) {
    QStringList names;
    for (int column = left; column <= right; ++column)
      names << name(column);
    return names;
  };
  const QItemSelection selected = selection->selection();
  const auto block = std::find_if(selected.begin(), selected.end(), [model](const QItemSelectionRange& range) {
    const bool wholeColumns = range.top() == 0 && range.bottom() == model->rowCount() - 1;
    const bool wholeRows = range.left() == 0 && range.right() == model->columnCount() - 1;
    return !wholeColumns && !wholeRows;
  });
  if (block != selected.end())
    return columns(block->left(), block->right());
  QStringList names;
  for (const QModelIndex& index : selection->selectedColumns())
    names << name(index.column());
  if (!names.isEmpty())
    return names;
  if (selection->selectedRows().isEmpty())
    return CurrentColumnName().isEmpty() ? QStringList() : QStringList{CurrentColumnName()};
  return columns(0, model->columnCount() - 1);
}

void TChartsDataSourceDesignForm::NewCustomField(TCustomFieldKind kind)
{
  const QString current = CurrentColumnName();
  const std::optional<TCustomFieldUnderMenu> base =
    FindCustomFieldUnderMenu(FWorkspaceDesignFormHandle, FDataSourceHandle, current);
  OpenCustomFieldEditor(kind, 0, current, SelectedColumnNames(), base && base->IsBroken);
}

// The core library tells of a taken field through its notifications; the answer is not read.
void TChartsDataSourceDesignForm::OpenCustomFieldEditor(TCustomFieldKind kind, TDeverirHandle field,
                                                        const QString& appending, const QStringList& depending,
                                                        bool isBroken)
{
  const QString single = field ? QString() : appending;
  if (kind == TCustomFieldKind::ChangeType) {
    TChartsDataSourceCustomChangeTypeFieldForm editor(this);
    editor.PrepareShow(FWorkspaceDesignFormHandle, FDataSourceHandle, field, single, isBroken);
    editor.exec();
    return;
  }
  if (kind == TCustomFieldKind::Mapped) {
    TChartsDataSourceCustomMappedFieldForm editor(this);
    editor.PrepareShow(FWorkspaceDesignFormHandle, FDataSourceHandle, field, single, isBroken);
    editor.exec();
    return;
  }
  if (kind == TCustomFieldKind::Sorted) {
    TChartsDataSourceCustomSortedFieldForm editor(this);
    editor.PrepareShow(FWorkspaceDesignFormHandle, FDataSourceHandle, field, single);
    editor.exec();
    return;
  }
  const auto bodyEditor = [this](QWidget* parent) { return FHost.CreateQueryTextEditor(parent); };
  const auto parameters = [this](QWidget* parent, TQueryTextEditor& body) {
    return FHost.CreateParameterPane(parent, body);
  };
  std::unique_ptr<TChartsDataSourceCustomExpressionFieldForm> editor;
  if (kind == TCustomFieldKind::Concat)
    editor = std::make_unique<TChartsDataSourceCustomConcatFieldForm>(this, bodyEditor, nullptr, parameters);
  else
    editor = std::make_unique<TChartsDataSourceCustomCalculatedFieldForm>(this, bodyEditor, nullptr, parameters);
  editor->PrepareShow(FWorkspaceDesignFormHandle, FDataSourceHandle, field, single,
                      field ? QStringList() : depending);
  editor->exec();
}

void TChartsDataSourceDesignForm::RemoveCustomField(const TCustomFieldUnderMenu& field)
{
  constexpr int WarningIcon = 32515;
  if (WConfirm(Translate(u"Are you sure you want to remove \"%s\"?"_s).replace(u"%s"_s, field.Name), nullptr,
               Translate(u"Confirm Remove"_s), Translate(u"Remove"_s), false, WarningIcon, true) != mrOk)
    return;
  DeverirThreadCenter->StartThread(
    [service = FWorkspaceDesignFormHandle, source = FDataSourceHandle, handle = field.Field] {
      CCDeverir->chartsWorkspaceFormRemoveCustomField(service, source, handle);
    });
}

void TChartsDataSourceDesignForm::CreateCustomFieldMenus()
{
  const auto edit = [this](const TCustomFieldUnderMenu& field) {
    OpenCustomFieldEditor(field.Kind, field.Field, {}, {}, field.IsBroken);
  };
  const auto remove = [this](const TCustomFieldUnderMenu& field) { RemoveCustomField(field); };
  FGridMenu = new QMenu(this);
  FGridMenu->setObjectName(u"PopupMenuGrid"_s);
  FGridCustomFields = std::make_unique<TCustomFieldMenuItems>(
    FGridMenu, QString(),
    TCustomFieldMenuItems::THandlers{[this](TCustomFieldKind kind) { NewCustomField(kind); }, edit, remove});
  // The data editor's copy entries go between these two at each opening, the zoom after the last.
  FGridCopyStart = FGridMenu->addSeparator();
  FGridCopyStart->setObjectName(u"GridN6"_s);
  FGridCopyEnd = FGridMenu->addSeparator();
  FGridCopyEnd->setObjectName(u"GridN7"_s);
  FGridMenu->addAction(FToggleColumns);
  FGridZoomStart = FGridMenu->addSeparator();
  FGridZoomStart->setObjectName(u"GridN9"_s);
  TDeverirGrid* grid = FDataEditFrame->NGrid();
  ShowCustomFieldCellErrors(FDataEditFrame);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
    if (grid->Dataset())
      GridMenu()->popup(grid->viewport()->mapToGlobal(pos));
  });

  // The columns list's "New" items start from the field under its menu.
  QMenu* columns = FColumnsPane->Menu();
  columns->addSeparator();
  FColumnsCustomFields = std::make_unique<TCustomFieldMenuItems>(
    columns, u"2"_s,
    TCustomFieldMenuItems::THandlers{[this](TCustomFieldKind kind) {
                                       const std::optional<TCustomFieldUnderMenu> base = FindCustomFieldUnderMenu(
                                         FWorkspaceDesignFormHandle, FDataSourceHandle, FColumnsMenuFieldUUID);
                                       OpenCustomFieldEditor(kind, 0, FColumnsMenuFieldUUID,
                                                             QStringList{FColumnsMenuFieldUUID}, base && base->IsBroken);
                                     },
                                     edit, remove});
  connect(FColumnsPane, &TDataSourceColumnsPane::MenuOpening, this, [this](const QString& uuid) {
    FColumnsMenuFieldUUID = uuid;
    FColumnsCustomFields->Update(FindCustomFieldUnderMenu(FWorkspaceDesignFormHandle, FDataSourceHandle, uuid), true);
  });
}

void TChartsDataSourceDesignForm::ShowError(const QString& message)
{
  FErrorBar->SetMessage(message);
  FErrorBar->show();
}

void TChartsDataSourceDesignForm::OnChartsShowPreviewDataset(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                             void*)
{
  const auto dataset = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID, dataset] {
    if (!IsFormIDAlive(formID))
      return;
    if (!FShowingFirstRows && !FFirstRowsWaiting) {
      ShowPreviewDataset(dataset);
      return;
    }
    // Over the first rows, or after those that wait for their turn: handed over once the tab has
    // painted them, on a turn of its own, so that the rows show before the rest of the page is
    // taken in and the paint and the hand-over are two busy stretches. A page told while another
    // waits follows it.
    const bool waiting = std::exchange(FPageHandOverWaiting, true);
    FStepsAfterPage.push_back([this, dataset] { ShowPreviewDataset(dataset); });
    if (FFirstPainted && !waiting)
      QueueStepOnNextTurn(this, [this] { HandOverWaitingPage(); });
  });
}

void TChartsDataSourceDesignForm::OnChartsShowPreviewFirstRows(void*, const QString&, TDeverirHandle,
                                                               void* ccUserInfo, void*)
{
  FFirstRowsTold = true;
  const auto dataset = TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo));
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID, dataset] {
    if (!IsFormIDAlive(formID))
      return;
    // Handed over on the loop's next turn, so that making the tab and handing over its first
    // rows are two busy stretches with the timers and input served between. Rows that came while
    // the design waits under its cover are not shown, and a page that waited for them follows.
    FFirstRowsWaiting = true;
    QueueStepOnNextTurn(this, [this, dataset] {
      FFirstRowsWaiting = false;
      if (!FPreviewShownOnce && !FRefreshing)
        ShowPreviewFirstRows(dataset);
      else if (FPageHandOverWaiting && !FShowingFirstRows)
        HandOverWaitingPage();
    });
  });
}

void TChartsDataSourceDesignForm::ShowPreviewFirstRows(TDeverirHandle handle)
{
  auto dataset = std::make_unique<TCCDataset>(*CCDeverir);
  dataset->SetCCHandle(handle);
  dataset->SetReadOnly(true);
  dataset->Open();
  FShowingFirstRows = true;
  FDataEditFrame->SetCCDataset(std::move(dataset));
  UpdateRecordStatus();
  EnableFirstPaint();
}

void TChartsDataSourceDesignForm::ShowPreviewDataset(TDeverirHandle handle)
{
  FShowingFirstRows = false;
  TCMChartsDataSource source;
  source.setCCHandle(FDataSourceHandle);
  QString error;
  {
    const TCMReadAccess access(source);
    error = source.RefreshErrorMsg();
  }
  if (handle) {
    auto dataset = std::make_unique<TCCDataset>(*CCDeverir);
    dataset->SetCCHandle(handle);
    dataset->SetReadOnly(true);
    dataset->Open();
    FDataEditFrame->SetCCDataset(std::move(dataset));
    FErrorBar->hide();
  } else {
    FDataEditFrame->SetCCDataset(nullptr);
    ShowError(error);
  }
  FShownPreview = handle;
  FDataEditFrame->UpdatePageRecordViewControls();
  // A new sampling (the properties pane's, an undo) reads the preview again: the profiling strip
  // shows it.
  FProfiling->FollowSourceSampling();
  QStringList nodes;
  QList<int> images;
  for (const auto& node : FDiagram->Nodes()) {
    nodes << node.Name;
    images << ColumnsGroupImageIndex(node.Name);
  }
  FColumnsPane->FillFromPreview(nodes, images, PreviewCustomFields());
  FitColumnsPaneToItsRows();
  UpdateBarFieldLists();
  // A preview over other columns may make the bars' criteria valid or invalid.
  UpdateCriteriaStatus(AllCriteria);
  if (handle) {
    CountTotalRecordsOncePainted();
  } else {
    FCountAfterPaint = false;
    ++FTotalCount;
    FTotalRows = 0;
  }
  ShowTotalRecords();
  UpdateDataRefreshStatus();
  UpdateRecordStatus();
  FPreviewShownOnce = true;
  EnableFirstPaint();
  emit PreviewShown(handle ? QString() : error);
}

int TChartsDataSourceDesignForm::ColumnsGroupImageIndex(const QString& node) const
{
  TCMChartsDataSourceJoinTreeNode wrapper;
  wrapper.setCCHandle(JoinTreeNodeHandle(node));
  TCMChartsDataSourceJoinTreeNodeType type = ChartsDataSourceJoinTreeNodeTypeTable;
  if (wrapper.CCHandle()) {
    const TCMReadAccess access(wrapper);
    type = wrapper.NodeType();
  }
  switch (type) {
  case ChartsDataSourceJoinTreeNodeTypeView:
    return ImageIndex16x16::OV_View;
  case ChartsDataSourceJoinTreeNodeTypeMView:
    return ImageIndex16x16::OV_Materialized_View;
  case ChartsDataSourceJoinTreeNodeTypeQuery:
    return ImageIndex16x16::OV_Query_Purple;
  case ChartsDataSourceJoinTreeNodeTypeAggregationPipeline:
    return ImageIndex16x16::OV_Aggregation_Pipeline;
  default:
    return ImageIndex16x16::OV_Table;
  }
}

QStringList TChartsDataSourceDesignForm::PreviewCustomFields() const
{
  QStringList names;
  const TCCDataset* dataset = FDataEditFrame->CCDatasetForDisplay();
  for (const TFieldInfo& info : dataset ? dataset->FieldInfos() : QList<TFieldInfo>())
    if (CCDeverir->chartsWorkspaceFormObtainCustomField(FWorkspaceDesignFormHandle, FDataSourceHandle, info.FieldName))
      names << info.FieldName;
  return names;
}

void TChartsDataSourceDesignForm::OnChartsDataSourceJoinTreeChanged(void*, const QString&, TDeverirHandle,
                                                                    void* ccUserInfo, void*)
{
  if (!ccUserInfo || ReadObjectNotificationInfo(ccUserInfo).Object != FDataSourceHandle)
    return;
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID] {
    if (!IsFormIDAlive(formID))
      return;
    RefreshDiagram();
    emit DesignChanged();
  });
}

// The entries of the workspace window's View menu: each stands for a control of the tab (the
// properties pane, the strip's bar toggles and its Refresh Data) and follows it whenever the menu
// is entered.
QList<QAction*> TChartsDataSourceDesignForm::ObtainViewActionClients()
{
  TChartsInfoStatusPanel* strip = FInfoStatusPanel;
  if (FViewActions.isEmpty()) {
    const auto separator = [this] {
      auto* made = new QAction(this);
      made->setSeparator(true);
      return made;
    };
    // A bar's entry clicks the strip's toggle button, so that the bar shows as from the strip.
    const auto barToggle = [this](const QString& caption, QToolButton* button) {
      auto* toggle = new QAction(caption, this);
      toggle->setCheckable(true);
      connect(toggle, &QAction::triggered, button, [button] { button->click(); });
      return toggle;
    };
    auto* properties = new QAction(Translate(u"Show Properties"_s), this);
    properties->setCheckable(true);
    connect(properties, &QAction::toggled, FRightPane, &QWidget::setVisible);
    // Ctrl+R is the tab's own key (keyPressEvent): shown here, never a second shortcut.
    auto* refresh = new QAction(Translate(u"Refresh Data"_s), this);
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    refresh->setShortcutContext(Qt::WidgetShortcut);
    connect(refresh, &QAction::triggered, this, [this] { RefreshData(); });
    // F11 is the tab's own key (the dockable form's): shown here, never a second shortcut.
    auto* focus = new QAction(Translate(u"Focus Mode"_s), this);
    focus->setShortcut(QKeySequence(Qt::Key_F11));
    focus->setShortcutContext(Qt::WidgetShortcut);
    connect(focus, &QAction::triggered, this, [this] {
      if (TDockableBaseForm* tab = TabForm())
        tab->FocusModeExecute();
    });
    FViewActions = {properties,
                    separator(),
                    barToggle(Translate(u"Filter"_s), strip->ToggleFilterButton()),
                    barToggle(Translate(u"Sort"_s), strip->ToggleSortButton()),
                    barToggle(Translate(u"Projection"_s), strip->ToggleProjectionButton()),
                    separator(),
                    refresh,
                    separator(),
                    focus};
  }
  FViewActions[0]->setChecked(!FRightPane->isHidden());
  const QToolButton* toggles[] = {strip->ToggleFilterButton(), strip->ToggleSortButton(),
                                  strip->ToggleProjectionButton()};
  for (int index = 0; index < 3; ++index) {
    FViewActions[index + 2]->setEnabled(toggles[index]->isEnabled() && !toggles[index]->isHidden());
    FViewActions[index + 2]->setChecked(toggles[index]->isChecked());
  }
  FViewActions[6]->setEnabled(CanRefreshData());
  // Focus Mode and its separator only while the tab is in focus mode.
  const TDockableBaseForm* tab = TabForm();
  for (QAction* entry : {FViewActions[7], FViewActions[8]})
    entry->setVisible(tab && tab->IsFocusMode());
  return FViewActions;
}

TDockableBaseForm* TChartsDataSourceDesignForm::TabForm() const
{
  for (QWidget* holder = parentWidget(); holder; holder = holder->parentWidget())
    if (auto* tab = qobject_cast<TDockableBaseForm*>(holder))
      return tab;
  return nullptr;
}

// Keys and preview menus.

namespace {

// Takes the items between the two actions out of the menu (all after from when to is nil) and
// frees them, with their submenus.
void RemoveItemsBetween(QMenu* menu, QAction* from, QAction* to)
{
  const QList<QAction*> items = menu->actions();
  for (qsizetype index = items.indexOf(from) + 1; index < items.size() && items[index] != to; ++index) {
    QAction* item = items[index];
    menu->removeAction(item);
    if (QMenu* submenu = item->menu(); submenu && submenu->parent() == menu)
      submenu->deleteLater();
    else if (item->parent() == menu)
      item->deleteLater();
  }
}

} // namespace

bool TChartsDataSourceDesignForm::CanRefreshData() const
{
  const TChartsInfoStatusPanel* strip = FInfoStatusPanel;
  return (!strip->RefreshPanel()->isHidden() && strip->RefreshButton()->isEnabled()) ||
         !strip->ApplyButton()->isHidden();
}

void TChartsDataSourceDesignForm::keyPressEvent(QKeyEvent* event)
{
  const Qt::KeyboardModifiers modifiers =
    event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (event->key() == Qt::Key_R && modifiers == Qt::ControlModifier && CanRefreshData()) {
    RefreshData();
    return;
  }
  // F3 finds the next match in the preview from wherever the focus is in the tab (the grid's own
  // key when it has the focus).
  if (event->key() == Qt::Key_F3 && FDataEditFrame->isVisible()) {
    FDataEditFrame->SearchBar2Handler()->SearchNext();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TChartsDataSourceDesignForm::ToggleDiagram()
{
  QWidget* diagram = FGridSplitter->widget(0);
  const bool show = diagram->isHidden();
  setUpdatesEnabled(false);
  // The splitter's handle goes and comes with the diagram.
  diagram->setVisible(show);
  TImageLoadFunctions::LoadImageFromResourceName(this, FMaximizeButton, show ? u"PREVIOUS_VALUE"_s : u"NEXT_VALUE"_s,
                                                 false, true);
  FMaximizeButton->setToolTip(show ? Translate(u"Maximize"_s) : Translate(u"Restore"_s));
  setUpdatesEnabled(true);
}

QMenu* TChartsDataSourceDesignForm::GridMenu()
{
  FProfiling->UpdateSpotlightMenu();
  FGridCustomFields->Update(
    FindCustomFieldUnderMenu(FWorkspaceDesignFormHandle, FDataSourceHandle, CurrentColumnName()), true);
  // The copy entries are never off, so none is hidden; hiding the menu's other disabled items
  // would hide a "New" entry for good.
  RemoveItemsBetween(FGridMenu, FGridCopyStart, FGridCopyEnd);
  ObtainCopyActions(*FDataEditFrame, FGridMenu, int(FGridMenu->actions().indexOf(FGridCopyStart)) + 1, false);
  RemoveItemsBetween(FGridMenu, FGridZoomStart, nullptr);
  ObtainGridZoomActions(*FDataEditFrame, FGridMenu, -1);
  return FGridMenu;
}

QMenu* TChartsDataSourceDesignForm::GridHeaderMenu()
{
  FillGridHeaderMenu();
  return FGridHeaderMenu;
}

void TChartsDataSourceDesignForm::FillGridHeaderMenu()
{
  for (QMenu* zoom : FGridHeaderMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
    zoom->deleteLater();
  FGridHeaderMenu->clear();
  // The grid menu's entries up to "Columns" are the header's too: the same actions, which follow
  // the column the grid stands on.
  const QList<QAction*> items = GridMenu()->actions();
  FGridHeaderMenu->addActions(items.mid(0, items.indexOf(FGridZoomStart)));
  FGridHeaderMenu->addAction(FHideColumn);
  FGridHeaderMenu->addSeparator();
  ObtainColumnWidthActions(*FDataEditFrame, FGridHeaderMenu, false);
  FGridHeaderMenu->addSeparator();
  ObtainGridZoomActions(*FDataEditFrame, FGridHeaderMenu, -1);
  // Spotlights are not offered on the titles.
  for (QAction* spotlight : FProfiling->SpotlightMenuActions())
    spotlight->setVisible(false);
}

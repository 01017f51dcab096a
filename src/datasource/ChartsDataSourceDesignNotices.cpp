// The data source designer's observers of the core library's notifications about its data source,
// and what the end of a preview operation updates: the custom fields found among the preview's
// columns (their title colours and hints), the new-custom-field button, the record status.
#include "datasource/ChartsDataSourceDesign.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "datasource/CustomFieldMenus.h"
#include "datasource/CustomFieldTree.h"
#include "datasource/DataSourceColumnsPane.h"
#include "datasource/DataSourceProfiling.h"
#include "engine/CCConnType.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"
#include "grid/DeverirGridHeader.h"
#include "model/CMChartsJoin.h"
#include "model/CMObjectNotificationInfo.h"
#include "model/CMObjectType.h"
#include "model/CONotificationCenter.h"
#include "model/GroupObjectLists.h"
#include "theme/ElidedLabel.h"
#include "theme/ThemePalette.h"
#include "engine/CCDeverirConventions.h"
#include "widgets/ProjectionNestedListFrame.h"
#include "widgets/SortNestedListFrame.h"
#include "widgets/FilterNestedListFrame.h"

#include <QItemSelectionModel>
#include <QSplitter>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The workspace form's property holding its charts object.
constexpr int32_t WorkspaceFormChartsProperty = 0;
// The kinds of "ChartsObjectValidityChanged": a data source's filters, sorts and projections.
constexpr int32_t ValidityKindFilters = 3;
constexpr int32_t ValidityKindSorts = 4;
constexpr int32_t ValidityKindProjections = 5;

// The handle in the pointer cell whose address the user information holds.
TDeverirHandle HandleInCell(const void* ccUserInfo)
{
  TDeverirHandle handle = 0;
  std::memcpy(&handle, ccUserInfo, sizeof(handle));
  return handle;
}

// A localized text with each "%s" replaced by the next value; a text with fewer leaves the rest.
QString FillPlaceholders(QString text, const QStringList& values)
{
  qsizetype from = 0;
  for (const QString& value : values) {
    const qsizetype at = text.indexOf(u"%s"_s, from);
    if (at < 0)
      break;
    text.replace(at, 2, value);
    from = at + value.size();
  }
  return text;
}

// Each channel of first weighed toward second by weight out of 255.
QColor BlendByWeight(const QColor& first, const QColor& second, int weight)
{
  const auto channel = [weight](int a, int b) { return (a * (255 - weight) + b * weight) / 255; };
  return QColor(channel(first.red(), second.red()), channel(first.green(), second.green()),
                channel(first.blue(), second.blue()));
}

} // namespace

void TChartsDataSourceDesignForm::RegisterObservers()
{
  if (!CONotificationCenter)
    return;
  const auto observe = [this](const QString& notification, TDeverirHandle subject) {
    CONotificationCenter->addObserver(this, this, u"On"_s + notification, notification, subject, nullptr);
  };
  for (const QString& notification :
       {u"ChartsDataSourceEndOperation"_s, u"ChartsObjectRefreshingStatusChanged"_s, u"ChartsShowPreviewDataset"_s,
        u"ChartsShowPreviewFirstRows"_s, u"ChartsDataSourceSourceServerListChanged"_s, u"ChartsDataSourceEditRelationPopWindow"_s,
        u"ChartsDataSourceEditPopWindow"_s, u"ChartsDataSourceObjectNameChanged"_s,
        u"ChartsDataSourceObjectAdded"_s, u"ChartsDataSourceObjectDeleted"_s, u"ChartsObjectValidityChanged"_s,
        u"ChartsObjectDirtyStatusChanged"_s, u"ChartsDataSourceModeChanged"_s, u"ChartsObjectRelationFetched"_s,
        u"ChartsDataSourceCompatibleStateChanged"_s})
    observe(notification, FDataSourceHandle);
  // Any data source's new name, any criteria, any join tree (each handler picks its own).
  for (const QString& notification :
       {u"ChartsObjectNameChanged"_s, u"ChartsSQLCriteriaChanged"_s, u"ChartsDataSourceJoinTreeChanged"_s})
    observe(notification, 0);
  // The item order of field lists is told about the workspace form's charts object.
  TDeverirHandle charts = 0;
  const TDeverirHandle formRef = CCDeverir->obtainFormServiceCMFormRef(FWorkspaceDesignFormHandle);
  if (const TDeverirHandle reader = formRef ? CCDeverir->beginReadAccess(formRef) : 0) {
    charts = TCCDeverir::readObject(reader, WorkspaceFormChartsProperty, -1);
    CCDeverir->endAccess(reader);
  }
  if (charts)
    observe(u"ChartsFieldSortTypeChanged"_s, charts);
}

void TChartsDataSourceDesignForm::ObserveProjectConnections(TDeverirHandle project)
{
  if (!CONotificationCenter || project == FObservedProject)
    return;
  CONotificationCenter->removeAllObserver(this, u"ProjectObjectListCached"_s);
  FObservedProject = project;
  if (project)
    CONotificationCenter->addObserver(this, this, u"OnProjectObjectListCached"_s, u"ProjectObjectListCached"_s,
                                      project, nullptr);
}

void TChartsDataSourceDesignForm::OnChartsDataSourceEndOperation(void*, const QString&, TDeverirHandle,
                                                                 void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  const TDeverirHandle dataset = HandleInCell(ccUserInfo);
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID, dataset] {
    if (!IsFormIDAlive(formID))
      return;
    // The end reads the grid as its page left it: after a page that waits, it waits too.
    RunAfterWaitingPage([this, dataset] { EndOperation(dataset); });
  });
}

void TChartsDataSourceDesignForm::EndOperation(TDeverirHandle dataset)
{
  TDeverirGrid* grid = FDataEditFrame->NGrid();
  FIsAllowedToAddCustomField = dataset && FDataEditFrame->CCDatasetForDisplay() && grid->currentIndex().isValid();
  FNewCustomFieldButton->setEnabled(FIsAllowedToAddCustomField);
  ReadCustomFieldRecords();
  ShowPreviewArea(dataset && FDataEditFrame->CCDatasetForDisplay());
  // Without rows the bars have no columns to narrow.
  EnableFilterSortProjection(dataset != 0);
  if (grid->selectionModel())
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TChartsDataSourceDesignForm::UpdateRecordStatus, Qt::UniqueConnection);
  grid->Header()->viewport()->update();
  KeepGridSplitterInRange();
  // Connections that connected for the operation list their tables now.
  ExpandServerNodesInTree();
  UpdateRecordStatus();
  emit OperationEndShown();
}

void TChartsDataSourceDesignForm::ShowPreviewArea(bool show)
{
  QWidget* diagram = FGridSplitter->widget(0);
  QWidget* bottom = FGridSplitter->widget(1);
  if (!show) {
    // The diagram takes the whole middle, also when it was maximized away.
    if (diagram->isHidden())
      ToggleDiagram();
    bottom->hide();
    FUseDiagramFirstHeight = true;
    return;
  }
  bottom->show();
  const QList<int> sizes = FGridSplitter->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  if (FUseDiagramFirstHeight && total > DiagramFirstHeight) {
    FGridSplitter->setSizes({DiagramFirstHeight, total - DiagramFirstHeight});
    FUseDiagramFirstHeight = false;
  }
}

void TChartsDataSourceDesignForm::ReadCustomFieldRecords()
{
  FCustomFieldDict.clear();
  FDatasetFieldUUIDs.clear();
  const TCCDataset* dataset = FDataEditFrame->CCDatasetForDisplay();
  for (const TFieldInfo& info : dataset ? dataset->FieldInfos() : QList<TFieldInfo>()) {
    FDatasetFieldUUIDs.append(info.FieldName);
    if (FCustomFieldDict.contains(info.FieldName))
      continue;
    if (const std::optional<TCustomFieldUnderMenu> field =
          FindCustomFieldUnderMenu(FWorkspaceDesignFormHandle, FDataSourceHandle, info.FieldName))
      FCustomFieldDict.insert(info.FieldName, {field->Field, field->IsBroken, field->ErrorMsg, field->Name});
  }
}

QString TChartsDataSourceDesignForm::ColumnFieldUUID(int column) const
{
  return column >= 0 ? FDatasetFieldUUIDs.value(column) : QString();
}

std::optional<QColor> TChartsDataSourceDesignForm::GridObtainCustomTitleFontColor(int column) const
{
  const auto found = FCustomFieldDict.constFind(ColumnFieldUUID(column));
  if (found == FCustomFieldDict.constEnd() || !found->Field)
    return std::nullopt;
  // Both from the theme the grid is drawn in: a custom field's title in the link colour of the
  // grid's palette, one that cannot be computed in the theme's error text.
  if (found->IsBroken)
    return ThemeQColor(TThemeColor::ControlErrorText);
  return FDataEditFrame->NGrid()->palette().color(QPalette::Link);
}

std::optional<QString> TChartsDataSourceDesignForm::GridObtainCustomTitleHints(int column) const
{
  const auto found = FCustomFieldDict.constFind(ColumnFieldUUID(column));
  if (found == FCustomFieldDict.constEnd() || !found->IsBroken)
    return std::nullopt;
  return found->ErrorMsg;
}

TCellPaint TChartsDataSourceDesignForm::GridObtainCustomCellPropertyValue(int column, int row) const
{
  TCellPaint paint;
  const QList<bool>& flagged = FDataEditFrame->SpotlightOnRowList();
  if (!FDataEditFrame->SpotlightOn || row < 0 || row >= flagged.size())
    return paint;
  const TDeverirGrid* grid = FDataEditFrame->NGrid();
  if (!flagged.at(row)) {
    paint.Text = grid->NullFontColor();
    return paint;
  }
  // The background's weight is at most 115 of 255, its opacity's share of 45 %, halves to even.
  const TDataEditFrame::TSpotlightColor back =
    FDataEditFrame->ObtainSpotlightColor(TDataEditFrame::SpotlightBackgroundColor);
  paint.Background = BlendByWeight(grid->Color1(), back.Color, int(std::lrint(back.Opacity * 114.75)));
  if (column == FDataEditFrame->SpotlightColIndex()) {
    paint.Text = FDataEditFrame->ObtainSpotlightColor(TDataEditFrame::SpotlightTextColor).Color;
    paint.Bold = true;
  }
  return paint;
}

void TChartsDataSourceDesignForm::KeepGridSplitterInRange()
{
  // The preview area (or the diagram above it) squeezed to nothing by a smaller window gets half;
  // while profiling, the preview keeps the height of its titles' diagrams and statistics first.
  const QList<int> sizes = FGridSplitter->sizes();
  const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
  if (total > 0 && FGridSplitter->isVisible() && !FGridSplitter->widget(0)->isHidden() &&
      (sizes[0] <= 0 || sizes[1] <= 0))
    FGridSplitter->setSizes({total - total / 2, total / 2});
  GivePreviewItsProfilingHeight();
}

void TChartsDataSourceDesignForm::GivePreviewItsProfilingHeight()
{
  if (!FProfiling->ProfilingMode())
    return;
  const int wanted = FGridSplitter->widget(1)->minimumSizeHint().height();
  // An open bar grown with its rows before profiling gives back what the preview now lacks.
  auto* bars = qobject_cast<QSplitter*>(FFilterPanel->parentWidget());
  if (bars && !FFilterPanel->isHidden()) {
    const QList<int> sizes = bars->sizes();
    const int room = sizes.value(0) + sizes.value(1);
    const int most = BarPanelMostHeight(room);
    if (sizes.value(0) > most)
      bars->setSizes({most, room - most});
  }
  if (FGridSplitter->sizes().value(1) < wanted)
    KeepPreviewHeight(wanted);
}

void TChartsDataSourceDesignForm::UpdateRecordStatus()
{
  const TCCDataset* dataset = FDataEditFrame->CCDatasetForDisplay();
  // The page's first rows do not tell how many it holds.
  if (!dataset || FShowingFirstRows) {
    FRecordStatus->SetFullText({});
    return;
  }
  if (!FDataEditFrame->isEnabled())
    return;
  const int64_t records = dataset->RecordCount();
  if (records <= 0) {
    FRecordStatus->SetFullText(
      (dataset->ConnType() == ccMONGODB ? Translate(u"No document"_s) : Translate(u"No record"_s)) + u"  "_s);
    return;
  }
  const int current = std::max(0, FDataEditFrame->NGrid()->currentIndex().row()) + 1;
  QString format;
  if (FProfiling->ProfilingMode())
    format = Translate(u"Sampled Record %s of %s"_s);
  else if (CCDeverir->chartsWorkspaceFormDataSourcePreviewObtainUseLimit(FWorkspaceDesignFormHandle, FDataSourceHandle))
    format = Translate(u"Record %s of %s in page %s"_s);
  else
    format = Translate(u"Record %s of %s"_s);
  FRecordStatus->SetFullText(FillPlaceholders(format, {QString::number(current), QString::number(records),
                                                       QString::number(FDataEditFrame->Page())}) +
                             u"  "_s);
}

void TChartsDataSourceDesignForm::GridUpdateStatusBar(const QString& message)
{
  if (message.isEmpty())
    UpdateRecordStatus();
  else
    FRecordStatus->SetFullText(message);
}

QString TChartsDataSourceDesignForm::JoinTreeNodeName(TDeverirHandle node)
{
  TCMReading<TCMChartsDataSourceJoinTreeNode> wrapper(node);
  return wrapper.DatasetUUID();
}

void TChartsDataSourceDesignForm::OnChartsDataSourceEditRelationPopWindow(void*, const QString&, TDeverirHandle,
                                                                          void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  const TDeverirHandle node = HandleInCell(ccUserInfo);
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, formID, node] {
    // Only a node with a join (not the root) has one to edit.
    TDeverirHandle join = 0;
    {
      TCMReading<TCMChartsDataSourceJoinTreeNode> wrapper(node);
      join = wrapper.Join();
    }
    const QString name = join ? JoinTreeNodeName(node) : QString();
    DeverirThreadCenter->Queue([this, formID, name] {
      if (IsFormIDAlive(formID) && !name.isEmpty())
        EditJoinOfNode(name);
    });
  });
}

void TChartsDataSourceDesignForm::OnChartsDataSourceEditPopWindow(void*, const QString&, TDeverirHandle,
                                                                  void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  const TDeverirHandle node = HandleInCell(ccUserInfo);
  const uint32_t formID = FFormID;
  DeverirThreadCenter->StartThread([this, formID, node] {
    DeverirThreadCenter->Queue([this, formID, node] {
      if (IsFormIDAlive(formID))
        EditNode(JoinTreeNodeName(node));
    });
  });
}

void TChartsDataSourceDesignForm::OnChartsDataSourceObjectNameChanged(void*, const QString&, TDeverirHandle,
                                                                      void* ccUserInfo, void*)
{
  // Only a field of the data source (kind 0) changes the fields the bars offer.
  if (!ccUserInfo || ReadObjectNotificationInfo(ccUserInfo).Kind != 0)
    return;
  RefreshBarFieldsForCustomFields();
}

void TChartsDataSourceDesignForm::OnChartsDataSourceObjectAdded(void*, const QString&, TDeverirHandle, void*, void*)
{
  RefreshBarFieldsForCustomFields();
}

void TChartsDataSourceDesignForm::OnChartsDataSourceObjectDeleted(void*, const QString&, TDeverirHandle, void*, void*)
{
  RefreshBarFieldsForCustomFields();
}

// Called on the posting thread: the custom fields are read on a worker and the bars follow on the
// main thread, without waiting for the preview read that shows the fields' columns.
void TChartsDataSourceDesignForm::RefreshBarFieldsForCustomFields()
{
  const uint32_t formID = FFormID;
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  DeverirThreadCenter->StartThread([this, formID, service, source] {
    QStringList custom;
    for (const TCustomFieldTreeField& field : ReadCustomFieldTreeFields(service, source, 0, 0))
      if (field.TableName.isEmpty())
        custom << field.Name;
    DeverirThreadCenter->Queue([this, formID, custom] {
      if (!IsFormIDAlive(formID))
        return;
      // The preview's custom-field columns the data source no longer has go, its new ones come.
      QList<std::pair<QString, int32_t>> fields;
      for (const auto& field : std::as_const(FBarFields))
        if (!FCustomFieldDict.contains(field.first) || custom.contains(field.first))
          fields.append(field);
      for (const QString& name : custom)
        if (std::none_of(fields.begin(), fields.end(), [&](const auto& field) { return field.first == name; }))
          fields.append({name, int32_t(DatasetFieldTypeDefault)});
      SetBarFields(fields);
      emit BarFieldsRefreshed();
    });
  });
}

void TChartsDataSourceDesignForm::OnChartsObjectValidityChanged(void*, const QString&, TDeverirHandle,
                                                                void* ccUserInfo, void*)
{
  if (!ccUserInfo)
    return;
  // The record: the validity kind, the vector of affected objects, the vector of affected fields.
  const auto* bytes = static_cast<const std::byte*>(ccUserInfo);
  int32_t kind = 0;
  TDeverirHandle objectVector = 0;
  TDeverirHandle fieldVector = 0;
  std::memcpy(&kind, bytes, sizeof(kind));
  std::memcpy(&objectVector, bytes + 8, sizeof(objectVector));
  std::memcpy(&fieldVector, bytes + 16, sizeof(fieldVector));
  const uint32_t formID = FFormID;
  // Another part of the data source only changes the picture in the right pane's title.
  if (kind != ValidityKindFilters && kind != ValidityKindSorts && kind != ValidityKindProjections) {
    DeverirThreadCenter->Queue([this, formID] {
      if (IsFormIDAlive(formID))
        RefreshHeaderInfo();
    });
    return;
  }
  // The bar marks the rows of the affected fields with the reasons of the invalid objects.
  QStringList fields;
  QStringList messages;
  QList<bool> warnings;
  QList<TDeverirHandle> objects;
  PourStrVector(fieldVector, fields, TCCNilText::Empty);
  PourPtrVector(objectVector, objects);
  for (const TDeverirHandle object : std::as_const(objects)) {
    messages << CCDeverir->chartsWorkspaceFormObtainInvalidObjectErrorMessage(FWorkspaceDesignFormHandle, object);
    warnings << !CCDeverir->chartsWorkspaceFormObtainIsValid(FWorkspaceDesignFormHandle, object);
  }
  DeverirThreadCenter->Queue([this, formID, kind, fields, messages, warnings] {
    if (!IsFormIDAlive(formID))
      return;
    RefreshHeaderInfo();
    // Bars not made yet stand for empty lists; lists that came to hold criteria make them.
    if (!FFilterNestedListFrame && HoldsCriteria(CriteriaListsOf(FDataSourceHandle)))
      BuildFilterSortBars();
    if (!FFilterNestedListFrame) {
      UpdateCriteriaStatus({kind == ValidityKindFilters, kind == ValidityKindSorts, kind == ValidityKindProjections});
      return;
    }
    if (kind == ValidityKindFilters) {
      UpdateCriteriaStatus({true, false, false});
      FFilterNestedListFrame->FilterList()->UpdateFieldWarnings(fields, messages, warnings);
    } else if (kind == ValidityKindSorts) {
      UpdateCriteriaStatus({false, true, false});
      FSortNestedListFrame->SortList()->UpdateFieldWarnings(fields, messages, warnings);
    } else {
      UpdateCriteriaStatus({false, false, true});
      FProjectionNestedListFrame->UpdateFieldWarnings(fields, messages, warnings);
    }
  });
}

void TChartsDataSourceDesignForm::OnChartsObjectDirtyStatusChanged(void*, const QString&, TDeverirHandle, void*,
                                                                   void*)
{
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID] {
    if (IsFormIDAlive(formID))
      UpdateCriteriaStatus(AllCriteria);
  });
}

void TChartsDataSourceDesignForm::OnChartsFieldSortTypeChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID] {
    if (IsFormIDAlive(formID))
      FColumnsPane->ReloadItemOrder();
  });
}

void TChartsDataSourceDesignForm::OnProjectObjectListCached(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                            void*)
{
  // The value itself is the type of the cached list; only a list of connections concerns the tree.
  const auto type = TCMObjectType(int32_t(uint32_t(reinterpret_cast<uintptr_t>(ccUserInfo))));
  if (ObjectTypeToGroupName(type) != gnServer)
    return;
  const uint32_t formID = FFormID;
  DeverirThreadCenter->Queue([this, formID] {
    if (IsFormIDAlive(formID))
      RefreshSourceTree();
  });
}

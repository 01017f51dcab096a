/*
 * Feeds the metric shelves of a chart design form from the core library and carries the user's
 * edits back to it. The collection frame pulls what it shows through events, and the handlers
 * answer straight from the core using the form's present service and chart handles. An edit from a
 * drop, a key or the chip menu is first reduced to plain indexes and handles, then run on a worker
 * thread while the form's controls are disabled; a queued step enables them again if the form
 * still exists. Commands for a single chip start from the frame's selection and do nothing unless
 * exactly one chip is selected.
 */
#include "chart/CollectionFrameMetricHost.h"

#include "chart/ChartsChartDesign.h"
#include "chart/ChartsChartFieldRangeForm.h"
#include "chart/ChartsFieldChipMenu.h"
#include "chart/ChartsFieldTree.h"
#include "chart/CollectionFrame.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/InputBox.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/FilterNestedList.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/FilterValuePopup.h"
#include "model/CMChartsChartField.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"

#include <QApplication>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The aggregate as the chip's hint names it.
QString AggregateText(TCMChartsAggregateType type)
{
  // The position in this table is the aggregate's code, so the order must match the enum. The 19
  // words cover codes 0 to 18.
  static const char* const Words[] = {
    "--",     "None", "Sum",     "Average", "First", "Last", "Count", "Count Distinct", "Min",   "Max",
    "Median", "Year", "Quarter", "Month",   "Week",  "Day",  "Hour",  "Minute",         "Second"};
  // Continues the numbering after Words: the first entry is code 19 and the last is code 27.
  static const char* const Extracts[] = {"Year", "Quarter", "Month",  "Week",  "Days of the Week",
                                         "Day",  "Hour",    "Minute", "Second"};
  const int code = int(type);
  if (code >= 0 && code < int(std::size(Words)))
    return Translate(QString::fromLatin1(Words[code]));
  // Code 23, for example, gives 23 - 19 = 4 and so "Days of the Week (Extract)". A negative code
  // fails both range checks and, like 28 and above, gives an empty text.
  const int extract = code - int(std::size(Words));
  if (extract >= 0 && extract < int(std::size(Extracts)))
    return Translate(QString::fromLatin1(Extracts[extract])) + u" ("_s + Translate(u"Extract"_s) + u')';
  return {};
}

// The source line of the hint: the kind of the field's dataset and its table.
QString SourceLine(TCMChartsDataSourceDatasetType datasetType, const QString& tableName)
{
  const char* word = nullptr;
  switch (int(datasetType)) {
  case 1:
  case 5:
    word = "Table";
    break;
  case 2:
    word = "View";
    break;
  case 3:
    word = "Materialized View";
    break;
  case 4:
    word = "Query";
    break;
  case 6:
    word = "Aggregation Pipeline";
    break;
  // For a kind that is not listed, the table name is dropped and the line reads "Table: --". The
  // kinds listed above keep their table name after the translated word.
  default:
    return Translate(u"Table"_s) + u": --"_s;
  }
  return Translate(QString::fromLatin1(word)) + u": "_s + tableName;
}

} // namespace

TCollectionFrameMetricHost::TCollectionFrameMetricHost(TChartsChartDesignForm* form) : FForm(form)
{
  QWidget* panel = form->plSetting;
  auto* frame = FMetricFrame = new TDeverirCollectionFrame(panel, cfMetric);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
  frame->FCanShowDragCollectionItemBorderIndicator = true;
  frame->UseDottedBorder = true;
  frame->BorderColor = 0xEDAD38;
  frame->UsePlaceholder = true;
  frame->UseScrollbar = false;
  frame->ShowCollectionViewTitle = true;
  frame->Orientation = cfHorizontal;
  frame->CollectionItemWidth = ScaleValue(frame, 150);
  frame->CollectionItemMaxWidth = ScaleValue(frame, 450);
  frame->CollectionItemHeight = ScaleValue(frame, 26);
  frame->CollectionInvisiblePadding = 0;
  frame->CollectionItemSpacing = ScaleValue(frame, 16);
  frame->CollectionItemPadding =
    QMargins(ScaleValue(frame, 16), ScaleValue(frame, 5), ScaleValue(frame, 16), ScaleValue(frame, 5));
  frame->ResetSelectionAfterLostFocus = true;
  frame->AlwaysHaveSelection = false;
  // Several chips may be selected at once, but only deletion handles more than one. The other chip
  // commands go through SelectedPlace, which refuses any selection that is not a single chip.
  frame->AllowMultiSelect = true;
  frame->DragDropOptions =
    cfSingleDragDrop | cfInternalCrossDragDrop | cfDragDropInwards | cfDragDropOutwards | cfDragDropOnItem;

  // The handlers capture this host by pointer, so the frame must not outlive it; the destructor
  // sees to that.
  frame->OnObtainCollectionSize = [this] { return MetricFrameObtainCollectionSize(); };
  frame->OnObtainCollectionName = [this](int index) { return MetricFrameObtainCollectionName(index); };
  frame->OnObtainCollectionTooltip = [this](int index) { return MetricFrameObtainCollectionTooltip(index); };
  frame->OnObtainCollectionItemSize = [this](int index) { return MetricFrameObtainCollectionItemSize(index); };
  frame->OnObtainCollectionItemSizeLimit = [this](int index) {
    return MetricFrameObtainCollectionItemSizeLimit(index);
  };
  frame->OnInitCollectionItem = [this](TDeverirCollectionItem* item, int viewIndex, int itemIndex) {
    MetricFrameInitCollectionItem(item, viewIndex, itemIndex);
  };
  frame->OnFreeCollectionItem = [this](TDeverirCollectionItem* item, int, int) { MetricFrameFreeCollectionItem(item); };
  frame->OnInitCollectionPlaceHolder = [this](TDeverirCollectionPlaceholder* placeholder, int viewIndex) {
    MetricFrameInitCollectionPlaceholder(placeholder, viewIndex);
  };
  frame->OnShowCollectionPlaceholder = [this](int viewIndex, int itemDrawn, int itemSizeLimit) {
    return MetricFrameShowCollectionPlaceholder(viewIndex, itemDrawn, itemSizeLimit);
  };
  frame->OnInsertCollectionItem = [this](void* itemPointer, int targetCollectionIndex, int targetItemIndex) {
    CopyAndInsertMetricChartField(itemPointer, targetCollectionIndex, targetItemIndex);
  };
  frame->OnReplaceCollectionItem = [this](void* itemPointer, int targetCollectionIndex, int targetItemIndex) {
    CopyAndReplaceMetricChartField(itemPointer, targetCollectionIndex, targetItemIndex);
  };
  frame->OnMoveCollectionItem = [this](int sourceCollectionIndex, int sourceItemIndex, int targetCollectionIndex,
                                       int targetItemIndex) {
    MoveMetricChartField(sourceCollectionIndex, sourceItemIndex, targetCollectionIndex, targetItemIndex);
  };
  frame->OnSwapCollectionItem = [this](int sourceCollectionIndex, int sourceItemIndex, int targetCollectionIndex,
                                       int targetItemIndex) {
    SwapMetricChartField(sourceCollectionIndex, sourceItemIndex, targetCollectionIndex, targetItemIndex);
  };
  // The sender is not needed, because deletion works from the selection. The menu's Delete and a
  // drop on a target take the same path.
  frame->OnDeleteCollectionItem = [this](QObject*) { acDeleteExecute(); };
  TChartsFieldChipMenu::TEvents events;
  events.UpdateAggregate = [this](int32_t aggregate) { UpdateAggregate(aggregate); };
  events.UpdateValueOperation = [this](int32_t operation) { UpdateValueOperation(operation); };
  events.QuickFilter = [this](int32_t criteria) { QuickFilterMetricChartField(criteria); };
  events.RemoveFilter = [this] { RemoveMetricChartFieldFilter(); };
  events.RemoveAllFilters = [this] { RemoveAllMetricChartFieldFilters(); };
  events.QuickSort = [this](bool ascending, int32_t category) { QuickSortMetricChartField(ascending, category); };
  events.RemoveAllSorts = [this] { RemoveAllMetricChartFieldSorts(); };
  events.ShowDisplayFilterPane = [this] { FForm->ShowDisplayFilterPane(true); };
  events.ShowSortPane = [this] { FForm->ShowSortPane(true); };
  events.AddRange = [this] { OpenRangeDialog(true); };
  events.EditRange = [this] { OpenRangeDialog(false); };
  events.RemoveRange = [this] { acRemoveRangeExecute(); };
  events.ActAsGroup = [this] { acActAsGroupExecute(); };
  events.Rename = [this] { acRenameExecute(); };
  events.Delete = [this] { acDeleteExecute(); };
  FChipMenu = new TChartsFieldChipMenu(form, std::move(events));
  // The menu is prepared at each opening and not once here, so that it can follow the selection
  // and the chart as they are at that moment. With the menu as context object, Qt drops the
  // connection when the menu is destroyed.
  QObject::connect(FChipMenu, &QMenu::aboutToShow, FChipMenu,
                   [this] { FChipMenu->Prepare(*FMetricFrame, Service(), Chart()); });
  frame->PopupMenu = FChipMenu;
  frame->OnCollectionFrameSizeChanged = [this](QObject*, int newHeight) { MetricFrameSizeChanged(newHeight); };
  // Whichever target was hit, the drop removes the selected chips. The target itself is not
  // examined, so a new drop target that should not delete needs its own case here.
  frame->OnDropOnTarget = [this](QWidget*) { acDeleteExecute(); };
  RegisterDropTargets(false);
  // Comes last, so that every handler, the menu and the drop targets are in place before the frame
  // is prepared.
  frame->PrepareShow();
}

// Switches between two sets of drop targets, one for dragging a field and one for dragging a chip.
// The constructor sets up the chip set. Clearing first keeps the sets from mixing and lets the
// method be called repeatedly without adding a target twice.
void TCollectionFrameMetricHost::RegisterDropTargets(bool fieldDrag)
{
  FMetricFrame->ClearDropTargets();
  if (fieldDrag) {
    FMetricFrame->AddDropTarget(FForm->vtFields, false, {}, {}, {}, {}, {}, {});
    FMetricFrame->AddDropVisualTarget(FForm);
    return;
  }
  // The casts give both entries one type, without which the braced list would not compile as a
  // range.
  for (QWidget* target : {static_cast<QWidget*>(FForm->vtFields), static_cast<QWidget*>(FForm)})
    FMetricFrame->AddDropTarget(target, true, dtMove, {}, {}, {}, {}, {});
}

TCollectionFrameMetricHost::~TCollectionFrameMetricHost()
{
  // The frame's events call this host: the frame goes first.
  delete FMetricFrame;
}

// Read from the form at each call and not stored, so a handle the form has replaced is picked up
// by the next question or edit. Edits copy the value before they start their worker and keep that
// copy to the end.
TDeverirHandle TCollectionFrameMetricHost::Service() const { return FForm->FWorkspaceDesignFormHandle; }

TDeverirHandle TCollectionFrameMetricHost::Chart() const { return FForm->FChartHandle; }

void TCollectionFrameMetricHost::RefreshMetricFrame()
{
  // Only the width is taken from the panel. The height goes the other way: the frame reports it
  // through MetricFrameSizeChanged and the panel follows.
  FMetricFrame->move(0, 0);
  FMetricFrame->resize(FForm->plSetting->width(), FMetricFrame->height());
  FMetricFrame->RefreshCollectionFrame();
}

void TCollectionFrameMetricHost::RefreshMetricChips() { FMetricFrame->RefreshCollectionItemLists(true); }

// --- Answers ----------------------------------------------------------------------------------

int TCollectionFrameMetricHost::MetricFrameObtainCollectionSize()
{
  return CCDeverir->chartsWorkspaceFormObtainMetricsSize(Service(), Chart());
}

QString TCollectionFrameMetricHost::MetricFrameObtainCollectionName(int index)
{
  return CCDeverir->chartsWorkspaceFormObtainMetricName(Service(), Chart(), index);
}

QString TCollectionFrameMetricHost::MetricFrameObtainCollectionTooltip(int index)
{
  return CCDeverir->chartsWorkspaceFormObtainMetricTooltip(Service(), Chart(), index);
}

int TCollectionFrameMetricHost::MetricFrameObtainCollectionItemSize(int index)
{
  return CCDeverir->chartsWorkspaceFormObtainMetricChartFieldsSize(Service(), Chart(), index);
}

int TCollectionFrameMetricHost::MetricFrameObtainCollectionItemSizeLimit(int index)
{
  return CCDeverir->chartsWorkspaceFormObtainMetricChartFieldsLimit(Service(), Chart(), index);
}

// Fills one chip from the core. Some questions take the field's place and others its handle, so
// the handle is looked up from the place first. Everything is written to the chip before its parts
// are placed.
void TCollectionFrameMetricHost::MetricFrameInitCollectionItem(TDeverirCollectionItem* item, int viewIndex,
                                                               int itemIndex)
{
  const TDeverirHandle service = Service();
  const TDeverirHandle chart = Chart();
  const TDeverirHandle field = CCDeverir->chartsWorkspaceFormObtainMetricChartField(service, chart, viewIndex, itemIndex);
  const QString fullName = CCDeverir->chartsWorkspaceFormObtainMetricChartFieldFullDisplayName(service, chart, field);
  const bool hasValueOperations =
    !CCDeverir->chartsWorkspaceFormObtainAvailableValueOperations(service, chart, viewIndex, itemIndex).isEmpty();
  const bool valid = CCDeverir->chartsWorkspaceFormObtainIsValid(service, field);
  const QString invalidMessage = valid ? QString() : CCDeverir->chartsWorkspaceFormObtainInvalidObjectErrorMessage(service, field);
  // Holds a meaningful value only when sortRead is true, which is why both sort pictures test that
  // flag first.
  TCMTableColumnSortType sortType{};
  const bool sortRead = CCDeverir->chartsWorkspaceFormObtainMetricChartFieldSortType(service, chart, field, sortType);
  const bool filtered = CCDeverir->chartsWorkspaceFormObtainMetricChartFieldIsFiltered(service, chart, field);
  const bool rangeSupported =
    CCDeverir->chartsWorkspaceFormCheckMetricChartFieldSupportRange(service, chart, viewIndex, itemIndex);
  TCMReading<TCMChartsChartField> wrapper(field);
  item->SetCaption(fullName);
  // Long names end in an ellipsis within the chip's largest width.
  item->getLabel()->EllipsisPosition = epEndEllipsis;
  // The handle is stored as a bare pointer; CopyMetricChartField makes the reverse cast on the
  // pointer a drop hands over.
  item->FCMObject = reinterpret_cast<void*>(field);
  item->FCollectionItemDisplayName = wrapper.DisplayName();
  const QString alias = item->FCollectionItemDisplayName;
  // The empty second entry becomes a blank line under the name once the parts are joined. An empty
  // alias shows as "--".
  QStringList hint{fullName,
                   QString(),
                   SourceLine(wrapper.DatasetType(), wrapper.TableName()),
                   Translate(u"Field"_s) + u": "_s + wrapper.Name(),
                   Translate(u"Aggregate"_s) + u": "_s + AggregateText(wrapper.AggregateType()),
                   Translate(u"Alias"_s) + u": "_s + (alias.isEmpty() ? u"--"_s : alias)};
  // At most one message is added, again after a blank line. An invalid field's error takes
  // precedence, and the not-in-use message is asked for only when the field is valid.
  if (!valid)
    hint << QString() << invalidMessage;
  else if (const QString notInUse = wrapper.FieldNotInUseMessage(); !notInUse.isEmpty())
    hint << QString() << notInUse;
  item->setToolTip(hint.join(u"\r\n"_s));
  item->FLeftPadding = ScaleValue(item, 12);
  item->FRightPadding = ScaleValue(item, 8);
  item->FIsError = !valid;
  // The chip's pictures follow the theme: an invalid field's mark on the left, what is set on
  // the field on the right.
  if (!valid) {
    BindThemePicture(item->AddLeftImage(), u"CHARTMETRIC_BUBBLE_ERROR"_s);
    // The error mark takes up room at the left edge, so the padding before it shrinks from 12 to
    // 8, both scaled.
    item->FLeftPadding = ScaleValue(item, 8);
  }
  // The order of these tests is the order of the pictures from left to right: range, value
  // operation, filter, sort. A field that is filtered and sorted ascending, with neither of the
  // first two, gets the filter picture and then the ascending one.
  QStringList rightPictures;
  // Support for ranges is not enough: the field must also have range information, and that range
  // must be enabled.
  if (rangeSupported && wrapper.FieldRangeInfo() && wrapper.IsFieldRangeEnabled())
    rightPictures << u"CHARTS_RANGE"_s;
  // Operation 0 counts as none set and gets no picture.
  if (hasValueOperations && wrapper.ValueOperation() != TCMChartsValueOperation(0))
    rightPictures << u"CHARTS_VALUE_OPERATION"_s;
  if (filtered)
    rightPictures << u"CHARTS_FILTER"_s;
  if (sortRead && int(sortType) == 1)
    rightPictures << u"CHARTS_SORT_ASCENDING"_s;
  else if (sortRead && int(sortType) == 2)
    rightPictures << u"CHARTS_SORT_DESCENDING"_s;
  for (const QString& picture : std::as_const(rightPictures))
    BindThemePicture(item->AddRightImage(), picture);
  // Must follow the caption, the paddings and the pictures, because the placing depends on all of
  // them. A picture added after this line would need another call.
  item->PlaceContent();
  item->FIsUnused = !wrapper.IsFieldUsing();
}

// Walks the complete panel lists and not just the visible counts, because hidden panels stay in
// the lists for reuse and may still be bound from an earlier use.
void TCollectionFrameMetricHost::MetricFrameFreeCollectionItem(TDeverirCollectionItem* item)
{
  // Theme switches no longer reload the pictures of a chip that went.
  for (const auto* panels : {&item->LeftImagePanels(), &item->RightImagePanels()})
    for (TDeverirCollectionItemImagePanel* panel : *panels)
      BindThemePicture(panel->Image(), QString());
}

void TCollectionFrameMetricHost::MetricFrameInitCollectionPlaceholder(TDeverirCollectionPlaceholder* placeholder, int)
{
  placeholder->SetCaption(Translate(u"Drag fields here"_s));
}

bool TCollectionFrameMetricHost::MetricFrameShowCollectionPlaceholder(int, int itemDrawn, int itemSizeLimit)
{
  // A negative limit means the shelf takes any number of fields, so the placeholder stays. With a
  // limit of 1 it shows while no chip is drawn and goes once one is; with a limit of 0 it never
  // shows.
  return itemSizeLimit < 0 || itemDrawn < itemSizeLimit;
}

void TCollectionFrameMetricHost::MetricFrameSizeChanged(int newHeight)
{
  // The panel takes the new height first and the frame then reads it back from the panel, so the
  // two end up equal. The frame's width is left as it is.
  FForm->plSetting->setFixedHeight(newHeight);
  FMetricFrame->resize(FMetricFrame->width(), FForm->plSetting->height());
}

// --- Edits ------------------------------------------------------------------------------------

void TCollectionFrameMetricHost::MetricActionInThread(std::function<bool()> Action)
{
  // The worker and the queued step get the form pointer and its ID, never this host, which may be
  // gone by the time they run. The ID decides whether the pointer may still be used.
  TChartsChartDesignForm* form = FForm;
  const uint32_t tmpFormID = form->FormID();
  // Disabled before the thread starts, so no further edit begins in the gap. Each call here is
  // matched by one EnableControls in the queued step, unless the form has closed meanwhile.
  form->DisableControls();
  DeverirThreadCenter->StartThread([Action = std::move(Action), form, tmpFormID] {
    // Runs on the worker, so an action must not touch widgets. Its result is not used: the
    // controls come back whether the core accepted the edit or not.
    Action();
    // Enabling is queued and not done here because Qt widgets may be used only from the GUI
    // thread.
    DeverirThreadCenter->Queue([form, tmpFormID] {
      if (IsFormIDAlive(tmpFormID))
        form->EnableControls();
    });
  });
}

// Shared by the insert and replace drops, which differ only in the core call chosen by the flag.
// The dropped field is identified by its handle and not by a place, so it need not come from one
// of these shelves.
void TCollectionFrameMetricHost::CopyMetricChartField(void* tmpFieldPointer, int targetMetricIndex,
                                                      int targetFieldIndex, bool replace)
{
  FMetricFrame->ClearSelection();
  const TDeverirHandle service = Service();
  const TDeverirHandle chart = Chart();
  const auto field = reinterpret_cast<TDeverirHandle>(tmpFieldPointer);
  MetricActionInThread([service, chart, field, targetMetricIndex, targetFieldIndex, replace] {
    return replace ? CCDeverir->chartsWorkspaceFormCopyAndReplaceMetricChartField(service, chart, field,
                                                                                  targetMetricIndex, targetFieldIndex)
                   : CCDeverir->chartsWorkspaceFormCopyAndInsertMetricChartField(service, chart, field,
                                                                                 targetMetricIndex, targetFieldIndex);
  });
}

void TCollectionFrameMetricHost::CopyAndInsertMetricChartField(void* tmpFieldPointer, int targetMetricIndex,
                                                               int targetFieldIndex)
{
  CopyMetricChartField(tmpFieldPointer, targetMetricIndex, targetFieldIndex, false);
}

void TCollectionFrameMetricHost::CopyAndReplaceMetricChartField(void* tmpFieldPointer, int targetMetricIndex,
                                                                int targetFieldIndex)
{
  CopyMetricChartField(tmpFieldPointer, targetMetricIndex, targetFieldIndex, true);
}

void TCollectionFrameMetricHost::MoveMetricChartField(int sourceMetricIndex, int sourceFieldIndex,
                                                      int targetMetricIndex, int targetFieldIndex)
{
  // The chip's new place is selected first: a move to a later place of the same shelf lands one
  // place earlier, once the chip has left its old place.
  const bool laterInSameShelf = sourceMetricIndex == targetMetricIndex && sourceFieldIndex < targetFieldIndex;
  // Moving place 1 to place 4 of the same shelf selects place 3, while moving 4 to 1 selects 1.
  // Between two shelves the target index is used unchanged.
  FMetricFrame->SetSelection(targetMetricIndex, laterInSameShelf ? targetFieldIndex - 1 : targetFieldIndex);
  const TDeverirHandle service = Service();
  const TDeverirHandle chart = Chart();
  // The core receives the target index as dropped; the reduced index serves the selection only.
  MetricActionInThread([=] {
    return CCDeverir->chartsWorkspaceFormMoveMetricChartField(service, chart, sourceMetricIndex, sourceFieldIndex,
                                                              targetMetricIndex, targetFieldIndex);
  });
}

void TCollectionFrameMetricHost::SwapMetricChartField(int sourceMetricIndex, int sourceFieldIndex,
                                                      int targetMetricIndex, int targetFieldIndex)
{
  // No correction is needed as in a move: in a swap no place is vacated, so the source chip ends
  // up exactly at the target place.
  FMetricFrame->SetSelection(targetMetricIndex, targetFieldIndex);
  const TDeverirHandle service = Service();
  const TDeverirHandle chart = Chart();
  MetricActionInThread([=] {
    return CCDeverir->chartsWorkspaceFormSwapMetricChartField(service, chart, sourceMetricIndex, sourceFieldIndex,
                                                              targetMetricIndex, targetFieldIndex);
  });
}

void TCollectionFrameMetricHost::acDeleteExecute()
{
  const QList<TDeverirCollectionItem*> selected = FMetricFrame->ObtainSelectedCollectionItemList();
  if (selected.isEmpty())
    return;
  const TDeverirHandle service = Service();
  const TDeverirHandle chart = Chart();
  // A single chip is deleted by its place, which needs no lookup of the field's handle.
  if (selected.size() == 1) {
    int metricIndex = -1;
    int fieldIndex = -1;
    FMetricFrame->ObtainCollectionItemIndex(selected.first(), metricIndex, fieldIndex);
    FMetricFrame->ClearSelection();
    MetricActionInThread(
      [=] { return CCDeverir->chartsWorkspaceFormDeleteMetricChartField(service, chart, metricIndex, fieldIndex); });
    return;
  }
  // Several chips are deleted by handle, since places shift as fields go: after deleting place 1,
  // the field from place 3 would sit at place 2. All handles are collected before the one core
  // call is started.
  QList<TDeverirHandle> tmpFieldList;
  for (TDeverirCollectionItem* item : selected) {
    int metricIndex = -1;
    int fieldIndex = -1;
    FMetricFrame->ObtainCollectionItemIndex(item, metricIndex, fieldIndex);
    tmpFieldList.append(CCDeverir->chartsWorkspaceFormObtainMetricChartField(service, chart, metricIndex, fieldIndex));
  }
  FMetricFrame->ClearSelection();
  MetricActionInThread(
    [=] { return CCDeverir->chartsWorkspaceFormDeleteMetricChartFields(service, chart, tmpFieldList); });
}

// Gives the place of the selected chip. With none or several selected it answers false and leaves
// both indexes untouched, so callers must check the answer before using them.
bool TCollectionFrameMetricHost::SelectedPlace(int& metricIndex, int& fieldIndex) const
{
  const QList<TDeverirCollectionItem*> selected = FMetricFrame->ObtainSelectedCollectionItemList();
  if (selected.size() != 1)
    return false;
  FMetricFrame->ObtainCollectionItemIndex(selected.first(), metricIndex, fieldIndex);
  return true;
}

// The common path for commands on one chip. The place and the handles are read here, before the
// worker starts, and passed to Action by value. Action itself runs on the worker, so it should
// capture plain values only and leave the frame and the form alone.
void TCollectionFrameMetricHost::SelectedChipAction(
  std::function<bool(TDeverirHandle service, TDeverirHandle chart, int metric, int field)> Action)
{
  int metricIndex = -1;
  int fieldIndex = -1;
  if (!SelectedPlace(metricIndex, fieldIndex))
    return;
  const TDeverirHandle service = Service();
  const TDeverirHandle chart = Chart();
  MetricActionInThread([=, Action = std::move(Action)] { return Action(service, chart, metricIndex, fieldIndex); });
}

void TCollectionFrameMetricHost::acRenameExecute()
{
  int metricIndex = -1;
  int fieldIndex = -1;
  if (!SelectedPlace(metricIndex, fieldIndex))
    return;
  const TDeverirCollectionItem* item = FMetricFrame->ObtainSelectedCollectionItemList().first();
  // Offers the present alias or, without one, the caption. Confirming the caption unchanged sends
  // it to the core as the alias.
  QString alias = item->FCollectionItemDisplayName.isEmpty() ? item->Caption() : item->FCollectionItemDisplayName;
  if (WInputQuery(Translate(u"Set Alias"_s), QString(), alias) != 1)
    return;
  // The place is read anew after the input box closes, so the alias goes to the chip selected
  // then. The check at the top only decides whether to ask at all.
  SelectedChipAction([alias](TDeverirHandle service, TDeverirHandle chart, int metric, int field) {
    return CCDeverir->chartsWorkspaceFormRenameMetricChartField(service, chart, metric, field, alias);
  });
}

void TCollectionFrameMetricHost::OpenRangeDialog(bool isAddRange)
{
  int metricIndex = -1;
  int fieldIndex = -1;
  // Without a data source there is nothing to open the dialog on, so the command ends silently, as
  // it does without a single selected chip.
  const TDeverirHandle dataSource = FForm->ObtainDataSourceHandle();
  if (!dataSource || !SelectedPlace(metricIndex, fieldIndex))
    return;
  const QString fieldName = FMetricFrame->ObtainSelectedCollectionItemList().first()->Caption();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  {
    TChartsChartFieldRangeForm dialog(FForm);
    dialog.FChartsFormSessionInfoSaveLoadManager = &FForm->ChartsFormSessionInfoSaveLoadManager();
    dialog.PrepareShow(Service(), Chart(), dataSource, metricIndex, fieldIndex, fieldName, isAddRange);
    // The wait cursor covers building and preparing the dialog. It applies to the whole
    // application, so it must be taken back before exec, or it would stay on while the user works
    // in the dialog.
    QApplication::restoreOverrideCursor();
    dialog.exec();
  }
}

void TCollectionFrameMetricHost::acRemoveRangeExecute()
{
  SelectedChipAction([](TDeverirHandle service, TDeverirHandle chart, int metric, int field) {
    return CCDeverir->chartsWorkspaceFormRemoveMetricChartFieldRangeInfo(service, chart, metric, field);
  });
}

void TCollectionFrameMetricHost::acActAsGroupExecute()
{
  SelectedChipAction([](TDeverirHandle service, TDeverirHandle chart, int metric, int field) {
    return CCDeverir->chartsWorkspaceFormUpdateMetricChartFieldActAsGroup(service, chart, metric, field);
  });
}

void TCollectionFrameMetricHost::UpdateAggregate(int32_t aggregate)
{
  SelectedChipAction([aggregate](TDeverirHandle service, TDeverirHandle chart, int metric, int field) {
    return CCDeverir->chartsWorkspaceFormUpdateMetricChartFieldAggregateType(service, chart, metric, field,
                                                                             TCMChartsAggregateType(aggregate));
  });
}

void TCollectionFrameMetricHost::UpdateValueOperation(int32_t operation)
{
  SelectedChipAction([operation](TDeverirHandle service, TDeverirHandle chart, int metric, int field) {
    return CCDeverir->chartsWorkspaceFormUpdateMetricChartFieldValueOperation(service, chart, metric, field,
                                                                              TCMChartsValueOperation(operation));
  });
}

namespace {

// How the quick filter's popup edits a value of the field: numbers for a numeric aggregate
// whatever the field holds, else after the field's type.
TFilterPopupEditType QuickFilterEditType(TCMChartsFieldType fieldType, TCMChartsAggregateType aggregate)
{
  // The aggregate is tested before the field's type. By the codes in AggregateText, Sum and
  // Average are 2 and 3, and 6 to 27 run from Count to the last extract. A Count (6) over a field
  // of type 9 is therefore edited as a number, not a date, while First (4) and Last (5) fall
  // through to the type.
  const int code = int(aggregate);
  if (code == 2 || code == 3 || (code >= 6 && code <= 27))
    return fetNumber;
  const int type = int(fieldType);
  if ((type >= 1 && type <= 6) || type == 22)
    return fetNumber;
  if (type == 9)
    return fetDate;
  if (type == 10 || type == 11)
    return fetTime;
  if (type == 12 || type == 13)
    return fetDateTime;
  // Types not listed above are edited as text.
  return fetText;
}

} // namespace

// Asks for a value in a popup under the chip and then sets the filter on a worker. It does not use
// SelectedChipAction, because the place must be the one read before the popup opened and the
// running flag must be cleared at the end.
void TCollectionFrameMetricHost::QuickFilterMetricChartField(int32_t criteria)
{
  int metricIndex = -1;
  int fieldIndex = -1;
  // The flag stays set from before the popup until the edit has finished, so a second quick filter
  // cannot start in between.
  if (FQuickFilterRunning || !SelectedPlace(metricIndex, fieldIndex))
    return;
  const TDeverirCollectionItem* item = FMetricFrame->ObtainSelectedCollectionItemList().first();
  const QPoint anchor = item->mapToGlobal(item->rect().bottomLeft());
  const TDeverirHandle field =
    CCDeverir->chartsWorkspaceFormObtainMetricChartField(Service(), Chart(), metricIndex, fieldIndex);
  const QString fullName =
    CCDeverir->chartsWorkspaceFormObtainChartFieldFullDisplayName(Service(), FForm->ObtainDataSourceHandle(), field);
  TCMChartsChartField wrapper;
  wrapper.setCCHandle(field);
  TFilterPopupEditType editType = fetText;
  // The values offered are those of the data source's field the chip reads: a chip's own name
  // (a measure's "Amount" of the column "amount") names no column of the data source.
  QString sourceField;
  {
    // The read access is limited to this block, so it is released before the popup opens and is
    // not held while the user chooses.
    const TCMReadAccess access(wrapper);
    editType = QuickFilterEditType(wrapper.FieldType(), wrapper.AggregateType());
    sourceField = wrapper.FieldUUID();
  }
  FQuickFilterRunning = true;
  QString value;
  TFilterPopupEditValueContent content = fvcCustomized;
  bool confirmed = false;
  {
    TFilterValuePopupEditForm popup(FForm);
    // Offered as the data filter bar offers them: the field's values in the chart's data source,
    // then the workspace's parameters.
    TFilterBuilderHost& filterHost = FForm->DataFilterFrame()->FilterList()->Host();
    popup.ConnType = FForm->DisplayFilterFrame()->ConnType();
    popup.SampleValueFetch = filterHost.SampleValueFetcher(sourceField);
    popup.SampleValueCancel = filterHost.SampleValueCanceller();
    popup.EditType = editType;
    // Just the four criteria that can be turned into a list filter below allow several values.
    popup.AllowMultipleSelection = criteria == 1 || criteria == 2 || criteria == 7 || criteria == 9;
    // The answer is written to locals declared outside the popup's block, so it survives the
    // popup. If the popup closes without this event, confirmed stays false and nothing is changed.
    popup.ValueEditEvent = [&](const QString& text, TCMFilterValueType, TFilterPopupEditValueContent kind) {
      value = text;
      content = kind;
      confirmed = true;
      return true;
    };
    popup.PrepareShow(fullName, QString(), false, {}, fvtString);
    popup.PopupModal(anchor.x(), anchor.y());
  }
  if (!confirmed) {
    // No queued step follows a cancelled popup, so the flag has to be cleared here, or quick
    // filters would stay blocked.
    FQuickFilterRunning = false;
    return;
  }
  // Several values picked: equal and like become "in the list", the negations "not in it".
  if (content == fvcList)
    criteria = criteria == 1 || criteria == 7 ? 24 : criteria == 2 || criteria == 9 ? 25 : criteria;
  const TDeverirHandle service = Service();
  const TDeverirHandle chart = Chart();
  TChartsChartDesignForm* form = FForm;
  const uint32_t formID = form->FormID();
  form->DisableControls();
  // Unlike MetricActionInThread, this captures the host, for the sake of the flag. The queued step
  // must test the form's ID before it touches the host or the form.
  DeverirThreadCenter->StartThread([this, form, formID, service, chart, metricIndex, fieldIndex, criteria, value] {
    CCDeverir->chartsWorkspaceFormQuickFilterMetricChartField(service, chart, metricIndex, fieldIndex, criteria, value);
    DeverirThreadCenter->Queue([this, form, formID] {
      if (!IsFormIDAlive(formID))
        return;
      FQuickFilterRunning = false;
      form->EnableControls();
    });
  });
}

void TCollectionFrameMetricHost::QuickSortMetricChartField(bool ascending, int32_t category)
{
  SelectedChipAction([ascending, category](TDeverirHandle service, TDeverirHandle chart, int metric, int field) {
    CCDeverir->chartsWorkspaceFormQuickSortMetricChartField(service, chart, metric, field, ascending,
                                                            TCMChartsSortCategory(category));
    // Only satisfies the action's signature; MetricActionInThread does not look at the result.
    return true;
  });
}

void TCollectionFrameMetricHost::RemoveMetricChartFieldFilter()
{
  SelectedChipAction([](TDeverirHandle service, TDeverirHandle chart, int metric, int field) {
    CCDeverir->chartsWorkspaceFormRemoveMetricChartFieldFilter(service, chart, metric, field);
    return true;
  });
}

// Runs an edit on the whole chart, whatever is selected. The parameter is a plain function
// pointer, so only lambdas without captures fit, and an action cannot carry the host or a widget
// to the worker.
void TCollectionFrameMetricHost::WholeChartAction(void (*action)(TDeverirHandle service, TDeverirHandle chart))
{
  const TDeverirHandle service = Service();
  const TDeverirHandle chart = Chart();
  MetricActionInThread([service, chart, action] {
    action(service, chart);
    return true;
  });
}

void TCollectionFrameMetricHost::RemoveAllMetricChartFieldFilters()
{
  WholeChartAction([](TDeverirHandle service, TDeverirHandle chart) {
    CCDeverir->chartsWorkspaceFormRemoveAllMetricChartFieldFilters(service, chart);
  });
}

void TCollectionFrameMetricHost::RemoveAllMetricChartFieldSorts()
{
  WholeChartAction([](TDeverirHandle service, TDeverirHandle chart) {
    CCDeverir->chartsWorkspaceFormRemoveAllMetricChartFieldSorts(service, chart);
  });
}

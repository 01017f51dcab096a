/*
 * Edits which fields of a table a chart data source uses, how they are treated and how rows are
 * filtered, beside a preview of the result. PrepareShowLibCC binds the library's handles and
 * starts RunRefresh, whose worker updates the setting; a step queued to the main thread then shows
 * the preview and refills the field tree and the filter bar. Checking a field is written at once
 * and merely shows or hides its column, while a changed action, field list or filter asks for a
 * new reading. FThreadOpened marks a running worker and blocks closing; FPrepareShowEvent makes
 * the first worker wait for the dialog to appear.
 */
#include "datasource/ChartsDataStructureSettingForm.h"

#include "core/FormRoutines.h"
#include "datasource/FilterSortFrame.h"

#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "forms/InputBox.h"
#include "grid/DeverirGrid.h"
#include "icons/ImageCollections.h"
#include "theme/ThemePalette.h"
#include "model/CMChartsDataStructure.h"
#include "model/CMChartsJoin.h"
#include "model/DeverirRoutinesLibCC.h"
#include "widgets/ChartsObjectImages.h"
#include "widgets/ChartsParameterRoutines.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/FilterNestedListFrame.h"
#include "widgets/SearchBar2.h"
#include "widgets/SearchBar2Handlers.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>


using namespace Qt::StringLiterals;

namespace {

// The index addresses the field in the setting and is valid until the tree is filled again.
constexpr int FieldIndexRole = Qt::UserRole;
// The full dotted name, by which fields are found again, searched and matched to columns, since
// the item's text shows just the last part.
constexpr int FieldNameRole = Qt::UserRole + 1;
constexpr int OriginalTypeRole = Qt::UserRole + 2;
constexpr int ActionRole = Qt::UserRole + 3;
constexpr int DescriptionRole = Qt::UserRole + 4;


// A type without an image, or an absent collection, gives an empty icon.
QIcon FieldTypeIcon(int chartsFieldType)
{
  const int index = ObtainChartsFieldTypeImageIndex(chartsFieldType);
  return ImageCollection16x16 && index >= 0 ? ImageCollection16x16->Icon(index, IsDarkTheme()) : QIcon();
}

// CreateMenu reads this table by entry number, so its order must follow the menu's enumeration.
// The captions are the untranslated keys.
const char* const MenuCaptions[] = {"Add Field",
                                    "Delete Field",
                                    "Default",
                                    "Unwind Array",
                                    "Convert Array to Size",
                                    "Convert Array to Index",
                                    "Obtain First Element in Array",
                                    "Obtain Last Element in Array",
                                    "Select All",
                                    "Unselect All",
                                    "Collapse All",
                                    "Expand All",
                                    "Refresh"};

// The filter's host: a field's sample values are the table's own values of it, read by the core
// library on the value editor's worker, followed by the identifiers of the workspace's parameters.
class TStructureFilterHost final : public TFilterBuilderHost {
public:
  TStructureFilterHost(TDeverirHandle service, TDeverirHandle source, TDeverirHandle setting)
      : FService(service), FSource(source), FSetting(setting)
  {
  }

  std::function<QStringList()> SampleValueFetcher(const QString& fieldName) override
  {
    // The handles are captured by value instead of this object, because the function runs on
    // another thread and may be called after the host has been replaced.
    return [service = FService, source = FSource, setting = FSetting, fieldName] {
      QStringList values =
        CCDeverir->chartsWorkspaceFormObtainDataStructureSettingTableOriginalFieldValues(service, source, setting,
                                                                                          fieldName);
      // Adds to the list already filled, so the parameters come after the table's values.
      ObtainParameterIdentifierList(service, values, true, false);
      return values;
    };
  }

  QString ObtainHint(const QString& text, bool inValueList) override
  {
    return CCDeverir->chartsWorkspaceFormObtainFilterHint(FService, FSource, text, inValueList);
  }

private:
  // Borrowed handles: this class does not release them.
  const TDeverirHandle FService;
  const TDeverirHandle FSource;
  const TDeverirHandle FSetting;
};

} // namespace

TChartsDataStructureSettingForm::TChartsDataStructureSettingForm(QWidget* owner) : TWindowBaseForm(owner)
{
  setObjectName(u"ChartsDataStructureSettingForm"_s);
  SetFitsScreenOnShow(true);
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  resize(GetScaledValue(1080), GetScaledValue(720));
  auto* layout = NewColumnLayout(this);
  FVerticalSplitter = new QSplitter(Qt::Vertical, this);
  QSplitter* vertical = FVerticalSplitter;
  vertical->setHandleWidth(3);
  layout->addWidget(vertical, 1);

  FTopPanel = NewNamedPanel(vertical, u"plTop"_s);
  auto* topLayout = new QVBoxLayout(FTopPanel);
  topLayout->setContentsMargins(0, 0, 0, 0);
  // The filter-and-sort bar as a collapsible filter bar: no sorts, no records limit.
  FFilterSortBar = new TFilterSortFrame(FTopPanel);
  // The bar's options are set ahead of SetupControls and Collapse, so that its controls are set up
  // with them already in place.
  FFilterSortBar->SupportSort = false;
  FFilterSortBar->SupportRecords = false;
  FFilterSortBar->CanCollapse = true;
  FFilterSortBar->SetParentFormID(FormID());
  FFilterSortBar->SetCustomApplyCaption(Translate(u"Apply"_s));
  FFilterBar = FFilterSortBar->FilterNestedListFrame();
  FFilterBar->SetFilterMode(fmChartsDataFilter);
  FFilterSortBar->SetupControls();
  FFilterSortBar->Collapse();
  topLayout->addWidget(FFilterSortBar);
  connect(FFilterSortBar, &TFilterSortFrame::FrameStatusChanged, this, [this] { UpdateFilterStatus(); });
  // The bar's Apply writes the filter into the setting's list; the preview is read again with it.
  connect(FFilterBar, &TBuilderFrame::Applied, this, [this](bool) { UpdateDataStructureSetting(); });
  connect(FFilterSortBar, &TFilterSortFrame::CollapseToggled, this, [this] { FollowFilterBarFolding(); });
  // The top pane stays hidden until PrepareShowCompleted, when the first reading has delivered the
  // fields a filter can name.
  FTopPanel->hide();

  auto* horizontal = new QSplitter(Qt::Horizontal, vertical);
  horizontal->setHandleWidth(3);
  FLeftPanel = NewNamedPanel(horizontal, u"plLeft"_s);
  auto* leftLayout = new QVBoxLayout(FLeftPanel);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  FSearch = new QLineEdit(FLeftPanel);
  FSearch->setObjectName(u"edSearch"_s);
  FSearch->setPlaceholderText(Translate(u"Search"_s));
  FSearch->setClearButtonEnabled(true);
  connect(FSearch, &QLineEdit::textChanged, this, [this] { ApplyTreeFilter(); });
  leftLayout->addWidget(FSearch);
  FTree = new QTreeWidget(FLeftPanel);
  FTree->setObjectName(u"vtFields"_s);
  FTree->setHeaderHidden(true);
  FTree->setIndentation(GetScaledValue(18));
  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  leftLayout->addWidget(FTree);
  // Qt emits itemChanged for a change of text, icon or data as well as for a check mark, which is
  // why FieldChecked is held off while the tree is being filled.
  connect(FTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { FieldChecked(item); });
  connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { GoToFieldColumn(item); });
  connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PrepareFieldMenu();
    FMenu->popup(FTree->viewport()->mapToGlobal(at));
  });

  FFrame = new TDataEditFrame(horizontal);
  FFrame->setObjectName(u"PreviewFrame"_s);
  FFrame->SetParentFormID(FormID());
  FFrame->Navigator()->hide();
  if (FFrame->SearchBar2Handler())
    FFrame->SearchBar2Handler()->SetAllowReplace(false);
  horizontal->addWidget(FFrame);
  // The preview takes the width the dialog gains; the field list keeps its own.
  horizontal->setStretchFactor(1, 1);
  horizontal->setSizes({GetScaledValue(240), GetScaledValue(840)});
  vertical->setStretchFactor(1, 1);
  // The height the filter pane gets at its first unfolding, until a height set by the user
  // replaces it.
  FUnfoldedTopHeight = GetScaledValue(160);
  vertical->setSizes({FUnfoldedTopHeight, GetScaledValue(520)});
  // The bar starts collapsed, so the pane is cut down to its title right away.
  FollowFilterBarFolding();

  auto* bottom = NewNamedPanel(this, u"plBottom"_s);
  bottom->setFixedHeight(GetScaledValue(41));
  auto* buttons = new QHBoxLayout(bottom);
  buttons->addStretch(1);
  FOK = new QPushButton(Translate(u"OK"_s), bottom);
  FOK->setObjectName(u"btOK"_s);
  FOK->setDefault(true);
  FCancel = new QPushButton(Translate(u"Cancel"_s), bottom);
  FCancel->setObjectName(u"btCancel"_s);
  buttons->addWidget(FOK);
  buttons->addWidget(FCancel);
  layout->addWidget(bottom);
  connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  CreateMenu();
}

// A first worker still waiting for the showing goes on, and its steps find the dialog gone.
TChartsDataStructureSettingForm::~TChartsDataStructureSettingForm() { FPrepareShowEvent->SetEvent(); }

void TChartsDataStructureSettingForm::CreateMenu()
{
  FMenu = new QMenu(this);
  FMenu->setObjectName(u"PopupMenu1"_s);
  for (int entry = 0; entry < meCount; ++entry) {
    // A separator goes in front of each group. PrepareFieldMenu relies on the one before meDefault
    // standing directly ahead of it.
    if (entry == meDefault || entry == meSelectAll || entry == meCollapseAll || entry == meRefresh)
      FMenu->addSeparator();
    FActions[entry] = FMenu->addAction(Translate(QString::fromLatin1(MenuCaptions[entry])));
    FActions[entry]->setCheckable(entry >= meDefault && entry <= meLastElement);
  }
  connect(FActions[meAddField], &QAction::triggered, this, [this] { AddField(); });
  connect(FActions[meRemoveField], &QAction::triggered, this, [this] { RemoveField(); });
  // The action type is the entry's distance from meDefault: that entry gives 0, the next one 1.
  // The entries and the action types must therefore keep the same order; PrepareFieldMenu counts
  // back the same way.
  for (int entry = meDefault; entry <= meLastElement; ++entry)
    connect(FActions[entry], &QAction::triggered, this, [this, entry] {
      SetFieldAction(TCMChartsDataStructureFieldActionType(entry - meDefault));
    });
  connect(FActions[meSelectAll], &QAction::triggered, this, [this] { SetAllFieldsChecked(true); });
  connect(FActions[meUnselectAll], &QAction::triggered, this, [this] { SetAllFieldsChecked(false); });
  connect(FActions[meCollapseAll], &QAction::triggered, FTree, &QTreeWidget::collapseAll);
  connect(FActions[meExpandAll], &QAction::triggered, FTree, &QTreeWidget::expandAll);
  connect(FActions[meRefresh], &QAction::triggered, this, [this] { UpdateDataStructureSetting(); });
}

// Binds the dialog to one setting and starts the first reading. It is called before the dialog is
// shown, since the worker started here waits for showEvent.
void TChartsDataStructureSettingForm::PrepareShowLibCC(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource,
                                                       TDeverirHandle setting,
                                                       TCMChartsDataSourceDatasetType datasetType)
{
  FWorkspaceDesignFormHandle = workspaceDesignForm;
  FDataSourceHandle = dataSource;
  FCMDataStructureSetting = std::make_unique<TCMChartsDataStructureSetting>();
  FCMDataStructureSetting->setCCHandle(setting);
  {
    // The access ends with this block, before the holder is opened for reading in turn.
    const TCMReadAccess access(*FCMDataStructureSetting);
    FHolderHandle = FCMDataStructureSetting->Holder();
  }
  TCMChartsDataSourceJoinTreeNode holder;
  holder.setCCHandle(FHolderHandle);
  // A setting without a holder leaves the connection kind as it was, and the title then has no
  // catalog or schema.
  if (FHolderHandle) {
    const TCMReadAccess access(holder);
    FCCConnType = holder.ServerConnType();
  }
  FDatasetType = datasetType;
  FFilterSortBar->SetConnType(FCCConnType);
  // MongoDB documents may have fields the list does not know, so there a name can be typed in.
  FFilterSortBar->SetAllowCustomFieldName(FCCConnType == ccMONGODB);
  FFilterBuilderHost = std::make_unique<TStructureFilterHost>(workspaceDesignForm, dataSource, setting);
  // The bar gets a plain pointer; the form owns the host and must keep it for as long as the bar
  // uses it.
  FFilterBar->SetHost(FFilterBuilderHost.get());
  SetupParameterValueFilter(*FFilterBar, workspaceDesignForm, FHintPopoverManager);
  // Has to come before RunRefresh. With the event still set from an earlier showing, the worker
  // would not wait for this one.
  FPrepareShowEvent->ResetEvent();
  FTopPanel->hide();
  BuildTitleCaption();
  SetControlsEnabled(false);
  RunRefresh(true);
}

// Table "orders" in catalog "shop" with no schema or server and the type "Table" gives "orders
// @shop - Table". With one of catalog and schema missing, joining the two yields the other without
// a dot.
QString TChartsDataStructureSettingForm::TitleOf(const QString& table, const QString& catalog, const QString& schema,
                                                 const QString& server, const QString& typeName)
{
  QString location;
  if (!catalog.isEmpty() && !schema.isEmpty())
    location = u" @"_s + catalog + u'.' + schema;
  else if (!catalog.isEmpty() || !schema.isEmpty())
    location = u" @"_s + catalog + schema;
  if (!server.isEmpty())
    location += u" ("_s + server + u')';
  return table + location + u" - "_s + typeName;
}

// Cuts at the last dot: "address.geo.lat" becomes "address.geo" and "lat". A name without a dot
// has an empty parent and is its own display name.
std::pair<QString, QString> TChartsDataStructureSettingForm::SplitFieldName(const QString& fieldName)
{
  const qsizetype dot = fieldName.lastIndexOf(u'.');
  return dot < 0 ? std::pair{QString(), fieldName} : std::pair{fieldName.left(dot), fieldName.mid(dot + 1)};
}

// Runs when the dialog is bound and again after the first reading, so the title follows what the
// library filled in meanwhile.
void TChartsDataStructureSettingForm::BuildTitleCaption()
{
  if (!FCMDataStructureSetting)
    return;
  QString table;
  {
    const TCMReadAccess access(*FCMDataStructureSetting);
    table = FCMDataStructureSetting->TableName();
  }
  QString catalog;
  QString schema;
  if (FHolderHandle) {
    TCMReading<TCMChartsDataSourceJoinTreeNode> holder(FHolderHandle);
    catalog = holder.CatalogName();
    schema = holder.SchemaName();
  }
  // Other dataset types leave the type name as it stands.
  if (FDatasetType == ChartsDataSourceDatasetTypeTable)
    FFormTypeName = Translate(FCCConnType == ccMONGODB ? u"Collection"_s : u"Table"_s);
  else if (FDatasetType == ChartsDataSourceDatasetTypeView)
    FFormTypeName = Translate(u"View"_s);
  // The join tree's nodes name no server of their own.
  FTitleCap = TitleOf(table, catalog, schema, QString(), FFormTypeName);
  RefreshCaption();
}

void TChartsDataStructureSettingForm::RunRefresh(bool first)
{
  // Everything the worker needs is copied here on the main thread. The event is a shared pointer,
  // so it lives on when the dialog is destroyed during the wait.
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle source = FDataSourceHandle;
  const TDeverirHandle setting = FCMDataStructureSetting ? FCMDataStructureSetting->CCHandle() : 0;
  const std::shared_ptr<TDeverirEvent> shown = FPrepareShowEvent;
  SetControlsEnabled(false);
  FStatusCap = Translate(u"Loading"_s) + u" -- "_s;
  // Set before the thread starts, so there is no moment in which the dialog could be closed with a
  // worker under way.
  FThreadOpened = true;
  RefreshCaption();
  const bool mongo = FCCConnType == ccMONGODB;
  DeverirThreadCenter->StartThread([this, formID, service, source, setting, shown, first, mongo] {
    // Bounded: a dialog that is never shown lets the worker go on at the latest after a minute
    // (its steps find the dialog gone), and one that goes away releases it at once.
    constexpr int32_t ShowWaitBound = 60000;
    if (first)
      shown->WaitFor(ShowWaitBound);
    // The library updates the setting first; the queued step below then picks up the resulting
    // preview dataset and fields.
    CCDeverir->chartsWorkspaceFormUpdateDataStructureSetting(service, source, setting);
    // A collection's values are read as a type of their own, and a field is tested for a type.
    if (first)
      ObtainFilterChoiceListsForThread(
        formID, mongo ? TFilterChoiceLists::DynamicDatesAndTypes : TFilterChoiceLists::DynamicDates,
        [this] { return QList<TFilterNestedListFrame*>{FFilterBar}; });
    // Widgets may be touched on the main thread only. The form's number was copied beforehand and
    // is tested before the dialog is used, which may have been destroyed by then.
    DeverirThreadCenter->Queue([this, formID, first] {
      if (!IsFormIDAlive(formID))
        return;
      // The dataset comes before the tree and the column visibility, because showing and hiding
      // applies to the columns of the dataset in the frame.
      ShowSettingPreview();
      FThreadOpened = false;
      FStatusCap.clear();
      // Comes before the filter's status is worked out, since UpdateFilterStatus takes a disabled
      // left panel to mean that a reading is still running.
      SetControlsEnabled(true);
      if (first) {
        BuildTitleCaption();
        PrepareShowCompleted();
      } else {
        SetupFilterBar();
        FillFieldTree();
        ApplyColumnVisibility();
        RefreshCaption();
      }
      // Emitted last, when a receiver finds the preview, the tree and the filter bar all renewed.
      emit Refreshed();
    });
  });
}

// Finishes the first reading. The pane is shown before its height is fitted, and the status
// follows the filter that SetupFilterBar loads.
void TChartsDataStructureSettingForm::PrepareShowCompleted()
{
  FTopPanel->show();
  FollowFilterBarFolding();
  SetupFilterBar();
  UpdateFilterStatus();
  FillFieldTree();
  ApplyColumnVisibility();
  // Must follow ApplyColumnVisibility, which would bring a checked ROWID field's column back.
  HideRowIdColumns();
}

void TChartsDataStructureSettingForm::SetControlsEnabled(bool enabled)
{
  for (QWidget* control : std::initializer_list<QWidget*>{FLeftPanel, FFrame, FFilterBar, FCancel})
    control->setEnabled(enabled);
  // OK also waits for the filter: edits not yet applied are missing from the setting, and
  // accepting then would lose them.
  FOK->setEnabled(enabled && !FFilterSortBar->PendingChanges());
}

void TChartsDataStructureSettingForm::ShowSettingPreview()
{
  TDeverirHandle dataset = 0;
  {
    const TCMReadAccess access(*FCMDataStructureSetting);
    dataset = FCMDataStructureSetting->PreviewDataset();
  }
  // Without a preview the frame is emptied, so that rows of an earlier reading do not stand beside
  // the new fields.
  if (!dataset) {
    FFrame->SetCCDataset(nullptr);
    return;
  }
  auto shown = std::make_unique<TCCDataset>(*CCDeverir);
  shown->SetCCHandle(dataset);
  shown->SetReadOnly(true);
  shown->Open();
  FFrame->SetCCDataset(std::move(shown));
}

// Rebuilds the tree from the setting in one pass. A field goes under the item of its parent path
// if that one came earlier in the list, and to the top level otherwise: "address.city" lands under
// "address" as "city".
void TChartsDataStructureSettingForm::FillFieldTree()
{
  // The selection is remembered by name, because the items are about to be deleted and an added or
  // removed field can shift the indexes.
  const QTreeWidgetItem* current = FTree->currentItem();
  const QString selected = current ? current->data(0, FieldNameRole).toString() : QString();
  FFillingTree = true;
  FTree->clear();
  QHash<QString, QTreeWidgetItem*> byName;
  QTreeWidgetItem* toSelect = nullptr;
  {
    const TCMReadAccess access(*FCMDataStructureSetting);
    const uint32_t count = FCMDataStructureSetting->FieldsCount();
    for (uint32_t i = 0; i < count; ++i) {
      TCMReading<TCMChartsDataStructureField> field(FCMDataStructureSetting->GetField(i));
      const QString name = field.FieldName();
      const auto [parentPath, displayName] = SplitFieldName(name);
      TCMChartsDataStructureFieldActionSetting action;
      action.setCCHandle(field.FieldActionSetting());
      // A field without an action setting counts as having no action.
      int32_t actionType = ChartsDataStructureFieldActionTypeNone;
      if (action.CCHandle()) {
        const TCMReadAccess actionAccess(action);
        actionType = action.ActionType();
      }
      // An unknown path, like the empty one of a top-level field, looks up as null.
      QTreeWidgetItem* parent = byName.value(parentPath);
      auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(FTree);
      const QString description = field.Description();
      item->setText(0, description.isEmpty() ? displayName : displayName + u' ' + description);
      item->setToolTip(0, name);
      item->setData(0, FieldIndexRole, int(i));
      item->setData(0, FieldNameRole, name);
      item->setData(0, OriginalTypeRole, int(field.OriginalFieldValueType()));
      item->setData(0, ActionRole, actionType);
      item->setData(0, DescriptionRole, description);
      item->setIcon(0, FieldTypeIcon(field.ChartsFieldType()));
      // With the automatic third state a parent shows what its children add up to: checked,
      // unchecked, or partly checked when they differ. Checking the parent passes the state down
      // to them.
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
      item->setCheckState(0, field.Enabled() ? Qt::Checked : Qt::Unchecked);
      item->setExpanded(true);
      if (name == selected)
        toSelect = item;
      byName.insert(name, item);
    }
  }
  // Lowered once all check marks are set; from here on a change of an item is the user's and is
  // written to the setting.
  FFillingTree = false;
  // The new items start out visible, so a search text still standing in the field has to be
  // applied again.
  ApplyTreeFilter();
  if (toSelect) {
    FTree->setCurrentItem(toSelect);
    FTree->scrollToItem(toSelect);
  }
}

// Walks the whole tree, nested fields included, and gives null when no item has that exact name.
QTreeWidgetItem* TChartsDataStructureSettingForm::FieldItem(const QString& fieldName) const
{
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if ((*it)->data(0, FieldNameRole).toString() == fieldName)
      return *it;
  return nullptr;
}

void TChartsDataStructureSettingForm::ApplyTreeFilter()
{
  // The first pass hides by full name, the second brings back the ancestors of what is left.
  // Searching "city" hides "address" at first, then shows it again for "address.city"; searching
  // "address" keeps both, as the child's name contains it. An empty text hides nothing.
  const QString text = FSearch->text();
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    (*it)->setHidden(!text.isEmpty() && !(*it)->data(0, FieldNameRole).toString().contains(text, Qt::CaseInsensitive));
  // A parent of a match stays visible so that the match can be seen.
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    if (!(*it)->isHidden())
      for (QTreeWidgetItem* parent = (*it)->parent(); parent; parent = parent->parent())
        parent->setHidden(false);
}

void TChartsDataStructureSettingForm::FieldChecked(QTreeWidgetItem* item)
{
  if (FFillingTree || !item)
    return;
  // A partly checked parent counts as enabled, because some of its children still are.
  const bool enabled = item->checkState(0) != Qt::Unchecked;
  const QString name = item->data(0, FieldNameRole).toString();
  {
    const TCMReadAccess access(*FCMDataStructureSetting);
    // The stored index is good only while the tree matches the setting's field list, so a change
    // to that list must be followed by a new filling.
    TCMWriting<TCMChartsDataStructureField> field(FCMDataStructureSetting->GetField(item->data(0, FieldIndexRole).toInt()));
    field.SetEnabled(enabled);
  }
  // The preview already holds the column, so toggling it needs no new reading.
  FFrame->ShowHideColumn(name, enabled);
}

// Setting the top level is enough: the automatic third state hands the mark down, and the items
// that change report to FieldChecked, which writes them.
void TChartsDataStructureSettingForm::SetAllFieldsChecked(bool checked)
{
  for (int i = 0; i < FTree->topLevelItemCount(); ++i)
    FTree->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TChartsDataStructureSettingForm::PrepareFieldMenu()
{
  const QTreeWidgetItem* item = FTree->currentItem();
  FActions[meRemoveField]->setEnabled(item != nullptr);
  const bool array = item && item->data(0, OriginalTypeRole).toInt() == DatasetValueTypeArray;
  // Without an item the value is -1, which equals no entry's distance from meDefault, so nothing
  // is checked.
  const int action = item ? item->data(0, ActionRole).toInt() : -1;
  // The array entries show just for a field whose original type is an array. The original type is
  // used because an action can change the type the field ends up with.
  for (int entry = meDefault; entry <= meLastElement; ++entry) {
    FActions[entry]->setVisible(array);
    FActions[entry]->setChecked(entry - meDefault == action);
  }
  // The separator before the array entries follows them.
  const QList<QAction*> actions = FMenu->actions();
  // Without this, two separators would stand together once the entries between them are hidden.
  actions[actions.indexOf(FActions[meDefault]) - 1]->setVisible(array);
}

void TChartsDataStructureSettingForm::SetFieldAction(TCMChartsDataStructureFieldActionType action)
{
  const QTreeWidgetItem* item = FTree->currentItem();
  if (!item)
    return;
  {
    const TCMReadAccess access(*FCMDataStructureSetting);
    TCMWriting<TCMChartsDataStructureField> field(FCMDataStructureSetting->GetField(item->data(0, FieldIndexRole).toInt()));
    TCMWriting<TCMChartsDataStructureFieldActionSetting> setting(field.FieldActionSetting());
    setting.SetActionType(action);
  }
  // The action changes the values themselves, so the rows have to be read again, unlike after a
  // check mark.
  UpdateDataStructureSetting();
}

void TChartsDataStructureSettingForm::AddField()
{
  // Declared outside the loop, so that a name the library refused is still there when the box
  // opens again. The loop ends when a name is accepted or the box is cancelled.
  QString name;
  for (;;) {
    if (WInputBox(Translate(u"Field Name"_s), Translate(u"Field Name"_s), Translate(u"Add"_s), QChar(), name) !=
        QDialog::Accepted)
      return;
    if (CCDeverir->chartsWorkspaceFormAddFieldToDataStructureSetting(FWorkspaceDesignFormHandle, FDataSourceHandle,
                                                                     FCMDataStructureSetting->CCHandle(), name))
      break;
  }
  UpdateDataStructureSetting();
}

void TChartsDataStructureSettingForm::RemoveField()
{
  const QTreeWidgetItem* item = FTree->currentItem();
  // A new reading is asked for only if the library did remove the field; a refusal leaves the
  // dialog unchanged.
  if (item && CCDeverir->chartsWorkspaceFormRemoveFieldInDataStructureSetting(
                FWorkspaceDesignFormHandle, FDataSourceHandle, FCMDataStructureSetting->CCHandle(),
                item->data(0, FieldNameRole).toString()))
    UpdateDataStructureSetting();
}

// Carries the tree's check marks over to the grid, which knows nothing of them after a new
// dataset. Partly checked parents count as shown, as in FieldChecked.
void TChartsDataStructureSettingForm::ApplyColumnVisibility()
{
  FFrame->SizeAllColumnsToFit(true);
  for (QTreeWidgetItemIterator it(FTree); *it; ++it)
    FFrame->ShowHideColumn((*it)->data(0, FieldNameRole).toString(), (*it)->checkState(0) != Qt::Unchecked);
  FFrame->NGrid()->viewport()->update();
}

void TChartsDataStructureSettingForm::HideRowIdColumns()
{
  // The row identifier is looked for on Oracle and SQLite alone; elsewhere a column of that name
  // is ordinary data.
  if (FCCConnType != ccORA && FCCConnType != ccSQLITE)
    return;
  if (const TCCDataset* dataset = FFrame->CCDatasetForDisplay())
    for (const TFieldInfo& field : dataset->FieldInfos())
      if (field.FieldName.toUpper() == u"ROWID"_s)
        FFrame->ShowHideColumn(field.FieldName, false);
}

void TChartsDataStructureSettingForm::SetupFilterBar()
{
  TFilterChoices fields;
  TDeverirHandle filters = 0;
  {
    const TCMReadAccess access(*FCMDataStructureSetting);
    // The filter offers the table's original names, not the setting's field list, since that list
    // may hold added fields.
    const uint32_t count = FCMDataStructureSetting->TableOriginalFieldNamesCount();
    for (uint32_t i = 0; i < count; ++i)
      fields.append({FCMDataStructureSetting->GetTableOriginalFieldName(i), 0});
    filters = FCMDataStructureSetting->Filters();
  }
  // The list handle and the fields are handed over first, so that PrepareShow finds both in place.
  FFilterSortBar->FilterHandle = filters;
  FFilterSortBar->SetFieldList(fields, FCCConnType != ccMONGODB);
  FFilterSortBar->PrepareShow();
}

// Edits not yet applied take precedence over an applied filter in the icon, and they also block
// OK. The left panel's state stands in for "no reading under way", as SetControlsEnabled disables
// it for that time.
void TChartsDataStructureSettingForm::UpdateFilterStatus()
{
  const bool pending = FFilterSortBar->PendingChanges();
  FFilterSortBar->SetFilterIconImageName(pending                       ? u"TABLE_FILTER_EDITED"_s
                                         : FFilterSortBar->IsFiltered() ? u"TABLE_FILTER_APPLIED"_s
                                                                        : u"TABLE_FILTER"_s);
  FOK->setEnabled(FLeftPanel->isEnabled() && !pending);
}

// In a QSplitter handle 0 stands before the first pane and is hidden; handle 1 lies between the
// top pane and the one below.
QWidget* TChartsDataStructureSettingForm::FilterSplitterHandle() const { return FVerticalSplitter->handle(1); }

// Folded, the top pane is the bar's title and the splitter below it stays put; unfolded, the pane
// takes back the height it had and the splitter moves again.
void TChartsDataStructureSettingForm::FollowFilterBarFolding()
{
  const bool folded = FFilterSortBar->IsCollapsed();
  FilterSplitterHandle()->setEnabled(!folded);
  const int title = FFilterSortBar->FilterNestedListFrame()->ObtainPanelTopHeight();
  // The height is kept only while it exceeds the title. Otherwise a second call in the folded
  // state would replace it with the title's height, and unfolding would open nothing. This has to
  // precede the new maximum height, which shrinks the pane.
  if (folded && FTopPanel->height() > title)
    FUnfoldedTopHeight = FTopPanel->height();
  // Equal minimum and maximum pin the folded pane to its title; unfolded, it can be dragged down
  // to the scaled 60.
  FTopPanel->setMinimumHeight(folded ? title : GetScaledValue(60));
  FTopPanel->setMaximumHeight(folded ? title : QWIDGETSIZE_MAX);
  const int top = folded ? title : FUnfoldedTopHeight;
  const QList<int> sizes = FVerticalSplitter->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  // With a total of 680 and a title of 30, folding gives 30 and 650; unfolding to a remembered 160
  // gives 160 and 520. Before the splitter has been laid out the total may be too small, and the
  // sizes are then left alone.
  if (total > top)
    FVerticalSplitter->setSizes({top, total - top});
}

void TChartsDataStructureSettingForm::GoToFieldColumn(QTreeWidgetItem* item)
{
  const TCCDataset* dataset = item ? FFrame->CCDatasetForDisplay() : nullptr;
  if (!dataset)
    return;
  const QString name = item->data(0, FieldNameRole).toString();
  // A column may carry the field's name alone or the name, a blank and the description, so both
  // forms are tried. If neither is found the grid does not move.
  const QString described = name + u' ' + item->data(0, DescriptionRole).toString();
  for (const TFieldInfo& field : dataset->FieldInfos())
    if (field.FieldName == name || field.FieldName == described) {
      FFrame->GoToColumn(field.FieldName);
      return;
    }
}

void TChartsDataStructureSettingForm::showEvent(QShowEvent* event)
{
  TWindowBaseForm::showEvent(event);
  // Releases the first worker, which has been waiting since PrepareShowLibCC.
  FPrepareShowEvent->SetEvent();
  if (FFrame->NGrid()->focusPolicy() != Qt::NoFocus)
    FFrame->NGrid()->setFocus();
}

void TChartsDataStructureSettingForm::closeEvent(QCloseEvent* event)
{
  // The flag falls in the worker's queued step on the main thread, after which a close is accepted
  // again.
  if (FThreadOpened) {
    event->ignore();
    return;
  }
  TWindowBaseForm::closeEvent(event);
}

void TChartsDataStructureSettingForm::keyPressEvent(QKeyEvent* event)
{
  const Qt::KeyboardModifiers mods = event->modifiers();
  // The key is taken even when the frame has no search handler, so it does not travel on to the
  // base class.
  if (event->key() == Qt::Key_F && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    if (FFrame->SearchBar2Handler())
      FFrame->SearchBar2Handler()->ShowFind();
    return;
  }
  if (event->key() == Qt::Key_F3) {
    if (FFrame->SearchBar2Handler())
      FFrame->SearchBar2Handler()->SearchNext();
    return;
  }
  // Escape and Return close only while no worker runs.
  if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return) && FThreadOpened)
    return;
  // QDialog's handling behind this call turns Escape into reject and Return into a click on the
  // default button.
  TWindowBaseForm::keyPressEvent(event);
}

void TChartsDataStructureSettingForm::ApplyTheme()
{
  TWindowBaseForm::ApplyTheme();
  // The designers' pane colour: #282828 in the dark theme.
  for (QWidget* panel : {FLeftPanel, FTopPanel}) {
    // A plain widget does not paint its own background, so without this the bound colour would not
    // be seen.
    panel->setAutoFillBackground(true);
    BindThemeColor(panel, QPalette::Window, TThemeColor::DesignerPane);
  }
  FFilterBar->ApplyTheme();
}

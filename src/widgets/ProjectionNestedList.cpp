#include "widgets/ProjectionNestedList.h"

#include "engine/CCDeverir.h"
#include "model/CMProjections.h"
#include "theme/ThemePalette.h"
#include "widgets/NestedListFieldMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

// ---- Items ----

void TProjectionNestedListDataNode::LoadFromProjectionItem(const STProjectionItem& item)
{
  Enable = item.Enable;
  FieldName = item.FieldName;
  IsCustom = item.IsCustom;
}

QList<STProjectionItem> ReadProjectionItems(TDeverirHandle projectionsHandle)
{
  QList<STProjectionItem> items;
  if (!projectionsHandle)
    return items;
  TCMProjections projections;
  projections.setCCHandle(projectionsHandle);
  const TCMReadAccess access(projections);
  const uint32_t count = projections.ProjectionsCount();
  for (uint32_t i = 0; i < count; ++i) {
    TCMProjection projection;
    projection.setCCHandle(projections.GetProjection(int32_t(i)));
    const TCMReadAccess itemAccess(projection);
    items.append({projection.readBool(TCMProjection::pnEnable, -1),
                  projection.readString(TCMProjection::pnFieldName, -1),
                  projection.readBool(TCMProjection::pnIsCustom, -1)});
  }
  return items;
}

void WriteProjectionItems(TDeverirHandle projectionsHandle, const QList<STProjectionItem>& items)
{
  TCMProjections projections;
  projections.setCCHandle(projectionsHandle);
  const TCMReadWriteAccess access(projections);
  projections.removeAllProjection();
  for (const STProjectionItem& item : items) {
    TCMProjection projection;
    projection.setCCHandle(projections.insertProjection(-1));
    const TCMReadWriteAccess itemAccess(projection);
    projection.writeBool(TCMProjection::pnEnable, item.Enable, -1);
    projection.writeString(TCMProjection::pnFieldName, item.FieldName, -1);
    projection.writeBool(TCMProjection::pnIsCustom, item.IsCustom, -1);
  }
}

// ---- Rows ----

TProjectionNestedListRow::TProjectionNestedListRow(TProjectionNestedList* list, TProjectionRowType rowType)
  : TNestedListWarningStatusRow(list), FRowType(rowType)
{
  RowTypeValue = rowType;
  FEnableCheckBox = new TNestedListCheckBox(this);
  FFieldNameLabel = new TNestedListHighDPILabel(this);
  FFieldNameLabel->setCursor(Qt::PointingHandCursor);
  FEmptyHintsLabel = new TNestedListHighDPILabel(this);
  FEmptyHintsLabel->setText(tr("Click \"+\" to add projection criteria"));
  FAddImage = MakeNestedListRowIcon(this, u"BTN_FILTER_ADD"_s);
  FAddImage->setToolTip(tr("Add"));
  FDeleteImage = MakeNestedListRowIcon(this, u"BTN_FILTER_DELETE"_s);
  FDeleteImage->setCursor(Qt::PointingHandCursor);
  for (QWidget* part : std::initializer_list<QWidget*>{FEnableCheckBox, FFieldNameLabel, FEmptyHintsLabel, FAddImage,
                                                        FDeleteImage}) {
    part->hide();
    part->installEventFilter(this);
  }
}

TProjectionNestedList* TProjectionNestedListRow::ProjectionList() const
{
  return static_cast<TProjectionNestedList*>(NestedList());
}

void TProjectionNestedListRow::UpdateUIControls()
{
  const TProjectionNestedList* list = ProjectionList();
  if (!list || !DataNode)
    return;
  const TProjectionNestedListDataNode* node = ProjectionNode();
  const bool item = FRowType == prtItem;
  const int height = ScaleValue(this, 22);
  const int gap = ScaleValue(this, NestedListRowGap);
  resize(width(), height);
  const bool last = !item || !node->ParentNode() || node->NodeIndex() == node->ParentNode()->ChildNodesCount() - 1;
  int x = ScaleValue(this, 12);
  FEnableCheckBox->setVisible(item);
  if (item) {
    const int box = ScaleValue(this, 14);
    FEnableCheckBox->setChecked(node->Enable);
    FEnableCheckBox->setGeometry(x, (height - box) / 2, box + ScaleValue(this, 4), box);
    x += box + gap;
  }
  const auto place = [&](TLabel* label, bool shown, const QString& text) {
    label->setVisible(shown);
    if (!shown)
      return;
    label->setText(text);
    const int width = label->fontMetrics().horizontalAdvance(text) + ScaleValue(this, 1);
    label->setGeometry(x, 0, width, height);
    x += width + gap;
  };
  place(FFieldNameLabel, item, node->FieldName.isEmpty() ? u"<?>"_s : node->FieldName);
  FWarningImage->setVisible(item && node->HasWarning && node->Enable);
  if (!FWarningImage->isHidden()) {
    FWarningImage->setToolTip(node->WarningMessage);
    FWarningImage->move(x, ScaleValue(this, 3));
    x += FWarningImage->width() + gap;
  }
  FAddImage->setVisible(last);
  if (last) {
    x += item ? ScaleValue(this, 7) - gap : 0;
    FAddImage->move(x, (height - FAddImage->height()) / 2);
    x += FAddImage->width() + ScaleValue(this, 7);
  }
  FDeleteImage->move(width() - FDeleteImage->width() - ScaleValue(this, 20), (height - FDeleteImage->height()) / 2);
  FDeleteImage->setVisible(FHot && item);
  place(FEmptyHintsLabel, !item && node->ChildNodesCount() == 0, FEmptyHintsLabel->text());
  UpdateUIBackground();
}

void TProjectionNestedListRow::UpdateUIBackground()
{
  const TProjectionNestedList* list = ProjectionList();
  if (!list || !DataNode)
    return;
  const TProjectionNestedListDataNode* node = ProjectionNode();
  const TDeverirTheme theme = list->DarkTheme() ? themeDark : themeWindows;
  const auto colour = [](TLabel* label, const QColor& colour) {
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, colour);
    label->setPalette(colors);
  };
  const QColor enabledColour =
    node->HasWarning ? ThemeQColor(TThemeColor::FilterWarningText, theme) : list->KeywordFontColor();
  colour(FFieldNameLabel, FRowType != prtItem || node->Enable ? enabledColour : list->DisableColor());
  colour(FEmptyHintsLabel, list->HintsFontColor());
  QPalette colors = palette();
  colors.setColor(QPalette::Window, FHot && CanDeleteRow() ? ThemeQColor(TThemeColor::FilterRowHot, theme)
                                                           : list->BackgroundColor());
  setPalette(colors);
}

void TProjectionNestedListRow::resizeEvent(QResizeEvent* event)
{
  TNestedListWarningStatusRow::resizeEvent(event);
  if (event->oldSize().width() != width())
    UpdateUIControls();
}

bool TProjectionNestedListRow::eventFilter(QObject* watched, QEvent* event)
{
  // The second press of a double click on the check box switches again, as the first did.
  const bool press = event->type() == QEvent::MouseButtonPress ||
                     (event->type() == QEvent::MouseButtonDblClick && watched == FEnableCheckBox);
  if (!press || watched->parent() != this)
    return TNestedListWarningStatusRow::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  TProjectionNestedList* list = ProjectionList();
  if (!list)
    return true;
  list->HandleRowMouseDown(this, mouse->button(), mouse->modifiers());
  if (watched == FEnableCheckBox) {
    ToggleEnable();
    return true;
  }
  if (mouse->button() != Qt::LeftButton)
    return true;
  if (watched == FFieldNameLabel)
    ShowFieldMenu();
  else if (watched == FAddImage)
    list->AddNewProjectionNode(-1);
  else if (watched == FDeleteImage)
    list->DeleteSelectedRows(true);
  return true;
}

void TProjectionNestedListRow::Changed()
{
  UpdateUIControls();
  ProjectionList()->NotifyNestedListChanged();
}

void TProjectionNestedListRow::ToggleEnable()
{
  if (FRowType != prtItem)
    return;
  ProjectionNode()->Enable = !ProjectionNode()->Enable;
  Changed();
}

void TProjectionNestedListRow::ChooseField(int fieldIndex)
{
  const QString field = ProjectionList()->FieldList().value(fieldIndex);
  if (field == ProjectionNode()->FieldName)
    return;
  ProjectionNode()->FieldName = field;
  Changed();
}

void TProjectionNestedListRow::SetCustomFieldName(const QString& name)
{
  if (name == ProjectionNode()->FieldName)
    return;
  ProjectionNode()->FieldName = name;
  Changed();
}

void TProjectionNestedListRow::ShowFieldMenu()
{
  const auto* list = ProjectionList();
  TNestedListFieldMenu{list->FieldList(), ProjectionNode()->FieldName, list->AllowCustomFieldName, list->ParentFormID,
                       [this](int index) { ChooseField(index); },
                       [this](const QString& name) { SetCustomFieldName(name); }}
    .Exec(this, FFieldNameLabel);
}

// ---- The list ----

TProjectionNestedList::TProjectionNestedList(QWidget* parent) : TNestedList(parent)
{
  InitRootNode();
  setObjectName(u"ProjectionNestedList"_s);
  ApplyTheme();
}

std::unique_ptr<TNestedListDataNode> TProjectionNestedList::CreateRootNode()
{
  return std::make_unique<TProjectionNestedListDataNode>();
}

void TProjectionNestedList::AddRowsForNode(TNestedListDataNode* dataNode)
{
  AppendRow(new TProjectionNestedListRow(this, prtItem), dataNode, prtItem);
}

void TProjectionNestedList::AddPlaceholderRows()
{
  if (RootNode()->ChildNodesCount() == 0)
    AppendRow(new TProjectionNestedListRow(this, prtFooter), RootNode(), prtFooter);
}

TProjectionNestedListRow* TProjectionNestedList::ProjectionRow(int index) const
{
  return static_cast<TProjectionNestedListRow*>(DisplayRows().value(index));
}

void TProjectionNestedList::ApplyTheme()
{
  const TDeverirTheme theme = AppTheme();
  FKeywordFontColor = ThemeQColor(TThemeColor::FilterKeywordText, theme);
  FHintsFontColor = ThemeQColor(TThemeColor::FilterHintText, theme);
  TNestedList::ApplyTheme();
}

void TProjectionNestedList::SetFieldList(const QStringList& fields, bool clearExisting)
{
  if (clearExisting)
    FFieldList.clear();
  for (const QString& field : fields) {
    if ((ConnType == ccMONGODB && field == u"_id"_s) || FFieldList.contains(field, Qt::CaseInsensitive))
      continue;
    FFieldList.append(field);
  }
  if (ConnType == ccMONGODB)
    std::stable_sort(FFieldList.begin(), FFieldList.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

void TProjectionNestedList::LoadItems(TDeverirHandle projectionsHandle)
{
  ReplaceRootNode();
  for (const STProjectionItem& item : ReadProjectionItems(projectionsHandle)) {
    auto node = std::make_unique<TProjectionNestedListDataNode>();
    node->LoadFromProjectionItem(item);
    RootNode()->AddChildNode(std::move(node));
  }
  DrawFromDataNode(nullptr);
  if (!DisplayRows().isEmpty())
    SelectRow(DisplayRows().first());
}

void TProjectionNestedList::LoadListData()
{
  LoadItems(ProjectionHandle);
  ClearNestedListChanged();
}

void TProjectionNestedList::LoadListDataWithHandle(TDeverirHandle projectionsHandle)
{
  LoadItems(projectionsHandle);
  NotifyNestedListChanged();
}

QList<STProjectionItem> TProjectionNestedList::ProjectionItems() const
{
  QList<STProjectionItem> items;
  for (int i = 0; i < RootNode()->ChildNodesCount(); ++i)
    items << static_cast<const TProjectionNestedListDataNode*>(RootNode()->GetChildNodeAtIndex(i))
               ->SaveAsProjectionItem();
  return items;
}

void TProjectionNestedList::SaveListData()
{
  if (!IsNestedListChanged() || !ProjectionHandle)
    return;
  WriteProjectionItems(ProjectionHandle, ProjectionItems());
  ClearNestedListChanged();
}

void TProjectionNestedList::CollectProjectedFields()
{
  FProjectedFields.clear();
  for (const STProjectionItem& item : ProjectionItems())
    if (item.Enable && !FProjectedFields.contains(item.FieldName, Qt::CaseInsensitive))
      FProjectedFields << item.FieldName;
}

void TProjectionNestedList::AddNewProjectionNode(int index)
{
  auto node = std::make_unique<TProjectionNestedListDataNode>();
  if (!FFieldList.isEmpty()) {
    // The first field no switched-on item names yet, else the first field.
    CollectProjectedFields();
    const auto unused = std::find_if(FFieldList.cbegin(), FFieldList.cend(), [this](const QString& field) {
      return !FProjectedFields.contains(field, Qt::CaseInsensitive);
    });
    node->FieldName = unused != FFieldList.cend() ? *unused : FFieldList.first();
  }
  TNestedListDataNode* added =
    index < 0 ? RootNode()->AddChildNode(std::move(node)) : RootNode()->InsertChildNodeAtIndex(std::move(node), index);
  ClearSelection();
  DrawFromDataNode(added->NodeIndex() > 0 ? RootNode()->GetChildNodeAtIndex(added->NodeIndex() - 1) : nullptr);
  for (TNestedListRow* row : DisplayRows())
    if (row->DataNode == added)
      SelectRow(row);
  NotifyNestedListChanged();
}

void TProjectionNestedList::SetAllNodesEnabled(bool enable)
{
  for (TNestedListRow* row : DisplayRows()) {
    if (row->RowTypeValue != prtItem)
      continue;
    static_cast<TProjectionNestedListDataNode*>(row->DataNode)->Enable = enable;
    row->UpdateUIControls();
  }
  NotifyNestedListChanged();
}

void TProjectionNestedList::ToggleSelectedNodesEnabled()
{
  TNestedListDataNode* topmost = nullptr;
  for (const int index : SelectedRowIndexes()) {
    TProjectionNestedListRow* row = ProjectionRow(index);
    if (row->RowType() != prtItem)
      continue;
    row->ProjectionNode()->Enable = !row->ProjectionNode()->Enable;
    if (!topmost || row->DataNode->NodeIndex() < topmost->NodeIndex())
      topmost = row->DataNode;
  }
  if (!topmost)
    return;
  const STNestedListSelection selection = SaveSelection();
  DrawFromDataNode(topmost);
  RestoreSelection(selection);
  NotifyNestedListChanged();
}

void TProjectionNestedList::UpdateFieldNames(const QHash<QString, QString>& renames)
{
  if (renames.isEmpty())
    return;
  for (QString& field : FFieldList)
    field = renames.value(field, field);
  if (ConnType == ccMONGODB)
    std::stable_sort(FFieldList.begin(), FFieldList.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  bool changed = false;
  for (int i = 0; i < DisplayRows().size(); ++i) {
    TProjectionNestedListRow* row = ProjectionRow(i);
    if (row->RowType() != prtItem || !renames.contains(row->ProjectionNode()->FieldName))
      continue;
    row->ProjectionNode()->FieldName = renames.value(row->ProjectionNode()->FieldName);
    row->UpdateUIControls();
    changed = true;
  }
  if (changed)
    NotifyNestedListChanged();
}

void TProjectionNestedList::UpdateFieldWarnings(const QStringList& fields, const QStringList& messages,
                                                const QList<bool>& warnings)
{
  if (fields.isEmpty() || fields.size() != messages.size() || fields.size() != warnings.size())
    return;
  for (int i = 0; i < DisplayRows().size(); ++i) {
    TProjectionNestedListRow* row = ProjectionRow(i);
    if (row->RowType() != prtItem)
      continue;
    TProjectionNestedListDataNode* node = row->ProjectionNode();
    const int at = fields.indexOf(node->FieldName);
    const bool flag = at >= 0 && warnings[at];
    const QString message = flag ? messages[at] : QString();
    if (node->HasWarning == flag && node->WarningMessage == message)
      continue;
    node->HasWarning = flag;
    node->WarningMessage = message;
    row->UpdateUIControls();
  }
}

// ---- Menu and keys ----

void TProjectionNestedList::FillContextMenu(QMenu* menu, TProjectionNestedListRow* popupRow)
{
  const bool itemRow = popupRow && popupRow->RowType() == prtItem;
  if (popupRow && SelectedRowIndexes().size() >= 2) {
    menu->addAction(tr("Delete Selected"), this, [this] { DeleteSelectedRows(true); });
  } else if (!itemRow) {
    menu->addAction(tr("Add"), this, [this] { AddNewProjectionNode(-1); });
    menu->addAction(tr("Clear All"), this, &TProjectionNestedList::RemoveAllProjectionItems);
  } else {
    const int index = popupRow->DataNode->NodeIndex();
    menu->addAction(tr("Add"), this, [this] { AddNewProjectionNode(-1); });
    menu->addAction(tr("Insert"), this, [this, index] { AddNewProjectionNode(index); });
    menu->addAction(tr("Delete"), this, [this] { DeleteSelectedRows(true); });
    menu->addAction(tr("Clear All"), this, &TProjectionNestedList::RemoveAllProjectionItems);
    menu->addSeparator();
    menu->addAction(tr("Move Up") + u"\tCtrl+Up"_s, this, &TProjectionNestedList::MoveUpNodes);
    menu->addAction(tr("Move Down") + u"\tCtrl+Down"_s, this, &TProjectionNestedList::MoveDownNodes);
  }
  const bool hasItems = RootNode()->ChildNodesCount() > 0;
  if (hasItems) {
    menu->addSeparator();
    menu->addAction(tr("Enable All"), this, &TProjectionNestedList::EnableAllNodes);
    menu->addAction(tr("Disable All"), this, &TProjectionNestedList::DisableAllNodes);
  }
  menu->addSeparator();
  if (itemRow && !SelectedRowIndexes().isEmpty())
    menu->addAction(tr("Copy"), this, &TProjectionNestedList::CopySelectedProjections);
  if (hasItems)
    menu->addAction(tr("Copy All Projections"), this, &TProjectionNestedList::CopyAllProjections);
  menu->addAction(tr("Paste"), this, &TProjectionNestedList::PasteProjections);
}

bool TProjectionNestedList::HandleKeyDown(QKeyEvent* event)
{
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
  switch (event->key()) {
  case Qt::Key_Space:
    ToggleSelectedNodesEnabled();
    return true;
  case Qt::Key_Up:
  case Qt::Key_Down:
    if (!ctrl)
      return TNestedList::HandleKeyDown(event);
    MoveSelectedNodes(event->key() == Qt::Key_Up);
    return true;
  case Qt::Key_Delete:
    DeleteSelectedRows(true);
    return true;
  case Qt::Key_C:
    if (ctrl)
      CopySelectedProjections();
    return ctrl;
  case Qt::Key_V:
    if (ctrl)
      PasteProjections();
    return ctrl;
  default:
    return TNestedList::HandleKeyDown(event);
  }
}

// ---- Clipboard ----

namespace {

// A detached projection list holding the items, for the engine's clipboard text.
template <typename Work> void WithTemporaryProjections(const QList<STProjectionItem>& items, Work work)
{
  if (!CCDeverir)
    return;
  const TDeverirHandle instance =
    CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Projections));
  if (!instance)
    return;
  WriteProjectionItems(instance, items);
  work(instance);
  CCDeverir->freeFilterSortInstance(instance);
}

} // namespace

void TProjectionNestedList::CopyItems(const QList<STProjectionItem>& items)
{
  WithTemporaryProjections(items, [](TDeverirHandle instance) {
    QApplication::clipboard()->setText(CCDeverir->copyAsClipboardStringFromExistingFilterSort(instance));
  });
}

void TProjectionNestedList::CopySelectedProjections()
{
  QList<int> indexes = SelectedRowIndexes();
  std::sort(indexes.begin(), indexes.end());
  QList<STProjectionItem> items;
  for (const int index : std::as_const(indexes))
    if (ProjectionRow(index)->RowType() == prtItem)
      items << ProjectionRow(index)->ProjectionNode()->SaveAsProjectionItem();
  CopyItems(items);
}

void TProjectionNestedList::CopyAllProjections() { CopyItems(ProjectionItems()); }

bool TProjectionNestedList::PasteProjections()
{
  bool pasted = false;
  WithTemporaryProjections(ProjectionItems(), [this, &pasted](TDeverirHandle instance) {
    pasted = CCDeverir->pasteClipboardStringToExistingFilterSort(QApplication::clipboard()->text(), instance);
    if (pasted) {
      LoadListDataWithHandle(instance);
      SelectRow(DisplayRows().last());
    }
  });
  return pasted;
}

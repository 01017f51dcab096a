#include "widgets/SortNestedList.h"

#include "engine/CCDeverir.h"
#include "model/CMSorts.h"
#include "theme/ThemePalette.h"
#include "widgets/NestedListFieldMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>

#include <numeric>

using namespace Qt::StringLiterals;

// ---- Items ----

void TSortNestedListDataNode::LoadFromSortItem(const STSortItem& item)
{
  FieldName = item.FieldName;
  SortType = item.SortType;
  Enable = item.Enable;
  SubInfo = item.SubInfo;
  SortTypeString = SortType == cstAscending ? u"ASC"_s : SortType == cstDescending ? u"DESC"_s : QString();
}

STSortItem TSortNestedListDataNode::SaveAsSortItem() const { return {FieldName, SortType, Enable, SubInfo}; }

QList<STSortItem> ReadSortItems(TDeverirHandle sortsHandle)
{
  QList<STSortItem> items;
  if (!sortsHandle)
    return items;
  TCMSorts sorts;
  sorts.setCCHandle(sortsHandle);
  const TCMReadAccess access(sorts);
  const uint32_t count = sorts.SortsCount();
  for (uint32_t i = 0; i < count; ++i) {
    TCMSort sort;
    sort.setCCHandle(sorts.GetSort(int32_t(i)));
    const TCMReadAccess itemAccess(sort);
    items.append({sort.readString(TCMSort::pnFieldName, -1), sort.SortType(), sort.readBool(TCMSort::pnEnable, -1),
                  sort.readString(TCMSort::pnSubInfo, -1)});
  }
  return items;
}

void WriteSortItems(TDeverirHandle sortsHandle, const QList<STSortItem>& items)
{
  TCMSorts sorts;
  sorts.setCCHandle(sortsHandle);
  const TCMReadWriteAccess access(sorts);
  sorts.removeAllSort();
  for (const STSortItem& item : items) {
    TCMSort sort;
    sort.setCCHandle(sorts.insertSort(-1));
    const TCMReadWriteAccess itemAccess(sort);
    sort.writeBool(TCMSort::pnEnable, item.Enable, -1);
    sort.writeString(TCMSort::pnFieldName, item.FieldName, -1);
    sort.SetSortType(item.SortType);
    sort.writeString(TCMSort::pnSubInfo, item.SubInfo, -1);
  }
}

// ---- Rows ----

TSortNestedListRow::TSortNestedListRow(TSortNestedList* list, TSortRowType rowType)
  : TNestedListWarningStatusRow(list), FRowType(rowType)
{
  RowTypeValue = rowType;
  FEnableCheckBox = new TNestedListCheckBox(this);
  FFieldNameLabel = new TNestedListHighDPILabel(this);
  FFieldNameLabel->setCursor(Qt::PointingHandCursor);
  FSortTypeLabel = new TNestedListHighDPILabel(this);
  FSortTypeLabel->setCursor(Qt::PointingHandCursor);
  FEmptyHintsLabel = new TNestedListHighDPILabel(this);
  FEmptyHintsLabel->setText(tr("Click \"+\" to add sort criteria"));
  FAddImage = MakeNestedListRowIcon(this, u"BTN_FILTER_ADD"_s);
  FAddImage->setToolTip(tr("Add"));
  FDeleteImage = MakeNestedListRowIcon(this, u"BTN_FILTER_DELETE"_s);
  FDeleteImage->setCursor(Qt::PointingHandCursor);
  for (QWidget* part : std::initializer_list<QWidget*>{FEnableCheckBox, FFieldNameLabel, FSortTypeLabel, FEmptyHintsLabel,
                                                        FAddImage, FDeleteImage}) {
    part->hide();
    part->installEventFilter(this);
  }
}

TSortNestedList* TSortNestedListRow::SortList() const { return static_cast<TSortNestedList*>(NestedList()); }

void TSortNestedListRow::UpdateUIControls()
{
  TSortNestedList* list = SortList();
  if (!list || !DataNode)
    return;
  const TSortNestedListDataNode* node = SortNode();
  const bool item = FRowType == srtExpression;
  const int height = ScaleValue(this, 22);
  const int gap = ScaleValue(this, NestedListRowGap);
  resize(width(), height);
  const bool last = !node->ParentNode() || node->NodeIndex() == node->ParentNode()->ChildNodesCount() - 1;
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
    const int width = label->fontMetrics().horizontalAdvance(text) + ScaleValue(this, 2);
    label->setGeometry(x, 0, width, height);
    x += width + gap;
  };
  place(FFieldNameLabel, item, node->FieldName.isEmpty() ? u"<?>"_s : node->FieldName);
  place(FSortTypeLabel, item, node->SortTypeString.isEmpty() ? u"<?>"_s : node->SortTypeString);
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

void TSortNestedListRow::UpdateUIBackground()
{
  TSortNestedList* list = SortList();
  if (!list || !DataNode)
    return;
  const TSortNestedListDataNode* node = SortNode();
  const TDeverirTheme theme = list->DarkTheme() ? themeDark : themeWindows;
  const bool enabled = FRowType != srtExpression || node->Enable;
  const auto colour = [&](TLabel* label, const QColor& normal) {
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, enabled ? normal : list->DisableColor());
    label->setPalette(colors);
  };
  colour(FFieldNameLabel, node->HasWarning ? ThemeQColor(TThemeColor::FilterWarningText, theme) : list->KeywordFontColor());
  colour(FSortTypeLabel, list->FontColor());
  colour(FEmptyHintsLabel, list->HintsFontColor());
  QPalette colors = palette();
  colors.setColor(QPalette::Window, FHot && CanDeleteRow() ? ThemeQColor(TThemeColor::FilterRowHot, theme)
                                                           : list->BackgroundColor());
  setPalette(colors);
}

void TSortNestedListRow::resizeEvent(QResizeEvent* event)
{
  TNestedListWarningStatusRow::resizeEvent(event);
  if (event->oldSize().width() != width())
    UpdateUIControls();
}

bool TSortNestedListRow::eventFilter(QObject* watched, QEvent* event)
{
  // The second press of a double click on the check box switches again, as the first did.
  const bool press = event->type() == QEvent::MouseButtonPress ||
                     (event->type() == QEvent::MouseButtonDblClick && watched == FEnableCheckBox);
  if (!press || watched->parent() != this)
    return TNestedListWarningStatusRow::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  TSortNestedList* list = SortList();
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
  else if (watched == FSortTypeLabel)
    ToggleSortType();
  else if (watched == FAddImage)
    list->AddNewSortNode(-1);
  else if (watched == FDeleteImage)
    list->DeleteSelectedRows(true);
  return true;
}

void TSortNestedListRow::Changed()
{
  UpdateUIControls();
  SortList()->NotifyNestedListChanged();
}

void TSortNestedListRow::ToggleSortType()
{
  TSortNestedListDataNode* node = SortNode();
  if (node->SortType != cstAscending && node->SortType != cstDescending)
    return;
  node->LoadFromSortItem({node->FieldName, node->SortType == cstAscending ? cstDescending : cstAscending, node->Enable,
                          node->SubInfo});
  Changed();
}

void TSortNestedListRow::ToggleEnable()
{
  SortNode()->Enable = !SortNode()->Enable;
  Changed();
}

void TSortNestedListRow::ChooseField(int fieldIndex)
{
  TSortNestedList* list = SortList();
  const QString field = list->FieldList().value(fieldIndex);
  if (field == SortNode()->FieldName)
    return;
  SortNode()->FieldName = field;
  SortNode()->SubInfo = list->FieldSubInfoList().value(fieldIndex);
  Changed();
}

void TSortNestedListRow::SetCustomFieldName(const QString& name)
{
  if (name == SortNode()->FieldName)
    return;
  SortNode()->FieldName = name;
  Changed();
}

void TSortNestedListRow::ShowFieldMenu()
{
  const auto* list = SortList();
  TNestedListFieldMenu{list->FieldList(), SortNode()->FieldName, list->AllowCustomFieldName, list->ParentFormID,
                       [this](int index) { ChooseField(index); },
                       [this](const QString& name) { SetCustomFieldName(name); }}
    .Exec(this, FFieldNameLabel);
}

// ---- The list ----

TSortNestedList::TSortNestedList(QWidget* parent) : TNestedList(parent)
{
  InitRootNode();
  setObjectName(u"SortNestedList"_s);
  ApplyTheme();
}

std::unique_ptr<TNestedListDataNode> TSortNestedList::CreateRootNode() { return std::make_unique<TSortNestedListDataNode>(); }

void TSortNestedList::AddRowsForNode(TNestedListDataNode* dataNode)
{
  AppendRow(new TSortNestedListRow(this, srtExpression), dataNode, srtExpression);
}

void TSortNestedList::AddPlaceholderRows()
{
  if (RootNode()->ChildNodesCount() == 0)
    AppendRow(new TSortNestedListRow(this, srtRowAdd), RootNode(), srtRowAdd);
}

TSortNestedListRow* TSortNestedList::SortRow(int index) const
{
  return static_cast<TSortNestedListRow*>(DisplayRows().value(index));
}

void TSortNestedList::ApplyTheme()
{
  const TDeverirTheme theme = AppTheme();
  FKeywordFontColor = ThemeQColor(TThemeColor::FilterKeywordText, theme);
  FHintsFontColor = ThemeQColor(TThemeColor::FilterHintText, theme);
  TNestedList::ApplyTheme();
}

void TSortNestedList::SetFieldList(const QStringList& fields, bool clearExisting, const QStringList& subInfos)
{
  if (clearExisting) {
    FFieldList.clear();
    FFieldSubInfoList.clear();
  }
  for (int i = 0; i < fields.size(); ++i) {
    if (FFieldList.contains(fields[i]))
      continue;
    FFieldList.append(fields[i]);
    FFieldSubInfoList.append(subInfos.value(i));
  }
  if (ConnType != ccMONGODB)
    return;
  QList<int> order(FFieldList.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return FFieldList[a].compare(FFieldList[b], Qt::CaseInsensitive) < 0; });
  QStringList sortedFields;
  QStringList sortedSubInfos;
  for (const int i : order) {
    sortedFields << FFieldList[i];
    sortedSubInfos << FFieldSubInfoList[i];
  }
  FFieldList = sortedFields;
  FFieldSubInfoList = sortedSubInfos;
}

void TSortNestedList::LoadItems(const QList<STSortItem>& items)
{
  ReplaceRootNode();
  for (const STSortItem& item : items) {
    auto node = std::make_unique<TSortNestedListDataNode>();
    node->LoadFromSortItem(item);
    RootNode()->AddChildNode(std::move(node));
  }
  DrawFromDataNode(nullptr);
  if (!DisplayRows().isEmpty())
    SelectRow(DisplayRows().first());
}

void TSortNestedList::LoadListData()
{
  LoadItems(ReadSortItems(SortHandle));
  ClearNestedListChanged();
  KeepEditHistory();
}

void TSortNestedList::LoadListDataWithHandle(TDeverirHandle sortsHandle)
{
  LoadItems(ReadSortItems(sortsHandle));
  NotifyNestedListChanged();
}

QList<STSortItem> TSortNestedList::SortItems() const
{
  QList<STSortItem> items;
  for (int i = 0; i < RootNode()->ChildNodesCount(); ++i)
    items << static_cast<const TSortNestedListDataNode*>(RootNode()->GetChildNodeAtIndex(i))->SaveAsSortItem();
  return items;
}

void TSortNestedList::SaveListData()
{
  if (!IsNestedListChanged() || !SortHandle)
    return;
  WriteSortItems(SortHandle, SortItems());
  ClearNestedListChanged();
}

void TSortNestedList::CollectSortedFields()
{
  FSortedFields.clear();
  FSortedTypes.clear();
  for (const STSortItem& item : SortItems())
    if (item.Enable && !FSortedFields.contains(item.FieldName, Qt::CaseInsensitive)) {
      FSortedFields << item.FieldName;
      FSortedTypes << item.SortType;
    }
}

bool TSortNestedList::IsFieldSorted(const QString& fieldName) const
{
  return FSortedFields.contains(fieldName, Qt::CaseInsensitive);
}

TCMTableColumnSortType TSortNestedList::ObtainFieldSortType(const QString& fieldName) const
{
  for (int i = 0; i < FSortedFields.size(); ++i)
    if (FSortedFields[i].compare(fieldName, Qt::CaseInsensitive) == 0)
      return FSortedTypes[i];
  return cstDefault;
}

void TSortNestedList::RedrawAndSelect(const TNestedListDataNode* node)
{
  ClearSelection();
  DrawFromDataNode(node->NodeIndex() > 0 ? RootNode()->GetChildNodeAtIndex(node->NodeIndex() - 1) : nullptr);
  for (TNestedListRow* row : DisplayRows())
    if (row->DataNode == node)
      SelectRow(row);
  NotifyNestedListChanged();
}

void TSortNestedList::AddNewSortNode(int index)
{
  auto node = std::make_unique<TSortNestedListDataNode>();
  if (!FFieldList.isEmpty()) {
    // The first field no switched-on item sorts yet, else the first field.
    CollectSortedFields();
    int chosen = 0;
    for (int i = 0; i < FFieldList.size(); ++i)
      if (!FSortedFields.contains(FFieldList[i], Qt::CaseInsensitive)) {
        chosen = i;
        break;
      }
    node->FieldName = FFieldList[chosen];
    node->SubInfo = FFieldSubInfoList.value(chosen);
  }
  const TNestedListDataNode* added =
    index < 0 ? RootNode()->AddChildNode(std::move(node)) : RootNode()->InsertChildNodeAtIndex(std::move(node), index);
  RedrawAndSelect(added);
}

void TSortNestedList::AddSortItem(const STSortItem& item, bool clearExistingSortItems)
{
  if (clearExistingSortItems)
    RootNode()->RemoveAllChildNodes();
  auto node = std::make_unique<TSortNestedListDataNode>();
  node->LoadFromSortItem(item);
  RedrawAndSelect(RootNode()->AddChildNode(std::move(node)));
}

void TSortNestedList::RemoveAllSortItems() { RemoveAllNodes(); }

void TSortNestedList::UpdateFieldNames(const QHash<QString, QString>& renames)
{
  if (renames.isEmpty())
    return;
  QStringList fields;
  for (const QString& field : std::as_const(FFieldList))
    fields << renames.value(field, field);
  const QStringList subInfos = FFieldSubInfoList;
  SetFieldList(fields, true, subInfos);
  bool changed = false;
  for (int i = 0; i < DisplayRows().size(); ++i) {
    TSortNestedListRow* row = SortRow(i);
    if (row->RowType() != srtExpression || !renames.contains(row->SortNode()->FieldName))
      continue;
    row->SortNode()->FieldName = renames.value(row->SortNode()->FieldName);
    row->UpdateUIControls();
    changed = true;
  }
  if (changed)
    NotifyNestedListChanged();
}

void TSortNestedList::UpdateFieldWarnings(const QStringList& fields, const QStringList& messages,
                                          const QList<bool>& warnings)
{
  if (fields.isEmpty() || fields.size() != messages.size() || fields.size() != warnings.size())
    return;
  for (TNestedListRow* row : DisplayRows()) {
    auto* node = static_cast<TSortNestedListDataNode*>(row->DataNode);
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

void TSortNestedList::EnableAllRows(bool enable)
{
  for (TNestedListRow* row : DisplayRows()) {
    static_cast<TSortNestedListDataNode*>(row->DataNode)->Enable = enable;
    row->UpdateUIControls();
  }
  NotifyNestedListChanged();
}

void TSortNestedList::ToggleSelectedRowsEnable()
{
  const TNestedListDataNode* topmost = nullptr;
  for (const int index : SelectedRowIndexes()) {
    TSortNestedListRow* row = SortRow(index);
    if (row->RowType() != srtExpression)
      continue;
    row->SortNode()->Enable = !row->SortNode()->Enable;
    if (!topmost || row->DataNode->NodeIndex() < topmost->NodeIndex())
      topmost = row->DataNode;
  }
  if (!topmost)
    return;
  const STNestedListSelection selection = SaveSelection();
  DrawFromDataNode(const_cast<TNestedListDataNode*>(topmost));
  RestoreSelection(selection);
  NotifyNestedListChanged();
}

// ---- Menu and keys ----

void TSortNestedList::FillContextMenu(QMenu* menu, TSortNestedListRow* popupRow)
{
  const bool itemRow = popupRow && popupRow->RowType() == srtExpression;
  if (popupRow && SelectedRowIndexes().size() >= 2) {
    menu->addAction(tr("Delete Selected"), this, [this] { DeleteSelectedRows(true); });
  } else if (!itemRow) {
    menu->addAction(tr("Add"), this, [this] { AddNewSortNode(-1); });
    menu->addAction(tr("Clear All"), this, &TSortNestedList::RemoveAllSortItems);
  } else {
    const int index = popupRow->DataNode->NodeIndex();
    menu->addAction(tr("Add"), this, [this] { AddNewSortNode(-1); });
    menu->addAction(tr("Insert"), this, [this, index] { AddNewSortNode(index); });
    menu->addAction(tr("Delete"), this, [this] { DeleteSelectedRows(true); });
    menu->addAction(tr("Clear All"), this, &TSortNestedList::RemoveAllSortItems);
    menu->addSeparator();
    menu->addAction(tr("Move Up") + u"\tCtrl+Up"_s, this, &TSortNestedList::MoveUpNodes);
    menu->addAction(tr("Move Down") + u"\tCtrl+Down"_s, this, &TSortNestedList::MoveDownNodes);
  }
  const bool hasItems = RootNode()->ChildNodesCount() > 0;
  if (hasItems) {
    menu->addSeparator();
    menu->addAction(tr("Enable All"), this, [this] { EnableAllRows(true); });
    menu->addAction(tr("Disable All"), this, [this] { EnableAllRows(false); });
  }
  menu->addSeparator();
  if (itemRow && !SelectedRowIndexes().isEmpty())
    menu->addAction(tr("Copy"), this, &TSortNestedList::CopySelectedSorts);
  if (hasItems)
    menu->addAction(tr("Copy All Sorts"), this, &TSortNestedList::CopyAllSorts);
  menu->addAction(tr("Paste"), this, &TSortNestedList::PasteSorts);
}

bool TSortNestedList::HandleKeyDown(QKeyEvent* event)
{
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) && !(event->modifiers() & Qt::AltModifier);
  switch (event->key()) {
  case Qt::Key_Space:
    ToggleSelectedRowsEnable();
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
      CopySelectedSorts();
    return ctrl;
  case Qt::Key_V:
    if (ctrl)
      PasteSorts();
    return ctrl;
  default:
    return TNestedList::HandleKeyDown(event);
  }
}

// ---- Clipboard ----

template <typename Work>
void TSortNestedList::WithTemporarySorts(const QList<STSortItem>& items, Work work)
{
  if (!CCDeverir)
    return;
  const TDeverirHandle instance = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Sorts));
  if (!instance)
    return;
  WriteSortItems(instance, items);
  work(instance);
  CCDeverir->freeFilterSortInstance(instance);
}

void TSortNestedList::CopySelectedSorts()
{
  QList<int> indexes = SelectedRowIndexes();
  std::sort(indexes.begin(), indexes.end());
  QList<STSortItem> items;
  for (const int index : std::as_const(indexes))
    if (SortRow(index)->RowType() == srtExpression)
      items << SortRow(index)->SortNode()->SaveAsSortItem();
  WithTemporarySorts(items, [](TDeverirHandle instance) {
    QApplication::clipboard()->setText(CCDeverir->copyAsClipboardStringFromExistingFilterSort(instance));
  });
}

void TSortNestedList::CopyAllSorts()
{
  WithTemporarySorts(SortItems(), [](TDeverirHandle instance) {
    QApplication::clipboard()->setText(CCDeverir->copyAsClipboardStringFromExistingFilterSort(instance));
  });
}

bool TSortNestedList::PasteSorts()
{
  bool pasted = false;
  WithTemporarySorts(SortItems(), [this, &pasted](TDeverirHandle instance) {
    pasted = CCDeverir->pasteClipboardStringToExistingFilterSort(QApplication::clipboard()->text(), instance);
    if (pasted) {
      LoadListDataWithHandle(instance);
      SelectRow(DisplayRows().last());
    }
  });
  return pasted;
}

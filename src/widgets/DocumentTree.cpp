#include "widgets/DocumentTree.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "core/KestrUtils.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "icons/ResourceImages.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

constexpr int Indent = 10;
constexpr int LevelIndent = 30;
constexpr int ButtonSize = 18;
constexpr int ColonWidth = 15;
constexpr int MaxKeyWidth = 250;
constexpr int TypeRoom = 110;

// The value types in the type menu: the main ones, then the others.
struct TTypeItem {
  TCMDatasetValueType Type;
  const char* Name;
};
constexpr TTypeItem MainTypes[] = {
  {DatasetValueTypeString, "String"}, {DatasetValueTypeInt32, "Int32"},       {DatasetValueTypeInt64, "Int64"},
  {DatasetValueTypeDouble, "Double"}, {DatasetValueTypeBool, "Boolean"},      {DatasetValueTypeNull, "Null"},
  {DatasetValueTypeDocument, "Document"}, {DatasetValueTypeArray, "Array"},
};
constexpr TTypeItem OtherTypeNames[] = {
  {DatasetValueTypeBinary, "Binary"},     {DatasetValueTypeFunction, "Function"},
  {DatasetValueTypeUUID, "UUID"},         {DatasetValueTypeMD5, "MD5"},
  {DatasetValueTypeUser, "User"},         {DatasetValueTypeUndefined, "Undefined"},
  {DatasetValueTypeOID, "Object ID"},     {DatasetValueTypeDateTime, "DateTime"},
  {DatasetValueTypeRegex, "Regular Expression"}, {DatasetValueTypeDBPointer, "DBPointer"},
  {DatasetValueTypeCode, "Code"},         {DatasetValueTypeSymbol, "Symbol"},
  {DatasetValueTypeCodeWScope, "Code with Scope"}, {DatasetValueTypeTimestamp, "Timestamp"},
  {DatasetValueTypeDecimal128, "Decimal128"}, {DatasetValueTypeMaxKey, "MaxKey"},
  {DatasetValueTypeMinKey, "MinKey"},     {DatasetValueTypeDBRef, "DBRef"},
};

bool TextContains(const QString& text, const QString& subText, bool matchCase)
{
  return !text.isEmpty() && !subText.isEmpty() &&
         text.contains(subText, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString EscapedPathKey(const QString& key)
{
  // "\", ".", '"' and white space are written after a "\", so that a path reads back the keys.
  QString escaped;
  escaped.reserve(key.size());
  for (const QChar c : key) {
    if (c == u'\\' || c == u'.' || c == u'"' || c.unicode() <= 0x20)
      escaped += u'\\';
    escaped += c;
  }
  return escaped;
}

// A path split at unescaped "." (and at white space outside double quotes).
QStringList SplitNodePath(const QString& path)
{
  QStringList keys;
  QString key;
  bool quoted = false;
  bool any = false;
  for (qsizetype i = 0; i < path.size(); ++i) {
    const QChar c = path.at(i);
    if (c == u'\\' && i + 1 < path.size()) {
      key += path.at(++i);
      any = true;
    } else if (c == u'"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == u'.' || c.unicode() <= 0x20)) {
      if (any)
        keys << key;
      key.clear();
      any = false;
    } else {
      key += c;
      any = true;
    }
  }
  if (any)
    keys << key;
  return keys;
}

} // namespace

// ---- Nodes ----

void TTreeViewVirtualNestedListDataNode::SetKey(const QString& key)
{
  FKey = key;
  if (NodeHandle)
    CCDeverir->setKeyToDatasetNode(NodeHandle, key);
}

void TTreeViewVirtualNestedListDataNode::SetValue(const QString& value)
{
  FValue = value;
  if (NodeHandle)
    CCDeverir->setValueToDatasetNode(NodeHandle, value);
}

void TTreeViewVirtualNestedListDataNode::SetValueType(TCMDatasetValueType valueType)
{
  FValueType = valueType;
  if (NodeHandle) {
    CCDeverir->changeTypeForDatasetNode(NodeHandle, valueType);
    FValueType = CCDeverir->obtainValueTypeFromDatasetNode(NodeHandle);
    FValue = CCDeverir->obtainDisplayValueFromDatasetNode(NodeHandle);
  }
  RemoveAllChildNodes();
}

void TTreeViewVirtualNestedListDataNode::SetGUIDValue(bool withHyphen, bool upperCase)
{
  QString text = QUuid::createUuid().toString(withHyphen ? QUuid::WithoutBraces : QUuid::Id128);
  SetValue(upperCase ? text.toUpper() : text);
}

void TTreeViewVirtualNestedListDataNode::SetRawValue(const QByteArray& data)
{
  if (!NodeHandle)
    return;
  CCDeverir->setRawValueToDatasetNode(NodeHandle, data.constData(), data.size());
  FValue = CCDeverir->obtainDisplayValueFromDatasetNode(NodeHandle);
}

void TTreeViewVirtualNestedListDataNode::LoadDataFromNodeHandle()
{
  if (!NodeHandle)
    return;
  FKey = CCDeverir->obtainKeyFromDatasetNode(NodeHandle);
  FValue = CCDeverir->obtainDisplayValueFromDatasetNode(NodeHandle);
  FValueType = CCDeverir->obtainValueTypeFromDatasetNode(NodeHandle);
}

QString TTreeViewVirtualNestedListDataNode::ValueTypeString() const
{
  for (const TTypeItem& item : MainTypes)
    if (item.Type == FValueType)
      return QString::fromLatin1(item.Name);
  for (const TTypeItem& item : OtherTypeNames)
    if (item.Type == FValueType)
      return QString::fromLatin1(item.Name);
  return {};
}

bool TTreeViewVirtualNestedListDataNode::IsBinaryType() const
{
  switch (FValueType) {
  case DatasetValueTypeBinary:
  case DatasetValueTypeFunction:
  case DatasetValueTypeUUID:
  case DatasetValueTypeMD5:
  case DatasetValueTypeUser: return true;
  default: return false;
  }
}

bool TTreeViewVirtualNestedListDataNode::IsIDField() const { return FKey == u"_id"_s && CurrentLevel() == 1; }

QString TTreeViewVirtualNestedListDataNode::NodePath() const
{
  const auto* parent = static_cast<const TTreeViewVirtualNestedListDataNode*>(ParentNode());
  if (!parent)
    return {};
  const QString parentPath = parent->NodePath();
  return parentPath.isEmpty() ? EscapedPathKey(FKey) : parentPath + u'.' + EscapedPathKey(FKey);
}

bool TTreeViewVirtualNestedListDataNode::CanEditKey() const
{
  const auto* parent = static_cast<const TTreeViewVirtualNestedListDataNode*>(ParentNode());
  // A row's columns keep their names; elements are named by their places.
  if (!parent || parent->IsRootNode() || (IsIDField() && !IsNewNode))
    return false;
  return parent->ValueType() != DatasetValueTypeArray;
}

bool TTreeViewVirtualNestedListDataNode::CanEditValue() const
{
  if (IsIDField() && !IsNewNode)
    return false;
  switch (FValueType) {
  case DatasetValueTypeDocument:
  case DatasetValueTypeArray:
  case DatasetValueTypeBinary:
  case DatasetValueTypeFunction:
  case DatasetValueTypeMD5:
  case DatasetValueTypeUser:
  case DatasetValueTypeUndefined:
  case DatasetValueTypeNull:
  case DatasetValueTypeMaxKey:
  case DatasetValueTypeMinKey: return false;
  default: return FValueType < DatasetValueTypeSet;
  }
}

// ---- Row infos ----

bool TTreeViewVirtualNestedListRowInfo::CanDeleteRow() const
{
  // Only a document's own fields and elements go; the row's columns stay.
  const auto* node = Node();
  return RowType == 0 && node && node->ParentNode() && !node->ParentNode()->IsRootNode() &&
         !(node->IsIDField() && !node->IsNewNode);
}

bool TTreeViewVirtualNestedListRowInfo::CanEditKey() const
{
  return !NestedList->ReadOnly && RowType == 0 && Node() && Node()->CanEditKey();
}

bool TTreeViewVirtualNestedListRowInfo::CanEditValue() const
{
  return !NestedList->ReadOnly && RowType == 0 && Node() && Node()->CanEditValue();
}

void TTreeViewVirtualNestedListRowInfo::CalculateDisplayRect()
{
  const QWidget* list = NestedList;
  const QFontMetrics metrics(list->font());
  const int lineHeight = std::max(metrics.height() + ScaleValue(list, 4), ScaleValue(list, ButtonSize));
  if (RowType != 0 || !Node()) {
    DisplayRect.setSize({0, ScaleValue(list, 20)});
    return;
  }
  QFont bold = list->font();
  bold.setBold(true);
  const int level = std::max(0, Node()->CurrentLevel() - 1);
  int x = ScaleValue(list, Indent + LevelIndent * level + ButtonSize + 5);
  KeyLeft = x;
  const int keyText = QFontMetrics(bold).horizontalAdvance(Node()->Key().left(2048));
  KeyWidth = std::min(Node()->Key().isEmpty() ? ScaleValue(list, 20) : keyText + ScaleValue(list, 4),
                      ScaleValue(list, MaxKeyWidth));
  x += KeyWidth + ScaleValue(list, ColonWidth + 5);
  ValueLeft = x;
  const int room = std::max(ScaleValue(list, 50), list->width() - ScaleValue(list, TypeRoom + 20) - x);
  const QString firstLine = Node()->Value().left(2048).section(u'\n', 0, 0);
  ValueWidth = std::min(Node()->Value().isEmpty() ? ScaleValue(list, 50)
                                                  : metrics.horizontalAdvance(firstLine) + ScaleValue(list, 4),
                        room);
  DisplayRect.setSize({0, lineHeight});
}

// ---- Rows ----

namespace {

class TTreeViewVirtualNestedListRow final : public TVirtualNestedListRow {
public:
  explicit TTreeViewVirtualNestedListRow(TTreeViewVirtualNestedList* list) : TVirtualNestedListRow(list), FList(list)
  {
    setObjectName(u"DocumentTreeRow"_s);
    FButton = new QToolButton(this);
    FButton->setObjectName(u"ExpandCollapseButton"_s);
    FButton->setAutoRaise(true);
    FButton->setFocusPolicy(Qt::NoFocus);
    QObject::connect(FButton, &QToolButton::clicked, this, [this] { FList->ToggleDataNode(Info()); });
    FKey = MakeLabel(u"KeyLabel"_s);
    FColon = MakeLabel(u"ColonLabel"_s);
    FColon->setText(u" : "_s);
    FValue = MakeLabel(u"ValueLabel"_s);
    FType = MakeLabel(u"TypeLabel"_s);
    FType->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FAdd = new QToolButton(this);
    FAdd->setObjectName(u"AddButton"_s);
    FAdd->setAutoRaise(true);
    FAdd->setFocusPolicy(Qt::NoFocus);
    FAdd->setIcon(QIcon(ProgramPicture(u"BTN_FILTER_ADD"_s)));
    FAdd->setToolTip(tr("Add Value"));
    QObject::connect(FAdd, &QToolButton::clicked, this,
                     [this] { FList->AddChildDataNode(Info()->Node() ? Info()->Node() : FList->Root(), -1); });
  }

  void SetUpFont() override
  {
    setFont(FList->font());
    QFont bold = FList->font();
    bold.setBold(true);
    FKey->setFont(bold);
  }

  void UpdateRowUI() override
  {
    TTreeViewVirtualNestedListRowInfo* info = Info();
    const bool data = info->RowType == 0 && info->Node();
    const int h = height();
    for (QWidget* part : std::initializer_list<QWidget*>{FKey, FColon, FValue, FType})
      part->setVisible(data);
    FAdd->setVisible(!data);
    if (!data) {
      const TTreeViewVirtualNestedListDataNode* node = info->Node();
      const int level = node && !node->IsRootNode() ? node->CurrentLevel() : 0;
      FButton->hide();
      FAdd->setGeometry(ScaleValue(this, Indent + LevelIndent * level + ButtonSize + 5), 0, ScaleValue(this, 20), h);
      UpdateRowBackground();
      return;
    }
    const TTreeViewVirtualNestedListDataNode* node = info->Node();
    const int level = std::max(0, node->CurrentLevel() - 1);
    FButton->setVisible(node->IsContainer());
    FButton->setArrowType(node->Expanded ? Qt::DownArrow : Qt::RightArrow);
    FButton->setGeometry(ScaleValue(this, Indent + LevelIndent * level), (h - ScaleValue(this, ButtonSize)) / 2,
                         ScaleValue(this, ButtonSize), ScaleValue(this, ButtonSize));
    FKey->setGeometry(info->KeyLeft, 0, info->KeyWidth, h);
    FKey->setText(node->Key());
    FColon->setGeometry(info->KeyLeft + info->KeyWidth, 0, ScaleValue(this, ColonWidth), h);
    FValue->setGeometry(info->ValueLeft, 0, info->ValueWidth, h);
    FValue->setText(QFontMetrics(FValue->font())
                      .elidedText(node->Value().left(2048).section(u'\n', 0, 0), Qt::ElideRight, info->ValueWidth));
    const QString type = u"   %1   "_s.arg(node->ValueTypeString());
    const int typeWidth = QFontMetrics(FType->font()).horizontalAdvance(type);
    FType->setGeometry(FList->viewport()->width() - typeWidth, 0, typeWidth, h);
    FType->setText(type);
    FType->setCursor(FList->ReadOnly || (node->IsIDField() && !node->IsNewNode) ? Qt::ArrowCursor
                                                                                 : Qt::PointingHandCursor);
    FKey->setCursor(info->CanEditKey() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    FValue->setCursor(info->CanEditValue() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    UpdateRowBackground();
  }

  void UpdateRowBackground() override
  {
    TTreeViewVirtualNestedListRowInfo* info = Info();
    QColor background = FList->BackgroundColor();
    const TTreeViewVirtualNestedListDataNode* node = info->RowType == 0 ? info->Node() : nullptr;
    if (node && !info->Selected && (node->KeyModified || node->ValueModified))
      background = ColorRefToQColor(
        BlendColors(QColorToColorRef(background), QColorToColorRef(FList->EditColor()), 0.4));
    QPalette colors = palette();
    colors.setColor(QPalette::Window, background);
    setPalette(colors);
    if (!node)
      return;
    const bool keyFound = FList->CurrentFoundRowInfo() == info && FList->CurrentFoundPosition() == tpKey;
    const bool valueFound = FList->CurrentFoundRowInfo() == info && FList->CurrentFoundPosition() == tpValue;
    const QColor valueColor = FList->ReadOnly || info->CanEditValue() ? FList->ValueColor(node->ValueType())
                                                                       : QColor(Qt::gray);
    Paint(FKey, keyFound, FList->FontColor());
    Paint(FValue, valueFound, valueColor);
    Paint(FColon, false, FList->FontColor());
    Paint(FType, false, FList->FontColor());
  }

  void Reset() override
  {
    FButton->hide();
    FAdd->hide();
  }

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override
  {
    if (Info() && Info()->RowType == 0 && Info()->Node() && Info()->Node()->IsContainer())
      FList->ToggleDataNode(Info());
    event->accept();
  }

  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // A press on a label selects the line first, then starts what the label does.
    if (event->type() != QEvent::MouseButtonPress || !Info())
      return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    TTreeViewVirtualNestedListRowInfo* info = Info();
    FList->HandleRowMouseDown(info, mouse->button(), mouse->modifiers());
    if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier)
      return true;
    if (watched == FKey && info->CanEditKey())
      FList->BeginEdit(info, tpKey);
    else if (watched == FValue && info->CanEditValue())
      FList->BeginEdit(info, tpValue);
    else if (watched == FType)
      FList->ShowTypeMenu(info);
    return true;
  }

private:
  TTreeViewVirtualNestedListRowInfo* Info() const { return static_cast<TTreeViewVirtualNestedListRowInfo*>(RowInfo); }

  QLabel* MakeLabel(const QString& name)
  {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAutoFillBackground(true);
    label->installEventFilter(this);
    return label;
  }

  void Paint(QLabel* label, bool found, const QColor& text)
  {
    QPalette colors = label->palette();
    colors.setColor(QPalette::Window, found ? FList->FindHighlightColor() : Qt::transparent);
    colors.setColor(QPalette::WindowText, text);
    label->setAutoFillBackground(found);
    label->setPalette(colors);
  }

  TTreeViewVirtualNestedList* FList;
  QToolButton* FButton;
  QLabel* FKey;
  QLabel* FColon;
  QLabel* FValue;
  QLabel* FType;
  QToolButton* FAdd;
};

} // namespace

// ---- The list ----

TTreeViewVirtualNestedList::TTreeViewVirtualNestedList(QWidget* parent) : TVirtualNestedList(parent)
{
  setObjectName(u"TreeViewVirtualNestedList"_s);
  FEditor = new QLineEdit(viewport());
  FEditor->setObjectName(u"TreeViewEditor"_s);
  FEditor->hide();
  FEditor->installEventFilter(this);
  connect(FEditor, &QLineEdit::textEdited, this, &TTreeViewVirtualNestedList::EditorTextChanged);
  FEditColor = ColorRefToQColor(DeverirOptions.GridEditColor);
  ApplyTheme();
  SetRootNode(std::make_unique<TTreeViewVirtualNestedListDataNode>());
}

TTreeViewVirtualNestedList::~TTreeViewVirtualNestedList() = default;

void TTreeViewVirtualNestedList::ApplyTheme()
{
  TVirtualNestedList::ApplyTheme();
  const TDeverirTheme theme = DarkTheme() ? themeDark : themeWindows;
  FFindHighlightColor = ThemeQColor(TThemeColor::DocumentFindHighlight, theme);
  FBooleanValueColor = ThemeQColor(TThemeColor::DocumentBooleanValue, theme);
  FStringValueColor = ThemeQColor(TThemeColor::DocumentStringValue, theme);
  FNumberValueColor = ThemeQColor(TThemeColor::DocumentNumberValue, theme);
  UpdateRowsBackground();
}

QColor TTreeViewVirtualNestedList::ValueColor(TCMDatasetValueType type) const
{
  switch (type) {
  case DatasetValueTypeDouble:
  case DatasetValueTypeInt32:
  case DatasetValueTypeInt64:
  case DatasetValueTypeDecimal128: return FNumberValueColor;
  case DatasetValueTypeString: return FStringValueColor;
  case DatasetValueTypeBool: return FBooleanValueColor;
  case DatasetValueTypeDocument:
  case DatasetValueTypeArray: return QColor(Qt::gray);
  default: return FontColor();
  }
}

TVirtualNestedListRow* TTreeViewVirtualNestedList::CreateRow() { return new TTreeViewVirtualNestedListRow(this); }

std::unique_ptr<TVirtualNestedListRowInfo> TTreeViewVirtualNestedList::CreateRowInfo(TNestedListDataNode*, int)
{
  return std::make_unique<TTreeViewVirtualNestedListRowInfo>(this);
}

void TTreeViewVirtualNestedList::AddLines()
{
  // The row's columns are fixed: the root has no add line.
  AddNodeLines(Root());
}

void TTreeViewVirtualNestedList::AddNodeLines(TTreeViewVirtualNestedListDataNode* node)
{
  for (int i = 0; i < node->ChildNodesCount(); ++i) {
    TTreeViewVirtualNestedListDataNode* child = node->Child(i);
    AppendLine(child, 0);
    if (!child->Expanded)
      continue;
    AddNodeLines(child);
    if (child->IsContainer() && !ReadOnly)
      AppendLine(child, 1);
  }
}

// ---- Loading and saving ----

void TTreeViewVirtualNestedList::LoadChildNodes(TTreeViewVirtualNestedListDataNode* parent)
{
  const int count = CCDeverir->obtainChildNodesCountFromDatasetNode(parent->NodeHandle);
  for (int i = 0; i < count; ++i) {
    auto* child = static_cast<TTreeViewVirtualNestedListDataNode*>(
      parent->AddChildNode(std::make_unique<TTreeViewVirtualNestedListDataNode>()));
    child->NodeHandle = CCDeverir->obtainChildNodeFromDatasetNode(parent->NodeHandle, i);
    child->IsNewNode = false;
    child->LoadDataFromNodeHandle();
    child->Expanded = child->IsContainer() && FExpandedPathSet.contains(child->NodePath());
    LoadChildNodes(child);
  }
}

void TTreeViewVirtualNestedList::LoadListData()
{
  EndEdit();
  const int current = MouseDownRowIndex();
  auto root = std::make_unique<TTreeViewVirtualNestedListDataNode>();
  root->NodeHandle = DatasetTree;
  root->IsNewNode = false;
  root->LoadDataFromNodeHandle();
  if (DatasetTree)
    LoadChildNodes(root.get());
  FFoundRowInfo = nullptr;
  FFoundPosition = tpNone;
  SetRootNode(std::move(root));
  NestedListChanged = false;
  ReloadRows();
  if (!RowInfos().isEmpty())
    SelectRow(Line(std::clamp(current, 0, int(RowInfos().size()) - 1)));
}

bool TTreeViewVirtualNestedList::SaveListData()
{
  EndEdit();
  if (!NestedListChanged)
    return true;
  TDeverirHandle errorNode = 0;
  // Without a host to write the tree nothing is saved, and the list stays changed.
  if (TreeViewOnSave && TreeViewOnSave(DatasetRowIndex, errorNode)) {
    NestedListChanged = false;
    return true;
  }
  // Show the failing node: its ancestors open, its value in the editor.
  QList<TNestedListDataNode*> nodes;
  Root()->ObtainAllChildNodes(nodes);
  for (TNestedListDataNode* candidate : std::as_const(nodes)) {
    auto* node = static_cast<TTreeViewVirtualNestedListDataNode*>(candidate);
    if (errorNode == 0 || node->NodeHandle != errorNode)
      continue;
    ShowNode(node);
    if (TTreeViewVirtualNestedListRowInfo* row = DataRowOf(node); row && row->Displaying) {
      MakeCurrentRow(row);
      if (row->CanEditValue())
        BeginEdit(row, tpValue);
    }
    break;
  }
  emit TreeViewOnChange();
  return false;
}

void TTreeViewVirtualNestedList::NotifyChanged()
{
  NestedListChanged = true;
  emit TreeViewOnChange();
}

// ---- Expanding ----

void TTreeViewVirtualNestedList::MarkExpanded(TTreeViewVirtualNestedListDataNode* node)
{
  node->Expanded = true;
  if (node->IsRootNode())
    return;
  const QString path = node->NodePath();
  if (!FExpandedPathSet.contains(path)) {
    FExpandedPathSet.insert(path);
    FExpandedNodePaths << path;
  }
}

void TTreeViewVirtualNestedList::ShowNode(TTreeViewVirtualNestedListDataNode* node)
{
  for (auto* up = static_cast<TTreeViewVirtualNestedListDataNode*>(node->ParentNode()); up && !up->IsRootNode();
       up = static_cast<TTreeViewVirtualNestedListDataNode*>(up->ParentNode()))
    MarkExpanded(up);
  ReloadRows();
  if (TTreeViewVirtualNestedListRowInfo* row = DataRowOf(node); row && row->Displaying && !ScrollIntoView(row))
    RefreshDisplayRows();
}

void TTreeViewVirtualNestedList::ExpandDataNode(TTreeViewVirtualNestedListDataNode* node, bool expandAll)
{
  EndEdit();
  node = node ? node : Root();
  MarkExpanded(node);
  if (expandAll) {
    QList<TNestedListDataNode*> nodes;
    node->ObtainAllChildNodes(nodes);
    for (TNestedListDataNode* child : std::as_const(nodes))
      if (static_cast<TTreeViewVirtualNestedListDataNode*>(child)->IsContainer())
        MarkExpanded(static_cast<TTreeViewVirtualNestedListDataNode*>(child));
  }
  ReloadRows();
}

void TTreeViewVirtualNestedList::CollapseDataNode(TTreeViewVirtualNestedListDataNode* node, bool collapseAll)
{
  EndEdit();
  node = node ? node : Root();
  node->Expanded = node->IsRootNode();
  if (node->IsRootNode()) {
    FExpandedNodePaths.clear();
    FExpandedPathSet.clear();
  } else if (FExpandedPathSet.remove(node->NodePath())) {
    FExpandedNodePaths.removeAll(node->NodePath());
  }
  if (collapseAll) {
    QList<TNestedListDataNode*> nodes;
    node->ObtainAllChildNodes(nodes);
    for (TNestedListDataNode* child : std::as_const(nodes)) {
      child->Expanded = false;
      const QString path = static_cast<TTreeViewVirtualNestedListDataNode*>(child)->NodePath();
      if (FExpandedPathSet.remove(path))
        FExpandedNodePaths.removeAll(path);
    }
  }
  ReloadRows();
}

void TTreeViewVirtualNestedList::ToggleDataNode(TTreeViewVirtualNestedListRowInfo* rowInfo)
{
  if (!rowInfo || !rowInfo->Node() || !rowInfo->Node()->IsContainer())
    return;
  if (rowInfo->Node()->Expanded)
    CollapseDataNode(rowInfo->Node(), false);
  else
    ExpandDataNode(rowInfo->Node(), false);
}

void TTreeViewVirtualNestedList::MakeCurrentRow(TTreeViewVirtualNestedListRowInfo* rowInfo)
{
  if (rowInfo && rowInfo->Displaying)
    HandleRowMouseDown(rowInfo, Qt::LeftButton, Qt::NoModifier);
}

void TTreeViewVirtualNestedList::SelectDataRowByNodePath(const QString& nodePath)
{
  TTreeViewVirtualNestedListDataNode* node = Root();
  TTreeViewVirtualNestedListDataNode* found = nullptr;
  for (const QString& key : SplitNodePath(nodePath)) {
    TTreeViewVirtualNestedListDataNode* next = nullptr;
    for (int i = 0; i < node->ChildNodesCount() && !next; ++i)
      if (node->Child(i)->Key() == key)
        next = node->Child(i);
    if (!next)
      break;
    found = node = next;
  }
  if (!found)
    return;
  ShowNode(found);
  MakeCurrentRow(DataRowOf(found));
}

void TTreeViewVirtualNestedList::HandleRowMouseDown(TVirtualNestedListRowInfo* rowInfo, Qt::MouseButton button,
                                                    Qt::KeyboardModifiers modifiers)
{
  EndEdit();
  TVirtualNestedList::HandleRowMouseDown(rowInfo, button, modifiers);
  if (!FTextToFind.isEmpty() && FFoundRowInfo != rowInfo) {
    FFoundRowInfo = nullptr;
    FFoundPosition = tpNone;
    UpdateRowsBackground();
  }
}

// ---- In-place editing ----

void TTreeViewVirtualNestedList::BeginEdit(TTreeViewVirtualNestedListRowInfo* rowInfo, TTreeViewRowPosition position)
{
  EndEdit();
  if (!rowInfo || !rowInfo->Displaying || (position == tpKey && !rowInfo->CanEditKey()) ||
      (position == tpValue && !rowInfo->CanEditValue()) || (position != tpKey && position != tpValue))
    return;
  FEditingRowInfo = rowInfo;
  FEditingPosition = position;
  FRecoveryText = position == tpKey ? rowInfo->Node()->Key() : rowInfo->Node()->Value();
  FRecoveryKeyModified = rowInfo->Node()->KeyModified;
  FRecoveryValueModified = rowInfo->Node()->ValueModified;
  FEditor->setText(FRecoveryText);
  FEditor->selectAll();
  ScrollIntoView(rowInfo);
  PlaceEditor();
  FEditor->show();
  FEditor->setFocus();
}

void TTreeViewVirtualNestedList::PlaceEditor()
{
  const TVirtualNestedListRow* row = ObtainDisplayRow(FEditingRowInfo);
  if (!row) {
    FEditor->hide();
    return;
  }
  const bool key = FEditingPosition == tpKey;
  const int left = key ? FEditingRowInfo->KeyLeft : FEditingRowInfo->ValueLeft;
  const int width = key ? std::max(FEditingRowInfo->KeyWidth, ScaleValue(this, 120))
                        : std::max(viewport()->width() - left - ScaleValue(this, TypeRoom), ScaleValue(this, 80));
  FEditor->setGeometry(row->x() + left, row->y(), width, row->height());
  FEditor->raise();
}

void TTreeViewVirtualNestedList::AfterDisplayRowsUpdated()
{
  if (FEditor && FEditor->isVisible())
    PlaceEditor();
}

void TTreeViewVirtualNestedList::EditorTextChanged(const QString& text)
{
  TTreeViewVirtualNestedListDataNode* node = FEditingRowInfo ? FEditingRowInfo->Node() : nullptr;
  if (!node)
    return;
  if (FEditingPosition == tpKey) {
    node->SetKey(text);
    node->KeyModified = true;
  } else {
    node->SetValue(text);
    node->ValueModified = true;
  }
  if (FFoundRowInfo == FEditingRowInfo && FFoundPosition == FEditingPosition && !TextContains(text, FTextToFind, FMatchCase))
    FFoundRowInfo = nullptr;
  RecalculateRowsFrom(FEditingRowInfo);
  UpdateRowDisplay(FEditingRowInfo);
  NotifyChanged();
}

void TTreeViewVirtualNestedList::EndEdit()
{
  if (!FEditingRowInfo)
    return;
  FEditingRowInfo = nullptr;
  FEditingPosition = tpNone;
  const bool hadFocus = FEditor->hasFocus();
  FEditor->hide();
  if (hadFocus)
    setFocus();
  emit EditFinished();
}

// ---- Value operations ----

TTreeViewVirtualNestedListDataNode* TTreeViewVirtualNestedList::AddChildDataNode(TTreeViewVirtualNestedListDataNode* parent,
                                                                                 int index)
{
  EndEdit();
  if (!parent || ReadOnly || !parent->NodeHandle || !parent->IsContainer())
    return nullptr;
  const TDeverirHandle handle = CCDeverir->insertChildNodeToDatasetNode(parent->NodeHandle, index);
  if (!handle)
    return nullptr;
  auto created = std::make_unique<TTreeViewVirtualNestedListDataNode>();
  created->NodeHandle = handle;
  created->LoadDataFromNodeHandle();
  created->KeyModified = created->ValueModified = true;
  auto* node = static_cast<TTreeViewVirtualNestedListDataNode*>(
    index < 0 ? parent->AddChildNode(std::move(created)) : parent->InsertChildNodeAtIndex(std::move(created), index));
  ReloadFromHandles(parent);
  if (!parent->IsRootNode())
    MarkExpanded(parent);
  ShowNode(node);
  TTreeViewVirtualNestedListRowInfo* row = DataRowOf(node);
  MakeCurrentRow(row);
  BeginEdit(row, row && row->CanEditKey() ? tpKey : tpValue);
  NotifyChanged();
  return node;
}

void TTreeViewVirtualNestedList::ReloadFromHandles(TTreeViewVirtualNestedListDataNode* parent)
{
  parent->LoadDataFromNodeHandle();
  for (int i = 0; i < parent->ChildNodesCount(); ++i)
    parent->Child(i)->LoadDataFromNodeHandle();
}

void TTreeViewVirtualNestedList::AfterChildNodeRemoved(TNestedListDataNode* parentNode)
{
  // The engine's children that no node stands for any more are the deleted ones.
  auto* parent = static_cast<TTreeViewVirtualNestedListDataNode*>(parentNode);
  if (parent->NodeHandle) {
    QSet<TDeverirHandle> kept;
    for (int i = 0; i < parent->ChildNodesCount(); ++i)
      kept.insert(parent->Child(i)->NodeHandle);
    for (int i = CCDeverir->obtainChildNodesCountFromDatasetNode(parent->NodeHandle) - 1; i >= 0; --i) {
      const TDeverirHandle child = CCDeverir->obtainChildNodeFromDatasetNode(parent->NodeHandle, i);
      if (!kept.contains(child))
        CCDeverir->deleteChildNodeAtDatasetNode(parent->NodeHandle, child);
    }
  }
  ReloadFromHandles(parent);
  if (FFoundRowInfo && FFoundRowInfo->MarkDeleted)
    FFoundRowInfo = nullptr;
  EndEdit();
  NotifyChanged();
}

bool TTreeViewVirtualNestedList::ConfirmContainerLoss(const TTreeViewVirtualNestedListDataNode* node)
{
  if (!node->IsContainer() || node->ChildNodesCount() == 0)
    return true;
  const QString message = node->ValueType() == DatasetValueTypeDocument
                            ? tr("Change from Document type to other type will remove all of its items, are you sure to change?")
                            : tr("Change from Array type to other type will remove all of its items, are you sure to change?");
  return WAskYesNo(tr("Change Type"), message, tr("Yes"), tr("No"), false, true, StockIconInformation) == mrYes;
}

void TTreeViewVirtualNestedList::AfterValueChanged(TTreeViewVirtualNestedListDataNode* node, bool rebuild)
{
  node->ValueModified = true;
  TTreeViewVirtualNestedListRowInfo* row = DataRowOf(node);
  if (FFoundRowInfo == row && FFoundPosition == tpValue && !TextContains(node->Value(), FTextToFind, FMatchCase))
    FFoundRowInfo = nullptr;
  if (rebuild || !row || !row->Displaying) {
    ReloadRows();
  } else {
    RecalculateRowsFrom(row);
    UpdateRowDisplay(row);
  }
  NotifyChanged();
}

bool TTreeViewVirtualNestedList::ChangeNodeType(TTreeViewVirtualNestedListDataNode* node, TCMDatasetValueType valueType)
{
  EndEdit();
  if (!node || ReadOnly || node->ValueType() == valueType || !ConfirmContainerLoss(node))
    return false;
  RemoveRowInfosOfDescendants(node);
  node->SetValueType(valueType);
  if (node->IsContainer())
    MarkExpanded(node);
  AfterValueChanged(node, true);
  return true;
}

bool TTreeViewVirtualNestedList::SetNodeNull(TTreeViewVirtualNestedListDataNode* node)
{
  EndEdit();
  if (!node || ReadOnly || !ConfirmContainerLoss(node))
    return false;
  RemoveRowInfosOfDescendants(node);
  node->SetValueType(DatasetValueTypeNull);
  AfterValueChanged(node, true);
  return true;
}

bool TTreeViewVirtualNestedList::SetNodeEmptyString(TTreeViewVirtualNestedListDataNode* node)
{
  EndEdit();
  if (!node || ReadOnly || !ConfirmContainerLoss(node))
    return false;
  RemoveRowInfosOfDescendants(node);
  if (node->ValueType() != DatasetValueTypeString)
    node->SetValueType(DatasetValueTypeString);
  node->SetValue(QString());
  AfterValueChanged(node, true);
  return true;
}

bool TTreeViewVirtualNestedList::SetNodeGUID(TTreeViewVirtualNestedListDataNode* node, int tag)
{
  EndEdit();
  if (!node || ReadOnly || !ConfirmContainerLoss(node))
    return false;
  if (node->IsContainer()) {
    RemoveRowInfosOfDescendants(node);
    node->SetValueType(DatasetValueTypeString);
  }
  node->SetGUIDValue(tag <= 2, tag == 2 || tag == 4);
  AfterValueChanged(node, true);
  return true;
}

void TTreeViewVirtualNestedList::PasteNode(TTreeViewVirtualNestedListDataNode* node, const QString& text)
{
  EndEdit();
  if (!node || ReadOnly || !node->CanEditValue())
    return;
  node->SetValue(text);
  AfterValueChanged(node, false);
}

QString TTreeViewVirtualNestedList::NodeText(const TTreeViewVirtualNestedListDataNode* node) const
{
  if (node->IsContainer() && node->NodeHandle)
    return CCDeverir->obtainStringValueFromDatasetNode(node->NodeHandle);
  return node->Value();
}

QList<TTreeViewVirtualNestedListDataNode*> TTreeViewVirtualNestedList::SelectedDataNodes() const
{
  QList<TTreeViewVirtualNestedListDataNode*> nodes;
  for (const int index : SelectedRowIndexes())
    if (Line(index)->IsDataRow() && Line(index)->Node())
      nodes << Line(index)->Node();
  return nodes;
}

QString TTreeViewVirtualNestedList::SelectedNodesText() const
{
  QStringList texts;
  for (const TTreeViewVirtualNestedListDataNode* node : SelectedDataNodes())
    texts << NodeText(node);
  return texts.join(u"\r\n"_s);
}

void TTreeViewVirtualNestedList::SetBackTreeViewValueData(const QByteArray& data)
{
  auto* node = static_cast<TTreeViewVirtualNestedListDataNode*>(SelectedDataNode());
  if (!node || ReadOnly)
    return;
  EndEdit();
  if (node->IsBinaryType() && node->ValueType() != DatasetValueTypeUUID)
    node->SetRawValue(data);
  else
    node->SetValue(QString::fromUtf8(data.left(data.indexOf('\0') < 0 ? data.size() : data.indexOf('\0'))));
  AfterValueChanged(node, false);
}

// ---- Find and replace ----

bool TTreeViewVirtualNestedList::FindText(const QString& text, bool forward, bool includeCurrent, bool matchCase)
{
  if (text.isEmpty() || Root()->ChildNodesCount() == 0)
    return false;
  EndEdit();
  FTextToFind = text;
  FMatchCase = matchCase;
  // Every key and value place in tree order: a node's key, its value, then its children.
  QList<TNestedListDataNode*> nodes;
  Root()->ObtainAllChildNodes(nodes);
  QList<QPair<TTreeViewVirtualNestedListDataNode*, TTreeViewRowPosition>> places;
  for (TNestedListDataNode* candidate : std::as_const(nodes)) {
    auto* node = static_cast<TTreeViewVirtualNestedListDataNode*>(candidate);
    places.append({node, tpKey});
    places.append({node, tpValue});
  }
  const auto matches = [&](const QPair<TTreeViewVirtualNestedListDataNode*, TTreeViewRowPosition>& place) {
    const auto* parent = static_cast<const TTreeViewVirtualNestedListDataNode*>(place.first->ParentNode());
    if (place.second == tpKey)
      return parent->ValueType() != DatasetValueTypeArray && TextContains(place.first->Key(), text, matchCase);
    return !place.first->IsContainer() && TextContains(place.first->Value(), text, matchCase);
  };
  // The start: the current match; else the current line (its key forward, its value backward,
  // itself included); else the first or the last place.
  const qsizetype count = places.size();
  qsizetype start = forward ? 0 : count - 1;
  bool include = true;
  if (FFoundRowInfo && FFoundRowInfo->Node()) {
    start = places.indexOf(qMakePair(FFoundRowInfo->Node(), FFoundPosition));
    include = includeCurrent;
  } else if (const auto* line = Line(MouseDownRowIndex()); line && line->IsDataRow() && line->Node()) {
    start = places.indexOf(qMakePair(line->Node(), forward ? tpKey : tpValue));
  }
  // Each place once; a start stepped over is examined last.
  for (qsizetype k = 0; k < count; ++k) {
    const qsizetype offset = include ? k : k + 1;
    const qsizetype at = ((start + (forward ? offset : -offset)) % count + count) % count;
    if (!matches(places.at(at)))
      continue;
    TTreeViewVirtualNestedListDataNode* node = places.at(at).first;
    ShowNode(node);
    FFoundRowInfo = DataRowOf(node);
    FFoundPosition = places.at(at).second;
    MakeCurrentRow(FFoundRowInfo);
    UpdateRowsBackground();
    return true;
  }
  FFoundRowInfo = nullptr;
  FFoundPosition = tpNone;
  UpdateRowsBackground();
  return false;
}

QPair<int, int> TTreeViewVirtualNestedList::ReplaceText(const QString& text, const QString& replacement, bool matchCase,
                                                        bool replaceAll)
{
  QPair<int, int> result{0, 0};
  if (ReadOnly || text.isEmpty() || Root()->ChildNodesCount() == 0)
    return result;
  EndEdit();
  const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const auto replaceIn = [&](TTreeViewVirtualNestedListDataNode* node, TTreeViewRowPosition position) {
    ++result.first;
    if (position == tpKey && node->CanEditKey()) {
      node->SetKey(QString(node->Key()).replace(text, replacement, sensitivity));
      node->KeyModified = true;
    } else if (position == tpValue && node->CanEditValue()) {
      node->SetValue(QString(node->Value()).replace(text, replacement, sensitivity));
      node->ValueModified = true;
    } else {
      return;
    }
    ++result.second;
  };
  if (!replaceAll) {
    if (FFoundRowInfo && FFoundRowInfo->Node())
      replaceIn(FFoundRowInfo->Node(), FFoundPosition);
  } else {
    QList<TNestedListDataNode*> nodes;
    Root()->ObtainAllChildNodes(nodes);
    TTreeViewVirtualNestedListDataNode* first = nullptr;
    for (TNestedListDataNode* candidate : std::as_const(nodes)) {
      auto* node = static_cast<TTreeViewVirtualNestedListDataNode*>(candidate);
      const auto* parent = static_cast<const TTreeViewVirtualNestedListDataNode*>(node->ParentNode());
      const bool keyMatch = parent->ValueType() != DatasetValueTypeArray && TextContains(node->Key(), text, matchCase);
      const bool valueMatch = !node->IsContainer() && TextContains(node->Value(), text, matchCase);
      if (keyMatch)
        replaceIn(node, tpKey);
      if (valueMatch)
        replaceIn(node, tpValue);
      if ((keyMatch || valueMatch) && !first)
        first = node;
    }
    if (first)
      ShowNode(first);
  }
  if (result.second > 0) {
    ReloadRows();
    NotifyChanged();
  }
  return result;
}

void TTreeViewVirtualNestedList::EndFind()
{
  FTextToFind.clear();
  FFoundRowInfo = nullptr;
  FFoundPosition = tpNone;
  UpdateRowsBackground();
}

// ---- Menus and keys ----

void TTreeViewVirtualNestedList::FillTypeMenu(QMenu* menu, TTreeViewVirtualNestedListDataNode* node)
{
  for (const TTypeItem& item : MainTypes) {
    QAction* action = menu->addAction(tr(item.Name));
    action->setCheckable(true);
    action->setChecked(node && node->ValueType() == item.Type);
    const TCMDatasetValueType type = item.Type;
    connect(action, &QAction::triggered, this, [this, node, type] { ChangeNodeType(node, type); });
  }
}

void TTreeViewVirtualNestedList::ShowTypeMenu(TTreeViewVirtualNestedListRowInfo* rowInfo)
{
  TTreeViewVirtualNestedListDataNode* node = rowInfo ? rowInfo->Node() : nullptr;
  const TVirtualNestedListRow* row = ObtainDisplayRow(rowInfo);
  if (!node || !row || ReadOnly || (node->IsIDField() && !node->IsNewNode))
    return;
  QMenu menu(this);
  FillTypeMenu(&menu, node);
  menu.exec(row->mapToGlobal(QPoint(row->width() - ScaleValue(this, TypeRoom), row->height())));
}

void TTreeViewVirtualNestedList::FillRightClickMenu(QMenu* menu, TTreeViewVirtualNestedListRowInfo* rowInfo)
{
  menu->clear();
  TTreeViewVirtualNestedListDataNode* node = rowInfo ? rowInfo->Node() : nullptr;
  const auto add = [&](const QString& text, bool enabled, auto&& slot) {
    QAction* action = menu->addAction(text);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  const bool container = rowInfo && rowInfo->IsDataRow() && node && node->IsContainer();
  if (ReadOnly) {
    if (container && SelectedRowIndexes().size() == 1) {
      add(tr("Expand"), true, [this, node] { ExpandDataNode(node, true); });
      add(tr("Collapse"), true, [this, node] { CollapseDataNode(node, true); });
      menu->addSeparator();
    }
    add(tr("Expand All"), true, [this] { ExpandDataNode(nullptr, true); });
    add(tr("Collapse All"), true, [this] { CollapseDataNode(nullptr, true); });
    menu->addSeparator();
    add(tr("Copy"), true, [this] { QApplication::clipboard()->setText(SelectedNodesText()); });
    return;
  }
  if (!rowInfo) {
    add(tr("Add Value"), false, [] {});
    menu->addSeparator();
    add(tr("Expand All"), true, [this] { ExpandDataNode(nullptr, true); });
    add(tr("Collapse All"), true, [this] { CollapseDataNode(nullptr, true); });
    return;
  }
  if (!rowInfo->IsDataRow()) {
    TTreeViewVirtualNestedListDataNode* target = node ? node : Root();
    add(tr("Add Value"), target->NodeHandle != 0, [this, target] { AddChildDataNode(target, -1); });
    return;
  }
  if (container) {
    add(tr("Expand"), true, [this, node] { ExpandDataNode(node, true); });
    add(tr("Collapse"), true, [this, node] { CollapseDataNode(node, true); });
    menu->addSeparator();
  }
  const bool column = node->ParentNode()->IsRootNode();
  const bool editable = !(node->IsIDField() && !node->IsNewNode) && !column;
  auto* parent = static_cast<TTreeViewVirtualNestedListDataNode*>(node->ParentNode());
  add(tr("Insert Value"), editable, [this, parent, node] { AddChildDataNode(parent, node->NodeIndex()); });
  add(tr("Delete Value"), rowInfo->CanDeleteRow(), [this, rowInfo] { DeleteRowInfo(rowInfo); });
  menu->addSeparator();
  add(tr("Set to Empty String"), !(node->IsIDField() && !node->IsNewNode), [this, node] { SetNodeEmptyString(node); });
  add(tr("Set to NULL"), !(node->IsIDField() && !node->IsNewNode), [this, node] { SetNodeNull(node); });
  if (node->ValueType() == DatasetValueTypeString) {
    QMenu* guid = menu->addMenu(tr("Generate UUID"));
    guid->setEnabled(editable || column);
    const char* forms[] = {"Default (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx)", "With Hyphens, Upper Case",
                           "No Hyphens, Lower Case", "No Hyphens, Upper Case"};
    for (int tag = 1; tag <= 4; ++tag)
      connect(guid->addAction(tr(forms[tag - 1])), &QAction::triggered, this, [this, node, tag] { SetNodeGUID(node, tag); });
  }
  QMenu* types = menu->addMenu(tr("Value Type"));
  types->setEnabled(editable || column);
  FillTypeMenu(types, node);
  menu->addSeparator();
  add(tr("Copy"), true, [this] { QApplication::clipboard()->setText(SelectedNodesText()); });
  add(tr("Paste"), node->CanEditValue(), [this, node] { PasteNode(node, QApplication::clipboard()->text()); });
}

void TTreeViewVirtualNestedList::contextMenuEvent(QContextMenuEvent* event)
{
  const TVirtualNestedListRow* row = ObtainDisplayRowAt(viewport()->mapFrom(this, event->pos()));
  if (row && row->geometry().top() > viewport()->mapFrom(this, event->pos()).y())
    row = nullptr;
  QMenu menu(this);
  FillRightClickMenu(&menu, row ? static_cast<TTreeViewVirtualNestedListRowInfo*>(row->RowInfo) : nullptr);
  menu.exec(event->globalPos());
}

void TTreeViewVirtualNestedList::keyPressEvent(QKeyEvent* event)
{
  TTreeViewVirtualNestedListRowInfo* current = Line(MouseDownRowIndex());
  TTreeViewVirtualNestedListDataNode* node = current && current->IsDataRow() ? current->Node() : nullptr;
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_F2:
    if (current && !current->IsDataRow() && event->key() != Qt::Key_F2)
      AddChildDataNode(current->Node() ? current->Node() : Root(), -1);
    else if (current && current->CanEditKey())
      BeginEdit(current, tpKey);
    else if (current && current->CanEditValue())
      BeginEdit(current, tpValue);
    break;
  case Qt::Key_Delete:
    if (!ReadOnly)
      DeleteSelectedRows();
    break;
  case Qt::Key_Left:
    if (node && node->IsContainer() && node->Expanded)
      CollapseDataNode(node, false);
    else if (current && current->Node() && !current->Node()->IsRootNode())
      MakeCurrentRow(DataRowOf(current->IsDataRow() ? static_cast<TTreeViewVirtualNestedListDataNode*>(
                                                        current->Node()->ParentNode())
                                                    : current->Node()));
    break;
  case Qt::Key_Right:
    if (node && node->IsContainer() && !node->Expanded)
      ExpandDataNode(node, false);
    else if (node && node->IsContainer())
      MakeCurrentRow(Line(MouseDownRowIndex() + 1));
    break;
  default:
    if (!HandleKeyDown(event))
      TVirtualNestedList::keyPressEvent(event);
    return;
  }
  event->accept();
}

bool TTreeViewVirtualNestedList::eventFilter(QObject* watched, QEvent* event)
{
  // Escape puts the text back; Enter ends the edit.
  if (watched == FEditor && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape && FEditingRowInfo) {
      FEditor->setText(FRecoveryText);
      TTreeViewVirtualNestedListDataNode* node = FEditingRowInfo->Node();
      if (FEditingPosition == tpKey)
        node->SetKey(FRecoveryText);
      else
        node->SetValue(FRecoveryText);
      node->KeyModified = FRecoveryKeyModified;
      node->ValueModified = FRecoveryValueModified;
      RecalculateRowsFrom(FEditingRowInfo);
      UpdateRowDisplay(FEditingRowInfo);
      EndEdit();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      EndEdit();
      return true;
    }
  }
  if (watched == FEditor && event->type() == QEvent::FocusOut && FEditingRowInfo)
    EndEdit();
  return TVirtualNestedList::eventFilter(watched, event);
}

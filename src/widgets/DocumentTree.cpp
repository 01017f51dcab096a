/*
 * Shows a dataset row as an editable tree of keys, values and types, laid over the engine's own
 * tree. A node caches what the engine holds for its handle, and its setters write straight through
 * to that handle. Children are read a level at a time; the expanded part of the tree is flattened
 * into line infos, which are measured first and then drawn by row widgets with one shared in-place
 * editor on top. Menus, Tab, find and replace change nodes, mark them as modified, rebuild or
 * remeasure the lines and then signal the host, which saves the tree when SaveListData asks. Kept
 * pointers to lines and nodes must be dropped when their nodes go.
 */
#include "widgets/DocumentTree.h"

#include "core/ColorRoutines.h"
#include "DateTimeFormat.h"
#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/MessageBoxes.h"
#include "core/SizeDateTexts.h"
#include "engine/CCDeverir.h"
#include "forms/ScaledFonts.h"
#include "forms/WDialogs.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "widgets/DatasetValueTypeNames.h"
#include "widgets/ExEditor.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTimeEdit>
#include <QToolButton>
#include <QUuid>

#include <cmath>
#include <span>

using namespace Qt::StringLiterals;

namespace {

// Layout measures before scaling; they go through ScaleValue where they are used. Measuring in
// CalculateDisplayRect and drawing in UpdateRowUI build the same sums from them, so a change has
// to suit both. At scale 1 and two levels deep the expand button starts at 10 + 30 * 2 = 70 and
// the key at 70 + 18 + 5 = 93.
constexpr int Indent = 10;
constexpr int LevelIndent = 30;
constexpr int ButtonSize = 18;
constexpr int ColonWidth = 15;
constexpr int MaxKeyWidth = 250;
constexpr int TypeRoom = 110;
constexpr int ShowMoreRoom = 24;
constexpr int ExternalEditRoom = 25;

// An empty search text matches nothing here, whereas QString::contains alone would find it in any
// text. Searching, highlighting and the check whether an edited match still holds share this test,
// so they agree on what a match is.
bool TextContains(const QString& text, const QString& subText, bool matchCase)
{
  return !text.isEmpty() && !subText.isEmpty() &&
         text.contains(subText, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// The key "a.b" comes out as a\.b, so its point does not read as a step down the tree. NodePath
// and LoadChildNodes both build paths from this form, and the remembered expanded paths are
// compared as plain strings, so the two must go on escaping alike.
QString EscapedPathKey(const QString& key)
{
  // "\", ".", '"' and white space are written after a "\", so that a path reads back the keys.
  QString escaped;
  escaped.reserve(key.size());
  for (const QChar c : key) {
    // Up to 0x20 means the space and the control characters below it, the same set that
    // SplitNodePath treats as separators.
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
  // Tells a key that is there but empty from no key at all: a pair of double quotes alone yields
  // one empty key, while the two points in "a..b" yield just "a" and "b". The path a\.b.c gives
  // the keys "a.b" and "c".
  bool any = false;
  for (qsizetype i = 0; i < path.size(); ++i) {
    const QChar c = path.at(i);
    // The character after a backslash is taken as it is, inside quotes too. A backslash that ends
    // the path has nothing to escape and falls through to the last branch, which keeps it as part
    // of the key.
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
  // The cache is set even without a handle, so an unbound node still shows its key. KeyModified is
  // left to the callers, since Escape and a cancelled replacement put an old key back together
  // with its old mark.
  FKey = key;
  if (NodeHandle)
    CCDeverir->setKeyToDatasetNode(NodeHandle, key);
}

// The cached text is the one passed in, not what the engine made of it; it is read back when
// LoadDataFromNodeHandle runs next. That keeps the text as typed while EditorTextChanged calls
// this on each change. ValueModified is the caller's to set.
void TTreeViewVirtualNestedListDataNode::SetValue(const QString& value)
{
  FValue = value;
  if (NodeHandle)
    CCDeverir->setValueToDatasetNode(NodeHandle, value);
}

// Type and display text are read back because the engine may not take the type asked for;
// ChangeNodeType finds a refusal by comparing the two afterwards. The child nodes are destroyed in
// any case, so lines that stand for them have to be removed before this call.
void TTreeViewVirtualNestedListDataNode::SetValueType(TCMDatasetValueType valueType)
{
  FValueType = valueType;
  if (NodeHandle) {
    CCDeverir->changeTypeForDatasetNode(NodeHandle, valueType);
    FValueType = CCDeverir->obtainValueTypeFromDatasetNode(NodeHandle);
    FValue = CCDeverir->obtainDisplayValueFromDatasetNode(NodeHandle);
  }
  RemoveAllChildNodes();
  // With a handle the children count as unread, so LoadChildNodes fetches what the engine has
  // under the new type. Without one there is nothing to read and the node is complete as it
  // stands.
  ChildNodesLoaded = NodeHandle == 0;
}

// WithoutBraces gives 36 characters with hyphens, Id128 the 32 hexadecimal digits alone. Both come
// in lower case, so just the upper-case forms need a conversion.
void TTreeViewVirtualNestedListDataNode::SetGUIDValue(bool withHyphen, bool upperCase)
{
  QString text = QUuid::createUuid().toString(withHyphen ? QUuid::WithoutBraces : QUuid::Id128);
  SetValue(upperCase ? text.toUpper() : text);
}

// Bytes have no text of their own here, so the display text is fetched from the engine after the
// write. Without a handle there is nowhere to put them and the node stays as it was.
void TTreeViewVirtualNestedListDataNode::SetRawValue(const QByteArray& data)
{
  if (!NodeHandle)
    return;
  CCDeverir->setRawValueToDatasetNode(NodeHandle, data.constData(), data.size());
  FValue = CCDeverir->obtainDisplayValueFromDatasetNode(NodeHandle);
}

// Refreshes the node's own key, value and type and nothing else: its children, its modified marks
// and its expanded state stay. Callers run it after changes in the engine that can alter the key
// or display text of a node they did not set themselves.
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
  return ValueTypeName(FValueType);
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

// A deeper "_id" is an ordinary field. Together with IsNewNode this locks an existing one: its
// key, value and type stay and it cannot be deleted, while one just added can still be filled in.
bool TTreeViewVirtualNestedListDataNode::IsIDField() const { return FKey == u"_id"_s && CurrentLevel() == 1; }

// Climbs to the root, which has no parent and contributes the empty path, so no path starts with a
// point. A field "x.y" inside the column "doc" gives doc.x\.y. The path depends on the keys at the
// time of the call: renaming a node changes its own path and those of its descendants.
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

// Whether the value can be typed as text. Containers, raw data and types without a value are
// named; the rest is decided by the order of the enumeration, since types from DatasetValueTypeSet
// on are refused. In-place editing, Tab, paste and replace all ask here before they write.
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
  // RowType 0 is a node's own line, 1 the add line under an expanded container. ReadOnly is not
  // looked at, unlike in CanEditKey and CanEditValue, so DeleteValue and the Delete key test it
  // themselves and the menu of a read-only list has no delete item.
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

bool TTreeViewVirtualNestedListRowInfo::SupportExternalEdit() const
{
  return RowType == 0 && Node() && Node()->ValueType() == DatasetValueTypeDateTime;
}

// Works out where key and value go and stores it in the line info, from which UpdateRowUI and
// PlaceEditor take their geometry; it therefore has to run before either. At scale 1, one level
// deep, the key starts at 10 + 30 + 18 + 5 = 63. With 64 for the key the value starts at 63 + 64 +
// 20 = 147, and a list 600 wide leaves 600 - 130 - 147 = 323 for it.
void TTreeViewVirtualNestedListRowInfo::CalculateDisplayRect()
{
  const auto* list = static_cast<const TTreeViewVirtualNestedList*>(NestedList);
  const QFontMetrics metrics(list->font());
  const int lineHeight = std::max(metrics.height() + ScaleValue(list, 4), ScaleValue(list, ButtonSize));
  NeedShowMore = false;
  if (RowType != 0 || !Node()) {
    LineHeight = ScaleValue(list, 20);
    DisplayRect.setSize({0, LineHeight});
    return;
  }
  // The key is measured in bold because SetUpFont gives its label a bold font; measured in the
  // plain font it would be cut off.
  QFont bold = list->font();
  bold.setBold(true);
  const int level = std::max(0, Node()->CurrentLevel() - 1);
  int x = ScaleValue(list, Indent + LevelIndent * level + ButtonSize + 5);
  KeyLeft = x;
  // Texts are cut to 2048 characters before measuring, so a huge value does not make each layout
  // slow. UpdateRowUI cuts the value at the same length before it shortens it for display.
  const int keyText = QFontMetrics(bold).horizontalAdvance(Node()->Key().left(2048));
  KeyWidth = std::min(Node()->Key().isEmpty() ? ScaleValue(list, 20) : keyText + ScaleValue(list, 4),
                      ScaleValue(list, MaxKeyWidth));
  x += KeyWidth + ScaleValue(list, ColonWidth + 5);
  ValueLeft = x;
  // Deep nesting or a narrow window could push the room below zero; the floor of 50 keeps a usable
  // width even if the value then runs under the type column.
  const int room = std::max(ScaleValue(list, 50), list->width() - ScaleValue(list, TypeRoom + 20) - x);
  const QString value = Node()->Value().left(2048);
  const QString firstLine = value.section(u'\n', 0, 0);
  const int valueText = metrics.horizontalAdvance(firstLine) + ScaleValue(list, 4);
  // An empty value still gets a width, because pressing its label is what starts an edit and a
  // label without width could not be hit. The empty key above gets 20 for the same reason.
  ValueWidth = std::min(Node()->Value().isEmpty() ? ScaleValue(list, 50) : valueText, room);
  // A value being edited of several lines shows them all, up to ten.
  const bool editing = list->EditingRowInfo() == this && list->EditingPosition() == tpValue;
  const int lines = editing ? std::min<int>(int(value.count(u'\n')) + 1, 10) : 1;
  LineHeight = lineHeight + (lines - 1) * metrics.lineSpacing();
  // A value wider than its room or of several lines offers the larger editor under it, except
  // while that value is being edited in place.
  NeedShowMore = !Node()->IsContainer() && !editing && (valueText > room || value.contains(u'\n'));
  DisplayRect.setSize({0, lineHeight + (NeedShowMore ? ScaleValue(list, ShowMoreRoom) : 0)});
}

// ---- Rows ----

namespace {

// Draws whatever line info RowInfo holds at the moment and keeps no node data of its own apart
// from the label texts. The button handlers ask Info() when clicked and not when connected, so
// they act on the line shown then.
class TTreeViewVirtualNestedListRow final : public TVirtualNestedListRow {
public:
  explicit TTreeViewVirtualNestedListRow(TTreeViewVirtualNestedList* list) : TVirtualNestedListRow(list), FList(list)
  {
    setObjectName(u"DocumentTreeRow"_s);
    FButton = new QToolButton(this);
    FButton->setObjectName(u"ExpandCollapseButton"_s);
    FButton->setAutoRaise(true);
    // Without a focus policy a click on the button does not pull the focus from the in-place
    // editor, whose loss of focus would end the edit. The other buttons of the line are set the
    // same way.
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
    BindThemePicture(FAdd, u"BTN_FILTER_ADD"_s);
    FAdd->setToolTip(tr("Add Value"));
    // The node of an add line is the container it belongs to; a line without a node adds to the
    // root. The index -1 appends behind the last child.
    QObject::connect(FAdd, &QToolButton::clicked, this,
                     [this] { FList->AddChildDataNode(Info()->Node() ? Info()->Node() : FList->Root(), -1); });
    FShowMore = new QToolButton(this);
    FShowMore->setObjectName(u"ShowMoreButton"_s);
    FShowMore->setText(tr("Show in Text View"));
    FShowMore->setFocusPolicy(Qt::NoFocus);
    FShowMore->setCursor(Qt::PointingHandCursor);
    FShowMore->hide();
    QObject::connect(FShowMore, &QToolButton::clicked, this, [this] { FList->ShowAssistantEditor(Info()); });
  }

  // Just the key label is bold, matching the bold metrics CalculateDisplayRect uses for KeyWidth.
  // A font changed here has to change there as well.
  void SetUpFont() override
  {
    setFont(FList->font());
    QFont bold = FList->font();
    bold.setBold(true);
    FKey->setFont(bold);
  }

  // Lays out the line from the numbers CalculateDisplayRect left in the line info; it measures
  // nothing but the type text. A data line shows its labels, and the expand button when it is a
  // container, while an add line shows just the add button.
  void UpdateRowUI() override
  {
    TTreeViewVirtualNestedListRowInfo* info = Info();
    const bool data = info->RowType == 0 && info->Node();
    int h = height();
    for (QWidget* part : std::initializer_list<QWidget*>{FKey, FColon, FValue, FType})
      part->setVisible(data);
    FAdd->setVisible(!data);
    FShowMore->setVisible(data && info->NeedShowMore);
    if (!data) {
      const TTreeViewVirtualNestedListDataNode* node = info->Node();
      // A data line indents by its level less one, an add line by the full level of its container,
      // which puts the button under the keys of that container's children. For a container at
      // level 1 the key stands at 10 + 18 + 5 = 33, its children and its add button at 63.
      const int level = node && !node->IsRootNode() ? node->CurrentLevel() : 0;
      FButton->hide();
      FAdd->setGeometry(ScaleValue(this, Indent + LevelIndent * level + ButtonSize + 5), 0, ScaleValue(this, 20), h);
      UpdateRowBackground();
      return;
    }
    const TTreeViewVirtualNestedListDataNode* node = info->Node();
    const int level = std::max(0, node->CurrentLevel() - 1);
    // The text view button takes the strip below the first line. It is placed while h is still the
    // full height; afterwards h shrinks to LineHeight so that the labels and the expand button are
    // centred in the line proper.
    if (info->NeedShowMore)
      FShowMore->setGeometry(width() - ScaleValue(this, 125), info->LineHeight, ScaleValue(this, 120),
                             h - info->LineHeight - ScaleValue(this, 2));
    h = info->LineHeight;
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
    // The hand appears just where ShowTypeMenu would open a menu, so its conditions must follow
    // the ones there.
    FType->setCursor(FList->ReadOnly || (node->IsIDField() && !node->IsNewNode) ? Qt::ArrowCursor
                                                                                 : Qt::PointingHandCursor);
    FKey->setCursor(info->CanEditKey() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    FValue->setCursor(info->CanEditValue() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    UpdateRowBackground();
  }

  // Changes colours and leaves the geometry alone, so a new selection, match or theme can be shown
  // without laying the line out again. A modified node is tinted with the edit colour unless the
  // line is selected, in which case the selection colour stays clear.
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
    const bool keyFound = FList->PlaceHighlighted(info, tpKey);
    const bool valueFound = FList->PlaceHighlighted(info, tpValue);
    // In an editable list grey marks a value that cannot be edited in place. CanEditValue is false
    // throughout a read-only list, so there the colour of the type is used; otherwise the whole
    // list would be grey.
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
    FShowMore->hide();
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
    // This ends a running edit and makes the line current, so it has to come before BeginEdit
    // below. With another button or a modifier key the press stops at selecting; extending a
    // selection with Shift must not open an editor.
    FList->HandleRowMouseDown(info, mouse->button(), mouse->modifiers());
    if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier)
      return true;
    if (watched == FKey && info->CanEditKey())
      FList->BeginEdit(info, tpKey);
    else if (watched == FValue && info->CanEditValue())
      FList->BeginEdit(info, tpValue);
    else if (watched == FType)
      FList->ShowTypeMenu(info);
    // The press has been handled in full, so it is kept from the label and from the row beneath.
    return true;
  }

private:
  // The cast holds because CreateRowInfo of the list makes no other kind of line info. It yields
  // null while the row has no line, which eventFilter and the double click check for.
  TTreeViewVirtualNestedListRowInfo* Info() const { return static_cast<TTreeViewVirtualNestedListRowInfo*>(RowInfo); }

  QLabel* MakeLabel(const QString& name)
  {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    // QLabel would otherwise guess the format and render a value that looks like HTML as markup
    // instead of showing its characters.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setAutoFillBackground(true);
    label->installEventFilter(this);
    return label;
  }

  // The label is filled just for a match; otherwise the row's own background, with its selection
  // or modified tint, shows through.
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
  QToolButton* FShowMore;
};

} // namespace

// ---- The in-place editor ----

TTreeViewMemo::TTreeViewMemo(QWidget* parent) : QPlainTextEdit(parent)
{
  // The memo lies exactly over a label, so it has no frame, no scroll bars and almost no margin,
  // and a long line runs on instead of wrapping.
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  document()->setDocumentMargin(1);
}

// With the signals blocked MemoChange does not run, so Modified stays as it is. The date picker
// calls setPlainText instead, because its text has to count as an edit and reach the node.
void TTreeViewMemo::SetText(const QString& text)
{
  // Loading the text is not a change of it.
  const QSignalBlocker blocker(this);
  setPlainText(text);
}

// Qt returns the line breaks of a selection as paragraph separators; callers get ordinary line
// feeds.
QString TTreeViewMemo::HighlightedText() const
{
  QString text = textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

bool TTreeViewMemo::CaretOnFirstLine() const { return textCursor().blockNumber() == 0; }

bool TTreeViewMemo::CaretOnLastLine() const { return textCursor().blockNumber() == document()->blockCount() - 1; }

// The character count of a document includes its closing paragraph mark: "abc" counts 4, and a
// full selection ends at 3. BeginEdit selects the whole text, so this holds for a freshly opened
// edit, and Up or Down then leaves the line at once even in a text of several lines.
bool TTreeViewMemo::WholeTextSelected() const
{
  const QTextCursor cursor = textCursor();
  return cursor.hasSelection() && cursor.selectionStart() == 0 &&
         cursor.selectionEnd() == document()->characterCount() - 1;
}

// Gets the keys the event filters let through. During an edit the list has already used Tab,
// Escape and a plain Enter, so what arrives here is typing, caret movement and the Enter
// combinations that start a new line.
void TTreeViewMemo::keyPressEvent(QKeyEvent* event)
{
  switch (event->key()) {
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    // Never a tab character in a key or a value.
    event->accept();
    return;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    // Shift+Enter and Ctrl+Enter start a new line (the list ends the edit on a plain Enter).
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
      insertPlainText(u"\n"_s);
      event->accept();
      return;
    }
    break;
  default:
    break;
  }
  QPlainTextEdit::keyPressEvent(event);
}

// ---- The in-place editor ----

TTreeViewEditor::TTreeViewEditor(QWidget* parent)
  : QWidget(parent), FMemo(new TTreeViewMemo(this)), FExternalEditButtonPanel(new QWidget(this)),
    FExternalEditButton(new QToolButton(FExternalEditButtonPanel))
{
  setObjectName(u"TreeViewEditorPanel"_s);
  FMemo->setObjectName(u"TreeViewEditor"_s);
  auto* layout = NewRowLayout(this);
  layout->addWidget(FMemo, 1);
  layout->addWidget(FExternalEditButtonPanel);
  FExternalEditButtonPanel->setObjectName(u"ExternalEditButtonPanel"_s);
  FExternalEditButtonPanel->hide();
  FExternalEditButton->setObjectName(u"ExternalEditButton"_s);
  FExternalEditButton->setText(u"..."_s);
  FExternalEditButton->setFocusPolicy(Qt::NoFocus);
  connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { MemoChange(); });
  connect(FExternalEditButton, &QToolButton::clicked, this, [this] { ExternalEditButtonClick(); });
  // Key presses arrive at the memo, mouse events at its viewport, so the filter has to sit on
  // both.
  FMemo->installEventFilter(this);
  FMemo->viewport()->installEventFilter(this);
}

// Starts a fresh edit. The text is loaded without a change signal, kept as the text Escape returns
// to, and Modified is cleared, so from here on Modified tells whether the user has changed
// anything.
void TTreeViewEditor::PrepareShow(const QString& text, const QFont& font, bool supportExternalEdit)
{
  FMemo->setFont(font);
  FMemo->SetText(text);
  FRecoveryText = text;
  Modified = false;
  FExternalEditButtonPanel->setVisible(supportExternalEdit);
  if (supportExternalEdit) {
    FExternalEditButtonPanel->setFixedWidth(ScaleValue(this, ExternalEditRoom));
    FExternalEditButton->setGeometry(ScaleValue(this, 5), ScaleValue(this, 2), ScaleValue(this, ButtonSize),
                                     ScaleValue(this, ButtonSize));
  }
}

// Modified has to be set before the callback: EditorTextChanged takes a change with Modified off
// for a restored text and writes nothing.
void TTreeViewEditor::MemoChange()
{
  Modified = true;
  if (OnEditorChange)
    OnEditorChange(this);
}

// With the "..." button shown, a double click opens the picker instead of selecting a word. Key
// presses in the memo go to the list first, and a true answer keeps them from the memo.
bool TTreeViewEditor::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::MouseButtonDblClick && ExternalEditShown()) {
    ExternalEditButtonClick();
    return true;
  }
  if (watched != FMemo || event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Escape is done in two steps. The first text goes back and Modified is cleared here; then the
  // key handler leads to EditorEscape, which restores the node and closes the edit. With Modified
  // already off, EndEdit does not treat the edit as a change.
  if (key->key() == Qt::Key_Escape) {
    FMemo->SetText(FRecoveryText);
    Modified = false;
    if (OnEditorChange)
      OnEditorChange(this);
  }
  return OnEditorKeyDown && OnEditorKeyDown(this, key);
}

TExEditorForm* TTreeViewEditor::PopOut() const { return FPopOut; }

// Opens the date and time picker under the "..." button and returns it, or null when the button is
// not shown. The picker is seeded from the memo, and its result goes back into the memo, so it
// takes the same path to the node as typed text.
TExEditorForm* TTreeViewEditor::ExternalEditButtonClick()
{
  if (!ExternalEditShown())
    return nullptr;
  auto* editor = new TExEditorForm(this);
  editor->setObjectName(u"TreeViewDateTimePicker"_s);
  editor->SetExEditorType(TExEditorType::eeDateTime);
  // setPlainText raises the change signal, so MemoChange marks the edit as modified and the list
  // writes the text to the node and the engine.
  editor->UpdateProcedure = [this](TExEditorForm* picker) {
    // The picked day and time of day, then the fraction read as whole digits, always written.
    FMemo->setPlainText(picker->MonthCalendar()->selectedDate().toString(u"yyyy-MM-dd"_s) + u' ' +
                        picker->DateTimePicker()->time().toString(u"hh:mm:ss"_s) + u'.' +
                        QString::number(picker->TimeParts().FractionalSeconds.toInt()).rightJustified(3, u'0'));
  };
  // The typed date and time, or today and now for a text that is none.
  TDateTime date = 0;
  TDateTime time = 0;
  QString fraction;
  ParseDateTimeParts(FMemo->Text(), date, time, fraction);
  const QDateTime day = DateTimeToQDateTime(date, Qt::UTC);
  editor->MonthCalendar()->setSelectedDate(day.date());
  // The time is a fraction of a day: 0.5 times the milliseconds of a day is 43,200,000, which is
  // 12:00. Rounding instead of cutting keeps a fraction stored slightly too small from losing a
  // millisecond.
  editor->DateTimePicker()->setTime(QTime::fromMSecsSinceStartOfDay(int(std::llround(time * MSecsPerDay))));
  editor->TimeParts().FractionalSeconds = fraction;
  editor->TimeParts().FSPrecision = fraction.isEmpty() ? 0 : 3;
  FPopOut = editor;
  const QPoint corner = FExternalEditButton->mapToGlobal(QPoint(0, FExternalEditButton->height()));
  editor->Popup(corner.x(), corner.y());
  return editor;
}

// ---- The list ----

TTreeViewVirtualNestedList::TTreeViewVirtualNestedList(QWidget* parent) : TVirtualNestedList(parent)
{
  setObjectName(u"TreeViewVirtualNestedList"_s);
  // The data font of the options, at this screen's scale; options not read yet have no size.
  const QFont& dataFont = DeverirOptions.GridFont;
  if (dataFont.pointSizeF() > 0 || dataFont.pixelSize() > 0)
    setFont(*ObtainScaledFont(this, &dataFont));
  // The editor is a child of the viewport like the rows, so PlaceEditor can add a row's position
  // to the offsets of its labels without mapping coordinates.
  FEditor = new TTreeViewEditor(viewport());
  FEditor->hide();
  FEditor->Memo()->installEventFilter(this);
  FEditor->OnEditorChange = [this](TTreeViewEditor*) { EditorTextChanged(); };
  FEditor->OnEditorKeyDown = [this](TTreeViewEditor*, QKeyEvent* key) { return EditorKeyDown(key); };
  FEditColor = ColorRefToQColor(DeverirOptions.GridEditColor);
  ApplyTheme();
  // An empty root exists from the start, so Root() can be used before the host has loaded a row.
  SetRootNode(std::make_unique<TTreeViewVirtualNestedListDataNode>());
}

TTreeViewVirtualNestedList::~TTreeViewVirtualNestedList() = default;

// The colours are kept in fields because ValueColor and the highlighting are asked for them line
// by line; after a change of theme they have to be fetched anew before the rows are painted again.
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

// Appends the lines depth first: a node, then what it holds if it is expanded, then its add line.
// An expanded document with the fields a and b gives four lines: the document, a, b and the add
// line, or three in a read-only list. Children are loaded here if need be, so no expanded node is
// listed without them.
void TTreeViewVirtualNestedList::AddNodeLines(TTreeViewVirtualNestedListDataNode* node)
{
  for (int i = 0; i < node->ChildNodesCount(); ++i) {
    TTreeViewVirtualNestedListDataNode* child = node->Child(i);
    AppendLine(child, 0);
    if (!child->Expanded)
      continue;
    LoadChildNodes(child);
    AddNodeLines(child);
    if (child->IsContainer() && !ReadOnly)
      AppendLine(child, 1);
  }
}

// The order matters: heights decide which rows are shown and where, and the editor is placed by
// the row shown for its line.
void TTreeViewVirtualNestedList::UpdateAndCalDisplayRows()
{
  RecalculateAllRows();
  RefreshDisplayRows();
  PlaceEditor();
}

// ---- Loading and saving ----

void TTreeViewVirtualNestedList::LoadChildNodes(TTreeViewVirtualNestedListDataNode* parent)
{
  // One level at a time, so that a large document opens with its top level only; the children
  // of a node remembered as expanded are read with it.
  if (parent->ChildNodesLoaded)
    return;
  // Set before the handle is checked, so a node without one also counts as read and is not asked
  // again. SetValueType clears the mark when the engine's children have to be fetched anew.
  parent->ChildNodesLoaded = true;
  if (!parent->NodeHandle)
    return;
  const QString parentPath = parent->NodePath();
  const int count = CCDeverir->obtainChildNodesCountFromDatasetNode(parent->NodeHandle);
  for (int i = 0; i < count; ++i) {
    auto* child = static_cast<TTreeViewVirtualNestedListDataNode*>(
      parent->AddChildNode(std::make_unique<TTreeViewVirtualNestedListDataNode>()));
    child->NodeHandle = CCDeverir->obtainChildNodeFromDatasetNode(parent->NodeHandle, i);
    // A field that was already in the engine is not new, which is what locks an existing "_id".
    // Its own children stay unread until it is expanded or a search needs them.
    child->IsNewNode = false;
    child->ChildNodesLoaded = false;
    child->LoadDataFromNodeHandle();
    if (!child->IsContainer())
      continue;
    const QString key = EscapedPathKey(child->Key());
    // Must give the same string as NodePath; it is put together here so that the way up to the
    // root is climbed once per parent and not for each child. As the paths outlive the nodes, a
    // row loaded later opens at the same places.
    child->Expanded = FExpandedPathSet.contains(parentPath.isEmpty() ? key : parentPath + u'.' + key);
    if (child->Expanded)
      LoadChildNodes(child);
  }
}

// Reads the whole document without expanding anything or touching the lines. Searching, replacing
// everywhere and finding a node by its handle need it, since nodes not read yet would be missed.
void TTreeViewVirtualNestedList::LoadWholeTree(TTreeViewVirtualNestedListDataNode* node)
{
  LoadChildNodes(node);
  for (int i = 0; i < node->ChildNodesCount(); ++i)
    LoadWholeTree(node->Child(i));
}

// Answers for an unread node from the engine, without creating nodes. Counting the nodes alone
// would make a container never opened look empty, and ConfirmContainerLoss would then drop its
// content without asking.
int TTreeViewVirtualNestedList::ChildCount(const TTreeViewVirtualNestedListDataNode* node) const
{
  return node->ChildNodesLoaded || !node->NodeHandle ? node->ChildNodesCount()
                                                     : CCDeverir->obtainChildNodesCountFromDatasetNode(node->NodeHandle);
}

// Builds a new tree from DatasetTree and replaces the old one. The host sets DatasetTree,
// DatasetRowIndex and DatasetRowStatus first. With no tree the root has no children and the list
// is empty.
void TTreeViewVirtualNestedList::LoadListData()
{
  EndEdit();
  FEditor->Modified = false;
  const int current = MouseDownRowIndex();
  auto root = std::make_unique<TTreeViewVirtualNestedListDataNode>();
  root->NodeHandle = DatasetTree;
  root->IsNewNode = false;
  root->ChildNodesLoaded = false;
  root->LoadDataFromNodeHandle();
  LoadChildNodes(root.get());
  // The old tree stays until the new one has taken what it needs of it.
  std::unique_ptr<TNestedListDataNode> oldRoot = SetRootNode(std::move(root));
  // The structure is copied for an inserted row when a different row was shown before. Comparing
  // the row indexes keeps a reload of the same new row from copying onto itself.
  const bool copied = DatasetRowStatus == drsInsert && oldRoot && oldRoot->ChildNodesCount() > 0 &&
                      FLoadedRowIndex != DatasetRowIndex &&
                      CopyStructureIntoNewRow(static_cast<TTreeViewVirtualNestedListDataNode*>(oldRoot.get()));
  oldRoot.reset();
  // These refer to lines and nodes of the old tree, which is gone by now. They are cleared before
  // ReloadRows builds the new lines, so nothing reaches through a dead pointer.
  FFoundRowInfo = FFindStartRowInfo = FLastEditRowInfo = nullptr;
  FFoundPosition = tpNone;
  FFindStartPosition = FLastEditPosition = tpStart;
  FTabCreatedDataNode = nullptr;
  FReplacedDataInfoDict.clear();
  // A freshly loaded row counts as unchanged, except that copied structure is already in the
  // engine's tree and still has to be saved.
  NestedListChanged = copied;
  FLoadedRowIndex = DatasetTree ? DatasetRowIndex : -1;
  ReloadRows();
  if (!RowInfos().isEmpty()) {
    // Keeps the current line at the same index where possible: 7 becomes 2 when three lines are
    // left, and -1, for no line, becomes 0.
    TTreeViewVirtualNestedListRowInfo* row = Line(std::clamp(current, 0, int(RowInfos().size()) - 1));
    SelectRow(row);
    FLastEditRowInfo = FFindStartRowInfo = row;
  }
}

bool TTreeViewVirtualNestedList::CopyStructureIntoNewRow(TTreeViewVirtualNestedListDataNode* oldRoot)
{
  // A new row's columns exist but hold nothing: each empty column that held a document or an
  // array in the row shown before gets its keys and types, without values.
  bool copied = false;
  for (int i = 0; i < Root()->ChildNodesCount(); ++i) {
    TTreeViewVirtualNestedListDataNode* column = Root()->Child(i);
    TTreeViewVirtualNestedListDataNode* before = i < oldRoot->ChildNodesCount() ? oldRoot->Child(i) : nullptr;
    // A column that already holds something is left alone. The column before must match in place
    // and in key, so a differing set of columns copies nothing wrong.
    const bool empty = column->ValueType() == DatasetValueTypeNull || column->Value().isEmpty();
    if (!before || before->Key() != column->Key() || !before->IsContainer() || ChildCount(before) == 0 ||
        !empty || !column->NodeHandle)
      continue;
    column->SetValueType(before->ValueType());
    // The engine may have kept another type; without a container there is nothing to put the keys
    // into.
    if (!column->IsContainer())
      continue;
    CopyStructure(before, column);
    column->ValueModified = true;
    column->Expanded = FExpandedPathSet.contains(column->NodePath());
    // SetValueType read the display text while the container was still empty, so it is read again
    // now that the children are in.
    column->LoadDataFromNodeHandle();
    copied = true;
  }
  return copied;
}

// Copies keys and types depth first and leaves the values out. A child the engine did not create
// has no handle, and the loop condition then stops the copying below it.
void TTreeViewVirtualNestedList::CopyStructure(TTreeViewVirtualNestedListDataNode* from,
                                               TTreeViewVirtualNestedListDataNode* to)
{
  // The row shown before is still alive here: what it had not read yet is read from it now.
  LoadChildNodes(from);
  LoadChildNodes(to);
  for (int i = 0; i < from->ChildNodesCount() && to->NodeHandle; ++i) {
    TTreeViewVirtualNestedListDataNode* source = from->Child(i);
    auto* node = static_cast<TTreeViewVirtualNestedListDataNode*>(
      to->AddChildNode(std::make_unique<TTreeViewVirtualNestedListDataNode>()));
    node->NodeHandle = CCDeverir->addChildNodeToDatasetNode(to->NodeHandle);
    node->SetKey(source->Key());
    node->SetValueType(source->ValueType());
    node->KeyModified = node->ValueModified = true;
    // NodePath needs the parent and the key, so this comes after the node has been attached and
    // SetKey has run.
    node->Expanded = node->IsContainer() && FExpandedPathSet.contains(node->NodePath());
    CopyStructure(source, node);
    node->LoadDataFromNodeHandle();
  }
}

// True means there is nothing left to save: no change was pending, or the host wrote the tree. On
// failure the list stays changed and the node the host names by its engine handle is brought into
// view, with its value opened for editing if that is possible.
bool TTreeViewVirtualNestedList::SaveListData()
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  if (!NestedListChanged)
    return true;
  TDeverirHandle errorNode = 0;
  // Without a host to write the tree nothing is saved, and the list stays changed.
  if (TreeViewOnSave && TreeViewOnSave(DatasetRowIndex, errorNode)) {
    NestedListChanged = false;
    FEditor->Modified = false;
    return true;
  }
  // Show the failing node: its ancestors open, its value in the editor.
  if (errorNode != 0)
    LoadWholeTree(Root());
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

// The flag is set before the signal, so a slot that asks whether the list has changed gets the new
// state.
void TTreeViewVirtualNestedList::NotifyChanged()
{
  NestedListChanged = true;
  emit TreeViewOnChange();
}

// ---- Expanding ----

void TTreeViewVirtualNestedList::MarkExpanded(TTreeViewVirtualNestedListDataNode* node)
{
  // Loads the children and remembers the path, but rebuilds no lines; callers do that once after
  // all their expanding. The set answers quickly whether a path is expanded, the list keeps the
  // paths in order, and the two must hold the same entries. The root is expanded without a path.
  LoadChildNodes(node);
  node->Expanded = true;
  if (node->IsRootNode())
    return;
  const QString path = node->NodePath();
  if (!FExpandedPathSet.contains(path)) {
    FExpandedPathSet.insert(path);
    FExpandedNodePaths << path;
  }
}

// Opens the ancestors but not the node itself. The line is looked up after ReloadRows, because a
// node inside a collapsed parent has no shown line before it. If no scrolling was needed the rows
// are refreshed here instead.
void TTreeViewVirtualNestedList::ShowNode(TTreeViewVirtualNestedListDataNode* node)
{
  for (auto* up = static_cast<TTreeViewVirtualNestedListDataNode*>(node->ParentNode()); up && !up->IsRootNode();
       up = static_cast<TTreeViewVirtualNestedListDataNode*>(up->ParentNode()))
    MarkExpanded(up);
  ReloadRows();
  if (TTreeViewVirtualNestedListRowInfo* row = DataRowOf(node); row && row->Displaying && !ScrollIntoView(row))
    RefreshDisplayRows();
}

// A null node stands for the root. With expandAll the whole part below is read from the engine,
// since ExpandBelow loads the children of a container before it goes down into them.
void TTreeViewVirtualNestedList::ExpandDataNode(TTreeViewVirtualNestedListDataNode* node, bool expandAll)
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  node = node ? node : Root();
  MarkExpanded(node);
  if (expandAll)
    ExpandBelow(node);
  ReloadRows();
}

void TTreeViewVirtualNestedList::ExpandBelow(TTreeViewVirtualNestedListDataNode* node)
{
  for (int i = 0; i < node->ChildNodesCount(); ++i)
    if (TTreeViewVirtualNestedListDataNode* child = node->Child(i); child->IsContainer()) {
      MarkExpanded(child);
      ExpandBelow(child);
    }
}

// A null node stands for the root, which itself stays expanded. Without collapseAll the nodes and
// paths below keep their state, so opening the node again shows its inside as it was.
void TTreeViewVirtualNestedList::CollapseDataNode(TTreeViewVirtualNestedListDataNode* node, bool collapseAll)
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  node = node ? node : Root();
  node->Expanded = node->IsRootNode();
  if (node->IsRootNode()) {
    FExpandedNodePaths.clear();
    FExpandedPathSet.clear();
  } else if (FExpandedPathSet.remove(node->NodePath())) {
    FExpandedNodePaths.removeAll(node->NodePath());
  }
  if (collapseAll) {
    // Covers the nodes that exist. Paths of unread nodes are removed by their prefix below; the
    // closing point in the prefix keeps "ab" from being taken for something inside "a". The test
    // removes a path from the set as well, so list and set stay alike.
    QList<TNestedListDataNode*> nodes;
    node->ObtainAllChildNodes(nodes);
    for (TNestedListDataNode* child : std::as_const(nodes))
      child->Expanded = false;
    // Paths below the node, of nodes read or not read yet.
    const QString below = node->NodePath() + u'.';
    if (!node->IsRootNode())
      FExpandedNodePaths.removeIf([this, &below](const QString& path) {
        return path.startsWith(below) && FExpandedPathSet.remove(path);
      });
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
  if (!rowInfo || !rowInfo->Displaying)
    return;
  // Calls the base version on purpose. The override ends the edit and forgets the node made by
  // Tab, but BeginEdit comes here while its edit is already under way.
  TVirtualNestedList::HandleRowMouseDown(rowInfo, Qt::LeftButton, Qt::NoModifier);
  // Searching and Tab go on from the current line.
  FFindStartRowInfo = FLastEditRowInfo = rowInfo;
  FFindStartPosition = FLastEditPosition = tpStart;
}

// Goes down key by key, taking the first child of that name and loading each level on the way. If
// a key is missing the deepest node reached is selected: "a.b.x" without an x selects b. Nothing
// happens when the first key fails.
void TTreeViewVirtualNestedList::SelectDataRowByNodePath(const QString& nodePath)
{
  TTreeViewVirtualNestedListDataNode* node = Root();
  TTreeViewVirtualNestedListDataNode* found = nullptr;
  for (const QString& key : SplitNodePath(nodePath)) {
    LoadChildNodes(node);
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

// A press by the user, unlike MakeCurrentRow, ends the edit and lets go of a field that Tab
// created, which then stays even if it is empty.
void TTreeViewVirtualNestedList::HandleRowMouseDown(TVirtualNestedListRowInfo* rowInfo, Qt::MouseButton button,
                                                    Qt::KeyboardModifiers modifiers)
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  TVirtualNestedList::HandleRowMouseDown(rowInfo, button, modifiers);
  if (!rowInfo || rowInfo->RowIndex < 0)
    return;
  FFindStartRowInfo = FLastEditRowInfo = static_cast<TTreeViewVirtualNestedListRowInfo*>(rowInfo);
  FFindStartPosition = FLastEditPosition = tpStart;
  // Leaving the found line drops the current match, so a single replacement cannot hit a place the
  // user has moved away from. The next search starts at the pressed line.
  if (!FTextToFind.isEmpty() && FFoundRowInfo != rowInfo) {
    FFoundRowInfo = nullptr;
    FFoundPosition = tpNone;
    UpdateRowsBackground();
  }
}

// ---- In-place editing ----

void TTreeViewVirtualNestedList::BeginEdit(TTreeViewVirtualNestedListRowInfo* rowInfo, TTreeViewRowPosition position)
{
  // Opens the editor on a key or a value. A null or hidden line, or a place that cannot be edited,
  // leaves the list without an edit, so callers may pass on what DataRowOf gave them.
  EndEdit();
  if (!rowInfo || !rowInfo->Displaying || (position == tpKey && !rowInfo->CanEditKey()) ||
      (position == tpValue && !rowInfo->CanEditValue()) || (position != tpKey && position != tpValue))
    return;
  // Set before the lines are remeasured, because CalculateDisplayRect asks the list which line and
  // place are being edited. The two marks are saved so that Escape can put them back.
  FEditingRowInfo = rowInfo;
  FEditingPosition = position;
  FRecoveryKeyModified = rowInfo->Node()->KeyModified;
  FRecoveryValueModified = rowInfo->Node()->ValueModified;
  // The line loses its "Show in Text View" room while its value is edited.
  RecalculateRowsFrom(rowInfo);
  if (!ScrollIntoView(rowInfo))
    RefreshDisplayRows();
  MakeCurrentRow(rowInfo);
  QFont plain = font();
  plain.setBold(false);
  FEditor->PrepareShow(position == tpKey ? rowInfo->Node()->Key() : rowInfo->Node()->Value(), plain,
                       position == tpValue && rowInfo->SupportExternalEdit());
  FEditor->Memo()->selectAll();
  PlaceEditor();
  // Shown before the focus is set, since a hidden widget cannot take it. The text is selected, so
  // typing replaces it.
  FEditor->show();
  FEditor->Memo()->setFocus();
}

// Puts the editor over the label it stands in for, in viewport coordinates. A line without a
// display row, scrolled out of view for instance, has no place for it, and the editor is hidden.
void TTreeViewVirtualNestedList::PlaceEditor()
{
  const TVirtualNestedListRow* row = FEditingRowInfo ? ObtainDisplayRow(FEditingRowInfo) : nullptr;
  if (!row) {
    FEditor->hide();
    return;
  }
  const bool key = FEditingPosition == tpKey;
  const int left = key ? FEditingRowInfo->KeyLeft : FEditingRowInfo->ValueLeft;
  // A value's editor, its "..." button included, ends where the type column begins.
  const int width = key ? std::max(FEditingRowInfo->KeyWidth, ScaleValue(this, 120))
                        : std::max(viewport()->width() - left - ScaleValue(this, TypeRoom), ScaleValue(this, 80));
  FEditor->setGeometry(row->x() + left, row->y(), width, FEditingRowInfo->LineHeight);
  FEditor->raise();
}

void TTreeViewVirtualNestedList::AfterDisplayRowsUpdated()
{
  if (FEditor && FEditor->isVisible())
    PlaceEditor();
}

QString TTreeViewVirtualNestedList::HighlightedText() const
{
  return FEditor->isVisible() ? FEditor->HighlightedText() : QString();
}

TExEditorForm* TTreeViewVirtualNestedList::ShowExternalEditor()
{
  if (!FEditingRowInfo || FEditingPosition != tpValue || !FEditingRowInfo->SupportExternalEdit())
    return nullptr;
  return FEditor->ExternalEditButtonClick();
}

// Runs at each change of the text and writes it to the node and the engine at once. There is thus
// nothing left to commit when the edit ends; EndEdit just closes it.
void TTreeViewVirtualNestedList::EditorTextChanged()
{
  // Escape's putting the first text back is no edit: the key's own handling restores the node.
  TTreeViewVirtualNestedListDataNode* node = FEditingRowInfo ? FEditingRowInfo->Node() : nullptr;
  if (!node || !FEditor->Modified)
    return;
  const QString text = FEditor->Memo()->Text();
  if (FEditingPosition == tpKey) {
    node->SetKey(text);
    node->KeyModified = true;
  } else {
    node->SetValue(text);
    node->ValueModified = true;
  }
  // Once something has been typed the field is the user's own, and TabWalk no longer removes it
  // for being left empty.
  if (node == FTabCreatedDataNode)
    FTabCreatedDataNode = nullptr;
  RecalculateRowsFrom(FEditingRowInfo);
  UpdateRowDisplay(FEditingRowInfo);
  NotifyChanged();
  if (FEditingPosition == tpValue)
    emit TreeViewOnValueEditing();
}

// Undoes what EditorTextChanged wrote while typing. It has to be done before EndEdit, which
// forgets the line and the place being edited.
void TTreeViewVirtualNestedList::EditorEscape()
{
  // The text the edit started with and the marks the node had, in the node and the engine.
  TTreeViewVirtualNestedListDataNode* node = FEditingRowInfo->Node();
  if (FEditingPosition == tpKey)
    node->SetKey(FEditor->RecoveryText());
  else
    node->SetValue(FEditor->RecoveryText());
  node->KeyModified = FRecoveryKeyModified;
  node->ValueModified = FRecoveryValueModified;
  RecalculateRowsFrom(FEditingRowInfo);
  UpdateRowDisplay(FEditingRowInfo);
  EndEdit();
}

// Closes the edit without writing anything, as the text is already in the node. It does nothing
// without an edit, so the actions of the list can call it first in any state.
void TTreeViewVirtualNestedList::EndEdit()
{
  if (!FEditingRowInfo)
    return;
  TTreeViewVirtualNestedListRowInfo* row = FEditingRowInfo;
  const TTreeViewRowPosition position = FEditingPosition;
  // Cleared before the picker closes and the editor hides. Hiding moves the focus, and the focus
  // filter would call EndEdit again; it then finds no edit and returns. It also makes the line be
  // measured as not edited below.
  FEditingRowInfo = nullptr;
  FEditingPosition = tpNone;
  if (TExEditorForm* popOut = FEditor->PopOut())
    popOut->close();
  // Asked before hiding, which takes the focus away. The list takes it over only in that case, so
  // an edit that ended because the user clicked elsewhere does not pull the focus back.
  const bool hadFocus = FEditor->Memo()->hasFocus();
  FEditor->hide();
  if (hadFocus)
    setFocus();
  // A line whose node was just deleted is left alone.
  if (TTreeViewVirtualNestedListDataNode* node = row->MarkDeleted ? nullptr : row->Node()) {
    const QString& text = position == tpKey ? node->Key() : node->Value();
    // A match whose text no longer contains what was searched for is no match any more.
    if (FEditor->Modified && FFoundRowInfo == row && FFoundPosition == position &&
        !TextContains(text, FTextToFind, FMatchCase))
      SetCurrentMatch(nullptr, tpNone);
    // The user's edit replaces the earlier replacement, so cancelling the replacement must not
    // write the old text over it.
    if (FEditor->Modified)
      ForgetReplacedPosition(node, position);
    FLastEditRowInfo = row;
    FLastEditPosition = position;
    RecalculateRowsFrom(row);
    UpdateRowDisplay(row);
  }
  emit EditFinished();
}

// Stays on keys or on values and skips lines where that place cannot be edited. If there is none
// in that direction the present edit goes on. The place is saved first because EndEdit resets it.
void TTreeViewVirtualNestedList::MoveEdit(bool down)
{
  const TTreeViewRowPosition position = FEditingPosition;
  for (int i = FEditingRowInfo->RowIndex + (down ? 1 : -1); i >= 0 && i < RowInfos().size(); i += down ? 1 : -1) {
    TTreeViewVirtualNestedListRowInfo* row = Line(i);
    if (position == tpKey ? row->CanEditKey() : row->CanEditValue()) {
      EndEdit();
      FTabCreatedDataNode = nullptr;
      BeginEdit(row, position);
      return;
    }
  }
}

// ---- The Tab walk ----

void TTreeViewVirtualNestedList::TabWalk(bool forward)
{
  // Walks the places in the order start, key, value, end of a line and then the next line, or the
  // reverse. It begins at the running edit or else where the last one was, and opens the first
  // editable place it meets, adding or removing fields on the way.
  if (ReadOnly)
    return;
  if (Root()->ChildNodesCount() == 0) {
    if (forward)
      AddChildDataNode(Root(), -1, true);
    return;
  }
  TTreeViewVirtualNestedListRowInfo* row = FEditingRowInfo ? FEditingRowInfo : FLastEditRowInfo;
  TTreeViewRowPosition position = FEditingRowInfo ? FEditingPosition : FLastEditPosition;
  // Without a place to go on from, Tab starts at the first line, while going backward has nowhere
  // to go.
  if (!row || row->RowIndex < 0) {
    if (!forward)
      return;
    row = Line(0);
    position = tpStart;
  }
  const auto editable = [](const TTreeViewVirtualNestedListRowInfo* line, TTreeViewRowPosition place) {
    return place == tpKey ? line->CanEditKey() : place == tpValue && line->CanEditValue();
  };
  while (row) {
    // The next place inside the line.
    TTreeViewRowPosition next = tpNone;
    if (forward) {
      if (position == tpStart && editable(row, tpKey))
        next = tpKey;
      else if ((position == tpStart || position == tpKey) && editable(row, tpValue))
        next = tpValue;
    } else {
      if (position == tpEnd && editable(row, tpValue))
        next = tpValue;
      else if ((position == tpEnd || position == tpValue) && editable(row, tpKey))
        next = tpKey;
    }
    if (next != tpNone) {
      EndEdit();
      BeginEdit(row, next);
      return;
    }
    TTreeViewVirtualNestedListDataNode* node = row->Node();
    const int index = row->RowIndex;
    if (row->IsDataRow() && node && node == FTabCreatedDataNode) {
      // A new field left empty goes again.
      EndEdit();
      FTabCreatedDataNode = nullptr;
      auto* parent = static_cast<TTreeViewVirtualNestedListDataNode*>(node->ParentNode());
      auto* grandParent = parent ? static_cast<TTreeViewVirtualNestedListDataNode*>(parent->ParentNode()) : nullptr;
      // Read before DeleteRowInfo, which takes the line and its node away. Take a document whose
      // last field is an array with a new, empty element: Tab removes that element and opens a new
      // field in the document. If the array is not the last field, the walk goes on at the line
      // below.
      TTreeViewVirtualNestedListRowInfo* below = Line(index + 1);
      const bool lastOfGrandParent = grandParent && parent->NodeIndex() == grandParent->ChildNodesCount() - 1;
      DeleteRowInfo(row);
      if (forward && lastOfGrandParent && grandParent->IsContainer()) {
        AddChildDataNode(grandParent, -1, true);
        return;
      }
      row = forward ? (below && below->RowIndex >= 0 ? below : nullptr) : Line(index - 1);
      position = forward ? tpStart : tpEnd;
      continue;
    }
    if (forward && row->IsDataRow() && node) {
      // After the last child of a container that holds something, or into an empty container.
      auto* parent = static_cast<TTreeViewVirtualNestedListDataNode*>(node->ParentNode());
      TTreeViewVirtualNestedListDataNode* target = nullptr;
      // An expanded container with nothing in it gets its first child, so Tab can go on into a
      // document or array just created.
      if (node->IsContainer() && node->Expanded && node->ChildNodesCount() == 0)
        target = node;
      else if (parent && !parent->IsRootNode() && node->NodeIndex() == parent->ChildNodesCount() - 1 &&
               !(node->IsContainer() && node->Expanded) &&
               (parent->ValueType() == DatasetValueTypeArray ? !node->Value().isEmpty()
                                                             : !node->Key().isEmpty() || !node->Value().isEmpty()))
        target = parent;
      if (target) {
        EndEdit();
        AddChildDataNode(target, -1, true);
        return;
      }
    }
    row = Line(index + (forward ? 1 : -1));
    position = forward ? tpStart : tpEnd;
  }
}

// The line is selected before the signal, so the host finds the value to show through the
// selection. It is scrolled into view after the slots have run, when the list may have another
// size.
void TTreeViewVirtualNestedList::ShowAssistantEditor(TTreeViewVirtualNestedListRowInfo* rowInfo)
{
  if (!rowInfo || !rowInfo->Displaying)
    return;
  HandleRowMouseDown(rowInfo, Qt::LeftButton, Qt::NoModifier);
  emit TreeViewOnShowAssistantEditor();
  ScrollIntoView(rowInfo);
}

// ---- Value operations ----

TTreeViewVirtualNestedListDataNode* TTreeViewVirtualNestedList::AddChildDataNode(TTreeViewVirtualNestedListDataNode* parent,
                                                                                 int index, bool fromTab)
{
  // Adds a child before the given index, or at the end for a negative one, and opens its first
  // editable place. Null means that no node was added, or that an empty list got a whole row from
  // the host instead.
  EndEdit();
  FTabCreatedDataNode = nullptr;
  if (!parent || ReadOnly)
    return nullptr;
  if (parent->IsRootNode() && !DatasetTree) {
    // An empty list: the host makes a row, whose columns then show; its first place opens.
    TDeverirHandle tree = 0;
    int row = -1;
    TCCDatasetRowStatusFlag status = drsInsert;
    if (!TreeViewOnEmptyDatasetEdit || !TreeViewOnEmptyDatasetEdit(tree, row, status) || !tree)
      return nullptr;
    DatasetTree = tree;
    DatasetRowIndex = row;
    DatasetRowStatus = status;
    LoadListData();
    // LoadListData made the current line the place to go on from; cleared, it makes TabWalk begin
    // at the first line.
    FLastEditRowInfo = nullptr;
    TabWalk(true);
    return nullptr;
  }
  if (!parent->NodeHandle || !parent->IsContainer() || parent->IsRootNode())
    return nullptr;
  // The engine's children are read before the new one joins them, so that it is read once.
  LoadChildNodes(parent);
  const TDeverirHandle handle = CCDeverir->insertChildNodeToDatasetNode(parent->NodeHandle, index);
  if (!handle)
    return nullptr;
  auto created = std::make_unique<TTreeViewVirtualNestedListDataNode>();
  created->NodeHandle = handle;
  created->LoadDataFromNodeHandle();
  created->KeyModified = created->ValueModified = true;
  auto* node = static_cast<TTreeViewVirtualNestedListDataNode*>(
    index < 0 ? parent->AddChildNode(std::move(created)) : parent->InsertChildNodeAtIndex(std::move(created), index));
  // Elements are named by their places, so a new one in the middle changes the keys of those
  // behind it, and the parent's display text may change too.
  ReloadFromHandles(parent);
  MarkExpanded(parent);
  ShowNode(node);
  TTreeViewVirtualNestedListRowInfo* row = DataRowOf(node);
  MakeCurrentRow(row);
  // An element has no key to edit, so its value is opened. Without a line BeginEdit just returns.
  BeginEdit(row, row && row->CanEditKey() ? tpKey : tpValue);
  // Marks the node as made by Tab, which lets the next Tab remove it if nothing was typed. It is
  // set at the end, because the steps that end an edit from outside clear it.
  if (fromTab)
    FTabCreatedDataNode = node;
  NotifyChanged();
  return node;
}

void TTreeViewVirtualNestedList::ReloadFromHandles(TTreeViewVirtualNestedListDataNode* parent)
{
  parent->LoadDataFromNodeHandle();
  for (int i = 0; i < parent->ChildNodesCount(); ++i)
    parent->Child(i)->LoadDataFromNodeHandle();
}

// Called after nodes have left the tree, to take them out of the engine as well. Instead of being
// told which ones went, it compares the engine's children with the nodes that remain, so it also
// serves when several went at once.
void TTreeViewVirtualNestedList::AfterChildNodeRemoved(TNestedListDataNode* parentNode)
{
  // The engine's children that no node stands for any more are the deleted ones.
  auto* parent = static_cast<TTreeViewVirtualNestedListDataNode*>(parentNode);
  if (parent->NodeHandle) {
    QSet<TDeverirHandle> kept;
    for (int i = 0; i < parent->ChildNodesCount(); ++i)
      kept.insert(parent->Child(i)->NodeHandle);
    // Goes from the last child to the first, so a deletion does not shift the indexes still to be
    // visited.
    for (int i = CCDeverir->obtainChildNodesCountFromDatasetNode(parent->NodeHandle) - 1; i >= 0; --i) {
      const TDeverirHandle child = CCDeverir->obtainChildNodeFromDatasetNode(parent->NodeHandle, i);
      if (!kept.contains(child))
        CCDeverir->deleteChildNodeAtDatasetNode(parent->NodeHandle, child);
    }
  }
  ReloadFromHandles(parent);
  EndEdit();
  ForgetRemovedPlaces();
  NotifyChanged();
}

// Drops the kept lines and nodes that no longer belong to the tree. The kept pointers may already
// be dead, so they are just compared with the living ones and never followed.
void TTreeViewVirtualNestedList::ForgetRemovedPlaces()
{
  // Lines of removed nodes are freed at the next rebuild, or at once when they were not listed.
  QList<TNestedListDataNode*> nodes;
  Root()->ObtainAllChildNodes(nodes);
  const QSet<TNestedListDataNode*> alive(nodes.cbegin(), nodes.cend());
  QSet<const TVirtualNestedListRowInfo*> rows;
  for (const TNestedListDataNode* node : std::as_const(nodes))
    for (const int rowType : {0, 1})
      if (const TVirtualNestedListRowInfo* row = ObtainRowInfo(node, rowType))
        rows.insert(row);
  for (TTreeViewVirtualNestedListRowInfo** row : {&FFoundRowInfo, &FFindStartRowInfo, &FLastEditRowInfo})
    if (*row && !rows.contains(*row))
      *row = nullptr;
  // Callers may also clear the found line themselves and leave it to this step to reset the place
  // belonging to it.
  if (!FFoundRowInfo)
    FFoundPosition = tpNone;
  if (!alive.contains(FTabCreatedDataNode))
    FTabCreatedDataNode = nullptr;
  for (auto it = FReplacedDataInfoDict.begin(); it != FReplacedDataInfoDict.end();)
    it = alive.contains(it.key()) ? std::next(it) : FReplacedDataInfoDict.erase(it);
}

// True means go on. The question is asked just for a container that holds something, counted
// through ChildCount so that content not read yet counts too.
bool TTreeViewVirtualNestedList::ConfirmContainerLoss(const TTreeViewVirtualNestedListDataNode* node)
{
  if (!node->IsContainer() || ChildCount(node) == 0)
    return true;
  const QString message = node->ValueType() == DatasetValueTypeDocument
                            ? tr("Change from Document type to other type will remove all of its items, are you sure to change?")
                            : tr("Change from Array type to other type will remove all of its items, are you sure to change?");
  return WAskYesNo(tr("Change Type"), message, tr("Yes"), tr("No"), false, true, StockIconInformation) == mrYes;
}

// The common end of a value change: marks, found match and replacement record are brought in line,
// then the lines. A rebuild is needed when child lines may have come or gone; otherwise measuring
// again from this line down is enough.
void TTreeViewVirtualNestedList::AfterValueChanged(TTreeViewVirtualNestedListDataNode* node, bool rebuild)
{
  node->ValueModified = true;
  TTreeViewVirtualNestedListRowInfo* row = DataRowOf(node);
  if (FFoundRowInfo == row && FFoundPosition == tpValue && !TextContains(node->Value(), FTextToFind, FMatchCase))
    FFoundRowInfo = nullptr;
  ForgetReplacedPosition(node, tpValue);
  ForgetRemovedPlaces();
  if (rebuild || !row || !row->Displaying) {
    ReloadRows();
  } else {
    RecalculateRowsFrom(row);
    UpdateRowDisplay(row);
  }
  NotifyChanged();
}

// False means nothing was changed: the type was the same already, the list is read-only or the
// user declined. A type the engine did not take still returns true and is reported by the signal,
// since the children may be gone all the same.
bool TTreeViewVirtualNestedList::ChangeNodeType(TTreeViewVirtualNestedListDataNode* node, TCMDatasetValueType valueType)
{
  EndEdit();
  if (!node || ReadOnly || node->ValueType() == valueType || !ConfirmContainerLoss(node))
    return false;
  // Has to come before SetValueType, which destroys the child nodes these lines point to.
  RemoveRowInfosOfDescendants(node);
  node->SetValueType(valueType);
  const bool refused = node->ValueType() != valueType;
  if (node->IsContainer())
    MarkExpanded(node);
  AfterValueChanged(node, true);
  if (refused)
    emit ValueTypeRefused();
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

// Turns the node into a string first, so the empty text is written to a type that can hold it. A
// node that is a string already skips that step.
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

// Tags 1 to 4 are the forms in the menu and 0 is the plain item for UUID fields. Up to 2 means
// with hyphens, 2 and 4 mean upper case: tag 3 gives 32 lower-case digits. A container becomes a
// string first; other nodes keep their type.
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

// Keeps the type of the node and hands the text to the engine. A value that can be pasted into has
// no child lines, so no rebuild is asked for.
void TTreeViewVirtualNestedList::PasteNode(TTreeViewVirtualNestedListDataNode* node, const QString& text)
{
  EndEdit();
  if (!node || ReadOnly || !node->CanEditValue())
    return;
  node->SetValue(text);
  AfterValueChanged(node, false);
}

// The cached value of a container is its display text, so its full text is fetched from the
// engine.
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

// Takes back what the larger editor holds. Binary types get the bytes unchanged. A UUID is written
// as text like the remaining types, and text ends at the first zero byte: the bytes of "ab", a
// zero and "cd" give "ab".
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

// ---- The host's actions ----

bool TTreeViewVirtualNestedList::CanUpdateSelectedNodes() const
{
  // True for an empty selection too, so UpdateSelectedNodes checks that separately. Containers are
  // refused among several lines because the shared path neither asks before dropping their content
  // nor removes their child lines; a single container goes through the methods that do.
  const QList<int>& selected = SelectedRowIndexes();
  return std::all_of(selected.cbegin(), selected.cend(), [&](int index) {
    const TTreeViewVirtualNestedListRowInfo* row = Line(index);
    const TTreeViewVirtualNestedListDataNode* node = row->Node();
    return row->IsDataRow() && node && !(node->IsIDField() && !node->IsNewNode) &&
           (selected.size() == 1 || !node->IsContainer());
  });
}

bool TTreeViewVirtualNestedList::CanDeleteSelectedNodes() const
{
  const QList<int>& selected = SelectedRowIndexes();
  return std::all_of(selected.cbegin(), selected.cend(), [&](int index) { return Line(index)->CanDeleteRow(); });
}

// The default type stands both for no type yet and for a mixture: two strings give the string
// type, a string and a number the default. The menu then checks no type and offers no UUID item.
TCMDatasetValueType TTreeViewVirtualNestedList::SelectedNodesValueType() const
{
  TCMDatasetValueType type = DatasetValueTypeDefault;
  for (const TTreeViewVirtualNestedListDataNode* node : SelectedDataNodes()) {
    if (type == DatasetValueTypeDefault)
      type = node->ValueType();
    else if (node->ValueType() != type)
      return DatasetValueTypeDefault;
  }
  return type;
}

// All or nothing: one line that may not be changed stops the whole action. The lines are rebuilt
// and the host is told once at the end, not for each node.
void TTreeViewVirtualNestedList::UpdateSelectedNodes(const std::function<void(TTreeViewVirtualNestedListDataNode*)>& change)
{
  if (SelectedRowIndexes().isEmpty() || !CanUpdateSelectedNodes() || ReadOnly)
    return;
  for (TTreeViewVirtualNestedListDataNode* node : SelectedDataNodes()) {
    change(node);
    node->ValueModified = true;
    if (FFoundRowInfo == DataRowOf(node) && FFoundPosition == tpValue &&
        !TextContains(node->Value(), FTextToFind, FMatchCase))
      FFoundRowInfo = nullptr;
    ForgetReplacedPosition(node, tpValue);
  }
  ForgetRemovedPlaces();
  ReloadRows();
  NotifyChanged();
}

namespace {

// The one selected data line's node; nil when none or several lines are selected.
TTreeViewVirtualNestedListDataNode* SingleSelected(const TTreeViewVirtualNestedList& list)
{
  const QList<int>& selected = list.SelectedRowIndexes();
  const TTreeViewVirtualNestedListRowInfo* row = selected.size() == 1 ? list.Line(selected.first()) : nullptr;
  return row && row->IsDataRow() ? row->Node() : nullptr;
}

} // namespace

// A single line goes through the node's own method, which asks before a container loses its
// content; several go through UpdateSelectedNodes. If the single line is an add line,
// SingleSelected gives null and nothing happens. SetNull, SetGUID, ChangeType and Paste divide the
// work the same way.
void TTreeViewVirtualNestedList::SetEmptyString()
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  if (SelectedRowIndexes().size() == 1) {
    SetNodeEmptyString(SingleSelected(*this));
    return;
  }
  UpdateSelectedNodes([](TTreeViewVirtualNestedListDataNode* node) {
    if (node->ValueType() != DatasetValueTypeString)
      node->SetValueType(DatasetValueTypeString);
    node->SetValue(QString());
  });
}

void TTreeViewVirtualNestedList::SetNull()
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  if (SelectedRowIndexes().size() == 1) {
    SetNodeNull(SingleSelected(*this));
    return;
  }
  UpdateSelectedNodes([](TTreeViewVirtualNestedListDataNode* node) { node->SetValueType(DatasetValueTypeNull); });
}

void TTreeViewVirtualNestedList::SetGUID(int tag)
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  if (SelectedRowIndexes().size() == 1) {
    SetNodeGUID(SingleSelected(*this), tag);
    return;
  }
  UpdateSelectedNodes([tag](TTreeViewVirtualNestedListDataNode* node) { node->SetGUIDValue(tag <= 2, tag == 2 || tag == 4); });
}

void TTreeViewVirtualNestedList::ChangeType(TCMDatasetValueType valueType)
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  if (SelectedRowIndexes().size() == 1) {
    ChangeNodeType(SingleSelected(*this), valueType);
    return;
  }
  // Collected over all nodes, so that the host hears of refusals once, after the lines have been
  // rebuilt.
  bool refused = false;
  UpdateSelectedNodes([this, valueType, &refused](TTreeViewVirtualNestedListDataNode* node) {
    if (node->ValueType() == valueType)
      return;
    node->SetValueType(valueType);
    refused = refused || node->ValueType() != valueType;
    if (node->IsContainer())
      MarkExpanded(node);
  });
  if (refused)
    emit ValueTypeRefused();
}

// DeleteRowInfo is told to delete without a check of its own being relied on, so a single line is
// asked through CanDeleteRow first: columns, add lines and an existing "_id" stay.
void TTreeViewVirtualNestedList::DeleteValue()
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  if (ReadOnly)
    return;
  if (SelectedRowIndexes().size() == 1) {
    if (TTreeViewVirtualNestedListRowInfo* row = Line(SelectedRowIndexes().first()); row->CanDeleteRow())
      DeleteRowInfo(row);
    return;
  }
  DeleteSelectedRows();
}

void TTreeViewVirtualNestedList::Copy()
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  QApplication::clipboard()->setText(SelectedNodesText());
}

void TTreeViewVirtualNestedList::Paste()
{
  EndEdit();
  FTabCreatedDataNode = nullptr;
  const QString text = QApplication::clipboard()->text();
  if (SelectedRowIndexes().size() == 1) {
    PasteNode(SingleSelected(*this), text);
    return;
  }
  UpdateSelectedNodes([&text](TTreeViewVirtualNestedListDataNode* node) {
    if (node->CanEditValue())
      node->SetValue(text);
  });
}

// ---- Find and replace ----

bool TTreeViewVirtualNestedList::PlaceMatches(const TTreeViewVirtualNestedListDataNode* node,
                                              TTreeViewRowPosition position, bool findKey, bool findValue,
                                              bool matchCase) const
{
  // Elements have no keys to find; containers no value.
  const auto* parent = static_cast<const TTreeViewVirtualNestedListDataNode*>(node->ParentNode());
  if (position == tpKey)
    return findKey && parent && parent->ValueType() != DatasetValueTypeArray &&
           TextContains(node->Key(), FTextToFind, matchCase);
  return position == tpValue && findValue && !node->IsContainer() &&
         TextContains(node->Value(), FTextToFind, matchCase);
}

// The current match is shown even when highlighting all matches is off. The others are tested as
// they are painted, with the settings of the last search, so no list of matches has to be kept up
// to date.
bool TTreeViewVirtualNestedList::PlaceHighlighted(const TTreeViewVirtualNestedListRowInfo* rowInfo,
                                                  TTreeViewRowPosition position) const
{
  if (FTextToFind.isEmpty() || !rowInfo || !rowInfo->Node())
    return false;
  if (FFoundRowInfo == rowInfo && FFoundPosition == position)
    return true;
  return FHighlightFindText &&
         PlaceMatches(rowInfo->Node(), position, FFindWithKey, FFindWithValue, FMatchCase);
}

// Looks through the key and value places in a circle from the start place and returns the first
// match with its place, or null. The nodes must have been loaded beforehand, as it reads nothing
// from the engine.
TTreeViewVirtualNestedListDataNode* TTreeViewVirtualNestedList::SearchNodes(
  TTreeViewVirtualNestedListDataNode* startNode, TTreeViewRowPosition startPosition, bool forward, bool includeStart,
  bool findKey, bool findValue, bool matchCase, TTreeViewRowPosition& foundPosition) const
{
  foundPosition = tpNone;
  if (FTextToFind.isEmpty() || Root()->ChildNodesCount() == 0)
    return nullptr;
  // Every node depth first, each before its children, whether shown or not.
  QList<TNestedListDataNode*> nodes;
  Root()->ObtainAllChildNodes(nodes);
  const qsizetype count = nodes.size();
  qsizetype at = startNode ? nodes.indexOf(startNode) : -1;
  TTreeViewRowPosition position = startPosition;
  // An unknown start means the beginning of the first node. Searching backward from there wraps at
  // once to the end of the last node.
  if (at < 0) {
    at = 0;
    position = tpStart;
  } else if (!includeStart) {
    // Steps off the start place, so a repeated search does not find the same match again at once.
    // From the value of the second of three nodes it goes on to the third, then the first, and
    // comes to the second last; a match that is the only one is therefore found again.
    if (forward)
      position = position == tpStart ? tpKey : position == tpKey ? tpValue : tpEnd;
    else
      position = position == tpEnd ? tpValue : position == tpValue ? tpKey : tpStart;
  }
  // Each key and value place is looked at once: meeting one again ends the search.
  QHash<const TNestedListDataNode*, int> visited;
  for (;;) {
    const auto* node = static_cast<const TTreeViewVirtualNestedListDataNode*>(nodes.at(at));
    if (position == tpKey || position == tpValue) {
      // One bit for each place, so the key and the value of a node are noted apart. Since the walk
      // wraps around, this is what ends a search without a match.
      int& seen = visited[node];
      if (seen & (1 << position))
        return nullptr;
      seen |= 1 << position;
      if (PlaceMatches(node, position, findKey, findValue, matchCase)) {
        foundPosition = position;
        return static_cast<TTreeViewVirtualNestedListDataNode*>(nodes.at(at));
      }
    }
    if (forward) {
      if (position == tpStart || position == tpKey) {
        position = position == tpStart ? tpKey : tpValue;
      } else {
        // After the last node comes the first. The backward step below adds the count before
        // taking the remainder, so that index 0 goes to the last node and not to -1.
        at = (at + 1) % count;
        position = tpStart;
      }
    } else if (position == tpEnd || position == tpValue) {
      position = position == tpEnd ? tpValue : tpKey;
    } else {
      at = (at - 1 + count) % count;
      position = tpEnd;
    }
  }
}

TTreeViewVirtualNestedListRowInfo* TTreeViewVirtualNestedList::ObtainNearestDataRow(TTreeViewVirtualNestedListRowInfo* start,
                                                                                    bool forward) const
{
  // Forward: the first data line from the top down to just above the start, else the nearest
  // one below it; backward the other way round.
  const int from = start->RowIndex;
  const int count = int(RowInfos().size());
  const auto firstData = [this](int begin, int end, int step) -> TTreeViewVirtualNestedListRowInfo* {
    for (int i = begin; i != end; i += step)
      if (Line(i)->IsDataRow() && Line(i)->Node())
        return Line(i);
    return nullptr;
  };
  if (forward) {
    TTreeViewVirtualNestedListRowInfo* above = firstData(0, from, 1);
    return above ? above : firstData(from + 1, count, 1);
  }
  TTreeViewVirtualNestedListRowInfo* below = firstData(count - 1, from, -1);
  return below ? below : firstData(from - 1, -1, -1);
}

void TTreeViewVirtualNestedList::SetCurrentMatch(TTreeViewVirtualNestedListRowInfo* rowInfo,
                                                 TTreeViewRowPosition position)
{
  FFoundRowInfo = rowInfo;
  FFoundPosition = rowInfo ? position : tpNone;
}

// Keeps text and options for the highlighting and the replacing that follow, searches the whole
// tree and opens the way to the match. Without a match the current one is dropped but the start
// place stays, so the next search begins where this one did.
bool TTreeViewVirtualNestedList::FindText(const QString& text, bool isSearchNext, bool includeCurrentFindPos,
                                          bool findKey, bool findValue, bool matchCase, bool highlightAll)
{
  if (text.isEmpty() || Root()->ChildNodesCount() == 0)
    return false;
  EndEdit();
  FTabCreatedDataNode = nullptr;
  FTextToFind = text;
  FFindWithKey = findKey;
  FFindWithValue = findValue;
  FMatchCase = matchCase;
  FHighlightFindText = highlightAll;
  // Collapsed parts are searched too: what was not read yet is read first.
  LoadWholeTree(Root());
  TTreeViewVirtualNestedListRowInfo* start = FFindStartRowInfo;
  TTreeViewRowPosition position = FFindStartPosition;
  if (!start || start->RowIndex < 0) {
    start = Line(0);
    position = tpStart;
  }
  // An add line holds nothing to search, so the search starts from a data line, at the edge that
  // lies first in its direction.
  if (start && (!start->IsDataRow() || !start->Node())) {
    start = ObtainNearestDataRow(start, isSearchNext);
    position = isSearchNext ? tpStart : tpEnd;
  }
  TTreeViewRowPosition found = tpNone;
  TTreeViewVirtualNestedListDataNode* node =
    start ? SearchNodes(start->Node(), position, isSearchNext, includeCurrentFindPos, findKey, findValue, matchCase, found)
          : nullptr;
  if (!node) {
    SetCurrentMatch(nullptr, tpNone);
    UpdateRowsBackground();
    return false;
  }
  ShowNode(node);
  TTreeViewVirtualNestedListRowInfo* row = DataRowOf(node);
  SetCurrentMatch(row, found);
  MakeCurrentRow(row);
  // MakeCurrentRow has just set the start to the beginning of the line, so the exact place is set
  // after it. In the other order the next search would find the same match again.
  FFindStartRowInfo = row;
  FFindStartPosition = found;
  UpdateRowsBackground();
  return true;
}

// Replaces every occurrence within the one text and writes it through to the engine. False means
// the place may not be edited; it then counts as matched but not as replaced, which is why the two
// counts can differ.
bool TTreeViewVirtualNestedList::ReplaceInNode(TTreeViewVirtualNestedListDataNode* node, TTreeViewRowPosition position,
                                               const QString& replacement)
{
  const Qt::CaseSensitivity sensitivity = FMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if (position == tpKey && node->CanEditKey()) {
    node->SetKey(QString(node->Key()).replace(FTextToFind, replacement, sensitivity));
    node->KeyModified = true;
    return true;
  }
  if (position == tpValue && node->CanEditValue()) {
    node->SetValue(QString(node->Value()).replace(FTextToFind, replacement, sensitivity));
    node->ValueModified = true;
    return true;
  }
  return false;
}

void TTreeViewVirtualNestedList::ReplaceText(const QString& text, const QString& replacement, bool replaceKey,
                                             bool replaceValue, bool matchCase, bool replaceAll,
                                             STTreeViewReplaceResultInfo& result)
{
  result = {};
  if (ReadOnly || text.isEmpty() || Root()->ChildNodesCount() == 0)
    return;
  EndEdit();
  FTabCreatedDataNode = nullptr;
  FTextToFind = text;
  FMatchCase = matchCase;
  // A single replacement acts on the match FindText left, and just if its kind, key or value, is
  // among those to replace. Without such a match both counts stay 0.
  if (!replaceAll) {
    if (!FFoundRowInfo || !FFoundRowInfo->Node() ||
        !((FFoundPosition == tpKey && replaceKey) || (FFoundPosition == tpValue && replaceValue)))
      return;
    result.MatchedCount = 1;
    TTreeViewVirtualNestedListRowInfo* row = FFoundRowInfo;
    if (ReplaceInNode(row->Node(), FFoundPosition, replacement))
      result.ReplacedCount = 1;
    RecalculateRowsFrom(row);
    if (!ScrollIntoView(row))
      UpdateRowDisplay(row);
    MakeCurrentRow(row);
    // As in FindText, the place is set after MakeCurrentRow has reset it, so the next search goes
    // on behind the replaced text.
    FFindStartRowInfo = row;
    FFindStartPosition = FFoundPosition;
    if (result.ReplacedCount > 0)
      NotifyChanged();
    return;
  }
  // Records of an earlier run are dropped, so a cancel takes back just the latest one.
  FReplacedDataInfoDict.clear();
  LoadWholeTree(Root());
  // Ends the loop when a replacement still contains the search text. Replacing "a" by "aa" leaves
  // a match, and since each SearchNodes call starts with a clean memory, it would hand out the
  // same places without end; meeting a place again means the circle is complete.
  QHash<const TTreeViewVirtualNestedListDataNode*, int> met;
  TTreeViewRowPosition position = tpNone;
  TTreeViewVirtualNestedListDataNode* first =
    SearchNodes(nullptr, tpStart, true, true, replaceKey, replaceValue, matchCase, position);
  for (TTreeViewVirtualNestedListDataNode* node = first; node;) {
    int& seen = met[node];
    if (seen & (1 << position))
      break;
    seen |= 1 << position;
    ++result.MatchedCount;
    for (auto* up = static_cast<TTreeViewVirtualNestedListDataNode*>(node->ParentNode()); up && !up->IsRootNode();
         up = static_cast<TTreeViewVirtualNestedListDataNode*>(up->ParentNode()))
      MarkExpanded(up);
    // Text and marks are taken before the replacement, since ReplaceDone restores them on a
    // cancel.
    const QString key = node->Key();
    const QString value = node->Value();
    const bool keyModified = node->KeyModified;
    const bool valueModified = node->ValueModified;
    if (ReplaceInNode(node, position, replacement)) {
      // Key and value of a node share a record. The bits say which of the two were replaced, so
      // the other is not touched by a cancel.
      STTreeViewReplaceDataInfo& record = FReplacedDataInfoDict[node];
      record.ReplacedPositionSet |= 1 << position;
      if (position == tpKey) {
        record.KeyBeforeReplace = key;
        record.KeyModifiedBeforeReplace = keyModified;
      } else {
        record.ValueBeforeReplace = value;
        record.ValueModifiedBeforeReplace = valueModified;
      }
      ++result.ReplacedCount;
    }
    // The same variable gives the start place and receives the new one. That works because
    // SearchNodes takes the start by value before it resets the result.
    node = SearchNodes(node, position, true, false, replaceKey, replaceValue, matchCase, position);
  }
  if (result.MatchedCount == 0)
    return;
  ReloadRows();
  if (TTreeViewVirtualNestedListRowInfo* row = DataRowOf(first); row && row->Displaying) {
    if (!ScrollIntoView(row))
      RefreshDisplayRows();
    MakeCurrentRow(row);
  }
  if (result.ReplacedCount > 0)
    NotifyChanged();
}

// Either keeps the replacements and forgets the records, or puts the old texts and marks back. The
// nodes in the records are alive, since ForgetRemovedPlaces drops deleted ones, and places edited
// since then are no longer listed, so later edits survive a cancel.
void TTreeViewVirtualNestedList::ReplaceDone(bool cancelReplace)
{
  if (FReplacedDataInfoDict.isEmpty())
    return;
  if (cancelReplace) {
    for (auto it = FReplacedDataInfoDict.cbegin(); it != FReplacedDataInfoDict.cend(); ++it) {
      TTreeViewVirtualNestedListDataNode* node = it.key();
      const STTreeViewReplaceDataInfo& record = it.value();
      if (record.ReplacedPositionSet & (1 << tpKey)) {
        node->SetKey(record.KeyBeforeReplace);
        node->KeyModified = record.KeyModifiedBeforeReplace;
      }
      if (record.ReplacedPositionSet & (1 << tpValue)) {
        node->SetValue(record.ValueBeforeReplace);
        node->ValueModified = record.ValueModifiedBeforeReplace;
      }
    }
  }
  FReplacedDataInfoDict.clear();
  if (!cancelReplace)
    return;
  ReloadRows();
  // The host writes the tree as it is now, which takes the replacements out of the row again.
  NotifyChanged();
}

// If both key and value were replaced and the value is then edited by hand, a cancel still
// restores the key. The record goes once no place is left in it.
void TTreeViewVirtualNestedList::ForgetReplacedPosition(TTreeViewVirtualNestedListDataNode* node,
                                                        TTreeViewRowPosition position)
{
  const auto record = FReplacedDataInfoDict.find(node);
  if (record == FReplacedDataInfoDict.end())
    return;
  record->ReplacedPositionSet &= ~(1 << position);
  if (record->ReplacedPositionSet == 0)
    FReplacedDataInfoDict.erase(record);
}

void TTreeViewVirtualNestedList::RefreshFindHighlight(bool highlightAll)
{
  FHighlightFindText = highlightAll;
  UpdateRowsBackground();
}

// Ends the marking of matches but keeps the start place, so a new search goes on from the same
// line.
void TTreeViewVirtualNestedList::EndFind()
{
  FTextToFind.clear();
  FHighlightFindText = false;
  SetCurrentMatch(nullptr, tpNone);
  UpdateRowsBackground();
}

// ---- Menus and keys ----

void TTreeViewVirtualNestedList::FillTypeMenu(QMenu* menu, TTreeViewVirtualNestedListDataNode* node, bool nested)
{
  // Without a node the default type is passed, so no entry is checked.
  FillTypeMenu(menu, node ? node->ValueType() : DatasetValueTypeDefault,
               [this, node](TCMDatasetValueType type) { ChangeNodeType(node, type); }, nested);
}

void TTreeViewVirtualNestedList::FillTypeMenu(QMenu* menu, TCMDatasetValueType checkedType,
                                              const std::function<void(TCMDatasetValueType)>& choose, bool nested)
{
  const auto addItems = [&](QMenu* to, std::span<const TValueTypeName> items) {
    for (const TValueTypeName& item : items) {
      QAction* action = to->addAction(tr(item.Name));
      action->setCheckable(true);
      action->setChecked(checkedType == item.Type);
      const TCMDatasetValueType type = item.Type;
      // Both are captured by copy because the action fires after this function has returned, when
      // a reference to its arguments would be dead.
      connect(action, &QAction::triggered, this, [choose, type] { choose(type); });
    }
  };
  addItems(menu, MainValueTypes);
  // The type label's menu keeps the rarer types in a submenu; a "Value Type" submenu lists them
  // after a separator.
  if (nested) {
    addItems(menu->addMenu(tr("Other Types")), OtherValueTypes);
  } else {
    menu->addSeparator();
    addItems(menu, OtherValueTypes);
  }
}

// A UUID field gets one item, a string the four written forms, and other types none. The tags 1 to
// 4 belong to the order of the texts below and are decoded in SetGUIDValue's callers, so the order
// cannot change alone.
void TTreeViewVirtualNestedList::AddGUIDItem(QMenu* menu, TCMDatasetValueType type, bool enabled,
                                             const std::function<void(int)>& generate)
{
  if (type == DatasetValueTypeUUID) {
    QAction* action = menu->addAction(tr("Generate UUID"));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [generate] { generate(0); });
    return;
  }
  if (type != DatasetValueTypeString)
    return;
  QMenu* guid = menu->addMenu(tr("Generate UUID"));
  guid->setEnabled(enabled);
  const char* forms[] = {"Default (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx)", "With Hyphens, Upper Case",
                         "No Hyphens, Lower Case", "No Hyphens, Upper Case"};
  for (int tag = 1; tag <= 4; ++tag)
    connect(guid->addAction(tr(forms[tag - 1])), &QAction::triggered, this, [generate, tag] { generate(tag); });
}

void TTreeViewVirtualNestedList::ShowTypeMenu(TTreeViewVirtualNestedListRowInfo* rowInfo)
{
  TTreeViewVirtualNestedListDataNode* node = rowInfo ? rowInfo->Node() : nullptr;
  const TVirtualNestedListRow* row = ObtainDisplayRow(rowInfo);
  // The type label and the space key come here without checking first, so the lock on an existing
  // "_id" and on read-only lists is applied at this point.
  if (!node || !row || ReadOnly || (node->IsIDField() && !node->IsNewNode))
    return;
  QMenu menu(this);
  FillTypeMenu(&menu, node, true);
  menu.exec(row->mapToGlobal(QPoint(row->width() - ScaleValue(this, TypeRoom), row->height())));
}

// Goes from the general case to the special one and returns early: read-only list, empty space,
// several lines, add line, then a single data line. The later parts can therefore rely on one
// editable list line with a node.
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
  if (SelectedRowIndexes().size() > 1) {
    FillMultiRowMenu(menu);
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
  // Columns are fixed by the dataset row: nothing can be inserted beside them and they cannot be
  // deleted, but their value and type may still be changed.
  const bool column = node->ParentNode()->IsRootNode();
  const bool editable = !(node->IsIDField() && !node->IsNewNode) && !column;
  auto* parent = static_cast<TTreeViewVirtualNestedListDataNode*>(node->ParentNode());
  // The index of this node is used, so the new one goes in before it. It is asked for when the
  // item is chosen.
  add(tr("Insert Value"), editable, [this, parent, node] { AddChildDataNode(parent, node->NodeIndex()); });
  add(tr("Delete Value"), rowInfo->CanDeleteRow(), [this, rowInfo] { DeleteRowInfo(rowInfo); });
  menu->addSeparator();
  add(tr("Set to Empty String"), !(node->IsIDField() && !node->IsNewNode), [this, node] { SetNodeEmptyString(node); });
  add(tr("Set to NULL"), !(node->IsIDField() && !node->IsNewNode), [this, node] { SetNodeNull(node); });
  AddGUIDItem(menu, node->ValueType(), editable || column, [this, node](int tag) { SetNodeGUID(node, tag); });
  QMenu* types = menu->addMenu(tr("Value Type"));
  types->setEnabled(editable || column);
  FillTypeMenu(types, node, false);
  menu->addSeparator();
  add(tr("Copy"), true, [this] { QApplication::clipboard()->setText(SelectedNodesText()); });
  add(tr("Paste"), node->CanEditValue(), [this, node] { PasteNode(node, QApplication::clipboard()->text()); });
}

void TTreeViewVirtualNestedList::FillMultiRowMenu(QMenu* menu)
{
  // Every item acts on all selected lines.
  const bool update = CanUpdateSelectedNodes();
  // The default type of a mixed selection leaves the type list without a check mark and the UUID
  // item out.
  const TCMDatasetValueType type = SelectedNodesValueType();
  const auto add = [&](const QString& text, bool enabled, auto&& slot) {
    QAction* action = menu->addAction(text);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, slot);
  };
  add(tr("Delete Selected Values"), CanDeleteSelectedNodes(), [this] { DeleteValue(); });
  menu->addSeparator();
  add(tr("Set to Empty String"), update, [this] { SetEmptyString(); });
  add(tr("Set to NULL"), update, [this] { SetNull(); });
  AddGUIDItem(menu, type, update, [this](int tag) { SetGUID(tag); });
  QMenu* types = menu->addMenu(tr("Value Type"));
  types->setEnabled(update);
  FillTypeMenu(types, type, [this](TCMDatasetValueType chosen) { ChangeType(chosen); }, false);
  menu->addSeparator();
  add(tr("Copy"), true, [this] { Copy(); });
  add(tr("Paste"), update, [this] { Paste(); });
}

void TTreeViewVirtualNestedList::contextMenuEvent(QContextMenuEvent* event)
{
  if (event->reason() == QContextMenuEvent::Keyboard) {
    KeyboardContextMenu();
    return;
  }
  const TVirtualNestedListRow* row = ObtainDisplayRowAt(viewport()->mapFrom(this, event->pos()));
  // The lookup can give a row that begins below the point. The click then lies on empty space and
  // gets the menu without a line.
  if (row && row->geometry().top() > viewport()->mapFrom(this, event->pos()).y())
    row = nullptr;
  QMenu menu(this);
  FillRightClickMenu(&menu, row ? static_cast<TTreeViewVirtualNestedListRowInfo*>(row->RowInfo) : nullptr);
  menu.exec(event->globalPos());
}

// The menu key opens the menu of the current row, a little into that row, while no edit runs and
// the row is shown.
void TTreeViewVirtualNestedList::KeyboardContextMenu()
{
  TTreeViewVirtualNestedListRowInfo* current = Line(MouseDownRowIndex());
  TVirtualNestedListRow* row = current && !FEditingRowInfo ? ObtainDisplayRow(current) : nullptr;
  if (!row)
    return;
  QMenu menu(this);
  FillRightClickMenu(&menu, current);
  menu.exec(row->mapToGlobal(QPoint(ScaleValue(this, 100), ScaleValue(this, 5))));
}

bool TTreeViewVirtualNestedList::event(QEvent* event)
{
  // Tab walks the places instead of moving the focus on.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      // Qt reports Shift+Tab as Backtab, but Tab with Shift is taken as backward as well. With
      // Ctrl or Alt the key is left to the base class.
      TabWalk(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return TVirtualNestedList::event(event);
}

void TTreeViewVirtualNestedList::keyPressEvent(QKeyEvent* event)
{
  TTreeViewVirtualNestedListRowInfo* current = Line(MouseDownRowIndex());
  TTreeViewVirtualNestedListDataNode* node = current && current->IsDataRow() ? current->Node() : nullptr;
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_F2:
    if (ReadOnly || !current)
      break;
    // Enter on an add line adds a child to its container; F2 does nothing there, since neither
    // place of such a line can be edited. On a data line the key is preferred and the value is
    // opened if the key is fixed.
    if (!current->IsDataRow() && event->key() != Qt::Key_F2)
      AddChildDataNode(current->Node() ? current->Node() : Root(), -1);
    else if (current->CanEditKey())
      BeginEdit(current, tpKey);
    else if (current->CanEditValue())
      BeginEdit(current, tpValue);
    break;
  case Qt::Key_Space:
    if (!ReadOnly && node)
      ShowTypeMenu(current);
    break;
  case Qt::Key_Delete:
    if (!ReadOnly)
      DeleteSelectedRows();
    break;
  case Qt::Key_Left:
    // Left first closes an open container and otherwise goes up to the parent. From an add line it
    // goes to the container itself, which is that line's node. At the top there is no line for the
    // root and MakeCurrentRow ignores null.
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
  if (FEditingRowInfo && watched == FEditor->Memo() && event->type() == QEvent::FocusOut) {
    // The pop-out and the "..." button keep the edit open.
    if (!FEditor->PopOut() && QApplication::focusWidget() != FEditor->ExternalEditButton())
      EndEdit();
  }
  return TVirtualNestedList::eventFilter(watched, event);
}

// True keeps the key from the memo. The keys used here end or move the edit; the rest, including
// Enter with Shift or Ctrl, goes on to the memo as typing or caret movement.
bool TTreeViewVirtualNestedList::EditorKeyDown(QKeyEvent* key)
{
  if (!FEditingRowInfo)
    return false;
  TTreeViewMemo* memo = FEditor->Memo();
  const bool shift = key->modifiers() & Qt::ShiftModifier;
  switch (key->key()) {
  case Qt::Key_Escape:
    EditorEscape();
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
      return false;
    EndEdit();
    return true;
  case Qt::Key_Tab:
  case Qt::Key_Backtab:
    TabWalk(key->key() == Qt::Key_Tab && !shift);
    return true;
  case Qt::Key_Up:
  case Qt::Key_Down:
    // Inside a text of several lines the caret moves first; without a line to move to, the
    // edit goes on.
    if (shift || !(memo->WholeTextSelected() ||
                   (key->key() == Qt::Key_Up ? memo->CaretOnFirstLine() : memo->CaretOnLastLine())))
      return false;
    MoveEdit(key->key() == Qt::Key_Down);
    return true;
  default:
    return false;
  }
}

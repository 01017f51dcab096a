/*
 * Lays out and edits one line of the filter builder: a condition, a bracket, or a line that only
 * carries add icons. The node holds the data. FilterRowParts decides from it which parts the row
 * shows, UpdateUIControls fills and places the labels, and ShortenLabels fits them before the
 * icons on the right. Presses on the child widgets all arrive in eventFilter, which tells the list
 * first and then runs the action of the widget pressed. An edit writes to the node and ends in
 * Changed, which lays the row out again and informs the list. Menus and pickers outlive rows, so
 * they remember a condition's serial and look the row up again when a choice arrives.
 */
#include "widgets/FilterNestedList.h"

#include "engine/CCDeverir.h"
#include "forms/VTFilterFrame.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/NestedListFieldMenu.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Sizes at scale 1; each use passes them through ScaleValue, so they must not be mixed unscaled
// with widget coordinates.
constexpr int RowHeight = 22;
constexpr int Gap = 5;
constexpr int LeftEdge = 12;

// Both ends count, so InRange(c, 19, 23) accepts 19 as well as 23.
bool InRange(int32_t code, int32_t low, int32_t high) { return code >= low && code <= high; }

// The criteria whose first value is the name of a MongoDB type.
bool IsTypeCriteria(int32_t code) { return code == FilterCriteria::IsOfType || code == FilterCriteria::IsNotOfType; }

// The type a type test starts with: MongoDB's code of a string.
constexpr int32_t MongoDefaultTypeCode = 2;

// The connections whose string conditions start as "contains".
bool IsSqlConnection(TCCConnType type)
{
  return type == ccMYSQL || type == ccPGSQL || type == ccORA || type == ccSQLITE || type == ccMSSQL ||
         type == ccMARIADB || type == ccSNOWFLAKE || type == ccDAMENG;
}

bool IsDateOrTimeField(TCMDatasetFieldType type)
{
  // This relies on the enumeration keeping its date and time types side by side between these two;
  // a type declared among them counts as a date or time field too.
  return type >= DatasetFieldTypeDate && type <= DatasetFieldTypeDateTimeWithTimeZone;
}

QString OrUnknown(const QString& text) { return text.isEmpty() ? u"<?>"_s : text; }

// The row that shows the condition with that serial now; nil once it went (the rows loaded anew).
TFilterNestedListRow* ConditionRowOf(const TFilterNestedList& list, uint64_t serial)
{
  // The cast holds only as long as every display row of a filter list is a TFilterNestedListRow.
  // Bracket and add rows are passed over, so a serial finds nothing but a condition.
  for (TNestedListRow* each : list.DisplayRows()) {
    auto* row = static_cast<TFilterNestedListRow*>(each);
    if (row->RowType() == frtExpression && row->FilterNode()->Serial() == serial)
      return row;
  }
  return nullptr;
}

// Runs act, when the menu entry is chosen, on the row that then shows the condition with that
// serial: the rows and their nodes may have been loaded anew while the menu was open, and a
// condition gone by then is left alone.
void OnConditionEntry(QAction* action, TFilterNestedList* list, uint64_t serial,
                      const std::function<void(TFilterNestedListRow*)>& act)
{
  // The list is the connection's context object, so the connection ends with the list, and act is
  // copied because the caller's function object may be a temporary.
  QObject::connect(action, &QAction::triggered, list, [list, serial, act] {
    if (TFilterNestedListRow* row = ConditionRowOf(*list, serial))
      act(row);
  });
}

// The menu of the choices below the anchor, the current one checked, owned by the list: the rows
// and their nodes may be loaded anew while it is open (the host reloads the list). The choice is
// acted on once the menu has closed, since acting rebuilds the rows too, on the row that then
// shows the condition with that serial; a condition gone meanwhile drops the choice.
void ExecDeferredChoiceMenu(TFilterNestedList* list, const QWidget* anchor, uint64_t serial,
                            const TFilterChoices& choices, int32_t current,
                            const std::function<void(TFilterNestedListRow*, int32_t)>& choose)
{
  // The menu is a local object whose parent is the list. As a child of a row it would be deleted
  // with the row in a reload, and then a second time when this function returns.
  QMenu menu(list);
  for (const TFilterChoice& choice : choices) {
    QAction* action = menu.addAction(choice.Text);
    action->setCheckable(true);
    action->setChecked(choice.Code == current);
    const int32_t code = choice.Code;
    // Both lambdas copy choose and code: the timer can fire after this function has returned, when
    // the reference parameter and the loop's variables are gone.
    QObject::connect(action, &QAction::triggered, list, [list, serial, choose, code] {
      QTimer::singleShot(0, list, [list, serial, choose, code] {
        if (TFilterNestedListRow* row = ConditionRowOf(*list, serial))
          choose(row, code);
      });
    });
  }
  menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

} // namespace

// Decides what a row shows without touching a widget, so the result depends on the arguments and
// the node's place in the tree alone. A row below a tagged group leaves out field name, criteria
// and NOT, because the group's own row carries the field name. For example, code 20 in an untagged
// parent shows both values without the separator, while in a tagged one it shows just the two
// values with " - " between them.
TFilterRowParts FilterRowParts(const TFilterNestedListDataNode& node, TFilterRowType rowType, TCCConnType connType,
                               TFilterMode mode)
{
  const auto* parent = static_cast<const TFilterNestedListDataNode*>(node.ParentNode());
  const bool parentTagged = parent && !parent->TagGroup.isEmpty();
  const bool expr = rowType == frtExpression;
  // A node without a parent is never last. With three children, index 2 is last: that row gets the
  // add icons, and the rows at 0 and 1 get the operator that joins them to the next one.
  const bool last = parent && node.NodeIndex() == parent->ChildNodesCount() - 1;
  const bool modeOk = mode != fmChartsDisplayFilter;
  const int32_t c = node.FilterCriteria;
  TFilterRowParts parts;
  parts.EnableCheckBox = expr || rowType == frtOpenBracket;
  parts.TagGroup = rowType == frtOpenBracket && !node.TagGroup.isEmpty();
  // A negation stored in the node stays there on a MongoDB connection; it is merely not shown.
  parts.Negate = connType != ccMONGODB && parts.EnableCheckBox && node.Negate && !parentTagged;
  parts.OpenBracket = rowType == frtOpenBracket;
  parts.CloseBracket = rowType == frtCloseBracket;
  // Codes from 30 up stand without a field name, while a tagged group's opening row shows one
  // whatever its code.
  parts.FieldName = (expr && c < 30 && !parentTagged) || parts.TagGroup;
  parts.Criteria = expr && !parentTagged;
  parts.Value1 =
    expr && (InRange(c, 1, 14) || InRange(c, 19, 25) || c == 28 || c == 29 || c == FilterCriteria::CustomExpression);
  parts.Value2 = expr && InRange(c, 19, 23);
  parts.ValueSeparator = parts.Value1 && parts.Value2 && parentTagged;
  parts.ValueType = expr && connType == ccMONGODB && (InRange(c, 1, 6) || InRange(c, 19, 25));
  parts.DynamicDateTime = expr && c == 0;
  // The operator joins a row to the next sibling, so an opening bracket has none: the group's
  // operator stands after its closing bracket.
  parts.Operator = (expr || rowType == frtCloseBracket) && !last && modeOk;
  // A condition that is switched off keeps its warning in the node but does not show the picture.
  parts.Warning = (expr || parts.TagGroup) && node.HasWarning && node.Enable();
  parts.AddIcon = rowType == frtBracketAdd || rowType == frtRootAdd ||
                  ((expr || rowType == frtCloseBracket) && last && !parentTagged);
  parts.BracketIcon = parts.AddIcon && modeOk;
  parts.EmptyHint = rowType == frtRootAdd && node.ChildNodesCount() == 0;
  return parts;
}

// Makes every part a row could need, all hidden at first. UpdateUIControls later shows the ones
// FilterRowParts picks, so a change of criteria needs no new widgets.
TFilterNestedListRow::TFilterNestedListRow(TFilterNestedList* list, TFilterRowType rowType)
  : TNestedListWarningStatusRow(list), FRowType(rowType)
{
  RowTypeValue = rowType;
  setMouseTracking(true);
  FEnableCheckBox = new TNestedListCheckBox(this);
  FEnableCheckBox->hide();
  FEnableCheckBox->installEventFilter(this);
  FNegateLabel = MakeLabel(true);
  FNegateLabel->setText(u"NOT"_s);
  FTagGroupLabel = MakeLabel(false);
  FOpenBracketLabel = MakeLabel(false);
  FOpenBracketLabel->setText(u"( "_s);
  FCloseBracketLabel = MakeLabel(false);
  FCloseBracketLabel->setText(u" ) "_s);
  FFieldNameLabel = MakeLabel(true);
  FFilterCriteriaLabel = MakeLabel(true);
  FValue1Label = MakeLabel(true);
  FValueSeparatorLabel = MakeLabel(false);
  FValueSeparatorLabel->setText(u" - "_s);
  FValueSeparatorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FValue2Label = MakeLabel(true);
  FDynamicDateTimeLabel = MakeLabel(true);
  FFilterValueTypeLabel = MakeLabel(true);
  FFilterOperatorLabel = MakeLabel(true);
  FEmptyHintsLabel = MakeLabel(false);
  FEmptyHintsLabel->setText(tr("Click \"+\" to add filter criteria"));
  FAddImage = MakeIcon(u"BTN_FILTER_ADD"_s, tr("Add"));
  FAddBracketImage = MakeIcon(u"BTN_FILTER_ADD_BACKET"_s, tr("Insert Bracket"));
  FDeleteImage = MakeIcon(u"BTN_FILTER_DELETE"_s, tr("Delete"));
  FDeleteImage->setCursor(Qt::PointingHandCursor);
  // MakeLabel and MakeIcon install the filter on what they make. The warning picture comes from
  // the base class, so it is done here; without it a press on the picture would not reach the list
  // through eventFilter.
  FWarningImage->installEventFilter(this);
}

TLabel* TFilterNestedListRow::MakeLabel(bool clickable)
{
  auto* label = new TNestedListHighDPILabel(this);
  // Field names and values come from the user and the database; as plain text, something like
  // "<b>" shows as typed instead of being taken for markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // eventFilter reads this property to decide whether a press goes on to ClickLabel; a label
  // without it just passes the press to the list.
  label->setProperty("clickable", clickable);
  if (clickable)
    label->setCursor(Qt::PointingHandCursor);
  label->hide();
  label->installEventFilter(this);
  return label;
}

TLabel* TFilterNestedListRow::MakeIcon(const QString& picture, const QString& hint)
{
  auto* icon = new TLabel(this);
  BindThemePicture(icon, picture);
  icon->setToolTip(hint);
  // No layout manages the row's children, so the icon gets its size here. PlaceLabels counts on
  // these widths when it reserves room at the right.
  icon->resize(icon->sizeHint());
  icon->hide();
  icon->installEventFilter(this);
  return icon;
}

TFilterNestedList* TFilterNestedListRow::FilterList() const { return static_cast<TFilterNestedList*>(NestedList()); }

bool TFilterNestedListRow::CanDeleteRow() const
{
  return FRowType == frtExpression || FRowType == frtOpenBracket || FRowType == frtCloseBracket;
}

// Brings the row in line with its node and can be called again at any time. The order matters: the
// texts go in whole, which undoes earlier shortening, then PlaceLabels measures them, then
// ShortenLabels cuts what does not fit, using the width and icon position PlaceLabels left behind.
// A row without a list or node is left as it is.
void TFilterNestedListRow::UpdateUIControls()
{
  TFilterNestedList* list = FilterList();
  if (!list || !DataNode)
    return;
  TFilterNestedListDataNode* node = FilterNode();
  FParts = FilterRowParts(*node, FRowType, list->ConnType, list->FilterMode);
  const int height = ScaleValue(this, RowHeight);
  resize(width(), height);

  FEnableCheckBox->setVisible(FParts.EnableCheckBox);
  FEnableCheckBox->setChecked(node->Enable());
  // While a group above is switched off the box is locked, yet it still shows the condition's own
  // state.
  FEnableCheckBox->setEnabled(node->IsAncestorNodeEnable());
  const int box = ScaleValue(this, 14);
  FEnableCheckBox->setGeometry(ScaleValue(this, LeftEdge), (height - box) / 2, box + ScaleValue(this, 4), box);

  int x = ScaleValue(this, LeftEdge);
  // The comparison depends on the order in which TFilterRowType is declared. At scale 1 a
  // condition at level 3 starts at 12 + 14 + 5 + 20 * 2 = 71, and a bracket's add row at level 3
  // starts one step further in, at 91. Level 0 and level 1 conditions share the same indent.
  if (FRowType <= frtBracketAdd) {
    x += box + ScaleValue(this, Gap);
    const int level = node->CurrentLevel();
    x += ScaleValue(this, 20) * (FRowType == frtBracketAdd ? level : std::max(0, level - 1));
  }
  FFieldNameLabel->setText(OrUnknown(node->FieldName));
  FTagGroupLabel->setText(node->TagGroup);
  // For a dynamic range the criteria label shrinks to an equals sign, since the range's own text
  // follows it.
  FFilterCriteriaLabel->setText(
    node->FilterCriteria == FilterCriteria::DynamicDateTime ? u" = "_s : OrUnknown(node->FilterCriteriaString));
  FValue1Label->setText(OrUnknown(node->Value1));
  FValue2Label->setText(OrUnknown(node->Value2));
  FFilterValueTypeLabel->setText(node->FilterValueTypeString.isEmpty() ? u"<?>"_s
                                                                       : u"["_s + node->FilterValueTypeString + u"]"_s);
  FDynamicDateTimeLabel->setText(node->DynamicDateTimeDisplay);
  FFilterOperatorLabel->setText(OrUnknown(node->FilterOperatorString));
  // Hints are taken from the texts while they are still whole, so a value that ShortenLabels cuts
  // can be read in its hint. Where the host has no hint to give, the value itself serves.
  for (TLabel* value : {FValue1Label, FValue2Label}) {
    const QString hint = list->Host().ObtainHint(value->text(), false);
    value->setToolTip(hint.isEmpty() ? value->text() : hint);
  }
  // The pointer follows what ClickLabel does: in a tagged group the field name opens no picker, so
  // it gets no hand.
  FFieldNameLabel->setCursor(FParts.TagGroup ? Qt::ArrowCursor : Qt::PointingHandCursor);
  PlaceLabels(x);
  ShortenLabels();
  UpdateUIBackground();
}

// Lays the visible parts from left to right, starting at x and moving it past each one. It leaves
// FActualWidth and the property "rightPanelStart" for ShortenLabels, which must therefore run
// after it.
void TFilterNestedListRow::PlaceLabels(int& x)
{
  const int height = this->height();
  const int gap = ScaleValue(this, Gap);
  TLabel* lastPlaced = nullptr;
  const auto place = [&](TLabel* label, bool shown) {
    label->setVisible(shown);
    if (!shown)
      return;
    // Only the first 2048 characters are measured, so a huge value does not make each layout slow.
    // The 2 extra pixels are the same that ShortenLabels takes off again when it elides.
    const int width = label->fontMetrics().horizontalAdvance(label->text().left(2048)) + 2;
    label->setGeometry(x, 0, width, height);
    label->setProperty("fullWidth", width);
    x += width + gap;
    lastPlaced = label;
  };
  // In a tagged group the field name leads, before the tag and the bracket; in a condition it
  // comes after NOT. The label is placed in one of the two spots, and the call that hides it here
  // is harmless to the one further down.
  place(FFieldNameLabel, FParts.FieldName && FParts.TagGroup);
  place(FTagGroupLabel, FParts.TagGroup);
  place(FNegateLabel, FParts.Negate);
  place(FOpenBracketLabel, FParts.OpenBracket);
  place(FCloseBracketLabel, FParts.CloseBracket);
  if (!FParts.TagGroup)
    place(FFieldNameLabel, FParts.FieldName);
  place(FFilterCriteriaLabel, FParts.Criteria);
  place(FValue1Label, FParts.Value1);
  place(FValueSeparatorLabel, FParts.ValueSeparator);
  place(FValue2Label, FParts.Value2);
  place(FFilterValueTypeLabel, FParts.ValueType);
  place(FDynamicDateTimeLabel, FParts.DynamicDateTime);
  place(FFilterOperatorLabel, FParts.Operator);

  FWarningImage->setVisible(FParts.Warning);
  if (FParts.Warning) {
    FWarningImage->setToolTip(FilterNode()->WarningMessage);
    FWarningImage->move(x, ScaleValue(this, 3));
    x += FWarningImage->width() + gap;
  }
  const bool onRow = FRowType == frtBracketAdd || FRowType == frtRootAdd;
  // Room for the delete icon is kept even while it is hidden, so that the other parts do not jump
  // when the mouse enters the row.
  int rightPanelEnd = width() - FDeleteImage->width() - gap;
  FAddImage->setVisible(FParts.AddIcon);
  FAddBracketImage->setVisible(FParts.BracketIcon);
  if (onRow) {
    // isHidden tells whether the icon itself was hidden, also when the row is not on screen yet.
    // isVisible would be false for each icon then, and none would be placed.
    for (TLabel* icon : {FAddImage, FAddBracketImage})
      if (!icon->isHidden()) {
        icon->move(x, (height - icon->height()) / 2);
        x += icon->width() + gap;
      }
  } else {
    // Condition rows keep their add icons at the right, before the delete icon.
    for (TLabel* icon : {FAddBracketImage, FAddImage})
      if (!icon->isHidden()) {
        // At scale 1, a row 400 wide with icons 16 wide starts from 400 - 16 - 5 = 379; the
        // bracket icon goes to 358 and the add icon to 337, which is where the labels' room ends.
        rightPanelEnd -= icon->width() + gap;
        icon->move(rightPanelEnd, (height - icon->height()) / 2);
      }
  }
  FDeleteImage->move(width() - FDeleteImage->width() - gap, (height - FDeleteImage->height()) / 2);
  FDeleteImage->setVisible(FHot && CanDeleteRow());
  place(FEmptyHintsLabel, FParts.EmptyHint);
  // x stands one gap past the last part, so that gap is taken back and the left edge is added
  // again as a margin on the right. A row on which nothing was placed counts as filling its width.
  FActualWidth = lastPlaced || onRow || FParts.Warning ? x - gap + ScaleValue(this, LeftEdge) : width();
  setProperty("rightPanelStart", rightPanelEnd);
}

// Labels that do not fit before the right-hand icons shorten, the value's type first (a hint),
// then the field name, the second value and the first, so that the values the user typed stay
// readable longest; the labels after them follow. What still
// does not fit ends where the icons begin, or gives way when too little room is left: an icon
// never lies over a text, where a click meant for the text would act on the icon. Only labels on
// screen are shortened: a row comes on screen laid out again (showEvent).
void TFilterNestedListRow::ShortenLabels()
{
  // Labels stop one gap before the leftmost icon. Taking LeftEdge off FActualWidth gives the right
  // end of the last part, so overflow is how far that end lies beyond the limit.
  const int limit = property("rightPanelStart").toInt() - ScaleValue(this, Gap);
  int overflow = FActualWidth - ScaleValue(this, LeftEdge) - limit;
  // The root's add row stays as laid out, since its icons stand in the flow of the parts and not
  // at the right.
  if (overflow <= 0 || FRowType == frtRootAdd)
    return;
  // No label is cut below the width of one letter and three dots, so that something of the text
  // stays visible.
  const int minimum = FValue1Label->fontMetrics().horizontalAdvance(u"a..."_s);
  for (TLabel* label : {FFilterValueTypeLabel, FFieldNameLabel, FValue2Label, FValue1Label}) {
    if (overflow <= 0 || !label->isVisible() || label->width() <= minimum)
      continue;
    // With an overflow of 50 and a minimum of 20, a type label 40 wide gives 20 and leaves 30; a
    // field name 100 wide then gives those 30, and the values stay whole.
    const int cut = std::min(overflow, label->width() - minimum);
    const QString whole = label->text();
    label->resize(label->width() - cut, label->height());
    label->setText(label->fontMetrics().elidedText(whole, Qt::ElideRight, label->width() - 2));
    // The field name's hint comes from the node, not the label, which holds "<?>" for an empty
    // name.
    if (label == FFieldNameLabel)
      label->setToolTip(FilterNode()->FieldName);
    else if (label == FFilterValueTypeLabel)
      label->setToolTip(whole);
    overflow -= cut;
  }
  // Every label keeps its place behind the one before it.
  QList<TLabel*> labels;
  for (TLabel* label : {FFieldNameLabel, FTagGroupLabel, FNegateLabel, FOpenBracketLabel, FCloseBracketLabel,
                        FFilterCriteriaLabel, FValue1Label, FValueSeparatorLabel, FValue2Label, FFilterValueTypeLabel,
                        FDynamicDateTimeLabel, FFilterOperatorLabel, FWarningImage})
    if (label->isVisible())
      labels.append(label);
  // The array above is not in the order on screen: a tagged group puts the field name first, and a
  // condition puts NOT before it. Sorting by position lets the next loop close the gaps from left
  // to right.
  std::sort(labels.begin(), labels.end(), [](const TLabel* a, const TLabel* b) { return a->x() < b->x(); });
  for (int i = 1; i < labels.size(); ++i)
    labels[i]->move(labels[i - 1]->x() + labels[i - 1]->width() + ScaleValue(this, Gap), labels[i]->y());
  // With a limit of 332 and a minimum of 20, a label at 300 that is 60 wide is cut to 32, while
  // one at 320 has just 12 left and is hidden. The warning picture cannot be elided, so it is
  // hidden as soon as it crosses the limit.
  for (TLabel* label : labels) {
    const int room = limit - label->x();
    if (label->x() + label->width() <= limit)
      continue;
    if (label == FWarningImage || room < minimum) {
      label->hide();
      continue;
    }
    label->resize(room, label->height());
    label->setText(label->fontMetrics().elidedText(label->text(), Qt::ElideRight, room - 2));
  }
}

// Sets the colours alone and leaves texts and places untouched. A condition counts as enabled only
// if it and the groups above it are; otherwise the disabled colour wins over every other, the
// warning colour included.
void TFilterNestedListRow::UpdateUIBackground()
{
  TFilterNestedList* list = FilterList();
  if (!list || !DataNode)
    return;
  const TFilterNestedListDataNode* node = FilterNode();
  const bool enabled = node->Enable() && node->IsAncestorNodeEnable();
  const TDeverirTheme theme = list->DarkTheme() ? themeDark : themeWindows;
  const QColor disabled = list->DisableColor();
  const QColor warning = ThemeQColor(TThemeColor::FilterWarningText, theme);
  const auto colour = [&](TLabel* label, const QColor& normal) {
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, enabled ? normal : disabled);
    label->setPalette(colors);
  };
  for (TLabel* label : {FNegateLabel, FTagGroupLabel, FOpenBracketLabel, FCloseBracketLabel, FFilterCriteriaLabel,
                        FValueSeparatorLabel, FFilterOperatorLabel})
    colour(label, list->FontColor());
  // A warning recolours just the parts a user fills in: field, values and dynamic range. The fixed
  // words and the operator keep the normal colour.
  const QColor keyword = node->HasWarning ? warning : list->KeywordFontColor();
  for (TLabel* label : {FFieldNameLabel, FValue1Label, FValue2Label, FDynamicDateTimeLabel})
    colour(label, keyword);
  colour(FFilterValueTypeLabel, list->HintsFontColor());
  colour(FEmptyHintsLabel, list->HintsFontColor());
  QPalette colors = palette();
  colors.setColor(QPalette::Window, FHot && CanDeleteRow() ? ThemeQColor(TThemeColor::FilterRowHot, theme)
                                                           : list->BackgroundColor());
  setPalette(colors);
}

void TFilterNestedListRow::resizeEvent(QResizeEvent* event)
{
  TNestedListWarningStatusRow::resizeEvent(event);
  // UpdateUIControls sets the row's height itself. Reacting to a change of width alone keeps that
  // resize from starting another layout in the middle of the first.
  if (event->oldSize().width() != width())
    UpdateUIControls();
}

void TFilterNestedListRow::showEvent(QShowEvent* event)
{
  TNestedListWarningStatusRow::showEvent(event);
  // The list lays a row out before it shows it, or while its bar is hidden: on screen, what does
  // not fit before the icons is shortened now.
  UpdateUIControls();
}

// Takes the mouse presses of the row's child widgets, which all have this filter installed. Other
// events and other widgets go to the base class, and a press handled here is consumed, so the
// check box does not switch itself: ToggleEnable goes through the list instead.
bool TFilterNestedListRow::eventFilter(QObject* watched, QEvent* event)
{
  auto* widget = qobject_cast<QWidget*>(watched);
  // The second press of a double click on the check box switches again, as the first did.
  const bool press = event->type() == QEvent::MouseButtonPress ||
                     (event->type() == QEvent::MouseButtonDblClick && watched == FEnableCheckBox);
  if (!widget || widget->parent() != this || !press)
    return TNestedListWarningStatusRow::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  // The list hears of the press before any action runs. The delete icon depends on this order,
  // because it deletes the selected rows rather than naming this one. Presses of other buttons end
  // with this call.
  if (TFilterNestedList* list = FilterList())
    list->HandleRowMouseDown(this, mouse->button(), mouse->modifiers());
  if (mouse->button() != Qt::LeftButton || !FilterList())
    return true;
  if (widget == FEnableCheckBox) {
    ToggleEnable();
    return true;
  }
  if (widget == FAddImage || widget == FAddBracketImage) {
    ClickAdd(widget == FAddBracketImage);
    return true;
  }
  if (widget == FDeleteImage) {
    FilterList()->DeleteSelectedRows(true);
    return true;
  }
  if (auto* label = qobject_cast<TLabel*>(widget); label && label->property("clickable").toBool())
    ClickLabel(label);
  return true;
}

// Picks the editor for the label pressed. The test for a type condition must stay ahead of the
// general one for the first value, or the menu of MongoDB types would never open and the value
// editor would come up instead.
void TFilterNestedListRow::ClickLabel(TLabel* label)
{
  TFilterNestedList* list = FilterList();
  const QPoint below = label->mapToGlobal(QPoint(0, label->height()));
  if (label == FNegateLabel)
    ClickNegate();
  else if (label == FFilterOperatorLabel)
    ClickOperator();
  else if (label == FFieldNameLabel && !FParts.TagGroup)
    ShowFieldPicker();
  else if (label == FFilterCriteriaLabel)
    ShowCriteriaMenu();
  else if (label == FValue1Label && (FilterNode()->FilterCriteria == FilterCriteria::IsOfType ||
                                     FilterNode()->FilterCriteria == FilterCriteria::IsNotOfType))
    ShowMongoTypeMenu();
  else if (label == FFilterValueTypeLabel)
    ExecDeferredChoiceMenu(list, label, FilterNode()->Serial(), list->FilterValueTypeList(), FilterNode()->FilterValueType,
                           [](TFilterNestedListRow* row, int32_t code) {
                             // The list reports whether the type was really taken; if not, no
                             // change is announced.
                             if (row->FilterList()->ChooseValueType(row->FilterNode(), TCMFilterValueType(code)))
                               row->Changed();
                           });
  else if (label == FDynamicDateTimeLabel)
    ClickDynamicDateTime();
  else if (label == FValue1Label)
    list->PopupValueEdit(this, EditValueTypeValue1, below);
  else if (label == FValue2Label)
    list->PopupValueEdit(this, EditValueTypeValue2, below);
}

// The common end of an edit: the node must be complete, strings included, before this is called,
// since the row is laid out from it first and the list is told afterwards.
void TFilterNestedListRow::Changed()
{
  TFilterNestedList* list = FilterList();
  UpdateUIControls();
  list->HandleRowUIUpdate(this);
  list->HandleRowContentChange(this);
}

void TFilterNestedListRow::ClickNegate()
{
  // The NOT label is on screen only while the condition is negated, so a click on it can only take
  // the negation away.
  FilterNode()->Negate = false;
  Changed();
}

void TFilterNestedListRow::ClickOperator()
{
  TFilterNestedListDataNode* node = FilterNode();
  node->FilterOperator = node->FilterOperator == foAnd ? foOr : foAnd;
  // The label shows FilterOperatorString, not the operator's code; without this call it would keep
  // the old word.
  FilterList()->UpdateNodeStrings(node);
  Changed();
}

void TFilterNestedListRow::ClickAdd(bool group)
{
  // Add rows stand for the group they add to, so the new node goes into their own node. On a
  // condition or a closing bracket the icons add a sibling, hence the parent.
  auto* target = FRowType == frtBracketAdd || FRowType == frtRootAdd
                   ? FilterNode()
                   : static_cast<TFilterNestedListDataNode*>(FilterNode()->ParentNode());
  FilterList()->AddNewNode(target, group, false, -1);
}

void TFilterNestedListRow::ToggleEnable()
{
  // The press arrives through eventFilter and not through the check box's own handling, so the
  // locked state has to be tested here.
  if (!FEnableCheckBox->isEnabled())
    return;
  FilterList()->HandleRowEnableDisable(this, !FilterNode()->Enable());
}

// Takes over a field from the picker and adjusts the criteria where the new type calls for it.
// Picking the same name and type again changes nothing and announces nothing.
void TFilterNestedListRow::ChooseField(const TFilterChoice& field)
{
  TFilterNestedListDataNode* node = FilterNode();
  if (node->FieldName == field.Text && node->FieldType == field.Code)
    return;
  // Must be worked out before the node's type is overwritten. It keeps the user's criteria when
  // one string field is exchanged for another.
  const bool typeChanged = node->FieldType != field.Code;
  node->FieldName = field.Text;
  node->FieldType = TCMDatasetFieldType(field.Code);
  // Going from a date field with a dynamic range to a string field gives "contains" on an SQL
  // connection and "equal" on MongoDB, where only the second branch applies. A move between two
  // date fields keeps the range.
  if (typeChanged && node->FieldType == DatasetFieldTypeString && IsSqlConnection(FilterList()->ConnType)) {
    node->FilterCriteria = FilterCriteria::Contains;
    FilterList()->UpdateNodeStrings(node);
  } else if (node->FilterCriteria == FilterCriteria::DynamicDateTime && !IsDateOrTimeField(node->FieldType)) {
    // A dynamic range needs a date or time field.
    node->FilterCriteria = FilterCriteria::Equal;
    FilterList()->UpdateNodeStrings(node);
  }
  FilterList()->TakeFieldValueType(node);
  Changed();
}

// Replaces the name alone: a typed name tells nothing about the type, so field type, criteria and
// values stay as they were.
void TFilterNestedListRow::SetCustomFieldName(const QString& name)
{
  if (name == FilterNode()->FieldName)
    return;
  FilterNode()->FieldName = name;
  Changed();
}

// Switches the criteria and converts the first value, whose meaning depends on them: an ordinary
// value, a type's name or a whole expression. Choosing the current criteria again does nothing.
void TFilterNestedListRow::ChooseCriteria(int32_t code)
{
  TFilterNestedListDataNode* node = FilterNode();
  const int32_t old = node->FilterCriteria;
  if (old == code)
    return;
  const bool enteringCustom = code == FilterCriteria::CustomExpression;
  // This has to run while Value1 still holds the expression. If the text reads as one condition,
  // its field and values return to the node, and the criteria read from it are then replaced by
  // the chosen ones. If it does not, the node is left untouched.
  if (old == FilterCriteria::CustomExpression)
    LoadConditionFromScript(node->Value1);
  // Going from "equal" to a type test puts in the default type's name, going between the two type
  // tests keeps the type already chosen, and going back to "equal" clears it, so that no type name
  // is left behind as a value.
  if (enteringCustom)
    node->Value1 = ObtainConditionScript();
  else if (IsTypeCriteria(code) && !IsTypeCriteria(old))
    node->Value1 = FilterChoiceText(FilterList()->MongoFieldTypeList(), MongoDefaultTypeCode);
  else if (IsTypeCriteria(old) && !IsTypeCriteria(code))
    node->Value1.clear();
  node->FilterCriteria = code;
  FilterList()->UpdateNodeStrings(node);
  Changed();
  if (!enteringCustom)
    return;
  // The editor opens once the criteria menu has gone, on the row that then shows the condition.
  TFilterNestedList* list = FilterList();
  QTimer::singleShot(0, list, [list, serial = node->Serial()] {
    if (TFilterNestedListRow* row = ConditionRowOf(*list, serial))
      list->PopupValueEdit(row, EditValueTypeValue1,
                           row->FValue1Label->mapToGlobal(QPoint(0, row->FValue1Label->height())));
  });
}

// Writes the row's condition as text by putting it alone into a temporary filter list of the core
// library and letting the host's callback turn that into a script. The result is empty when the
// callback, the library or the instance is not there.
QString TFilterNestedListRow::ObtainConditionScript() const
{
  const TFilterNestedList* list = FilterList();
  if (!list->OnObtainFilterScript || !CCDeverir)
    return {};
  const TDeverirHandle instance =
    CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Filters));
  if (!instance)
    return {};
  QString script;
  {
    // The inner block ends the writing wrapper before the instance it works on is freed.
    TCMWriting<TCMFilters> filters(instance);
    TFilterItem item;
    item.LoadFromDataNode(*FilterNode());
    const TDeverirHandle filter = filters.addNewFilter();
    item.SaveToHandle(filter);
    script = list->OnObtainFilterScript(filter);
  }
  CCDeverir->freeFilterSortInstance(instance);
  return script;
}

// The reverse of ObtainConditionScript: the host's callback parses the text into a filter list,
// whose single condition is copied into the row's node. Every path that returns false leaves the
// node unchanged.
bool TFilterNestedListRow::LoadConditionFromScript(const QString& script)
{
  const TFilterNestedList* list = FilterList();
  if (!list->OnCreateFilterFromFilterScript || !CCDeverir)
    return false;
  // The instance the callback returns belongs to this function from here on, which frees it once
  // the condition has been copied into item.
  const TDeverirHandle instance = list->OnCreateFilterFromFilterScript(script);
  if (!instance)
    return false;
  TFilterItem item;
  bool single = false;
  {
    TCMReading<TCMFilters> filters(instance);
    single = filters.FiltersCount() == 1;
    if (single)
      item.LoadFromHandle(filters.GetFilter(0));
  }
  CCDeverir->freeFilterSortInstance(instance);
  // A row holds one condition: text that reads as several or as a group stays the expression's.
  if (!single || !item.ChildItems.empty() || item.FilterCriteria == FilterCriteria::Group)
    return false;
  TFilterNestedListDataNode* node = FilterNode();
  // How the condition joins the next one and whether it is switched on belong to the row's place
  // in the list, which the text does not carry.
  item.FilterOperator = node->FilterOperator;
  item.Enable = node->Enable();
  item.LoadToDataNode(*node);
  return true;
}

// The field picker belongs to the list, and what it picks acts on the condition wherever it then
// shows: a reload of the rows while it is open takes the row and its node, not the picker.
void TFilterNestedListRow::ShowFieldPicker()
{
  TFilterNestedList* list = FilterList();
  const uint64_t serial = FilterNode()->Serial();
  // A copy, which the selection handler below keeps as well: the picker's items carry an index
  // into it, and that index must still fit if the host sets a new field list while the picker is
  // open.
  const TFilterChoices fields = list->FieldNameList();
  const QString current = FilterNode()->FieldName;
  auto* picker = new TVirtualTreeForm(list);
  picker->setObjectName(u"FieldNameForm"_s);
  if (list->AllowCustomFieldName)
    picker->AddItem({u'[' + tr("Custom") + u']', -1, CustomFieldNameValue});
  int currentRow = -1;
  for (int i = 0; i < fields.size(); ++i) {
    // The row count before the item is added is the row the item will get. With the custom entry
    // on top, the first field sits at row 1, so the index in fields would be off by one.
    if (fields.at(i).Text == current)
      currentRow = picker->Items()->rowCount();
    picker->AddItem({fields.at(i).Text, -1, i});
  }
  QTreeView* tree = picker->FilterFrame()->VTree;
  // The current field is selected before SelectObjectEvent is set, so this cannot be taken for the
  // user's choice.
  if (currentRow >= 0)
    tree->selectionModel()->setCurrentIndex(picker->Items()->index(currentRow, 0),
                                            QItemSelectionModel::ClearAndSelect);
  picker->FormRestoreSize = list->FieldNameFormSize;
  // The form can close when the list has already gone, hence the guarded pointer. The size is kept
  // in the list, so the next picker opens as large as this one was.
  picker->FormCloseEvent = [list = QPointer<TFilterNestedList>(list)](TPopupForm* form) {
    if (list)
      list->FieldNameFormSize = form->size();
  };
  const QPoint below = FFieldNameLabel->mapToGlobal(QPoint(0, FFieldNameLabel->height()));
  const uint32_t formID = list->ObtainParentFormID ? list->ObtainParentFormID() : 0;
  // Everything the handler needs is captured by value, the position included: the row and its
  // label may no longer exist when the custom name editor opens.
  picker->SelectObjectEvent = [list, serial, fields, below, formID, current](TVirtualTreeForm*,
                                                                            const TPopupEditVTItem& item) {
    if (item.Value != CustomFieldNameValue) {
      if (TFilterNestedListRow* row = ConditionRowOf(*list, serial))
        row->ChooseField(fields.at(item.Value));
      return;
    }
    OpenCustomFieldNameEditor(list, below, formID, current, [list, serial](const QString& name) {
      if (TFilterNestedListRow* row = ConditionRowOf(*list, serial))
        row->SetCustomFieldName(name);
    });
  };
  picker->Popup(below.x(), below.y());
  if (currentRow >= 0)
    tree->scrollTo(tree->currentIndex());
}

// Builds the menu from the list's criteria. Dynamic ranges are left out unless the field is a date
// or time; with presets they form a submenu, and the separator after it appears only if there are
// other criteria to set apart.
void TFilterNestedListRow::ShowCriteriaMenu()
{
  QMenu menu(FilterList());
  const bool dateField = IsDateOrTimeField(FilterNode()->FieldType);
  for (const TFilterChoice& criteria : FilterList()->FilterCriteriaList()) {
    if (criteria.Code == FilterCriteria::DynamicDateTime && !dateField)
      continue;
    // The dynamic range entry leads to the preset ranges; without presets it opens the editor.
    if (criteria.Code == FilterCriteria::DynamicDateTime && !FilterList()->FeaturedDynamicDateTimeList().isEmpty()) {
      AddFeaturedDynamicDateTimeItems(menu.addMenu(criteria.Text));
      if (FilterList()->FilterCriteriaList().size() > 1)
        menu.addSeparator();
      continue;
    }
    if (criteria.Code == FilterCriteria::DynamicDateTime) {
      OnConditionEntry(menu.addAction(criteria.Text), FilterList(), FilterNode()->Serial(),
                       [](TFilterNestedListRow* row) { row->RequestDynamicDateTimeEdit(); });
      continue;
    }
    QAction* action = menu.addAction(criteria.Text);
    action->setCheckable(true);
    action->setChecked(criteria.Code == FilterNode()->FilterCriteria);
    const int32_t code = criteria.Code;
    OnConditionEntry(action, FilterList(), FilterNode()->Serial(),
                     [code](TFilterNestedListRow* row) { row->ChooseCriteria(code); });
  }
  // Nothing of the row may be used after this call, as the rows can be loaded anew while the menu
  // is open.
  menu.exec(FFilterCriteriaLabel->mapToGlobal(QPoint(0, FFilterCriteriaLabel->height())));
}

void TFilterNestedListRow::ShowMongoTypeMenu()
{
  QMenu menu(FilterList());
  for (const TFilterChoice& type : FilterList()->MongoFieldTypeList()) {
    QAction* action = menu.addAction(type.Text);
    action->setCheckable(true);
    // The condition stores the type's text and not its code, so texts are compared here and in the
    // handler below.
    action->setChecked(type.Text == FilterNode()->Value1);
    const QString text = type.Text;
    OnConditionEntry(action, FilterList(), FilterNode()->Serial(), [text](TFilterNestedListRow* row) {
      if (row->FilterNode()->Value1 == text)
        return;
      row->FilterNode()->Value1 = text;
      row->Changed();
    });
  }
  menu.exec(FValue1Label->mapToGlobal(QPoint(0, FValue1Label->height())));
}

void TFilterNestedListRow::AddFeaturedDynamicDateTimeItems(QMenu* menu)
{
  for (const TFilterChoice& preset : FilterList()->FeaturedDynamicDateTimeList()) {
    const int32_t code = preset.Code;
    OnConditionEntry(menu->addAction(preset.Text), FilterList(), FilterNode()->Serial(),
                     [code](TFilterNestedListRow* row) { row->ChooseFeaturedDynamicDateTime(code); });
    // A line follows each of these four presets, which splits the menu into groups wherever they
    // stand in the list.
    if (code == FeaturedDynamicDateTimeYearToDate || code == FeaturedDynamicDateTimeThisYear ||
        code == FeaturedDynamicDateTimeLastYear || code == FeaturedDynamicDateTimePast3Years)
      menu->addSeparator();
  }
}

// A range that is one of the presets offers the presets again; any other opens the editor.
void TFilterNestedListRow::ClickDynamicDateTime()
{
  // Presets are recognised by their displayed text, so a range counts as one only if the node
  // shows exactly the preset's wording.
  const QString shown = FilterNode()->DynamicDateTimeDisplay;
  const TFilterChoices& presets = FilterList()->FeaturedDynamicDateTimeList();
  if (shown.isEmpty() ||
      std::none_of(presets.begin(), presets.end(), [&](const TFilterChoice& preset) { return preset.Text == shown; })) {
    RequestDynamicDateTimeEdit();
    return;
  }
  QMenu menu(FilterList());
  AddFeaturedDynamicDateTimeItems(&menu);
  menu.exec(FDynamicDateTimeLabel->mapToGlobal(QPoint(0, FDynamicDateTimeLabel->height())));
}

void TFilterNestedListRow::RequestDynamicDateTimeEdit()
{
  // The editor opens below the part that stands for the value now: the range, else the first
  // value, else the criteria, which is what remains when a condition shows neither.
  const TLabel* anchor = FParts.DynamicDateTime ? FDynamicDateTimeLabel
                         : FParts.Value1        ? FValue1Label
                                                : FFilterCriteriaLabel;
  FilterList()->PopupDynamicDateTimeEdit(this, anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// Sets the condition to a preset range. The core library translates the preset into kind, value
// and unit, the list stores these in the node, and the customize entry opens the editor instead.
// Without the library the condition stays as it was.
void TFilterNestedListRow::ChooseFeaturedDynamicDateTime(int32_t featured)
{
  if (featured == FeaturedDynamicDateTimeCustomize) {
    RequestDynamicDateTimeEdit();
    return;
  }
  if (!CCDeverir)
    return;
  TCMFilterDynamicDateTime kind = DynamicDateTimeToday;
  QString value;
  TCMFilterDynamicDateTimeUnit unit = DynamicDateTimeUnitDay;
  CCDeverir->convertFeaturedDynamicDateTime(TCMFilterFeaturedDynamicDateTime(featured), kind, value, unit);
  FilterList()->SetNodeDynamicDateTime(FilterNode(), kind, value, unit);
  Changed();
}

/*
 * Shows a dashboard's page, refresh and selected-item settings as rows of controls, and passes
 * edits of them to the host. One table describes the rows; DashboardValueOf turns the host's state
 * into node values and NodeSetting reads a node back. Build lays out the pane, and Refresh brings
 * it up to date, rebuilding the item section when the selected item changes. An edited node
 * arrives in Changed, and Apply checks its value, writes it into a copy of the state and gives
 * that to the host. A refused value is replaced in the node by the one that still stands.
 */
#include "services/EngineDashboardPropertiesPane.h"

#include "store/EngineCallbacks.h"
#include "services/EngineDashboardRefresh.h"
#include "scene/EngineDiagramPainter.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// Limits the page's width and height as well as an item's position and size.
constexpr int32_t MostPagePixels = 10000;
// The longest custom period, as the refresh timer takes it: a year of seconds.
constexpr int32_t MostIntervalValue = 366 * 24 * 3600;

// The item rows read and write the selected item, which the pane has whenever it shows them.
TDVObject& ItemOf(TDashboardPaneState& state) { return *state.Item; }
// Dereferences an optional, so Item must be set. BuildItem drops the item rows when there is no
// item, and Changed tests for one before it puts a value back.
const TDVObject& ItemOf(const TDashboardPaneState& state) { return *state.Item; }

// A row is known by its index here, which is what FRows stores and Apply receives. A ComboBox
// row's value is the index of its choice, and the refresh rows cast it straight to their enums, so
// the choices must stay in the order of the enum values. For items, Left and Top move the
// rectangle and keep its size, while Width and Height keep its top left corner: at x 10 and width
// 50, a Left of 30 leaves the width at 50.
const TDashboardSettingRow DashboardSettings[] = {
  {.Target = TDashboardTarget::Page,
   .Caption = u"Page width",
   .Kind = TControlKind::SpinEdit,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(s.PageSize.width())); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { s.PageSize.setWidth(int(v.toLongLong())); },
   .Minimum = 100,
   .Maximum = MostPagePixels},
  {.Target = TDashboardTarget::Page,
   .Caption = u"Page height",
   .Kind = TControlKind::SpinEdit,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(s.PageSize.height())); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { s.PageSize.setHeight(int(v.toLongLong())); },
   .Minimum = 100,
   .Maximum = MostPagePixels},
  {.Target = TDashboardTarget::Page,
   .Caption = u"Page note",
   .Kind = TControlKind::Edit,
   .Read = [](const TDashboardPaneState& s) { return QVariant(s.Note); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { s.Note = v.toString(); },
   .Placeholder = u"Shown under the page in the page list"},
  {.Target = TDashboardTarget::Page,
   .Caption = u"Background colour",
   .Kind = TControlKind::ColorPicker,
   .Read = [](const TDashboardPaneState& s) { return QVariant(s.Background.value_or(qRgb(255, 255, 255))); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { s.Background = QRgb(v.toUInt()); }},
  {.Target = TDashboardTarget::Refresh,
   .Caption = u"Interval refresh",
   .Kind = TControlKind::ComboBox,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(s.Refresh.Type)); },
   .Write = [](TDashboardPaneState& s,
               const QVariant& v) { s.Refresh.Type = TIntervalRefreshType(int32_t(v.toLongLong())); },
   .Choices = u"None|Every 1 Minute|Every 5 Minutes|Every 15 Minutes|Every 30 Minutes|Every 1 Hour|Custom"},
  {.Target = TDashboardTarget::Refresh,
   .Caption = u"Custom interval",
   .Kind = TControlKind::SpinEdit,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(s.Refresh.CustomValue)); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { s.Refresh.CustomValue = v.toLongLong(); },
   .Minimum = 1,
   .Maximum = MostIntervalValue},
  {.Target = TDashboardTarget::Refresh,
   .Caption = u"Custom interval unit",
   .Kind = TControlKind::ComboBox,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(s.Refresh.CustomUnit)); },
   .Write = [](TDashboardPaneState& s,
               const QVariant& v) { s.Refresh.CustomUnit = TIntervalRefreshTimeUnit(int32_t(v.toLongLong())); },
   .Choices = u"Hours|Minutes|Seconds"},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Left",
   .Kind = TControlKind::SpinEdit,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(ItemOf(s).Rect.x())); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).Rect.moveLeft(int(v.toLongLong())); },
   .Minimum = 0,
   .Maximum = MostPagePixels},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Top",
   .Kind = TControlKind::SpinEdit,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(ItemOf(s).Rect.y())); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).Rect.moveTop(int(v.toLongLong())); },
   .Minimum = 0,
   .Maximum = MostPagePixels},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Width",
   .Kind = TControlKind::SpinEdit,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(ItemOf(s).Rect.width())); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).Rect.setWidth(int(v.toLongLong())); },
   .Minimum = 1,
   .Maximum = MostPagePixels},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Height",
   .Kind = TControlKind::SpinEdit,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(ItemOf(s).Rect.height())); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).Rect.setHeight(int(v.toLongLong())); },
   .Minimum = 1,
   .Maximum = MostPagePixels},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Text",
   .Kind = TControlKind::Memo,
   .Read = [](const TDashboardPaneState& s) { return QVariant(ItemOf(s).Text); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).Text = v.toString(); },
   .OnlyFor = TDashboardItemKind::Text},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Font",
   .Kind = TControlKind::Edit,
   .Read = [](const TDashboardPaneState& s) { return QVariant(ItemOf(s).TextLook.FontFamily); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).TextLook.FontFamily = v.toString().trimmed(); },
   .Placeholder = u"The page's font",
   .OnlyFor = TDashboardItemKind::Text},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Font size",
   .Kind = TControlKind::SpinEdit,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(ItemOf(s).TextLook.FontSize)); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).TextLook.FontSize = int32_t(v.toLongLong()); },
   .Minimum = 0,
   .Maximum = MaxDashboardFontSize,
   .Placeholder = u"0 for automatic",
   .OnlyFor = TDashboardItemKind::Text},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Text colour",
   .Kind = TControlKind::ColorPicker,
   .Read = [](const TDashboardPaneState& s) { return QVariant(ItemOf(s).TextLook.Colour.value_or(qRgb(0, 0, 0))); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).TextLook.Colour = QRgb(v.toUInt()); },
   .OnlyFor = TDashboardItemKind::Text},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Text alignment",
   .Kind = TControlKind::ComboBox,
   .Read = [](const TDashboardPaneState& s) { return QVariant(qint64(ItemOf(s).TextLook.Alignment)); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).TextLook.Alignment = int32_t(v.toLongLong()); },
   .Choices = u"Left|Centre|Right",
   .OnlyFor = TDashboardItemKind::Text},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Outline colour",
   .Kind = TControlKind::ColorPicker,
   .Read = [](const TDashboardPaneState& s) { return QVariant(ItemOf(s).ShapeLook.Outline.value_or(qRgb(0, 0, 0))); },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).ShapeLook.Outline = QRgb(v.toUInt()); },
   .OnlyFor = TDashboardItemKind::Shape},
  {.Target = TDashboardTarget::Item,
   .Caption = u"Fill colour",
   .Kind = TControlKind::ColorPicker,
   .Read =
     [](const TDashboardPaneState& s) {
       // A shape without a fill of its own shows the painter's colour for series 0. This is only
       // what the picker displays; Fill stays unset until this row is edited.
       return QVariant(ItemOf(s).ShapeLook.Fill.value_or(DiagramPainter::SeriesColour(0, false).rgb()));
     },
   .Write = [](TDashboardPaneState& s, const QVariant& v) { ItemOf(s).ShapeLook.Fill = QRgb(v.toUInt()); },
   .OnlyFor = TDashboardItemKind::Shape},
};

// The properties of a row's node that follow the dashboard.
TValueMap DashboardValueOf(const TDashboardSettingRow& row, const TDashboardPaneState& state)
{
  const QVariant value = row.Read(state);
  switch (row.Kind) {
  case TControlKind::Edit:
    return {{EditProp::Text, value.toString()}};
  case TControlKind::Memo:
    return {{MemoProp::Text, value.toString()}};
  case TControlKind::SpinEdit:
    return {{SpinProp::Val, int32_t(value.toLongLong())}};
  // The node holds both the index and its text. value() gives an empty text for an index outside
  // the choices instead of failing.
  case TControlKind::ComboBox:
    return {{ComboProp::IntValue, value.toLongLong()},
            {ComboProp::StringValue, LocaliseText(RowChoices(row).value(qsizetype(value.toLongLong())))}};
  case TControlKind::ColorPicker:
    return ColourNodeValues(QRgb(value.toUInt()));
  default:
    return {};
  }
}

// The value the program wrote into a row's node; nothing for a colour that is none.
std::optional<QVariant> NodeSetting(const TDashboardSettingRow& row, TDeverirHandle node)
{
  switch (row.Kind) {
  case TControlKind::Edit:
    return QVariant(NodeValue<QString>(node, EditProp::Text, QString()));
  case TControlKind::Memo:
    return QVariant(NodeValue<QString>(node, MemoProp::Text, QString()));
  case TControlKind::SpinEdit:
    // A node without a value reads as one below the minimum, 99 for the page width, so that Apply
    // refuses it as out of range.
    return QVariant(qint64(NodeValue<int32_t>(node, SpinProp::Val, row.Minimum - 1)));
  case TControlKind::ComboBox:
    // -1 is the index of no choice, as the choices count from 0.
    return QVariant(qint64(NodeValue<int64_t>(node, ComboProp::IntValue, -1)));
  case TControlKind::ColorPicker:
    // Nothing comes back when the node's parts make no colour, and Apply answers that with its
    // message about red, green and blue.
    if (const std::optional<QRgb> colour = ColourNodeValue(node))
      return QVariant(*colour);
    return std::nullopt;
  default:
    return std::nullopt;
  }
}

// A row without OnlyFor suits every kind of item: Left shows for a chart as well as a text, but
// Fill colour only for a shape.
bool ShowsItem(const TDashboardSettingRow& row, const TDVObject& item)
{
  return row.Target == TDashboardTarget::Item && (!row.OnlyFor || item.Kind == *row.OnlyFor);
}

} // namespace

TDashboardPropertiesPane::TDashboardPropertiesPane(TDeverirHandle context, TDeverirHandle dashboard,
                                                   TDashboardPaneHost& host)
    : TTableSettingsPane(context, dashboard, host, DashboardSettings)
{
  // Build comes after the base class is set up, because it reads FHost and FObject.
  Build();
}

// Without a state from the host the pane still gets its full layout: the page and refresh rows
// start with no values, and the item section shows its hint.
void TDashboardPropertiesPane::Build()
{
  const std::optional<TDashboardPaneState> state = FHost->DashboardPaneState(FObject);
  BuildRoot(FObject, LocaliseText(u"Dashboard Properties"_s));
  const TDeverirHandle page = AddSection(LocaliseText(u"Page"_s));
  const TDeverirHandle refresh = AddSection(LocaliseText(u"Refresh"_s));
  // Kept in a field, unlike the other two sections, because BuildItem empties and refills it
  // whenever the selected item changes.
  FItemSection = AddSection(LocaliseText(u"Selected Item"_s));
  for (size_t i = 0; i < std::size(DashboardSettings); ++i) {
    const TDashboardSettingRow& row = DashboardSettings[i];
    // Item rows depend on the selection and are left to BuildItem.
    if (row.Target == TDashboardTarget::Item)
      continue;
    AddRowNode(row.Target == TDashboardTarget::Page ? page : refresh, i,
               state ? DashboardValueOf(row, *state) : TValueMap());
  }
  // BuildItem expects FLock to be held by its caller, here as in Refresh.
  const std::lock_guard lock(FLock);
  BuildItem(state.value_or(TDashboardPaneState()));
}

// Fills the item section for the state's item, or with a hint when there is none, and remembers
// which item the rows belong to. Refresh and Apply compare against that later.
void TDashboardPropertiesPane::BuildItem(const TDashboardPaneState& state)
{
  ClearControls(FItemSection);
  // Entries left behind would name nodes that are no longer in the section, and their Read
  // functions would reach for an item that may be missing.
  std::erase_if(FRows,
                [](const auto& entry) { return DashboardSettings[entry.second].Target == TDashboardTarget::Item; });
  FItem = state.Item ? state.Item->Handle : 0;
  // With no item the kind is only a filler, since Refresh compares kinds just when there is an
  // item.
  FItemKind = state.Item ? state.Item->Kind : TDashboardItemKind::Chart;
  if (!state.Item) {
    AddControl(FItemSection, TControlKind::Label,
               {{LabelProp::ColorStyle, ControlColorStyleHint},
                {ControlProp::Description, LocaliseText(u"Select one item on the page to change it here."_s)}});
    return;
  }
  // The rows appear in the table's order.
  for (size_t i = 0; i < std::size(DashboardSettings); ++i) {
    const TDashboardSettingRow& row = DashboardSettings[i];
    if (!ShowsItem(row, *state.Item))
      continue;
    AddRowNode(FItemSection, i, DashboardValueOf(row, state));
  }
}

// Keeps the existing controls as long as the same item stays selected and writes only their
// values. The section is rebuilt for another handle or kind, and also when the selection ends, as
// the handle then goes from, say, 7 to 0.
void TDashboardPropertiesPane::Refresh(const TDashboardPaneState& state)
{
  std::vector<TDeverirHandle> changed;
  {
    const std::lock_guard lock(FLock);
    const bool rebuild =
      (state.Item ? state.Item->Handle : 0) != FItem || (state.Item && state.Item->Kind != FItemKind);
    if (rebuild) {
      BuildItem(state);
      changed.push_back(FItemSection);
    }
    // After a rebuild the item rows already carry their values from BuildItem, so they get an
    // empty map here; the page and refresh rows get their values either way.
    const std::vector<TDeverirHandle> shown = ShowRows([&state, rebuild](const TDashboardSettingRow& row) {
      return rebuild && row.Target == TDashboardTarget::Item ? TValueMap() : DashboardValueOf(row, state);
    });
    changed.insert(changed.end(), shown.begin(), shown.end());
  }
  // Called after the inner scope has released FLock, so that the notice does not go out under it.
  NoticeRefreshed(changed);
}

// Gives an empty text when the host took the value, otherwise the message to show. The state
// passed in is left untouched, so Changed can use it to put the old value back.
QString TDashboardPropertiesPane::Apply(size_t index, TDeverirHandle node, const TDashboardPaneState& state)
{
  const TDashboardSettingRow& row = DashboardSettings[index];
  const QString gone = LocaliseText(u"The dashboard's page or item is gone."_s);
  // The selection may have moved since the rows were built; without this test, a value typed for
  // one item would be written to another.
  if (row.Target == TDashboardTarget::Item && (!state.Item || state.Item->Handle != FItem))
    return gone;
  const std::optional<QVariant> value = NodeSetting(row, node);
  if (!value)
    return LocaliseText(u"%1 must have red, green and blue from 0 to 255."_s).arg(RowCaption(row));
  // Checked as a 64-bit number before Write narrows it to an int, where a large value could turn
  // into one that looks valid.
  if (row.Kind == TControlKind::SpinEdit || row.Kind == TControlKind::ComboBox) {
    // A ComboBox goes up to its last choice, so the three alignments end at 2.
    const int64_t maximum = row.Kind == TControlKind::ComboBox ? RowChoices(row).size() - 1 : row.Maximum;
    if (value->toLongLong() < row.Minimum || value->toLongLong() > maximum)
      return RowRangeMessage(row, row.Minimum, maximum);
  }
  // The host takes a whole look, not one field. A new page width of 1200 therefore travels with
  // the height, note and background as they stand.
  TDashboardPaneState changed = state;
  row.Write(changed, *value);
  // Custom chosen before any custom period was set starts from one of the unit shown.
  if (changed.Refresh.Type == TIntervalRefreshType::Custom && changed.Refresh.CustomValue < 1)
    changed.Refresh.CustomValue = 1;
  switch (row.Target) {
  case TDashboardTarget::Page:
    return FHost->SetPageLook(FObject, changed) ? QString() : gone;
  case TDashboardTarget::Refresh:
    // The value and the unit are each in range by now, but together they may not be: 9000 passes
    // the row's own limit, yet with hours as the unit it makes 375 days. Other refresh types do
    // not use the custom period and skip the test.
    if (changed.Refresh.Type == TIntervalRefreshType::Custom &&
        !IntervalRefreshPeriod(int32_t(changed.Refresh.Type), changed.Refresh.CustomValue,
                               int32_t(changed.Refresh.CustomUnit)))
      return LocaliseText(u"%1 must make a period from 1 second to 366 days."_s).arg(RowCaption(row));
    return FHost->SetIntervalRefresh(FObject, changed.Refresh) ? QString() : gone;
  case TDashboardTarget::Item:
    // changed.Item is set here, because the test at the top has already turned away a state
    // without an item.
    return FHost->SetItemLook(FObject, changed.Page, *changed.Item) ? QString() : gone;
  }
  return QString();
}

// Handles an edit that the program made in one of the pane's nodes. Nodes that belong to no row
// are ignored, as are edits when the host no longer has a state for the dashboard.
void TDashboardPropertiesPane::Changed(TDeverirHandle node)
{
  // Held until the method ends, so that FHost, tested once, can be used in all the calls below,
  // provided that whoever clears it locks exclusively.
  const std::shared_lock hostLock(FHostLock);
  if (!FHost)
    return;
  const std::optional<size_t> row = RowOf(node);
  // Read before Apply, so it holds the values from before the edit, which are the ones to put back
  // after a refusal.
  const std::optional<TDashboardPaneState> state = FHost->DashboardPaneState(FObject);
  if (!state || !row)
    return;
  const QString message = Apply(*row, node, *state);
  // Refused: the node shows the value that stands again.
  if (!message.isEmpty() && (DashboardSettings[*row].Target != TDashboardTarget::Item || state->Item))
    PutBack(node, DashboardValueOf(DashboardSettings[*row], *state));
  // Also called after a success, with an empty text.
  ShowMessage(message);
}

} // namespace Engine

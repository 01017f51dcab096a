/*
 * Builds a settings pane for a chart from one table of rows, and carries edits made in its
 * controls back to the host that owns the chart's state. State flows out through ValueOf, which
 * turns a row into control properties both when the pane is built and when Refresh is given newer
 * state. Edits flow in through Changed, which finds the row or series behind a node and has the
 * host store the value, or puts the old value back when it is refused. The colour pickers of the
 * series are not in the table, since their number follows the chart. FLock guards the node maps
 * that these paths share.
 */
#include "services/EngineChartPropertiesPane.h"

#include "store/EngineCallbacks.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// The largest group limit Apply accepts, so 1000001 is refused; a chart without a limit is entered
// as 0, as the row's placeholder says.
constexpr int32_t NoLimit = 1000000;

// The rows of each kind, as the table below writes them.
constexpr TChartSettingRow ChartCheck(const char16_t* section, const char16_t* caption, bool TChartAppearance::*flag)
{
  return {.Section = section, .Caption = caption, .Kind = TControlKind::CheckBox, .Flag = flag};
}
// isBound marks a text that holds a number or nothing: Apply trims it, refuses other text and
// checks the two axis bounds against each other.
constexpr TChartSettingRow ChartText(const char16_t* section, const char16_t* caption, QString TChartAppearance::*text,
                                     const char16_t* placeholder, bool isBound = false)
{
  return {.Section = section,
          .Caption = caption,
          .Kind = TControlKind::Edit,
          .Text = text,
          .Placeholder = placeholder,
          .IsBound = isBound};
}
constexpr TChartSettingRow ChartSpin(const char16_t* section, const char16_t* caption,
                                     int32_t TChartAppearance::*number, int32_t minimum, int32_t maximum,
                                     const char16_t* placeholder)
{
  return {.Section = section,
          .Caption = caption,
          .Kind = TControlKind::SpinEdit,
          .Number = number,
          .Minimum = minimum,
          .Maximum = maximum,
          .Placeholder = placeholder};
}
// The choices are one string split at the bars, and the number kept is the position in it: with
// "Left|Centre|Right", 1 is Centre. Reordering the choices therefore changes what stored numbers
// mean.
constexpr TChartSettingRow ChartCombo(const char16_t* section, const char16_t* caption,
                                      int32_t TChartAppearance::*number, const char16_t* choices)
{
  return {.Section = section, .Caption = caption, .Kind = TControlKind::ComboBox, .Number = number, .Choices = choices};
}

// Apply and Changed index this table with the row numbers kept in FRows, so it must be the same
// table the constructor hands to the base pane. Rows without a member pointer name a Target
// instead, because their value lives outside TChartAppearance.
const TChartSettingRow ChartSettings[] = {
  ChartText(u"Title", u"Title text", &TChartAppearance::TitleText, u"The chart's name"),
  ChartCheck(u"Title", u"Show title", &TChartAppearance::TitleShown),
  ChartSpin(u"Title", u"Title size", &TChartAppearance::TitleSize, 0, 72, u"0 for automatic"),
  ChartCombo(u"Title", u"Title alignment", &TChartAppearance::TitleAlignment, u"Left|Centre|Right"),
  ChartCombo(u"Colours", u"Colour template", &TChartAppearance::ColourTemplate, u"Theme colours|Bright|Soft|Deep"),
  ChartCheck(u"Axes", u"Show horizontal axis", &TChartAppearance::XAxisShown),
  ChartText(u"Axes", u"Horizontal axis title", &TChartAppearance::XAxisTitle, u"The data's name"),
  ChartCheck(u"Axes", u"Show vertical axis", &TChartAppearance::YAxisShown),
  ChartText(u"Axes", u"Vertical axis title", &TChartAppearance::YAxisTitle, u"The data's name"),
  ChartText(u"Axes", u"Axis minimum", &TChartAppearance::AxisMinimum, u"Automatic", true),
  ChartText(u"Axes", u"Axis maximum", &TChartAppearance::AxisMaximum, u"Automatic", true),
  ChartCheck(u"Axes", u"Grid lines", &TChartAppearance::GridLines),
  ChartSpin(u"Axes", u"Axis decimals", &TChartAppearance::Decimals, -1, 6, u"-1 for automatic"),
  ChartCheck(u"Data Labels", u"Show data labels", &TChartAppearance::DataLabels),
  ChartCheck(u"Legend", u"Show legend", &TChartAppearance::LegendShown),
  ChartCombo(u"Legend", u"Legend position", &TChartAppearance::LegendPosition, u"Right|Top|Bottom|Left"),
  {.Section = u"Data",
   .Caption = u"Group limit",
   .Kind = TControlKind::SpinEdit,
   .Target = TSettingTarget::GroupLimit,
   .Minimum = 0,
   .Maximum = NoLimit,
   .Placeholder = u"0 for all"},
  {.Section = u"Remarks", .Caption = u"Remarks", .Kind = TControlKind::Memo, .Target = TSettingTarget::Remarks},
};

// The section the colour pickers of the chart's series stand in, after this one.
constexpr const char16_t* SeriesSectionAfter = u"Colours";

// The number a row shows now.
int64_t NumberOf(const TChartSettingRow& row, const TChartPaneState& state)
{
  if (row.Target == TSettingTarget::GroupLimit)
    return state.GroupLimit;
  // The row holds a pointer to a member, applied here to the current appearance; a row without one
  // shows 0.
  return row.Number ? state.Look.*row.Number : 0;
}

// The properties of a row's node that follow the chart.
TValueMap ValueOf(const TChartSettingRow& row, const TChartPaneState& state)
{
  switch (row.Kind) {
  case TControlKind::CheckBox:
    return {{CheckProp::Checked, row.Flag ? state.Look.*row.Flag : false}};
  case TControlKind::Edit:
    return {{EditProp::Text, row.Text ? state.Look.*row.Text : QString()}};
  case TControlKind::Memo:
    return {{MemoProp::Text, row.Target == TSettingTarget::Remarks ? state.Remarks : QString()}};
  case TControlKind::SpinEdit:
    return {{SpinProp::Val, int32_t(NumberOf(row, state))}};
  case TControlKind::ComboBox: {
    const int64_t value = NumberOf(row, state);
    // A combo box needs both the number and its text. A number outside the choices, such as 5 with
    // three of them, gives an empty text.
    return {{ComboProp::IntValue, value},
            {ComboProp::StringValue, LocaliseText(RowChoices(row).value(qsizetype(value)))}};
  }
  default:
    return {};
  }
}

} // namespace

TChartPropertiesPane::TChartPropertiesPane(TDeverirHandle context, TDeverirHandle chart, TChartPaneHost& host)
    : TTableSettingsPane(context, chart, host, ChartSettings)
{
  Build();
}

// Without a state the rows are still built, only with no values, and the series section stays
// empty. The section callback has to set FSeriesSection before BuildSeries adds pickers to it.
void TChartPropertiesPane::Build()
{
  const std::optional<TChartPaneState> state = FHost->PaneState(FObject);
  BuildRoot(FObject, LocaliseText(u"Chart Properties"_s));
  BuildRowsBySection([&state](const TChartSettingRow& row) { return state ? ValueOf(row, *state) : TValueMap(); },
                     [this](const QString& section) {
                       if (section == QString::fromUtf16(SeriesSectionAfter))
                         FSeriesSection = AddSection(LocaliseText(u"Series Colours"_s));
                     });
  if (state)
    BuildSeries(*state);
}

// Replaces all pickers, and the map and name list that describe them, together, so that FSeries
// never keeps nodes of the cleared section. Refresh calls it with FLock held; Build runs from the
// constructor and takes no lock.
void TChartPropertiesPane::BuildSeries(const TChartPaneState& state)
{
  ClearControls(FSeriesSection);
  FSeries.clear();
  FSeriesNames = state.SeriesNames;
  for (qsizetype i = 0; i < state.SeriesNames.size(); ++i) {
    TValueMap values = ColourNodeValues(state.SeriesColours.value(i));
    values[ControlProp::Description] = state.SeriesNames.at(i);
    values[ColourProp::WithOpacity] = false;
    values[ColourProp::UseCustomizedColorSeriesTemplate] = true;
    values[InputProp::ChangeInterval] = uint32_t(0);
    FSeries.emplace(AddControl(FSeriesSection, TControlKind::ColorPicker, values), state.SeriesNames.at(i));
  }
}

void TChartPropertiesPane::Refresh(const TChartPaneState& state)
{
  std::vector<TDeverirHandle> changed;
  {
    const std::lock_guard lock(FLock);
    changed = ShowRows([&state](const TChartSettingRow& row) { return ValueOf(row, state); });
    // Names are compared in order, so a renamed, added or moved series rebuilds the pickers, and
    // the section alone is reported for them. With the same names the nodes stay and only those
    // whose colour differs are reported.
    if (state.SeriesNames != FSeriesNames) {
      BuildSeries(state);
      changed.push_back(FSeriesSection);
    } else {
      for (const auto& [node, name] : FSeries)
        if (Show(node, ColourNodeValues(state.SeriesColours.value(state.SeriesNames.indexOf(name)))))
          changed.push_back(node);
    }
  }
  // Called after the block above has released FLock.
  NoticeRefreshed(changed);
}

// The table's rows are searched first, so a series named like a row's caption yields the row's
// node. The result is 0 when neither matches.
TDeverirHandle TChartPropertiesPane::NodeOf(const QString& caption)
{
  if (const TDeverirHandle node = TTableSettingsPane::NodeOf(caption))
    return node;
  const std::lock_guard lock(FLock);
  for (const auto& [node, name] : FSeries)
    if (name == caption)
      return node;
  return 0;
}

// Returns an empty string when the host took the value, otherwise the message to show. The edit
// goes into a copy of the whole appearance, so the other settings are sent back as they were in
// the given state.
QString TChartPropertiesPane::Apply(size_t index, TDeverirHandle node, const TChartPaneState& state)
{
  const TChartSettingRow& row = ChartSettings[index];
  TChartAppearance look = state.Look;
  switch (row.Kind) {
  case TControlKind::CheckBox:
    if (row.Flag)
      look.*row.Flag = NodeValue<bool>(node, CheckProp::Checked, false);
    break;
  case TControlKind::SpinEdit:
  case TControlKind::ComboBox: {
    // The combo box falls back to -1, which is no position in the choices.
    const int64_t value = row.Kind == TControlKind::SpinEdit ? NodeValue<int32_t>(node, SpinProp::Val, 0)
                                                             : NodeValue<int64_t>(node, ComboProp::IntValue, -1);
    // A combo box takes its upper bound from its choices: four of them allow up to 3.
    const int32_t maximum = row.Kind == TControlKind::ComboBox ? int32_t(RowChoices(row).size() - 1) : row.Maximum;
    // Checked on the 64-bit value, before it is narrowed to int32_t below; a title size of 73 is
    // refused here, as its row allows 0 to 72.
    if (value < row.Minimum || value > maximum)
      return RowRangeMessage(row, row.Minimum, maximum);
    // Must return before the assignment below, since this row has no Number to write through.
    if (row.Target == TSettingTarget::GroupLimit)
      return FHost->SetGroupLimit(FObject, value) ? QString() : LocaliseText(u"The chart is gone."_s);
    look.*row.Number = int32_t(value);
    break;
  }
  case TControlKind::Edit: {
    const QString text = NodeValue<QString>(node, EditProp::Text, QString());
    // Blanks alone count as empty, which means automatic.
    if (row.IsBound && !text.trimmed().isEmpty() && !AppearanceNumber(text))
      return LocaliseText(u"%1 must be a number such as 100 or 2.5, or empty for automatic."_s).arg(RowCaption(row));
    look.*row.Text = row.IsBound ? text.trimmed() : text;
    // Both bounds are read after the edit is in the copy, so whichever row changed is checked
    // against the other's standing value. Equal bounds are refused too, such as 10 and 10; if
    // either is empty, no comparison is made.
    const std::optional<double> minimum = AppearanceNumber(look.AxisMinimum);
    const std::optional<double> maximum = AppearanceNumber(look.AxisMaximum);
    if (row.IsBound && minimum && maximum && !(*minimum < *maximum))
      return LocaliseText(u"%1 must be below the axis maximum and the maximum above the minimum."_s)
        .arg(RowCaption(row));
    break;
  }
  case TControlKind::Memo:
    return FHost->SetRemarks(FObject, NodeValue<QString>(node, MemoProp::Text, QString()))
             ? QString()
             : LocaliseText(u"The chart is gone."_s);
  default:
    return QString();
  }
  return FHost->SetAppearance(FObject, look) ? QString() : LocaliseText(u"The chart is gone."_s);
}

void TChartPropertiesPane::Changed(TDeverirHandle node)
{
  // Held until the method returns, so the host tested here is the one used throughout.
  const std::shared_lock hostLock(FHostLock);
  if (!FHost)
    return;
  std::optional<size_t> row;
  QString series;
  {
    // FLock covers only the lookup; the host is called after it is released.
    const std::lock_guard lock(FLock);
    if (const auto it = FRows.find(node); it != FRows.end())
      row = it->second;
    if (const auto it = FSeries.find(node); it != FSeries.end())
      series = it->second;
  }
  // Taken before anything is stored, so it still has the value to put back on refusal: a title
  // size of 12 edited to 73 shows 12 again.
  const std::optional<TChartPaneState> state = FHost->PaneState(FObject);
  // A node that is neither a row nor a picker is ignored without a message.
  if (!state || (!row && series.isEmpty()))
    return;
  QString message;
  if (row) {
    message = Apply(*row, node, *state);
  } else {
    const std::optional<QRgb> colour = ColourNodeValue(node);
    message = !colour ? LocaliseText(u"The colour of %1 must have red, green and blue from 0 to 255."_s).arg(series)
              : FHost->SetSeriesColour(FObject, series, *colour) ? QString()
                                                                 : LocaliseText(u"The chart is gone."_s);
  }
  // Refused: the node shows the value that stands again.
  if (!message.isEmpty())
    PutBack(node, row ? ValueOf(ChartSettings[*row], *state)
                      : ColourNodeValues(state->SeriesColours.value(state->SeriesNames.indexOf(series))));
  // Reached after success as well, then with an empty message.
  ShowMessage(message);
}

} // namespace Engine

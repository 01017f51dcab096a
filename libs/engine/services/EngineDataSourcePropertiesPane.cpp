/*
 * Shows a data source's sampling and remarks in a table of rows and turns an edited control back
 * into a call on the host. Values flow out through SourceValueOf, which Build, Refresh and a
 * refused edit share, so a setting looks the same whichever way it reaches its node. Edits flow in
 * through Changed, which finds the row, reads the present state and lets Apply check the value and
 * hand it to the host. The row index ties both directions to the one table, SourceSettings.
 */
#include "services/EngineDataSourcePropertiesPane.h"

#include "store/EngineCallbacks.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// The position of a choice is the number that is cast to TSamplingMode or TSamplingUnit, so
// reordering the choices changes what an edit stores. Apply and Changed index this array with the
// row number that RowOf gives.
const TSourceSettingRow SourceSettings[] = {
  {.Section = u"Sampling",
   .Caption = u"Sampling mode",
   .Kind = TControlKind::ComboBox,
   .Setting = TSourceSetting::Mode,
   .Choices = u"All rows|First rows|Last rows|Random rows"},
  {.Section = u"Sampling",
   .Caption = u"Sampling unit",
   .Kind = TControlKind::ComboBox,
   .Setting = TSourceSetting::Unit,
   .Choices = u"Rows|Percent of the rows"},
  {.Section = u"Sampling",
   .Caption = u"Sample size",
   .Kind = TControlKind::Edit,
   .Setting = TSourceSetting::Size,
   .Placeholder = u"Rows in the sample"},
  {.Section = u"Sampling",
   .Caption = u"Sample rate",
   .Kind = TControlKind::Edit,
   .Setting = TSourceSetting::Rate,
   .Placeholder = u"Percent, such as 2.5"},
  {.Section = u"Remarks", .Caption = u"Remarks", .Kind = TControlKind::Memo, .Setting = TSourceSetting::Remarks},
};

// A size or rate of 0 was never set: the edit shows it empty, over its placeholder. Numbers are
// written with "." whatever the locale.
QString SampleNumberText(double value) { return value == 0 ? QString() : QString::number(value, 'g', 15); }

// The property keys used here must be the ones Apply reads for the same setting; otherwise an edit
// would be read from a property the pane does not fill.
TValueMap SourceValueOf(const TSourceSettingRow& row, const TDataSourcePaneState& state)
{
  const auto choice = [&row](int32_t value) {
    return TValueMap{{ComboProp::IntValue, int64_t(value)},
                     {ComboProp::StringValue, LocaliseText(RowChoices(row).value(value))}};
  };
  switch (row.Setting) {
  case TSourceSetting::Mode:
    return choice(int32_t(state.Sampling.Mode));
  case TSourceSetting::Unit:
    return choice(int32_t(state.Sampling.Unit));
  case TSourceSetting::Size:
    return {{EditProp::Text, state.Sampling.Size == 0 ? QString() : QString::number(state.Sampling.Size)}};
  case TSourceSetting::Rate:
    return {{EditProp::Text, SampleNumberText(state.Sampling.Rate)}};
  case TSourceSetting::Remarks:
    return {{MemoProp::Text, state.Remarks}};
  }
  return {};
}

// Why the sampling cannot stand, named after the setting the user changed; empty when it can.
QString SamplingProblem(const TSampling& sampling, const TSourceSettingRow& row)
{
  // The sampling is judged as a whole, not just the edited row. Choosing "First rows" by size
  // while the size is still 0 is refused, so the size has to be entered first, which mode All
  // permits.
  if (sampling.Mode == TSamplingMode::All)
    return {};
  if (sampling.Unit == TSamplingUnit::Size && sampling.Size < 1)
    return LocaliseText(u"%1: the sample needs a sample size of at least 1 row first."_s).arg(RowCaption(row));
  if (sampling.Unit == TSamplingUnit::Percent && !(sampling.Rate > 0 && sampling.Rate <= 100))
    return LocaliseText(u"%1: the sample needs a sample rate above 0 and at most 100 percent first."_s)
      .arg(RowCaption(row));
  return {};
}

} // namespace

TDataSourcePropertiesPane::TDataSourcePropertiesPane(TDeverirHandle context, TDeverirHandle source,
                                                     TDataSourcePaneHost& host)
    : TTableSettingsPane(context, source, host, SourceSettings)
{
  Build();
}

void TDataSourcePropertiesPane::Build()
{
  // Without a state the rows are still built, only with no values in them.
  const std::optional<TDataSourcePaneState> state = FHost->DataSourcePaneState(FObject);
  BuildRoot(FObject, LocaliseText(u"Data Source Properties"_s));
  BuildRowsBySection(
    [&state](const TSourceSettingRow& row) { return state ? SourceValueOf(row, *state) : TValueMap(); },
    [](const QString&) {});
}

void TDataSourcePropertiesPane::Refresh(const TDataSourcePaneState& state)
{
  std::vector<TDeverirHandle> changed;
  {
    // FLock covers the writing of the nodes; the notice goes out after it is released.
    const std::lock_guard lock(FLock);
    changed = ShowRows([&state](const TSourceSettingRow& row) { return SourceValueOf(row, state); });
  }
  NoticeRefreshed(changed);
}

QString TDataSourcePropertiesPane::Apply(size_t index, TDeverirHandle node, const TDataSourcePaneState& state)
{
  const TSourceSettingRow& row = SourceSettings[index];
  const QString gone = LocaliseText(u"The data source is gone."_s);
  if (row.Setting == TSourceSetting::Remarks)
    return FHost->SetDataSourceRemarks(FObject, NodeValue<QString>(node, MemoProp::Text, QString())) ? QString() : gone;
  // SetSampling takes all four values at once, so the edit starts from the present sampling and
  // replaces one of them.
  TSampling sampling = state.Sampling;
  switch (row.Setting) {
  case TSourceSetting::Mode:
  case TSourceSetting::Unit: {
    // A node without a number reads as -1 and so fails the range check below. The four modes allow
    // 0 to 3, the two units 0 to 1.
    const int64_t value = NodeValue<int64_t>(node, ComboProp::IntValue, -1);
    const int64_t last = RowChoices(row).size() - 1;
    if (value < 0 || value > last)
      return RowRangeMessage(row, 0, last);
    if (row.Setting == TSourceSetting::Mode)
      sampling.Mode = TSamplingMode(value);
    else
      sampling.Unit = TSamplingUnit(value);
    break;
  }
  case TSourceSetting::Size: {
    bool number = false;
    // Empty text, "2.5" and a number too large for 64 bits all fail the conversion, so a size once
    // set cannot be cleared to 0 here.
    const qlonglong size = NodeValue<QString>(node, EditProp::Text, QString()).trimmed().toLongLong(&number);
    if (!number || size < 1)
      return LocaliseText(u"%1 must be a whole number of rows from 1 to %2."_s)
        .arg(RowCaption(row))
        .arg(std::numeric_limits<qlonglong>::max());
    sampling.Size = size;
    break;
  }
  case TSourceSetting::Rate: {
    bool number = false;
    const double rate = NodeValue<QString>(node, EditProp::Text, QString()).trimmed().toDouble(&number);
    if (!number || !(rate > 0 && rate <= 100))
      return LocaliseText(u"%1 must be a number above 0 and at most 100, such as 2.5."_s).arg(RowCaption(row));
    sampling.Rate = rate;
    break;
  }
  case TSourceSetting::Remarks:
    break;
  }
  const QString problem = SamplingProblem(sampling, row);
  if (!problem.isEmpty())
    return problem;
  // The ranges were checked above, so a refusal at this point is reported as the data source being
  // gone.
  return FHost->SetSampling(FObject, sampling) ? QString() : gone;
}

void TDataSourcePropertiesPane::Changed(TDeverirHandle node)
{
  const std::shared_lock hostLock(FHostLock);
  if (!FHost)
    return;
  const std::optional<size_t> row = RowOf(node);
  const std::lock_guard applying(FApplyLock);
  // The state has to be read after FApplyLock is taken. If a size and a rate change arrived
  // together and both read first, the second SetSampling would write the old value of the first
  // back.
  const std::optional<TDataSourcePaneState> state = FHost->DataSourcePaneState(FObject);
  if (!row || !state)
    return;
  const QString message = Apply(*row, node, *state);
  // Refused: the node shows the value that stands again.
  if (!message.isEmpty())
    PutBack(node, SourceValueOf(SourceSettings[*row], *state));
  ShowMessage(message);
}

} // namespace Engine

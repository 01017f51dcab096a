#include "services/EngineDataSourcePropertiesPane.h"

#include "store/EngineCallbacks.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace Engine {
namespace {

// What a row of the pane's table edits.
enum class TSourceSetting { Mode, Unit, Size, Rate, Remarks };

struct TSourceSettingRow {
  const char16_t* Section;
  const char16_t* Caption;
  TControlKind Kind;
  TSourceSetting Setting;
  // A combo box's choices, "|" between them, valued as the setting's numbers from 0.
  const char16_t* Choices = nullptr;
  const char16_t* Placeholder = nullptr;
};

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

QStringList SourceChoicesOf(const TSourceSettingRow& row)
{
  return row.Choices ? QString::fromUtf16(row.Choices).split(u'|') : QStringList();
}

QString SourceCaption(const TSourceSettingRow& row) { return LocaliseText(QString::fromUtf16(row.Caption)); }

// A size or rate of 0 was never set: the edit shows it empty, over its placeholder. Numbers are
// written with "." whatever the locale.
QString SampleNumberText(double value) { return value == 0 ? QString() : QString::number(value, 'g', 15); }

TValueMap SourceValueOf(const TSourceSettingRow& row, const TDataSourcePaneState& state)
{
  const auto choice = [&row](int32_t value) {
    return TValueMap{{ComboProp::IntValue, int64_t(value)},
                     {ComboProp::StringValue, LocaliseText(SourceChoicesOf(row).value(value))}};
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
  if (sampling.Mode == TSamplingMode::All)
    return {};
  if (sampling.Unit == TSamplingUnit::Size && sampling.Size < 1)
    return LocaliseText(u"%1: the sample needs a sample size of at least 1 row first."_s).arg(SourceCaption(row));
  if (sampling.Unit == TSamplingUnit::Percent && !(sampling.Rate > 0 && sampling.Rate <= 100))
    return LocaliseText(u"%1: the sample needs a sample rate above 0 and at most 100 percent first."_s)
      .arg(SourceCaption(row));
  return {};
}

} // namespace

TDataSourcePropertiesPane::TDataSourcePropertiesPane(TDeverirHandle context, TDeverirHandle source,
                                                     TDataSourcePaneHost& host)
    : TSettingsPane(context), FSource(source), FHost(&host)
{
  Build();
}

void TDataSourcePropertiesPane::Build()
{
  const std::optional<TDataSourcePaneState> state = FHost->DataSourcePaneState(FSource);
  BuildRoot(FSource, LocaliseText(u"Data Source Properties"_s));
  QString section;
  TDeverirHandle sectionNode = 0;
  for (size_t i = 0; i < std::size(SourceSettings); ++i) {
    const TSourceSettingRow& row = SourceSettings[i];
    if (section != QString::fromUtf16(row.Section)) {
      section = QString::fromUtf16(row.Section);
      sectionNode = AddSection(LocaliseText(section));
    }
    TValueMap values =
      SettingNodeValues(row.Kind, SourceCaption(row),
                        row.Placeholder ? LocaliseText(QString::fromUtf16(row.Placeholder)) : QString(), 0, 0);
    if (state)
      values.merge(SourceValueOf(row, *state));
    FRows.emplace(AddControl(sectionNode, row.Kind, values), i);
  }
}

void TDataSourcePropertiesPane::Refresh(const TDataSourcePaneState& state)
{
  std::vector<TDeverirHandle> changed;
  {
    const std::lock_guard lock(FLock);
    for (const auto& [node, row] : FRows)
      if (Show(node, SourceValueOf(SourceSettings[row], state)))
        changed.push_back(node);
  }
  for (const TDeverirHandle node : changed)
    Notice("CMControlRefresh", node);
}

TDeverirHandle TDataSourcePropertiesPane::NodeOf(const QString& caption)
{
  const std::lock_guard lock(FLock);
  return RowNodeWithCaption(caption, [](size_t row) { return SourceCaption(SourceSettings[row]); });
}

QString TDataSourcePropertiesPane::Apply(size_t index, TDeverirHandle node, const TDataSourcePaneState& state)
{
  const TSourceSettingRow& row = SourceSettings[index];
  const QString gone = LocaliseText(u"The data source is gone."_s);
  if (row.Setting == TSourceSetting::Remarks)
    return FHost->SetDataSourceRemarks(FSource, NodeValue<QString>(node, MemoProp::Text, QString())) ? QString() : gone;
  TSampling sampling = state.Sampling;
  switch (row.Setting) {
  case TSourceSetting::Mode:
  case TSourceSetting::Unit: {
    const int64_t value = NodeValue<int64_t>(node, ComboProp::IntValue, -1);
    const int64_t last = SourceChoicesOf(row).size() - 1;
    if (value < 0 || value > last)
      return LocaliseText(u"%1 must be from %2 to %3."_s).arg(SourceCaption(row)).arg(0).arg(last);
    if (row.Setting == TSourceSetting::Mode)
      sampling.Mode = TSamplingMode(value);
    else
      sampling.Unit = TSamplingUnit(value);
    break;
  }
  case TSourceSetting::Size: {
    bool number = false;
    const qlonglong size = NodeValue<QString>(node, EditProp::Text, QString()).trimmed().toLongLong(&number);
    if (!number || size < 1)
      return LocaliseText(u"%1 must be a whole number of rows from 1 to %2."_s)
        .arg(SourceCaption(row))
        .arg(std::numeric_limits<qlonglong>::max());
    sampling.Size = size;
    break;
  }
  case TSourceSetting::Rate: {
    bool number = false;
    const double rate = NodeValue<QString>(node, EditProp::Text, QString()).trimmed().toDouble(&number);
    if (!number || !(rate > 0 && rate <= 100))
      return LocaliseText(u"%1 must be a number above 0 and at most 100, such as 2.5."_s).arg(SourceCaption(row));
    sampling.Rate = rate;
    break;
  }
  case TSourceSetting::Remarks:
    break;
  }
  const QString problem = SamplingProblem(sampling, row);
  if (!problem.isEmpty())
    return problem;
  return FHost->SetSampling(FSource, sampling) ? QString() : gone;
}

void TDataSourcePropertiesPane::Changed(TDeverirHandle node)
{
  const std::shared_lock hostLock(FHostLock);
  if (!FHost)
    return;
  const std::optional<size_t> row = RowOf(node);
  const std::lock_guard applying(FApplyLock);
  const std::optional<TDataSourcePaneState> state = FHost->DataSourcePaneState(FSource);
  if (!row || !state)
    return;
  const QString message = Apply(*row, node, *state);
  // Refused: the node shows the value that stands again.
  if (!message.isEmpty())
    PutBack(node, SourceValueOf(SourceSettings[*row], *state));
  ShowMessage(message);
}

std::vector<std::pair<QString, int64_t>> TDataSourcePropertiesPane::Choices(TDeverirHandle node)
{
  const std::optional<size_t> row = RowOf(node);
  return row ? LocalisedChoices(SourceChoicesOf(SourceSettings[*row])) : std::vector<std::pair<QString, int64_t>>{};
}

TDeverirHandle TDataSourcePropertiesPane::DefaultFocusNode() { return NodeOf(SourceCaption(SourceSettings[0])); }

} // namespace Engine

// The property pane of a chart: one table binds its control nodes to the chart's settings (its
// title, colours, axes, data labels, legend, group limit and remarks). An edit of a node is
// checked first: a value out of range or of the wrong form is refused with a message that names
// the setting, and the node takes the old value back. A sound one goes to the chart through its
// host, which records it for undo, announces it and redraws the chart; whatever changes the
// chart afterwards (undo and redo among it) comes back through Refresh.
#pragma once

#include "scene/EngineChartScene.h"
#include "store/EngineSettingsPane.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace Engine {

// What the pane shows of a chart, read in one go.
struct TChartPaneState {
  TChartAppearance Look;
  int64_t GroupLimit = 0;
  QString Remarks;
  // The names the chart colours, in order, with the colour each is drawn in.
  QStringList SeriesNames;
  QList<QRgb> SeriesColours;
};

// What the pane asks of the chart's owner. Each setter answers false when the chart is gone.
class TChartPaneHost {
public:
  virtual ~TChartPaneHost() = default;
  virtual std::optional<TChartPaneState> PaneState(TDeverirHandle chart) = 0;
  virtual bool SetAppearance(TDeverirHandle chart, const TChartAppearance& look) = 0;
  virtual bool SetGroupLimit(TDeverirHandle chart, int64_t limit) = 0;
  virtual bool SetRemarks(TDeverirHandle chart, const QString& remarks) = 0;
  virtual bool SetSeriesColour(TDeverirHandle chart, const QString& name, QRgb colour) = 0;
};

// What a row of the table changes besides the chart's look.
enum class TSettingTarget { Look, GroupLimit, Remarks };

// One setting of the pane: where it stands, its caption (which also names it in messages), the
// node that shows it and the field it binds.
struct TChartSettingRow {
  const char16_t* Section;
  const char16_t* Caption;
  TControlKind Kind;
  TSettingTarget Target = TSettingTarget::Look;
  bool TChartAppearance::*Flag = nullptr;
  int32_t TChartAppearance::*Number = nullptr;
  QString TChartAppearance::*Text = nullptr;
  // The range of a number; a combo box's comes from its choices.
  int32_t Minimum = 0;
  int32_t Maximum = 0;
  // A combo box's choices, "|" between them, valued from 0.
  const char16_t* Choices = nullptr;
  const char16_t* Placeholder = nullptr;
  // An edit that holds a bound of the value axis: a number, or empty for automatic.
  bool IsBound = false;
};

class TChartPropertiesPane final : public TTableSettingsPane<TChartSettingRow, TChartPaneHost> {
public:
  // Builds the tree below the chart and registers the pane for it in the context.
  TChartPropertiesPane(TDeverirHandle context, TDeverirHandle chart, TChartPaneHost& host);
  // Writes the chart's settings as they are now into the nodes that show another value, and
  // asks the program to refresh those nodes; a new list of series builds their section anew.
  void Refresh(const TChartPaneState& state);
  // A setting's node, or a series' colour picker, by its caption.
  TDeverirHandle NodeOf(const QString& caption) override;

  void Changed(TDeverirHandle node) override;

private:
  void Build();
  void BuildSeries(const TChartPaneState& state);
  // The check of an edit: empty when the value may stand, else why not.
  QString Apply(size_t row, TDeverirHandle node, const TChartPaneState& state);

  TDeverirHandle FSeriesSection = 0;
  std::map<TDeverirHandle, QString> FSeries; // colour picker to the name it colours
  QStringList FSeriesNames;
};

} // namespace Engine

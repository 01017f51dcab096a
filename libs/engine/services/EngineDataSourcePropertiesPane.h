// The property pane of a data source: one table binds its control nodes to the data source's
// sampling (which rows its charts are drawn from: the mode, the unit, the size or the rate) and
// its remarks. An edit is checked first: a value out of range or of the wrong form, or a sampled
// mode without a usable size or rate, is refused with a message that names the setting, and the
// node takes the old value back. A sound one goes to the data source through its host, which
// records it for undo, announces it and computes the charts drawn from it again; whatever changes
// the data source afterwards (undo and redo among it) comes back through Refresh.
#pragma once

#include "store/EngineSettingsPane.h"
#include "model/EngineWorkspaceFile.h"

#include <mutex>
#include <optional>
#include <shared_mutex>

namespace Engine {

// What the pane shows of a data source, read in one go.
struct TDataSourcePaneState {
  TSampling Sampling;
  QString Remarks;
};

// What the pane asks of the data source's owner. Each setter answers false when the data source
// is gone or refuses the value.
class TDataSourcePaneHost {
public:
  virtual ~TDataSourcePaneHost() = default;
  virtual std::optional<TDataSourcePaneState> DataSourcePaneState(TDeverirHandle source) = 0;
  virtual bool SetSampling(TDeverirHandle source, const TSampling& sampling) = 0;
  virtual bool SetDataSourceRemarks(TDeverirHandle source, const QString& remarks) = 0;
};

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

class TDataSourcePropertiesPane final : public TTableSettingsPane<TSourceSettingRow, TDataSourcePaneHost> {
public:
  // Builds the tree below the data source; the host registers it.
  TDataSourcePropertiesPane(TDeverirHandle context, TDeverirHandle source, TDataSourcePaneHost& host);

  // Writes the data source's settings as they are now into the nodes that show another value
  // and asks the program to refresh them.
  void Refresh(const TDataSourcePaneState& state);
  void Changed(TDeverirHandle node) override;

private:
  void Build();
  // Applies the node's value; empty when it may stand, else why not.
  QString Apply(size_t row, TDeverirHandle node, const TDataSourcePaneState& state);

  // Held from reading the data source's settings to writing them back: the program may send two
  // changes at once from different threads, and each must start from the other's result.
  std::mutex FApplyLock;
};

} // namespace Engine

// The pane of the parameter dialog over a dirty copy of a parameter: its name, data type, allowed
// values and remarks shown read-only (this build commits only a parameter's current value) and
// its current value edited. A value the parameter does not allow is refused with a message that
// names the setting, the node takes the value that stands back, and the copy keeps it. The first
// commit after a refused edit is refused too, so that OK never closes over a value the user did
// not choose; the next one takes the value shown.
#pragma once

#include "store/EngineSettingsPane.h"
#include "model/EngineWorkspaceFile.h"

#include <atomic>
#include <map>

namespace Engine {

class TParameterPropertiesPane final : public TSettingsPane {
public:
  // Builds the tree below copy, whose parameter is definition.
  TParameterPropertiesPane(TDeverirHandle context, TDeverirHandle copy, TParameter definition);
  // Builds the tree of a copy for a new parameter: its name, data type (text or number), current
  // value and remarks are edited, and any value of its type is allowed.
  TParameterPropertiesPane(TDeverirHandle context, TDeverirHandle copy);

  TDeverirHandle NodeOf(const QString& caption) const;
  // Whether an edit was refused since the last ask; asking clears it.
  bool TakeRefusal() { return FRefused.exchange(false); }
  // Says why the copy could not be committed.
  void Refuse(const QString& reason) { ShowMessage(reason); }

  void Changed(TDeverirHandle node) override;
  std::vector<std::pair<QString, int64_t>> Choices(TDeverirHandle node) override;
  TDeverirHandle DefaultFocusNode() override { return FNew ? FName : FValue; }

private:
  void ValueChanged(TDeverirHandle node);

  const TDeverirHandle FCopy;
  // A new parameter's definition follows its data type's choice.
  TParameter FDefinition;
  const bool FNew = false;
  TDeverirHandle FName = 0;
  TDeverirHandle FDataType = 0;
  TDeverirHandle FRemarks = 0;
  TDeverirHandle FValue = 0;
  std::map<TDeverirHandle, QString> FCaptions;
  std::atomic<bool> FRefused{false};
};

} // namespace Engine

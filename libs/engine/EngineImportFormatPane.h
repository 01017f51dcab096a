// The pane of the import wizard's custom field format dialog: the value formatting one field
// reads its texts with (date order and delimiters, year delimiter, time delimiter, date and time
// order, decimal symbol, binary encoding), edited on a working formatting that the dialog owns.
// A value that cannot stand (a decimal symbol that is not one character, a delimiter of more
// than one) is refused with a message naming the setting, and the node shows the value that
// stands again.
#pragma once

#include "EngineSettingsPane.h"

namespace Engine {

class TImportFormatPane final : public TSettingsPane {
public:
  // Builds the tree below owner over formatting (an import field formatting object).
  TImportFormatPane(TDeverirHandle context, TDeverirHandle owner, TDeverirHandle formatting);

  TDeverirHandle Formatting() const { return FFormatting; }
  TDeverirHandle NodeOf(const QString& caption);

  void Changed(TDeverirHandle node) override;
  std::vector<std::pair<QString, int64_t>> Choices(TDeverirHandle node) override;
  TDeverirHandle DefaultFocusNode() override;

private:
  const TDeverirHandle FFormatting;
};

} // namespace Engine

// The pane of a value formatting (date order and delimiters, year delimiter, time delimiter, date
// and time order, decimal symbol, binary encoding): one field's, edited on a working formatting
// that the custom field format dialog owns, or a source's, in the wizard's formatting panel. A
// setting not stored yet shows the value the import reads with.
// A value that cannot stand (a decimal symbol that is not one character, a delimiter of more
// than one) is refused with a message naming the setting, and the node shows the value that
// stands again.
#pragma once

#include "store/EngineSettingsPane.h"

namespace Engine {

// The values a value formatting reads with where it stores none, by property number.
TValueMap ImportValueFormatDefaults();

class TImportFormatPane final : public TSettingsPane {
public:
  // Builds the tree below owner over formatting (an import field formatting object), titled title.
  TImportFormatPane(TDeverirHandle context, TDeverirHandle owner, TDeverirHandle formatting, const QString& title);

  TDeverirHandle Formatting() const { return FFormatting; }
  TDeverirHandle NodeOf(const QString& caption);

  void Changed(TDeverirHandle node) override;
  std::vector<std::pair<QString, int64_t>> Choices(TDeverirHandle node) override;
  TDeverirHandle DefaultFocusNode() override;

private:
  const TDeverirHandle FFormatting;
};

} // namespace Engine

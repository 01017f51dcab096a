// The script editor of an AI Action's result: the suggested text alone or beside the text it
// would replace, the differences marked in colours that read in both themes. Tab, Shift+Tab,
// Enter and Escape go to the surrounding page (the next control, its default button, closing)
// instead of the read-only text. Main thread only.
#pragma once

#include "editor/EEPairMemo.h"

class TAIAssistantQueryEEMemo : public TEEPairMemo {
  Q_OBJECT
public:
  TAIAssistantQueryEEMemo() = default;

  void InitEditor(QWidget* parent) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

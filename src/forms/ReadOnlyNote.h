// The status bar note that this program never writes a workspace: shown on every tab where edits
// are made, so that a user knows before the first edit, not at Exit, that changes are not kept.
#pragma once

#include <QLabel>

class TReadOnlyNote : public QLabel {
  Q_OBJECT
public:
  explicit TReadOnlyNote(QWidget* parent);

  // Sets the note's text and tip in the program's language.
  void SetLocalization();
};

// The data editor's paste: the clipboard's values into the shown data. The grid's own copy block
// is read first (it keeps tabs, line breaks, leading spaces, and NULL apart from the text
// "(NULL)"); a block that is larger than PasteBlockLimit or malformed is passed over for the
// plain text, whose lines split at tabs and where "(NULL)" stands for NULL.
//
// In the grid, one value goes into every selected cell; several fill a rectangle from the
// current cell or over the selection (whole rows, whole columns or a range), editing records
// and appending the missing ones. Every value is checked against its column before anything is
// written; a refused value beeps and writes nothing. A record the dataset refuses is undone and
// the user chooses whether to go on. The pasted cells end selected.
//
// Main thread only.
#pragma once

#include "grid/GridRules.h"

class QMimeData;
class TDataEditFrame;

inline constexpr qsizetype PasteBlockLimit = 4 * 1024 * 1024;

struct TPasteClip {
  QList<TGridCopyLine> Lines;
  // The values of the first line.
  int Columns = 0;
  bool FromBlock = false;
  // The clipboard's text as it stands.
  QString Text;
};

// The values the clipboard offers; no lines for nothing to paste.
TPasteClip ReadPasteClip(const QMimeData* mime);

// The frame's paste into its current view (the grid, or the focused editor of the form view).
void PasteIntoDataEditFrame(TDataEditFrame& frame);

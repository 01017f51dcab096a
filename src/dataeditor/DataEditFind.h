// The find and replace bar's handler of the data editor: it finds as the grid handler does and
// replaces in the shown rows of the frame's dataset. Replace changes the first match in the
// current cell (with the bar's match case, whole word and regular expression options) and finds
// the next; Replace All changes every match in the shown, editable text cells of the loaded rows
// (never the hidden row identifier), says "Matched %d, Replaced %d" and leaves the edits cached,
// with posting held back, until Apply saves them or Cancel drops them. A replace that matches
// nothing writes and posts nothing.
//
// Main thread only.
#pragma once

#include "widgets/SearchBar2Handlers.h"

#include <QPointer>
#include <QRegularExpression>

class TCCDataset;
class TDataEditFrame;

// The pattern of a find text with the bar's options; invalid for a regular expression that does
// not compile.
QRegularExpression DataFindPattern(const QString& text, const TSearchTextOptions& options);

class TSearchBar2HandlerForDataEdit : public TSearchBar2HandlerForMemoAndGrid {
public:
  TSearchBar2HandlerForDataEdit(TSearchBar2Frame* searchBar, TDataEditFrame& frame);

  // Whether the shown data takes replacements: a dataset that is not read-only.
  bool CanReplaceData() const;

  void BecomeActiveSearchBarHandler() override;
  void Replace(bool ReplaceAll) override;
  void Apply(bool Close) override;
  void Cancel(bool ResetData) override;

private:
  void ReplaceInCurrentCell();
  void ReplaceAllCells();
  void ReleasePostAll();

  TDataEditFrame& FFrame;
  // The dataset whose posting a replace-all holds back until Apply or Cancel.
  QPointer<TCCDataset> FHeldDataset;
};

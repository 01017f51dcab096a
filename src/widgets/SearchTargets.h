// What the find handlers (SearchBar2Handlers.h) ask of the views they search: a text editor, a
// data grid and a tree of keys and values. A view offers itself through one of these interfaces;
// the adapters below serve Qt's own views (a plain-text editor, a table view, a tree view over a
// model whose first column holds the keys and whose second the values).
//
// Main thread only.
#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QTreeView>

#include <optional>

class QAbstractItemView;
class QWidget;

struct TSearchTextOptions {
  bool MatchCase = false;
  bool WholeWord = false;
  bool Regex = false;
  bool HighlightAll = false;
};

// A text editor.
class TSearchMemo {
public:
  virtual ~TSearchMemo() = default;
  virtual QWidget* Control() const = 0;
  // Selects the next match after the selection (before it with Backwards), starting over from
  // the other end when WrapIfNotFound; with HighlightAll every match is marked. False when there
  // is no match (also for a regular expression that does not compile).
  virtual bool FindText(const QString& SearchText, const TSearchTextOptions& Options, bool Backwards,
                        bool WrapIfNotFound) = 0;
  // Replaces the selected match (or the next one) and selects the match after it, or every match
  // in one undoable step; the number replaced.
  virtual int FindAndReplaceText(const QString& SearchText, const QString& NewText, const TSearchTextOptions& Options,
                                 bool ReplaceAll, bool WrapIfNotFound) = 0;
  virtual void ClearFindResultHighlight() = 0;
  virtual QString SelectedText() const = 0;
  virtual void MoveCaretToSelectionStart() = 0;
};

class TPlainTextSearchMemo : public TSearchMemo {
public:
  explicit TPlainTextSearchMemo(QPlainTextEdit* memo) : FMemo(memo) {}

  QWidget* Control() const override;
  bool FindText(const QString& SearchText, const TSearchTextOptions& Options, bool Backwards,
                bool WrapIfNotFound) override;
  int FindAndReplaceText(const QString& SearchText, const QString& NewText, const TSearchTextOptions& Options,
                         bool ReplaceAll, bool WrapIfNotFound) override;
  void ClearFindResultHighlight() override;
  QString SelectedText() const override;
  void MoveCaretToSelectionStart() override;
  // The matches marked by the last search with HighlightAll.
  int HighlightCount() const;

private:
  QPointer<QPlainTextEdit> FMemo;
};

enum THighlightFindMode {
  hlNone,
  hlColumnWithCaseSensitive,
  hlColumnWithCaseInSensitive,
  hlDataWithCaseSensitive,
  hlDataWithCaseInSensitive,
  hlDataWithColumn
};

// What a grid shows of the search: the text marked in its cells or column titles.
struct TGridFindHighlight {
  QString FindString;
  QString IgnoreValue;
  THighlightFindMode Mode = hlNone;
  bool HighlightAll = false;
};

struct TGridCell {
  int Row = -1;
  int Column = -1;
  friend bool operator==(const TGridCell&, const TGridCell&) = default;
};

// A data grid: rows of records, columns of fields.
class TSearchGrid {
public:
  virtual ~TSearchGrid() = default;
  virtual QWidget* Control() const = 0;
  virtual int RowCount() const = 0;
  virtual int ColumnCount() const = 0;
  virtual bool ColumnVisible(int Column) const = 0;
  virtual QString ColumnDisplayName(int Column) const = 0;
  virtual QString CellText(int Row, int Column) const = 0;
  virtual TGridCell CurrentCell() const = 0;
  virtual void SetCurrentCell(TGridCell Cell) = 0;
  virtual void SetFindHighlight(const TGridFindHighlight& Highlight) = 0;
  // Closes an open cell editor, keeping its value; whether one was open.
  virtual bool LeaveEditor() = 0;
  virtual void ReopenEditor() = 0;
};

class TItemViewSearchGrid : public TSearchGrid {
public:
  explicit TItemViewSearchGrid(QTableView* view) : FView(view) {}

  QWidget* Control() const override;
  int RowCount() const override;
  int ColumnCount() const override;
  bool ColumnVisible(int Column) const override;
  QString ColumnDisplayName(int Column) const override;
  QString CellText(int Row, int Column) const override;
  TGridCell CurrentCell() const override;
  void SetCurrentCell(TGridCell Cell) override;
  void SetFindHighlight(const TGridFindHighlight& Highlight) override;
  const TGridFindHighlight& FindHighlight() const { return FHighlight; }
  bool LeaveEditor() override;
  void ReopenEditor() override;

private:
  QPointer<QTableView> FView;
  TGridFindHighlight FHighlight;
};

// A contains-match of Text in Value: exact with MatchCase, otherwise after folding the letters
// a to z (and only those) to upper case.
bool GridValueContains(const QString& Value, const QString& Text, bool MatchCase);

// The background of a text the find marks.
QColor FindHighlightColor();

// The next cell whose text contains Text: first the cells of FirstColumns on the current row, then
// the cells of OtherColumns on the following rows (preceding with not Forward), wrapping once
// round and ending after the current row. A cell whose whole text is IgnoreValue never matches.
std::optional<TGridCell> FindNextMatchingCell(const TSearchGrid& Grid, const QList<int>& FirstColumns,
                                              const QList<int>& OtherColumns, const QString& Text, bool Forward,
                                              bool MatchCase, const QString& IgnoreValue);

struct STTreeViewReplaceResultInfo {
  int MatchedCount = 0;
  int ReplacedCount = 0;
};

// A tree of keys and values, searched and replaced in; a replace-all waits for ReplaceDone.
class TSearchTree {
public:
  virtual ~TSearchTree() = default;
  virtual QWidget* Control() const = 0;
  virtual bool FindText(const QString& Text, bool IsSearchNext, bool IncludeCurrentFindPos, bool FindKey,
                        bool FindValue, bool MatchCase, bool HighlightAll) = 0;
  virtual void ReplaceText(const QString& Text, const QString& NewText, bool ReplaceKey, bool ReplaceValue,
                           bool MatchCase, bool ReplaceAll, STTreeViewReplaceResultInfo& Info) = 0;
  // Keeps (or, with CancelReplace, takes back) what the last replace-all changed.
  virtual void ReplaceDone(bool CancelReplace) = 0;
  virtual void RefreshFindHighlight(bool HighlightAll) = 0;
  virtual void EndFind() = 0;
  virtual void FocusTreeView() = 0;
  // The text the last search marked; empty when none.
  virtual QString HighlightedText() const = 0;
  virtual bool ReadOnly() const = 0;
};

class TItemViewSearchTree : public TSearchTree {
public:
  explicit TItemViewSearchTree(QTreeView* view) : FView(view) {}

  QWidget* Control() const override;
  bool FindText(const QString& Text, bool IsSearchNext, bool IncludeCurrentFindPos, bool FindKey, bool FindValue,
                bool MatchCase, bool HighlightAll) override;
  void ReplaceText(const QString& Text, const QString& NewText, bool ReplaceKey, bool ReplaceValue, bool MatchCase,
                   bool ReplaceAll, STTreeViewReplaceResultInfo& Info) override;
  void ReplaceDone(bool CancelReplace) override;
  void RefreshFindHighlight(bool HighlightAll) override;
  void EndFind() override;
  void FocusTreeView() override;
  QString HighlightedText() const override { return FHighlightedText; }
  bool ReadOnly() const override;
  bool HighlightAll() const { return FHighlightAll; }

private:
  struct TReplacedCell {
    QPersistentModelIndex Cell;
    QString OldText;
  };
  // Every key and value cell in display order, parents before their children.
  QList<QModelIndex> Cells(bool Keys, bool Values) const;

  QPointer<QTreeView> FView;
  QString FHighlightedText;
  bool FHighlightAll = false;
  QList<TReplacedCell> FPendingReplaces;
};

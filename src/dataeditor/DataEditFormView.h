// The one-record form of the data editor: a row per field with the field's name and an editor of
// the current record's value (a multi-line editor for long texts, a drop-down for a column with
// a pick list, a read-only line for binary values). A value goes into the dataset when its
// editor is left; one the dataset refuses is named at its row, the typed text kept to be mended.
// A changed value shows in the edit colour. A field name too wide for its label is cut short with
// "..." and shown whole as the label's hint. A blob field shows its picture. A value with a picker
// (dates, times, sets) has a "..." button beside its editor, and so has a value of a foreign key
// (which opens the host's picker of the key's values instead); a double click in such an editor
// does what its button does. F2 in an editor asks for the text
// side editor. While the find bar marks every match, an editor whose text holds the find text
// (in any letter case) shows the find's highlight, unless it has the focus or a changed value.
#pragma once

#include <QList>
#include <QScrollArea>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class TCCDataset;

class TDataEditFormView : public QScrollArea {
  Q_OBJECT

public:
  explicit TDataEditFormView(QWidget* parent = nullptr);

  // The dataset whose records the form shows; nil shows nothing. Not owned.
  void SetDataset(TCCDataset* dataset);
  // Lets go of the dataset without building rows, for a form that is going.
  void ForgetDataset()
  {
    FDataset = nullptr;
    FRow = -1;
    FWaiting = false;
  }
  // Shows the record (0-based); -1 empties the editors. A record whose row is not read yet shows
  // its editors empty and disabled and asks for its row (RecordNeeded): shown again once the row
  // is read, it takes its values.
  void ShowRecord(int row);
  int Record() const { return FRow; }
  bool WaitsForRecord() const { return FWaiting; }
  // The pick list of a column, for its drop-down.
  std::function<QStringList(int column)> PickListOf;
  // Whether a column has a row in the form (the columns the grid shows); all when unset.
  std::function<bool(int column)> ColumnShown;
  // Whether a column's value has a picker; its row then carries a "..." button.
  std::function<bool(int column)> HasPicker;
  // Whether a column is part of a foreign key; its row then carries a "..." button for the key.
  std::function<bool(int column)> HasForeignKey;
  // Builds the rows again, for columns shown or hidden, and shows the record.
  void Rebuild();

  QLabel* Label(int column) const;
  // The "..." button of a column's row; nil for none.
  QToolButton* PickerButton(int column) const;
  // The caption of a field name in a label of that font: the name when it is narrower than
  // limit pixels, else its longest start narrower than room pixels followed by "...".
  static QString ShortCaption(const QString& name, const QFontMetrics& metrics, int limit, int room);
  QWidget* Editor(int column) const;
  // The text an editor shows.
  QString EditorText(int column) const;
  // The find text whose matches the editors show; empty shows none.
  void SetFindHighlight(const QString& text);
  // Writes the text of the editor that has the focus into the dataset.
  bool PostFocusedEditor();

signals:
  // The dataset refused the value typed for the column, for the reason given.
  void EditRefused(int column, const QString& reason);
  void ValueWritten(int column);
  // An editor took the focus.
  void EditorEntered(int column);
  // The "..." button of a column was clicked; anchor is its row, in global coordinates.
  void PickerRequested(int column, const QRect& anchor);
  // The same for the button of a foreign key.
  void ForeignKeyRequested(int column, const QRect& anchor);
  // F2 in a column's editor.
  void TextEditorRequested(int column);
  // The record shown is of a row not read yet.
  void RecordNeeded(int row);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The wheel over a memo that can scroll moves it a line a turn, up or down; over any other part
  // of the form it moves the form by the turn, in pixels.
  void wheelEvent(QWheelEvent* event) override;

private:
  void WheelTurned(QPlainTextEdit* memo, QWheelEvent* event);
  void Build();
  void Write(int column);
  void Recolour(int column);
  QWidget* MakeEditor(int column);
  // What the empty editor of the shown record's cell says instead of a value; empty for a value.
  QString CellHint(int column) const;
  void ShowPicture(int column);

  TCCDataset* FDataset = nullptr;
  int FRow = -1;
  bool FWaiting = false;
  QWidget* FContainer = nullptr;
  QList<QLabel*> FLabels;
  QList<QWidget*> FEditors;
  QList<QToolButton*> FPickerButtons;
  // Asks for what a row's "..." button stands for: the foreign key's values or the picker.
  void RequestButton(int column);
  bool FLoading = false;
  QString FFindText;
};

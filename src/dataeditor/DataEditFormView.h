// The one-record form of the data editor: a row per field with the field's name and an editor of
// the current record's value (a multi-line editor for long texts, a drop-down for a column with
// a pick list, a read-only line for binary values). A value goes into the dataset when its
// editor is left; one the dataset refuses is named at its row, the typed text kept to be mended.
// A changed value shows in the edit colour.
#pragma once

#include <QList>
#include <QScrollArea>
#include <QStringList>

#include <functional>

class QLabel;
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
  }
  // Shows the record (0-based); -1 empties the editors.
  void ShowRecord(int row);
  int Record() const { return FRow; }
  // The pick list of a column, for its drop-down.
  std::function<QStringList(int column)> PickListOf;
  // Whether a column has a row in the form (the columns the grid shows); all when unset.
  std::function<bool(int column)> ColumnShown;
  // Builds the rows again, for columns shown or hidden, and shows the record.
  void Rebuild();

  QLabel* Label(int column) const;
  QWidget* Editor(int column) const;
  // The text an editor shows.
  QString EditorText(int column) const;
  // Writes the text of the editor that has the focus into the dataset.
  bool PostFocusedEditor();

signals:
  // The dataset refused the value typed for the column, for the reason given.
  void EditRefused(int column, const QString& reason);
  void ValueWritten(int column);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Build();
  void Write(int column);
  void Recolour(int column);

  TCCDataset* FDataset = nullptr;
  int FRow = -1;
  QWidget* FContainer = nullptr;
  QList<QLabel*> FLabels;
  QList<QWidget*> FEditors;
  bool FLoading = false;
};

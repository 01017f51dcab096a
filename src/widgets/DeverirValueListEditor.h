// A two-column key/value grid that works as an attribute inspector: a host hands it objects, the
// grid lists the attributes they share and writes every edit into all of them. Values are edited
// in place with a text box, a drop-down list (enumerations and rows with a pick list) or, for
// colour rows, the colour drop-down; Boolean rows toggle their check box.
//
// As a plain key/value list it lets the user edit keys, add rows (Insert, or Down on the last
// row) and delete them (Ctrl+Delete) as its key options allow; a blank row the user leaves goes
// away again. Ctrl+Up and Ctrl+Down go to the first and the last row, and each wheel step
// scrolls one row without moving the current cell. With RowMoving a row dragged by its key goes
// where it is dropped, and OnRowMoved tells the host.
//
// Main thread only.
#pragma once

#include "widgets/ValueListModel.h"

#include <QFlags>
#include <QTableView>

#include <functional>

class TDeverirColorPicker;

enum class TKeyOption { keyEdit = 1, keyAdd = 2, keyDelete = 4, keyUnique = 8 };
Q_DECLARE_FLAGS(TKeyOptions, TKeyOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TKeyOptions)

class TDeverirValueListEditor : public QTableView {
  Q_OBJECT
public:
  explicit TDeverirValueListEditor(QWidget* parent = nullptr);

  TValueListModel* Model() const { return FModel; }
  TValueListAttributes& Attributes() { return FModel->Attributes(); }
  const QList<IAttributeObject*>& EditingObjects() { return Attributes().EditingObjects(); }

  void AddObject(IAttributeObject* object, bool sorted = true);
  void RemoveObject(IAttributeObject* object);
  void BeginUpdate();
  void EndUpdate();

  // Adding keys implies editing them; without editing there is no adding.
  TKeyOptions KeyOptions() const { return FKeyOptions; }
  void SetKeyOptions(TKeyOptions options);

  // The row a new line of key and value went to: the current row when it is blank, else a new
  // row appended or inserted before the current one; -1 when the key was refused.
  int InsertRow(const QString& key, const QString& value, bool append);
  // Empty when the row was deleted, else why not.
  QString DeleteRow(int row);
  // Esc: an edited text goes back to what the cell holds, else a blank row is deleted; false
  // when there was nothing to do.
  bool RestoreCurrentRow(QWidget* editor = nullptr);
  // The keys of the grid, sent first by the in-place editor too; true when one was used.
  bool GridKey(const QKeyEvent* event, QWidget* editor = nullptr);

  // The entries of a row's drop-down: its own pick list, what OnGetPickList adds, and for an
  // enumeration without any its value names as shown.
  QStringList PickList(int row) const;
  std::function<void(const QString& key, const QString& typeName, QStringList& values)> OnGetPickList;
  std::function<bool(const QString& entry)> OnAllowShowPickList;

  // Rows may be dragged to another place by their key cell; off by default.
  bool RowMoving = false;
  // The line at from went to to.
  std::function<void(int from, int to)> OnRowMoved;
  // Moves a line as a drag does; false when there is nothing to move.
  bool MoveRow(int from, int to);

  // Drops the colour palette under the row's value cell; a pick or a reset is written at once.
  TDeverirColorPicker* ShowColorPicker(int row);

protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void WriteColor(int row, TColor color);
  void GoToRow(int row);
  void DeleteCurrentRow(QWidget* editor);
  void ChangeRows(QWidget* editor, const std::function<void()>& change);
  // With keyAdd, once the editor's text is in: whether the current row has a key.
  bool MayAddRow(QWidget* editor);

  TValueListModel* FModel;
  TKeyOptions FKeyOptions;
  bool FDeleting = false;
  int FWheelRemainder = 0;
  // The row pressed for a move and where it would go; -1 while none.
  int FMoveRow = -1;
  int FMoveTarget = -1;
  QPoint FMovePressPoint;
  // The row the dragged line would land on at that point.
  int MoveTargetAt(int y) const;
};

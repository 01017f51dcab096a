// "Configure Join": the kind of one join of a data source's join tree and its conditions, each a
// field of the left node, a comparison and a field of the right node. The dialog gathers them;
// the core library decides whether the join is acceptable: with an apply function set, OK hands
// the join over and the dialog closes only once it was taken, else it stays open with the
// reason and the rows as they were. The field cells offer each node's fields and take typed
// names as well.
// Main thread only.
#pragma once

#include "datasource/JoinDiagramView.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

// The drop-down list of join kinds under the kind of "Configure Join": a row per kind (1 inner …
// 4 full outer) with its caption and description, the current kind's row marked, a row under the
// mouse lit. A click on a row chooses its kind and closes the list; the list closes without a
// choice when it loses activation.
class TJoinTypeList : public QFrame {
  Q_OBJECT
public:
  explicit TJoinTypeList(QWidget* parent = nullptr);
  // Builds the rows with the kind marked.
  void PrepareShow(int joinType);
  // Shows the list with its top edge centred under the point (global coordinates).
  void Popup(const QPoint& topCentre);
  // The row of a kind (1 to 4); nil for another number.
  QWidget* Row(int joinType) const;

signals:
  void JoinTypeChosen(int joinType);
};

// The two field columns share every change of the dialog's width; the operator column keeps its
// width. A growth's odd pixel goes to the left and the right column in turn (leftHadLast says
// which had it last), and no field column becomes narrower than 5 pixels.
void ShareJoinColumnWidths(int& left, int& right, int widthChange, bool& leftHadLast);

class TChartsJoinDialog : public QDialog {
  Q_OBJECT
public:
  explicit TChartsJoinDialog(QWidget* parent = nullptr);

  // The join's kind by the core library's numbers (1 inner … 4 full outer); an unknown one
  // shows as inner.
  void SetJoin(int joinType, const QList<TJoinConditionRow>& conditions);
  // The names of the two nodes the join puts together, above their fields.
  void SetTables(const QString& left, const QString& right);
  // The fields offered in the left and the right field column.
  void SetFieldChoices(const QStringList& left, const QStringList& right);
  QStringList FieldChoices(int column) const { return column == 0 ? FLeftFields : FRightFields; }
  // Hands the join over on OK; done gets the refusal, or an empty text when it was taken.
  using TApplyJoin = std::function<void(int joinType, const QList<TJoinConditionRow>& conditions,
                                        std::function<void(const QString& error)> done)>;
  void SetApply(TApplyJoin apply) { FApply = std::move(apply); }
  // OK: with an apply function, hands the join over first.
  void accept() override;
  int JoinType() const;
  // The rows with both fields given, in their order.
  QList<TJoinConditionRow> Conditions() const;

  // Shows the kind; a click opens the list of kinds.
  QToolButton* JoinTypeButton() const { return FJoinTypeButton; }
  QTableWidget* ConditionGrid() const { return FConditions; }
  QLabel* LeftTableLabel() const { return FLeftTable; }
  QLabel* RightTableLabel() const { return FRightTable; }
  QLabel* ErrorLabel() const { return FError; }
  QPushButton* OkButton() const { return FOk; }
  void AddCondition(const TJoinConditionRow& row = {});
  void DeleteCondition();
  // Moves the current condition one row up (-1) or down (+1); it stays the current one. The
  // first row does not go up, nor the last down.
  void MoveCondition(int by);

  // Opens the list of kinds under the kind; the list is freed once it closes.
  TJoinTypeList* ShowJoinTypeList();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  TJoinConditionRow Row(int row) const;
  void SetRow(int row, const TJoinConditionRow& values);
  void SetJoinType(int joinType);

  QLabel* FLeftTable = nullptr;
  QLabel* FRightTable = nullptr;
  QToolButton* FJoinTypeButton = nullptr;
  int FJoinType = 1;
  int FLastWindowWidth = -1;
  bool FIsLastResizeLeftField = false;
  QTableWidget* FConditions = nullptr;
  QLabel* FError = nullptr;
  QPushButton* FOk = nullptr;
  QStringList FLeftFields;
  QStringList FRightFields;
  TApplyJoin FApply;
  bool FTaken = false;
};

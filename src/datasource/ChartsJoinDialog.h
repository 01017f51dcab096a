// "Configure Join": the kind of one join of a data source's join tree and its conditions, each a
// field of the left node, a comparison and a field of the right node. The dialog only gathers
// them; the core library decides whether the join is acceptable when the designer hands it over.
// Main thread only.
#pragma once

#include "datasource/JoinDiagramView.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QTableWidget;

class TChartsJoinDialog : public QDialog {
  Q_OBJECT
public:
  explicit TChartsJoinDialog(QWidget* parent = nullptr);

  // The join's kind by the core library's numbers (1 inner … 4 full outer); an unknown one
  // shows as inner.
  void SetJoin(int joinType, const QList<TJoinConditionRow>& conditions);
  // The names of the two nodes the join puts together, above their fields.
  void SetTables(const QString& left, const QString& right);
  int JoinType() const;
  // The rows with both fields given, in their order.
  QList<TJoinConditionRow> Conditions() const;

  QComboBox* JoinTypeBox() const { return FJoinType; }
  QTableWidget* ConditionGrid() const { return FConditions; }
  QLabel* LeftTableLabel() const { return FLeftTable; }
  QLabel* RightTableLabel() const { return FRightTable; }
  void AddCondition(const TJoinConditionRow& row = {});
  void DeleteCondition();
  // Moves the current condition one row up (-1) or down (+1); it stays the current one. The
  // first row does not go up, nor the last down.
  void MoveCondition(int by);

private:
  TJoinConditionRow Row(int row) const;
  void SetRow(int row, const TJoinConditionRow& values);

  QLabel* FLeftTable = nullptr;
  QLabel* FRightTable = nullptr;
  QComboBox* FJoinType = nullptr;
  QTableWidget* FConditions = nullptr;
};

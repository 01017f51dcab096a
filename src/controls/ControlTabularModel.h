// The rows of a tabular-view node as a table model: one row per row node, in the node's order,
// one column per column header; each cell shows the cached values of its own node (a label's or
// an image's description, an edit's text, a combo box's value, a check box's tick). Edits are
// written into the cell's node in a read-write bracket of their own and reported to the control
// service once, and only when the value changed.
//
// A combo cell's choices are the row's own (fetched for that cell) or else the column's; a cell
// whose value is a number shows and takes its choice by value, never by position.
//
// Main thread only.
#pragma once

#include "controls/CMControls.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>
#include <vector>

// The choices of a combo cell: text and value, in order.
using TControlChoices = QList<QPair<QString, int64_t>>;

class TControlTabularModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum TRole {
    // What a column sorts by.
    SortTextRole = Qt::UserRole + 1,
    // A combo cell whose value is a number: the value of the choice (-1: none).
    ChoiceValueRole,
  };

  explicit TControlTabularModel(QObject* parent = nullptr);
  ~TControlTabularModel() override;

  // The service that hears the user's edits.
  TDeverirHandle ControlService = 0;

  // A new set of columns and no rows; what was read before is dropped, and results of work
  // started for it no longer count (the generation moves on).
  void Reset(const QStringList& titles);
  uint64_t Generation() const { return FGeneration; }
  // Appends one row per row node, each read with its cells.
  void AppendRows(const QList<TDeverirHandle>& rows);
  // Reads again the row that holds the handle (the row's or one of its cells'); a cell's row
  // forgets the choices it kept for that cell's column. False when no row holds it.
  bool RereadRow(TDeverirHandle handle);
  void RereadAllRows();

  // The position of the row that holds the handle (the row's or one of its cells'); -1 for none.
  int RowOf(TDeverirHandle handle) const;
  TDeverirHandle RowHandle(int row) const;
  TDeverirHandle CellHandle(int row, int column) const;
  // Nil for a cell the table does not show.
  TCMControlBase* Cell(int row, int column) const;
  int32_t CellKind(int row, int column) const;
  // Every row and cell handle shown.
  QList<TDeverirHandle> Handles() const;

  void SetColumnChoices(int column, const TControlChoices& choices);
  bool HasColumnChoices(int column) const { return FColumnChoices.contains(column); }
  // The row's own choices for the column, else the column's; empty for none.
  TControlChoices Choices(int row, int column) const;
  bool HasChoices(int row, int column) const;
  void KeepChoices(int row, int column, const TControlChoices& choices);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  struct TRow {
    std::unique_ptr<TCMControlTabularViewRow> Node;
    QHash<int, TControlChoices> KeptChoices;
  };
  QString ShownText(int row, int column) const;
  static QVariant CellImage(int32_t imageType);
  QString SortText(int row, int column) const;
  bool WriteCheck(int row, int column);
  bool WriteText(int row, int column, const QString& text);
  bool WriteChoice(int row, int column, int64_t value);
  void Report(const QModelIndex& index, bool changed);

  QStringList FTitles;
  std::vector<TRow> FRows;
  QHash<int, TControlChoices> FColumnChoices;
  uint64_t FGeneration = 0;
};

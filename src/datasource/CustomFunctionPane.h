// The "Functions" pane of the calculated field editor: the functions the core library offers for
// the working field, shown by group ("All", "Starred", then each function type in ordinal order)
// as two-line rows (full name with its type in grey, then the description) with a search box;
// the selected function's description, parameters and example below. A double click inserts the
// full name into the body with its first argument selected; a drag carries the full name. Each
// row has a star button (shown while starred or under the mouse) that asks the core library to
// star or unstar the function on a worker; "Unstar All" in the list's menu unstars every one.
// The pane changes a star only once the core library took the change: a refused star stays as
// it was.
//
// Main thread only. Answers that come back after the owning form went away are dropped. Part of
// the calculated field editor, it is built in CustomExpressionFieldForm.cpp.
#pragma once

#include "DeverirAbi.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QModelIndex;
class QStandardItemModel;
class TCMChartsDataSourceCustomCalculatedFieldFunction;
class TChartsObjectInfoFrame;
class TCustomFieldCalls;
class TTreeCellButtons;
class TVTFilterFrame;
struct TQueryCompletionWord;

class TCustomFunctionPane : public QWidget {
  Q_OBJECT
public:
  // calls: the core library's star calls; ownerFormID: the form whose life the answers need.
  TCustomFunctionPane(QWidget* parent, std::shared_ptr<TCustomFieldCalls> calls, uint32_t ownerFormID);
  ~TCustomFunctionPane() override;

  // Reads the working calculated field's functions and shows "All".
  void Load(TDeverirHandle workspaceDesignForm, TDeverirHandle working);
  // Shows the group of that text (as the group list does).
  void ShowGroup(const QString& group);
  // The full names of a group's functions in its order.
  QStringList GroupFunctions(const QString& group) const;
  // Asks the core library to flip the star of the row's function.
  void ToggleStar(const QModelIndex& row);
  void UnstarAll();
  // Inserts the row's function (a double click).
  void InsertRow(const QModelIndex& row);
  // Whether the row's function is starred; false for a row without one.
  bool IsStarred(const QModelIndex& row) const;
  // One completion word per function, in the order of "All": its name, inserting the full name
  // with the arguments as placeholders, with its parameters, type and description beside it.
  QList<TQueryCompletionWord> CompletionWords() const;

  QComboBox* GroupList() const { return FGroups; }
  TVTFilterFrame* FunctionTree() const { return FTree; }
  QStandardItemModel* FunctionModel() const { return FModel; }
  TChartsObjectInfoFrame* InfoFrame() const { return FInfo; }
  TTreeCellButtons* CellButtons() const { return FButtons; }
  QAction* UnstarAllAction() const { return FUnstarAll; }

signals:
  // The full name to insert, with its placeholders (character offset and length) in order.
  void InsertFunction(const QString& fullName, const QList<std::pair<qsizetype, qsizetype>>& placeholders);
  // The core library answered a star click or an "Unstar All".
  void StarAnswered(bool taken);
  void UnstarAllAnswered(bool taken);

private:
  using TFunction = TCMChartsDataSourceCustomCalculatedFieldFunction;
  TFunction* FunctionOf(const QModelIndex& row) const;
  void SelectionChanged();
  void StarTaken(TFunction* function);

  std::shared_ptr<TCustomFieldCalls> FCalls;
  const uint32_t FOwnerFormID;
  TDeverirHandle FWorkspace = 0;
  QComboBox* FGroups = nullptr;
  TVTFilterFrame* FTree = nullptr;
  QStandardItemModel* FModel = nullptr;
  TTreeCellButtons* FButtons = nullptr;
  TChartsObjectInfoFrame* FInfo = nullptr;
  QAction* FUnstarAll = nullptr;
  // "All" owns the functions; the other groups point into it.
  std::vector<std::unique_ptr<TFunction>> FAll;
  QMap<QString, QList<TFunction*>> FGroupLists;
};

// The find bar's handlers that search on the main thread:
// - TSearchBar2HandlerForMemoAndGrid: a text editor, a data grid or both; with a grid it finds
//   cell values (Find Data, with recent searches) or column names (Find Field);
// - TSearchBar2HandlerForMemoAndTreeView: the keys and values of a tree, with a replace-all that
//   waits for Apply or Cancel, and the found text shown in a side editor;
// - TSearchBar2HandlerForEEMemo: a script editor alone, without replacing.
// Their targets (SearchTargets.h) are set by the host after creation and are not owned.
//
// Main thread only.
#pragma once

#include "widgets/SearchBar2.h"
#include "widgets/SearchTargets.h"

#include <functional>

class TSearchBar2HandlerForMemoAndGrid : public TSearchBar2Handler {
public:
  explicit TSearchBar2HandlerForMemoAndGrid(TSearchBar2Frame* SearchBar2Frame);

  TSearchMemo* EEMemo = nullptr;
  TSearchGrid* NGrid() const { return FNGrid; }
  void SetNGrid(TSearchGrid* Value);
  QString IgnoreValueForGrid() const { return FIgnoreValueForGrid; }
  void SetIgnoreValueForGrid(const QString& Value);
  // Called after a column was picked from the field list.
  std::function<void()> ProcedureAfterSearch;
  // Whether data mode (cell values) rather than field mode (column names) is chosen.
  bool FindDataChecked() const { return FFindDataChecked; }

  void DoSearch(bool IsSearchNext) override;
  void InitControls() override;
  void UpdateResultState(bool Found) override;
  void UpdateFindList() override;
  void ApplyHighlightAll() override;
  bool SupportSearchHistory() const override { return FFindDataChecked; }
  void HandleCbFindSelect() override;
  void HandleCbFindSelectItem() override;
  void HandleMiFindDataClick() override;
  void HandleMiFindColumnClick() override;
  void BecomeActiveSearchBarHandler() override;
  void ShowFind() override;
  void CloseFind(bool CloseForm) override;
  void Replace(bool ReplaceAll) override;

protected:
  void HighlightGrid(THighlightFindMode mode, bool highlightAll);

private:
  void SetupMenu();
  void ChooseMode(bool findData);
  bool SearchGridData(bool IsSearchNext, const QString& IgnoreValue);
  bool SearchGridColumns();
  bool HasDataTarget() const;

  TSearchGrid* FNGrid = nullptr;
  bool FFindDataChecked = true;
  bool FFindColumnChecked = false;
  QString FIgnoreValueForGrid;
};

class TSearchBar2HandlerForMemoAndTreeView : public TSearchBar2Handler {
public:
  explicit TSearchBar2HandlerForMemoAndTreeView(TSearchBar2Frame* SearchBar2Frame);

  TSearchMemo* EEMemo = nullptr;
  TSearchTree* TreeViewFrame = nullptr;

  void DoSearch(bool IsSearchNext) override;
  void InitControls() override;
  void ApplyHighlightAll() override;
  void HandleCbFindSelect() override { DoSearch(true); }
  void HandleMiFindDataClick() override;
  void HandleMiFindColumnClick() override;
  void SearchNext() override;
  void SearchPrevious() override;
  void BecomeActiveSearchBarHandler() override;
  void ShowFind() override;
  void CloseFind(bool CloseForm) override;
  void ReflectFindResult() override;
  void Replace(bool ReplaceAll) override;
  void Apply(bool Close) override;
  void Cancel(bool ResetData) override;

private:
  void SetupMenu();
  // Keys are searched when Find Field is checked or Find Value is not, values the other way round:
  // with neither checked both are.
  bool FindKeys() const;
  bool FindValues() const;

  QString FPreviousTreeSearch;
  bool FPreviousMatchCase = false;
  bool FFindDataChecked = true;
  bool FFindColumnChecked = true;
};

class TSearchBar2HandlerForEEMemo : public TSearchBar2Handler {
public:
  explicit TSearchBar2HandlerForEEMemo(TSearchBar2Frame* SearchBar2Frame);

  TSearchMemo* EEMemo = nullptr;

  void DoSearch(bool IsSearchNext) override;
  void InitControls() override;
  void HandleCbFindSelect() override { DoSearch(true); }
  void BecomeActiveSearchBarHandler() override;
  void ShowFind() override;
  void CloseFind(bool CloseForm) override;

private:
  void SetupMenu();
};

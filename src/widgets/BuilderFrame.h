// What the filter and sort builder frames share: the bottom bar with the move buttons and the
// Apply button with its "Criteria Edited" mark, the pending-changes state that Apply clears, and
// disabling that nests.
//
// Main thread only.
#pragma once

#include <QFrame>

class QToolButton;
class TNestedList;

class TBuilderFrame : public QFrame {
  Q_OBJECT
public:
  explicit TBuilderFrame(QWidget* parent = nullptr);

  // No bottom bar: the host shows the move buttons elsewhere.
  bool OnlyUpDown = false;
  // The host applies: the Apply area shows.
  bool HasApply() const { return FHasApply; }
  void SetHasApply(bool value);
  bool AlwaysApply() const { return FAlwaysApply; }
  void SetAlwaysApply(bool value);
  bool PendingChanges() const { return FPendingChanges; }
  void SetPendingChanges(bool value);
  // Saves and tells the host (Applied); nothing without pending changes unless AlwaysApply.
  void Apply(bool needChainApply);
  // Nests: disabling twice needs enabling twice.
  void SetFrameEnabled(bool enabled);

  QWidget* PanelBottom() const { return FPanelBottom; }
  QWidget* PanelApply() const { return FPanelApply; }
  QToolButton* ApplyButton() const { return btApply; }
  QWidget* CriteriaEditedMark() const { return laCriteriaEdited; }

signals:
  void Applied(bool needChainApply);

protected:
  // Writes the rows into the core library's list before Applied.
  virtual void SaveForApply() = 0;
  virtual void MoveUp() = 0;
  virtual void MoveDown() = 0;
  // The charts designers' look: the coloured Apply button.
  virtual bool ColouredApply() const = 0;
  void UpdateApplyButton();
  // The bottom bar, for the subclass's layout; its move buttons are enabled while the list's
  // selection can move.
  QWidget* MakeBottomBar(TNestedList* list);
  // The move buttons are enabled while the list's selection can move that way.
  void FollowMovable(TNestedList* list, QToolButton* moveUp, QToolButton* moveDown);

private:
  QWidget* FPanelBottom = nullptr;
  QWidget* FPanelApply = nullptr;
  QToolButton* btApply = nullptr;
  QWidget* laCriteriaEdited = nullptr;
  bool FHasApply = false;
  bool FAlwaysApply = false;
  bool FPendingChanges = false;
  int FDisableCount = 0;
};

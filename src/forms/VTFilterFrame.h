// The filter bar of the program's tree views: a frame holding the tree (VTree) and a bar with
// a search box. Typing hides the nodes the host's queries reject; a toggle image switches a
// host-defined second filter; hosts may add always-on filters through the custom query. The
// frame never decides a match itself: it walks the tree, asks the host, and sets each node's
// visibility (a hidden row) and expansion, keeping the expansion from before filtering to give
// it back when the filters are cleared.
//
// Main thread only. Nodes are the tree model's indexes; the frame works on whatever model the
// host sets on VTree, the program's tree view (its messages over an empty tree included).
#pragma once

#include "theme/DeverirTreeView.h"

#include <QFrame>
#include <QHash>
#include <QModelIndex>
#include <QSet>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeView;
class TPanel;

enum TVTFilterVisibleState { tvfNotVisible = 0, tvfVisible = 1, tvfVisibleIfParentVisible = 2 };
enum TVTFilterVisibleForResetNodeState { tvfrNotVisible = 0, tvfrVisible = 1, tvfrFullyVisible = 2 };

class TVTFilterFrame;
using TVTTextFilterQueryVisible =
  std::function<TVTFilterVisibleState(TVTFilterFrame* Sender, const QModelIndex& Node, const QString& FilterTextUpper)>;
using TVTCustomFilterQueryVisible = std::function<TVTFilterVisibleState(TVTFilterFrame* Sender, const QModelIndex& Node,
                                                                        bool ChildResult, bool& Expanded)>;
using TVTToggleFilterQueryVisible =
  std::function<TVTFilterVisibleState(TVTFilterFrame* Sender, const QModelIndex& Node)>;
using TVTFilterQueryVisibleForResetNode =
  std::function<TVTFilterVisibleForResetNodeState(TVTFilterFrame* Sender, const QModelIndex& Node)>;
using TVTToggleFilterChange = std::function<void(bool Active)>;

class TVTFilterFrame : public QFrame {
  Q_OBJECT
public:
  explicit TVTFilterFrame(QWidget* owner = nullptr);

  // A dialog's keys that belong to its filter: Ctrl+F goes to the search box, and Escape there
  // (which clears it) does not also close the dialog. True when the key is taken.
  bool TakesDialogKey(const QKeyEvent* event) const;

  TDeverirTreeView* VTree;
  TPanel* plFilterControl;
  TPanel* plLeft;
  QLabel* ImToggleFilter;
  QLineEdit* beTextFilter;
  QAction* ClearAction;

  bool UseTextFilter = true;
  bool UseToggleFilter = false;
  bool UseCustomFilter = false;
  bool UseDefaultFilter = false;
  bool AlwaysFilterAllNodes = false;
  bool ScrollToSelectedNodeAfterFilter = true;
  bool AutoExpandForFilter = true;
  void SetAlwaysShowTextFilter(bool value);
  void SetShowTextFilterOnTop(bool value);
  void SetUseToggleFilter(bool value);

  TVTTextFilterQueryVisible OnTextFilterQueryVisible;
  TVTCustomFilterQueryVisible OnCustomFilterQueryVisible;
  TVTToggleFilterQueryVisible OnToggleFilterQueryVisible;
  TVTFilterQueryVisibleForResetNode OnResetNodeVisible;
  TVTToggleFilterChange OnToggleFilterChange;
  std::function<void(TVTFilterFrame* Sender)> OnFilterCompleted;

  bool TextFilterActive() const { return FTextFilterActive; }
  bool ToggleFilterActive() const { return FToggleFilterActive; }
  bool IsFiltering() const { return FIsFiltering; }
  // The tree shows no hints while filtering.
  bool Filtering() const { return FFiltering; }
  bool FilterBarShown() const;
  // A child of the node was hidden by the last filter.
  bool HasInvisibleChildren(const QModelIndex& node) const;
  QString HighlightedText() const { return FHighlightedText; }

  // Re-applies every filter; the search box's change handler, also called by hosts after they
  // refill the tree.
  void beTextFilterChange();
  void ShowTextFilter();
  // The clear action (clear button, Esc).
  void beTextFilterRightButtonClick();
  void SetToggleFilterActive(bool Activate, bool HideToggleFilterIfOff);
  void SetToggleFilterHint(const QString& hint);
  void ApplyDefaultFilter();
  void ApplyCustomFilter();
  void ScrollToSelectedNode();
  void ApplyHighlightedText(const QString& text);
  void ImToggleFilterClick();

  // Host buttons on the bar, by id; a known id is not added twice.
  void AddCustomButton(const QString& id, const QString& hint, std::function<void()> onClick);
  void ModifyCustomButton(const QString& id, const QString& hint);
  QRect ObtainCustomButtonRect(const QString& id) const;
  // The host button of that id, to give it a picture or a checked state; nil when there is none.
  QToolButton* CustomButton(const QString& id) const { return FCustomButtonDictionary.value(id); }

  static QString UpperAscii(const QString& text);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The toggle's picture: whether the host's second filter is on.
  void UpdateToggleImage();
  bool IsNodeVisible(const QModelIndex& node) const;
  void SetNodeVisible(const QModelIndex& node, bool visible);
  void SaveExpandedNodes();
  bool FilterNodes(const QModelIndex& parent, const QString& filterTextUpper, bool onlyVisible);
  void ResetNodes();
  void SetFullyVisible(const QModelIndex& node);
  QModelIndex SelectedNode() const;
  void ShowBar(bool shown);
  void LayoutFilterPanel();
  void UpdateClearButton();
  void AfterFilter(const QString& highlight);
  void TreeKeyPress(QKeyEvent* event, bool& handled);
  void SearchKeyDown(QKeyEvent* event, bool& handled);

  bool FAlwaysShowTextFilter = false;
  bool FShowTextFilterOnTop = false;
  bool FTextFilterActive = false;
  bool FToggleFilterActive = false;
  bool FIsFiltering = false;
  bool FFiltering = false;
  QString FOldFilterText;
  bool FOldUseCustomFilter = false;
  QString FHighlightedText;
  QSet<QPersistentModelIndex> FFilterTreeExpandedNodes;
  QSet<QPersistentModelIndex> FHasInvisibleChildren;
  TPanel* FCustomButtonPanel;
  QHash<QString, QToolButton*> FCustomButtonDictionary;
};

// The drop-down that replaces a combo box's own list when its UseCustomPopup is on: the items as
// a filterable tree in a borderless, stay-on-top window that never takes the focus, below (or
// above) the combo box, and a satellite panel laid over the combo box that holds the tree's
// search box, so that the user keeps typing where the combo box was.
//
// The tree is plain (one row per item) or, with CustomPopupForObject, the items' clouds, projects
// (below their cloud, or at the top) and connections (below their project). Only rows without an
// object or whose object is of the combo box's CustomPopupTargetClass can be picked; the other
// object rows are headings. A pick sets the combo box's item and raises its events; every other
// way of closing (Escape, F4, Alt+Up, Enter without a selection, a click outside the popup and
// the satellite, the focus leaving the search box, the satellite's drop-down button) hands the
// search box's text back to the combo box uncommitted.
//
// The popup is a tool-tip window: it never takes the activation. Clicks outside are seen by an
// application event filter that exists only while the popup is open. Main thread only.
#pragma once

#include "model/CMBase.h"
#include "theme/ThemedControls.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QLineEdit;
class QStandardItemModel;
class QTreeView;
class TDeverirComboBox;
class TDeverirComboBoxPopup;
class TVTFilterFrame;

// Where the popup goes for a combo box at comboGlobal (screen coordinates) in the work area:
// below it with the search bar on top; else above it with the search bar at the bottom; else at
// the work area's bottom less gap with the satellite (the combo box's size) right above it.
struct TComboPopupPlacement {
  QPoint PopupTopLeft;
  bool SearchBarOnTop = true;
  QPoint SatelliteTopLeft; // screen coordinates
};
TComboPopupPlacement PlaceComboPopup(const QRect& comboGlobal, int popupHeight, const QRect& workArea, int gap);
// The popup's rows: 16, one less at a time while they do not fit the work area's height less the
// satellite and gap, never below 8.
int ComboPopupRowCount(int workAreaHeight, int satelliteHeight, int rowHeight, int gap);
// A hidden connection's label colour channel moved halfway to white (light) or to black (dark),
// halves rounded to the even value.
int HiddenLabelChannel(int channel, bool dark);

class TSatellitePanel : public TPanel {
  Q_OBJECT
public:
  TSatellitePanel(QWidget* parent, TDeverirComboBoxPopup* popup);
  TDeverirComboBoxPopup* Popup() const { return FPopup; }

private:
  TDeverirComboBoxPopup* FPopup;
};

class TDeverirComboBoxPopup : public QFrame {
  Q_OBJECT
public:
  // Node data of the tree.
  enum TNodeRole {
    ItemIndexRole = Qt::UserRole + 1, // the combo box item the node stands for
    CMObjectRole,                     // the item's wrapper (a cloud, project or connection), as quintptr
    ItemObjectRole,                   // the item's object in the plain tree
  };

  explicit TDeverirComboBoxPopup(TDeverirComboBox* hostCombo);
  ~TDeverirComboBoxPopup() override;

  TDeverirComboBox* HostCombo() const { return FHostCombo; }
  TSatellitePanel* Satellite() const { return FSatellite; }
  TVTFilterFrame* FilterFrame() const { return FVTFrame; }
  QLineEdit* SearchBox() const;
  QTreeView* Tree() const;
  QStandardItemModel* TreeModel() const { return FModel; }
  bool SearchBarOnTop() const { return FSearchBarOnTop; }
  bool IsFilteringStar() const { return FIsFilteringStar; }
  bool UseHighlightedText() const { return FUseHighlightedText; }

  void BuildTree();
  void AdjustPopupSize();
  void AdjustPopupPosition();
  void ShowPopup();
  void IgnoreTextFilter();
  void EnsureSelection();
  // The node of the combo box item becomes the selection, expanded and scrolled to the top.
  void SetSelectedNode(int itemIndex);
  // No selection and no current node.
  void ClearSelection();
  // The selected node when there is one; it may be hidden by a filter.
  QModelIndex SelectedNode() const;
  // The node is neither hidden nor inside a collapsed node.
  bool IsNodeShown(const QModelIndex& node) const;
  bool IsSelectable(const QModelIndex& node) const;
  // From node on, the first selectable shown node upwards or downwards; invalid when none.
  QModelIndex GetNextValidNode(QModelIndex node, bool reverse) const;
  void ApplySelection(const QModelIndex& node = QModelIndex());
  void Dismiss();
  void HandleReturn();
  void FilterUpdated();
  void ToggleFilterStar();
  TCMBase* NodeCMObject(const QModelIndex& node) const;
  // The width a node's row needs, with the tree's font.
  int NodeWidthNeed(const QModelIndex& node) const;
  // The search box's change handler stays detached while the combo box hands its text over.
  void SetChangeDetached(bool detached) { FChangeDetached = detached; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  friend class TSatellitePanel;
  void BuildControls();
  void SearchTextChanged();
  bool SearchKeyPress(int key, Qt::KeyboardModifiers modifiers);
  void MoveSelection(int key);
  void SelectNode(const QModelIndex& node);
  QModelIndex FirstShownNode() const;
  bool WithinShowGrace() const;
  void TreeMouseEvent(QEvent* event);
  bool IsOutside(QObject* receiver) const;
  void InstallOutsideClickFilter();
  void RemoveOutsideClickFilter();
  QRect WorkArea() const;
  QRect ComboRectInSatelliteParent() const;
  bool CustomVisible(const QModelIndex& node, bool childResult, bool& expanded) const;

  TDeverirComboBox* FHostCombo;
  QElapsedTimer FPopupShowTick;
  bool FIsExpanderClick = false;
  bool FIsFilteringStar = false;
  bool FIsFilteringHidden = true;
  bool FIgnoreTextFilter = false;
  bool FUseHighlightedText = true;
  bool FSearchBarOnTop = true;
  bool FChangeDetached = false;
  bool FOutsideFilterInstalled = false;
  TPanel* FVTFramePanel;
  TVTFilterFrame* FVTFrame;
  QPointer<TSatellitePanel> FSatellite;
  QWidget* FPaintBoxPanel = nullptr;
  QStandardItemModel* FModel;
};

// The panes of the pipeline designer's lower area. For a selected stage three panes lie side by
// side in a splitter: the input preview (A), the stage editor (B) and the output preview (C), each
// keeping a least width, scrolled sideways in a narrower place; in a place too narrow for them
// side by side but tall enough, they stack from top to bottom instead, and the ratios below then
// share out the height.
// Three pane buttons in the title bar hide and show them (the last one shown stays), a focus
// button on each pane maximises it and brings the others back, and the panes' widths are kept
// as ratios of the whole width, one pair or single ratio per arrangement, so that they follow a
// resize; the designer window stores the ratios. For the source the right button hides and shows
// the sample preview; for the output, the options or the guide the buttons are hidden.
//
// Main thread only.
#pragma once

#include <QObject>
#include <QSize>

#include <array>
#include <map>

class QAction;
class QSplitter;
class QToolButton;
class QWidget;

enum TExpandPanel { epStageLeft = 0, epStageBottom = 1, epStageRight = 2, epSourceRight = 3 };

// The nearest integer, halves to the even neighbour.
int RoundHalfEven(double value);

class TPipelineStagePanes : public QObject {
  Q_OBJECT
public:
  // stages holds A, B and C in that order; sourcePreview is the source's sample preview.
  TPipelineStagePanes(QSplitter* stages, QWidget* sourcePreview, QWidget* buttonParent);

  // The widget of the three pane buttons, for the title bar.
  QWidget* ButtonBar() const { return FButtonBar; }
  QToolButton* PaneButton(TExpandPanel pane) const;
  QToolButton* FocusButton(TExpandPanel pane) const;
  QAction* PaneAction(TExpandPanel pane) const;

  // The selection code of the designer changed (0 and above a stage, -1 the source, -2 the
  // output, -3 the options, others nothing).
  void UpdateForSelection(int selection);
  // A pane button was pressed.
  void TogglePane(TExpandPanel pane);
  // A pane's focus button was pressed.
  void FocusPane(TExpandPanel pane);
  bool PaneShown(TExpandPanel pane) const { return FExpandPanelStates[size_t(pane)]; }
  // Sets the panes' widths from the ratios of the arrangement shown.
  void ApplyRatios();

  // Ratios of the whole width: A and C with all three shown, A with A and B, C with B and C, C
  // with A and C.
  double PanelStageInputRatioABC = 1.0 / 3;
  double PanelStageOutputRatioABC = 1.0 / 3;
  double PanelStageInputRatioAB = 0.5;
  double PanelStageOutputRatioBC = 0.5;
  double PanelStageOutputRatioAC = 0.5;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SplitterMoved(int index);
  // Lays the panes side by side or stacked, as the splitter's size and the panes shown allow.
  void FollowShape();
  void ApplyExpandLayout();
  void UpdateButtons();
  // The other two stage panes, in the order the focus buttons visit them.
  static std::array<TExpandPanel, 2> Others(TExpandPanel pane);
  // Along the splitter: widths side by side, heights stacked.
  int Width(TExpandPanel pane) const;
  int WholeWidth() const;
  // The place the panes are laid out in: the view of the area that scrolls them sideways.
  QSize Room() const;

  QSplitter* FStages;
  QWidget* FSourcePreview;
  QWidget* FButtonBar = nullptr;
  std::array<QToolButton*, 3> FPaneButtons{};
  std::array<QToolButton*, 3> FFocusButtons{};
  std::array<QAction*, 3> FPaneActions{};
  std::array<bool, 4> FExpandPanelStates{true, true, true, true};
  std::array<bool, 4> FExpandPanelPreviousStates{true, true, true, true};
  std::map<TExpandPanel, int> FExpandPanelSize;
  int FSelection = -100;
  bool FApplying = false;
};

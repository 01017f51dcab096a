// The one-line strip that heads the data source, chart and dashboard designer tabs: toggles that
// open the designer's side panels, the dashboard's add tools, the pending-changes group (Apply,
// Discard and an icon whose hint carries the pending message), the refresh button, the
// Live/Archive switch, a warning, and the Present and focus-mode buttons at the right end. It
// never calls the core library: it raises events to its host and shows what the host tells it. A
// tool is shown only while its event is assigned. On a strip narrower than its line the tools
// leave the line from its right end and an overflow button after them offers them in its menu, so
// that the strip never asks for more width than its other groups and that button need. Before a
// tool leaves, Apply and Discard show their pictures alone (their captions as tool tips); a tool
// that is down, its bar open, leaves the line last.
//
// Main thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>

class QHBoxLayout;
class QLabel;
class QRadioButton;
class QToolButton;
class QPushButton;
class TToolStripOverflow;

enum TChartsInfoToolBarState : uint16_t {
  tbsAppliedFilter,
  tbsEditedFilter,
  tbsInvalidFilter,
  tbsAppliedDataFilter,
  tbsEditedDataFilter,
  tbsInvalidDataFilter,
  tbsAppliedDisplayFilter,
  tbsEditedDisplayFilter,
  tbsInvalidDisplayFilter,
  tbsAppliedSort,
  tbsEditedSort,
  tbsInvalidSort,
  tbsAppliedProjection,
  tbsEditedProjection,
  tbsInvalidProjection,
};
// Bit n stands for the state of value n.
using TChartsInfoToolBarStates = uint16_t;
constexpr TChartsInfoToolBarStates ToolBarState(TChartsInfoToolBarState state)
{
  return TChartsInfoToolBarStates(1u << state);
}
// The state a criteria bar shows: invalid wins over edited (its changes wait for Apply), edited
// over applied (it shapes what is shown); an empty or unapplied bar shows nothing.
constexpr TChartsInfoToolBarStates CriteriaBarState(bool valid, bool pending, bool effective, bool hasToApply,
                                                    TChartsInfoToolBarState invalid, TChartsInfoToolBarState edited,
                                                    TChartsInfoToolBarState applied)
{
  if (!valid)
    return ToolBarState(invalid);
  if (hasToApply && pending)
    return ToolBarState(edited);
  return effective ? ToolBarState(applied) : 0;
}

class TChartsInfoStatusPanel : public QWidget {
  Q_OBJECT
public:
  using TNotifyEvent = std::function<void(QObject* sender)>;

  explicit TChartsInfoStatusPanel(QWidget* owner = nullptr);

  // Creates every child control; no event is assigned after it.
  void SetupControls();
  void UpdateImage();
  // Shows the tools whose events are assigned and places the groups.
  void UpdateUIControlsLayout();
  void UpdatePendingApplyStatus(const QString& PendingMessage, bool HasPendingChangesToApply,
                                bool HasPendingChangesToDiscard);
  void UpdateToolBarStates(TChartsInfoToolBarStates ToolBarStates);
  // Checks Live or Archive without calling the host back.
  void UpdateLiveArchiveStatus(bool IsLive);
  void UpdateFocusModeButtonState(bool AIsFocus);
  void ApplyTheme(bool dark);
  void getModePanelSize(int& height, int& width) const;

  bool ShowStatus() const;
  void SetShowStatus(bool show);
  bool ShowWarning() const;
  void SetShowWarning(bool show);

  void EnableFilter(bool enable);
  void EnableDataFilter(bool enable);
  void EnableDisplayFilter(bool enable);
  void EnableSort(bool enable);
  void EnableProjection(bool enable);
  void EnableNewCustomField(bool enable);
  void ShowFilter(bool show);
  void ShowDataFilter(bool show);
  void ShowDisplayFilter(bool show);
  void ShowSort(bool show);
  void ShowProjection(bool show);
  void ShowObjectList(bool show);
  void ToggleFilter();
  void ToggleDataFilter();
  void ToggleDisplayFilter();
  void ToggleSort();
  void ToggleProjection();
  void ToggleObjectList();
  void ToggleAddChart();

  QPushButton* ApplyButton() const { return FApplyButton; }
  QPushButton* DiscardButton() const { return FDiscardButton; }
  QToolButton* ToggleFilterButton() const { return FToggleFilterButton; }
  QToolButton* ToggleDataFilterButton() const { return FToggleDataFilterButton; }
  QToolButton* ToggleDisplayFilterButton() const { return FToggleDisplayFilterButton; }
  QToolButton* ToggleSortButton() const { return FToggleSortButton; }
  QToolButton* ToggleProjectionButton() const { return FToggleProjectionButton; }
  QToolButton* DropDownNewCustomFieldButton() const { return FDropDownNewCustomFieldButton; }
  QToolButton* ToggleObjectListButton() const { return FToggleObjectListButton; }
  QToolButton* ToggleAddChartButton() const { return FToggleAddChartButton; }
  QToolButton* ToggleAddLabelButton() const { return FToggleAddLabelButton; }
  QToolButton* ToggleAddImageButton() const { return FToggleAddImageButton; }
  QToolButton* ToggleAddShapeButton() const { return FToggleAddShapeButton; }
  QToolButton* ToggleAddTileLayerButton() const { return FToggleAddTileLayerButton; }
  QToolButton* RefreshButton() const { return FRefreshButton; }
  QToolButton* PresentButton() const { return FPresentButton; }
  QToolButton* FocusModeButton() const { return FFocusModeButton; }
  QRadioButton* LiveButton() const { return FLiveButton; }
  QRadioButton* ArchiveButton() const { return FArchiveButton; }
  QLabel* PendingImage() const { return FPendingImage; }
  QWidget* ToolBarPanel() const { return FToolBarPanel; }
  QWidget* ToolBarInternalSeparatorPanel() const { return FToolBarInternalSeparatorPanel; }
  QWidget* SeparatorPanel() const { return FSeparatorPanel; }
  QWidget* PendingPanel() const { return FPendingPanel; }
  QWidget* RefreshPanel() const { return FRefreshPanel; }
  QWidget* StatusPanel() const { return FStatusPanel; }
  QWidget* WarningPanel() const { return FWarningPanel; }
  QWidget* ButtonSeparator() const { return FButtonSeparator; }
  QToolButton* OverflowButton() const;
  // Whether Apply and Discard show their pictures alone, their captions as tool tips, to leave
  // the line's room to the tools.
  bool PendingButtonsCompact() const;
  // The tools the overflow menu offers instead of the line, in the line's order.
  QList<QToolButton*> OverflowedTools() const;
  // The resource name of the image a button shows now.
  static QString ImageNameOf(const QWidget* control);

  TNotifyEvent OnApply, OnDiscard, OnRefresh, OnPresent, OnFocusMode, OnSetLive, OnSetArchive;
  TNotifyEvent OnToggleFilter, OnToggleDataFilter, OnToggleDisplayFilter, OnToggleSort, OnToggleProjection;
  TNotifyEvent OnDropDownNewCustomField, OnToggleObjectList;
  TNotifyEvent OnToggleAddChart, OnToggleAddLabel, OnToggleAddImage, OnToggleAddShape, OnToggleAddTileLayer;

  // As narrow as the line is with every tool in the overflow menu.
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QToolButton* NewTool(QWidget* parent, const QString& caption, const QString& hint, int group, bool checkable);
  QWidget* NewPanel(QWidget* parent);
  void ButtonClick(QToolButton* button);
  void LiveArchiveClick(QRadioButton* button);
  const TNotifyEvent* EventOf(const QToolButton* button) const;
  void SetImage(QWidget* control, const QString& name);
  void ToggleTool(QToolButton* button);
  void ShowTool(QToolButton* button, bool show);
  void EnableTool(QToolButton* button, bool enable);
  // The tools whose events are assigned, in the line's order.
  QList<QToolButton*> AssignedTools() const;
  void SetPendingButtonsCompact(bool compact);
  // Moves the tools that do not fit into the overflow menu, from the line's right end.
  void FitTools();

  bool FSetUp = false;
  QHBoxLayout* FLayout = nullptr;
  QWidget* FLeftPaddingPanel = nullptr;
  QWidget* FRightPaddingPanel = nullptr;
  QWidget* FToolBarPanel = nullptr;
  QWidget* FToolBarInternalSeparatorPanel = nullptr;
  QWidget* FSeparatorPanel = nullptr;
  QWidget* FPendingPanel = nullptr;
  QWidget* FImagePanel = nullptr;
  QWidget* FMessagePanel = nullptr;
  QWidget* FButtonSeparator = nullptr;
  QWidget* FRefreshPanel = nullptr;
  QWidget* FStatusPanel = nullptr;
  QWidget* FWarningPanel = nullptr;
  QWidget* FPresentPanel = nullptr;
  QWidget* FFocusModePanel = nullptr;
  QLabel* FPendingImage = nullptr;
  QLabel* FWarningImage = nullptr;
  QLabel* FWarningLabel = nullptr;
  QPushButton* FApplyButton = nullptr;
  QPushButton* FDiscardButton = nullptr;
  QRadioButton* FLiveButton = nullptr;
  QRadioButton* FArchiveButton = nullptr;
  QToolButton* FToggleFilterButton = nullptr;
  QToolButton* FToggleDataFilterButton = nullptr;
  QToolButton* FToggleDisplayFilterButton = nullptr;
  QToolButton* FToggleSortButton = nullptr;
  QToolButton* FToggleProjectionButton = nullptr;
  QToolButton* FDropDownNewCustomFieldButton = nullptr;
  QToolButton* FToggleObjectListButton = nullptr;
  QToolButton* FToggleAddChartButton = nullptr;
  QToolButton* FToggleAddLabelButton = nullptr;
  QToolButton* FToggleAddImageButton = nullptr;
  QToolButton* FToggleAddShapeButton = nullptr;
  QToolButton* FToggleAddTileLayerButton = nullptr;
  QToolButton* FRefreshButton = nullptr;
  QToolButton* FPresentButton = nullptr;
  QToolButton* FFocusModeButton = nullptr;
  TToolStripOverflow* FToolsOverflow = nullptr;
  TChartsInfoToolBarStates FToolBarStates = 0;
  bool FPending = false;
};

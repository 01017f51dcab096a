// The tool and status strip of a designer tab: a status text and a warning, the pending-changes
// message with Apply and Discard, the refresh button, the toggles of the data filter, display
// filter and sort bars, and the present and focus-mode buttons. It holds no state of the object:
// the tab tells it what to show and listens to its events.
//
// Main thread only.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

class TChartsInfoStatusPanel : public QWidget {
  Q_OBJECT
public:
  using TEvent = std::function<void()>;

  explicit TChartsInfoStatusPanel(QWidget* parent);

  void SetupControls();
  void ApplyTheme(bool dark);
  void ShowStatus(bool show);
  void ShowWarning(bool show);
  void SetStatusText(const QString& text);
  // The message with the Apply and Discard buttons; an empty message hides it.
  void UpdatePendingApplyStatus(const QString& message, bool hasToApply, bool hasToDiscard);
  void UpdateFocusModeButtonState(bool isFocus);
  // Toggle the bar's button only when its event is set and its state differs from show.
  void ShowDataFilter(bool show);
  void ShowDisplayFilter(bool show);
  void ShowSort(bool show);
  void EnableSort(bool enable);

  QWidget* FRefreshPanel = nullptr;
  QToolButton* FRefreshButton = nullptr;
  QToolButton* FApplyButton = nullptr;
  QToolButton* FDiscardButton = nullptr;
  QToolButton* ToggleDataFilterButton = nullptr;
  QToolButton* ToggleDisplayFilterButton = nullptr;
  QToolButton* ToggleSortButton = nullptr;
  QToolButton* FPresentButton = nullptr;
  QToolButton* FFocusModeButton = nullptr;

  TEvent OnApply;
  TEvent OnDiscard;
  TEvent OnRefresh;
  TEvent OnToggleDataFilter;
  TEvent OnToggleDisplayFilter;
  TEvent OnToggleSort;
  TEvent OnPresent;
  TEvent OnFocusMode;

private:
  QToolButton* NewButton(const QString& name, bool checkable, TEvent* event);
  void ShowToggle(QToolButton* button, const TEvent& event, bool show);

  QLabel* FStatusLabel = nullptr;
  QLabel* FWarningLabel = nullptr;
  QLabel* FPendingLabel = nullptr;
};

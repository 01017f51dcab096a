// The popup under a dashboard's refresh button in which the user enters a custom auto-refresh
// interval: a number and a unit. OK asks the core library to set the dashboard's timer; only when
// it accepts does the popup report the new interval and close (the core library reports a refusal
// itself, and the popup stays for a correction).
//
// Main thread only.
#pragma once

#include "engine/CMChartsTypes.h"

#include "DeverirAbi.h"

#include <QFrame>
#include <QList>

#include <functional>
#include <utility>

class QPushButton;
class TComboBox;
class TSpinEdit;

class TCustomIntervalRefreshPopupEditForm : public QFrame {
  Q_OBJECT
public:
  using TCustomIntervalEditEvent = std::function<void(int64_t value, TCMChartsIntervalRefreshTimeUnit unit)>;
  // A unit's caption and value.
  using TUnitItem = std::pair<QString, TCMChartsIntervalRefreshTimeUnit>;

  explicit TCustomIntervalRefreshPopupEditForm(QWidget* owner = nullptr);

  // Shows the value and selects the unit among units (none when it is not listed).
  void PrepareShow(TDeverirHandle workspaceDesignFormHandle, TDeverirHandle chartsObjectHandle, int64_t value,
                   TCMChartsIntervalRefreshTimeUnit unit, const QList<TUnitItem>& units);
  TCustomIntervalEditEvent CustomIntervalEditEvent;
  // Shows the popup with its top-left corner at the point on screen.
  void Popup(QPoint globalTopLeft);

  TSpinEdit* seCustomIntervalValue = nullptr;
  TComboBox* cbCustomIntervalUnit = nullptr;
  QPushButton* btOK = nullptr;
  QWidget* PanelBottom = nullptr;

  void btOKClick();

protected:
  // A popup is no dialog, so its default button needs Enter passed on.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void UpdateLayout();

  TDeverirHandle FWorkspaceDesignFormHandle = 0;
  TDeverirHandle FChartsObjectHandle = 0;
  int64_t FCustomIntervalValue = 0;
  TCMChartsIntervalRefreshTimeUnit FCustomIntervalUnitType = ChartsIntervalRefreshTimeUnitHour;
};

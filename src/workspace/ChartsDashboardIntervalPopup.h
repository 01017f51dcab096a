// The pop-up in which the user enters a custom auto-refresh interval of a dashboard: a value and
// a unit (hour, minute, second) and OK. OK asks the core library to set the dashboard's interval
// timer; when it accepts, the edit event is called and the pop-up closes; when it refuses, the
// pop-up stays open with the value selected (the core library reports the reason itself).
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"
#include "model/CMChartsTypes.h"

#include <QFrame>
#include <QList>
#include <QPair>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

using TCustomIntervalEditEvent =
  std::function<void(int64_t CustomIntervalValue, TCMChartsIntervalRefreshTimeUnit CustomIntervalUnitType)>;
using TCustomIntervalUnitList = QList<QPair<QString, TCMChartsIntervalRefreshTimeUnit>>;

class TCustomIntervalRefreshPopupEditForm : public QFrame {
  Q_OBJECT
public:
  explicit TCustomIntervalRefreshPopupEditForm(QWidget* owner = nullptr);

  void PrepareShow(TDeverirHandle WorkspaceDesignFormHandle, TDeverirHandle ChartsObjectHandle,
                   int64_t CustomIntervalValue, TCMChartsIntervalRefreshTimeUnit CustomIntervalUnitType,
                   const TCustomIntervalUnitList& CustomIntervalUnitList);
  // The units in the order the pop-up offers them.
  static TCustomIntervalUnitList DefaultUnitList();
  void btOKClick();

  TCustomIntervalEditEvent CustomIntervalEditEvent;
  QLineEdit* seCustomIntervalValue = nullptr;
  QComboBox* cbCustomIntervalUnit = nullptr;
  QPushButton* btOK = nullptr;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  TDeverirHandle FWorkspaceDesignFormHandle = 0;
  TDeverirHandle FChartsObjectHandle = 0;
  int64_t FCustomIntervalValue = 0;
  TCMChartsIntervalRefreshTimeUnit FCustomIntervalUnitType = ChartsIntervalRefreshTimeUnitHour;
};

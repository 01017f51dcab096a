// The Switch Theme dialog: the user chooses the theme of a workspace's charts and dashboards,
// light or dark, each shown as a preview. It switches the charts only, never the theme of the
// program's windows, and only records the choice: SwitchChartTheme reads the workspace's chart
// theme from the dashboard library, shows the dialog and writes the choice back after OK.
#pragma once

#include "forms/BaseForm.h"

#include "DeverirAbi.h"
#include "dv.h"

class QFrame;
class QPushButton;
class QRadioButton;
class TImage;

class TChartsUpdateThemeForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TChartsUpdateThemeForm(QWidget* owner = nullptr);

  // Draws the two previews.
  void PrepareShow();
  // Shows a choice: dark, or light for any other style (the default theme included).
  void SetTheme(TDVChartThemeStyle style);
  // The style the checked radio stands for.
  TDVChartThemeStyle Theme() const;

  QFrame* plLightThemeContainer;
  QFrame* plDarkThemeContainer;
  TImage* imgLightTheme;
  TImage* imgDarkTheme;
  QRadioButton* rbLightTheme;
  QRadioButton* rbDarkTheme;
  QPushButton* btOK;
  QPushButton* btCancel;

protected:
  // A click on a preview or its frame chooses its theme.
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the dialog over owner for the dashboard library's workspace; on OK the workspace's charts
// take the chosen theme. False when the dialog was cancelled or there is no workspace.
bool SwitchChartTheme(TDeverirHandle dvWorkspace, QWidget* owner);

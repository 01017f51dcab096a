// The bars of the workspace window's bottom area: the reload bar (the workspace changed where it
// is kept), the compatibility bar (the workspace holds what this version can use only in part)
// and the settings bar (changes to the settings cannot be saved). The controller owns the bars
// and their panels, keeps the bar shown last on top, and
// reports the reload button with a signal: the window decides whether and how to reload.
//
// Main thread only.
#pragma once

#include <QObject>

class QWidget;
class TNotificationBar;

class TChartsWorkspaceBottomBars : public QObject {
  Q_OBJECT
public:
  // Lays both bars out, hidden, in container (which gets its layout here and owns them).
  explicit TChartsWorkspaceBottomBars(QWidget* container);

  TNotificationBar* ReloadBar() const { return FNotificationBarReload; }
  TNotificationBar* CompatibleBar() const { return FNotificationBarCompatible; }
  TNotificationBar* SettingsBar() const { return FNotificationBarSettings; }
  bool IsReloadBarShown() const;
  bool IsCompatibleBarShown() const;
  bool IsSettingsBarShown() const;
  void ShowReloadBar();
  void HideReloadBar();
  // The compatibility bar says message; it shows only for a workspace that this version can use
  // in part.
  void ShowCompatibleState(bool partiallyIncompatible, const QString& message);
  void ApplyTheme(bool dark);

signals:
  // The reload bar's button was pressed.
  void ReloadRequested();

private:
  // The newest bar stands on top of the others.
  void MoveToTop(QWidget* panel, const TNotificationBar* bar);
  // Once per settings file, in the first window that hears of it.
  void TellSettingsCannotBeSaved();

  QWidget* plNotificationBarReload;
  QWidget* plNotificationBarCompatibleForViewer;
  QWidget* plNotificationBarSettings;
  TNotificationBar* FNotificationBarReload = nullptr;
  TNotificationBar* FNotificationBarCompatible = nullptr;
  TNotificationBar* FNotificationBarSettings = nullptr;
};

// The bars of the workspace window's bottom area: the reload bar (the workspace changed where it
// is kept) and the compatibility bar (the workspace holds what this version can use only in
// part). The controller owns both bars and their panels, keeps the bar shown last on top, and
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
  bool IsReloadBarShown() const;
  bool IsCompatibleBarShown() const;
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

  QWidget* plNotificationBarReload;
  QWidget* plNotificationBarCompatibleForViewer;
  TNotificationBar* FNotificationBarReload = nullptr;
  TNotificationBar* FNotificationBarCompatible = nullptr;
};

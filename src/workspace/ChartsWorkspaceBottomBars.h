// The bars of the workspace window's bottom area: the reload bar (the workspace changed where it
// is kept), the file-gone bar (the workspace's file was deleted or moved away), the compatibility bar (the workspace holds what this version can use only in part)
// and the settings bar (changes to the settings cannot be saved). The controller owns the bars
// and their panels, keeps the bar shown last on top, and
// reports the reload button with a signal: the window decides whether and how to reload. Each
// bar is made when it is first shown or asked for: most windows never show one.
//
// Main thread only.
#pragma once

#include "WorkspaceFileChanges.h"

#include <QObject>

#include <optional>

class QWidget;
class TNotificationBar;

class TChartsWorkspaceBottomBars : public QObject {
  Q_OBJECT
public:
  // Lays the bars' panels out, hidden, in container (which gets its layout here and owns them).
  explicit TChartsWorkspaceBottomBars(QWidget* container);

  TNotificationBar* ReloadBar();
  TNotificationBar* FileGoneBar();
  TNotificationBar* CompatibleBar();
  TNotificationBar* SettingsBar();
  bool IsReloadBarShown() const;
  bool IsFileGoneBarShown() const;
  bool IsCompatibleBarShown() const;
  bool IsSettingsBarShown() const;
  void ShowReloadBar();
  void HideReloadBar();
  // What the workspace's file at path became: changed offers the reload, gone says so and names
  // the file, back as it was read takes both bars away.
  void ShowFileChange(TCMWorkspaceFileChange change, const QString& path);
  // The workspace the file bars spoke of is closed or read again.
  void HideFileBars();
  // The compatibility bar says message; it shows only for a workspace that this version can use
  // in part (a bar not made yet is left unmade until then).
  void ShowCompatibleState(bool partiallyIncompatible, const QString& message);
  void ApplyTheme(bool dark);

signals:
  // The reload bar's button was pressed.
  void ReloadRequested();

private:
  // Puts a new bar in its panel, in the theme applied last.
  TNotificationBar* Placed(TNotificationBar* bar, QWidget* panel);
  // The newest bar stands on top of the others.
  void MoveToTop(QWidget* panel, const TNotificationBar* bar);
  // Once per settings file, in the first window that hears of it.
  void TellSettingsCannotBeSaved();

  QWidget* plNotificationBarReload;
  QWidget* plNotificationBarFileGone;
  QWidget* plNotificationBarCompatibleForViewer;
  QWidget* plNotificationBarSettings;
  TNotificationBar* FNotificationBarReload = nullptr;
  TNotificationBar* FNotificationBarFileGone = nullptr;
  TNotificationBar* FNotificationBarCompatible = nullptr;
  TNotificationBar* FNotificationBarSettings = nullptr;
  std::optional<bool> FDark;
};

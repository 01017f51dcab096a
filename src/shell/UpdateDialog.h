// The update dialog: asks the updater library for a newer version of the program, offers it,
// downloads it and asks for the restart after which start-up installs it. Automatic mode (the
// first-show tasks) checks at most once per 23 hours and shows the dialog only for an update that
// is available and not skipped, or a finished download; manual mode shows it at once and reports
// every outcome. There is one dialog for the program's whole run; closing only hides it.
//
// Threads: the updater's check and download run on workers; their results come back to the main
// thread synchronously, guarded by the form id. The progress timer polls from the main thread.
#pragma once

#include "forms/BaseForm.h"
#include "updater.h"

#include <QDateTime>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

enum TUpdateStage {
  usInitialized,
  usCheckingUpdate,
  usNoUpdate,
  usUpdateAvailable,
  usDownloadingUpdate,
  usDownloadComplete,
  usError
};

using TCloseApplicationCallback = std::function<void()>;

class TUpdateDialogForm : public TBaseForm {
  Q_OBJECT
public:
  // The running program's version.
  static constexpr int MajorVersion = 3, MinorVersion = 0, RevisionVersion = 8;
  // Whether a release the updater reports is offered: a later minor or revision of this major
  // version (a new major version is a new product, never offered here).
  static bool IsOfferedRelease(int major, int minor, int revision);
  // The download's progress as the dialog shows it: a percentage with one decimal.
  static QString ProgressText(double fraction);

  explicit TUpdateDialogForm(QWidget* owner = nullptr);

  void PrepareShow();

  TUpdateStage Stage() const { return FStage; }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool value) { FAutoCheck = value; }
  void SetCloseAppCallback(TCloseApplicationCallback callback) { FCloseAppCallback = std::move(callback); }

  // The clock the 23-hour rule reads; the local clock unless a test sets another.
  std::function<QDateTime()> FNow = [] { return QDateTime::currentDateTime(); };

  QLabel* laTitle;
  QLabel* laMessage;
  QLabel* laProgress;
  QLabel* imgAppIcon;
  QLabel* imgWarning;
  QProgressBar* pbDownload;
  QPushButton* btSkip;
  QPushButton* btDownload;
  QPushButton* btRemind;
  QPushButton* btRestart;
  QPushButton* btRestartLater;
  QPushButton* btClose;
  QTimer* tmProgress;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  bool ShouldCheckNow() const;
  bool IsSkippedVersion() const;
  void SaveLastCheckTime();
  void SetStage(TUpdateStage stage);
  void UpdateControls();
  void CheckUpdate();
  void DownloadUpdate();
  void SkipThisVersion();
  void RequestRestart();
  void tmProgressTimer();
  QString ReleaseVersionText() const;
  // The local clock read as if it were UTC: seconds since 1970.
  qint64 NowSeconds() const;

  TUpdateStage FStage = usInitialized;
  TUpdaterError FError = UpdaterNoError;
  bool FAutoCheck = false;
  int32_t FReleaseMajorVersion = 0;
  int32_t FReleaseMinorVersion = 0;
  int32_t FReleaseRevisionVersion = 0;
  QString FReleaseMessage;
  QString FReleaseFileUrl;
  TCloseApplicationCallback FCloseAppCallback;
};

// Creates the one dialog when there is none yet, sets its mode and callback, prepares it and
// shows it unless autoCheck is set.
void ShowUpdateDialog(bool autoCheck, TCloseApplicationCallback closeAppCallback);
// The one dialog; nil before the first ShowUpdateDialog and after FreeUpdateDialog.
TUpdateDialogForm* UpdateDialogForm();
// Frees the dialog as the program ends.
void FreeUpdateDialog();

/*
 * Takes an update through check, offer, download and restart request as a sequence of stages shown
 * in one window. PrepareShow decides whether a check starts. CheckUpdate and DownloadUpdate call
 * the updater library on a worker, then store the outcome on the main thread through Synchronize
 * and call SetStage, which redraws everything from the stage. The error and release fields have to
 * be set before SetStage, because UpdateControls reads them. The time of the last check and the
 * version to skip are kept in the registry between runs.
 */
#include "shell/UpdateDialog.h"

#include "core/ApplicationTermination.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/LibUpdater.h"
#include "icons/ResourceImages.h"
#include "model/UsageStatistics.h"
#include "platform/DeverirRegistry.h"
#include "core/DeverirOptions.h"
#include "theme/ThemePalette.h"

#include "ThemeImages.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString UpdateKey = ProductKey + u"\\Update"_s;
const QString ProductDisplayName = u"Deverir Dravent"_s;
// 23 hours of 3600 seconds: after a check at 09:00 the next automatic one is due from 08:00 the
// following day.
constexpr qint64 CheckIntervalSeconds = 82800;

TUpdateDialogForm* TheDialog = nullptr;

std::optional<QString> ReadUpdateValue(const QString& name)
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(UpdateKey, true))
    return std::nullopt;
  return registry.ReadString(name);
}

// A key that cannot be opened loses the value without a report; the next read then finds what was
// there before.
void WriteUpdateValue(const QString& name, const QString& value)
{
  TDeverirRegistry registry;
  if (registry.OpenKey(UpdateKey, true))
    registry.WriteString(name, value);
}

// The server's own message is used only for a server error, and only if it is not empty. Codes
// without a case of their own share the general text.
QString ErrorMessage(TUpdaterError error, const QString& releaseMessage)
{
  switch (error) {
  case UpdaterConnectionError:
    return Translate(u"There is a problem connecting the server, please try again later."_s);
  case UpdaterFileError:
    return Translate(u"Couldn't write updates to disk."_s);
  case UpdaterHTTPInitializationError:
    return Translate(u"A problem occurred while starting up the updater."_s);
  case UpdaterHTTPStartError:
    return Translate(u"Couldn't connect to server, please check your connection settings."_s);
  case UpdaterServerError:
    return Translate(u"The server encountered a problem and cannot continue:"_s) + u"\r\n"_s +
           (releaseMessage.isEmpty() ? Translate(u"Unknown Internal Error"_s) : releaseMessage);
  default:
    return Translate(u"Unknown Internal Error"_s);
  }
}

// All buttons stand in one row, and several share a left edge. That works because UpdateControls
// does not show two buttons of the same place in one stage.
QPushButton* MakeButton(QWidget* parent, const QString& caption, int left)
{
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, 188, 120, 25);
  return button;
}

} // namespace

TUpdateDialogForm* UpdateDialogForm() { return TheDialog; }

TUpdateDialogForm::TUpdateDialogForm(QWidget* owner)
    : TBaseForm(owner), laTitle(new QLabel(this)), laMessage(new QLabel(this)), laProgress(new QLabel(this)),
      imgAppIcon(new QLabel(this)), imgWarning(new QLabel(this)), pbDownload(new QProgressBar(this)),
      btSkip(MakeButton(this, Translate(u"Skip This Version"_s), 8)),
      btDownload(MakeButton(this, Translate(u"Download"_s), 220)),
      btRemind(MakeButton(this, Translate(u"Remind Me Later"_s), 346)),
      btRestart(MakeButton(this, Translate(u"Restart Application"_s), 220)),
      btRestartLater(MakeButton(this, Translate(u"Restart Later"_s), 346)),
      btClose(MakeButton(this, Translate(u"Close"_s), 346)), tmProgress(new QTimer(this))
{
  setWindowTitle(Translate(u"Deverir Updater"_s));
  setFixedSize(474, 221);
  laTitle->move(82, 32);
  QFont titleFont = laTitle->font();
  titleFont.setPixelSize(17);
  laTitle->setFont(titleFont);
  BindThemeColor(laTitle, QPalette::WindowText, TThemeColor::UpdateTitleText);
  laMessage->setGeometry(82, 59, 367, 78);
  laMessage->setWordWrap(true);
  laMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  laProgress->setGeometry(349, 160, 100, 17);
  laProgress->setAlignment(Qt::AlignRight);
  imgAppIcon->setGeometry(24, 32, 48, 48);
  imgAppIcon->setAlignment(Qt::AlignCenter);
  imgWarning->setGeometry(24, 32, 32, 32);
  imgWarning->setAlignment(Qt::AlignCenter);
  pbDownload->setGeometry(24, 156, 369, 17);
  // A thousand steps make one step a tenth of a percent, the same precision as the text beside the
  // bar; tmProgressTimer scales to this range.
  pbDownload->setRange(0, 1000);
  pbDownload->setTextVisible(false);
  tmProgress->setInterval(100);
  connect(tmProgress, &QTimer::timeout, this, &TUpdateDialogForm::tmProgressTimer);
  connect(btSkip, &QPushButton::clicked, this, &TUpdateDialogForm::SkipThisVersion);
  connect(btDownload, &QPushButton::clicked, this, &TUpdateDialogForm::DownloadUpdate);
  // Hiding keeps the form, its stage and a running download, so a later ShowUpdateDialog picks up
  // where it stands.
  connect(btRemind, &QPushButton::clicked, this, &QWidget::hide);
  connect(btRestart, &QPushButton::clicked, this, &TUpdateDialogForm::RequestRestart);
  connect(btRestartLater, &QPushButton::clicked, this, &QWidget::hide);
  connect(btClose, &QPushButton::clicked, this, &QWidget::hide);
  // Hides every button and both progress parts until a stage calls for them.
  UpdateControls();
}

void TUpdateDialogForm::PrepareShow()
{
  // The picture gets the device pixels of the dialog's screen, so that it stays sharp on a dense one.
  const qreal ratio = devicePixelRatioF();
  imgAppIcon->setPixmap(PixmapFittedAtRatio(
    ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, u"MAINICON"_s, ratio), imgAppIcon->size(), ratio));
  const int warningSize = ScaleValue(this, 32);
  imgWarning->resize(warningSize, warningSize);
  imgWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(warningSize, warningSize));
  // An automatic call that comes too early leaves the stage and the controls untouched.
  if (FAutoCheck && !ShouldCheckNow())
    return;
  // A new check starts only from a stage that has no work to lose. During a check or a download,
  // or after a finished download, the controls are just refreshed, so a second call starts no
  // second worker.
  if (FStage == usInitialized || FStage == usNoUpdate || FStage == usUpdateAvailable || FStage == usError)
    CheckUpdate();
  else
    UpdateControls();
}

qint64 TUpdateDialogForm::NowSeconds() const
{
  const QDateTime local = FNow();
  // Keeps the digits of the local clock and drops its zone: 2 January 1970, 00:00:10 gives 86410
  // in any zone. Stored and current times are comparable because both are made here.
  return QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
}

bool TUpdateDialogForm::ShouldCheckNow() const
{
  if (!FAutoCheck)
    return true;
  bool parsed = false;
  // A missing or unreadable value fails to parse and counts as due. With a stored 100000, the next
  // check is due from 182800.
  const qint64 last = ReadUpdateValue(u"LastCheckTime"_s).value_or(QString()).toLongLong(&parsed);
  return !(parsed && NowSeconds() < last + CheckIntervalSeconds);
}

bool TUpdateDialogForm::IsOfferedRelease(int major, int minor, int revision)
{
  // With 3.0.8 running, 3.0.9 and 3.1.0 are offered, while 3.0.8 itself and 4.0.0 are not.
  return major == MajorVersion && (minor > MinorVersion || (minor == MinorVersion && revision > RevisionVersion));
}

// The decimal sign follows the default locale: 0.4567 gives 45.7% in an English one.
QString TUpdateDialogForm::ProgressText(double fraction) { return QLocale().toString(fraction * 100, 'f', 1) + u'%'; }

QString TUpdateDialogForm::ReleaseVersionText() const
{
  // SkipThisVersion stores this text and IsSkippedVersion compares with it, so a change of format
  // would make earlier skips go unrecognised.
  return u"%1.%2.%3"_s.arg(FReleaseMajorVersion).arg(FReleaseMinorVersion).arg(FReleaseRevisionVersion);
}

bool TUpdateDialogForm::IsSkippedVersion() const
{
  // A value that could not be read equals no version, so nothing is skipped. Manual mode ignores
  // the skip altogether.
  return FAutoCheck && ReadUpdateValue(u"AutoSkipVersion"_s) == ReleaseVersionText();
}

void TUpdateDialogForm::SaveLastCheckTime() { WriteUpdateValue(u"LastCheckTime"_s, QString::number(NowSeconds())); }

// Must run on the main thread, as it changes widgets. The controls are updated before show(), so
// the window appears in its new state. A finished download brings it back even if the user hid it
// meanwhile.
void TUpdateDialogForm::SetStage(TUpdateStage stage)
{
  FStage = stage;
  UpdateControls();
  if (stage == usDownloadComplete || (stage == usUpdateAvailable && FAutoCheck))
    show();
}

// Derives the whole window from the stage, the mode and the release fields, so it can be called
// again at any time.
void TUpdateDialogForm::UpdateControls()
{
  const bool available = FStage == usUpdateAvailable;
  btSkip->setVisible(available && FAutoCheck);
  btRemind->setVisible(available && FAutoCheck);
  btDownload->setVisible(available);
  btRestart->setVisible(FStage == usDownloadComplete);
  btRestartLater->setVisible(FStage == usDownloadComplete);
  btClose->setVisible(FStage == usNoUpdate || FStage == usError || (available && !FAutoCheck));
  laProgress->setVisible(FStage == usDownloadingUpdate);
  imgAppIcon->setVisible(FStage != usError);
  imgWarning->setVisible(FStage == usError);
  pbDownload->setVisible(FStage == usCheckingUpdate || FStage == usDownloadingUpdate);

  const QString release = u"%1 %2"_s.arg(ProductDisplayName, ReleaseVersionText());
  QString title, message;
  switch (FStage) {
  case usInitialized:
    break;
  case usCheckingUpdate:
    title = Translate(u"Checking for the latest version of %s..."_s).replace(u"%s"_s, u"Deverir"_s);
    // An empty range turns the bar into a busy indicator, as a check has no measurable progress;
    // the download stage sets the real range again.
    pbDownload->setRange(0, 0);
    pbDownload->setFixedWidth(width() - 2 * pbDownload->x());
    break;
  case usNoUpdate:
    title = Translate(u"%s is up to date"_s).replace(u"%s"_s, u"Deverir"_s);
    message =
      Translate(u"You are already using the latest version, there are no new updates available at this moment."_s);
    break;
  case usUpdateAvailable:
    title = Translate(u"A new version is available!"_s);
    message = Translate(u"%1 is now available (you have %2). Would you like to download the new version now?"_s)
                .arg(release, u"%1.%2.%3"_s.arg(MajorVersion).arg(MinorVersion).arg(RevisionVersion));
    break;
  case usDownloadingUpdate:
    title = Translate(u"Downloading updates..."_s);
    message = Translate(u"Please wait while %1 is being downloaded..."_s).arg(release);
    pbDownload->setRange(0, 1000);
    // Leaves room at the right for the percentage: unscaled, 474 - 48 - 40 = 386.
    pbDownload->setFixedWidth(width() - 2 * pbDownload->x() - ScaleValue(this, 40));
    break;
  case usDownloadComplete:
    title = Translate(u"Download complete"_s);
    message = Translate(u"Do you want to restart and update the application now?"_s);
    break;
  case usError:
    title = Translate(u"An error was encountered"_s);
    message = ErrorMessage(FError, FReleaseMessage);
    break;
  }
  laTitle->setText(title);
  laTitle->adjustSize();
  laMessage->setText(message);
}

void TUpdateDialogForm::CheckUpdate()
{
  SendUsageEvent(u"Event:OnlineUpdater:OpenForm"_s);
  SetStage(usCheckingUpdate);
  // Form id and mode are copied on the main thread, so the worker reads no member of a form that
  // may be freed while it runs.
  const uint32_t formID = FormID();
  const bool automatic = FAutoCheck;
  DeverirThreadCenter->StartThread([this, formID, automatic] {
    int32_t major = 0, minor = 0, revision = 0;
    const char* message = nullptr;
    const char* fileUrl = nullptr;
    const auto error =
      LibUpdaterLoadState() == lsLoaded
        ? TUpdaterError(LibUpdater::updaterCheck(automatic, &major, &minor, &revision, &message, &fileUrl))
        : UpdaterHTTPInitializationError;
    // Copies the library's texts before leaving the worker. If the library is not loaded, both
    // pointers are still null and give empty strings.
    const QString releaseMessage = QString::fromUtf8(message), releaseUrl = QString::fromUtf8(fileUrl);
    DeverirThreadCenter->Synchronize([=, this] {
      // The form may have been freed during the check, so this test has to come before any use of
      // a member.
      if (!IsFormIDAlive(formID))
        return;
      FError = error;
      FReleaseMajorVersion = major;
      FReleaseMinorVersion = minor;
      FReleaseRevisionVersion = revision;
      FReleaseMessage = releaseMessage;
      FReleaseFileUrl = releaseUrl;
      if (error != UpdaterNoError) {
        SetStage(usError);
      } else {
        // Only a check without error counts, so after a failed one the next automatic call may try
        // again at once.
        SaveLastCheckTime();
        // A skipped or unsuitable release ends as "no update", a stage that does not bring up the
        // window in automatic mode.
        SetStage(!IsSkippedVersion() && IsOfferedRelease(major, minor, revision) ? usUpdateAvailable : usNoUpdate);
      }
      // Marks the end of the check, not the closing of the window, which may stay open or never
      // have been shown.
      SendUsageEvent(u"Event:OnlineUpdater:CloseForm"_s);
    });
  });
}

void TUpdateDialogForm::DownloadUpdate()
{
  SetStage(usDownloadingUpdate);
  tmProgress->start();
  const uint32_t formID = FormID();
  // The worker's function holds its own copy of these bytes, so the pointer given to the library
  // stays valid for the whole download.
  const QByteArray url = FReleaseFileUrl.toUtf8();
  DeverirThreadCenter->StartThread([this, formID, url] {
    const auto error = LibUpdaterLoadState() == lsLoaded ? TUpdaterError(LibUpdater::updaterDownload(url.constData()))
                                                         : UpdaterHTTPInitializationError;
    DeverirThreadCenter->Synchronize([=, this] {
      if (!IsFormIDAlive(formID))
        return;
      // Stopped before the stage changes, so no further poll follows the result.
      tmProgress->stop();
      FError = error;
      SetStage(error == UpdaterNoError ? usDownloadComplete : usError);
    });
  });
}

void TUpdateDialogForm::tmProgressTimer()
{
  const double fraction = LibUpdaterLoadState() == lsLoaded ? LibUpdater::updaterDownloadProgress() : 0.0;
  // Text and bar come from the same reading: 0.4567 shows as 45.7% and sets the bar to 457.
  laProgress->setText(ProgressText(fraction));
  pbDownload->setValue(qRound(fraction * 1000));
}

void TUpdateDialogForm::SkipThisVersion()
{
  WriteUpdateValue(u"AutoSkipVersion"_s, ReleaseVersionText());
  hide();
}

void TUpdateDialogForm::RequestRestart()
{
  // Set before the callback, so that whatever the callback starts already finds the request. The
  // callback must leave this form alive, since hide() follows.
  RestartRequested = true;
  if (FCloseAppCallback)
    FCloseAppCallback();
  hide();
}

void TUpdateDialogForm::keyPressEvent(QKeyEvent* event)
{
  // Escape together with Ctrl or Alt goes to the base class instead.
  if (event->key() == Qt::Key_Escape && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    hide();
    return;
  }
  TBaseForm::keyPressEvent(event);
}

void ShowUpdateDialog(bool autoCheck, TCloseApplicationCallback closeAppCallback)
{
  if (!TheDialog)
    TheDialog = new TUpdateDialogForm;
  // Mode and callback come before PrepareShow, which reads the mode. A check still running from an
  // earlier call is then reported in the new mode, since its result is judged by the current
  // setting.
  TheDialog->SetAutoCheck(autoCheck);
  TheDialog->SetCloseAppCallback(std::move(closeAppCallback));
  TheDialog->PrepareShow();
  // Asked for by the user: it comes up in front and takes the keys, so Escape closes it.
  if (!autoCheck) {
    TheDialog->show();
    TheDialog->raise();
    TheDialog->activateWindow();
  }
}

// The pointer is cleared before the form is destroyed, so UpdateDialogForm gives nil from then on
// and a second call deletes nothing.
void FreeUpdateDialog() { delete std::exchange(TheDialog, nullptr); }

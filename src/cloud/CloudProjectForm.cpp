/*
 * Takes a project name, sends it to the service on a worker and closes with the created project.
 * btOKClick starts the progress display and the request, whose answer comes back through
 * CompleteAdd on the main thread. A quota notice may arrive on its own before that answer;
 * FQuotaNotice records it so that CompleteAdd stays quiet. A running FProgressTimer is what marks
 * an unfinished add for done().
 */
#include "cloud/CloudProjectForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CONotificationCenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

DEVERIR_NOTIFICATION_TABLE(TDeverirSyncManageProjectForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TDeverirSyncManageProjectForm,
                                                        OnDeverirCloudSaveProjectQuotaExceeded))

namespace {

// Blanks and control characters at either end.
QString TrimmedName(const QString& text)
{
  // For a blank, a tab, "Ab" and a blank, first stops at 2 and last at 4, giving "Ab". Text of
  // blanks only lets first reach last, and the result is empty.
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first).unicode() <= 32)
    ++first;
  while (last > first && text.at(last - 1).unicode() <= 32)
    --last;
  return text.mid(first, last - first);
}

} // namespace

TDeverirSyncManageProjectForm::TDeverirSyncManageProjectForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"DeverirSyncManageProjectForm"_s);
  setWindowTitle(Translate(u"Project"_s));
  laProjectName = new QLabel(Translate(u"Project Name"_s) + u":"_s, this);
  laProjectName->setObjectName(u"laProjectName"_s);
  edProjectName = new QLineEdit(this);
  edProjectName->setObjectName(u"edProjectName"_s);
  btOK = new QPushButton(Translate(u"OK"_s), this);
  btOK->setObjectName(u"btOK"_s);
  btOK->setDefault(true);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btCancel->setObjectName(u"btCancel"_s);
  connect(btOK, &QPushButton::clicked, this, &TDeverirSyncManageProjectForm::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &TDeverirSyncManageProjectForm::reject);
  FProgressTimer.setInterval(500);
  connect(&FProgressTimer, &QTimer::timeout, this, &TDeverirSyncManageProjectForm::ProgressTimerTimer);
}

TDeverirSyncManageProjectForm::~TDeverirSyncManageProjectForm()
{
  // Stops the centre from calling a form that is gone; the centre itself may already be gone at
  // this point.
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

void TDeverirSyncManageProjectForm::PrepareShow(TDeverirHandle hCloud)
{
  FCMCloud = hCloud;
  setWindowTitle(Translate(u"New Project"_s));
  const int margin = GetScaledValue(16);
  laProjectName->adjustSize();
  laProjectName->move(margin, GetScaledValue(24) - laProjectName->height() / 2);
  // At least 400 wide, more when a translated label needs it.
  const int width = std::max(GetScaledValue(400), laProjectName->geometry().right() + margin);
  edProjectName->setGeometry(margin, laProjectName->geometry().bottom() + GetScaledValue(2), width - 2 * margin,
                             edProjectName->sizeHint().height());
  const int buttonHeight = btOK->sizeHint().height();
  const int buttonWidth = std::max(btOK->sizeHint().width(), GetScaledValue(75));
  const int height = edProjectName->geometry().bottom() + GetScaledValue(8) + buttonHeight + margin;
  // The buttons stand on either side of the middle: unscaled, with width 400 and buttons of 75, OK
  // covers 123 to 197 and Cancel starts at 203, which leaves 5 between them.
  btOK->setGeometry(width / 2 - buttonWidth - GetScaledValue(2), height - buttonHeight - margin, buttonWidth,
                    buttonHeight);
  btCancel->setGeometry(width / 2 + GetScaledValue(3), height - buttonHeight - margin, buttonWidth, buttonHeight);
  // The controls are placed by hand, without a layout, so the size is fixed.
  setFixedSize(width, height);
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnDeverirCloudSaveProjectQuotaExceeded"_s,
                                      u"DeverirCloudSaveProjectQuotaExceeded"_s, hCloud, nullptr);
}

void TDeverirSyncManageProjectForm::btOKClick()
{
  // One add at a time: a second OK while a call runs is ignored.
  if (FQuotaNotice.Running())
    return;
  const QString name = TrimmedName(edProjectName->text());
  // The trimmed name goes back into the field, so the caption shows the same name that is sent.
  edProjectName->setText(name);
  if (name.isEmpty()) {
    WShowWarning(Translate(u"Project name cannot be empty."_s));
    return;
  }
  const uint32_t formID = FormID();
  const TDeverirHandle hCloud = FCMCloud;
  StartProgress();
  StartDialogRequest(formID, [this, formID, hCloud, name] {
    TCloudProjectInfo project;
    const bool added = CCDeverir->deverirSyncProjectAdd(hCloud, name, project, nullptr);
    const QString message = added ? QString() : TakeLastCloudError();
    DeverirThreadCenter->Queue([this, formID, added, project, message] {
      // The id is compared before any member is touched, because the form may be closed or have a
      // new id by now.
      if (IsFormIDAlive(formID))
        CompleteAdd(added ? std::optional(project) : std::nullopt, message);
    });
  });
}

void TDeverirSyncManageProjectForm::done(int result)
{
  // A new form id drops the cancelled request's answer: the closed dialog is told nothing.
  if (FProgressTimer.isActive()) {
    // The requests carry the old id, so they are cancelled before the id is renewed.
    CancelDialogRequests(FormID());
    RenewFormID();
  }
  TBaseForm::done(result);
}

void TDeverirSyncManageProjectForm::StartProgress()
{
  // Begun before the request starts, so that a quota notice can only fall inside the running call.
  FQuotaNotice.Begin();
  // Every call counts its dots from none.
  FProgressLoopAddingProject = 0;
  DisableUIOwn();
  FProgressTimer.start();
}

void TDeverirSyncManageProjectForm::StopProgress()
{
  FProgressTimer.stop();
  setWindowTitle(Translate(u"Project"_s));
  EnableUIOwn();
  FQuotaNotice.End();
}

void TDeverirSyncManageProjectForm::ProgressTimerTimer()
{
  // The caption runs through no, one, two and three dots and then starts over, one step each half
  // second.
  setWindowTitle(Translate(u"Adding "_s) + u'"' + edProjectName->text() + u'"' + Translate(u" to Deverir Cloud"_s) +
                 QString(FProgressLoopAddingProject, u'.'));
  FProgressLoopAddingProject = FProgressLoopAddingProject >= 3 ? 0 : FProgressLoopAddingProject + 1;
}

void TDeverirSyncManageProjectForm::CompleteAdd(const std::optional<TCloudProjectInfo>& project, const QString& message)
{
  // Comes before accept(), since done() takes a running timer for an unfinished add and would
  // cancel it.
  StopProgress();
  if (project) {
    FNewProject = project;
    accept();
    return;
  }
  edProjectName->setFocus();
  edProjectName->selectAll();
  // False once the quota notice was shown during this call: the user has already read the reason.
  if (FQuotaNotice.FailureUntold())
    WShowWarning(message);
}

void TDeverirSyncManageProjectForm::OnDeverirCloudSaveProjectQuotaExceeded(void*, const QString&, TDeverirHandle,
                                                                           void* ccUserInfo, void*)
{
  // The text is copied before queuing, so the queued step does not depend on the notice's pointer.
  const QString message = TCloudQuotaNotice::MessageOf(ccUserInfo);
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([this, formID, message] {
    if (IsFormIDAlive(formID) && FCMCloud)
      FQuotaNotice.Show(message);
  });
}

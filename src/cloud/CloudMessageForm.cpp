/*
 * Fills one read-only text box in one of two ways: conflict details come from a blocking call on a
 * worker and are queued back, while the last upload result is read at once. Whichever prepare
 * method runs first sets caption, icon and place, so it has to run before the window is shown.
 * FThreadActive links the worker to the two ways of closing, which both do nothing until the
 * answer has arrived.
 */
#include "cloud/CloudMessageForm.h"

#include "cloud/CloudProjectRights.h"
#include "core/DeverirTheme.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/FormPlacement.h"
#include "icons/ImageCollections.h"
#include "model/CMCloud.h"
#include "core/DeverirOptions.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCloudMessageForm::TCloudMessageForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"CloudMessageForm"_s);
  FCaptionStr = Translate(u"Conflict Files"_s);
  setWindowTitle(FCaptionStr);
  resize(GetScaledValue(600), GetScaledValue(440));
  meGeneral = new QPlainTextEdit(this);
  meGeneral->setObjectName(u"meGeneral"_s);
  meGeneral->setReadOnly(true);
  meGeneral->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(meGeneral);
}

QString TCloudMessageForm::PositionKey() const
{
  return ProductKey + (FForPendingResult ? u"\\CloudPendingResult\\Pos"_s : u"\\CloudConflictDetails\\Pos"_s);
}

void TCloudMessageForm::Place()
{
  // With no position to restore, the window opens at 800 by 480 instead of the constructor's 600
  // by 440, both scaled.
  if (!RestoreFormPosition(PositionKey(), this, true))
    resize(GetScaledValue(800), GetScaledValue(480));
}

// The window shows the picture of its cloud account's kind: a private cloud's or the public one's.
void TCloudMessageForm::UseIconOf(TDeverirHandle hCloud)
{
  auto* cloud = dynamic_cast<TCMCloud*>(ObtainCMBase(hCloud, true));
  if (cloud && ImageCollection16x16)
    setWindowIcon(ImageCollection16x16->Icon(cloud->GetImageIndex(), IsDarkTheme()));
}

void TCloudMessageForm::PrepareShowConflictDetails(TDeverirHandle hCloud, const QString& displayName)
{
  UseIconOf(hCloud);
  FCaptionStr = displayName + u" - "_s + Translate(u"Conflict Files"_s);
  Place();
  // Set before the worker starts, so that there is no moment in which the window could close under
  // it.
  FThreadActive = true;
  setWindowTitle(Translate(u"Processing"_s) + u" -- "_s + FCaptionStr);
  const uint32_t formID = FormID();
  DeverirThreadCenter->StartThread([this, formID, hCloud] {
    QString details;
    // The error belongs to the thread whose request failed, so its text is taken here and not in
    // the queued step.
    if (!CCDeverir->deverirSyncFetchConflictDetails(hCloud, details))
      details = TakeLastCloudError();
    DeverirThreadCenter->Queue([this, formID, details] {
      if (!IsFormIDAlive(formID))
        return;
      meGeneral->setPlainText(details);
      setWindowTitle(FCaptionStr);
      FThreadActive = false;
    });
  });
}

void TCloudMessageForm::PrepareShowPendingResult(TDeverirHandle hCloud, const QString& displayName)
{
  // PositionKey reads this flag, so it has to be set before Place restores the position.
  FForPendingResult = true;
  UseIconOf(hCloud);
  FCaptionStr = displayName + u" - "_s + Translate(u"Last Upload Result"_s);
  Place();
  setWindowTitle(FCaptionStr);
  meGeneral->setPlainText(CCDeverir->deverirSyncObtainLastUploadResult(hCloud));
}

void TCloudMessageForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  meGeneral->setFocus();
}

void TCloudMessageForm::closeEvent(QCloseEvent* event)
{
  if (FThreadActive) {
    event->ignore();
    return;
  }
  // Both ways out store the position themselves, under the key of the kind shown.
  SaveFormPosition(PositionKey(), this);
  TBaseForm::closeEvent(event);
}

void TCloudMessageForm::reject()
{
  // Escape closes it like the close box: not while the details are fetched.
  if (FThreadActive)
    return;
  SaveFormPosition(PositionKey(), this);
  TBaseForm::reject();
}

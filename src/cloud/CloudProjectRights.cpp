/*
 * Helpers for the project dialogs: rights as text and as combo box entries, error texts, and
 * requests tagged with a dialog's id. A request started by StartDialogRequest can be stopped by
 * CancelDialogRequests with the same id.
 */
#include "cloud/CloudProjectRights.h"

#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

QString CloudProjectRightsToText(TCMCloudProjectRights rights)
{
  switch (rights) {
  case CloudProjectRightsRead:
    return Translate(u"Can View"_s);
  case CloudProjectRightsWrite:
    return Translate(u"Can Edit"_s);
  case CloudProjectRightsManage:
    return Translate(u"Can Manage & Edit"_s);
  default:
    return QString();
  }
}

void FillCloudProjectRightsBox(QComboBox* box)
{
  box->clear();
  for (const TCMCloudProjectRights rights : {CloudProjectRightsManage, CloudProjectRightsWrite, CloudProjectRightsRead})
    box->addItem(CloudProjectRightsToText(rights), int(rights));
  // Index 1 is Write in the order filled above; changing that order changes the default.
  box->setCurrentIndex(1);
}

TCMCloudProjectRights SelectedCloudProjectRights(const QComboBox* box)
{
  // With nothing selected the data is empty and the result is the value 0.
  return TCMCloudProjectRights(box->currentData().toInt());
}

bool IsPublicCloud(TDeverirHandle hCloud) { return CCDeverir->deverirSyncObtainCloudInstanceUUID(hCloud) == u"public"_s; }

QString TakeLastCloudError()
{
  const QString message = CCDeverir->qwsRetrieveErrorMessage(CCDeverir->deverirSyncObtainLastErrorTicket());
  return message.isEmpty() ? Translate(u"The cloud service did not answer as expected."_s) : message;
}

void StartDialogRequest(uint32_t formID, std::function<void()> work)
{
  DeverirThreadCenter->StartThread([formID, work = std::move(work)] {
    // The tag is held by the worker thread, so it is set there before the work and put back to 0
    // afterwards, lest later work on that thread be cancelled with this dialog.
    CCDeverir->deverirSyncSetThreadRequestTag(formID);
    work();
    CCDeverir->deverirSyncSetThreadRequestTag(0);
  });
}

void CancelDialogRequests(uint32_t formID) { CCDeverir->deverirSyncCancelTaggedRequests(formID); }

/*
 * Fetches the upgrade address on a worker and brings the answer back to the main thread, where the
 * user is asked.
 */
#include "forms/CloudUpgradeOffer.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CMBase.h"
#include "model/CMCloud.h"

#include <QDesktopServices>
#include <QUrl>

using namespace Qt::StringLiterals;

void OfferCloudUpgrade(uint32_t formID, TDeverirHandle cloud, const QString& message)
{
  auto* wrapper = dynamic_cast<TCMCloud*>(ObtainCMBase(cloud, false));
  if (!wrapper)
    return;
  // Copied before the worker starts, so the worker needs only the string and not the wrapper.
  const QString uuid = wrapper->FCloudInstanceUUID_Cache;
  DeverirThreadCenter->StartThread([formID, uuid, message] {
    const QString url = CCDeverir->qwsObtainCloudInstanceUpgradePlanURL(uuid);
    DeverirThreadCenter->Queue([formID, url, message] {
      if (!IsFormIDAlive(formID))
        return;
      const int answer =
        WConfirm(message, nullptr, Translate(u"Deverir Cloud"_s), Translate(u"Upgrade"_s), false, 32515, true);
      // An empty address opens nothing, even after OK.
      if (answer == mrOk && !url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
    });
  });
}

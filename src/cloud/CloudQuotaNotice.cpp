/*
 * Reads a quota notice's text and shows it, marking the running call's failure as told.
 */
#include "cloud/CloudQuotaNotice.h"

#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "forms/WDialogs.h"

using namespace Qt::StringLiterals;

QString TCloudQuotaNotice::MessageOf(const void* ccUserInfo)
{
  return ccUserInfo ? QString::fromUtf8(static_cast<const char*>(ccUserInfo)) : QString();
}

void TCloudQuotaNotice::Show(const QString& message)
{
  // Marked before the box opens, so a failure handled meanwhile already counts as told.
  if (FRunning)
    FShown = true;
  WShowMessageWithCaption(Translate(u"Deverir Cloud"_s), message, StockIconWarning);
}

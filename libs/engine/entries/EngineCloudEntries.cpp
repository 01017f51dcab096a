// The entries of the cloud client: the checks of typed texts, the error queue, the cloud objects
// and the sign-in conversation, whose outcomes go out as the context's notifications.
#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudChecks.h"
#include "cloud/EngineCloudErrors.h"
#include "cloud/EngineCloudObjects.h"
#include "store/EngineNotifications.h"
#include "store/EngineTexts.h"
#include "cc_engine.h"

#include <cstdint>

namespace Engine {

namespace {

QString TextOf(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

void HandOut(const QString& text, char** out)
{
  if (out)
    *out = text.isEmpty() ? nullptr : DuplicateText(text.toUtf8());
}

void* TicketInfo(int32_t ticket) { return reinterpret_cast<void*>(static_cast<intptr_t>(ticket)); }

// Tells the context where the sign-in of the cloud object stands after a step.
void PostSignInStep(TDeverirHandle context, TDeverirHandle hCloud, const QString& uuid, const TCloudSignInStep& step)
{
  void* session = CloudSignInSession(uuid);
  switch (step.Result) {
  case TCloudSignInResult::SignedIn:
    NotificationPostToContext(context, "QwsSignedIn", hCloud, session);
    break;
  case TCloudSignInResult::TwoFactorRequired:
    NotificationPostToContext(context, "QwsShow2FAAndSignInRequired", hCloud, CloudTwoFactorReference(uuid));
    break;
  case TCloudSignInResult::AgreementRequired:
    NotificationPostToContext(context, "QwsShowAgreementAndSignInRequired", hCloud, session);
    break;
  case TCloudSignInResult::Expired:
    NotificationPostToContext(context, "QwsSignInExpired", hCloud, session);
    break;
  case TCloudSignInResult::Maintenance:
    NotificationPostToContext(context, "QwsMaintenance", hCloud, session);
    break;
  case TCloudSignInResult::Failed:
  case TCloudSignInResult::Declined:
    NotificationPostToContext(context, "QwsSignInFailed", hCloud, TicketInfo(step.Ticket));
    break;
  }
}

// Runs one step of the conversation of a cloud object; a handle that is no cloud object fails.
template <class TStep>
void RunSignInStep(TDeverirHandle context, TDeverirHandle hCloud, bool announce, TStep step)
{
  const QString uuid = CloudInstanceUuidOf(hCloud);
  if (uuid.isEmpty()) {
    const int32_t ticket = FileCloudError(QStringLiteral("The cloud account is not known."));
    SetLastCloudErrorTicket(ticket);
    NotificationPostToContext(context, "QwsSignInFailed", hCloud, TicketInfo(ticket));
    return;
  }
  if (announce)
    NotificationPostToContext(context, "QwsSigningIn", hCloud, CloudSignInSession(uuid));
  PostSignInStep(context, hCloud, uuid, step(uuid));
}

} // namespace

uint8_t DeverirIDObtainIsValidDeverirID(TDeverirHandle, const char* deverirID)
{
  return IsValidDeverirID(TextOf(deverirID)) ? 1 : 0;
}

uint8_t DeverirIDObtainIsValidUserName(TDeverirHandle, const char* userName)
{
  return IsValidCloudUserName(TextOf(userName)) ? 1 : 0;
}

uint8_t DeverirIDObtainIsValidPassword(TDeverirHandle, const char* password, int64_t)
{
  return IsValidCloudPassword(TextOf(password)) ? 1 : 0;
}

void QwsRetrieveErrorMessage(TDeverirHandle, int32_t errorTicket, char** message)
{
  HandOut(RetrieveCloudError(errorTicket), message);
}

void QwsPeekErrorMessage(TDeverirHandle, int32_t errorTicket, char** message)
{
  HandOut(PeekCloudError(errorTicket), message);
}

void QwsDiscardErrorMessage(TDeverirHandle, int32_t errorTicket) { DiscardCloudError(errorTicket); }

int32_t DeverirSyncObtainLastErrorTicket(TDeverirHandle) { return LastCloudErrorTicket(); }

TDeverirHandle DeverirSyncDefineCloudInstance(TDeverirHandle, const char* cloudInstanceUUID, const char* address,
                                              uint8_t verifyServerCertificate)
{
  return DefineCloudObject(TextOf(cloudInstanceUUID), TextOf(address), verifyServerCertificate != 0);
}

void DeverirSyncSetPublicCloudAddress(TDeverirHandle, const char* address)
{
  DefineCloudObject(QString::fromLatin1(PublicCloudInstanceUuid), TextOf(address).trimmed(), true);
}

uint8_t DeverirSyncIsSignedIn(TDeverirHandle, const char* cloudInstanceUUID)
{
  return IsCloudSignedIn(TextOf(cloudInstanceUUID)) ? 1 : 0;
}

uint8_t DeverirSyncIsUnderMaintenance(TDeverirHandle, const char* cloudInstanceUUID)
{
  return IsCloudUnderMaintenance(TextOf(cloudInstanceUUID)) ? 1 : 0;
}

void QwsObtainCloudInstanceUUIDOfSignInSession(TDeverirHandle, void* signInSession, char** uuid)
{
  HandOut(CloudInstanceOfSignInSession(signInSession), uuid);
}

void DeverirSyncSignIn(TDeverirHandle context, TDeverirHandle hCloud, const char* deverirID, const char* password,
                       void*)
{
  RunSignInStep(context, hCloud, true,
                [&](const QString& uuid) { return CloudSignIn(uuid, TextOf(deverirID), TextOf(password)); });
}

void DeverirSyncSignIn2FA(TDeverirHandle context, TDeverirHandle hCloud, void*, const char* verificationCode, void*)
{
  RunSignInStep(context, hCloud, false,
                [&](const QString& uuid) { return CloudSignInTwoFactor(uuid, TextOf(verificationCode)); });
}

void DeverirSyncSignIn2FAResendCode(TDeverirHandle context, TDeverirHandle hCloud, void*, void*)
{
  RunSignInStep(context, hCloud, false, [](const QString& uuid) { return CloudResendTwoFactorCode(uuid); });
}

void DeverirSyncSignInAcceptAgreement(TDeverirHandle context, TDeverirHandle hCloud, void*, uint8_t acceptAgreement,
                                      void*)
{
  RunSignInStep(context, hCloud, false,
                [&](const QString& uuid) { return CloudAcceptAgreement(uuid, acceptAgreement != 0); });
}

void DeverirSyncSignInIdP(TDeverirHandle context, TDeverirHandle hCloud, int32_t idP, void*)
{
  RunSignInStep(context, hCloud, true, [&](const QString& uuid) { return CloudSignInIdentityProvider(uuid, idP); });
}

void DeverirSyncSignOut(TDeverirHandle context, TDeverirHandle hCloud, void*)
{
  const QString uuid = CloudInstanceUuidOf(hCloud);
  NotificationPostToContext(context, "QwsSigningOut", hCloud, CloudSignInSession(uuid));
  if (!uuid.isEmpty() && CloudSignOut(uuid))
    NotificationPostToContext(context, "QwsSignedOut", hCloud, CloudSignInSession(uuid));
  else
    NotificationPostToContext(context, "QwsSignOutCancelled", hCloud,
                              TicketInfo(uuid.isEmpty() ? FileCloudError(QStringLiteral("The cloud account is not known."))
                                                        : LastCloudErrorTicket()));
}

void DeverirSyncCancelSignIn(TDeverirHandle, TDeverirHandle hCloud) { CancelCloudRequests(CloudInstanceUuidOf(hCloud)); }

void DeverirSyncCancelSignOut(TDeverirHandle, TDeverirHandle hCloud) { CancelCloudRequests(CloudInstanceUuidOf(hCloud)); }

void DeverirSyncObtain2FAInfo(TDeverirHandle, void* qws2FAInfoRef, void** signInInfo, int32_t* twoFAMethod,
                              char** maskedInfo, int64_t* resendIntervalSeconds)
{
  const std::optional<TCloudSignInStep> step = CloudTwoFactorOfReference(qws2FAInfoRef);
  if (signInInfo)
    *signInInfo = step ? qws2FAInfoRef : nullptr;
  if (twoFAMethod)
    *twoFAMethod = step ? step->TwoFactorMethod : 0;
  HandOut(step ? step->MaskedInfo : QString(), maskedInfo);
  if (resendIntervalSeconds)
    *resendIntervalSeconds = step ? step->ResendIntervalSeconds : 0;
}

uint8_t DeverirSyncClearCloudInstanceCache(TDeverirHandle, const char* cloudInstanceUUID)
{
  return ClearCloudCache(TextOf(cloudInstanceUUID)) ? 1 : 0;
}

} // namespace Engine

#include "engine/CCDeverirCloud.h"

#include "engine/LibCC.h"

bool TCCDeverirCloudFamily::deverirIDObtainIsValidDeverirID(const QString& deverirID)
{
  return LibCC::deverirIDObtainIsValidDeverirID(FCCHandle, TCCTextArg(deverirID)) != 0;
}

bool TCCDeverirCloudFamily::deverirIDObtainIsValidUserName(const QString& userName)
{
  return LibCC::deverirIDObtainIsValidUserName(FCCHandle, TCCTextArg(userName)) != 0;
}

bool TCCDeverirCloudFamily::deverirIDObtainIsValidPassword(const QString& password, int64_t reserved)
{
  return LibCC::deverirIDObtainIsValidPassword(FCCHandle, TCCTextArg(password), reserved) != 0;
}

QString TCCDeverirCloudFamily::qwsRetrieveErrorMessage(int32_t errorTicket)
{
  TCCTextResult text;
  LibCC::qwsRetrieveErrorMessage(FCCHandle, errorTicket, text.Out());
  return text.Text();
}

QString TCCDeverirCloudFamily::qwsPeekErrorMessage(int32_t errorTicket)
{
  TCCTextResult text;
  LibCC::qwsPeekErrorMessage(FCCHandle, errorTicket, text.Out());
  return text.Text();
}

void TCCDeverirCloudFamily::qwsDiscardErrorMessage(int32_t errorTicket)
{
  LibCC::qwsDiscardErrorMessage(FCCHandle, errorTicket);
}

int32_t TCCDeverirCloudFamily::deverirSyncObtainLastErrorTicket()
{
  return LibCC::deverirSyncObtainLastErrorTicket(FCCHandle);
}

TDeverirHandle TCCDeverirCloudFamily::deverirSyncDefineCloudInstance(const QString& cloudInstanceUUID,
                                                                     const QString& address,
                                                                     bool verifyServerCertificate)
{
  return LibCC::deverirSyncDefineCloudInstance(FCCHandle, TCCTextArg(cloudInstanceUUID), TCCTextArg(address),
                                               verifyServerCertificate);
}

void TCCDeverirCloudFamily::deverirSyncSetPublicCloudAddress(const QString& address)
{
  LibCC::deverirSyncSetPublicCloudAddress(FCCHandle, TCCTextArg(address));
}

bool TCCDeverirCloudFamily::deverirSyncIsUnderMaintenance(const QString& cloudInstanceUUID)
{
  return LibCC::deverirSyncIsUnderMaintenance(FCCHandle, TCCTextArg(cloudInstanceUUID)) != 0;
}

void TCCDeverirCloudFamily::deverirSyncSignIn(TDeverirHandle hCloud, const QString& deverirID,
                                              const QString& password, void* clientContext)
{
  LibCC::deverirSyncSignIn(FCCHandle, hCloud, TCCTextArg(deverirID), TCCTextArg(password), clientContext);
}

void TCCDeverirCloudFamily::deverirSyncSignIn2FA(TDeverirHandle hCloud, void* observedUserInfo,
                                                 const QString& verificationCode, void* clientContext)
{
  LibCC::deverirSyncSignIn2FA(FCCHandle, hCloud, observedUserInfo, TCCTextArg(verificationCode), clientContext);
}

void TCCDeverirCloudFamily::deverirSyncSignIn2FAResendCode(TDeverirHandle hCloud, void* observedUserInfo,
                                                           void* clientContext)
{
  LibCC::deverirSyncSignIn2FAResendCode(FCCHandle, hCloud, observedUserInfo, clientContext);
}

void TCCDeverirCloudFamily::deverirSyncSignInAcceptAgreement(TDeverirHandle hCloud, void* observedUserInfo,
                                                             bool acceptAgreement, void* clientContext)
{
  LibCC::deverirSyncSignInAcceptAgreement(FCCHandle, hCloud, observedUserInfo, acceptAgreement, clientContext);
}

void TCCDeverirCloudFamily::deverirSyncSignInIdP(TDeverirHandle hCloud, int32_t IdP, void* clientContext)
{
  LibCC::deverirSyncSignInIdP(FCCHandle, hCloud, IdP, clientContext);
}

void TCCDeverirCloudFamily::deverirSyncSignOut(TDeverirHandle hCloud, void* clientContext)
{
  LibCC::deverirSyncSignOut(FCCHandle, hCloud, clientContext);
}

void TCCDeverirCloudFamily::deverirSyncCancelSignIn(TDeverirHandle hCloud)
{
  LibCC::deverirSyncCancelSignIn(FCCHandle, hCloud);
}

void TCCDeverirCloudFamily::deverirSyncCancelSignOut(TDeverirHandle hCloud)
{
  LibCC::deverirSyncCancelSignOut(FCCHandle, hCloud);
}

TQws2FAInfo TCCDeverirCloudFamily::deverirSyncObtain2FAInfo(void* qws2FAInfoRef)
{
  TQws2FAInfo info;
  TCCTextResult masked;
  LibCC::deverirSyncObtain2FAInfo(FCCHandle, qws2FAInfoRef, &info.signInInfo, &info.twoFAMethod, masked.Out(),
                                  &info.resendIntervalSeconds);
  info.maskedInfo = masked.Text();
  return info;
}

bool TCCDeverirCloudFamily::deverirSyncClearCloudInstanceCache(const QString& cloudInstanceUUID)
{
  return LibCC::deverirSyncClearCloudInstanceCache(FCCHandle, TCCTextArg(cloudInstanceUUID)) != 0;
}

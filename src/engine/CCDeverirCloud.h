// The facade members of the cloud client: the checks of typed account texts, the queue of error
// messages by ticket, the cloud objects of the instances and the sign-in conversation. The
// members that wait on the service (the sign-in steps, sign-out) run on workers; their outcomes
// come as notifications with the cloud object as subject (libs/abi/cc/cloudsync.tbl).
#pragma once

#include "engine/CCDeverirFamily.h"

#include <QString>

// What the core library tells of a demand for a two-factor code.
struct TQws2FAInfo {
  void* signInInfo = nullptr;
  int32_t twoFAMethod = 0;
  QString maskedInfo;
  int64_t resendIntervalSeconds = 0;
};

class TCCDeverirCloudFamily : protected TCCDeverirFamily {
public:
  bool deverirIDObtainIsValidDeverirID(const QString& deverirID);
  bool deverirIDObtainIsValidUserName(const QString& userName);
  // The second argument is passed through unread.
  bool deverirIDObtainIsValidPassword(const QString& password, int64_t reserved);

  // Takes the message out of the queue; reads it and leaves it; drops it unread.
  QString qwsRetrieveErrorMessage(int32_t errorTicket);
  QString qwsPeekErrorMessage(int32_t errorTicket);
  void qwsDiscardErrorMessage(int32_t errorTicket);
  // The ticket of the last failed cloud request of the calling thread; 0 after a success.
  int32_t deverirSyncObtainLastErrorTicket();

  // The cloud object of an instance, defined (or redefined) with where its service answers.
  TDeverirHandle deverirSyncDefineCloudInstance(const QString& cloudInstanceUUID, const QString& address,
                                                bool verifyServerCertificate);
  // The public cloud's address, from the program's setting; empty leaves no public cloud service.
  void deverirSyncSetPublicCloudAddress(const QString& address);
  bool deverirSyncIsUnderMaintenance(const QString& cloudInstanceUUID);

  void deverirSyncSignIn(TDeverirHandle hCloud, const QString& deverirID, const QString& password,
                         void* clientContext);
  void deverirSyncSignIn2FA(TDeverirHandle hCloud, void* observedUserInfo, const QString& verificationCode,
                            void* clientContext);
  void deverirSyncSignIn2FAResendCode(TDeverirHandle hCloud, void* observedUserInfo, void* clientContext);
  void deverirSyncSignInAcceptAgreement(TDeverirHandle hCloud, void* observedUserInfo, bool acceptAgreement,
                                        void* clientContext);
  void deverirSyncSignInIdP(TDeverirHandle hCloud, int32_t IdP, void* clientContext);
  void deverirSyncSignOut(TDeverirHandle hCloud, void* clientContext);
  void deverirSyncCancelSignIn(TDeverirHandle hCloud);
  void deverirSyncCancelSignOut(TDeverirHandle hCloud);
  TQws2FAInfo deverirSyncObtain2FAInfo(void* qws2FAInfoRef);
  // Removes the instance's cache folder; refused while it is signed in.
  bool deverirSyncClearCloudInstanceCache(const QString& cloudInstanceUUID);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};

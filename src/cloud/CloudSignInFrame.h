// The frame through which the user signs in to one cloud account: its pages sign in, expired
// session, two-factor code, sign up and maintenance, stacked, of which the one that fits the
// account's state shows. The frame keeps no account state of its own: it asks the core library
// each time. Every request runs on a worker; the outcomes come back as the core library's
// notifications, queued to the main thread behind the host's form identity.
//
// Main thread only, except the notification handlers, which only read the notice and queue.
#pragma once

#include "engine/CCDeverirCloud.h"
#include "model/NotificationHandlers.h"
#include "theme/ThemePalette.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class TCloudAvatarView;
class TCMCloud;

// A picture of the sign-in pages: a named resource painted for the running theme and the density
// of the device it is painted on, or an own picture in its place (the user's avatar, a loaded
// file) cut to the shape of its mask. Both are fitted, centred, into the largest square of the
// widget, and drawn again when the theme, the density or the size changes.
class TCloudPicture : public QWidget {
  Q_OBJECT

public:
  enum class TMask { None, RoundedCorners };

  TCloudPicture(const QString& objectName, QWidget* parent);

  // The resource's base name; the dark variant is taken while the dark theme runs. Drops the own
  // picture.
  void SetResourceName(const QString& name);
  const QString& ResourceName() const { return FResourceName; }
  // A null picture shows the resource again.
  void SetOwnPicture(const QImage& picture);
  bool ShowsOwnPicture() const { return !FOwnPicture.isNull(); }
  // The file the own picture shows, or is being read from; cleared with the resource's name.
  void SetOwnSource(const QString& path) { FOwnSource = path; }
  const QString& OwnSource() const { return FOwnSource; }
  void SetMask(TMask mask);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QRect Square() const;
  QImage Drawn(int side, qreal ratio) const;

  QString FResourceName;
  QImage FOwnPicture;
  QString FOwnSource;
  TMask FMask = TMask::None;
  // What was drawn last, kept until the name, the theme, the density or the size changes.
  QImage FDrawn;
  QString FDrawnKey;
};

// Reads the image file that pathOf names on a worker, at up to twice size so that a denser screen
// shows it sharp, and shows it on the target while the form of that identity lives, stillWanted
// answers true and the file is a picture; otherwise the target keeps what it shows.
void LoadCloudPictureAsync(uint32_t formID, std::function<QString()> pathOf, TCloudPicture* target, int size,
                           std::function<bool()> stillWanted);
// A cloud instance's own avatar as its cache folder keeps it, on the picture of a form of that
// identity: a file the picture does not show yet is read anew, none shows the default resource.
void ShowCloudInstanceAvatar(uint32_t formID, const QString& cloudInstanceUUID, TCloudPicture* picture,
                             const QString& defaultResourceName);
// A cloud instance's server name as its service last told it; empty before it did.
QString CloudInstanceServerName(const QString& cloudInstanceUUID);

class TCloudLoginFrame : public QWidget, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TCloudLoginFrame)

public:
  enum class TPage { None, SignIn, Expired, TwoFactor, SignUp, Maintenance };

  explicit TCloudLoginFrame(QWidget* parent = nullptr);
  ~TCloudLoginFrame() override;

  uint32_t FormID() const { return FFormID; }
  void SetFormID(uint32_t formID) { FFormID = formID; }
  TCMCloud* CMCloud() const { return FCMCloud; }
  void SetCMCloud(TCMCloud* cloud) { FCMCloud = cloud; }
  bool AuthActionInProgress() const { return FAuthActionInProgress; }
  // Stops a running sign-in, sign-out or code request of the cloud: the window that shows the frame
  // is closing.
  void CancelRunningRequest();
  // Called with the account's core-library handle when the user abandons a sign-in.
  std::function<void(TDeverirHandle)> OnSignInCancel;

  // Registers the observers, sets the texts and shows the page of the account's state; nothing
  // without an account.
  void PrepareShow();
  void RefreshControls() { RefreshPages(); }
  // Empties the pages' error lines: what they named no longer holds (the account's server changed).
  void ClearErrorMessages();
  void SetUsername(const QString& username);
  QWidget* ObtainDefaultActiveControl() const;
  // Enter runs the page's action (handled); Space clicks the focused button (not handled).
  bool HandleKeyDown(int key, Qt::KeyboardModifiers modifiers);
  TPage CurrentPage() const;

  // Notification handlers.
  void OnQwsSigningIn(void*, const QString&, TDeverirHandle, void*, void*);
  void OnQwsSignedIn(void*, const QString&, TDeverirHandle, void*, void*);
  void OnQwsSignInFailed(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsSignedOut(void*, const QString&, TDeverirHandle, void*, void*);
  void OnQwsShowAgreementAndSignInRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsShow2FAAndSignInRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsShowVerifyEmailRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsShowFirstTimePasswordUpdateRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsShowPasswordUpdateRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsSignInExpired(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsMaintenance(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsMaintenanceEnded(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsCloudInstanceInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);
  void OnQwsUserInfoChanged(void*, const QString&, TDeverirHandle, void* ccUserInfo, void*);

  // The controls, by their names.
  TCloudPicture* imgSignInAvatar;
  // Round, drawn as the account area draws the user's avatar.
  TCloudAvatarView* imgExpiredAvatar;
  TCloudPicture* img2FAAvatar;
  TCloudPicture* imgMaintenance;
  QLabel* laSignInServerName;
  QLineEdit* edSignInID;
  QLineEdit* edSignInPassword;
  QPushButton* btSignIn;
  QLabel* spSignIn;
  QPushButton* btSignInGoogle;
  QLabel* laSignInErrorMessage;
  QLabel* laSignInCreateDeverirID;
  QLabel* laSignInForgotPassword;
  QLabel* laSignInWhatIsDeverirCloud;
  // The help bar's separators around "Forgot Password"; shown with the links beside it.
  QLabel* laSignInHelpSeparator;
  QLabel* laSignInHelpSeparator2;
  QLabel* laExpiredLoginID;
  QLineEdit* edExpiredPassword;
  QPushButton* btExpiredSignIn;
  QLabel* laExpiredErrorMessage;
  QLabel* laExpiredSignOut;
  QLabel* laExpiredForgotPassword;
  // The back link of the code page: the arrow picture and its text, either one leaves the page.
  QWidget* pl2FABack;
  TCloudPicture* img2FABack;
  QLabel* la2FABack;
  QLabel* la2FAServerName;
  QLabel* la2FAEnterCode;
  QLabel* la2FAResendCode;
  QLineEdit* ed2FACode;
  QPushButton* bt2FAVerify;
  QLabel* la2FAErrorMessage;
  QLabel* la2FAHelp;
  QLabel* laMaintenanceMessage;
  QPushButton* btMaintenanceRefresh;
  QLabel* laMaintenanceSignOut;
  QWidget* plSignIn;
  QWidget* plSignInExpired;
  QWidget* plSignIn2FA;
  QWidget* plSignUp;
  QWidget* plMaintenance;
  QTimer tiSigningIn;
  QTimer tiExpiredSigningIn;
  QTimer ti2FAResendCode;

signals:
  // The service answered whether its maintenance is over: the host shows the account's page anew
  // (a signed-in account's usage is no page of this frame).
  void MaintenanceStateRefreshed();

private:
  void BuildSignInPage();
  void BuildExpiredPage();
  void Build2FAPage();
  void BuildMaintenancePage();
  void SetTexts();
  void ApplyThemeColors();
  TThemeColor ObtainLinkColor() const;
  void RefreshPages();
  void LayoutPage(TPage page);
  void DisableControls() { SetControlsEnabled(false); }
  void EnableControls() { SetControlsEnabled(true); }
  void SetControlsEnabled(bool enabled);
  void ClearPasswords();
  void ClearSecretInputs();
  void StopSignInTimers();
  void BusyStep();
  void ResendStep();
  void StartResendCountdown();
  void QueueStep(std::function<void()> step);
  bool ForThisCloud(void* session) const;

  bool IsSignedIn() const;
  bool IsSignInExpired() const;
  // -1 for an account signed in with its ID and password.
  int32_t ObtainSignedInIdP() const;
  bool IsUnderMaintenance() const;
  bool IsPrivateCloud() const;
  bool IsPublicCloud() const;
  QString CloudInstanceUUID() const;
  TDeverirHandle CloudHandle() const;
  QString EmptyCredentialsText() const;

  void SignIn();
  void SignInExpired();
  void SignInIdP();
  void SignIn2FA();
  void SignIn2FAResendCode();
  void Leave2FA();
  void SignOut();
  void AbortSignIn();
  bool AskAcceptAgreement();
  void ResendVerificationEmail();
  // The service wants a new password set on its web page first: asked, then the page opened.
  void AskSetPassword(const QString& address, const QString& message, const QString& caption);
  void RefreshMaintenanceState();
  void OpenForgotPassword();
  void OpenPageForTypedID(QString (TCCDeverirCloudFamily::*addressOf)(const QString&, const QString&));
  void OpenWebPage(const QString& key);
  void OpenWebPageOf(const QJsonObject& info, const QString& key);
  void ShowSignInError(int32_t ticket);
  // The message where the page shown takes errors.
  void ShowSignInMessage(const QString& message);
  void FocusIfPossible(QWidget* widget);
  // The public cloud's emblem, or a private cloud's default picture and then its own avatar once
  // that is cached and loaded, on the sign-in and two-factor pages.
  void ShowCloudPicture(TCloudPicture* picture);
  // The default user picture, then the signed-in user's cached avatar once its file is found to
  // be a picture.
  void ShowUserAvatar(const QString& userUUID);

  uint32_t FFormID = 0;
  TCMCloud* FCMCloud = nullptr;
  bool FSignInIdP = false;
  void* FSignInInfo = nullptr;
  TQws2FAInfo F2FAInfo;
  bool FShow2FA = false;
  bool FShowSignUp = false;
  bool FAuthActionInProgress = false;
  bool FPrepared = false;
  int FSigningInTick = 0;
  int FResendSeconds = 0;
  // The instance's own texts (server name, web addresses), read on a worker.
  QJsonObject FInstanceInfo;
  // The user whose avatar the expired page shows or is loading.
  QString FAvatarUserUUID;
  // The control that had the focus when the controls were disabled.
  QPointer<QWidget> FFocusWhileDisabled;
  QStackedLayout* FPages;
  QWidget* FNoPage;
};

// The conflict box of objects kept in step with a cloud service: a connection (or a workspace
// file) whose local version differs from the server's, or that is gone from the server. It tells
// who changed each version and when, and lets the user keep the local version, keep the server's,
// or keep both by saving the local one under a new name; a gone object may be uploaded again.
// Several objects are resolved at once with the local or the server's versions. The details are
// fetched and the choice sent on workers; a late answer for a box that is gone is dropped.
#pragma once

#include "DeverirAbi.h"
#include "cloud/CloudMembersAvatar.h"
#include "forms/BaseForm.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCMBase;

enum TSolveConflictMethod { scmKeepServer = 0, scmKeepLocal = 1, scmKeepBoth = 2 };

class TResolveConflictDialogForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TResolveConflictDialogForm(QWidget* owner = nullptr);

  void PrepareShow(TDeverirHandle fileHandle);
  void PrepareShow(const QList<TDeverirHandle>& fileHandles);
  TDeverirHandle NewObjectHandle() const { return FNewObjectHandle; }
  bool ExistInCloud() const { return FExistInCloud; }
  // Whether the details are being fetched or the choice sent.
  bool Busy() const { return FBusy; }

  QRadioButton* rbKeepServer;
  QRadioButton* rbKeepLocal;
  QRadioButton* rbKeepBoth;
  QLineEdit* edNewName;
  QPushButton* btResolveNow;
  QPushButton* btResolveLater;
  QLabel* laKeepLocal;
  QLabel* laKeepServer;
  QLabel* laKeepBoth;
  QLabel* laDescription;
  QLabel* laKeepLocalInfo;
  QLabel* laKeepServerInfo;
  TCloudAvatarView* imKeepLocal;
  TCloudAvatarView* imKeepServer;
  QLabel* laPreparing;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void ShowDetails(bool show);
  void StartPreparing(const QList<TDeverirHandle>& handles);
  void FillDetails();
  void FillOne(TCMBase* object);
  void FillSeveral();
  void ShowGoneObject();
  void CentreAvatar(QWidget* image, const QLabel* info);
  void UpdateResolveNow();
  void ResolveNowClick();

  TDeverirHandle FFileHandle = 0;
  TDeverirHandle FNewObjectHandle = 0;
  bool FExistInCloud = true;
  bool FBusy = false;
  QList<TDeverirHandle> FFileHandleList;
};

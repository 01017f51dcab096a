// The add-members picker of a private cloud's project: the users the service offers as
// candidates, less the project's members, each row with avatar, name and user ID and a tick; a
// search over names and user IDs, Select All and Unselect All (also over rows the search hides),
// and one set of rights for all. It sends nothing itself: the members dialog adds the ticked users.
#pragma once

#include "cloud/CloudMembersAvatar.h"
#include "engine/CCDeverirCloud.h"
#include "forms/BaseForm.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTimer>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;

// The candidates in their shown order (first name, last name, user ID), each with its tick.
class TCloudAddMembersModel : public QAbstractListModel {
  Q_OBJECT
public:
  enum TRole { UserIDRole = Qt::UserRole + 1, AvatarPathRole };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void SetCandidates(QList<STCloudProjectMemberCandidateInfo> candidates);
  // The user's avatar file arrived (or changed): the user's row shows it.
  void SetAvatar(const QString& userUUID, const QString& path);
  // The users whose row shows no avatar of their own.
  QStringList UsersWithoutAvatar() const;
  void SetAllTicked(bool ticked);
  void Toggle(int row);
  int TickedCount() const;
  QList<STCloudProjectMemberCandidateInfo> Ticked() const;

private:
  QList<STCloudProjectMemberCandidateInfo> FCandidates;
  QList<bool> FTicked;
};

// The search: a row shows when its upper-cased user ID, or first name, a blank and last name,
// holds the upper-cased text (only the letters a to z change case).
class TCloudAddMembersFilter : public QSortFilterProxyModel {
  Q_OBJECT
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void SetSearch(const QString& text);

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
  QString FSearch;
};

class TCloudAddMembersDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The rows' pictures of that file are read again when next drawn.
  void ForgetAvatar(const QString& path) { FAvatars.Forget(path); }

private:
  mutable TCloudAvatarCache FAvatars;
};

class TDeverirSyncAddProjectMembersForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TDeverirSyncAddProjectMembersForm(QWidget* owner = nullptr);
  ~TDeverirSyncAddProjectMembersForm() override;

  // Fetches the candidates of the project on a worker; the users of filterUserUUIDs (the
  // members) are not offered.
  void PrepareShow(TDeverirHandle hCloud, const TCloudProjectInfo& project, const QStringList& filterUserUUIDs);
  QList<STCloudProjectMemberCandidateInfo> SelectedCandidateInfoList() const { return FModel->Ticked(); }
  TCMCloudProjectRights SelectedRights() const;

  TCloudAddMembersModel* Candidates() const { return FModel; }
  TCloudAddMembersFilter* Filter() const { return FFilter; }

  QLabel* laSelected = nullptr;
  QLabel* laCandidateLoading = nullptr;
  QLineEdit* edSearch = nullptr;
  QListView* vtCandidate = nullptr;
  QComboBox* cbRights = nullptr;
  QPushButton* btAdd = nullptr;
  QPushButton* btCancel = nullptr;
  QMenu* PopupMenuCandidate = nullptr;

  // Closing while the candidates load stops their request.
  void done(int result) override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CandidatesFetched(bool fetched, const QList<STCloudProjectMemberCandidateInfo>& candidates,
                         const QString& message);
  void UpdateSelectedLabel();
  void UserAvatarsFetched(const QStringList& userUUIDs);

  TCloudAddMembersModel* FModel;
  TCloudAddMembersFilter* FFilter;
  QStringList FFilterUserUUIDList;
  TCloudAddMembersDelegate* FDelegate;
  TDeverirHandle FCloud = 0;
  QString FCloudInstanceUUID;
  QTimer tiCandidateLoading;
  int FLoadingDots = 0;
  // The avatars the service sent since the list showed; a candidate's row shows its own.
  TCloudAvatarNotices FAvatarNotices{*this, [this](const QStringList& userUUIDs) { UserAvatarsFetched(userUUIDs); }};
};

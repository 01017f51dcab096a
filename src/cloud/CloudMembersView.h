// The member rows of the members dialog: a model of the member records with what the user has
// chosen for each but not applied yet (other rights, a removal mark), and the delegate that draws
// a row as avatar, name, user ID, rights box (or "Owner") and remove button and hands the clicks
// on those to the dialog.
#pragma once

#include "cloud/CloudMembersAvatar.h"
#include "engine/CCDeverirCloud.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class QListView;

class TCloudMembersModel : public QAbstractListModel {
  Q_OBJECT
public:
  enum TRole {
    UserIDRole = Qt::UserRole + 1,
    RightsRole,        // the rights the row's box shows
    RecordRightsRole,  // the rights the service holds
    MarkedRole,        // marked for removal
    OwnerRole,
    SelfRole,          // the signed-in user's row
    RightsEnabledRole, // the box may be changed
    RemoveEnabledRole, // the remove button may be pressed
    AvatarPathRole,
  };

  explicit TCloudMembersModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // A row whose rights box may change is editable: the box is its editor.
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  const QList<STCloudProjectMemberInfo>& Members() const { return FMembers; }
  // The rows follow the records anew: every choice and mark not applied is dropped.
  void SetMembers(const QList<STCloudProjectMemberInfo>& members);
  void SetSelf(const QString& userUUID, bool canModify);
  // Off while the add panel is open: no box and no remove button of another member may change.
  void SetRowControlsEnabled(bool enabled);
  void ChooseRights(int row, TCMCloudProjectRights rights);
  void Mark(int row);
  // The member's avatar file changed; the row's choices stay.
  void SetAvatar(const QString& userUUID, const QString& path);
  const QString& SelfUserUUID() const { return FSelf; }

  // The rows whose box shows rights other than the service's, and those marked for removal;
  // the owner's row never.
  QList<STCloudProjectMemberUpdateEntry> ChangedRights() const;
  QStringList MarkedUserUUIDs() const;

private:
  struct TChoice {
    TCMCloudProjectRights Rights = CloudProjectRightsNone;
    bool Marked = false;
  };
  bool IsSelf(int row) const;
  void RowsChanged();

  QList<STCloudProjectMemberInfo> FMembers;
  QList<TChoice> FChoices;
  QString FSelf;
  bool FCanModify = false;
  bool FRowControlsEnabled = true;
};

class TCloudMembersDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  explicit TCloudMembersDelegate(QListView* view);

  // The parts of a row, in the view's coordinates.
  QRect AvatarRect(const QRect& row) const;
  QRect RightsRect(const QRect& row) const;
  QRect RemoveRect(const QRect& row) const;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  // The rows' pictures of that file are read again when next drawn.
  void ForgetAvatar(const QString& path) { FAvatars.Forget(path); }

signals:
  void RemoveClicked(int row);
  void RightsChosen(int row, TCMCloudProjectRights rights);

private:
  int Scaled(int value) const;

  QListView* FView;
  mutable TCloudAvatarCache FAvatars;
};

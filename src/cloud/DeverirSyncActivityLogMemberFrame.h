// The members of the project the activity log shows: one avatar per member in rows, ordered by
// role (owner, the signed-in user, managers, editors, viewers, then those without an account),
// with name, user id and rights as the hint, and an add-member button after the last avatar.
#pragma once

#include "engine/CCDeverirCloud.h"

#include <QFrame>
#include <QList>

class QLabel;
class QToolButton;
class TDeverirSyncActivityLog;

// Smaller first; 10 more for a member without an account.
int MemberSortRank(const STCloudProjectMemberInfo& member, const QString& signedInUserUUID);
// Sorts by rank, then first name, last name and user id in natural order.
void SortMembers(QList<STCloudProjectMemberInfo>& members, const QString& signedInUserUUID);
QString MemberHint(const STCloudProjectMemberInfo& member);

class TDeverirSyncActivityLogMemberFrame : public QFrame {
  Q_OBJECT
public:
  explicit TDeverirSyncActivityLogMemberFrame(TDeverirSyncActivityLog* log, QWidget* parent);

  void LoadMemberList(QList<STCloudProjectMemberInfo> members);
  void ReloadAvatar();
  void Clear();

  QToolButton* AddMemberButton() const { return btAddMember; }
  QList<QLabel*> Avatars() const { return FAvatars; }
  const QList<STCloudProjectMemberInfo>& Members() const { return FMembers; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  // The avatars and the add button in rows that fit the width.
  QPoint PlaceOf(qsizetype index, int width) const;
  int HeightFor(int width) const;
  void ArrangeAvatars();

  TDeverirSyncActivityLog* FActivityLogMain;
  QList<STCloudProjectMemberInfo> FMembers;
  QList<QLabel*> FAvatars;
  QToolButton* btAddMember;
  // The line along the bottom, under the avatars.
  QWidget* plSeperatorBottom;
};

/*
 * Shows a project's members as avatars that wrap to the width, with the add button in the place
 * after the last one. A load sorts its own copy of the list and makes one label per member, so
 * FMembers and FAvatars match by index; ReloadAvatar then fetches the pictures and lays everything
 * out. PlaceOf gives both the positions and the height, so the two agree. The frame fixes its own
 * height from its width at each load, clear and resize.
 */
#include "cloud/DeverirSyncActivityLogMemberFrame.h"

#include "cloud/CloudProjectRights.h"
#include "cloud/DeverirSyncActivityLog.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "model/CMProject.h"
#include "theme/ThemePalette.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int MemberMargin = 8;

QString MemberRightsText(TCMCloudProjectRights rights)
{
  return rights == CloudProjectRightsFull ? Translate(u"Owner"_s) : CloudProjectRightsToText(rights);
}

// A plus in a circle, drawn in the palette's colours.
QIcon AddMemberIcon(const QPalette& palette, int size)
{
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette.color(QPalette::PlaceholderText), 1.5, Qt::DashLine));
  // The circle lies one pixel inside the picture, so its 1.5 pixel pen, reaching 0.75 pixels
  // outwards, is not cut at the border.
  painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  painter.setPen(QPen(palette.color(QPalette::Text), 2));
  painter.drawLine(QPointF(size / 2.0, size * 0.3), QPointF(size / 2.0, size * 0.7));
  painter.drawLine(QPointF(size * 0.3, size / 2.0), QPointF(size * 0.7, size / 2.0));
  return QIcon(picture);
}

} // namespace

int MemberSortRank(const STCloudProjectMemberInfo& member, const QString& signedInUserUUID)
{
  int rank = 5;
  // The first match wins: a signed-in user who owns the project ranks 0, not 1. Rights that match
  // no case keep 5.
  if (member.rights == CloudProjectRightsFull)
    rank = 0;
  else if (!signedInUserUUID.isEmpty() && member.userUUID == signedInUserUUID)
    rank = 1;
  else if (member.rights == CloudProjectRightsManage)
    rank = 2;
  else if (member.rights == CloudProjectRightsWrite)
    rank = 3;
  else if (member.rights == CloudProjectRightsRead)
    rank = 4;
  // Ranks end at 5, so the 10 puts a member without an account behind all who have one: such an
  // editor gets 13.
  return member.isRegistered ? rank : rank + 10;
}

void SortMembers(QList<STCloudProjectMemberInfo>& members, const QString& signedInUserUUID)
{
  std::stable_sort(members.begin(), members.end(),
                   [&](const STCloudProjectMemberInfo& a, const STCloudProjectMemberInfo& b) {
                     const int rankA = MemberSortRank(a, signedInUserUUID);
                     const int rankB = MemberSortRank(b, signedInUserUUID);
                     if (rankA != rankB)
                       return rankA < rankB;
                     for (const auto field : {&STCloudProjectMemberInfo::firstName, &STCloudProjectMemberInfo::lastName,
                                              &STCloudProjectMemberInfo::userID})
                       if (const int order = CompareTextNatural(a.*field, b.*field); order != 0)
                         return order < 0;
                     // Equal members must answer false both ways round for the sort to be valid;
                     // they keep the order they came in.
                     return false;
                   });
}

QString MemberHint(const STCloudProjectMemberInfo& member)
{
  const QString rights = MemberRightsText(member.rights);
  if (!member.firstName.isEmpty() || !member.lastName.isEmpty())
    return member.firstName + u' ' + member.lastName + u" ("_s + member.userID + u")\r\n"_s + rights;
  return member.userID + u"\r\n"_s + rights;
}

TDeverirSyncActivityLogMemberFrame::TDeverirSyncActivityLogMemberFrame(TDeverirSyncActivityLog* log, QWidget* parent)
    : QFrame(parent), FActivityLogMain(log)
{
  setObjectName(u"MemberFrame"_s);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  btAddMember = new QToolButton(this);
  btAddMember->setObjectName(u"btAddMember"_s);
  btAddMember->setAutoRaise(true);
  btAddMember->setToolTip(Translate(u"Add Member"_s));
  plSeperatorBottom = NewNamedPanel(this, u"plSeperatorBottom"_s);
  plSeperatorBottom->setFixedHeight(1);
  // Its own background, not the list's base it lies on.
  plSeperatorBottom->setBackgroundRole(QPalette::Window);
  BindThemeColor(plSeperatorBottom, QPalette::Window, TThemeColor::CloudMemberSeparator);
  connect(btAddMember, &QToolButton::clicked, this, [this] {
    // Both are looked up at the click, so the handler and the project may be set after the frame
    // is made; without either the click does nothing.
    if (FActivityLogMain->AddMember && FActivityLogMain->CMProject())
      FActivityLogMain->AddMember(FActivityLogMain->CMProject()->CCHandle());
  });
}

void TDeverirSyncActivityLogMemberFrame::LoadMemberList(QList<STCloudProjectMemberInfo> members)
{
  Clear();
  SortMembers(members, FActivityLogMain->SignedInUserUUID());
  FMembers = members;
  for (const STCloudProjectMemberInfo& member : std::as_const(FMembers)) {
    auto* avatar = new QLabel(this);
    avatar->setObjectName(u"MemberAvatar"_s);
    avatar->setToolTip(PlainToolTip(MemberHint(member)));
    avatar->show();
    FAvatars.append(avatar);
  }
  ReloadAvatar();
}

void TDeverirSyncActivityLogMemberFrame::ReloadAvatar()
{
  const int size = FActivityLogMain->AvatarPool().AvatarSize();
  // A member listed before the avatar arrived has no path yet: the client is asked again.
  TDeverirSyncActivityAvatarPool& pool = FActivityLogMain->AvatarPool();
  for (qsizetype i = 0; i < FAvatars.size(); ++i) {
    STCloudProjectMemberInfo& member = FMembers[i];
    // The path found is kept in the member and handed to the pool again at the next reload.
    member.avatarImagePath = pool.AvatarPathOf(member.userUUID, member.avatarImagePath);
    FAvatars[i]->setPixmap(pool.Avatar(member.avatarImagePath));
  }
  // The icon is a finished picture, so it is drawn anew here to follow the palette and the avatar
  // size.
  btAddMember->setIcon(AddMemberIcon(palette(), size));
  btAddMember->setIconSize(QSize(size, size));
  updateGeometry();
  ArrangeAvatars();
}

void TDeverirSyncActivityLogMemberFrame::Clear()
{
  // The labels are deleted at once, so the lists must be empty before ArrangeAvatars walks them.
  // The add button then moves to the first place.
  qDeleteAll(FAvatars);
  FAvatars.clear();
  FMembers.clear();
  updateGeometry();
  ArrangeAvatars();
}

int TDeverirSyncActivityLogMemberFrame::heightForWidth(int width) const { return HeightFor(width); }

void TDeverirSyncActivityLogMemberFrame::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  ArrangeAvatars();
}

// Where the avatar of a place in the rows lies; the place after the last avatar is the add
// button's.
QPoint TDeverirSyncActivityLogMemberFrame::PlaceOf(qsizetype index, int width) const
{
  const int size = FActivityLogMain->AvatarPool().AvatarSize();
  int x = MemberMargin;
  int row = 0;
  for (qsizetype i = 0; i < index; ++i) {
    // Asks whether another avatar fits to the right of this one with its margins. With avatars of
    // 32 and a width of 130, 88 and then 128 are below 130, so x goes 8, 48, 88; the next sum is
    // 168, so place 3 starts row 1 at y 48. A row holds at least one avatar, however narrow the
    // frame.
    if (MemberMargin + x + 2 * size + MemberMargin < width) {
      x += size + MemberMargin;
    } else {
      x = MemberMargin;
      ++row;
    }
  }
  return {x, MemberMargin + row * (MemberMargin + size)};
}

int TDeverirSyncActivityLogMemberFrame::HeightFor(int width) const
{
  // Measured from the add button's place, which may have wrapped to a row of its own. With no
  // members and avatars of 32 this is 8 + 32 + 8 + 1 = 49.
  return PlaceOf(FAvatars.size(), width).y() + FActivityLogMain->AvatarPool().AvatarSize() + MemberMargin +
         plSeperatorBottom->height();
}

void TDeverirSyncActivityLogMemberFrame::ArrangeAvatars()
{
  const int size = FActivityLogMain->AvatarPool().AvatarSize();
  for (qsizetype i = 0; i < FAvatars.size(); ++i)
    FAvatars[i]->setGeometry(QRect(PlaceOf(i, width()), QSize(size, size)));
  btAddMember->setGeometry(QRect(PlaceOf(FAvatars.size(), width()), QSize(size, size)));
  const int height = HeightFor(width());
  // Fixing the height can resize the frame and so lead back here; the comparison ends that round,
  // as the minimum height is then already the wanted one.
  if (minimumHeight() != height)
    setFixedHeight(height);
  plSeperatorBottom->setGeometry(0, height - plSeperatorBottom->height(), width(), plSeperatorBottom->height());
}

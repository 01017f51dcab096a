/*
 * Keeps the member records beside the choices not yet applied and paints each row from them. The
 * two lists run in parallel by row, and the delegate reads them only through the model's roles,
 * which also decide what may be clicked. A click or a pick in the rights box does not change the
 * model: the delegate emits a signal, and the row looks different only once ChooseRights or Mark
 * is called. The rectangles used for painting also serve for hit tests and for placing the editor,
 * so a change to one moves all three.
 */
#include "cloud/CloudMembersView.h"

#include "cloud/CloudProjectRights.h"
#include "core/Localization.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Sizes in pixels at 96 dpi; Scaled converts them for the view's screen.
constexpr int MemberAvatarSide = 36;
constexpr int RowGap = 21;
constexpr int SideMargin = 20;
constexpr int RightsWidth = 150;
constexpr int RemoveSide = 16;

// Missing details are tested first, so an unregistered member whose details were not fetched shows
// as unknown, not as being invited.
QString MemberNameLine(const STCloudProjectMemberInfo& member)
{
  if (!member.isUserInfoFetched)
    return u"("_s + Translate(u"Unknown"_s) + u")"_s;
  if (!member.isRegistered)
    return u"("_s + Translate(u"Inviting unregistered user"_s) + u"...)"_s;
  return member.firstName + u' ' + member.lastName;
}

} // namespace

int TCloudMembersModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(FMembers.size()); }

bool TCloudMembersModel::IsSelf(int row) const { return !FSelf.isEmpty() && FMembers.at(row).userUUID == FSelf; }

QVariant TCloudMembersModel::data(const QModelIndex& index, int role) const
{
  // Turns away invalid and out-of-range indexes before the row is used on both lists.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const int row = index.row();
  const STCloudProjectMemberInfo& member = FMembers.at(row);
  const TChoice& choice = FChoices.at(row);
  const bool owner = member.rights == CloudProjectRightsFull;
  switch (role) {
  case Qt::DisplayRole:
    return MemberNameLine(member);
  case Qt::ToolTipRole:
  case UserIDRole:
    // Until the details are fetched there is no user ID to show, so the UUID stands in.
    return member.isUserInfoFetched ? member.userID : member.userUUID;
  case RightsRole:
    return int(choice.Rights);
  case RecordRightsRole:
    return int(member.rights);
  case MarkedRole:
    return choice.Marked;
  case OwnerRole:
    return owner;
  case SelfRole:
    return IsSelf(row);
  case RightsEnabledRole:
    return !owner && !choice.Marked && FCanModify && FRowControlsEnabled;
  case RemoveEnabledRole:
    // Unlike the rights box, the remove button also works on the user's own row without the right
    // to modify members. A marked row has both locked, and only SetMembers clears a mark.
    return !owner && !choice.Marked && FRowControlsEnabled && (FCanModify || IsSelf(row));
  case AvatarPathRole:
    return member.avatarImagePath;
  default:
    return {};
  }
}

Qt::ItemFlags TCloudMembersModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
  return data(index, RightsEnabledRole).toBool() ? flags | Qt::ItemIsEditable : flags;
}

void TCloudMembersModel::SetMembers(const QList<STCloudProjectMemberInfo>& members)
{
  const int before = int(FMembers.size());
  const int after = int(members.size());
  // Rows are kept and refilled: the view keeps its scroll position.
  if (after < before) {
    // Going from five members to three removes rows 3 and 4. Both lists must shrink between the
    // begin and end calls, because the view may ask for data as soon as the end call reports the
    // change.
    beginRemoveRows({}, after, before - 1);
    FMembers.resize(after);
    FChoices.resize(after);
    endRemoveRows();
  }
  if (after > before) {
    beginInsertRows({}, before, after - 1);
    FMembers.append(members.mid(before));
    FChoices.resize(after);
    endInsertRows();
  }
  // Only the row count was matched above; a kept row may now belong to another member, so every
  // record and choice is written again.
  FMembers = members;
  for (int i = 0; i < after; ++i)
    FChoices[i] = {FMembers.at(i).rights, false};
  RowsChanged();
}

void TCloudMembersModel::SetSelf(const QString& userUUID, bool canModify)
{
  FSelf = userUUID;
  FCanModify = canModify;
  RowsChanged();
}

void TCloudMembersModel::SetRowControlsEnabled(bool enabled)
{
  FRowControlsEnabled = enabled;
  RowsChanged();
}

// The row must exist. The record keeps the service's rights, so choosing those again makes
// ChangedRights leave the row out.
void TCloudMembersModel::ChooseRights(int row, TCMCloudProjectRights rights)
{
  FChoices[row].Rights = rights;
  emit dataChanged(index(row), index(row));
}

void TCloudMembersModel::Mark(int row)
{
  FChoices[row].Marked = true;
  emit dataChanged(index(row), index(row));
}

QList<STCloudProjectMemberUpdateEntry> TCloudMembersModel::ChangedRights() const
{
  QList<STCloudProjectMemberUpdateEntry> entries;
  for (qsizetype i = 0; i < FMembers.size(); ++i) {
    const STCloudProjectMemberInfo& member = FMembers.at(i);
    // A marked row is reported by MarkedUserUUIDs instead, so one member never appears both as an
    // update and as a removal.
    if (member.rights != CloudProjectRightsFull && !FChoices.at(i).Marked && FChoices.at(i).Rights != member.rights)
      entries.append({member.userUUID, FChoices.at(i).Rights});
  }
  return entries;
}

QStringList TCloudMembersModel::MarkedUserUUIDs() const
{
  QStringList uuids;
  for (qsizetype i = 0; i < FMembers.size(); ++i)
    if (FMembers.at(i).rights != CloudProjectRightsFull && FChoices.at(i).Marked)
      uuids.append(FMembers.at(i).userUUID);
  return uuids;
}

void TCloudMembersModel::SetAvatar(const QString& userUUID, const QString& path)
{
  for (int row = 0; row < FMembers.size(); ++row)
    if (FMembers[row].userUUID == userUUID) {
      FMembers[row].avatarImagePath = path;
      emit dataChanged(index(row), index(row), {AvatarPathRole});
    }
}

void TCloudMembersModel::RowsChanged()
{
  // With no rows the last index would be row -1, which is no valid range to report.
  if (!FMembers.isEmpty())
    emit dataChanged(index(0), index(int(FMembers.size()) - 1));
}

TCloudMembersDelegate::TCloudMembersDelegate(QListView* view) : QStyledItemDelegate(view), FView(view) {}

// Multiplies before dividing so that little is lost to whole numbers: at 120 dpi a gap of 21
// becomes 2520 / 96 = 26.
int TCloudMembersDelegate::Scaled(int value) const { return value * FView->logicalDpiX() / 96; }

QRect TCloudMembersDelegate::AvatarRect(const QRect& row) const
{
  return QRect(row.left() + Scaled(SideMargin), row.top() + Scaled(RowGap), Scaled(MemberAvatarSide), Scaled(MemberAvatarSide));
}

// Worked out from the right edge, leaving room for the remove button. In a row 500 wide at 96 dpi,
// right() is 499, so the box starts at 499 - 20 - 16 - 10 - 150 = 303. The unshown combo box only
// supplies the height the current style gives such a box.
QRect TCloudMembersDelegate::RightsRect(const QRect& row) const
{
  const QComboBox probe;
  const int height = probe.sizeHint().height();
  const int right = row.right() - Scaled(SideMargin) - Scaled(RemoveSide) - Scaled(10);
  const QRect avatar = AvatarRect(row);
  return QRect(right - Scaled(RightsWidth), avatar.center().y() - height / 2, Scaled(RightsWidth), height);
}

QRect TCloudMembersDelegate::RemoveRect(const QRect& row) const
{
  const QRect avatar = AvatarRect(row);
  const int side = Scaled(RemoveSide);
  // QRect::right() is the last pixel inside, hence the + 1: at 96 dpi in a row 500 wide, the
  // button covers 464 to 479 and leaves the 20 pixel margin.
  return QRect(row.right() - Scaled(SideMargin) - side + 1, avatar.center().y() - side / 2, side, side);
}

QSize TCloudMembersDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
  // The gap lies above the avatar, so a row is 36 + 21 = 57 pixels high at 96 dpi.
  return QSize(option.rect.width(), Scaled(MemberAvatarSide + RowGap));
}

void TCloudMembersDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const QPalette& palette = option.palette;
  const QRect row = option.rect;
  const bool marked = index.data(TCloudMembersModel::MarkedRole).toBool();
  painter->save();
  painter->fillRect(row, palette.color(QPalette::Base));
  // The line runs through the middle of the gap above the avatar; the first row has nothing to be
  // parted from.
  if (index.row() > 0) {
    painter->setPen(palette.color(QPalette::Midlight));
    const int y = row.top() + Scaled(RowGap) / 2;
    painter->drawLine(row.left() + Scaled(SideMargin), y, row.right() - Scaled(SideMargin), y);
  }
  const QRect avatar = AvatarRect(row);
  DrawCloudAvatar(*painter,
                  avatar,
                  FAvatars.Avatar(index.data(TCloudMembersModel::AvatarPathRole).toString(), Scaled(MemberAvatarSide),
                                  painter->device()->devicePixelRatioF()),
                  marked);
  const QRect rights = RightsRect(row);
  const int textLeft = avatar.right() + 1 + Scaled(15);
  // What lies between avatar and rights box, less the spacing; longer names and IDs are cut with
  // an ellipsis.
  const int textWidth = rights.left() - Scaled(10) - textLeft;
  const QPalette::ColorGroup group = marked ? QPalette::Disabled : QPalette::Active;
  QFont nameFont = option.font;
  nameFont.setPointSize(12);
  painter->setFont(nameFont);
  painter->setPen(palette.color(group, QPalette::Text));
  const QRect nameRect(textLeft, avatar.top(), textWidth, avatar.height() / 2 + Scaled(2));
  painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                    QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, textWidth));
  painter->setFont(option.font);
  painter->setPen(palette.color(group, QPalette::PlaceholderText));
  // Takes the height the name leaves over: at 96 dpi the name gets 18 + 2 = 20 pixels and the ID
  // the remaining 16 of the avatar's 36.
  const QRect idRect(textLeft, nameRect.bottom() + 1, textWidth, avatar.bottom() - nameRect.bottom());
  painter->drawText(idRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(index.data(TCloudMembersModel::UserIDRole).toString(), Qt::ElideRight,
                                                  textWidth));
  QStyle* style = FView->style();
  if (index.data(TCloudMembersModel::OwnerRole).toBool()) {
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(rights, Qt::AlignCenter | Qt::TextSingleLine, Translate(u"Owner"_s));
  } else {
    // The box is only a drawing, so rows need no widget of their own; a real combo box exists just
    // while a row is edited.
    QStyleOptionComboBox box;
    box.initFrom(FView);
    box.rect = rights;
    box.currentText = CloudProjectRightsToText(
      TCMCloudProjectRights(index.data(TCloudMembersModel::RightsRole).toInt()));
    // initFrom copied the state of the whole view, such as its focus, so it is cleared and the
    // row's own role decides whether the box looks enabled.
    box.state = QStyle::State_None;
    if (index.data(TCloudMembersModel::RightsEnabledRole).toBool())
      box.state |= QStyle::State_Enabled;
    box.palette = palette;
    box.palette.setCurrentColorGroup(box.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled);
    style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, FView);
    style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, FView);
  }
  const QRect remove = RemoveRect(row);
  const bool removeEnabled = index.data(TCloudMembersModel::RemoveEnabledRole).toBool();
  // The button stays drawn as pressed for as long as the row is marked.
  if (marked) {
    QStyleOptionButton pressed;
    pressed.initFrom(FView);
    pressed.rect = remove;
    pressed.state = QStyle::State_Sunken | QStyle::State_On;
    style->drawPrimitive(QStyle::PE_PanelButtonTool, &pressed, painter, FView);
  }
  QPen cross(palette.color(removeEnabled ? QPalette::Active : QPalette::Disabled, QPalette::Text), Scaled(2) * 0.75);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(cross);
  const QRect mark = remove.adjusted(Scaled(4), Scaled(4), -Scaled(4), -Scaled(4));
  // The corners of a QRect lie one pixel inside its true right and bottom edges; the offsets make
  // both strokes of the cross equally long.
  painter->drawLine(mark.topLeft(), mark.bottomRight() + QPoint(1, 1));
  painter->drawLine(mark.topRight() + QPoint(1, 0), mark.bottomLeft() + QPoint(0, 1));
  // Undoes fonts, pens and antialiasing, which would otherwise carry over into whatever the view
  // paints next with this painter.
  painter->restore();
}

QWidget* TCloudMembersDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
  // Returning null keeps the view from opening an editor on a locked row.
  if (!index.data(TCloudMembersModel::RightsEnabledRole).toBool())
    return nullptr;
  auto* box = new QComboBox(parent);
  box->setObjectName(u"cbMemberRights"_s);
  FillCloudProjectRightsBox(box);
  // A choice ends the edit at once: the dialog decides what it means.
  connect(box, &QComboBox::activated, this, [this, box] {
    emit const_cast<TCloudMembersDelegate*>(this)->commitData(box);
    emit const_cast<TCloudMembersDelegate*>(this)->closeEditor(box);
  });
  return box;
}

void TCloudMembersDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
  auto* box = static_cast<QComboBox*>(editor);
  box->setCurrentIndex(box->findData(index.data(TCloudMembersModel::RightsRole).toInt()));
}

// Leaves the model untouched and only reports the pick. Picking the rights already shown emits
// nothing.
void TCloudMembersDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
  const auto* box = static_cast<QComboBox*>(editor);
  const auto rights = TCMCloudProjectRights(box->currentData().toInt());
  if (rights != TCMCloudProjectRights(index.data(TCloudMembersModel::RightsRole).toInt()))
    emit const_cast<TCloudMembersDelegate*>(this)->RightsChosen(index.row(), rights);
}

void TCloudMembersDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex&) const
{
  editor->setGeometry(RightsRect(option.rect));
}

bool TCloudMembersDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
  if (event->type() != QEvent::MouseButtonRelease)
    return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton)
    return false;
  // Position and row rectangle are both in view coordinates, so they compare directly. Clicks on
  // locked controls fall through and return false.
  const QPoint at = mouse->position().toPoint();
  if (RemoveRect(option.rect).contains(at) && index.data(TCloudMembersModel::RemoveEnabledRole).toBool()) {
    emit RemoveClicked(index.row());
    return true;
  }
  if (RightsRect(option.rect).contains(at) && index.data(TCloudMembersModel::RightsEnabledRole).toBool()) {
    // The view opens the editor through flags and createEditor, which both ask RightsEnabledRole
    // again.
    FView->edit(index);
    return true;
  }
  return false;
}

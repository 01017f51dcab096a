/*
 * Lets the user tick candidates for membership of a cloud project and choose the rights they get.
 * PrepareShow starts a request and shows a loading text; its answer comes back through
 * CandidatesFetched, which fills the model and swaps the text for the list. Ticks live in the
 * model, while the search filter sits between model and list, so a tick outlasts a search that
 * hides its row. Model signals keep the count label current. Missing avatars are fetched after the
 * list is filled and put in by UserAvatarsFetched. The loading timer also tells done() whether an
 * answer is still awaited.
 */
#include "cloud/CloudAddMembersForm.h"

#include "cloud/CloudProjectRights.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "engine/CCDeverir.h"
#include "icons/ImageRoutines.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Both sizes are for 96 dpi; the delegate scales them by the widget's logical dpi.
constexpr int CandidateAvatarSide = 36;
constexpr int CandidateRowHeight = 56;

// Upper case of the letters a to z only.
QString AsciiUpper(const QString& text)
{
  QString upper = text;
  for (QChar& c : upper)
    if (c >= u'a' && c <= u'z')
      c = QChar(c.unicode() - 32);
  return upper;
}

QString CandidateNameLine(const STCloudProjectMemberCandidateInfo& candidate)
{
  return candidate.firstName.isEmpty() ? candidate.lastName : candidate.firstName + u' ' + candidate.lastName;
}

} // namespace

int TCloudAddMembersModel::rowCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(FCandidates.size());
}

QVariant TCloudAddMembersModel::data(const QModelIndex& index, int role) const
{
  // The index must be a valid row of this flat list, since the row is used unchecked in both
  // FCandidates and FTicked below.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const STCloudProjectMemberCandidateInfo& candidate = FCandidates.at(index.row());
  switch (role) {
  case Qt::DisplayRole:
    return CandidateNameLine(candidate);
  case Qt::ToolTipRole:
  case UserIDRole:
    return candidate.userID;
  case AvatarPathRole:
    return candidate.avatarImagePath;
  case Qt::CheckStateRole:
    return FTicked.at(index.row()) ? Qt::Checked : Qt::Unchecked;
  default:
    return {};
  }
}

bool TCloudAddMembersModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
    return false;
  // FTicked runs parallel to FCandidates, so the same row addresses both. The signal that follows
  // repaints the row and refreshes the form's count.
  FTicked[index.row()] = value.value<Qt::CheckState>() == Qt::Checked;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags TCloudAddMembersModel::flags(const QModelIndex& index) const
{
  // Ticks change by a click anywhere on the row (Toggle), not by the list's own check handling.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void TCloudAddMembersModel::SetAvatar(const QString& userUUID, const QString& path)
{
  // The loop goes on after a match, so a user listed twice gets the picture on both rows. The
  // signal is sent even when the path is unchanged, which matters when the file behind it was
  // replaced.
  for (int row = 0; row < FCandidates.size(); ++row)
    if (FCandidates[row].userUUID == userUUID) {
      FCandidates[row].avatarImagePath = path;
      emit dataChanged(index(row), index(row), {AvatarPathRole});
    }
}

QStringList TCloudAddMembersModel::UsersWithoutAvatar() const
{
  QStringList users;
  for (const STCloudProjectMemberCandidateInfo& candidate : FCandidates)
    if (candidate.avatarImagePath.isEmpty())
      users.append(candidate.userUUID);
  return users;
}

// Takes the list by value and sorts it before the reset begins, by first name, then last name,
// then user ID; candidates equal in all three keep their incoming order. Every tick is cleared,
// because the old ones belonged to rows that no longer exist.
void TCloudAddMembersModel::SetCandidates(QList<STCloudProjectMemberCandidateInfo> candidates)
{
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const STCloudProjectMemberCandidateInfo& a, const STCloudProjectMemberCandidateInfo& b) {
                     if (const int c = CompareTextNatural(a.firstName, b.firstName))
                       return c < 0;
                     if (const int c = CompareTextNatural(a.lastName, b.lastName))
                       return c < 0;
                     return CompareTextNatural(a.userID, b.userID) < 0;
                   });
  beginResetModel();
  FCandidates = std::move(candidates);
  // Both lists must change between the begin and end of the reset, or a view could read a row that
  // has a candidate but no tick.
  FTicked = QList<bool>(FCandidates.size(), false);
  endResetModel();
}

// Works on the whole model, so rows hidden by a search are ticked or unticked as well. One signal
// covers the full range; an empty model has no last row to name and sends none.
void TCloudAddMembersModel::SetAllTicked(bool ticked)
{
  std::fill(FTicked.begin(), FTicked.end(), ticked);
  if (!FCandidates.isEmpty())
    emit dataChanged(index(0), index(int(FCandidates.size()) - 1), {Qt::CheckStateRole});
}

// The row is a row of this model, not of the filter, and must exist. Going through setData sends
// the change signal that a direct write to FTicked would miss.
void TCloudAddMembersModel::Toggle(int row)
{
  setData(index(row), FTicked.at(row) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

int TCloudAddMembersModel::TickedCount() const { return int(std::count(FTicked.cbegin(), FTicked.cend(), true)); }

// Returns copies in the model's sorted order, including ticked candidates that the current search
// hides.
QList<STCloudProjectMemberCandidateInfo> TCloudAddMembersModel::Ticked() const
{
  QList<STCloudProjectMemberCandidateInfo> ticked;
  for (qsizetype i = 0; i < FCandidates.size(); ++i)
    if (FTicked.at(i))
      ticked.append(FCandidates.at(i));
  return ticked;
}

void TCloudAddMembersFilter::SetSearch(const QString& text)
{
  // The search text is folded once here, and each row's texts are folded the same way when tested.
  // Only a to z ignore case; an accented letter must be typed in the case it is stored in.
  FSearch = AsciiUpper(text);
  invalidateFilter();
}

bool TCloudAddMembersFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
  if (FSearch.isEmpty())
    return true;
  const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
  // A row stays if the text occurs anywhere in the user ID or in the shown name. "ann" finds both
  // the ID "joanna1" and the name "Ann Lee".
  return AsciiUpper(index.data(TCloudAddMembersModel::UserIDRole).toString()).contains(FSearch) ||
         AsciiUpper(index.data().toString()).contains(FSearch);
}

QSize TCloudAddMembersDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
  // At 144 dpi a row is 56 * 144 / 96 = 84 pixels high. The list uses uniform item sizes, so this
  // must not depend on the row. The option must carry a widget.
  return QSize(option.rect.width(), CandidateRowHeight * option.widget->logicalDpiX() / 96);
}

// Draws the whole row itself without calling the base class, so no selection or focus mark
// appears. Positions run from left to right, each part placed from the right edge of the one
// before it.
void TCloudAddMembersDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const QWidget* widget = option.widget;
  const auto scaled = [widget](int v) { return v * widget->logicalDpiX() / 96; };
  const QPalette& palette = option.palette;
  const QRect row = option.rect;
  painter->save();
  painter->fillRect(row, palette.color(QPalette::Base));
  // The row number is the filter's, so the topmost row shown has no divider above it, whatever the
  // search leaves.
  if (index.row() > 0) {
    painter->setPen(palette.color(QPalette::Midlight));
    painter->drawLine(row.left() + scaled(12), row.top(), row.right() - scaled(12), row.top());
  }
  QStyleOptionButton check;
  check.initFrom(widget);
  const int indicator = widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, &check, widget);
  check.rect = QRect(row.left() + scaled(12), row.center().y() - indicator / 2, indicator, indicator);
  // Replaces the state that initFrom copied from the list, so that the list's own focus or hover
  // does not show on every check box.
  check.state = QStyle::State_Enabled |
                (index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On
                                                                                         : QStyle::State_Off);
  widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);
  // QRect::right() is the last pixel inside, hence the + 1. At 96 dpi with a 13-pixel indicator in
  // a row starting at 0, the box covers 12 to 24, the avatar starts at 33 and the text at 84.
  const QRect avatar(check.rect.right() + 1 + scaled(8), row.center().y() - scaled(CandidateAvatarSide) / 2, scaled(CandidateAvatarSide),
                     scaled(CandidateAvatarSide));
  DrawCloudAvatar(*painter, avatar,
                  FAvatars.Avatar(index.data(TCloudAddMembersModel::AvatarPathRole).toString(), scaled(CandidateAvatarSide),
                                  PaintedPixelRatio(*painter)),
                  false);
  const int left = avatar.right() + 1 + scaled(15);
  const int width = row.right() - left - scaled(8);
  QFont nameFont = option.font;
  nameFont.setPointSize(12);
  painter->setFont(nameFont);
  painter->setPen(palette.color(QPalette::Text));
  // The name sits at the bottom of the upper half and the user ID at the top of the lower half, so
  // the two lines meet at the middle of the row. Each is elided with the metrics of the font it is
  // drawn in; other metrics would cut it at the wrong place.
  painter->drawText(QRect(left, row.top(), width, row.height() / 2), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                    QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, width));
  painter->setFont(option.font);
  painter->setPen(palette.color(QPalette::PlaceholderText));
  painter->drawText(QRect(left, row.top() + row.height() / 2, width, row.height() / 2),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(index.data(TCloudAddMembersModel::UserIDRole).toString(),
                                                  Qt::ElideRight, width));
  painter->restore();
}

TDeverirSyncAddProjectMembersForm::TDeverirSyncAddProjectMembersForm(QWidget* owner)
  : TBaseForm(owner), FModel(new TCloudAddMembersModel(this)), FFilter(new TCloudAddMembersFilter(this))
{
  setObjectName(u"DeverirSyncAddProjectMembersForm"_s);
  setWindowTitle(Translate(u"Add Members"_s));
  resize(GetScaledValue(480), GetScaledValue(360));
  laSelected = new QLabel(this);
  laSelected->setObjectName(u"laSelected"_s);
  edSearch = new QLineEdit(this);
  edSearch->setObjectName(u"edSearch"_s);
  edSearch->setPlaceholderText(Translate(u"Search"_s));
  edSearch->setClearButtonEnabled(true);
  edSearch->installEventFilter(this);
  edSearch->hide();
  FFilter->setSourceModel(FModel);
  vtCandidate = new QListView(this);
  vtCandidate->setObjectName(u"vtCandidate"_s);
  vtCandidate->setModel(FFilter);
  // A view does not take ownership of its delegate; the list is made its parent so that both go
  // together.
  FDelegate = new TCloudAddMembersDelegate(vtCandidate);
  vtCandidate->setItemDelegate(FDelegate);
  vtCandidate->setUniformItemSizes(true);
  vtCandidate->setSelectionMode(QAbstractItemView::NoSelection);
  vtCandidate->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  vtCandidate->setContextMenuPolicy(Qt::CustomContextMenu);
  vtCandidate->installEventFilter(this);
  vtCandidate->hide();
  laCandidateLoading = new QLabel(Translate(u"Loading"_s), this);
  laCandidateLoading->setObjectName(u"laCandidateLoading"_s);
  laCandidateLoading->setAlignment(Qt::AlignCenter);
  laCandidateLoading->setWordWrap(true);
  laCandidateLoading->setAutoFillBackground(true);
  laCandidateLoading->setBackgroundRole(QPalette::Base);
  PopupMenuCandidate = new QMenu(this);
  QAction* miSelectAll = PopupMenuCandidate->addAction(Translate(u"Select All"_s));
  QAction* miUnselectAll = PopupMenuCandidate->addAction(Translate(u"Unselect All"_s));
  cbRights = new QComboBox(this);
  cbRights->setObjectName(u"cbRights"_s);
  FillCloudProjectRightsBox(cbRights);
  btAdd = new QPushButton(Translate(u"Add"_s), this);
  btAdd->setObjectName(u"btAdd"_s);
  btAdd->setDefault(true);
  btCancel = new QPushButton(Translate(u"Cancel"_s), this);
  btCancel->setObjectName(u"btCancel"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(GetScaledValue(6), GetScaledValue(8), GetScaledValue(6), GetScaledValue(8));
  layout->addWidget(laSelected);
  layout->addWidget(edSearch);
  // The list and the loading text share one place, so swapping them does not move the rest of the
  // dialog.
  auto* stack = new QStackedLayout;
  stack->setStackingMode(QStackedLayout::StackAll);
  stack->addWidget(vtCandidate);
  stack->addWidget(laCandidateLoading);
  layout->addLayout(stack, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(cbRights);
  bottom->addStretch(1);
  bottom->addWidget(btAdd);
  bottom->addWidget(btCancel);
  layout->addLayout(bottom);
  // A stack shows all its pages; the list shows once the candidates are there.
  vtCandidate->hide();
  btAdd->setMinimumWidth(GetScaledValue(100));
  btCancel->setMinimumWidth(GetScaledValue(100));
  cbRights->setMinimumWidth(GetScaledValue(150));
  connect(btAdd, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(edSearch, &QLineEdit::textChanged, FFilter, &TCloudAddMembersFilter::SetSearch);
  // The clicked index belongs to the filter. With a search active, row 0 of the list may be row 7
  // of the model, so it is mapped back before the tick changes.
  connect(vtCandidate, &QListView::clicked, this,
          [this](const QModelIndex& index) { FModel->Toggle(FFilter->mapToSource(index).row()); });
  connect(FModel, &QAbstractItemModel::dataChanged, this, &TDeverirSyncAddProjectMembersForm::UpdateSelectedLabel);
  // SetCandidates resets the model without sending dataChanged, so the label needs this signal too
  // to show the new total.
  connect(FModel, &QAbstractItemModel::modelReset, this, &TDeverirSyncAddProjectMembersForm::UpdateSelectedLabel);
  connect(vtCandidate, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenuCandidate->popup(vtCandidate->viewport()->mapToGlobal(at)); });
  connect(miSelectAll, &QAction::triggered, this, [this] { FModel->SetAllTicked(true); });
  connect(miUnselectAll, &QAction::triggered, this, [this] { FModel->SetAllTicked(false); });
  tiCandidateLoading.setInterval(500);
  connect(&tiCandidateLoading, &QTimer::timeout, this, [this] {
    // The remainder is taken before use and the count raised after it, so the text cycles through
    // 0, 1, 2 and 3 dots: a count of 4 becomes 0 again.
    FLoadingDots %= 4;
    laCandidateLoading->setText(Translate(u"Loading"_s) + QString(FLoadingDots, u'.'));
    ++FLoadingDots;
  });
  UpdateSelectedLabel();
}

TDeverirSyncAddProjectMembersForm::~TDeverirSyncAddProjectMembersForm() = default;

// Call this before the dialog is used: it sets the project and the users to leave out, then starts
// the request. Rights and Add stay disabled until the candidates are there.
void TDeverirSyncAddProjectMembersForm::PrepareShow(TDeverirHandle hCloud, const TCloudProjectInfo& project,
                                                    const QStringList& filterUserUUIDs)
{
  setWindowTitle(project.name + u" - "_s + Translate(u"Add Members"_s));
  FFilterUserUUIDList = filterUserUUIDs;
  FCloud = hCloud;
  FCloudInstanceUUID = CCDeverir->deverirSyncObtainCloudInstanceUUID(hCloud);
  // From here until CandidatesFetched stops it, the running timer marks the request as pending;
  // done() relies on that.
  tiCandidateLoading.start();
  laCandidateLoading->show();
  cbRights->setEnabled(false);
  btAdd->setEnabled(false);
  // The ID is copied now, so the answer is checked against the one the form had when it asked. The
  // request also gets its own copies of the handle and project ID and does not read the form's
  // members.
  const uint32_t formID = FormID();
  const QString projectUUID = project.projectUUID;
  StartDialogRequest(formID, [this, formID, hCloud, projectUUID] {
    QList<STCloudProjectMemberCandidateInfo> candidates;
    const bool fetched = CCDeverir->deverirSyncProjectMemberFetchCandidatesCached(hCloud, projectUUID, 500, candidates);
    const QString message = fetched ? QString() : TakeLastCloudError();
    // The form may be gone by the time this runs, so the ID is checked before anything is done
    // through this.
    DeverirThreadCenter->Queue([this, formID, fetched, candidates, message] {
      if (IsFormIDAlive(formID))
        CandidatesFetched(fetched, candidates, message);
    });
  });
}

// Accept, Cancel and Escape all end here. The request has to be cancelled under the old ID, so
// that call comes before the renewal. Once the answer has arrived the timer is stopped and the ID
// is left alone.
void TDeverirSyncAddProjectMembersForm::done(int result)
{
  // A new form id drops the cancelled request's answer: the closed dialog is told nothing.
  if (tiCandidateLoading.isActive()) {
    CancelDialogRequests(FormID());
    RenewFormID();
  }
  TBaseForm::done(result);
}

void TDeverirSyncAddProjectMembersForm::CandidatesFetched(bool fetched,
                                                          const QList<STCloudProjectMemberCandidateInfo>& candidates,
                                                          const QString& message)
{
  // Stopped on failure as well; otherwise the next tick would write the loading text over the
  // error message.
  tiCandidateLoading.stop();
  if (!fetched) {
    // The list stays hidden and Add disabled, so after a failure the dialog can only be dismissed.
    laCandidateLoading->setText(Translate(u"Failed to fetch user list."_s) + u'\n' + message);
    return;
  }
  QList<STCloudProjectMemberCandidateInfo> offered;
  // Users named to PrepareShow are not offered. IDs are compared without regard to case, so "AB12"
  // in one list matches "ab12" in the other.
  for (const STCloudProjectMemberCandidateInfo& candidate : candidates)
    if (!FFilterUserUUIDList.contains(candidate.userUUID, Qt::CaseInsensitive))
      offered.append(candidate);
  FModel->SetCandidates(std::move(offered));
  const uint32_t formID = FormID();
  // The list of missing pictures is built here, before the thread starts, and only after
  // SetCandidates has filled the model. The thread gets copies and the form ID rather than a
  // pointer to the form, which may close while it runs.
  DeverirThreadCenter->StartThread(
    [formID, hCloud = FCloud, missing = FModel->UsersWithoutAvatar()] { FetchMissingCloudAvatars(formID, hCloud, missing); });
  laCandidateLoading->hide();
  edSearch->show();
  vtCandidate->show();
  vtCandidate->setFocus();
  cbRights->setEnabled(true);
  btAdd->setEnabled(true);
}

void TDeverirSyncAddProjectMembersForm::UserAvatarsFetched(const QStringList& userUUIDs)
{
  for (const QString& userUUID : userUUIDs) {
    const QString path = CCDeverir->deverirSyncObtainCachedUserAvatarImagePath(FCloudInstanceUUID, userUUID);
    // A picture read before may have been replaced under the same file.
    FDelegate->ForgetAvatar(path);
    // Comes after the cached picture is forgotten, so the repaint this causes reads the file again
    // even if the path is the same.
    FModel->SetAvatar(userUUID, path);
  }
}

TCMCloudProjectRights TDeverirSyncAddProjectMembersForm::SelectedRights() const
{
  return SelectedCloudProjectRights(cbRights);
}

// Fills the placeholders in turn, first the ticked count, then the total: 3 ticks among 12
// candidates give "3 of 12 selected". Both numbers come from the model, not the filter, so a
// search does not change them. A translation with fewer placeholders simply leaves a number out.
void TDeverirSyncAddProjectMembersForm::UpdateSelectedLabel()
{
  QString text = Translate(u"%s of %s selected"_s);
  for (const int number : {FModel->TickedCount(), FModel->rowCount()})
    if (const qsizetype at = text.indexOf(u"%s"_s); at >= 0)
      text.replace(at, 2, QString::number(number));
  laSelected->setText(text);
}

void TDeverirSyncAddProjectMembersForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  TBaseForm::keyPressEvent(event);
}

// Sees keys before the search box and the list do; returning true keeps them from going further.
bool TDeverirSyncAddProjectMembersForm::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edSearch && key == Qt::Key_Escape) {
      // Escape in the search box clears the search, which brings all rows back, instead of closing
      // the dialog through keyPressEvent. It is swallowed even when the box is already empty.
      edSearch->clear();
      return true;
    }
    // Space does not tick the row under the focus.
    if (watched == vtCandidate && key == Qt::Key_Space)
      return true;
  }
  return TBaseForm::eventFilter(watched, event);
}

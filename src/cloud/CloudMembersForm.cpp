/*
 * Runs the dialog that lists the members of a cloud project and lets a user with the rights for it
 * change, remove or add members. PrepareShow must come before the first show, which starts a
 * worker request whose answers return to the main thread as MembersStep, CandidatesStep and
 * FinalStep. FMode decides what the shared buttons mean: plain viewing, pending edits or the open
 * add panel. FMemberInfoList holds what the service has reported, and UpdateMemberView refills the
 * model from it. A change runs between BeginProcessing and EndProcessing, and its queued answer is
 * dropped when the form id it was started under is no longer alive.
 */
#include "cloud/CloudMembersForm.h"

#include "cloud/CloudAddMembersForm.h"
#include "cloud/CloudMembersAvatar.h"
#include "cloud/CloudMembersList.h"
#include "cloud/CloudProjectRights.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "forms/WDialogs.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"
#include "widgets/CodeCompleteListBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Unscaled height by which the window grows for the add panel, and the room PlaceControls keeps
// free under the rows. It should stay divisible by AnimationSteps: 160 / 8 gives 20 a tick, while
// a remainder would be lost in the integer division and the window would grow by less than the
// room reserved.
constexpr int AddPanelHeight = 160;
constexpr int CompletionPopupDelay = 200;
constexpr int AnimationSteps = 8;
// How far one notch of the mouse wheel moves the member rows.
constexpr int MemberWheelStep = 40;

// An empty list gives an empty text, which the callers take to mean that nothing was refused.
QString Joined(const QStringList& messages) { return messages.join(u'\n'); }

// Fetches the avatars the members' rows lack. Worker thread.
void FetchMissingAvatars(uint32_t formID, TDeverirHandle hCloud, const QList<STCloudProjectMemberInfo>& members)
{
  // Members who are not registered are left out, and so are those who already have a picture path.
  QStringList missing;
  for (const STCloudProjectMemberInfo& member : members)
    if (member.isRegistered && member.avatarImagePath.isEmpty())
      missing.append(member.userUUID);
  FetchMissingCloudAvatars(formID, hCloud, missing);
}

} // namespace

// PrepareShow registers the handler by its name as text, so the name here and the one there have
// to be changed together.
DEVERIR_NOTIFICATION_TABLE(TDeverirSyncManageProjectMembersForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TDeverirSyncManageProjectMembersForm,
                                                        OnDeverirCloudSaveProjectMemberQuotaExceeded))

TDeverirSyncManageProjectMembersForm::TDeverirSyncManageProjectMembersForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"DeverirSyncManageProjectMembersForm"_s);
  resize(GetScaledValue(600), GetScaledValue(400));
  // The starting size is also the smallest one. The panel animation later raises and lowers this
  // minimum together with the height.
  setMinimumSize(size());
  FTotalMemberLabel = new QLabel(this);
  FTotalMemberLabel->setObjectName(u"FTotalMemberLabel"_s);
  QFont countFont = FTotalMemberLabel->font();
  countFont.setPointSize(13);
  FTotalMemberLabel->setFont(countFont);
  // Stays hidden until UpdateMemberView has a count to show; until then PlaceControls gives its
  // room to the list.
  FTotalMemberLabel->hide();
  MemberFormView = new QListView(this);
  MemberFormView->setObjectName(u"MemberFormView"_s);
  MemberFormView->setFrameShape(QFrame::NoFrame);
  // The view takes the size of one row for all of them, so the delegate must not give rows
  // different heights.
  MemberFormView->setUniformItemSizes(true);
  // ScrollMembers moves the scroll bar by pixels. With scrolling per item the same step would
  // count rows and jump far down the list.
  MemberFormView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  MemberFormView->setSelectionMode(QAbstractItemView::NoSelection);
  MemberFormView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MemberFormView->setMouseTracking(true);
  // Wheel events of a scroll area are delivered to its viewport, so the filter has to sit there
  // and not on the view itself.
  MemberFormView->viewport()->installEventFilter(this);
  FModel = new TCloudMembersModel(this);
  FDelegate = new TCloudMembersDelegate(MemberFormView);
  MemberFormView->setModel(FModel);
  MemberFormView->setItemDelegate(FDelegate);
  connect(FDelegate, &TCloudMembersDelegate::RemoveClicked, this, &TDeverirSyncManageProjectMembersForm::RemoveClicked);
  connect(FDelegate, &TCloudMembersDelegate::RightsChosen, this, &TDeverirSyncManageProjectMembersForm::RightsChosen);
  // A child of the list, so it lies over the rows and is placed in the list's own coordinates.
  FLoadingLabel = new QLabel(Translate(u"Loading"_s), MemberFormView);
  FLoadingLabel->setObjectName(u"FLoadingLabel"_s);
  FLoadingLabel->setAlignment(Qt::AlignCenter);
  FLoadingLabel->setWordWrap(true);
  AddMembersLabel = new QLabel(Translate(u"Add Member(s)"_s), this);
  AddMembersLabel->setObjectName(u"AddMembersLabel"_s);
  // The border panel's own colour shows in its one-pixel padding as the memo's frame.
  FEEMembersInfoBorder = new QFrame(this);
  FEEMembersInfoBorder->setObjectName(u"FEEMembersInfoBorder"_s);
  FEEMembersInfoBorder->setFrameShape(QFrame::NoFrame);
  BindThemeColor(FEEMembersInfoBorder, QPalette::Window, TThemeColor::CloudMembersMemoBorder);
  FEEMembersInfo = new QPlainTextEdit(FEEMembersInfoBorder);
  FEEMembersInfo->setObjectName(u"FEEMembersInfo"_s);
  FEEMembersInfo->setFrameShape(QFrame::NoFrame);
  FEEMembersInfo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // A QFont carries its size either in points or in pixels and reports -1 for the other, so one
  // positive value is enough. A font with neither leaves the memo its default font.
  if (const QFont& font = DeverirOptions.EditorFont; font.pointSizeF() > 0 || font.pixelSize() > 0)
    FEEMembersInfo->setFont(font);
  FEEMembersInfo->installEventFilter(this);
  ApplyMembersInfoTheme();
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this,
          &TDeverirSyncManageProjectMembersForm::ApplyMembersInfoTheme);
  // The word being typed completes from the users the service offers, one entry after another.
  FCodeCompleteListBox = new TCodeCompleteListBox(this);
  FCodeCompleteListBox->SetMemo(PlainTextCompleteTarget(FEEMembersInfo));
  FCodeCompleteListBox->SetPopupDelay(CompletionPopupDelay);
  FCodeCompleteListBox->TextDelimiters = u" ,;\t\r\n"_s;
  FCodeCompleteListBox->MatchContain = true;
  auto* memoLayout = new QVBoxLayout(FEEMembersInfoBorder);
  memoLayout->setContentsMargins(1, 1, 1, 1);
  memoLayout->addWidget(FEEMembersInfo);
  cbRights = new QComboBox(this);
  cbRights->setObjectName(u"cbRights"_s);
  btAddMembers = new QPushButton(Translate(u"Add Members"_s), this);
  btAddMembers->setObjectName(u"btAddMembers"_s);
  btApply = new QPushButton(Translate(u"Apply"_s), this);
  btApply->setObjectName(u"btApply"_s);
  btApply->setDefault(true);
  btClose = new QPushButton(Translate(u"Close"_s), this);
  btClose->setObjectName(u"btClose"_s);
  // These belong to the add panel or to edit mode. AddMembersTimerTimer shows all four once the
  // panel has opened, and EnterEditMode shows only the Apply button.
  for (QWidget* hidden : {static_cast<QWidget*>(cbRights), static_cast<QWidget*>(FEEMembersInfoBorder),
                          static_cast<QWidget*>(AddMembersLabel), static_cast<QWidget*>(btApply)})
    hidden->hide();
  connect(btAddMembers, &QPushButton::clicked, this, &TDeverirSyncManageProjectMembersForm::btAddMembersClick);
  connect(btApply, &QPushButton::clicked, this, &TDeverirSyncManageProjectMembersForm::btApplyClick);
  connect(btClose, &QPushButton::clicked, this, &TDeverirSyncManageProjectMembersForm::btCloseClick);
  FLoadingTimer.setInterval(500);
  // The remainder is taken before the dots are drawn, so the texts run through none, one, two and
  // three dots: after three the counter stands at 4, and the next tick turns it into 0.
  connect(&FLoadingTimer, &QTimer::timeout, this, [this] {
    FLoadingDotLength %= 4;
    FLoadingLabel->setText(Translate(u"Loading"_s) + QString(FLoadingDotLength, u'.'));
    ++FLoadingDotLength;
  });
  FProcessingTimer.setInterval(500);
  connect(&FProcessingTimer, &QTimer::timeout, this, &TDeverirSyncManageProjectMembersForm::ProcessingTimerTimer);
  // Eight steps at 8 ms each open or close the panel in roughly 64 ms.
  tiAddMembers.setInterval(8);
  connect(&tiAddMembers, &QTimer::timeout, this, &TDeverirSyncManageProjectMembersForm::AddMembersTimerTimer);
  PlaceControls();
}

// The notification centre holds this form as an observer from PrepareShow on; the registration
// must go before the form does, or a later notice would reach a destroyed object.
TDeverirSyncManageProjectMembersForm::~TDeverirSyncManageProjectMembersForm()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

QString TDeverirSyncManageProjectMembersForm::BaseCaption() const
{
  return Translate(u"Manage Members"_s) + u" - "_s + FProject.name;
}

// Must run before the dialog is shown: the first showEvent starts loading with the cloud handle,
// project and user set here. The window title set here lasts until StartLoading replaces it.
void TDeverirSyncManageProjectMembersForm::PrepareShow(TDeverirHandle hCloud, const TCloudProjectInfo& project)
{
  FCMCloud = hCloud;
  FProject = project;
  FCloudInstanceUUID = CCDeverir->deverirSyncObtainCloudInstanceUUID(hCloud);
  FUserUUID = CCDeverir->deverirSyncObtainSignedInUserUUID(FCloudInstanceUUID);
  FillCloudProjectRightsBox(cbRights);
  setWindowTitle(project.name + u" - "_s + Translate(u"Add Members"_s));
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, u"OnDeverirCloudSaveProjectMemberQuotaExceeded"_s,
                                      u"DeverirCloudSaveProjectMemberQuotaExceeded"_s, hCloud, nullptr);
}

void TDeverirSyncManageProjectMembersForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  // Show events come again whenever the window is hidden and shown, but the members are loaded
  // only on the first one.
  if (FFormIsInited)
    return;
  FFormIsInited = true;
  StartLoading();
}

void TDeverirSyncManageProjectMembersForm::resizeEvent(QResizeEvent* event)
{
  TBaseForm::resizeEvent(event);
  PlaceControls();
}

// Places everything by hand from the bottom edge upwards. Besides resizing, it has to run when the
// count label appears and when the panel animation ends, since both change the room left for the
// rows. The rights box and the Add Members button share the lower left corner and take turns being
// visible.
void TDeverirSyncManageProjectMembersForm::PlaceControls()
{
  const int w = width();
  const int h = height();
  const int buttonHeight = btClose->sizeHint().height();
  const int bottom = h - GetScaledValue(8) - buttonHeight;
  const int gap = GetScaledValue(6);
  btClose->setGeometry(w - GetScaledValue(8) - GetScaledValue(100), bottom, GetScaledValue(100), buttonHeight);
  btApply->setGeometry(btClose->x() - gap - GetScaledValue(100), bottom, GetScaledValue(100), buttonHeight);
  btAddMembers->setGeometry(GetScaledValue(8), bottom, GetScaledValue(130), buttonHeight);
  cbRights->setGeometry(GetScaledValue(8), bottom, GetScaledValue(150), cbRights->sizeHint().height());
  const int countHeight = FTotalMemberLabel->sizeHint().height();
  FTotalMemberLabel->setGeometry(GetScaledValue(20), GetScaledValue(10) + GetScaledValue(5), w - GetScaledValue(40),
                                 countHeight);
  // The test is for real visibility, so the label has to be shown before this method is called, as
  // UpdateMemberView does.
  const int listTop = FTotalMemberLabel->isVisible() ? FTotalMemberLabel->geometry().bottom() + GetScaledValue(15)
                                                     : GetScaledValue(10);
  // The room is reserved only after the animation. While the window grows the list stretches with
  // it, and at the end it gives up 160 as the window has gained 160, so the rows return to their
  // former height.
  const bool panel = FMode == fmAdd && !tiAddMembers.isActive();
  const int panelRoom = panel ? GetScaledValue(AddPanelHeight) : 0;
  // A negative height, possible when the window is very low, is cut to zero.
  MemberFormView->setGeometry(0, listTop, w, std::max(0, bottom - GetScaledValue(15) - panelRoom - listTop));
  FLoadingLabel->setGeometry(GetScaledValue(16), GetScaledValue(16), std::max(0, MemberFormView->width() - GetScaledValue(32)),
                             std::max(0, MemberFormView->height() - GetScaledValue(32)));
  // At scale 1 and a window height of 560 the frame runs from 560 - 160 - 16 = 384 down to 519,
  // and the caption above it starts at 364.
  FEEMembersInfoBorder->setGeometry(GetScaledValue(8), h - GetScaledValue(AddPanelHeight) - GetScaledValue(16),
                                    w - GetScaledValue(16), GetScaledValue(135));
  AddMembersLabel->adjustSize();
  AddMembersLabel->move(GetScaledValue(8), FEEMembersInfoBorder->y() - GetScaledValue(20));
}

// The addresses are plain text: in the dark theme the editor options' dark background and their
// text colour, in the light one the theme's own (the editor's colours of code have nothing to
// colour here).
void TDeverirSyncManageProjectMembersForm::ApplyMembersInfoTheme()
{
  // A fresh palette sets no colours of its own, so in the light theme assigning it also removes
  // the dark colours left from an earlier theme.
  QPalette palette;
  if (IsDarkTheme()) {
    palette.setColor(QPalette::Base, ColorRefToQColor(DeverirOptions.EditorBackgroundColorDark));
    palette.setColor(QPalette::Text, ColorRefToQColor(DeverirOptions.EditorCommonColorDark));
  }
  FEEMembersInfo->setPalette(palette);
}

// Checks the session on the main thread, then loads in one worker request. The controls disabled
// here are enabled again only by FinalStep, so after any early StopLoading they stay disabled
// under the message. An account that is signed out without having expired leaves the message
// empty.
void TDeverirSyncManageProjectMembersForm::StartLoading()
{
  setWindowTitle(BaseCaption());
  btApply->hide();
  btApply->setEnabled(false);
  btAddMembers->setEnabled(false);
  FEEMembersInfo->setEnabled(false);
  cbRights->setEnabled(false);
  FLoadingLabel->show();
  FLoadingTimer.start();
  // A session the service stopped accepting has ended here: the account is signed out then.
  if (!CCDeverir->deverirSyncIsSignedIn(FCloudInstanceUUID))
    return StopLoading(CCDeverir->deverirSyncIsExpired(FCloudInstanceUUID)
                         ? Translate(u"Your session has expired. Please sign in again."_s)
                         : QString());
  if (CCDeverir->deverirSyncIsUnderMaintenance(FCloudInstanceUUID))
    return StopLoading(Translate(u"Server is under maintenance. Please try again later."_s));
  // The worker gets copies of these values, taken on the main thread. It passes the form pointer
  // on but does not use it; only the queued steps do, after checking that the form id is still
  // alive.
  const uint32_t formID = FormID();
  const TDeverirHandle hCloud = FCMCloud;
  const QString projectUUID = FProject.projectUUID;
  const QString self = FUserUUID;
  const bool fetchCandidates = IsPublicCloud(hCloud);
  StartDialogRequest(formID, [this, formID, hCloud, projectUUID, self, fetchCandidates] {
    QList<STCloudProjectMemberInfo> members;
    const bool fetched = CCDeverir->deverirSyncProjectMemberFetchMembersWithInfo(hCloud, projectUUID, members);
    const QString message = fetched ? QString() : TakeLastCloudError();
    bool canModify = false;
    if (fetched) {
      // A user missing from the fetched list may not modify anyone. The rights are read before the
      // sort, because sorting moves the elements the iterator points to.
      const auto me = std::find_if(members.cbegin(), members.cend(),
                                   [&](const STCloudProjectMemberInfo& m) { return m.userUUID == self; });
      canModify = me != members.cend() && CCDeverir->deverirSyncProjectMemberCanModifyMember(me->rights);
      SortCloudProjectMemberInfoList(members, self);
    }
    // Queued before the candidates are fetched, so the rows can appear without waiting for that
    // second call. The steps build on each other: FinalStep reads the list that MembersStep fills.
    DeverirThreadCenter->Queue([this, formID, fetched, members, canModify, message] {
      if (IsFormIDAlive(formID))
        MembersStep(fetched, members, canModify, message);
    });
    // MembersStep shows the error in this case. FinalStep is not queued, which keeps the buttons
    // disabled.
    if (!fetched)
      return;
    // Candidates serve only the completion in the add panel, which exists for the public cloud and
    // is of use only to someone who may add members.
    if (fetchCandidates && canModify) {
      QList<STCloudProjectMemberCandidateInfo> candidates;
      if (CCDeverir->deverirSyncProjectMemberFetchCandidatesCached(hCloud, projectUUID, 500, candidates))
        SortCloudProjectMemberCandidateInfoList(candidates);
      else
        TakeLastCloudError(); // no completion list then; adding by typed addresses still works
      DeverirThreadCenter->Queue([this, formID, candidates] {
        if (IsFormIDAlive(formID))
          CandidatesStep(candidates);
      });
    }
    DeverirThreadCenter->Queue([this, formID] {
      if (IsFormIDAlive(formID))
        FinalStep();
    });
    // Comes last, so that the dialog is already usable while pictures are still on their way.
    FetchMissingAvatars(formID, hCloud, members);
  });
}

void TDeverirSyncManageProjectMembersForm::StopLoading(const QString& text)
{
  // With the timer still running, the next tick would write the loading text over the message. The
  // label stays visible, since it is what shows the message.
  FLoadingTimer.stop();
  FLoadingLabel->setText(text);
}

void TDeverirSyncManageProjectMembersForm::MembersStep(bool fetched, const QList<STCloudProjectMemberInfo>& members,
                                                       bool canModify, const QString& message)
{
  if (!fetched) {
    StopLoading(Translate(u"Failed to fetch project member list."_s) + u'\n' + message);
    return;
  }
  FCanModify = canModify;
  FMemberInfoList.clear();
  for (const STCloudProjectMemberInfo& member : members)
    AddMemberInfo(FMemberInfoList, member);
  FModel->SetSelf(FUserUUID, FCanModify);
  UpdateMemberView();
}

void TDeverirSyncManageProjectMembersForm::CandidatesStep(const QList<STCloudProjectMemberCandidateInfo>& candidates)
{
  FCodeCompleteListBox->ItemListClearAndFreeAll();
  // The completion offers user IDs, the same form of entry that btApplyClick splits out of the
  // memo and AddProjectMember sends.
  for (const STCloudProjectMemberCandidateInfo& candidate : candidates)
    FCodeCompleteListBox->AddCustomItem(candidate.userID);
}

void TDeverirSyncManageProjectMembersForm::FinalStep()
{
  btAddMembers->setEnabled(CanModifyMembers());
  btApply->setEnabled(true);
  FEEMembersInfo->setEnabled(true);
  cbRights->setEnabled(true);
  // Adding was asked for before the members were there. Without the right to modify members the
  // wish is dropped. For the public cloud the mode must be set before ShowAddMembersPanel, which
  // returns at once in any other mode; other clouds open the picker form instead.
  if (FMode == fmLoadingThenAdd) {
    if (!btAddMembers->isEnabled()) {
      FMode = fmDefault;
    } else if (IsPublicCloud(FCMCloud)) {
      FMode = fmAdd;
      ShowAddMembersPanel();
    } else {
      FMode = fmDefault;
      OpenAddProjectMembersForm();
    }
  }
  FLoadingTimer.stop();
  FLoadingLabel->hide();
}

// Judges by the user's entry in the current list, so the answer is false before the members are
// loaded and follows a change of the user's own rights.
bool TDeverirSyncManageProjectMembersForm::CanModifyMembers() const
{
  const auto me = std::find_if(FMemberInfoList.cbegin(), FMemberInfoList.cend(),
                               [&](const STCloudProjectMemberInfo& m) { return m.userUUID == FUserUUID; });
  return me != FMemberInfoList.cend() && CCDeverir->deverirSyncProjectMemberCanModifyMember(me->rights);
}

// Brings the view back to what the service has reported. Marks and chosen rights are kept by the
// model and not written to FMemberInfoList, so refilling the model from that list is also how
// Cancel gives up pending edits.
void TDeverirSyncManageProjectMembersForm::UpdateMemberView()
{
  if (FMode == fmEdit) {
    FMode = fmDefault;
    btAddMembers->setEnabled(CanModifyMembers());
    btApply->hide();
    btClose->setText(Translate(u"Close"_s));
  }
  FCanModify = CanModifyMembers();
  // The user's own rights may have changed: adding follows them.
  if (FMode == fmDefault && !FLoadingLabel->isVisible())
    btAddMembers->setEnabled(FCanModify);
  FModel->SetSelf(FUserUUID, FCanModify);
  FModel->SetMembers(FMemberInfoList);
  const qsizetype count = FMemberInfoList.size();
  // Counts of 0 and 1 take the singular text, 2 and above the plural.
  FTotalMemberLabel->setText((count < 2 ? Translate(u"%s member"_s) : Translate(u"%s members"_s))
                               .replace(u"%s"_s, QString::number(count)));
  FTotalMemberLabel->show();
  PlaceControls();
  // The list is disabled while a change is being sent, and a disabled widget cannot take the
  // focus.
  if (MemberFormView->isEnabled())
    MemberFormView->setFocus();
}

// Called for every mark or choice, but only the first changes the buttons. Adding is blocked until
// the pending edits are applied or cancelled.
void TDeverirSyncManageProjectMembersForm::EnterEditMode()
{
  if (FMode == fmEdit)
    return;
  FMode = fmEdit;
  btAddMembers->setEnabled(false);
  btApply->setText(Translate(u"Apply"_s));
  btApply->show();
  btClose->setText(Translate(u"Cancel"_s));
}

void TDeverirSyncManageProjectMembersForm::RemoveClicked(int row)
{
  if (row < 0 || row >= FMemberInfoList.size() || FMode == fmAdd)
    return;
  // The user's own row means leaving the project. That is confirmed and sent at once, while other
  // rows are only marked and wait for Apply.
  if (FMemberInfoList.at(row).userUUID == FUserUUID) {
    if (WConfirmWarning(Translate(u"Confirm Quit"_s), Translate(u"Quit"_s),
                        Translate(u"Are you sure to quit the project?"_s), false) == mrOk)
      QuitProject();
    return;
  }
  FModel->Mark(row);
  MemberFormView->setFocus();
  EnterEditMode();
}

void TDeverirSyncManageProjectMembersForm::RightsChosen(int row, TCMCloudProjectRights rights)
{
  if (row < 0 || row >= FMemberInfoList.size())
    return;
  const STCloudProjectMemberInfo& member = FMemberInfoList.at(row);
  // Choosing the rights already held does nothing in the user's own row. For another member the
  // same choice still goes to the model, since it may take back a different choice made earlier
  // and not yet applied.
  if (rights == member.rights && member.userUUID == FUserUUID)
    return;
  // The question waits for the next turn of the event loop, so the rights box finishes handling
  // the choice before a modal window opens. With the form as context, the call is dropped if the
  // form is destroyed first.
  if (member.userUUID == FUserUUID) {
    // The box goes back to the rights held until the service has changed them.
    QTimer::singleShot(0, this, [this, rights] {
      if (WConfirmWarning(Translate(u"Confirm Change"_s), Translate(u"Change"_s),
                          Translate(u"Are you sure to change your rights?"_s), false) == mrOk)
        UpdateOwnRights(rights);
    });
    return;
  }
  FModel->ChooseRights(row, rights);
  EnterEditMode();
}

void TDeverirSyncManageProjectMembersForm::btAddMembersClick()
{
  if (FMode == fmEdit)
    return;
  // The public cloud takes typed addresses in the panel; other clouds offer a picker of
  // candidates.
  if (IsPublicCloud(FCMCloud)) {
    FMode = fmAdd;
    ShowAddMembersPanel();
  } else {
    OpenAddProjectMembersForm();
  }
}

// One button serves two modes: in edit mode it sends the pending changes, in add mode the entries
// of the memo. In the remaining modes a click does nothing.
void TDeverirSyncManageProjectMembersForm::btApplyClick()
{
  if (FMode == fmEdit) {
    UpdateAndRemoveProjectMember(FModel->ChangedRights(), FModel->MarkedUserUUIDs());
    return;
  }
  if (FMode != fmAdd)
    return;
  // A chosen completion ends its entry with ", ": that end asks for no further address.
  QString entered = FEEMembersInfo->toPlainText();
  // For example "u1, u2, " becomes "u1, u2" and gives two entries, not a third empty one.
  if (entered.endsWith(u", "_s))
    entered.chop(2);
  const QStringList userIDs = SplitCommaText(entered);
  // The panel stays open with the text untouched, so that the user can correct it.
  if (const QString problem = EnteredUserIDListProblem(userIDs); !problem.isEmpty()) {
    FEEMembersInfo->setFocus();
    WShowWarning(problem);
    return;
  }
  // The mode stays fmAdd while the request runs; the panel is closed only after the service has
  // accepted the entries.
  AddProjectMember(userIDs, SelectedCloudProjectRights(cbRights));
}

// Takes back one stage at a time: pending edits, then the add panel, then the dialog. The last
// branch must name the base class, because this form's own reject calls this method and the two
// would call each other without end.
void TDeverirSyncManageProjectMembersForm::btCloseClick()
{
  if (FMode == fmEdit)
    UpdateMemberView();
  else if (FMode == fmAdd)
    HideAddMembersPanel();
  else
    TBaseForm::reject();
}

void TDeverirSyncManageProjectMembersForm::reject()
{
  // Escape works the close button, which leaves edit and add mode first.
  if (btClose->isEnabled())
    btCloseClick();
  else
    TBaseForm::reject();
}

// Closing while the members load or a change is sent stops that request.
void TDeverirSyncManageProjectMembersForm::done(int result)
{
  // A new form id drops the cancelled request's answer: the closed dialog is told nothing.
  if (FLoadingTimer.isActive() || FProcessingTimer.isActive()) {
    // The request was started under the present id, so it has to be cancelled before the id is
    // renewed.
    CancelDialogRequests(FormID());
    RenewFormID();
  }
  TBaseForm::done(result);
}

// Both events are swallowed by returning true: Escape in the memo closes only the panel and not
// the dialog, and the wheel does not scroll the list a second time by the view's own step.
bool TDeverirSyncManageProjectMembersForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FEEMembersInfo && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    HideAddMembersPanel();
    return true;
  }
  if (watched == MemberFormView->viewport() && event->type() == QEvent::Wheel) {
    ScrollMembers(*static_cast<QWheelEvent*>(event));
    return true;
  }
  return TBaseForm::eventFilter(watched, event);
}

// The wheel moves the rows a fixed step per notch; while a rights box has the focus the rows stay,
// so that the box the user works in does not slide away under the mouse.
void TDeverirSyncManageProjectMembersForm::ScrollMembers(const QWheelEvent& wheel)
{
  const auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
  if (box && MemberFormView->isAncestorOf(box))
    return;
  QScrollBar* bar = MemberFormView->verticalScrollBar();
  // One notch is 120 units, so a notch towards the user (-120) adds 40 pixels at scale 1.
  // Multiplying before dividing keeps the small deltas of a touchpad: 30 * 40 / 120 is 10, while
  // 30 / 120 would already be 0. The scroll bar itself limits the value to its range.
  bar->setValue(bar->value() - wheel.angleDelta().y() * GetScaledValue(MemberWheelStep) / QWheelEvent::DefaultDeltasPerStep);
}

// Sends rights and removals as two separate calls in one request. A failure of the first does not
// stop the second, and their messages are shown together. What the service reports as updated or
// removed is taken into the list even when a call failed as a whole.
void TDeverirSyncManageProjectMembersForm::UpdateAndRemoveProjectMember(
  const QList<STCloudProjectMemberUpdateEntry>& updates, const QStringList& removals)
{
  // Applying without any pending change sends nothing and stays in edit mode.
  if (updates.isEmpty() && removals.isEmpty())
    return;
  const uint32_t formID = FormID();
  const TDeverirHandle hCloud = FCMCloud;
  const QString projectUUID = FProject.projectUUID;
  BeginProcessing();
  StartDialogRequest(formID, [this, formID, hCloud, projectUUID, updates, removals] {
    QList<STCloudProjectMemberUpdateEntry> updated;
    QStringList removed;
    QStringList messages;
    if (!updates.isEmpty() &&
        !CCDeverir->deverirSyncProjectMemberUpdate(hCloud, projectUUID, updates, &updated, nullptr))
      messages.append(TakeLastCloudError());
    if (!removals.isEmpty() &&
        !CCDeverir->deverirSyncProjectMemberRemove(hCloud, projectUUID, removals, &removed, nullptr))
      messages.append(TakeLastCloudError());
    DeverirThreadCenter->Queue([this, formID, updated, removed, messages] {
      if (!IsFormIDAlive(formID))
        return;
      // Must come before the removals below: the user IDs are looked up in the list, and a member
      // already taken out could no longer be named.
      const QString refusals = RefusalsByUserID(Joined(messages));
      for (const STCloudProjectMemberUpdateEntry& entry : updated)
        for (STCloudProjectMemberInfo& member : FMemberInfoList)
          if (member.userUUID == entry.userUUID)
            member.rights = entry.rights;
      FMemberInfoList.removeIf([&](const STCloudProjectMemberInfo& m) { return removed.contains(m.userUUID); });
      // The list has to be enabled again before UpdateMemberView can give it the focus. The
      // warning comes last, so that the dialog behind it already shows the new state.
      EndProcessing();
      UpdateMemberView();
      if (!refusals.isEmpty())
        WShowWarning(refusals);
    });
  });
}

// The service names the members it refused by UUID; the user knows them by user ID. A member
// without a UUID (invited, not yet known to the service) is skipped: replacing an empty text would
// write the user ID into the message, and into an empty message when nothing was refused.
QString TDeverirSyncManageProjectMembersForm::RefusalsByUserID(QString refusals) const
{
  if (refusals.isEmpty())
    return refusals;
  // A member whose user info was not fetched keeps the UUID in the message.
  for (const STCloudProjectMemberInfo& member : FMemberInfoList)
    if (!member.userUUID.isEmpty() && member.isUserInfoFetched)
      refusals.replace(member.userUUID, member.userID);
  return refusals;
}

// Sends the user's own change at once, apart from the edits collected for other members.
// UpdateMemberView then works out anew whether the user may still modify and add members.
void TDeverirSyncManageProjectMembersForm::UpdateOwnRights(TCMCloudProjectRights rights)
{
  // Looked up afresh, because queued steps can change the list while the confirmation is open. An
  // entry that is gone or already has these rights needs no request.
  const auto me = std::find_if(FMemberInfoList.cbegin(), FMemberInfoList.cend(),
                               [&](const STCloudProjectMemberInfo& m) { return m.userUUID == FUserUUID; });
  if (me == FMemberInfoList.cend() || me->rights == rights)
    return;
  const STCloudProjectMemberUpdateEntry entry{me->userUUID, rights};
  const uint32_t formID = FormID();
  const TDeverirHandle hCloud = FCMCloud;
  const QString projectUUID = FProject.projectUUID;
  BeginProcessing();
  StartDialogRequest(formID, [this, formID, hCloud, projectUUID, entry] {
    QList<STCloudProjectMemberUpdateEntry> updated;
    const bool done = CCDeverir->deverirSyncProjectMemberUpdate(hCloud, projectUUID, {entry}, &updated, nullptr);
    const QString message = done ? QString() : TakeLastCloudError();
    DeverirThreadCenter->Queue([this, formID, updated, message] {
      if (!IsFormIDAlive(formID))
        return;
      for (const STCloudProjectMemberUpdateEntry& done : updated)
        for (STCloudProjectMemberInfo& member : FMemberInfoList)
          if (member.userUUID == done.userUUID)
            member.rights = done.rights;
      EndProcessing();
      UpdateMemberView();
      if (!message.isEmpty())
        WShowWarning(message);
    });
  });
}

void TDeverirSyncManageProjectMembersForm::QuitProject()
{
  const uint32_t formID = FormID();
  const TDeverirHandle hCloud = FCMCloud;
  const QString projectUUID = FProject.projectUUID;
  BeginProcessing();
  StartDialogRequest(formID, [this, formID, hCloud, projectUUID] {
    const bool quit = CCDeverir->deverirSyncProjectQuit(hCloud, projectUUID, nullptr);
    const QString message = quit ? QString() : TakeLastCloudError();
    DeverirThreadCenter->Queue([this, formID, quit, message] {
      if (!IsFormIDAlive(formID))
        return;
      EndProcessing();
      // Calls the base class, since this form's own reject would only leave edit mode if edits
      // were pending. On failure the dialog stays open with its rows unchanged.
      if (quit)
        TBaseForm::reject();
      else
        WShowWarning(message);
    });
  });
}

// Shared by the add panel and the picker; all entries of one call get the same rights.
void TDeverirSyncManageProjectMembersForm::AddProjectMember(const QStringList& userIDs, TCMCloudProjectRights rights)
{
  if (userIDs.isEmpty())
    return;
  QList<STCloudProjectMemberAddEntry> entries;
  for (const QString& userID : userIDs)
    entries.append({userID, rights});
  const uint32_t formID = FormID();
  const TDeverirHandle hCloud = FCMCloud;
  const QString projectUUID = FProject.projectUUID;
  const QString self = FUserUUID;
  // Opened before the request, because the quota notice can arrive while the service call is still
  // running. FailureUntold tells afterwards whether the failure still needs a message of its own,
  // which spares the user a second box.
  FQuotaNotice.Begin();
  BeginProcessing();
  StartDialogRequest(formID, [this, formID, hCloud, projectUUID, entries, self] {
    QList<STCloudProjectMemberInfo> added;
    const bool done = CCDeverir->deverirSyncProjectMemberAdd(hCloud, projectUUID, entries, added, nullptr);
    const QString message = done ? QString() : TakeLastCloudError();
    SortCloudProjectMemberInfoList(added, self);
    DeverirThreadCenter->Queue([this, formID, done, added, message] {
      if (!IsFormIDAlive(formID))
        return;
      // Members that were added are taken over even when the call as a whole failed, so a partial
      // success shows in the list.
      for (const STCloudProjectMemberInfo& member : added)
        AddMemberInfo(FMemberInfoList, member);
      FQuotaNotice.End();
      EndProcessing();
      if (done) {
        WShowMessage(Translate(u"Added %s member(s) to the project."_s).replace(u"%s"_s, QString::number(added.size())),
                     StockIconInformation);
        // An addition from the picker runs without the panel, so there is nothing to close.
        // Closing sets fmDefault, which UpdateMemberView below needs in order to enable the Add
        // Members button again.
        if (FMode == fmAdd)
          HideAddMembersPanel();
      }
      UpdateMemberView();
      if (!done && FQuotaNotice.FailureUntold())
        WShowWarning(message);
    });
    // Only the new members are looked at; the avatars of the others were requested when the list
    // was loaded.
    FetchMissingAvatars(formID, hCloud, added);
  });
}

// Stores the path in both places: the model shows it now, and FMemberInfoList keeps it for the
// next time UpdateMemberView refills the model.
void TDeverirSyncManageProjectMembersForm::UserAvatarsFetched(const QStringList& userUUIDs)
{
  for (const QString& userUUID : userUUIDs) {
    const QString path = CCDeverir->deverirSyncObtainCachedUserAvatarImagePath(FCloudInstanceUUID, userUUID);
    for (STCloudProjectMemberInfo& member : FMemberInfoList)
      if (member.userUUID == userUUID)
        member.avatarImagePath = path;
    // A picture read before may have been replaced under the same file.
    FDelegate->ForgetAvatar(path);
    // Follows the forgetting above, so that a repaint caused by the new path reads the file again
    // and does not find the old picture.
    FModel->SetAvatar(userUUID, path);
  }
}

void TDeverirSyncManageProjectMembersForm::OnDeverirCloudSaveProjectMemberQuotaExceeded(void*, const QString&,
                                                                                        TDeverirHandle,
                                                                                        void* ccUserInfo, void*)
{
  // The text is taken out during the call, so the queued step does not depend on ccUserInfo still
  // being there. The form id is checked again on the main thread, as the dialog may have closed in
  // between.
  const QString message = TCloudQuotaNotice::MessageOf(ccUserInfo);
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([this, formID, message] {
    if (IsFormIDAlive(formID) && FCMCloud)
      FQuotaNotice.Show(message);
  });
}

// Hands the picker the UUIDs of the present members. The picker lives only in this method, so its
// selection and rights are read before it returns; cancelling it or selecting nobody sends no
// request.
void TDeverirSyncManageProjectMembersForm::OpenAddProjectMembersForm()
{
  QStringList memberUUIDs;
  for (const STCloudProjectMemberInfo& member : FMemberInfoList)
    memberUUIDs.append(member.userUUID);
  TDeverirSyncAddProjectMembersForm picker(this);
  picker.PrepareShow(FCMCloud, FProject, memberUUIDs);
  if (picker.exec() != QDialog::Accepted)
    return;
  const QList<STCloudProjectMemberCandidateInfo> selected = picker.SelectedCandidateInfoList();
  if (selected.isEmpty())
    return;
  QStringList userIDs;
  for (const STCloudProjectMemberCandidateInfo& candidate : selected)
    userIDs.append(candidate.userID);
  AddProjectMember(userIDs, picker.SelectedRights());
}

// Only starts the animation; the panel's controls appear at its end in AddMembersTimerTimer. The
// caller must have set fmAdd, and the row controls stay disabled until the panel has closed again.
void TDeverirSyncManageProjectMembersForm::ShowAddMembersPanel()
{
  if (tiAddMembers.isActive() || FMode != fmAdd)
    return;
  btAddMembers->hide();
  FModel->SetRowControlsEnabled(false);
  tiAddMembers.start();
}

void TDeverirSyncManageProjectMembersForm::HideAddMembersPanel()
{
  // A close asked for during the animation is ignored and the mode kept; changing the mode halfway
  // would turn the direction around and leave the window at a wrong height.
  if (tiAddMembers.isActive())
    return;
  // The mode gives the animation its direction, so it is set before the timer starts. The panel's
  // controls are hidden first, and the window then shrinks without them.
  FMode = fmDefault;
  for (QWidget* panel : {static_cast<QWidget*>(btApply), static_cast<QWidget*>(FEEMembersInfoBorder),
                         static_cast<QWidget*>(AddMembersLabel), static_cast<QWidget*>(cbRights)})
    panel->hide();
  tiAddMembers.start();
}

// One tick of opening or closing. Each uses the same step, so after eight ticks either way the
// window is back at its height: at scale 1 it goes from 400 to 560 and back to 400.
void TDeverirSyncManageProjectMembersForm::AddMembersTimerTimer()
{
  const int step = GetScaledValue(AddPanelHeight / AnimationSteps);
  if (FMode == fmAdd) {
    // The minimum grows with the window, so the user cannot make it too low for the open panel.
    // When closing, the minimum is lowered first, because resize does not go below it.
    setMinimumHeight(minimumHeight() + step);
    resize(width(), std::max(height() + step, minimumHeight()));
  } else {
    setMinimumHeight(minimumHeight() - step);
    resize(width(), height() - step);
  }
  if (++FAnimationCount < AnimationSteps)
    return;
  FAnimationCount = 0;
  // Must stop before PlaceControls runs below, which reserves the panel's room only while this
  // timer is inactive.
  tiAddMembers.stop();
  if (FMode == fmAdd) {
    cbRights->show();
    btApply->setText(Translate(u"Add"_s));
    btApply->show();
    btClose->setText(Translate(u"Cancel"_s));
    FEEMembersInfo->clear();
    FEEMembersInfoBorder->show();
    AddMembersLabel->show();
    if (FEEMembersInfo->isEnabled())
      FEEMembersInfo->setFocus();
  } else {
    btClose->setText(Translate(u"Close"_s));
    btAddMembers->show();
    FModel->SetRowControlsEnabled(true);
  }
  PlaceControls();
}

// Locks the dialog while a request runs; the queued answer must call EndProcessing before it shows
// a message or touches the focus.
void TDeverirSyncManageProjectMembersForm::BeginProcessing()
{
  DisableUIOwn();
  MemberFormView->setEnabled(false);
  FProcessingTimerLoop = 0;
  FProcessingTimer.start();
}

void TDeverirSyncManageProjectMembersForm::EndProcessing()
{
  FProcessingTimer.stop();
  FProcessingTimerLoop = 0;
  // Takes away the processing text that the timer has been adding to the title.
  setWindowTitle(BaseCaption());
  EnableUIOwn();
  MemberFormView->setEnabled(true);
}

void TDeverirSyncManageProjectMembersForm::ProcessingTimerTimer()
{
  // Counts as the loading label does: none to three dots, then from the start.
  FProcessingTimerLoop %= 4;
  setWindowTitle(BaseCaption() + u" - "_s + Translate(u"Processing"_s) + QString(FProcessingTimerLoop, u'.'));
  ++FProcessingTimerLoop;
}

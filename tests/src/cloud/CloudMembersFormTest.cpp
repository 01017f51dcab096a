// The members dialog against the tests' cloud service through the real client, driven as a user
// does: the rows read as shown, rights chosen in a row's box, removal marks, Apply and Cancel, the
// user's own rights and quitting confirmed, typed addresses on the public cloud, the picker on a
// private cloud, the service's faults while loading, and closing while the list loads.
#include "CloudProjectFixture.h"

#include "cloud/CloudAddMembersForm.h"
#include "cloud/CloudMembersForm.h"
#include "cloud/CloudMembersList.h"
#include "cloud/CloudProjectRights.h"
#include "forms/WDialogForm.h"

#include "support/ContrastShots.h"
#include "support/ImageChecks.h"
#include "support/ModalDialogs.h"
#include "support/Waiting.h"
#include "widgets/CodeCompleteListBox.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUuid>
#include <QWheelEvent>

#include <chrono>
#include <future>

using namespace Qt::StringLiterals;

namespace {

// One member row as the user would read it. Tests compare whole lists of these, so the order of
// the rows and the state of their controls are checked together with the texts.
struct TShownRow {
  QString Name;
  QString UserID;
  QString Rights; // the box's text, or "Owner"
  // Whether the row's rights may be changed and whether its member may be removed, as the model
  // reports them. They differ for a viewer's own row, which can be removed but not changed.
  bool RightsEnabled;
  bool RemoveEnabled;
  // Defaulted, so a field added later takes part in the comparison by itself. It must then be
  // printed below as well, or two unequal rows could look the same in a failure.
  bool operator==(const TShownRow&) const = default;
};

// Lets a failed comparison print rows as text instead of raw bytes. The flags come out as 1 or 0.
std::ostream& operator<<(std::ostream& out, const TShownRow& row)
{
  return out << '{' << row.Name.toStdString() << ", " << row.UserID.toStdString() << ", " << row.Rights.toStdString()
             << ", " << row.RightsEnabled << ", " << row.RemoveEnabled << '}';
}

// Sets up a project with an owner, three registered members and one invitee, and gives the tests
// ways to work the dialog with mouse and keys. What the dialog shows is read through its model,
// and what really happened through the service's own project data, so a test can tell the two
// apart.
class CloudMembersForm : public CloudProjectFixture {
protected:
  void SetUp() override
  {
    CloudProjectFixture::SetUp();
    // AddAccount returns the account as the service keeps it, including the UserUuid that the
    // memberships below need, so the accounts must exist before the members are added.
    for (const auto& [id, first, last] : {std::tuple{u"manager@example.com"_s, u"Blake"_s, u"Manager"_s},
                                          std::tuple{u"writer@example.com"_s, u"Casey"_s, u"Writer"_s},
                                          std::tuple{u"reader@example.com"_s, u"Drew"_s, u"Reader"_s}})
      FAccounts.append(FService.AddAccount({id, Password, first, last}));
    FProjectUuid = FService.AddProject(FOwner.UserId, u"Sales"_s);
    // Added in another order than the dialog is expected to list them: reader, manager, writer
    // here, but manager, writer, reader on screen. A dialog that simply kept the service's order
    // would fail the first test.
    FService.AddMember(FProjectUuid, {FAccounts[2].UserUuid, FAccounts[2].UserId, CloudProjectRightsRead, true});
    FService.AddMember(FProjectUuid, {FAccounts[0].UserUuid, FAccounts[0].UserId, CloudProjectRightsManage, true});
    FService.AddMember(FProjectUuid, {FAccounts[1].UserUuid, FAccounts[1].UserId, CloudProjectRightsWrite, true});
    // No account is made for this user, so there is no name to show and the row is expected to
    // read as an unregistered invitee.
    FService.AddMember(FProjectUuid, {u"0c4b0e8e-0000-4000-8000-000000000001"_s, u"guest@example.com"_s,
                                      CloudProjectRightsRead, false});
  }

  // Built by hand and the same for whoever is signed in, with the owner's UUID and full rights.
  // The limits a manager or viewer meets in the tests therefore do not come from this value.
  TCloudProjectInfo Project() const { return {FProjectUuid, u"Sales"_s, FOwner.UserUuid, CloudProjectRightsFull}; }

  // The dialog shown and its members listed (or its loading given up).
  std::unique_ptr<TDeverirSyncManageProjectMembersForm> OpenDialog()
  {
    auto form = std::make_unique<TDeverirSyncManageProjectMembersForm>();
    // Attached before PrepareShow, so the model is watched while it fills as well as during later
    // edits. Breaches of the model's rules are reported as Qt warnings.
    FTester = std::make_unique<QAbstractItemModelTester>(form->Members(),
                                                         QAbstractItemModelTester::FailureReportingMode::Warning);
    form->PrepareShow(FCloud, Project());
    form->show();
    // Two ways to be done: the label hides once the members are listed, or it stays and its text
    // turns from "Loading" to a message. Waiting for the first alone would run to the time limit
    // on each load that fails.
    EXPECT_TRUE(ServeMainThreadUntil([&] { return !form->FLoadingLabel->isVisible() || Idle(*form); }));
    // The members' avatars are fetched after the list shows; the tests count the requests after that.
    FCenters.Threads().WaitThreadsTerminate();
    // Delivers what the finished threads left queued for the main thread, so it does not arrive in
    // the middle of a test's own steps.
    QCoreApplication::processEvents();
    return form;
  }
  // Looks at the text alone and not at whether the label shows. After a good load the label is
  // hidden, which is why OpenDialog checks its visibility too.
  static bool Idle(const TDeverirSyncManageProjectMembersForm& form)
  {
    return !form.FLoadingLabel->text().startsWith(u"Loading"_s);
  }
  // Waits for the end of work the dialog started: the Close button is usable again, or the dialog
  // has gone, as after quitting the project. An idle open dialog satisfies this at once, so call
  // it after the click that starts the work. False means the wait ran out.
  static bool Settled(const TDeverirSyncManageProjectMembersForm& form)
  {
    return ServeMainThreadUntil([&] { return form.btClose->isEnabled() || !form.isVisible(); });
  }

  // Takes a snapshot from the model's roles. The owner is told by a role of its own and shown as
  // "Owner", whatever rights value the row holds.
  static QList<TShownRow> Rows(const TDeverirSyncManageProjectMembersForm& form)
  {
    QList<TShownRow> rows;
    const TCloudMembersModel* model = form.Members();
    for (int i = 0; i < model->rowCount(); ++i) {
      const QModelIndex index = model->index(i);
      const bool owner = index.data(TCloudMembersModel::OwnerRole).toBool();
      rows.append({index.data().toString(), index.data(TCloudMembersModel::UserIDRole).toString(),
                   owner ? u"Owner"_s
                         : CloudProjectRightsToText(TCMCloudProjectRights(index.data(TCloudMembersModel::RightsRole).toInt())),
                   index.data(TCloudMembersModel::RightsEnabledRole).toBool(),
                   index.data(TCloudMembersModel::RemoveEnabledRole).toBool()});
    }
    return rows;
  }
  // Finds a row by exact user ID, or gives -1 if no row has it. Rows shift when members are
  // removed or added, so the tests look the row up again rather than keep its number.
  static int RowOf(const TDeverirSyncManageProjectMembersForm& form, const QString& userID)
  {
    for (int i = 0; i < form.Members()->rowCount(); ++i)
      if (form.Members()->index(i).data(TCloudMembersModel::UserIDRole).toString() == userID)
        return i;
    return -1;
  }
  static QRect RowRect(const TDeverirSyncManageProjectMembersForm& form, int row)
  {
    // Scrolls first, because the rectangle of a row outside the visible part lies outside the
    // viewport and a click at its centre would miss.
    form.MemberFormView->scrollTo(form.Members()->index(row));
    return form.MemberFormView->visualRect(form.Members()->index(row));
  }
  // Clicks the row's rights box and picks with the keys: Home the first entry, End the last.
  static void ChooseRights(TDeverirSyncManageProjectMembersForm& form, const QString& userID, Qt::Key key)
  {
    const int row = RowOf(form, userID);
    // A failed assertion leaves this helper only. The calling test runs on and fails further at
    // its own checks.
    ASSERT_GE(row, 0) << userID.toStdString();
    QTest::mouseClick(form.MemberFormView->viewport(), Qt::LeftButton, {},
                      form.Delegate()->RightsRect(RowRect(form, row)).center());
    // The click is what puts a real combo box on the row. No box here means that the click missed
    // or that the row does not let its rights be changed. With the entries as they stand, Home
    // picks "Can Manage & Edit" and End picks "Can View".
    auto* box = qobject_cast<QComboBox*>(form.MemberFormView->indexWidget(form.Members()->index(row)));
    ASSERT_TRUE(box);
    QTest::keyClick(box, key);
  }
  // On another member's row this marks the member for removal, and nothing is sent before Apply.
  // On the user's own row it brings up the question about quitting instead, so an answer must be
  // prepared before the call.
  static void ClickRemove(TDeverirSyncManageProjectMembersForm& form, const QString& userID)
  {
    const int row = RowOf(form, userID);
    ASSERT_GE(row, 0) << userID.toStdString();
    QTest::mouseClick(form.MemberFormView->viewport(), Qt::LeftButton, {},
                      form.Delegate()->RemoveRect(RowRect(form, row)).center());
  }
  // The rights the service holds now, independent of what the dialog shows. The result is -1 when
  // the user is no member, which is how the tests confirm a removal.
  int ServiceRights(const QString& userUuid) const
  {
    for (const TCloudTestMember& member : FService.Project(FProjectUuid).Members)
      if (member.UserUuid == userUuid)
        return member.Rights;
    return -1;
  }

  // In the order SetUp adds them: 0 is the manager, 1 the writer, 2 the reader. The tests use
  // these positions directly.
  QList<TCloudTestAccount> FAccounts;
  QString FProjectUuid;
  // Held by the fixture so that the checking goes on after OpenDialog returns. Opening another
  // dialog replaces it.
  std::unique_ptr<QAbstractItemModelTester> FTester;
};

TEST_F(CloudMembersForm, TheOwnerSeesEveryMemberInOrderWithTheControlsTheirRightsAllow)
{
  SignIn(FOwner.UserId);
  auto form = OpenDialog();
  EXPECT_EQ(form->windowTitle(), u"Manage Members - Sales"_s);
  // The owner and the invitee count as members: 1 owner + 3 registered + 1 invitee = 5.
  EXPECT_EQ(form->FTotalMemberLabel->text(), u"5 members"_s);
  EXPECT_EQ(Rows(*form), (QList<TShownRow>{
                           {u"Avery Owner"_s, u"user@example.com"_s, u"Owner"_s, false, false},
                           {u"Blake Manager"_s, u"manager@example.com"_s, u"Can Manage & Edit"_s, true, true},
                           {u"Casey Writer"_s, u"writer@example.com"_s, u"Can Edit"_s, true, true},
                           {u"Drew Reader"_s, u"reader@example.com"_s, u"Can View"_s, true, true},
                           {u"(Inviting unregistered user...)"_s, u"guest@example.com"_s, u"Can View"_s, true, true},
                         }));
  EXPECT_TRUE(form->btAddMembers->isEnabled());
  EXPECT_FALSE(form->btApply->isVisible());
  EXPECT_EQ(form->btClose->text(), u"Close"_s);
}

TEST_F(CloudMembersForm, ApplySendsOnlyTheChangesAndShowsOnlyWhatTheServiceDid)
{
  SignIn(FOwner.UserId);
  // Makes the service turn down this one member while it carries out the rest, so a single Apply
  // ends partly done.
  FService.RefuseMemberIds({u"writer@example.com"_s});
  auto form = OpenDialog();
  // Drops the requests made by signing in and loading, so that whatever is recorded from here on
  // comes from the edits.
  FService.ClearRequests();
  // The manager goes to "Can View" here and back to the starting rights three lines below. The net
  // change is nil, so this member must not appear among the entries sent.
  ChooseRights(*form, u"manager@example.com"_s, Qt::Key_End);
  ChooseRights(*form, u"reader@example.com"_s, Qt::Key_Home); // to Manage
  ChooseRights(*form, u"writer@example.com"_s, Qt::Key_End);  // to View, which the service refuses
  ChooseRights(*form, u"manager@example.com"_s, Qt::Key_Home); // and back: no change
  ClickRemove(*form, u"guest@example.com"_s);
  EXPECT_EQ(form->Mode(), fmEdit);
  EXPECT_TRUE(form->btApply->isVisible());
  EXPECT_EQ(form->btApply->text(), u"Apply"_s);
  EXPECT_EQ(form->btClose->text(), u"Cancel"_s);
  EXPECT_FALSE(form->btAddMembers->isEnabled());
  // A marked member keeps its row until Apply. The row shows its mark and no longer offers
  // removal.
  const int guest = RowOf(*form, u"guest@example.com"_s);
  EXPECT_TRUE(form->Members()->index(guest).data(TCloudMembersModel::MarkedRole).toBool());
  EXPECT_FALSE(form->Members()->index(guest).data(TCloudMembersModel::RemoveEnabledRole).toBool());
  // Choices and marks stay in the dialog; the service has heard nothing so far.
  EXPECT_TRUE(FService.Requests().isEmpty());

  QTest::mouseClick(form->btApply, Qt::LeftButton);
  ASSERT_TRUE(Settled(*form));
  const QList<TCloudTestRequest> updates = RequestsTo(u"POST"_s, u"/members/update"_s);
  ASSERT_EQ(updates.size(), 1);
  const QJsonArray sent = QJsonDocument::fromJson(updates.first().Body).object().value(u"entries").toArray();
  // Writer and reader, without the manager. They come in row order and not in the order chosen:
  // the reader was changed first but is sent second.
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].toObject().value(u"userUuid").toString(), FAccounts[1].UserUuid);
  EXPECT_EQ(sent[1].toObject().value(u"userUuid").toString(), FAccounts[2].UserUuid);
  ASSERT_EQ(RequestsTo(u"POST"_s, u"/members/remove"_s).size(), 1);
  // The reader's change was carried out, while the refused writer still has the old rights.
  EXPECT_EQ(ServiceRights(FAccounts[2].UserUuid), CloudProjectRightsManage);
  EXPECT_EQ(ServiceRights(FAccounts[1].UserUuid), CloudProjectRightsWrite);
  // After Apply the rows follow the service: the writer is back at "Can Edit" although "Can View"
  // was chosen, and the removed guest has gone.
  EXPECT_EQ(Rows(*form), (QList<TShownRow>{
                           {u"Avery Owner"_s, u"user@example.com"_s, u"Owner"_s, false, false},
                           {u"Blake Manager"_s, u"manager@example.com"_s, u"Can Manage & Edit"_s, true, true},
                           {u"Casey Writer"_s, u"writer@example.com"_s, u"Can Edit"_s, true, true},
                           {u"Drew Reader"_s, u"reader@example.com"_s, u"Can Manage & Edit"_s, true, true},
                         }));
  EXPECT_EQ(form->FTotalMemberLabel->text(), u"4 members"_s);
  // One box tells of the refusal; the changes that went through are not reported.
  ASSERT_EQ(FBoxes.size(), 1) << BoxTexts().join(u" | "_s).toStdString();
  EXPECT_TRUE(FBoxes.first().Message.contains(u"writer@example.com"_s)) << FBoxes.first().Message.toStdString();
  EXPECT_EQ(form->Mode(), fmDefault);
  EXPECT_FALSE(form->btApply->isVisible());
  EXPECT_EQ(form->btClose->text(), u"Close"_s);
}

// An invitee the service keeps without a user UUID, removed: an Apply the service carried out whole
// shows no box; a refusal names the member by user ID with the service's reason.
TEST_F(CloudMembersForm, ApplyIsSilentWhenEverythingWasDoneAndGivesTheReasonOfARefusal)
{
  FService.AddMember(FProjectUuid, {QString(), u"invited@example.com"_s, CloudProjectRightsRead, false});
  SignIn(FOwner.UserId);
  auto form = OpenDialog();
  // Makes sure the invitee was listed at all. Otherwise the -1 expected after the removal would
  // prove nothing.
  ASSERT_GE(RowOf(*form, u"invited@example.com"_s), 0);
  ClickRemove(*form, u"invited@example.com"_s);
  QTest::mouseClick(form->btApply, Qt::LeftButton);
  ASSERT_TRUE(Settled(*form));
  EXPECT_EQ(BoxTexts(), QStringList());
  EXPECT_EQ(RowOf(*form, u"invited@example.com"_s), -1);
  EXPECT_EQ(RequestsTo(u"POST"_s, u"/members/remove"_s).size(), 1);

  FService.RefuseMemberIds({u"reader@example.com"_s});
  ClickRemove(*form, u"reader@example.com"_s);
  QTest::mouseClick(form->btApply, Qt::LeftButton);
  ASSERT_TRUE(Settled(*form));
  // The first Apply left no box, so the list holds exactly what the second one brought up.
  EXPECT_EQ(BoxTexts(), QStringList{u"reader@example.com: No such member."_s});
  EXPECT_GE(RowOf(*form, u"reader@example.com"_s), 0);
}

TEST_F(CloudMembersForm, CancelDropsEveryChoiceAndMarkWithoutARequest)
{
  SignIn(FOwner.UserId);
  auto form = OpenDialog();
  // Taken before any edit, as the state that Cancel has to bring back.
  const QList<TShownRow> before = Rows(*form);
  FService.ClearRequests();
  ChooseRights(*form, u"reader@example.com"_s, Qt::Key_Home);
  ClickRemove(*form, u"writer@example.com"_s);
  // Confirms that the edits did change what is shown, without which the equality after Escape
  // would hold for no reason.
  EXPECT_NE(Rows(*form), before);
  // With edits pending, Escape takes them back and the dialog stays open. With none left, the
  // close button below really closes it.
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(Rows(*form), before);
  EXPECT_EQ(form->Mode(), fmDefault);
  // Checked separately because a snapshot row does not carry the removal mark.
  EXPECT_FALSE(form->Members()->index(RowOf(*form, u"writer@example.com"_s)).data(TCloudMembersModel::MarkedRole).toBool());
  EXPECT_TRUE(FService.Requests().isEmpty());
  QTest::mouseClick(form->btClose, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(CloudMembersForm, AManagersOwnRightsAndQuittingAreConfirmedFirst)
{
  SignIn(u"manager@example.com"_s);
  auto form = OpenDialog();
  // The user's own row comes right after the owner's.
  ASSERT_EQ(RowOf(*form, u"manager@example.com"_s), 1);
  FService.ClearRequests();
  QStringList asked;
  // Prepares the reply to the next question and must be called before the step that asks it, since
  // the modal box takes over from there. The flag is captured by value because the handler runs
  // after this lambda has returned; the list of questions outlives both and is taken by reference.
  const auto answer = [&](bool ok) {
    OnModalDialog<TWDialogForm>([&asked, ok](TWDialogForm& box) {
      asked.append(box.windowTitle() + u": "_s + box.laMessage->text());
      QTest::mouseClick(ok ? box.btOK : box.btCancel, Qt::LeftButton);
    });
  };
  answer(false);
  ChooseRights(*form, u"manager@example.com"_s, Qt::Key_End);
  // The question may come up only after the key press has returned, so the main thread is served
  // until it has been asked.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !asked.isEmpty(); }));
  EXPECT_EQ(asked.first(), u"Confirm Change: Are you sure to change your rights?"_s);
  // Answering no sends nothing and puts the former rights back in the row.
  EXPECT_TRUE(FService.Requests().isEmpty());
  EXPECT_EQ(Rows(*form)[1].Rights, u"Can Manage & Edit"_s);

  answer(true);
  ChooseRights(*form, u"manager@example.com"_s, Qt::Key_End);
  // Apply is never clicked here: once confirmed, a change of the user's own rights goes to the
  // service by itself. The wait covers both the second question and the service's new state.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return asked.size() == 2 && ServiceRights(FAccounts[0].UserUuid) == 1; }));
  ASSERT_TRUE(Settled(*form));
  // A viewer changes no other member, and can still leave.
  const QList<TShownRow> rows = Rows(*form);
  // Looked up again, since the rows were listed anew after the change.
  const int self = RowOf(*form, u"manager@example.com"_s);
  EXPECT_EQ(rows[self], (TShownRow{u"Blake Manager"_s, u"manager@example.com"_s, u"Can View"_s, false, true}));
  for (int i = 0; i < rows.size(); ++i)
    if (i != self)
      EXPECT_FALSE(rows[i].RightsEnabled || rows[i].RemoveEnabled) << rows[i];
  EXPECT_FALSE(form->btAddMembers->isEnabled());

  answer(false);
  ClickRemove(*form, u"manager@example.com"_s);
  // Checked without waiting: the question about quitting is asked and answered within the click
  // itself.
  ASSERT_EQ(asked.size(), 3);
  EXPECT_EQ(asked[2], u"Confirm Quit: Are you sure to quit the project?"_s);
  EXPECT_TRUE(form->isVisible());
  EXPECT_NE(ServiceRights(FAccounts[0].UserUuid), -1);
  answer(true);
  ClickRemove(*form, u"manager@example.com"_s);
  // Once the service has taken the user out of the project, the dialog closes by itself.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !form->isVisible(); }));
  EXPECT_EQ(ServiceRights(FAccounts[0].UserUuid), -1);
  EXPECT_TRUE(FBoxes.isEmpty()) << BoxTexts().join(u" | "_s).toStdString();
}

TEST_F(CloudMembersForm, TheServicesFaultsWhileLoadingAreToldInTheListAndNothingIsShownHalf)
{
  SignIn(FOwner.UserId);
  // Shortens the client's stall limit, so the fault that never answers ends soon instead of
  // holding up the test.
  Engine::SetCloudStallSeconds(1);
  for (const TCloudFault fault : {TCloudFault::ServerError, TCloudFault::Malformed, TCloudFault::Oversized,
                                  TCloudFault::NoAnswer, TCloudFault::Dropped}) {
    SCOPED_TRACE(int(fault));
    // Aims the fault at the member list alone; signing in and other calls are served as usual.
    FService.FailCall(fault, u"GET"_s, u"/projects/"_s + FProjectUuid + u"/members"_s);
    auto form = OpenDialog();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return Idle(*form); }));
    EXPECT_TRUE(form->FLoadingLabel->isVisible());
    const QStringList lines = form->FLoadingLabel->text().split(u'\n');
    // A fixed first line and the reason below it. The reason differs with the fault, so it is only
    // required not to be blank.
    ASSERT_EQ(lines.size(), 2) << form->FLoadingLabel->text().toStdString();
    EXPECT_EQ(lines[0], u"Failed to fetch project member list."_s);
    EXPECT_FALSE(lines[1].trimmed().isEmpty());
    // An answer that arrives broken or too large must leave no rows behind, not even those that
    // could be read.
    EXPECT_EQ(form->Members()->rowCount(), 0);
    EXPECT_FALSE(form->btAddMembers->isEnabled());
    EXPECT_TRUE(form->btClose->isEnabled());
  }
  // The steps run in this order and build on one another: the second ends the maintenance that the
  // first began, so that the expired session is what the client meets.
  const struct {
    const char* Label;
    std::function<void()> Steer;
    QString Text;
  } states[] = {
    {"maintenance", [&] { FService.SetMaintenance(true); }, u"Server is under maintenance. Please try again later."_s},
    {"an expired session", [&] { FService.SetMaintenance(false); FService.ExpireSessions(); },
     u"Your session has expired. Please sign in again."_s},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.Label);
    s.Steer();
    // The account learns of it with its next request.
    QList<TCloudProjectInfo> projects;
    CCDeverir->deverirSyncFetchProjects(FCloud, projects);
    // Clears the request that taught the account its state. What would be recorded after this is
    // the dialog's own, and there must be none.
    FService.ClearRequests();
    auto form = OpenDialog();
    // The whole text is compared: in these states the label shows just the reason, without the
    // line about the failed list.
    EXPECT_EQ(form->FLoadingLabel->text(), s.Text);
    EXPECT_TRUE(FService.Requests().isEmpty());
  }
}

// Closing the dialog while the service holds the member list stops the request long before the
// client's stall limit, and the closed dialog shows nothing of it. The account's other request
// running meanwhile goes on and is served.
TEST_F(CloudMembersForm, ClosingWhileTheServiceHoldsTheListCancelsItAndShowsNothing)
{
  SignIn(FOwner.UserId);
  // A second request of the same account, kept waiting at the service, shows later whether closing
  // the dialog disturbs anything but its own call.
  std::future<bool> background = HoldBackgroundFetch();
  FService.HoldCall(u"GET"_s, u"/projects/"_s + FProjectUuid + u"/members"_s);
  // Opened here and not through OpenDialog, which would wait for a load that is being held.
  TDeverirSyncManageProjectMembersForm form;
  form.PrepareShow(FCloud, Project());
  form.show();
  // Both the background request and the member list have reached the service. Closing any earlier
  // might cancel a call not yet sent.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FService.HeldRequests() == 2; }));
  form.close();
  EXPECT_FALSE(form.isVisible());
  // The held list is not answered before ReleaseHeld, so the dialog's worker can end within this
  // time only by being cancelled.
  EXPECT_TRUE(FCenters.Threads().WaitThreadsTerminate(std::chrono::seconds(20)));
  QCoreApplication::processEvents();
  EXPECT_EQ(form.Members()->rowCount(), 0);
  // The text is still the loading one: the cancelled call was not turned into a failure message.
  EXPECT_TRUE(form.FLoadingLabel->text().startsWith(u"Loading"_s)) << form.FLoadingLabel->text().toStdString();
  EXPECT_TRUE(FBoxes.isEmpty());
  // Of the two held requests one is still open, the background one; the dialog's own has been
  // dropped.
  EXPECT_TRUE(ServeMainThreadUntil([&] { return FService.OpenHeldRequests() == 1; }));
  // Must come before the future is read, which would otherwise wait on a request still held.
  FService.ReleaseHeld();
  EXPECT_TRUE(background.get());
}

// The add-members dialog closed while the service holds its candidates stops that request alone,
// and the closed dialog lists nothing of it.
TEST_F(CloudMembersForm, ClosingTheAddMembersDialogWhileItsCandidatesLoadCancelsOnlyThatRequest)
{
  SignIn(FOwner.UserId);
  std::future<bool> background = HoldBackgroundFetch();
  FService.HoldCall(u"GET"_s, u"/projects/"_s + FProjectUuid + u"/candidates"_s);
  TDeverirSyncAddProjectMembersForm picker;
  picker.PrepareShow(FCloud, Project(), {});
  picker.show();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FService.HeldRequests() == 2; }));
  picker.close();
  EXPECT_TRUE(FCenters.Threads().WaitThreadsTerminate(std::chrono::seconds(20)));
  QCoreApplication::processEvents();
  // The held candidates never reach the list of the closed dialog.
  EXPECT_EQ(picker.vtCandidate->model()->rowCount(), 0);
  EXPECT_TRUE(FBoxes.isEmpty()) << BoxTexts().join(u" | "_s).toStdString();
  EXPECT_TRUE(ServeMainThreadUntil([&] { return FService.OpenHeldRequests() == 1; }));
  FService.ReleaseHeld();
  EXPECT_TRUE(background.get());
}

// One notch of the wheel moves the rows 40 points, either way. While a rights box has the focus
// the wheel moves no row, over the box or anywhere else over the rows.
TEST_F(CloudMembersForm, TheWheelMovesTheRowsAFixedStepButNotWhileARightsBoxHasTheFocus)
{
  // Twelve more invitees make the list longer than its view, so there is something to scroll.
  for (int i = 0; i < 12; ++i)
    FService.AddMember(FProjectUuid, {QUuid::createUuid().toString(QUuid::WithoutBraces),
                                      u"guest%1@example.com"_s.arg(i, 2, 10, QChar(u'0')), CloudProjectRightsRead, false});
  SignIn(FOwner.UserId);
  auto form = OpenDialog();
  form->activateWindow();
  // Keyboard focus, on which the second half depends, is given only within an active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QWidget* rows = form->MemberFormView->viewport();
  QScrollBar* bar = form->MemberFormView->verticalScrollBar();
  // The step is scaled as the dialog scales its own sizes, so the positions below hold on a scaled
  // screen too.
  const int step = form->GetScaledValue(40);
  ASSERT_GT(bar->maximum(), 4 * step);
  // Sends a wheel turn of the given angle with no pixel distance, as an ordinary mouse does; 120
  // is one notch and a negative value scrolls down. The event is handled before sendEvent returns,
  // so the bar can be read straight after.
  const auto wheel = [](QWidget* over, int delta) {
    const QPointF at = QRectF(over->rect()).center();
    QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &event);
  };
  bar->setValue(0);
  // The positions add up from the top: one notch down gives 1 step, two more give 3, one up gives
  // 2, and three up would pass the top and stop at 0.
  const struct {
    int Delta;
    int Position;
  } notches[] = {{-120, step}, {-240, 3 * step}, {120, 2 * step}, {360, 0}};
  for (const auto& notch : notches) {
    SCOPED_TRACE(notch.Delta);
    wheel(rows, notch.Delta);
    EXPECT_EQ(bar->value(), notch.Position);
  }

  const int row = RowOf(*form, u"writer@example.com"_s);
  QTest::mouseClick(rows, Qt::LeftButton, {}, form->Delegate()->RightsRect(RowRect(*form, row)).center());
  auto* box = qobject_cast<QComboBox*>(form->MemberFormView->indexWidget(form->Members()->index(row)));
  ASSERT_TRUE(box);
  QTRY_VERIFY(box->hasFocus());
  // Read after the click, because bringing the row into view may have moved the bar.
  const int before = bar->value();
  // Over the box the wheel is the box's own (it picks other rights), after the rows were tried.
  for (QWidget* over : {rows, static_cast<QWidget*>(box)}) {
    SCOPED_TRACE(over->objectName().toStdString());
    wheel(over, -120);
    EXPECT_EQ(bar->value(), before);
  }
}

TEST_F(CloudMembersForm, TypedAddressesOnThePublicCloudAreSplitCheckedAndAdded)
{
  // Has an account but is no member of the project, so the service can offer this user as a
  // completion.
  FService.AddAccount({u"carol@example.com"_s, Password, u"Carol"_s, u"Candidate"_s});
  // The second argument signs in on the public cloud, where adding members opens a panel for typed
  // addresses in this same dialog instead of the picker.
  SignIn(FOwner.UserId, true);
  auto form = OpenDialog();
  QTest::mouseClick(form->btAddMembers, Qt::LeftButton);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return form->FEEMembersInfo->isVisible(); }));
  // The word being typed is completed from the users the service offers.
  QTest::keyClicks(form->FEEMembersInfo, u"x@example.com, CAR"_s);
  TCodeCompleteListBox* list = form->FCodeCompleteListBox;
  ASSERT_TRUE(ServeMainThreadUntil([&] { return list->isVisible(); }));
  ASSERT_EQ(list->ShownTexts(), QStringList{u"carol@example.com"_s});
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(form->FEEMembersInfo->toPlainText(), u"x@example.com, carol@example.com, "_s);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(form->btApply->text(), u"Add"_s);
  EXPECT_EQ(form->btClose->text(), u"Cancel"_s);
  // Row 2 is the writer, after the owner and the manager. Its rights are locked while the panel is
  // open.
  EXPECT_FALSE(form->Members()->index(2).data(TCloudMembersModel::RightsEnabledRole).toBool());
  EXPECT_EQ(form->cbRights->currentText(), u"Can Edit"_s);
  FService.ClearRequests();
  // One address more than can be added at once.
  QStringList twentyOne;
  for (int i = 1; i <= 21; ++i)
    twentyOne.append(u"person%1@example.com"_s.arg(i));
  // The trailing comma fails because it leaves an empty second entry. The last case also has 21
  // entries, 20 addresses and "nobody", yet brings the message about the address: addresses are
  // checked before they are counted.
  const struct {
    QString Typed;
    QString Box;
  } refused[] = {
    {u"new@example.com,"_s, u"You must enter a valid email address."_s},
    {u"new@example.com not-an-address"_s, u"You must enter a valid email address."_s},
    {twentyOne.join(u' '), u"Only 20 project members can be added at once."_s},
    {twentyOne.mid(0, 20).join(u' ') + u" nobody"_s, u"You must enter a valid email address."_s},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.Typed.toStdString());
    FBoxes.clear();
    form->FEEMembersInfo->setPlainText(r.Typed);
    QTest::mouseClick(form->btApply, Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), QStringList{r.Box});
    // A refusal leaves the panel open with its text untouched, so the user can correct it.
    EXPECT_EQ(form->Mode(), fmAdd);
    EXPECT_EQ(form->FEEMembersInfo->toPlainText(), r.Typed);
  }
  EXPECT_TRUE(FService.Requests().isEmpty());

  // Joined by a semicolon, two addresses are one entry: it holds an address, so the dialog lets
  // it go, and the client refuses it as no user ID before anything is sent.
  FBoxes.clear();
  form->FEEMembersInfo->clear();
  QTest::keyClicks(form->FEEMembersInfo, u"writer2@example.com, zed@example.com"_s);
  QTest::keyClick(form->FEEMembersInfo, Qt::Key_Return);
  QTest::keyClicks(form->FEEMembersInfo, u"amy@example.com;bo@example.com"_s);
  QTest::mouseClick(form->btApply, Qt::LeftButton);
  ASSERT_TRUE(Settled(*form));
  ASSERT_EQ(FBoxes.size(), 1);
  EXPECT_TRUE(FBoxes.first().Message.contains(u"\"amy@example.com;bo@example.com\""_s)) << FBoxes.first().Message.toStdString();
  EXPECT_TRUE(FService.Requests().isEmpty());
  EXPECT_EQ(form->Mode(), fmAdd);
  EXPECT_TRUE(form->FEEMembersInfo->toPlainText().endsWith(u"bo@example.com"_s));

  FBoxes.clear();
  for (int i = 0; i < 15; ++i)
    QTest::keyClick(form->FEEMembersInfo, Qt::Key_Backspace);
  // Enter right after an address ends its entry; the end of the last entry asks for no other.
  QTest::keyClick(form->FEEMembersInfo, Qt::Key_Return);
  EXPECT_TRUE(form->FEEMembersInfo->toPlainText().endsWith(u"amy@example.com, "_s));
  // Moves the choice from "Can Edit" to "Can View", to show that the panel's rights go out with
  // each entry.
  QTest::keyClick(form->cbRights, Qt::Key_End);
  QTest::mouseClick(form->btApply, Qt::LeftButton);
  ASSERT_TRUE(Settled(*form));
  const QList<TCloudTestRequest> adds = RequestsTo(u"POST"_s, u"/members/add"_s);
  ASSERT_EQ(adds.size(), 1) << BoxTexts().join(u" | "_s).toStdString();
  const QJsonArray sent = QJsonDocument::fromJson(adds.first().Body).object().value(u"entries").toArray();
  QStringList ids;
  for (const QJsonValue entry : sent) {
    ids.append(entry.toObject().value(u"userId").toString());
    EXPECT_EQ(entry.toObject().value(u"rights").toInt(), CloudProjectRightsRead);
  }
  // Sent in the order typed; the list sorts them when it shows them.
  EXPECT_EQ(ids, (QStringList{u"writer2@example.com"_s, u"zed@example.com"_s, u"amy@example.com"_s}));
  EXPECT_EQ(BoxTexts(), QStringList{u"Added 3 member(s) to the project."_s});
  // A successful add closes the panel and brings back the normal buttons.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !form->FEEMembersInfo->isVisible() && form->btAddMembers->isVisible(); }));
  EXPECT_EQ(form->Mode(), fmDefault);
  EXPECT_EQ(form->FTotalMemberLabel->text(), u"8 members"_s);
  // Invitees without an account come last, by user ID.
  const QList<TShownRow> rows = Rows(*form);
  QStringList lastIds;
  // Of 8 rows these are 5, 6 and 7, the three just added.
  for (qsizetype i = rows.size() - 3; i < rows.size(); ++i) {
    lastIds.append(rows[i].UserID);
    EXPECT_EQ(rows[i].Name, u"(Inviting unregistered user...)"_s);
  }
  EXPECT_EQ(lastIds, (QStringList{u"amy@example.com"_s, u"writer2@example.com"_s, u"zed@example.com"_s}));

  // Escape in the addresses closes the panel and sends nothing.
  QTest::mouseClick(form->btAddMembers, Qt::LeftButton);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return form->FEEMembersInfo->isVisible(); }));
  FService.ClearRequests();
  QTest::keyClicks(form->FEEMembersInfo, u"late@example.com"_s);
  QTest::keyClick(form->FEEMembersInfo, Qt::Key_Escape);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return form->btAddMembers->isVisible(); }));
  // Closing the panel unlocks the rights that were locked while it was open.
  EXPECT_TRUE(form->Members()->index(2).data(TCloudMembersModel::RightsEnabledRole).toBool());
  EXPECT_TRUE(FService.Requests().isEmpty());
}

// Tests the splitting by itself, without dialog or service.
TEST(CloudMembersTypedText, CommasBlanksAndLineBreaksSeparateAddresses)
{
  const struct {
    QString Text;
    QStringList Items;
  } cases[] = {
    {QString(), {}},
    {u"a@example.com, b@example.com"_s, {u"a@example.com"_s, u"b@example.com"_s}},
    {u"a@example.com\r\nb@example.com\tc@example.com"_s, {u"a@example.com"_s, u"b@example.com"_s, u"c@example.com"_s}},
    {u"a@example.com;b@example.com"_s, {u"a@example.com;b@example.com"_s}},
    {u"a@example.com,"_s, {u"a@example.com"_s, QString()}},
    {u"  \"Some One <one@example.com>\", two@example.com"_s, {u"Some One <one@example.com>"_s, u"two@example.com"_s}},
    {u",,x"_s, {QString(), QString(), u"x"_s}},
    {QString(u"a\0b"_s), {u"a"_s, u"b"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    EXPECT_EQ(SplitCommaText(c.Text), c.Items);
  }
}

TEST_F(CloudMembersForm, ThePrivateCloudsPickerOffersCandidatesLessMembersAndAddsTheTickedOnes)
{
  // More accounts than the picker is expected to list, which is 500. The numbers in the user IDs
  // are padded to three digits, so the IDs sort as text in numeric order.
  for (int i = 1; i <= 505; ++i)
    FService.AddAccount({u"user-%1@example.com"_s.arg(QString::number(i).rightJustified(3, u'0')), Password, u"Name"_s, u"Person %1"_s.arg(i)});
  SignIn(FOwner.UserId);
  auto form = OpenDialog();
  FService.ClearRequests();
  // Filled while the picker is open and compared after it has closed.
  QString countShown;
  QString countSearched;
  QString countAll;
  QStringList firstRows;
  // Set up before the click on Add Members, since the picker is modal and is worked from inside
  // this handler. A failed ASSERT in here leaves the handler and not the test.
  OnModalDialog<TDeverirSyncAddProjectMembersForm>([&](TDeverirSyncAddProjectMembersForm& picker) {
    QAbstractItemModelTester tester(picker.Filter(), QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(picker.windowTitle(), u"Sales - Add Members"_s);
    // The Add button becomes usable once the candidates are loaded.
    ASSERT_TRUE(ServeMainThreadUntil([&] { return picker.btAdd->isEnabled(); }));
    EXPECT_TRUE(picker.vtCandidate->isVisible());
    EXPECT_FALSE(picker.laCandidateLoading->isVisible());
    EXPECT_EQ(picker.cbRights->currentText(), u"Can Edit"_s);
    countShown = picker.laSelected->text();
    // In the plain text order of the names "Person 10" would come second, so these rows show that
    // the list is not sorted that way.
    for (int i = 0; i < 3; ++i)
      firstRows.append(picker.Filter()->index(i, 0).data().toString());
    // The capitals show that the search ignores case.
    QTest::keyClicks(picker.edSearch, u"PERSON 1"_s);
    const int found = picker.Filter()->rowCount();
    EXPECT_EQ(found, 1 + 10 + 100) << "Person 1, 10 to 19 and 100 to 199";
    // Two rows ticked by a click outside their tick; Space changes nothing.
    for (int row : {0, 1})
      QTest::mouseClick(picker.vtCandidate->viewport(), Qt::LeftButton, {},
                        picker.vtCandidate->visualRect(picker.Filter()->index(row, 0)).center());
    QTest::keyClick(picker.vtCandidate, Qt::Key_Space);
    // The total stays at 500 while the search shows 111 rows: the count covers all candidates and
    // not just those found.
    countSearched = picker.laSelected->text();
    // Select All over the search ticks the hidden rows too, Unselect All clears them all.
    picker.PopupMenuCandidate->actions().at(0)->trigger();
    countAll = picker.laSelected->text();
    // The menu's entries are reached by position, Select All first and Unselect All second; moving
    // them in the menu would break these steps.
    picker.PopupMenuCandidate->actions().at(1)->trigger();
    // The same two rows of the search result, Person 1 and Person 10, which is why user-001 and
    // user-010 are the IDs sent below.
    for (int row : {0, 1})
      QTest::mouseClick(picker.vtCandidate->viewport(), Qt::LeftButton, {},
                        picker.vtCandidate->visualRect(picker.Filter()->index(row, 0)).center());
    // Escape in the search box empties it and leaves the picker open.
    picker.edSearch->setFocus();
    QTest::keyClick(picker.edSearch, Qt::Key_Escape);
    // Emptying the search must not lose the ticks: the two chosen under it are still the ones
    // added.
    EXPECT_TRUE(picker.edSearch->text().isEmpty());
    EXPECT_TRUE(picker.isVisible());
    QTest::keyClick(picker.cbRights, Qt::Key_End);
    QTest::mouseClick(picker.btAdd, Qt::LeftButton);
  });
  QTest::mouseClick(form->btAddMembers, Qt::LeftButton);
  ASSERT_TRUE(Settled(*form));
  EXPECT_EQ(countShown, u"0 of 500 selected"_s);
  EXPECT_EQ(firstRows, (QStringList{u"Name Person 1"_s, u"Name Person 2"_s, u"Name Person 3"_s}));
  EXPECT_EQ(countSearched, u"2 of 500 selected"_s);
  EXPECT_EQ(countAll, u"500 of 500 selected"_s);
  const QList<TCloudTestRequest> candidates = RequestsTo(u"GET"_s, u"/candidates"_s);
  ASSERT_EQ(candidates.size(), 1);
  const QList<TCloudTestRequest> adds = RequestsTo(u"POST"_s, u"/members/add"_s);
  ASSERT_EQ(adds.size(), 1);
  const QJsonArray sent = QJsonDocument::fromJson(adds.first().Body).object().value(u"entries").toArray();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].toObject().value(u"userId").toString(), u"user-001@example.com"_s);
  EXPECT_EQ(sent[1].toObject().value(u"userId").toString(), u"user-010@example.com"_s);
  EXPECT_EQ(sent[0].toObject().value(u"rights").toInt(), CloudProjectRightsRead);
  EXPECT_EQ(BoxTexts(), QStringList{u"Added 2 member(s) to the project."_s});
  // The 5 members from SetUp and the 2 added here.
  EXPECT_EQ(form->FTotalMemberLabel->text(), u"7 members"_s);
}

// A candidate's avatar, not cached before, is fetched once the list shows and arrives in its row.
// The avatars are drawn from their files at the density of the screen the list is painted on:
// shown at twice the scale after once, the picker reads them again at the new size (a picture kept
// from the first would blend the stripes).
TEST_F(CloudMembersForm, ThePickersAvatarsAreReadAgainAtANewScreenScale)
{
  TCloudTestAccount striped{u"striped@example.com"_s, Password, u"Striped"_s, u"Person"_s};
  // Writes straight into the account's picture, so the image must be saved before the account is
  // handed to the service.
  QBuffer buffer(&striped.AvatarPng);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(PixelStripes(72).save(&buffer, "PNG"));
  striped = FService.AddAccount(striped);
  SignIn(FOwner.UserId);
  // Makes sure that no avatar is cached yet, so the one that appears in the row has been fetched.
  ASSERT_TRUE(CCDeverir->deverirSyncObtainCachedUserAvatarImagePath(FUuid, striped.UserUuid).isEmpty());
  auto form = OpenDialog();
  QList<int> edges;
  OnModalDialog<TDeverirSyncAddProjectMembersForm>([&](TDeverirSyncAddProjectMembersForm& picker) {
    // Kept as a flag rather than asserted, so that the picker is always cancelled below. If the
    // avatar never comes, no edges are counted and the size check after the dialog fails.
    const bool shown = ServeMainThreadUntil([&] {
      return picker.btAdd->isEnabled() &&
             !picker.Filter()->index(0, 0).data(TCloudAddMembersModel::AvatarPathRole).toString().isEmpty();
    });
    if (shown) {
      EXPECT_EQ(picker.Filter()->index(0, 0).data().toString(), u"Striped Person"_s);
      // The row's left part holds its tick and its avatar; its texts start further right.
      const QRect row = picker.vtCandidate->visualRect(picker.Filter()->index(0, 0));
      const QRect left(row.topLeft(), QSize(picker.GetScaledValue(80), row.height()));
      // The order matters: the plain density comes first, so a picture kept from it would be found
      // out at the doubled one.
      for (const qreal ratio : {1.0, 2.0}) {
        const QImage shot = GrabAtRatio(picker.vtCandidate->viewport(), ratio);
        edges.append(StripeEdges(shot, DeviceArea(shot, left)));
      }
    }
    QTest::mouseClick(picker.btCancel, Qt::LeftButton);
  });
  QTest::mouseClick(form->btAddMembers, Qt::LeftButton);
  ASSERT_EQ(edges.size(), 2) << "the candidate and its avatar were listed";
  // At the plain density the fine stripes blend and hardly an edge is left. At twice that they
  // must stand apart, which a small picture merely enlarged could not show.
  EXPECT_LT(edges[0], 4);
  EXPECT_GT(edges[1], 36);
}

} // namespace

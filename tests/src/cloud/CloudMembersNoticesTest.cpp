// What the members dialog learns from the engine after it opened: the avatars of members that
// arrive after the list (the rows paint them, only the named users' pictures are read again, and
// a reopened list asks the service for nobody again), and an add past the plan's members per project, told once in the quota box with
// nobody added.
#include "CloudProjectFixture.h"

#include "cloud/CloudMembersForm.h"
#include "core/MessageBoxes.h"

#include "store/EngineNotifications.h"

#include "support/Waiting.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class CloudMembersNotices : public CloudProjectFixture {
protected:
  std::unique_ptr<TDeverirSyncManageProjectMembersForm> OpenDialog(const QString& projectUuid)
  {
    auto form = std::make_unique<TDeverirSyncManageProjectMembersForm>();
    form->PrepareShow(FCloud, {projectUuid, u"Sales"_s, FOwner.UserUuid, CloudProjectRightsFull});
    form->show();
    EXPECT_TRUE(ServeMainThreadUntil(
      [&] { return form->btClose->isEnabled() && form->btAddMembers->isEnabled() && form->Members()->rowCount() > 0; }));
    return form;
  }
  static int RowOf(const TDeverirSyncManageProjectMembersForm& form, const QString& userID)
  {
    for (int i = 0; i < form.Members()->rowCount(); ++i)
      if (form.Members()->index(i).data(TCloudMembersModel::UserIDRole).toString() == userID)
        return i;
    return -1;
  }
  static QString AvatarOf(const TDeverirSyncManageProjectMembersForm& form, const QString& userID)
  {
    return form.Members()->index(RowOf(form, userID)).data(TCloudMembersModel::AvatarPathRole).toString();
  }
  // The colour in the middle of the row's avatar as the list paints it.
  static QColor AvatarMiddle(TDeverirSyncManageProjectMembersForm& form, const QString& userID)
  {
    const QModelIndex index = form.Members()->index(RowOf(form, userID));
    const QRect row = form.MemberFormView->visualRect(index);
    const QPoint middle = form.Delegate()->AvatarRect(row).center();
    const QImage shot = form.MemberFormView->viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    return shot.pixelColor(int(middle.x() * ratio), int(middle.y() * ratio));
  }
  // Every worker ended and what they queued for the dialog done.
  void Drain()
  {
    FCenters.Threads().WaitThreadsTerminate();
    QCoreApplication::processEvents();
  }
  qsizetype AvatarRequests() const { return RequestsTo(u"GET"_s, u"/user/avatar"_s).size(); }
};

QByteArray PngOf(const QColor& colour)
{
  QImage picture(48, 48, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return png;
}

QByteArray RedPng() { return PngOf(QColor(220, 20, 30)); }

TEST_F(CloudMembersNotices, AvatarsThatArriveAfterTheListArePaintedAndNotAskedForAgain)
{
  TCloudTestAccount pictured{u"pictured@example.com"_s, Password, u"Pat"_s, u"Pictured"_s};
  pictured.AvatarPng = RedPng();
  pictured = FService.AddAccount(pictured);
  const TCloudTestAccount plain = FService.AddAccount({u"plain@example.com"_s, Password, u"Pim"_s, u"Plain"_s});
  const QString project = FService.AddProject(FOwner.UserId, u"Sales"_s);
  FService.AddMember(project, {pictured.UserUuid, pictured.UserId, CloudProjectRightsRead, true});
  FService.AddMember(project, {plain.UserUuid, plain.UserId, CloudProjectRightsWrite, true});
  SignIn(FOwner.UserId);

  auto form = OpenDialog(project);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !AvatarOf(*form, pictured.UserId).isEmpty(); }));
  EXPECT_TRUE(QImage(AvatarOf(*form, pictured.UserId)).size() == QSize(48, 48));
  const QColor shown = AvatarMiddle(*form, pictured.UserId);
  EXPECT_GT(shown.red(), 180) << shown.name().toStdString();
  EXPECT_LT(shown.green(), 80) << shown.name().toStdString();
  // A member without a picture keeps the default avatar.
  EXPECT_TRUE(AvatarOf(*form, plain.UserId).isEmpty());
  EXPECT_LT(AvatarMiddle(*form, plain.UserId).red() - AvatarMiddle(*form, plain.UserId).green(), 60);
  // The owner, the pictured member and the plain one were each asked for once.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return AvatarRequests() == 3; })) << AvatarRequests();
  EXPECT_TRUE(FBoxes.isEmpty());
  form.reset();
  Drain();

  FService.ClearRequests();
  form = OpenDialog(project);
  EXPECT_FALSE(AvatarOf(*form, pictured.UserId).isEmpty()) << "the cached picture shows with the list";
  Drain();
  EXPECT_EQ(AvatarRequests(), 0);
}

// A notice of arrived avatars reads again only the pictures of the users it names: another
// member's file, changed on disk meanwhile, keeps the picture the row showed.
TEST_F(CloudMembersNotices, ANoticeNamingOneUserReadsOnlyThatUsersPictureAgain)
{
  const QString project = FService.AddProject(FOwner.UserId, u"Sales"_s);
  QList<TCloudTestAccount> members;
  for (const QString& name : {u"named"_s, u"other"_s}) {
    TCloudTestAccount member{name + u"@example.com"_s, Password, u"Pat"_s, name};
    member.AvatarPng = RedPng();
    members.append(FService.AddAccount(member));
    FService.AddMember(project, {members.last().UserUuid, members.last().UserId, CloudProjectRightsRead, true});
  }
  SignIn(FOwner.UserId);
  auto form = OpenDialog(project);
  for (const TCloudTestAccount& member : members)
    ASSERT_TRUE(ServeMainThreadUntil([&] { return !AvatarOf(*form, member.UserId).isEmpty(); }));
  Drain();
  for (const TCloudTestAccount& member : members) {
    EXPECT_GT(AvatarMiddle(*form, member.UserId).red(), 180);
    QFile file(AvatarOf(*form, member.UserId));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.fileName().toStdString();
    file.write(PngOf(QColor(20, 30, 220)));
  }

  const QByteArray notice = R"({"user_uuids":[")" + members.first().UserUuid.toUtf8() + R"("]})";
  Engine::NotificationPostToContext(FFacade.Handle(), "QwsUserAvatarsFetched", FCloud,
                                    const_cast<char*>(notice.constData()));
  EXPECT_TRUE(ServeMainThreadUntil([&] { return AvatarMiddle(*form, members.first().UserId).blue() > 180; }));
  Drain();
  const QColor other = AvatarMiddle(*form, members.last().UserId);
  EXPECT_GT(other.red(), 180) << other.name().toStdString();
  EXPECT_LT(other.blue(), 80) << other.name().toStdString();
}

TEST_F(CloudMembersNotices, AnAddPastThePlansMembersIsToldOnceInTheQuotaBoxAndAddsNobody)
{
  const QString project = FService.AddProject(FOwner.UserId, u"Sales"_s);
  const TCloudTestAccount reader = FService.AddAccount({u"reader@example.com"_s, Password, u"Drew"_s, u"Reader"_s});
  FService.AddMember(project, {reader.UserUuid, reader.UserId, CloudProjectRightsRead, true});
  FService.SetMembersPerProjectQuota(2);
  SignIn(FOwner.UserId, true);
  auto form = OpenDialog(project);
  QTest::mouseClick(form->btAddMembers, Qt::LeftButton);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return form->FEEMembersInfo->isVisible(); }));
  QTest::keyClicks(form->FEEMembersInfo, u"one@example.com, two@example.com"_s);
  FBoxes.clear();
  QTest::mouseClick(form->btApply, Qt::LeftButton);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return form->btClose->isEnabled() && !FBoxes.isEmpty(); }));
  Drain();
  ASSERT_EQ(FBoxes.size(), 1) << BoxTexts().join(u" | "_s).toStdString();
  EXPECT_EQ(FBoxes.first().Message, u"The plan allows 2 members per project."_s);
  EXPECT_EQ(FBoxes.first().Icon, StockIconWarning);
  EXPECT_EQ(FService.Project(project).Members.size(), 1);
  EXPECT_EQ(form->Members()->rowCount(), 2);
  // The typed addresses wait for another try.
  EXPECT_EQ(form->FEEMembersInfo->toPlainText(), u"one@example.com, two@example.com"_s);

  // One more fits.
  FBoxes.clear();
  form->FEEMembersInfo->setPlainText(u"one@example.com"_s);
  QTest::mouseClick(form->btApply, Qt::LeftButton);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !FBoxes.isEmpty() && form->btClose->isEnabled(); }));
  EXPECT_EQ(BoxTexts(), QStringList{u"Added 1 member(s) to the project."_s});
  EXPECT_EQ(FService.Project(project).Members.size(), 2);
  // The avatar fetches end before the account signs out.
  Drain();
}

} // namespace

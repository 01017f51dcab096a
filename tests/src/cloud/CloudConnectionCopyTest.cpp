// The connection dialog's "Add To" row with a signed-in cloud account, against the tests' cloud
// service through the real client: the row is offered for a new or duplicated connection only
// while an account is signed in, lists the saved connections and the account's projects, says
// that passwords stay here, and saving into a project sends the settings without any secret
// while the saved connections stay as they were.
#include "src/cloud/CloudFormsFixture.h"

#include "cloud/CloudProjectForm.h"
#include "forms/WDialogForm.h"
#include "shell/ConnectionAddToBox.h"
#include "shell/ConnectionForm.h"
#include "model/CMServerObjectTypeRows.h"

#include "libs/engine/SavedConnections.h"
#include "store/EngineContext.h"
#include "support/ConnectionDialogDriver.h"
#include "support/ContrastShots.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

class CloudConnectionCopy : public CloudFormsFixture {
protected:
  // The connection dialog's wrappers of servers and their settings.
  void SetUp() override
  {
    CloudFormsFixture::SetUp();
    RegisterServerObjectTypeRows();
  }
  void TearDown() override
  {
    FThreads.WaitThreadsTerminate();
    QCoreApplication::processEvents();
    CloudFormsFixture::TearDown();
    UnregisterServerObjectTypeRows();
  }

  // The dialog prepared for the kind (a new connection) or for the saved server.
  std::unique_ptr<TConnectionForm> OpenDialog(TDeverirHandle server, bool duplicate)
  {
    auto dialog = std::make_unique<TConnectionForm>();
    dialog->PrepareShowLibCC(ccMYSQL, 0, server, server ? 0 : Saved(), duplicate);
    dialog->show();
    EXPECT_EQ(ReadyConnectionDialog(dialog.get()), dialog.get());
    return dialog;
  }
  static TConnectionAddToBox* AddTo(TConnectionForm& dialog) { return dialog.findChild<TConnectionAddToBox*>(u"cbAddTo"_s); }
  static bool AddToShown(TConnectionForm& dialog) { return AddTo(dialog)->isVisibleTo(&dialog); }
  static QStringList Entries(TConnectionAddToBox& box)
  {
    QStringList entries;
    for (int i = 0; i < box.count(); ++i)
      entries.append(box.itemText(i));
    return entries;
  }
  // The context's saved connections, where a connection of the dialog is kept here.
  TDeverirHandle Saved() const
  {
    const std::optional<Engine::TPropertyValue> project =
      Engine::ReadObjectProperty(Engine::ContextObject(FContext.Handle()), 3);
    return project ? std::get<Engine::THandleRef>(*project).Handle : 0;
  }
  void SignIn()
  {
    const TDeverirHandle cloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
    CCDeverir->deverirSyncSignIn(cloud, CloudUserId, CloudPassword, nullptr);
    ASSERT_TRUE(SignedIn());
  }
  // Whether the stored object or one of its children holds a secret property.
  static bool HasSecret(const QJsonObject& stored)
  {
    const int32_t type = stored.value(u"type"_s).toInt();
    for (const QString& key : stored.value(u"properties"_s).toObject().keys())
      if (Engine::IsSecretProperty(type, key.toInt()))
        return true;
    for (const QJsonValue list : stored.value(u"objects"_s).toObject())
      for (const QJsonValue child : list.toArray())
        if (HasSecret(child.toObject()))
          return true;
    return false;
  }
  size_t SavedCount() const { return ListOf(Saved(), Engine::ProjectProp::Children).size(); }
  // A MySQL connection of the saved connections with a saved password, as the dialog makes one.
  TDeverirHandle AddSavedConnection(const QString& name, const QString& host, const QString& user,
                                    const QString& password) const
  {
    TDeverirHandle server = 0;
    {
      const TDeverirHandle writer = Engine::BeginAccess(Saved(), Engine::TAccessKind::ReadWrite);
      server = Engine::InsertNewObject(writer, Engine::ProjectProp::Children,
                                       Engine::ServerTypeOf(Engine::TServerKind::MySql), -1);
      Engine::EndAccess(writer);
    }
    Engine::TObjectWriter(server).Set(Engine::ServerProp::Name, name);
    const std::optional<Engine::TPropertyValue> held =
      Engine::ReadObjectProperty(server, Engine::ServerProp::DefaultSettings);
    const TDeverirHandle settings = std::get<Engine::THandleRef>(*held).Handle;
    const auto number = [](int key) { return Engine::SettingsProperty(Engine::TServerKind::MySql, key); };
    const TDeverirHandle writer = Engine::BeginAccess(settings, Engine::TAccessKind::ReadWrite);
    Engine::WriteProperty(writer, number(Engine::SettingsKey::Hostname), host, -1);
    Engine::WriteProperty(writer, number(Engine::SettingsKey::Port), uint32_t(3306), -1);
    Engine::WriteProperty(writer, number(Engine::SettingsKey::Username), user, -1);
    Engine::WriteEncryptedText(writer, number(Engine::SettingsKey::Password), password, -1);
    Engine::EndAccess(writer);
    // Its wrapper lives on the main thread, as the saved connections' lists make it.
    ObtainCMBase(server, true);
    return server;
  }
};

TEST_F(CloudConnectionCopy, ANewConnectionListsTheSavedConnectionsThenTheAccountsProjects)
{
  FService.AddProject(CloudUserId, u"Sales"_s);
  SignIn();
  auto created = OpenDialog(0, false);
  ASSERT_TRUE(AddToShown(*created));
  TConnectionAddToBox& box = *AddTo(*created);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return box.count() == 4; })) << Entries(box).join(u" | "_s).toStdString();
  EXPECT_EQ(Entries(box),
            (QStringList{u"Workspace Connections"_s, u"Deverir Cloud"_s, u"    Sales"_s, u"    New Project..."_s}));
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_FALSE(box.model()->flags(box.model()->index(1, 0)).testFlag(Qt::ItemIsEnabled)) << "the account is a header";
  auto* remark = created->findChild<QLabel*>(u"laSavePasswordRemark"_s);
  EXPECT_FALSE(remark->isVisibleTo(created.get()));
  // The remark's row comes and goes with the choice, again and again.
  for (int round = 0; round < 3; ++round) {
    box.setCurrentIndex(2);
    EXPECT_TRUE(remark->isVisibleTo(created.get()));
    box.setCurrentIndex(0);
    EXPECT_FALSE(remark->isVisibleTo(created.get()));
  }
}

TEST_F(CloudConnectionCopy, NewProjectInTheAddToListMakesAProjectOnTheServiceAndChoosesIt)
{
  FService.AddProject(CloudUserId, u"Sales"_s);
  SignIn();
  auto created = OpenDialog(0, false);
  TConnectionAddToBox& box = *AddTo(*created);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return box.count() == 4; })) << Entries(box).join(u" | "_s).toStdString();
  const struct {
    const char* Label;
    QString Name; // empty: the user cancels
    QStringList Entries;
    QString Chosen;
  } cases[] = {
    {"cancelled", QString(), {u"Workspace Connections"_s, u"Deverir Cloud"_s, u"    Sales"_s, u"    New Project..."_s},
     u"Workspace Connections"_s},
    {"made",
     u"Forecasts"_s,
     {u"Workspace Connections"_s, u"Deverir Cloud"_s, u"    Sales"_s, u"    Forecasts"_s, u"    New Project..."_s},
     u"    Forecasts"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    OnModalDialog<TDeverirSyncManageProjectForm>([&](TDeverirSyncManageProjectForm& dialog) {
      if (c.Name.isEmpty()) {
        dialog.btCancel->click();
        return;
      }
      dialog.edProjectName->setText(c.Name);
      dialog.btOK->click();
      // The service makes the project while the dialog waits; it closes once it is made.
      EXPECT_TRUE(ServeMainThreadUntil([&] { return !dialog.isVisible(); }));
    });
    // The user walks down from the project onto the entry, as the keys do.
    box.setCurrentIndex(2);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(Entries(box), c.Entries);
    EXPECT_EQ(box.currentText(), c.Chosen);
  }
  EXPECT_EQ(FService.Projects().size(), 2);
  ASSERT_TRUE(box.CloudTarget());
  EXPECT_EQ(box.CloudTarget()->ProjectName, u"Forecasts"_s);
  EXPECT_EQ(box.CloudTarget()->ProjectUUID, FService.Projects().last().ProjectUuid);
}

TEST_F(CloudConnectionCopy, ADuplicateGoesToTheChosenProjectWithoutItsSecrets)
{
  const QString project = FService.AddProject(CloudUserId, u"Sales"_s);
  SignIn();
  const TDeverirHandle saved = AddSavedConnection(u"Warehouse"_s, u"db.example.com"_s, u"user"_s, u"s3cret-Pa55"_s);
  const size_t before = SavedCount();
  auto duplicate = OpenDialog(saved, true);
  EXPECT_EQ(duplicate->Mode(), cfDuplicateConnection);
  ASSERT_TRUE(AddToShown(*duplicate));
  TConnectionAddToBox& target = *AddTo(*duplicate);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return target.count() == 4; }));
  target.setCurrentIndex(2);
  auto* remark = duplicate->findChild<QLabel*>(u"laSavePasswordRemark"_s);
  EXPECT_TRUE(remark->isVisibleTo(duplicate.get()));
  EXPECT_EQ(remark->text(), u"* All passwords will not be saved to Deverir Cloud."_s);
  TypeIntoDialog(*duplicate, {.Name = u"Warehouse (shared)"_s});
  ASSERT_TRUE(SaveDialog(*duplicate)) << FBoxes.join(u" | "_s).toStdString();
  EXPECT_EQ(duplicate->result(), QDialog::Accepted);
  EXPECT_EQ(SavedCount(), before) << "nothing was saved here";
  const QList<TCloudTestObject> objects = FService.Project(project).Objects;
  ASSERT_EQ(objects.size(), 1);
  EXPECT_EQ(objects.first().Kind, u"connection"_s);
  EXPECT_EQ(objects.first().Name, u"Warehouse (shared)"_s);
  EXPECT_TRUE(objects.first().Content.contains("db.example.com"));
  EXPECT_FALSE(objects.first().Content.contains("s3cret-Pa55"));
  // Neither the password nor any other secret travels, enciphered or not, while the saved
  // connection keeps its own.
  EXPECT_TRUE(HasSecret(Engine::ConnectionToJson(saved)));
  EXPECT_FALSE(HasSecret(QJsonDocument::fromJson(objects.first().Content).object()));
}

TEST_F(CloudConnectionCopy, ACopyThePlanHasNoRoomForOffersTheUpgradePageOnceAndKeepsTheDialog)
{
  const QString project = FService.AddProject(CloudUserId, u"Sales"_s);
  SignIn();
  const TDeverirHandle saved = AddSavedConnection(u"Warehouse"_s, u"db.example.com"_s, u"user"_s, u"s3cret-Pa55"_s);
  auto duplicate = OpenDialog(saved, true);
  TConnectionAddToBox& target = *AddTo(*duplicate);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return target.count() == 4; }));
  target.setCurrentIndex(2);
  FService.FailCall(TCloudFault::QuotaExceeded, u"POST"_s, u"/projects/"_s + project + u"/objects/upload"_s);
  QStringList seen;
  OnModalDialog<TWDialogForm>([&](TWDialogForm& box) {
    seen = {box.windowTitle(), box.laMessage->text(), box.btOK->text()};
    box.btCancel->click();
  });
  TypeIntoDialog(*duplicate, {.Name = u"Warehouse (shared)"_s});
  EXPECT_FALSE(SaveDialog(*duplicate));
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !seen.isEmpty(); }));
  EXPECT_EQ(seen, (QStringList{u"Deverir Cloud"_s, u"The plan's storage is used up."_s, u"Upgrade"_s}));
  // The failure is told once, by that box; the dialog stays for another choice.
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u" | "_s).toStdString();
  EXPECT_TRUE(duplicate->isVisible());
  EXPECT_TRUE(FService.Project(project).Objects.isEmpty());
  EXPECT_EQ(CCDeverir->qwsObtainCloudInstanceUpgradePlanURL(u"public"_s), u"https://example.com/upgrade"_s);
}

TEST_F(CloudConnectionCopy, EditingASavedConnectionOffersNoOtherPlace)
{
  SignIn();
  auto edited = OpenDialog(AddSavedConnection(u"Warehouse"_s, u"db.example.com"_s, u"user"_s, u"pw"_s), false);
  EXPECT_FALSE(AddToShown(*edited));
}

TEST_F(CloudConnectionCopy, WithNoAccountSignedInANewConnectionHasNoAddTo)
{
  auto signedOut = OpenDialog(0, false);
  EXPECT_FALSE(AddToShown(*signedOut));
}

TEST_F(CloudConnectionCopy, AProjectTheServiceRefusesKeepsTheDialogOpenWithItsReason)
{
  const QString project = FService.AddProject(CloudUserId, u"Sales"_s);
  const TDeverirHandle cloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
  CCDeverir->deverirSyncSignIn(cloud, CloudUserId, CloudPassword, nullptr);
  ASSERT_TRUE(SignedIn());
  auto dialog = OpenDialog(0, false);
  TConnectionAddToBox& box = *AddTo(*dialog);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return box.count() == 4; }));
  box.setCurrentIndex(2);
  TypeIntoDialog(*dialog, {.Name = u"Warehouse"_s, .Host = u"db.example.com"_s, .User = u"user"_s});
  // The upload itself is refused: the signed-in account's project listing may still be reading
  // the project's objects in the background.
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects/"_s + project + u"/objects/upload"_s);
  FBoxes.clear();
  EXPECT_FALSE(SaveDialog(*dialog));
  EXPECT_EQ(FBoxes, QStringList{u"The project store is not reachable."_s});
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(FService.Project(project).Objects.isEmpty());
  // Tried again, it goes.
  FBoxes.clear();
  EXPECT_TRUE(SaveDialog(*dialog)) << FBoxes.join(u" | "_s).toStdString();
  EXPECT_EQ(FService.Project(project).Objects.size(), 1);
}

} // namespace

namespace {

TEST_F(CloudConnectionCopy, TheAddToRowAndItsRemarkReadInBothThemes)
{
  FService.AddProject(CloudUserId, u"Sales"_s);
  const TDeverirHandle cloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
  CCDeverir->deverirSyncSignIn(cloud, CloudUserId, CloudPassword, nullptr);
  ASSERT_TRUE(SignedIn());
  auto dialog = OpenDialog(0, false);
  TConnectionAddToBox& box = *AddTo(*dialog);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return box.count() == 4; }));
  box.setCurrentIndex(2);
  TypeIntoDialog(*dialog, {.Name = u"Warehouse"_s, .Host = u"db.example.com"_s, .User = u"user"_s});
  QLabel* remark = dialog->findChild<QLabel*>(u"laSavePasswordRemark"_s);
  ExpectContrastInShots(
    dialog.get(), u"connection-add-to"_s,
    [&] {
      // Every label shown, the "Add To" caption and the remark among them.
      EXPECT_TRUE(remark->isVisibleTo(dialog.get()));
      return LabelPlaces(dialog.get(), dialog.get());
    },
    {}, u"cloud"_s);
}

} // namespace

// The connection dialog's "Add To" row with a signed-in cloud account, against the tests' cloud
// service through the real client: the row is offered for a new or duplicated connection only
// while an account is signed in, lists the saved connections and the account's projects, says
// that passwords stay here, and saving into a project sends the settings without any secret
// while the saved connections stay as they were.
#include "src/cloud/CloudFormsFixture.h"

#include "shell/ConnectionAddToBox.h"
#include "shell/ConnectionForm.h"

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
  size_t SavedCount() const { return ListOf(Saved(), Engine::ProjectProp::Children).size(); }
};

TEST_F(CloudConnectionCopy, AConnectionGoesToTheChosenProjectWithoutItsSecrets)
{
  {
    auto signedOut = OpenDialog(0, false);
    EXPECT_FALSE(AddToShown(*signedOut)) << "no account is signed in";
  }
  const QString project = FService.AddProject(CloudUserId, u"Sales"_s);
  const TDeverirHandle cloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
  CCDeverir->deverirSyncSignIn(cloud, CloudUserId, CloudPassword, nullptr);
  ASSERT_TRUE(SignedIn());

  // A new connection kept in the saved connections, as before: nothing goes to the service.
  auto created = OpenDialog(0, false);
  ASSERT_TRUE(AddToShown(*created));
  TConnectionAddToBox& box = *AddTo(*created);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return box.count() == 3; })) << Entries(box).join(u" | "_s).toStdString();
  EXPECT_EQ(Entries(box), (QStringList{u"Workspace Connections"_s, u"Deverir Cloud"_s, u"    Sales"_s}));
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_FALSE(box.model()->flags(box.model()->index(1, 0)).testFlag(Qt::ItemIsEnabled)) << "the account is a header";
  auto* remark = created->findChild<QLabel*>(u"laSavePasswordRemark"_s);
  EXPECT_FALSE(remark->isVisibleTo(created.get()));
  TypeIntoDialog(*created, {.Name = u"Warehouse"_s, .Host = u"db.example.com"_s, .Port = 3306, .User = u"user"_s,
                            .Password = u"s3cret-Pa55"_s});
  const size_t before = SavedCount();
  ASSERT_TRUE(SaveDialog(*created)) << FBoxes.join(u" | "_s).toStdString();
  EXPECT_EQ(SavedCount(), before + 1);
  EXPECT_TRUE(FService.Project(project).Objects.isEmpty());
  const TDeverirHandle saved = ListOf(Saved(), Engine::ProjectProp::Children).back();
  created.reset();

  // Its duplicate chosen for the project goes there; the remark says the password stays here.
  auto duplicate = OpenDialog(saved, true);
  EXPECT_EQ(duplicate->Mode(), cfDuplicateConnection);
  ASSERT_TRUE(AddToShown(*duplicate));
  TConnectionAddToBox& target = *AddTo(*duplicate);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return target.count() == 3; }));
  target.setCurrentIndex(2);
  remark = duplicate->findChild<QLabel*>(u"laSavePasswordRemark"_s);
  EXPECT_TRUE(remark->isVisibleTo(duplicate.get()));
  EXPECT_EQ(remark->text(), u"* All passwords will not be saved to Deverir Cloud."_s);
  TypeIntoDialog(*duplicate, {.Name = u"Warehouse (shared)"_s});
  ASSERT_TRUE(SaveDialog(*duplicate)) << FBoxes.join(u" | "_s).toStdString();
  EXPECT_EQ(duplicate->result(), QDialog::Accepted);
  EXPECT_EQ(SavedCount(), before + 1) << "nothing more was saved here";
  const QList<TCloudTestObject> objects = FService.Project(project).Objects;
  ASSERT_EQ(objects.size(), 1);
  EXPECT_EQ(objects.first().Kind, u"connection"_s);
  EXPECT_EQ(objects.first().Name, u"Warehouse (shared)"_s);
  EXPECT_TRUE(objects.first().Content.contains("db.example.com"));
  EXPECT_FALSE(objects.first().Content.contains("s3cret-Pa55"));
  // Neither the password nor any other secret property travels, enciphered or not.
  const QJsonObject sent = QJsonDocument::fromJson(objects.first().Content).object();
  const int32_t type = sent.value(u"type"_s).toInt();
  for (const QString& key : sent.value(u"properties"_s).toObject().keys())
    EXPECT_FALSE(Engine::IsSecretProperty(type, key.toInt())) << key.toStdString();
  const QJsonObject local = Engine::ConnectionToJson(saved);
  bool localHasSecret = false;
  for (const QString& key : local.value(u"properties"_s).toObject().keys())
    localHasSecret = localHasSecret || Engine::IsSecretProperty(type, key.toInt());
  for (const QJsonValue settings : local.value(u"objects"_s).toObject()) {
    for (const QJsonValue child : settings.toArray()) {
      const int32_t childType = child.toObject().value(u"type"_s).toInt();
      for (const QString& key : child.toObject().value(u"properties"_s).toObject().keys())
        localHasSecret = localHasSecret || Engine::IsSecretProperty(childType, key.toInt());
    }
  }
  EXPECT_TRUE(localHasSecret) << "the saved connection keeps its password, so the check above means something";
  for (const QJsonValue settings : sent.value(u"objects"_s).toObject())
    for (const QJsonValue child : settings.toArray()) {
      const int32_t childType = child.toObject().value(u"type"_s).toInt();
      for (const QString& key : child.toObject().value(u"properties"_s).toObject().keys())
        EXPECT_FALSE(Engine::IsSecretProperty(childType, key.toInt())) << key.toStdString();
    }
  duplicate.reset();

  // Editing a saved connection offers no other place.
  auto edited = OpenDialog(saved, false);
  EXPECT_FALSE(AddToShown(*edited));
}

TEST_F(CloudConnectionCopy, AProjectTheServiceRefusesKeepsTheDialogOpenWithItsReason)
{
  const QString project = FService.AddProject(CloudUserId, u"Sales"_s);
  const TDeverirHandle cloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
  CCDeverir->deverirSyncSignIn(cloud, CloudUserId, CloudPassword, nullptr);
  ASSERT_TRUE(SignedIn());
  auto dialog = OpenDialog(0, false);
  TConnectionAddToBox& box = *AddTo(*dialog);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return box.count() == 3; }));
  box.setCurrentIndex(2);
  TypeIntoDialog(*dialog, {.Name = u"Warehouse"_s, .Host = u"db.example.com"_s, .User = u"user"_s});
  FService.FailNext(TCloudFault::ServerError, u"/projects/"_s);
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
  ASSERT_TRUE(ServeMainThreadUntil([&] { return box.count() == 3; }));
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

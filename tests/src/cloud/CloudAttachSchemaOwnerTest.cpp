// The attach-schema dialog over a signed-in cloud account, against the tests' cloud service
// through the real client: a project another user shares with the account names its owner in
// grey after its name, a grey that reads in both themes; the account's own projects name nobody.
#include "src/cloud/CloudFormsFixture.h"

#include "ai/AIAttachSchemaDialog.h"
#include "forms/VTFilterFrame.h"

#include "theme/ThemePalette.h"

#include "support/ContrastShots.h"
#include "support/ModelRows.h"

#include <QStandardItemModel>
#include <QTreeView>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Seeds the service with two accounts, signs one in and syncs, so that the dialog's model can list
// both projects. The owner is then checked twice: as the text the model gives under OwnerRole, and
// as pixels in pictures of the tree's viewport. The pixel checks measure a strip beside each name,
// so they depend on where the tree paints its text.
const QString SharingUserId = u"colleague@example.com"_s;

class CloudAttachSchemaOwner : public CloudFormsFixture {
protected:
  void SetUp() override
  {
    CloudFormsFixture::SetUp();
    FService.AddAccount({SharingUserId, CloudPassword, u"Casey"_s, u"Colleague"_s});
    FService.AddProject(CloudUserId, u"Sales"_s);
    const QString support = FService.AddProject(SharingUserId, u"Support"_s);
    // The membership is what brings Support to the signed-in account; Sales needs none, being its
    // own.
    FService.AddMember(support, {FService.Account(CloudUserId).UserUuid, CloudUserId, 2, true});
  }

  static QModelIndex Find(const QAbstractItemModel& model, const QString& text, const QModelIndex& parent = {})
  {
    return FindRowShowing(model, text, parent);
  }
};

TEST_F(CloudAttachSchemaOwner, AProjectSharedByAnotherUserNamesItsOwnerAfterItsName)
{
  const TDeverirHandle cloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
  CCDeverir->deverirSyncSignIn(cloud, CloudUserId, CloudPassword, nullptr);
  ASSERT_TRUE(SignedIn());
  ASSERT_TRUE(CCDeverir->deverirSyncBigSync(cloud, true, false, false, nullptr));
  QTRY_VERIFY(!ListedClouds().isEmpty());

  TAIAssistantAttachSchemaDialog dialog(nullptr, FMainForm->CMContext());
  dialog.resize(520, 480);
  dialog.PrepareShow();
  dialog.show();
  const QStandardItemModel& model = *dialog.Model();
  QModelIndex shared, own;
  // Both rows are looked up afresh on each poll, as the model may still be filling.
  QTRY_VERIFY((shared = Find(model, u"Support"_s)).isValid() && (own = Find(model, u"Sales"_s)).isValid());
  EXPECT_EQ(shared.data(TAIAssistantAttachSchemaDialog::OwnerRole).toString(), u"(Casey Colleague)"_s);
  EXPECT_TRUE(own.data(TAIAssistantAttachSchemaDialog::OwnerRole).toString().isEmpty()) << "the account's own project";

  // The owner is drawn after the name, in grey; beside the own project's name nothing is drawn.
  QTreeView* tree = dialog.SchemaTree()->VTree;
  tree->scrollTo(shared);
  // A selected row has its own background, which would distort the contrast measured below.
  tree->setCurrentIndex({});
  tree->clearSelection();
  const QFontMetrics metrics(tree->font());
  std::map<bool, QColor> greys;
  const std::vector<TMendShot> shots = ShootMend(
    tree->viewport(), u"ai-attach-schema-owner"_s,
    [&](bool dark) { greys[dark] = ThemeQColor(TThemeColor::ChatOwnerText, dark ? themeDark : themeWindows); }, true,
    {}, u"ai"_s);
  // With no shots the loop below would pass without checking anything.
  ASSERT_EQ(shots.size(), 4u);
  for (const TMendShot& shot : shots) {
    const auto besideName = [&](const QModelIndex& index, const QString& name) {
      const QRect row = tree->visualRect(index);
      // With row.left() at 20 and a name advance of 50, nameEnd is 90 and the strip starts at 98,
      // clear of the name's last letter.
      const int nameEnd = row.left() + 16 + 4 + metrics.horizontalAdvance(name + u' ');
      return QRect(nameEnd + 8, row.top() + 2, metrics.horizontalAdvance(u"(Casey"_s), row.height() - 4);
    };
    const QRect owner = besideName(shared, u"Support"_s);
    EXPECT_GE(AreaContrast(shot.Image, owner), TextContrastMinimum) << ShotName(shot) << ": the owner reads";
    // Contrast alone would accept any readable colour, so the theme's own grey must occur too.
    EXPECT_GT(PixelsNear(shot.Image, DeviceArea(shot.Image, owner), greys[shot.Dark]), 0) << ShotName(shot) << ": grey";
    // Equal colours give a ratio of 1, so a value under 1.5 means no readable text there.
    EXPECT_LT(AreaContrast(shot.Image, besideName(own, u"Sales"_s)), 1.5)
      << ShotName(shot) << ": nothing after the own project's name";
  }
}

} // namespace

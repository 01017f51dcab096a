// The cloud message window against the tests' cloud service through the real client: what the
// last upload did, and the objects it left in conflict as the service holds them now, fetched
// while the window refuses to close.
#include "CloudProjectFixture.h"

#include "cloud/CloudMessageForm.h"
#include "cloud/EngineCloudAccounts.h"
#include "core/DeverirTheme.h"
#include "icons/ImageCollections.h"
#include "model/CMCloudObjectTypeRows.h"

#include "support/ImageCollectionsInUse.h"
#include "support/Waiting.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every test here starts from the same upload, in which one object was taken and one refused. That
// gives the result text a line of each kind and leaves one conflict to fetch, so the tests need
// not upload anything themselves.
class CloudMessageForm : public CloudProjectFixture {
protected:
  void SetUp() override
  {
    CloudProjectFixture::SetUp();
    SignIn(FOwner.UserId);
    FProject = FService.AddProject(FOwner.UserId, u"Sales"_s);
    TCloudTestObject changed{QString(), u"chartsWorkspace"_s, u"Quarterly.dcw"_s, 3, "{}"};
    // AddObject returns the id the service gave the object, and the upload names the changed
    // object by it. Orders goes with an empty id and base revision 0 because the service has no
    // such object yet.
    FChanged = FService.AddObject(FProject, changed);
    // One new object goes up; one made from revision 2 meets revision 3 on the service.
    const auto results = Engine::UploadCloudChanges(
      FUuid, FProject,
      {{QString(), u"connection"_s, u"Orders"_s, 0, "{}"}, {FChanged, u"chartsWorkspace"_s, u"Quarterly.dcw"_s, 2, "{}"}});
    // A conflict is the result of one object and does not fail the upload as a whole, so results
    // are expected here although Quarterly.dcw was refused.
    ASSERT_TRUE(results.has_value());
  }

  QString FProject;
  QString FChanged;
};

TEST_F(CloudMessageForm, TheLastUploadResultShowsAtOnceAndEachKindKeepsItsPlace)
{
  TCloudMessageForm form;
  form.PrepareShowPendingResult(FCloud, u"Team Cloud"_s);
  EXPECT_EQ(form.windowTitle(), u"Team Cloud - Last Upload Result"_s);
  const QStringList lines = form.meGeneral->toPlainText().split(u'\n');
  ASSERT_EQ(lines.size(), 2) << form.meGeneral->toPlainText().toStdString();
  EXPECT_EQ(lines[0], u"Orders: uploaded as revision 1."_s);
  EXPECT_TRUE(lines[1].startsWith(u"Quarterly.dcw: "_s)) << lines[1].toStdString();
  EXPECT_TRUE(form.meGeneral->isReadOnly());
  form.show();
  EXPECT_EQ(form.focusWidget(), form.meGeneral);
  // The size is set on the first window, which Escape then closes. The second window of this kind
  // must come up at 700 by 300 on its own, and one of the other kind must not.
  form.resize(700, 300);
  form.move(40, 50);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());

  TCloudMessageForm again;
  again.PrepareShowPendingResult(FCloud, u"Team Cloud"_s);
  EXPECT_EQ(again.size(), QSize(700, 300));
  TCloudMessageForm other;
  other.PrepareShowConflictDetails(FCloud, u"Team Cloud"_s);
  EXPECT_NE(other.size(), QSize(700, 300));
  // The conflict kind fetches in the background from the moment it is prepared, so the test lets
  // that end before the form goes out of scope.
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !other.ThreadActive(); }));
}

TEST_F(CloudMessageForm, ConflictDetailsAreFetchedWhileTheWindowRefusesToClose)
{
  Engine::SetCloudStallSeconds(2);
  // The fault is armed for one call and used up by the first round, so the second round gets its
  // answer without anything being cleared.
  for (const bool fault : {true, false}) {
    SCOPED_TRACE(fault ? "the service stalls" : "the service answers");
    if (fault)
      FService.FailCall(TCloudFault::NoAnswer, u"GET"_s, u"/projects/"_s + FProject + u"/conflicts"_s);
    TCloudMessageForm form;
    form.PrepareShowConflictDetails(FCloud, u"Team Cloud"_s);
    form.show();
    EXPECT_EQ(form.windowTitle(), u"Processing -- Team Cloud - Conflict Files"_s);
    EXPECT_TRUE(form.meGeneral->toPlainText().isEmpty());
    QTest::keyClick(&form, Qt::Key_Escape);
    form.close();
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(ServeMainThreadUntil([&] { return !form.ThreadActive(); }));
    EXPECT_EQ(form.windowTitle(), u"Team Cloud - Conflict Files"_s);
    const QString text = form.meGeneral->toPlainText();
    // The wording of a failure is left open, but there must be some text. The good answer is
    // compared whole; its time goes through QDateTime here as well, because it depends on the
    // local time zone.
    if (fault)
      EXPECT_FALSE(text.isEmpty());
    else
      EXPECT_EQ(text, u"Quarterly.dcw: revision 3 on the cloud service, changed by user@example.com at "_s +
                        QDateTime::fromSecsSinceEpoch(1700000000).toString(Qt::ISODate) + u"."_s);
    form.close();
    EXPECT_FALSE(form.isVisible());
  }
}

// The window shows the picture of its account's kind, a private cloud's or the public cloud's, in
// the theme that runs; the two differ.
TEST_F(CloudMessageForm, TheWindowShowsThePictureOfItsAccountsKind)
{
  const TImageCollectionsInUse images;
  // The program knows its cloud wrappers' kinds from the start.
  RegisterCloudObjectTypeRows();
  const auto unregister = qScopeGuard([] { UnregisterCloudObjectTypeRows(); });
  CCDeverir->deverirSyncSetPublicCloudAddress(FService.Address());
  const TDeverirHandle publicCloud = CCDeverir->deverirSyncDefineCloudInstance(u"public"_s, FService.Address(), true);
  const struct {
    const char* Name;
    TDeverirHandle Cloud;
    int Picture;
  } cases[] = {{"private cloud", FCloud, 352}, {"public cloud", publicCloud, 336}};
  QList<QImage> shown;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TCloudMessageForm form;
    form.PrepareShowPendingResult(c.Cloud, u"Team Cloud"_s);
    const QImage icon = form.windowIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon, ImageCollection16x16->Icon(c.Picture, IsDarkTheme()).pixmap(16, 16).toImage());
    // Two blank pictures would compare equal above, so the pixels that are not fully transparent
    // are counted to show that something was drawn.
    int inked = 0;
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
      for (int x = 0; x < argb.width(); ++x)
        inked += qAlpha(argb.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(inked, 0) << "the picture is drawn";
    shown.append(icon);
  }
  EXPECT_NE(shown[0], shown[1]);
  CCDeverir->deverirSyncSetPublicCloudAddress(QString());
}

} // namespace


// The new-project dialog against the tests' cloud service through the real client: typed names,
// the service's refusals and faults, each told once with the dialog left for another try, and the
// caption that counts dots while the service works; closing it mid-request cancels its request
// and no other.
#include "CloudProjectFixture.h"

#include "cloud/CloudProjectForm.h"

#include "support/Waiting.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <future>

using namespace Qt::StringLiterals;

namespace {

class CloudProjectForm : public CloudProjectFixture {
protected:
  void SetUp() override
  {
    CloudProjectFixture::SetUp();
    SignIn(FOwner.UserId);
    FService.ClearRequests();
  }

  // The dialog as the user meets it: the name typed, OK clicked.
  void TypeAndConfirm(TDeverirSyncManageProjectForm& form, const QString& name)
  {
    form.edProjectName->selectAll();
    QTest::keyClick(form.edProjectName, Qt::Key_Delete);
    QTest::keyClicks(form.edProjectName, name);
    QTest::mouseClick(form.btOK, Qt::LeftButton);
  }
  // Until the call OK started has come back.
  static bool Settled(const TDeverirSyncManageProjectForm& form)
  {
    return ServeMainThreadUntil([&] { return form.btOK->isEnabled() || !form.isVisible(); });
  }
};

TEST_F(CloudProjectForm, ANameTheServiceTakesCreatesTheProjectAndClosesWithIt)
{
  TDeverirSyncManageProjectForm form;
  form.PrepareShow(FCloud);
  form.show();
  EXPECT_EQ(form.windowTitle(), u"New Project"_s);
  EXPECT_EQ(form.laProjectName->text(), u"Project Name:"_s);
  TypeAndConfirm(form, u"   Sales 2027  "_s);
  ASSERT_TRUE(Settled(form));
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.edProjectName->text(), u"Sales 2027"_s);
  ASSERT_TRUE(form.NewProject().has_value());
  EXPECT_EQ(form.NewProject()->name, u"Sales 2027"_s);
  EXPECT_EQ(form.NewProject()->rights, CloudProjectRightsFull);
  const QList<TCloudTestProject> projects = FService.Projects();
  ASSERT_EQ(projects.size(), 1);
  EXPECT_EQ(projects.first().ProjectUuid, form.NewProject()->projectUUID);
  EXPECT_EQ(projects.first().Name, u"Sales 2027"_s);
  EXPECT_TRUE(FBoxes.isEmpty()) << BoxTexts().join(u" | "_s).toStdString();
}

TEST_F(CloudProjectForm, RefusalsAndFaultsAreToldOnceAndLeaveTheDialogForAnotherTry)
{
  Engine::SetCloudStallSeconds(1);
  const struct {
    const char* Label;
    QString Name;
    std::optional<TCloudFault> Fault;
    int Quota = -1;
    QString Box; // what the box says; empty: the box holds the service's own words (not empty)
    bool Sent = true;
    QString ShownAfter; // the edit's text afterwards
  } cases[] = {
    {"blanks only", u"   "_s, {}, -1, u"Project name cannot be empty."_s, false, QString()},
    {"ten thousand characters", QString(10000, u'n'), {}, -1,
     u"A project name is at most 255 characters long; this one has 10000."_s, false, QString(10000, u'n')},
    {"a control character inside", u"Sal\tes"_s, {}, -1,
     u"A project name cannot hold control characters such as line breaks or tabs."_s, false, u"Sal\tes"_s},
    {"the plan's quota", u"Sales"_s, {}, 0, u"The plan allows 0 projects."_s, true, u"Sales"_s},
    {"a server error", u"Sales"_s, TCloudFault::ServerError, -1, {}, true, u"Sales"_s},
    {"a malformed answer", u"Sales"_s, TCloudFault::Malformed, -1, {}, true, u"Sales"_s},
    {"an oversized answer", u"Sales"_s, TCloudFault::Oversized, -1, {}, true, u"Sales"_s},
    {"no answer", u"Sales"_s, TCloudFault::NoAnswer, -1, {}, true, u"Sales"_s},
    {"a dropped connection", u"Sales"_s, TCloudFault::Dropped, -1, {}, true, u"Sales"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    FBoxes.clear();
    FService.ClearRequests();
    const qsizetype projectsBefore = FService.Projects().size();
    FService.SetProjectQuota(c.Quota);
    if (c.Fault)
      FService.FailCall(*c.Fault, u"POST"_s, u"/projects"_s);
    TDeverirSyncManageProjectForm form;
    form.PrepareShow(FCloud);
    form.show();
    // Pasted, as a tab cannot be typed into the box.
    form.edProjectName->setText(c.Name);
    QTest::mouseClick(form.btOK, Qt::LeftButton);
    ASSERT_TRUE(Settled(form));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !FBoxes.isEmpty(); }));
    ASSERT_EQ(FBoxes.size(), 1) << BoxTexts().join(u" | "_s).toStdString();
    if (c.Box.isEmpty())
      EXPECT_FALSE(FBoxes.first().Message.trimmed().isEmpty());
    else
      EXPECT_EQ(FBoxes.first().Message, c.Box);
    EXPECT_EQ(FBoxes.first().Icon, StockIconWarning);
    EXPECT_EQ(RequestsTo(u"POST"_s, u"/projects"_s).isEmpty(), !c.Sent);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.NewProject().has_value());
    EXPECT_EQ(form.edProjectName->text(), c.ShownAfter);
    if (c.Sent)
      EXPECT_EQ(form.windowTitle(), u"Project"_s);
    if (!c.ShownAfter.isEmpty())
      EXPECT_EQ(form.edProjectName->selectedText(), c.ShownAfter);
    EXPECT_EQ(FService.Projects().size(), projectsBefore);
    // The same dialog takes the next try.
    FService.SetProjectQuota(-1);
    FBoxes.clear();
    TypeAndConfirm(form, u"Sales"_s);
    ASSERT_TRUE(Settled(form));
    EXPECT_EQ(form.result(), QDialog::Accepted) << BoxTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(FService.Projects().size(), projectsBefore + 1);
  }
}

TEST_F(CloudProjectForm, TheCaptionCountsDotsFromNoneOnEveryTry)
{
  TDeverirSyncManageProjectForm form;
  form.PrepareShow(FCloud);
  form.show();
  QStringList captions;
  QObject::connect(&form, &QWidget::windowTitleChanged, [&](const QString& title) { captions.append(title); });
  const QString adding = u"Adding \"Sales\" to Deverir Cloud"_s;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    captions.clear();
    FService.FailCall(TCloudFault::NoAnswer, u"POST"_s, u"/projects"_s);
    TypeAndConfirm(form, u"Sales"_s);
    // Five ticks of the caption while the service keeps the request.
    ASSERT_TRUE(ServeMainThreadUntil([&] { return captions.size() >= 5; }));
    EXPECT_EQ(captions.mid(0, 5),
              (QStringList{adding, adding + u"."_s, adding + u".."_s, adding + u"..."_s, adding}));
    // The service never answers; the request is given up so that the dialog can try again.
    CCDeverir->deverirSyncCancelSignIn(FCloud);
    ASSERT_TRUE(Settled(form));
    EXPECT_EQ(form.windowTitle(), u"Project"_s);
    EXPECT_EQ(FBoxes.size(), attempt + 1);
  }
}

// Closing the dialog while the service holds the add stops the request long before the client's
// stall limit, and the closed dialog is told nothing of it. The account's other request running
// meanwhile goes on and is served.
TEST_F(CloudProjectForm, ClosingWhileTheServiceHoldsTheAddCancelsItAndTellsNothing)
{
  std::future<bool> background = HoldBackgroundFetch();
  TDeverirSyncManageProjectForm form;
  form.PrepareShow(FCloud);
  form.show();
  FService.HoldCall(u"POST"_s, u"/projects"_s);
  TypeAndConfirm(form, u"Sales"_s);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return FService.HeldRequests() == 2; }));
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(FCenters.Threads().WaitThreadsTerminate(std::chrono::seconds(20)));
  QCoreApplication::processEvents();
  EXPECT_TRUE(FBoxes.isEmpty());
  EXPECT_FALSE(form.NewProject().has_value());
  EXPECT_TRUE(ServeMainThreadUntil([&] { return FService.OpenHeldRequests() == 1; }));
  FService.ReleaseHeld();
  EXPECT_TRUE(background.get());
}

} // namespace

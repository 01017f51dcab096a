// The cloud's waiting box and terms viewer as the user meets them: the box's title counting its
// dots, closing refused while the host forbids it, Cancel ending the wait; the terms downloaded
// from the tests' cloud service through the program's client and shown formatted, Enter agreeing,
// and a service without terms (or failing) leaving only Cancel, never a window stuck on loading.
#include "CloudProjectFixture.h"

#include "cloud/DeverirSyncViewTermsForm.h"
#include "cloud/WaitingDialogForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;

namespace {

// Gives each test a cloud instance under a fresh UUID that points at the test service; the form is
// handed only this UUID and must find the service through it.
class CloudTermsViewer : public CloudProjectFixture {
protected:
  void SetUp() override
  {
    CloudProjectFixture::SetUp();
    FUuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    FCloud = CCDeverir->deverirSyncDefineCloudInstance(FUuid, FService.Address(), true);
  }
  // True once the download has ended and the terms have replaced the loading label. A failed
  // download ends in the same state, so the failure cases wait on it too.
  static bool Loaded(const TDeverirSyncViewTermsForm& form)
  {
    return !form.DownloadActive() && form.plTerms->isVisible() && !form.laGetting->isVisible();
  }
};

TEST_F(CloudTermsViewer, TheTermsShowFormattedAndEnterAgrees)
{
  // The bold group tests the formatting and \par the line break, which the plain text must give
  // back as a newline.
  FService.SetTermsDocument(QByteArrayLiteral("{\\rtf1\\ansi {\\b Terms} of the service.\\par Second line.}"));
  TDeverirSyncViewTermsForm form(FUuid);
  form.open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Loaded(form); }));
  EXPECT_EQ(form.reTerms->toPlainText(), u"Terms of the service.\nSecond line."_s);
  EXPECT_TRUE(form.reTerms->toHtml().contains(u"font-weight:700"_s) || form.reTerms->toHtml().contains(u"<b>"_s));
  EXPECT_TRUE(form.btAgree->isEnabled());
  EXPECT_TRUE(form.btAgree->isDefault());
  // The key goes to the form and not to the button, so agreeing depends on btAgree being the
  // default button.
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The request needed no session.
  ASSERT_EQ(RequestsTo(u"GET"_s, u"/terms"_s).size(), 1);
  EXPECT_FALSE(RequestsTo(u"GET"_s, u"/terms"_s).first().HasToken);
}

TEST_F(CloudTermsViewer, WithoutTermsOnlyCancelIsLeft)
{
  struct TCase {
    const char* Name;
    QByteArray Document;
    std::optional<TCloudFault> Fault;
  };
  // The faulty case serves text that begins as RTF, so its message stems from the server error;
  // the last case is answered normally, but with content that is not RTF.
  const QList<TCase> cases{{"no terms on the service", {}, std::nullopt},
                           {"a service error", "{\\rtf1 x}", TCloudFault::ServerError},
                           {"not an RTF document", "<html>terms</html>", std::nullopt}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FService.SetTermsDocument(c.Document);
    if (c.Fault)
      FService.FailCall(*c.Fault, u"GET"_s, u"/terms"_s);
    TDeverirSyncViewTermsForm form(FUuid);
    form.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Loaded(form); }));
    EXPECT_EQ(form.reTerms->toPlainText(),
              u"There was a problem downloading the Terms of Service. Please try again."_s);
    EXPECT_FALSE(form.btAgree->isEnabled());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
  }
}

TEST_F(CloudTermsViewer, LoadingCountsItsDotsAndEscapeLeavesTheDownloadToEndUnseen)
{
  FService.SetTermsDocument(QByteArrayLiteral("{\\rtf1 Terms.}"));
  // Held before the form opens, so that no answer can end the loading state while the dots are
  // counted.
  FService.HoldCall(u"GET"_s, u"/terms"_s);
  auto form = std::make_unique<TDeverirSyncViewTermsForm>(FUuid);
  form->open();
  // The label runs through one, two and three dots and then returns to one, never to none.
  for (const QString& text : {u"Loading."_s, u"Loading.."_s, u"Loading..."_s, u"Loading."_s})
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->laGetting->text() == text; })) << text.toStdString();
  EXPECT_TRUE(form->DownloadActive());
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_EQ(form->result(), QDialog::Rejected);
  // The form is destroyed while its request is still held, and only then is the answer released.
  // Waiting for the threads and then sending the posted events lets a late result arrive here,
  // inside the test, where touching the deleted form would show.
  form.reset();
  FService.ReleaseHeld();
  FCenters.Threads().WaitThreadsTerminate();
  QCoreApplication::sendPostedEvents();
}

TEST(CloudWaitingBox, TheTitleCountsDotsAndClosingWaitsForTheHost)
{
  TWaitingDialogForm box;
  box.SetConnectingStr(u"Signing Out"_s);
  box.UpdateContent(u"Waiting Sync to Complete..."_s);
  box.open();
  EXPECT_EQ(box.windowTitle(), u"Signing Out"_s);
  // Unlike the loading label, the title has four states: after three dots it returns to the bare
  // text.
  for (const QString& title : {u"Signing Out."_s, u"Signing Out.."_s, u"Signing Out..."_s, u"Signing Out"_s})
    EXPECT_TRUE(QTest::qWaitFor([&] { return box.windowTitle() == title; })) << title.toStdString();
  box.UseTitleAnimation(false);
  EXPECT_FALSE(box.TitleAnimating());
  EXPECT_GE(box.width(), 240);
  // Whole-number centring: a box 240 wide with a button 80 wide puts the button at 80.
  EXPECT_EQ(box.btCancel->x(), (box.width() - box.btCancel->width()) / 2);

  // Escape, Cancel and closing the window are each refused; the same Cancel click works once
  // closing is allowed again.
  box.SetAllowClose(false);
  QTest::keyClick(&box, Qt::Key_Escape);
  box.btCancel->click();
  box.close();
  EXPECT_TRUE(box.isVisible());
  box.SetAllowClose(true);
  box.btCancel->click();
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Rejected);
}

TEST(CloudWaitingBox, WithoutCancelTheMessageSitsInTheMiddleOfALowerBox)
{
  TWaitingDialogForm box;
  // The message is long enough to push the box past its least width of 240, so the width follows
  // the label: 32 more than it, which leaves 16 on either side when centred.
  box.UpdateContent(u"Waiting for sign-in to complete in the browser window that opened..."_s);
  const int wide = box.width();
  EXPECT_GT(wide, 240);
  EXPECT_EQ(wide, box.laConnectingTo->width() + 32);
  box.btCancel->hide();
  // Called after hiding Cancel so that the box is laid out anew without it: 60 high, where a label
  // 20 high would sit at 20.
  box.UpdateSize();
  EXPECT_EQ(box.height(), 60);
  EXPECT_EQ(box.laConnectingTo->y(), (60 - box.laConnectingTo->height()) / 2);
  EXPECT_EQ(box.laConnectingTo->x(), (wide - box.laConnectingTo->width()) / 2);
}

} // namespace

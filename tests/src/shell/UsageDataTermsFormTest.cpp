// The usage-data terms: the program's own copy without an address, the fetched document from a
// loopback server, and the failure text when the server has none; the window never stays on
// "Loading".
#include "shell/UsageDataTermsForm.h"

#include "core/DeverirThreadCenter.h"
#include "core/HttpDownload.h"
#include "core/MessageBoxes.h"
#include "engine/LibCurl.h"
#include "platform/DeverirRegistry.h"
#include "startup/QSYHttp.h"

#include "src/core/OptionsFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/Waiting.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

#include <mutex>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class UsageDataTermsFormTest : public TOptionsFixture {
protected:
  void SetUp() override
  {
    TOptionsFixture::SetUp();
    InitializeLibCurl();
    InitializeQSYHttp();
    ASSERT_EQ(LibCurlLoadState(), lsLoaded);
    SetHttpDownload(QSYHttpDownload);
    DeverirThreadCenter = &FThreads;
  }

  void TearDown() override
  {
    FThreads.WaitThreadsTerminate();
    DeverirThreadCenter = nullptr;
    SetHttpDownload({});
    FinalizeQSYHttp();
    FinalizeLibCurl();
    TOptionsFixture::TearDown();
  }

  // Shows the window and waits until it shows the document or the failure.
  static QString ShownTerms(TUsageDataTermsForm& form)
  {
    QSignalSpy shown(&form, &TUsageDataTermsForm::TermsShown);
    form.show();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return shown.count() == 1; }));
    EXPECT_FALSE(form.laGetting->isVisible());
    EXPECT_TRUE(form.btClose->isVisible());
    return form.reTerms->toPlainText();
  }

  TDeverirThreadCenter FThreads;
};

const QString FailureText =
  u"There was a problem downloading the information about Deverir Usage Data. Please try again later."_s;

TEST_F(UsageDataTermsFormTest, WithoutAnAddressTheProgramsOwnCopyShows)
{
  TUsageDataTermsForm form;
  const QString text = ShownTerms(form);
  EXPECT_TRUE(text.startsWith(u"Deverir Usage Data"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"What is never recorded"_s));
}

TEST_F(UsageDataTermsFormTest, TheDocumentComesFromTheAddressOrTheFailureShows)
{
  TLoopbackHttpServer server([](const TLoopbackHttpServer::TRequest& request) {
    return request.Line().find("/terms.rtf") != std::string::npos
             ? TLoopbackHttpServer::Response(200, R"({\rtf1 {\b Served} terms\par second})")
             : TLoopbackHttpServer::Response(404, "missing");
  });
  const struct {
    std::string Path;
    QString Text;
  } cases[] = {{"/terms.rtf", u"Served terms\nsecond"_s}, {"/gone.rtf", FailureText}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    Store(ProductKey, u"UsageDataTermsURL"_s, QString::fromUtf8(server.Url(c.Path)));
    TUsageDataTermsForm form;
    EXPECT_EQ(ShownTerms(form), c.Text);
  }
}

// Closed while fetching, the window drops the late document.
TEST_F(UsageDataTermsFormTest, ALateDocumentForAClosedWindowIsDropped)
{
  std::mutex gate;
  gate.lock();
  TLoopbackHttpServer server([&gate](const TLoopbackHttpServer::TRequest&) {
    const std::lock_guard wait(gate);
    return TLoopbackHttpServer::Response(200, R"({\rtf1 late})");
  });
  Store(ProductKey, u"UsageDataTermsURL"_s, QString::fromUtf8(server.Url("/terms.rtf")));
  {
    TUsageDataTermsForm form;
    form.show();
    EXPECT_TRUE(form.laGetting->isVisible());
  }
  gate.unlock();
  FThreads.WaitThreadsTerminate();
  QCoreApplication::processEvents();
}

} // namespace

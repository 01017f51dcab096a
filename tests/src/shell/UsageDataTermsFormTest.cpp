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
#include "support/ContrastShots.h"
#include "support/Waiting.h"
#include "theme/ThemePalette.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>

#include <functional>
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

  // Runs shown while the terms' address answers nothing yet; the answer goes out after it, and
  // the window's fetch is waited for.
  void WhileTheTermsAreHeld(const std::function<void()>& shown)
  {
    std::mutex gate;
    gate.lock();
    TLoopbackHttpServer server([&gate](const TLoopbackHttpServer::TRequest&) {
      const std::lock_guard wait(gate);
      return TLoopbackHttpServer::Response(200, R"({\rtf1 late})");
    });
    Store(ProductKey, u"UsageDataTermsURL"_s, QString::fromUtf8(server.Url("/terms.rtf")));
    shown();
    gate.unlock();
    FThreads.WaitThreadsTerminate();
    QCoreApplication::processEvents();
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
  WhileTheTermsAreHeld([] {
    TUsageDataTermsForm form;
    form.show();
    EXPECT_TRUE(form.laGetting->isVisible());
  });
}

// The document in both themes at 1x and 2x: its text stands out from the page by 4.5:1, in the dark
// theme as light text, and the page sits in a one-pixel frame of the theme's frame colour.
TEST_F(UsageDataTermsFormTest, TheDocumentReadsInBothThemes)
{
  TLoopbackHttpServer server([](const TLoopbackHttpServer::TRequest&) {
    return TLoopbackHttpServer::Response(200, R"({\rtf1 {\b Terms} of the usage data\par What is sent\par})");
  });
  Store(ProductKey, u"UsageDataTermsURL"_s, QString::fromUtf8(server.Url("/terms.rtf")));
  TUsageDataTermsForm form;
  ShownTerms(form);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const auto textArea = [&] {
    QTextCursor cursor(form.reTerms->document());
    cursor.movePosition(QTextCursor::End);
    const QRect last = form.reTerms->cursorRect(cursor);
    const QRect lines(QPoint(0, 0), QPoint(form.reTerms->viewport()->width() - 1, last.bottom()));
    return QRect(form.reTerms->viewport()->mapTo(&form, lines.topLeft()), lines.size());
  };
  const std::vector<TMendShot> shots = ExpectContrastInShots(
    &form, u"usage-data-terms"_s, [&] { return QList<TContrastPlace>{{"the document's text", textArea()}}; }, {},
    u"completion"_s);
  for (const TMendShot& shot : shots) {
    SCOPED_TRACE(ShotName(shot));
    const QRect frame(form.plTerms->mapTo(&form, QPoint(0, 0)), form.plTerms->size());
    const QColor edge = shot.Image.pixelColor(DeviceArea(shot.Image, QRect(frame.left(), frame.center().y(), 1, 1)).topLeft());
    EXPECT_EQ(edge, ThemeQColor(TThemeColor::Border, shot.Dark ? themeDark : themeWindows));
    if (shot.Dark) {
      // The text is drawn in the theme's light text colour whatever the document says.
      const QRect ink = DeviceArea(shot.Image, textArea());
      bool light = false;
      for (int y = ink.top(); y <= ink.bottom() && !light; ++y)
        for (int x = ink.left(); x <= ink.right() && !light; ++x)
          light = shot.Image.pixelColor(x, y) == ThemeQColor(TThemeColor::Text, themeDark);
      EXPECT_TRUE(light);
    }
  }
  // Back in the light theme the document is shown as it came, with the light theme's text colour.
  QTextCursor first(form.reTerms->document());
  first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  EXPECT_NE(first.charFormat().foreground().color(), ThemeQColor(TThemeColor::Text, themeDark));
}

// Escape closes the window while the document is still coming.
TEST_F(UsageDataTermsFormTest, EscapeClosesTheWindowWhileLoading)
{
  WhileTheTermsAreHeld([] {
    TUsageDataTermsForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.laGetting->isVisible());
    QTest::keyClick(&form, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
  });
}

} // namespace

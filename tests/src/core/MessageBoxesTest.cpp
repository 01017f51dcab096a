// The error box of the lower layers: a set presenter takes the message, else the box the forms
// layer installed, else the log; and a closure of the thread center that throws reaches it.
#include "core/MessageBoxes.h"

#include "core/DeverirThreadCenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QPair>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

using TShown = QList<QPair<QString, int>>;

// Checks where an error message ends up, by putting recording closures in the place of the
// presenter and the box. The fixture collects what each of them receives, and this list collects
// the log. It lies outside the fixture because a Qt message handler is a plain function that
// cannot capture an object.
QStringList Logged;

void Capture(QtMsgType, const QMessageLogContext&, const QString& message) { Logged.append(message); }

class MessageBoxesTest : public testing::Test {
protected:
  void TearDown() override
  {
    // The closures capture the fixture, which is destroyed after each test, so they must not stay
    // installed.
    SetMessagePresenter({});
    SetMessageBox({});
  }

  TShown Presented;
  TShown Boxed;
  void SetPresenter()
  {
    SetMessagePresenter([this](const QString& message, int icon) { Presented.append({message, icon}); });
  }
  void SetBox()
  {
    SetMessageBox([this](const QString& message, int icon) { Boxed.append({message, icon}); });
  }
};

TEST_F(MessageBoxesTest, ThePresenterComesBeforeTheInstalledBox)
{
  SetBox();
  SetPresenter();
  ShowErrorBox(u"Missing required library libcc.so"_s);
  EXPECT_EQ(Presented, (TShown{{u"Missing required library libcc.so"_s, StockIconError}}));
  EXPECT_TRUE(Boxed.isEmpty());

  SetMessagePresenter({});
  ShowErrorBox(u"Curl Global Init Failed"_s);
  // Just one entry: the first message went to the presenter and never reached the box.
  EXPECT_EQ(Boxed, (TShown{{u"Curl Global Init Failed"_s, StockIconError}}));
}

TEST_F(MessageBoxesTest, WithNoBoxTheErrorGoesToTheLog)
{
  Logged.clear();
  // Installed only around the one call, so that no other log output gets into the list.
  const QtMessageHandler previous = qInstallMessageHandler(Capture);
  ShowErrorBox(u"Curl Global Init Failed"_s);
  qInstallMessageHandler(previous);
  EXPECT_EQ(Logged, QStringList{u"Curl Global Init Failed"_s});
}

TEST_F(MessageBoxesTest, AThrowingClosureOfTheThreadCenterShowsItsError)
{
  SetPresenter();
  TDeverirThreadCenter center;
  center.Queue([] { throw std::runtime_error("The closure failed"); });
  QDeadlineTimer deadline(20000);
  // The event loop has to be turned by hand while the test waits. After 20 seconds the loop gives
  // up, and the comparison below fails instead of the test hanging.
  while (Presented.isEmpty() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(Presented, (TShown{{u"The closure failed"_s, StockIconError}}));
}

} // namespace

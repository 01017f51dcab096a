// The SQL Server host picker: the Browser answers it reads, the list it keeps while answers come
// from a browser of the test's own on the loopback, and how it closes while it searches.
#include "shell/SqlServerHostPicker.h"

#include "core/TextRoutines.h"

#include "support/LoopbackSqlServerBrowser.h"
#include "support/QtPrinters.h"
#include "support/Waiting.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each case parses one reply text and compares every record field by field. A record ends at a
// doubled semicolon, so one reply can give several instances or none.
TEST(SqlServerHostPicker, BrowserAnswersGiveOneInstancePerEndedRecord)
{
  struct TCase {
    const char* What;
    QByteArray Text;
    // In order: server, instance, version, clustered, port, named pipe. The tuple built in the
    // loop below must keep this order. A text the reply lacks is expected empty, a missing or
    // unreadable port as 0.
    QList<std::tuple<QString, QString, QString, bool, quint16, QString>> Instances;
  };
  // The clustered flag is false for a record without the item and for exactly "No"; the lower-case
  // "no" of instance B counts as clustered. In the dropped-text case DB2 has no closing double
  // semicolon, so DB1 alone remains. Unquoted, "16 0" is cut to "16", while the quoted "DB 4"
  // keeps its blank.
  const TCase cases[] = {
    {"the default instance goes by the server alone",
     "ServerName;DB1;InstanceName;MSSQLSERVER;IsClustered;No;Version;16.0.1000.6;tcp;1433;np;\\\\DB1\\pipe\\sql\\query;"
     ";",
     {{u"DB1"_s, QString(), u"16.0.1000.6"_s, false, 1433, u"\\\\DB1\\pipe\\sql\\query"_s}}},
    {"two named instances, clustered unless No",
     "ServerName;DB1;InstanceName;A;IsClustered;Yes;Version;15.0;tcp;50001;;"
     "ServerName;DB1;InstanceName;B;IsClustered;no;Version;15.0;;",
     {{u"DB1"_s, u"A"_s, u"15.0"_s, true, 50001, QString()}, {u"DB1"_s, u"B"_s, u"15.0"_s, true, 0, QString()}}},
    {"text after the last end is dropped",
     "ServerName;DB1;;ServerName;DB2;InstanceName;C",
     {{u"DB1"_s, QString(), QString(), false, 0, QString()}}},
    {"unknown names, a port that is no number and a name without value",
     "ServerName;DB3;rpc;DB3;tcp;x;Version;;",
     {{u"DB3"_s, QString(), QString(), false, 0, QString()}}},
    {"a blank ends an item unless it is quoted",
     "ServerName;\"DB 4\";Version;16 0;;",
     {{u"DB 4"_s, QString(), u"16"_s, false, 0, QString()}}},
    {"names are UTF-8",
     "ServerName;S\xc3\xbc"
     "d;InstanceName;\xc3\x9c"
     "1;;",
     {{u"Süd"_s, u"Ü1"_s, QString(), false, 0, QString()}}},
    {"nothing", "", {}},
  };
  for (const TCase& test : cases) {
    const QList<TSqlServerInstance> parsed = ParseSqlServerBrowserReply(test.Text);
    // Stops the test on a wrong count, since the loop below indexes both lists with the same
    // number.
    ASSERT_EQ(parsed.size(), test.Instances.size()) << test.What;
    for (qsizetype i = 0; i < parsed.size(); ++i) {
      const TSqlServerInstance& got = parsed[i];
      EXPECT_EQ(std::tuple(got.ServerName, got.InstanceName, got.Version, got.IsClustered, got.Port, got.NamedPipe),
                test.Instances[i])
        << test.What;
      EXPECT_EQ(got.Key.size(), 24) << test.What;
    }
  }
  // The key tells records apart by all of their bytes.
  const QList<TSqlServerInstance> two = ParseSqlServerBrowserReply("ServerName;DB1;tcp;1;;ServerName;DB1;tcp;2;;");
  ASSERT_EQ(two.size(), 2);
  // The two records differ in a single byte, the port 1 against 2, and that must be enough for
  // different keys.
  EXPECT_NE(two[0].Key, two[1].Key);
}

// Reads the shown texts from the top row down, so comparing the result checks the sorting as well
// as the content.
QStringList Column(const QTableView& grid, int column)
{
  QStringList texts;
  for (int row = 0; row < grid.model()->rowCount(); ++row)
    texts.append(grid.model()->index(row, column).data().toString());
  return texts;
}

TEST(SqlServerHostPicker, AnswersFillTheListByNameOnceEachAndOKClosesWithTheCurrentRowAfterTheSearchStopped)
{
  // Declared before the picker and therefore destroyed after it, so the source of the answers
  // outlives the form that searches.
  TLoopbackBrowser browser;
  TListMSSQLServerForm picker;
  // Watches the model's signals and indexes through every change below; in this mode it logs a
  // broken rule as a warning and does not abort.
  QAbstractItemModelTester tester(picker.Grid()->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
  picker.PrepareShow();
  EXPECT_EQ(picker.windowTitle(), u"Select Server"_s);
  EXPECT_EQ(picker.Description()->text(),
            u"The following grid shows currently discovered SQL Servers on the network."_s);
  picker.ThreadOpen();
  picker.show();
  const QByteArray twoInstances = "ServerName;DB1;InstanceName;B;IsClustered;No;Version;16.0;tcp;50002;;"
                                  "ServerName;DB1;InstanceName;A;IsClustered;Yes;Version;16.0;tcp;50001;;";
  // The same answer twice, as a broadcast and a direct request would bring it.
  ASSERT_TRUE(browser.Answer({twoInstances, twoInstances}));
  QTableView& grid = *picker.Grid();
  // Four records arrive, each instance twice, and two rows are expected. Answers come in through
  // the event loop, so the count has to be waited for. The exact list of three names further down
  // would also show a repeat that was added after this wait.
  ASSERT_TRUE(ProcessEventsUntil([&] { return grid.model()->rowCount() == 2; }));
  // The reply names B before A, yet A is listed first, and its port 50001 and its clustered flag
  // must move with it.
  EXPECT_EQ(Column(grid, TListMSSQLServerForm::colName), (QStringList{u"DB1\\A"_s, u"DB1\\B"_s}));
  EXPECT_EQ(Column(grid, TListMSSQLServerForm::colIPAddress), (QStringList{u"127.0.0.1"_s, u"127.0.0.1"_s}));
  EXPECT_EQ(Column(grid, TListMSSQLServerForm::colPort), (QStringList{u"50001"_s, u"50002"_s}));
  EXPECT_EQ(Column(grid, TListMSSQLServerForm::colIsClustered), (QStringList{YesNoText(true), YesNoText(false)}));
  EXPECT_TRUE(grid.isColumnHidden(TListMSSQLServerForm::colMD5));
  // The user picks the second row; a server that sorts first arrives and the pick stays.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                    grid.visualRect(grid.model()->index(1, TListMSSQLServerForm::colName)).center());
  ASSERT_EQ(picker.SelectedName(), u"DB1\\B"_s);
  browser.AnswerAgain("ServerName;AA0;InstanceName;MSSQLSERVER;IsClustered;No;Version;15.0;tcp;1433;;");
  ASSERT_TRUE(ProcessEventsUntil([&] { return grid.model()->rowCount() == 3; }));
  // The new server goes by AA0 alone, as its instance is the default one, and sorts to the top.
  // That pushes the picked DB1\B from row 1 to row 2, so the selection has to follow the record
  // and not the row number.
  EXPECT_EQ(Column(grid, TListMSSQLServerForm::colName), (QStringList{u"AA0"_s, u"DB1\\A"_s, u"DB1\\B"_s}));
  EXPECT_EQ(picker.SelectedName(), u"DB1\\B"_s);

  auto* ok = picker.findChild<QPushButton*>(u"btOK"_s);
  // Makes sure the search still runs at the click; otherwise the closing below would not show that
  // OK ends it first.
  ASSERT_TRUE(picker.Searching());
  ok->click();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !picker.isVisible(); }));
  EXPECT_FALSE(picker.Searching());
  EXPECT_EQ(picker.result(), QDialog::Accepted);
  // The pick must still be readable once the form has closed, as a caller asks for it after the
  // dialog ends.
  EXPECT_EQ(picker.SelectedName(), u"DB1\\B"_s);
}

// Cancel, the close box and Escape while the search runs all wait for its end and then close
// without a pick; a double click on a row closes with it.
TEST(SqlServerHostPicker, EveryWayOfClosingWaitsForTheSearchAndKeepsItsResult)
{
  const struct {
    const char* What;
    std::function<void(TListMSSQLServerForm&)> Close;
    int Result;
  } closes[] = {
    {"Cancel", [](TListMSSQLServerForm& picker) { picker.findChild<QPushButton*>(u"btCancel"_s)->click(); },
     QDialog::Rejected},
    {"the close box", [](TListMSSQLServerForm& picker) { picker.close(); }, QDialog::Rejected},
    {"Escape", [](TListMSSQLServerForm& picker) { QTest::keyClick(&picker, Qt::Key_Escape); }, QDialog::Rejected},
    {"a double click",
     [](TListMSSQLServerForm& picker) {
       // Row 0 exists by now, because the loop below waits for one listed server before it calls
       // this.
       QTableView& grid = *picker.Grid();
       const QPoint at = grid.visualRect(grid.model()->index(0, 0)).center();
       QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
       QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
     },
     QDialog::Accepted},
  };
  // Every way of closing gets its own browser and form, so an ended search or a result left by one
  // cannot pass for that of the next.
  for (const auto& close : closes) {
    TLoopbackBrowser browser;
    TListMSSQLServerForm picker;
    picker.PrepareShow();
    picker.ThreadOpen();
    picker.show();
    // The window has to be on screen first: the double click takes its point from the laid-out
    // grid, and Escape goes to the form as a key press.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    picker.activateWindow();
    ASSERT_TRUE(browser.Answer({"ServerName;DB1;tcp;1433;;"}));
    ASSERT_TRUE(ProcessEventsUntil([&] { return picker.Grid()->model()->rowCount() == 1; })) << close.What;
    close.Close(picker);
    // The form may stay open until the search has ended, so events are run until it hides; a check
    // straight after the closing call could come too early.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !picker.isVisible(); })) << close.What;
    EXPECT_FALSE(picker.Searching()) << close.What;
    EXPECT_EQ(picker.result(), close.Result) << close.What;
  }
}

} // namespace

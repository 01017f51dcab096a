// The progress texts of the named operations of projects and cloud accounts, and the text the
// status line shows for the operation that runs.
#include "model/OperationNames.h"

#include <QSet>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// The name tables hold entries only between InitializeOperationNames and FinalizeOperationNames.
// Pairing the two around each test also leaves the tables empty for OperationNamesLife, which
// expects to find them so in whatever order the tests run.
class OperationNamesModule : public testing::Test {
protected:
  void SetUp() override { InitializeOperationNames(); }
  void TearDown() override { FinalizeOperationNames(); }
};

// Names a table without touching it. Test parameters are made before SetUp fills the tables, so a
// case carries this tag and the test fetches the table through TableOf while it runs.
enum class TTable { Project, Cloud };

const TOperationNameTable& TableOf(TTable table)
{
  return table == TTable::Project ? ProjectOperationNames() : CloudOperationNames();
}

struct TEntryCase {
  TTable Table;
  QString Name;
  QString Text;
};

// The prefix keeps the printed cases apart: SyncCloudServerList occurs in both tables, as "project
// SyncCloudServerList" and "cloud SyncCloudServerList".
void PrintTo(const TEntryCase& entry, std::ostream* out)
{
  *out << (entry.Table == TTable::Project ? "project " : "cloud ") << entry.Name.toStdString();
}

class OperationNamesEntry : public OperationNamesModule, public testing::WithParamInterface<TEntryCase> {};

TEST_P(OperationNamesEntry, GivesItsText)
{
  // None of the expected texts is empty, so an entry with an empty text fails here too.
  EXPECT_EQ(TableOf(GetParam().Table).value(GetParam().Name), GetParam().Text);
}

// The table texts carry no dots at the end; the running cases further down expect "..." after the
// same texts. A new operation needs a row here and its name in the sets of
// TablesHoldExactlyTheirOperations.
INSTANTIATE_TEST_SUITE_P(
  OperationNames, OperationNamesEntry,
  testing::Values(TEntryCase{TTable::Project, u"SyncCloudVirtualGroupList"_s, u"Syncing Virtual Groups"_s},
                  TEntryCase{TTable::Project, u"FetchModelList"_s, u"Getting Models"_s},
                  TEntryCase{TTable::Project, u"FetchModelWorkspaceFileList"_s, u"Getting Model Workspaces"_s},
                  TEntryCase{TTable::Project, u"FetchScheduleList"_s, u"Getting Schedules"_s},
                  TEntryCase{TTable::Project, u"FetchChartsWorkspaceList"_s, u"Getting BI Workspaces"_s},
                  TEntryCase{TTable::Project, u"SyncCloudServerList"_s, u"Syncing Connections"_s},
                  TEntryCase{TTable::Project, u"SyncCloudModelList"_s, u"Syncing Models"_s},
                  TEntryCase{TTable::Project, u"SyncCloudChartsWorkspaceList"_s, u"Syncing BI Workspaces"_s},
                  TEntryCase{TTable::Project, u"SyncCloudSnippetList"_s, u"Syncing Snippets"_s},
                  TEntryCase{TTable::Cloud, u"SyncCloudServerList"_s, u"Syncing Connections"_s},
                  TEntryCase{TTable::Cloud, u"SyncCloudProjectList"_s, u"Syncing Projects"_s},
                  TEntryCase{TTable::Cloud, u"SyncCloudMemberList"_s, u"Syncing Members"_s},
                  TEntryCase{TTable::Cloud, u"UploadCloudPendingList"_s, u"Upload Pending Files"_s}));

// Each table holds its own operations and no other: a holder of one kind never shows the
// progress of the other kind's operations.
TEST_F(OperationNamesModule, TablesHoldExactlyTheirOperations)
{
  // The keys are compared as sets, so the order in which a table lists them does not matter.
  const QStringList projectNames = ProjectOperationNames().keys();
  const QStringList cloudNames = CloudOperationNames().keys();
  // The expected set stands in parentheses of its own because braces do not shield commas from the
  // preprocessor: without them, the macro would take the names as further arguments.
  EXPECT_EQ(QSet<QString>(projectNames.cbegin(), projectNames.cend()),
            (QSet<QString>{u"SyncCloudVirtualGroupList"_s, u"FetchModelList"_s, u"FetchModelWorkspaceFileList"_s,
                           u"FetchScheduleList"_s, u"FetchChartsWorkspaceList"_s, u"SyncCloudServerList"_s,
                           u"SyncCloudModelList"_s, u"SyncCloudChartsWorkspaceList"_s, u"SyncCloudSnippetList"_s}));
  EXPECT_EQ(QSet<QString>(cloudNames.cbegin(), cloudNames.cend()),
            (QSet<QString>{u"SyncCloudServerList"_s, u"SyncCloudProjectList"_s, u"SyncCloudMemberList"_s,
                           u"UploadCloudPendingList"_s}));
}

// A plain TEST, since the fixture would already have filled the tables. It walks through one life:
// empty before, filled after InitializeOperationNames, empty again after FinalizeOperationNames.
TEST(OperationNamesLife, TablesAreEmptyOutsideTheModulesLife)
{
  EXPECT_TRUE(ProjectOperationNames().isEmpty());
  EXPECT_TRUE(CloudOperationNames().isEmpty());
  InitializeOperationNames();
  EXPECT_FALSE(ProjectOperationNames().isEmpty());
  FinalizeOperationNames();
  EXPECT_TRUE(ProjectOperationNames().isEmpty());
  EXPECT_TRUE(CloudOperationNames().isEmpty());
}

// An answer of the core library per operation name; every other name answers 0.
TNamedOperationQuery Answers(const QHash<QString, int32_t>& ids)
{
  // The ids are copied into the lambda because callers pass temporaries, which may be gone when
  // the query is called. A name that is not in the hash gives the default int32_t, 0.
  return [ids](const QString& name) { return ids.value(name); };
}

struct TRunningCase {
  const char* Label;
  TTable Table;
  // The ids the query answers by operation name. Names left out answer 0, which counts as not
  // running.
  QHash<QString, int32_t> Ids;
  QString Expected;
};

// Prints the label alone, so a failure names the case in words instead of dumping the bytes of the
// struct.
void PrintTo(const TRunningCase& running, std::ostream* out) { *out << running.Label; }

class OperationNamesRunning : public OperationNamesModule, public testing::WithParamInterface<TRunningCase> {};

TEST_P(OperationNamesRunning, ShowsTheRunningOperation)
{
  // With FetchModelList answering 7, the project table turns the name into "Getting Models" and
  // the expected status text is "Getting Models...". The id itself does not show.
  EXPECT_EQ(RunningOperationText(TableOf(GetParam().Table), Answers(GetParam().Ids)), GetParam().Expected);
}

// A positive id means running; 0 and -1 do not. The last two cases give a positive id to a name
// that the other table holds: SyncCloudProjectList answers 5, but the project table has no such
// name, so the text stays empty.
INSTANTIATE_TEST_SUITE_P(
  OperationNames, OperationNamesRunning,
  testing::Values(
    TRunningCase{"nothing runs", TTable::Project, {}, QString()},
    TRunningCase{"a project fetch", TTable::Project, {{u"FetchModelList"_s, 7}}, u"Getting Models..."_s},
    TRunningCase{"a cloud upload", TTable::Cloud, {{u"UploadCloudPendingList"_s, 1}}, u"Upload Pending Files..."_s},
    TRunningCase{
      "shared name in a project", TTable::Project, {{u"SyncCloudServerList"_s, 3}}, u"Syncing Connections..."_s},
    TRunningCase{"shared name in a cloud", TTable::Cloud, {{u"SyncCloudServerList"_s, 3}}, u"Syncing Connections..."_s},
    TRunningCase{"zero and negative ids are not running",
                 TTable::Project,
                 {{u"FetchModelList"_s, 0}, {u"FetchScheduleList"_s, -1}},
                 QString()},
    TRunningCase{"a cloud operation on a project", TTable::Project, {{u"SyncCloudProjectList"_s, 5}}, QString()},
    TRunningCase{"a project operation on a cloud", TTable::Cloud, {{u"FetchModelList"_s, 5}}, QString()}));

// Which of the two is picked is left open, so either text passes. What must not happen is an empty
// text or both joined into one.
TEST_F(OperationNamesModule, OfTwoRunningOperationsOneIsShown)
{
  const QString text = RunningOperationText(ProjectOperationNames(),
                                            Answers({{u"SyncCloudModelList"_s, 2}, {u"SyncCloudSnippetList"_s, 4}}));
  EXPECT_TRUE(text == u"Syncing Models..."_s || text == u"Syncing Snippets..."_s) << text.toStdString();
}

} // namespace

// What the facade hands the core library when it runs SQL, lends sessions and tracks operations,
// and how it reads the answers: initialisation commands as a vector only when there are some,
// in order and as UTF-8; error texts always assigned; byte SQL passed unchanged; operation names
// as their UTF-8 bytes. One case goes through to the engine: an operation's life as the
// notifications and the queries see it.
#include "engine/CCDeverirSessions.h"

#include "engine/CCDeverir.h"
#include "engine/LibCC.h"

#include "support/FacadeContext.h"
#include "support/ScopedEntry.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// What the faked entries saw.
struct TSessionEntriesSeen {
  // Starts at -2, which differs from the -1 of a call without a vector, so a fake that was never
  // called cannot look like one that got no commands.
  static inline int64_t Vector = -2; // the item count, -1 for no vector
  static inline QList<QByteArray> Commands;
  static inline QByteArray Sql;
  // Input to FakeRunSql rather than a record: null makes it succeed, a text makes it fail with
  // that text. The value outlives a test, so each test that uses the fake sets it first.
  static inline const char* Error = nullptr;
  static inline QByteArray Name;

  // Copies the text and the items while the call is still running, so the tests can compare them
  // after the facade has returned, whatever has become of the pointer and the handle.
  static void Take(const char* sql, TDeverirHandle vector)
  {
    Sql = sql;
    Commands.clear();
    Vector = vector != 0 ? LibCC::strVectorCount(vector) : -1;
    for (int64_t i = 0; i < std::max<int64_t>(Vector, 0); ++i)
      Commands.append(LibCC::strVectorItem(vector, i));
  }
};

// Stands in for both runSQL and runSQLWithSession. The error text goes out as a strdup copy that
// belongs to the caller.
uint8_t FakeRunSql(TDeverirHandle, TDeverirHandle, const char* sql, TDeverirHandle commands, uint8_t, uint8_t,
                   char** error)
{
  TSessionEntriesSeen::Take(sql, commands);
  *error = TSessionEntriesSeen::Error ? strdup(TSessionEntriesSeen::Error) : nullptr;
  return TSessionEntriesSeen::Error ? 0 : 1;
}

TDeverirHandle FakeDatasetRunSql(TDeverirHandle, TDeverirHandle, const char* sql, TDeverirHandle commands, uint8_t)
{
  TSessionEntriesSeen::Take(sql, commands);
  return 9;
}

// Answers with the subject as identifier, so one value shows that the subject arrived and that the
// result came back.
int32_t FakeNamedOperation(TDeverirHandle, const char* name, TDeverirHandle subject)
{
  TSessionEntriesSeen::Name = name;
  return int32_t(subject);
}

class CCDeverirSessions : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FContext.IsOpen()); }

  TFacadeContext FContext;
  // Dereferences CCDeverir while being constructed; members are built in declaration order, so
  // this one stays below FContext.
  TCCDeverirSessions FSessions{*CCDeverir};
};

TEST_F(CCDeverirSessions, InitialisationCommandsGoAsAVectorOnlyWhenThereAreSome)
{
  const TScopedEntry run(LibCC::runSQL, &FakeRunSql);
  const TScopedEntry first(LibCC::runSQLAndGetFirstDatasetResult, &FakeDatasetRunSql);
  TSessionEntriesSeen::Error = nullptr;
  QString error;
  const QStringList none;
  const QStringList two{u"SET NAMES 'ü'"_s, u"SET search_path = 漢"_s};
  struct TCase {
    const QStringList* Commands;
    int64_t Vector;
  };
  for (const TCase& each : {TCase{nullptr, -1}, TCase{&none, -1}, TCase{&two, 2}}) {
    EXPECT_TRUE(FSessions.runSQL(1, u"SELECT 'ü'"_s, each.Commands, false, false, error));
    EXPECT_EQ(TSessionEntriesSeen::Vector, each.Vector);
    EXPECT_EQ(TSessionEntriesSeen::Sql, "SELECT 'ü'");
    EXPECT_EQ(FSessions.runSQLAndGetFirstDatasetResult(1, u"SELECT 1"_s, each.Commands, true), 9u);
    // Checked again because the dataset call has overwritten what the first call recorded.
    EXPECT_EQ(TSessionEntriesSeen::Vector, each.Vector);
  }
  // Take clears the list on each call, so this is what the loop's last call, the dataset one with
  // two commands, left behind.
  EXPECT_EQ(TSessionEntriesSeen::Commands, (QList<QByteArray>{"SET NAMES 'ü'", "SET search_path = 漢"}));
}

TEST_F(CCDeverirSessions, TheErrorTextIsAlwaysAssignedAndBytesPassUnchanged)
{
  const TScopedEntry run(LibCC::runSQL, &FakeRunSql);
  const TScopedEntry session(LibCC::runSQLWithSession, &FakeRunSql);
  QString error = u"stale"_s;
  TSessionEntriesSeen::Error = "near \"SELEC\": syntax error";
  EXPECT_FALSE(FSessions.runSQL(1, u"SELEC 1"_s, nullptr, false, true, error));
  EXPECT_EQ(error, u"near \"SELEC\": syntax error"_s);
  TSessionEntriesSeen::Error = nullptr;
  EXPECT_TRUE(FSessions.runSQLWithSession(2, u"SELECT 1"_s, nullptr, false, false, error));
  EXPECT_EQ(error, QString()) << "a run without error text leaves none from before";
  // E9 followed by a quote is not valid UTF-8, so a detour through QString would change the byte
  // and the comparison would fail.
  const QByteArray latin1("SELECT '\xE9'");
  EXPECT_TRUE(FSessions.runSQLWithSession(2, latin1, nullptr, false, false, error));
  EXPECT_EQ(TSessionEntriesSeen::Sql, latin1);
}

TEST_F(CCDeverirSessions, AnOperationNameCrossesAsItsUtf8Bytes)
{
  const TScopedEntry named(LibCC::beginNamedOperation, &FakeNamedOperation);
  EXPECT_EQ(FSessions.beginNamedOperation(u"UploadPending"_s, 5), 5);
  EXPECT_EQ(TSessionEntriesSeen::Name, "UploadPending");
  EXPECT_EQ(FSessions.beginNamedOperation(u"Größe"_s, 6), 6);
  // ö is C3 B6 and ß is C3 9F. The literal is split because the e would otherwise be read as a
  // further hex digit of \x9F.
  EXPECT_EQ(TSessionEntriesSeen::Name, QByteArray("Gr\xC3\xB6\xC3\x9F"
                                                  "e"));
}

TEST_F(CCDeverirSessions, AnOperationRunsFromItsBeginToItsEndAndRemembersItsCancel)
{
  const TDeverirHandle subject = 77;
  EXPECT_LT(CCDeverir->queryNamedOperationID(u"Sync"_s, subject), 1);
  const int32_t sync = FSessions.beginNamedOperation(u"Sync"_s, subject);
  const int32_t plain = FSessions.beginOperation();
  ASSERT_GT(sync, 0);
  ASSERT_GT(plain, sync);
  EXPECT_EQ(CCDeverir->queryNamedOperationID(u"Sync"_s, subject), sync);
  // Name and subject must both match: the same name under 78 finds nothing, nor does another name
  // under 77.
  EXPECT_LT(CCDeverir->queryNamedOperationID(u"Sync"_s, subject + 1), 1);
  EXPECT_LT(CCDeverir->queryNamedOperationID(u"Upload"_s, subject), 1);
  EXPECT_FALSE(FSessions.isOperationCancelled(sync));
  // Reaches sync through its subject; plain was begun without one and has to be cancelled by its
  // identifier.
  FSessions.cancelAllOperation(subject);
  EXPECT_TRUE(FSessions.isOperationCancelled(sync));
  EXPECT_FALSE(FSessions.isOperationCancelled(plain)) << "another subject's operation";
  FSessions.cancelOperation(plain);
  EXPECT_TRUE(FSessions.isOperationCancelled(plain));
  FSessions.endOperation(sync);
  FSessions.endOperation(plain);
  EXPECT_LT(CCDeverir->queryNamedOperationID(u"Sync"_s, subject), 1);
  EXPECT_FALSE(FSessions.isOperationCancelled(sync)) << "an ended operation is no longer known";
  // Begun after both others have ended, so a counter that fell back to freed identifiers would
  // show here.
  const int32_t later = FSessions.beginOperation();
  EXPECT_GT(later, plain) << "identifiers are not reused";
  FSessions.endOperation(later);
}

} // namespace

// The AI chat sessions' SQLite file: names, messages in order and their end states across a
// reopen, forks, retries, clearing and deleting, the full-text search, and a damaged or locked
// file that fails with its own text while another file goes on working.
#include "ai/EngineAISessionStore.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Engine;

namespace {

// Exercises the chat store on a SQLite file in a temporary folder, opened anew for each test.
// AddSession hands out the UUID under which messages are added, read, forked, cleared and
// searched, and the id AddMessage returns marks the point where a fork ends, a retry starts or a
// page stops. Some tests bring in a second store or a plain connection on the same file, to show
// what is really stored and what a lock does. Calls report failure as false or an empty optional,
// with the text in LastError.
class EngineAISessionStore : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FStore.Open()) << FStore.LastError().toStdString(); }

  // State defaults to Complete so that only tests about interrupted answers need to name it.
  int64_t Add(const QString& session, TAIMessageKind kind, const QString& text,
              TAIMessageState state = TAIMessageState::Complete)
  {
    TAIStoredMessage message;
    message.Kind = kind;
    message.Text = text;
    message.State = state;
    message.Model = u"test-model"_s;
    const std::optional<int64_t> id = FStore.AddMessage(session, message);
    EXPECT_TRUE(id) << FStore.LastError().toStdString();
    // The fallback only lets the method return after a recorded failure. Elsewhere 0 means "no
    // bound", so it must not be taken for a real id.
    return id.value_or(0);
  }

  QStringList Texts(const QString& session)
  {
    QStringList texts;
    // value() throws when the read failed, so a failed read cannot pass for an empty chat. The
    // list gets a local name because a range-for directly over the temporary optional's content
    // could outlive it.
    const QList<TAIStoredMessage> messages = FStore.Messages(session).value();
    for (const TAIStoredMessage& message : messages)
      texts.append(message.Text);
    return texts;
  }

  static QStringList Names(const QList<TAIStoredSession>& sessions)
  {
    QStringList names;
    for (const TAIStoredSession& session : sessions)
      names.append(session.Name);
    return names;
  }

  // Declared before the store, which takes its path from here. Members are destroyed in reverse
  // order, so the store goes before the folder is removed.
  QTemporaryDir FDir;
  TAISessionStore FStore{FDir.filePath(u"AIAssistant.db"_s)};
};

TEST_F(EngineAISessionStore, SessionsAndTheirMessagesSurviveAReopen)
{
  // An empty name asks the store for the lowest free "Chat n".
  const TAIStoredSession first = FStore.AddSession({}, u"config-1"_s).value();
  const TAIStoredSession second = FStore.AddSession({}, u"config-1"_s).value();
  EXPECT_EQ(first.Name, u"Chat 1"_s);
  EXPECT_EQ(second.Name, u"Chat 2"_s);
  // Gives up "Chat 1" and occupies number 3 in lower case, which sets up the two automatic names
  // that follow.
  ASSERT_TRUE(FStore.UpdateSession(first.Uuid, u"chat 3"_s, u"config-2"_s));
  // "Chat 1" is free again; "chat 3" counts as taken whatever its case.
  EXPECT_EQ(FStore.AddSession({}, {})->Name, u"Chat 1"_s);
  // Numbers 1, 2 and 3 are taken by now, the last by "chat 3", so 4 is next.
  EXPECT_EQ(FStore.AddSession({}, {})->Name, u"Chat 4"_s);
  EXPECT_EQ(FStore.AddSession(u"Sales"_s, {})->Name, u"Sales"_s);

  Add(first.Uuid, TAIMessageKind::Request, u"Which customers are there?"_s);
  Add(first.Uuid, TAIMessageKind::Response, u"Here is ```sql\nSELECT 1;\n```"_s);
  Add(first.Uuid, TAIMessageKind::Request, u"And orders?"_s);
  // The id is kept to find the interrupted answer again after the reopen and to complete it.
  const int64_t stopped = Add(first.Uuid, TAIMessageKind::Response, u"Here is"_s, TAIMessageState::Stopped);

  // FStore stays open, so this is a second store on the same file and can know only what was
  // written there.
  TAISessionStore reopened(FStore.FileName());
  ASSERT_TRUE(reopened.Open());
  const QList<TAIStoredSession> sessions = reopened.Sessions().value();
  // The two first sessions, then "Chat 1", "Chat 4" and "Sales".
  ASSERT_EQ(sessions.size(), 5);
  // The session last written to comes first; its UUID, name and configuration stayed.
  EXPECT_EQ(sessions.front().Uuid, first.Uuid);
  EXPECT_EQ(sessions.front().Name, u"chat 3"_s);
  EXPECT_EQ(sessions.front().ConfigUuid, u"config-2"_s);
  EXPECT_TRUE(reopened.Session(second.Uuid));
  const QList<TAIStoredMessage> messages = reopened.Messages(first.Uuid).value();
  ASSERT_EQ(messages.size(), 4);
  // The line breaks and the code fence of an answer must come back unchanged.
  EXPECT_EQ(messages[1].Text, u"Here is ```sql\nSELECT 1;\n```"_s);
  EXPECT_EQ(messages[1].Kind, TAIMessageKind::Response);
  EXPECT_EQ(messages[1].Model, u"test-model"_s);
  EXPECT_EQ(messages[3].Id, stopped);
  EXPECT_EQ(messages[3].State, TAIMessageState::Stopped);

  ASSERT_TRUE(reopened.UpdateMessage(stopped, u"Here is all of it."_s, TAIMessageState::Complete));
  // The change was made through the other store, so FStore has to read the file again rather than
  // answer from something it remembered.
  EXPECT_EQ(FStore.Messages(first.Uuid)->back().Text, u"Here is all of it."_s);
}

TEST_F(EngineAISessionStore, ForkRetryClearAndDelete)
{
  const TAIStoredSession chat = FStore.AddSession(u"Sales"_s, u"config-1"_s).value();
  Add(chat.Uuid, TAIMessageKind::Request, u"one"_s);
  // The id marks the last message the fork takes over.
  const int64_t answer = Add(chat.Uuid, TAIMessageKind::Response, u"two"_s);
  Add(chat.Uuid, TAIMessageKind::Request, u"three"_s);
  const int64_t error = Add(chat.Uuid, TAIMessageKind::Error, u"The AI provider had an internal error (500)."_s);

  const TAIStoredSession fork = FStore.Fork(chat.Uuid, answer).value();
  EXPECT_EQ(fork.ForkedFrom, chat.Uuid);
  EXPECT_EQ(fork.ConfigUuid, u"config-1"_s);
  // The fork does not inherit the name "Sales"; it gets the first free automatic one.
  EXPECT_EQ(fork.Name, u"Chat 1"_s);
  // The message given to Fork is itself included: "one" and "two" are copied, "three" and the
  // error are not.
  EXPECT_EQ(Texts(fork.Uuid), (QStringList{u"one"_s, u"two"_s}));
  EXPECT_EQ(Texts(chat.Uuid).size(), 4);

  // A retry answers again from the failed message on.
  ASSERT_TRUE(FStore.DeleteMessagesFrom(chat.Uuid, error));
  // The message given is deleted along with everything after it, so the request "three" is now
  // last and can be answered again.
  EXPECT_EQ(Texts(chat.Uuid), (QStringList{u"one"_s, u"two"_s, u"three"_s}));

  ASSERT_TRUE(FStore.ClearSession(chat.Uuid));
  EXPECT_TRUE(Texts(chat.Uuid).isEmpty());
  // "three" stood only in this chat, so clearing must remove it from the search as well as from
  // the history.
  EXPECT_TRUE(FStore.SearchAll(u"three"_s)->isEmpty());
  // The remaining hit is the fork's own copy, which clearing the source chat leaves alone.
  EXPECT_EQ(FStore.SearchAll(u"one"_s)->size(), 1);

  ASSERT_TRUE(FStore.DeleteSession(fork.Uuid));
  EXPECT_FALSE(FStore.Session(fork.Uuid));
  EXPECT_TRUE(FStore.SearchAll(u"one"_s)->isEmpty());
  // Deleting a missing chat is an error with a text, not a silent success.
  EXPECT_FALSE(FStore.DeleteSession(fork.Uuid));
  EXPECT_EQ(FStore.LastError(), u"The chat no longer exists."_s);
  // A message cannot be added to a deleted chat, so none is left without its session.
  EXPECT_FALSE(FStore.AddMessage(fork.Uuid, {}));
}

TEST_F(EngineAISessionStore, SearchFindsMessagesAcrossSessions)
{
  const QString a = FStore.AddSession({}, {})->Uuid;
  const QString b = FStore.AddSession({}, {})->Uuid;
  const QString c = FStore.AddSession({}, {})->Uuid;
  Add(a, TAIMessageKind::Request, u"Show the monthly revenue by region"_s);
  // Holds the accented "région" and "month" but not "monthly", which the cases below rely on. Its
  // id also serves as the bound for SearchBefore and as the message to update.
  const int64_t later = Add(a, TAIMessageKind::Response, u"Revenue per région, grouped by month"_s);
  Add(b, TAIMessageKind::Request, u"List customers without orders"_s);
  Add(c, TAIMessageKind::Response, u"The regional REVENUE query"_s);

  // "monthly REGION" finds one message only, because "month" does not begin with "monthly". The
  // text with quotes, OR and NEAR( must be taken as plain words: "or" is the start of "orders",
  // but no message has a word starting with "near", so nothing is found.
  const struct {
    QString Text;
    QStringList Found; // newest first
  } cases[] = {
    {u"revenue"_s, {u"The regional REVENUE query"_s, u"Revenue per région, grouped by month"_s,
                    u"Show the monthly revenue by region"_s}},
    // Every word counts as the start of a word, accents aside.
    {u"region revenue"_s, {u"The regional REVENUE query"_s, u"Revenue per région, grouped by month"_s,
                           u"Show the monthly revenue by region"_s}},
    {u"monthly REGION"_s, {u"Show the monthly revenue by region"_s}},
    {u"cust"_s, {u"List customers without orders"_s}},
    {u"\"orders\" OR NEAR( * -"_s, {}},
    {u"  "_s, {}},
  };
  for (const auto& s : cases) {
    SCOPED_TRACE(s.Text.toStdString());
    const std::optional<QList<TAISearchHit>> hits = FStore.SearchAll(s.Text);
    // An empty optional would mean that the search failed. Query syntax and blank text must give
    // an empty list instead.
    ASSERT_TRUE(hits) << FStore.LastError().toStdString();
    QStringList found;
    for (const TAISearchHit& hit : *hits)
      found.append(hit.Message.Text);
    EXPECT_EQ(found, s.Found);
  }
  const QList<TAISearchHit> hits = FStore.SearchAll(u"orders"_s).value();
  ASSERT_EQ(hits.size(), 1);
  EXPECT_EQ(hits.front().SessionUuid, b);
  // The hit brings its session's name along; b was the second unnamed session.
  EXPECT_EQ(hits.front().SessionName, u"Chat 2"_s);

  // The bound itself is excluded: "later" also holds the word, yet only the earlier message is
  // found.
  EXPECT_EQ(FStore.SearchBefore(a, later, u"revenue"_s)->size(), 1);
  // 0 sets no bound, so both messages of this chat count.
  EXPECT_EQ(FStore.SearchBefore(a, 0, u"revenue"_s)->size(), 2);
  EXPECT_TRUE(FStore.SearchBefore(b, 0, u"revenue"_s)->isEmpty());
  ASSERT_TRUE(FStore.UpdateMessage(later, u"Nothing here"_s, TAIMessageState::Complete));
  // Three messages held the word; the update must take the old text out of the search, which
  // leaves two.
  EXPECT_EQ(FStore.SearchAll(u"revenue"_s)->size(), 2);
}

TEST_F(EngineAISessionStore, ADamagedOrLockedFileFailsWithItsOwnText)
{
  const QString damagedFile = FDir.filePath(u"damaged.db"_s);
  {
    // The inner block closes the file, so all bytes are on disk before the store opens it.
    QFile file(damagedFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes lack the header every SQLite database starts with, so the file exists but cannot
    // be read as one.
    file.write(QByteArray(8192, 'x'));
  }
  TAISessionStore damaged(damagedFile);
  EXPECT_FALSE(damaged.Open());
  EXPECT_TRUE(damaged.LastError().startsWith(u"The chat history file damaged.db is damaged and cannot be read"_s))
    << damaged.LastError().toStdString();
  // After a failed Open the calls go on failing with an empty optional.
  EXPECT_FALSE(damaged.Sessions());
  // The other file goes on as before.
  EXPECT_TRUE(FStore.AddSession({}, {}));
  // A successful call leaves no error text, and the other store's failure does not show up here.
  EXPECT_TRUE(FStore.LastError().isEmpty());

  const QString session = FStore.AddSession({}, {})->Uuid;
  {
    // A separate connection plays the other program. Its block ends before removeDatabase, which
    // needs all copies and queries of the connection to be gone.
    QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other-program"_s);
    other.setDatabaseName(FStore.FileName());
    ASSERT_TRUE(other.open());
    QSqlQuery lock(other);
    // An exclusive transaction keeps other connections from writing until it ends.
    ASSERT_TRUE(lock.exec(u"BEGIN EXCLUSIVE"_s));
    EXPECT_FALSE(FStore.AddMessage(session, {}));
    EXPECT_EQ(FStore.LastError(),
              u"The chat history file AIAssistant.db is locked by another program; try again when it is closed."_s);
    lock.exec(u"ROLLBACK"_s);
    lock.finish();
    other.close();
  }
  QSqlDatabase::removeDatabase(u"other-program"_s);
  // The same store works again once the lock is gone, without being reopened.
  EXPECT_TRUE(FStore.AddMessage(session, {}));
  // Only the second attempt is stored; the one refused during the lock left nothing behind.
  EXPECT_EQ(FStore.Messages(session)->size(), 1);
}

} // namespace

namespace {

// A chat's history is read a part at a time from its newest end, each part oldest first and only
// of its own session.
TEST_F(EngineAISessionStore, APartOfTheHistoryIsTheNewestMessagesBeforeAGivenOne)
{
  const QString chat = FStore.AddSession({}, {})->Uuid;
  const QString other = FStore.AddSession({}, {})->Uuid;
  QList<int64_t> ids;
  for (int i = 0; i < 5; ++i) {
    ids.append(Add(chat, i % 2 ? TAIMessageKind::Response : TAIMessageKind::Request, u"m%1"_s.arg(i)));
    // Adding to the other chat in turn puts foreign messages between this chat's, so a part picked
    // without regard to the session would be wrong.
    Add(other, TAIMessageKind::Request, u"other %1"_s.arg(i));
  }
  // Before is exclusive and 0 starts at the newest end. With Before at m3 and Count 2 the part is
  // m1, m2: the two nearest ones, given oldest first. A Count larger than what is left returns
  // just the rest, and nothing before the first message is an empty list, not a failure.
  const struct {
    int64_t Before;
    int Count;
    QStringList Expected;
  } cases[] = {{0, 2, {u"m3"_s, u"m4"_s}},
               {0, 9, {u"m0"_s, u"m1"_s, u"m2"_s, u"m3"_s, u"m4"_s}},
               {ids[3], 2, {u"m1"_s, u"m2"_s}},
               {ids[1], 5, {u"m0"_s}},
               {ids[0], 5, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Before);
    const std::optional<QList<TAIStoredMessage>> part = FStore.MessagesBefore(chat, c.Before, c.Count);
    ASSERT_TRUE(part) << FStore.LastError().toStdString();
    QStringList texts;
    for (const TAIStoredMessage& message : *part)
      texts.append(message.Text);
    EXPECT_EQ(texts, c.Expected);
  }
}

} // namespace

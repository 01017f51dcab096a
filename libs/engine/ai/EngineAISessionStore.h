// The AI assistant's chat sessions and their messages in one SQLite file: every change a
// transaction of its own, so a chat survives a restart and a crash loses at most the answer that
// was arriving; full-text search over the messages (FTS5) and the sessions' names. Every call
// opens its own connection, so any thread may call; a damaged, locked or unwritable file gives a
// failure with a text that names it and touches nothing else.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace Engine {

enum class TAIMessageKind : int32_t { Unknown = 0, Error = 1, Request = 2, Response = 3, SystemMessage = 4 };

// How an answer ended: complete, stopped by the user with the part that had arrived, or cut by a
// failure (whose text follows as an Error message).
enum class TAIMessageState : int32_t { Complete = 0, Stopped = 1, Cut = 2 };

struct TAIStoredSession {
  QString Uuid;
  QString Name;
  QString ConfigUuid;
  int64_t Modified = 0; // seconds since 1970
  // The session it was forked from; empty for none.
  QString ForkedFrom;
};

struct TAIStoredMessage {
  int64_t Id = 0;
  TAIMessageKind Kind = TAIMessageKind::Unknown;
  QString Text;
  TAIMessageState State = TAIMessageState::Complete;
  int64_t Created = 0;
  QString ConfigUuid;
  QString ConfigName;
  int32_t Provider = 0;
  QString Model;
  // A request sent with another configuration than the session's.
  bool Adhoc = false;
  // What was attached to a request, as it was sent.
  QString Attachment;
  // For an Error that cut an answer: what had arrived of it.
  QString Partial;
  // For a system message: the UUID of the session it leads to (the fork it tells of).
  QString Destination;
};

// A message that matched a search, with the session it stands in.
struct TAISearchHit {
  QString SessionUuid;
  QString SessionName;
  TAIStoredMessage Message;
};

class TAISessionStore {
public:
  explicit TAISessionStore(const QString& fileName);

  const QString& FileName() const { return FFileName; }
  // The text of the last failure of this store's calls on any thread; empty after a success.
  QString LastError() const;

  // Makes the tables when the file is new, and checks a file that exists.
  bool Open();

  // An empty name gives the first of "Chat 1", "Chat 2", … that no session has (case ignored).
  std::optional<TAIStoredSession> AddSession(const QString& name, const QString& configUuid);
  bool UpdateSession(const QString& uuid, const QString& name, const QString& configUuid);
  bool DeleteSession(const QString& uuid);
  // Drops every message of the session.
  bool ClearSession(const QString& uuid);
  // The sessions, the one changed last first.
  std::optional<QList<TAIStoredSession>> Sessions();
  std::optional<TAIStoredSession> Session(const QString& uuid);

  // Adds a message at the end of the session and marks the session changed; its id.
  std::optional<int64_t> AddMessage(const QString& sessionUuid, const TAIStoredMessage& message);
  bool UpdateMessage(int64_t id, const QString& text, TAIMessageState state);
  std::optional<QList<TAIStoredMessage>> Messages(const QString& sessionUuid);
  // The newest count messages of the session older than the message beforeId (0: than none),
  // oldest first.
  std::optional<QList<TAIStoredMessage>> MessagesBefore(const QString& sessionUuid, int64_t beforeId, int count);
  // The session's last message; an empty optional inside for a session without messages.
  std::optional<std::optional<TAIStoredMessage>> LatestMessage(const QString& sessionUuid);
  // Drops the message and every later one of its session (a retry answers again from there).
  bool DeleteMessagesFrom(const QString& sessionUuid, int64_t id);
  // A new session with the messages up to and including messageId, named as a new chat is. The
  // original session gets a system message at its end that leads to the fork: note with the
  // fork's name for %1. The original is not marked changed, so the fork is the newest session.
  std::optional<TAIStoredSession> Fork(const QString& sessionUuid, int64_t messageId, const QString& note = {});

  // Every message whose text holds all the words of text, the newest first, at most limit.
  std::optional<QList<TAISearchHit>> SearchAll(const QString& text, int limit = 200);
  // The session's messages before messageId (all of them for 0) that hold the words, the latest
  // first.
  std::optional<QList<TAIStoredMessage>> SearchBefore(const QString& sessionUuid, int64_t messageId,
                                                      const QString& text, int limit = 200);

private:
  QString FFileName;
};

// The FTS5 query of a user's words: each word quoted, so that no character of it is an operator.
QString AIFullTextQuery(const QString& text);

} // namespace Engine

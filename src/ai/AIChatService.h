// What the chat frame asks of the AI assistant's chat services: the sessions and their messages
// as the session store keeps them, and the requests, whose progress comes back as signals on the
// main thread. The frame never talks to a provider itself; whoever hosts it hands it a service
// (the program's is served by the core library's session facade).
#pragma once

#include "model/CMAIAssistantChat.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct TAIChatSession {
  QString Uuid;
  QString Name;
  QString ConfigUuid;
  int64_t Modified = 0; // seconds since 1970

  bool operator==(const TAIChatSession&) const = default;
};

// How an answer ended.
enum class TAIChatAnswerState : int32_t { Complete = 0, Stopped = 1, Cut = 2 };

struct TAIChatMessage {
  int64_t Id = 0;
  TCMAIAssistantChatMessageType Type = AIAssistantChatMessageTypeUnknown;
  QString RawMessage;
  TAIChatAnswerState State = TAIChatAnswerState::Complete;
  int64_t UnixTimestamp = 0;
  QString ConfigUUID;
  QString ConfigName;
  int32_t ConfigProvider = 0;
  QString ConfigModel;
  // A request sent with another configuration than the session's, and its answer.
  bool IsAdhoc = false;
  // A system message's session it leads to (the fork it tells of); empty for none.
  QString DestinationSessionUuid;
  // A request's text of what was attached to it, as it was sent; empty for none.
  QString Attachment;
};

// A message that holds every word of a search, with the session it stands in.
struct TAIChatSearchHit {
  QString SessionUuid;
  QString SessionName;
  TAIChatMessage Message;
  // Which occurrence of the search text inside the message was found, from 0.
  int FoundIndex = 0;
};

// What a session's requests carry: the form services of attached tabs, the database objects
// (schemas, tables, views, as core-library handles) and what the engine includes about their tables.
struct TAIChatAttachments {
  QList<TDeverirHandle> Forms;
  QList<TDeverirHandle> Objects;
  bool IncludeFieldTypes = true;
  bool IncludePrimaryKeys = true;
  bool IncludeForeignKeys = true;
};

// A change of the sessions: a new one (Name, ConfigUuid), a new name or configuration of one, its
// clearing, a fork of it at MessageId, or the deletion of the sessions of SessionUuids (several
// chats go in one operation).
enum class TAISessionOperationKind { Add, Edit, Clear, Delete, Fork };

struct TAISessionOperation {
  TAISessionOperationKind Kind = TAISessionOperationKind::Add;
  QString SessionUuid;
  QString Name;
  QString ConfigUuid;
  int64_t MessageId = 0;
  QStringList SessionUuids = {};
};

class TAIChatService : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  // Every call below returns on the main thread; a failure leaves its text in LastError.
  virtual std::optional<QList<TAIChatSession>> Sessions() = 0;
  // The messages loaded so far, oldest first; when none is, the newest part is loaded first.
  virtual std::optional<QList<TAIChatMessage>> Messages(const QString& sessionUuid) = 0;
  // Loads the next older part of the history and returns it, oldest first; empty once the start
  // of the history was reached.
  virtual std::optional<QList<TAIChatMessage>> OlderMessages(const QString& sessionUuid) = 0;
  // Looks on a worker in the history not loaded yet for the newest older message holding the
  // text (without regard to case) and loads the messages from it up to the oldest loaded one;
  // OlderMessagesRead with the number returned brings them, oldest first: none when no older
  // message holds the text or the store failed.
  virtual uint64_t SearchOlderMessages(const QString& sessionUuid, const QString& text) = 0;
  // Reads on a worker the older history, part after part, until the message of the time and
  // text is among what was read or the start of the history was reached (or the store failed);
  // OlderMessagesRead with the number returned brings everything read at once.
  virtual uint64_t ReadOlderMessagesUntil(const QString& sessionUuid, const QString& rawMessage,
                                          int64_t unixTimestamp) = 0;
  // Starts a change of the sessions on a worker, for the session store may be slow or busy (the
  // chat file locked by another program); SessionOperationDone with the number returned tells
  // how it went, on the main thread.
  virtual uint64_t StartSessionOperation(const TAISessionOperation& operation) = 0;
  virtual QString LastError() const = 0;
  // Every message of every session holding all the words, the newest first. Unlike the calls
  // above it may be called on any thread (the frame searches on a worker).
  virtual std::optional<QList<TAIChatSearchHit>> SearchAllSessions(const QString& text) = 0;
  // The questions an empty chat offers to ask, in the order they are offered.
  virtual QStringList SampleQuestions() = 0;

  // Starts a request on a worker: the request is stored, then the answer arrives piece by piece
  // (AnswerGrew with the whole answer so far) and is stored when it ends (RequestCompleted).
  virtual void SendRequest(const QString& sessionUuid, const QString& text, const QString& configUuid) = 0;
  // Asks again for the request before the failed (or stopped) answer messageId, which goes with
  // what followed it; an empty configUuid: the request's own configuration, else the session's.
  virtual void Retry(const QString& sessionUuid, int64_t messageId, const QString& configUuid) = 0;
  // Stops the running request of the session; the part that arrived stays, marked stopped.
  virtual void CancelRequest(const QString& sessionUuid) = 0;
  virtual bool IsRequestRunning(const QString& sessionUuid) const = 0;
  // Hands the session's attachments to the engine; the next request sends them.
  virtual void SetAttachments(const QString& sessionUuid, const TAIChatAttachments& attachments) = 0;
  // Reads on a worker the instructions the next request of the session sends with the
  // attachments (which it hands to the engine first); InstructionsRead with the number returned.
  virtual uint64_t ReadInstructions(const QString& sessionUuid, const TAIChatAttachments& attachments) = 0;
  // Reads on a worker the latest message of each session, for the list of chats; PreviewsRead
  // with the texts by session UUID.
  virtual void ReadPreviews(const QStringList& sessionUuids) = 0;

signals:
  void RequestStarted(const QString& sessionUuid);
  void AnswerGrew(const QString& sessionUuid, const QString& answer);
  void RequestCompleted(const QString& sessionUuid);
  // The session's messages changed outside a request (a fork added its note to the session).
  void MessagesChanged(const QString& sessionUuid);
  // A session was renamed.
  void SessionsChanged();
  // The user changed the options: the assistant was turned on or off, configurations were
  // added, edited or deleted.
  void OptionsChanged();
  // An AI query's conversation goes on as the new chat of the UUID; the frame opens it.
  void ContinuedInNewChat(const QString& sessionUuid);
  void InstructionsRead(uint64_t number, const QString& text);
  // The older messages read, oldest first, and whether nothing older is left to read.
  void OlderMessagesRead(uint64_t number, const QList<TAIChatMessage>& messages, bool startReached);
  // A session operation ended: failed with the store's text, or done; a new or forked session
  // comes with it.
  void SessionOperationDone(uint64_t number, bool succeeded, const TAIChatSession& made, const QString& error);
  void PreviewsRead(const QHash<QString, QString>& previews);
  // The session store could not be read or written; the text says what and why.
  void SaveLoadError(const QString& text);
};

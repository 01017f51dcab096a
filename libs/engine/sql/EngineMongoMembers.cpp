/*
 * Speaks the MongoDB wire protocol over a plain TCP socket and uses it to find the members of a
 * deployment and their states. TSocket moves bytes under a deadline, TMongoWireConnection::Run
 * frames one command and checks its reply, and the Reply helpers read the common fields.
 * DiscoverMongoMembers asks the seeds in turn until one answers, then asks the members which that
 * one names. The BSON library must be loaded before commands are run, and a connection handles one
 * request at a time.
 */
#include "sql/EngineMongoMembers.h"

#include "documents/EngineBson.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

constexpr int32_t OpMsg = 2013;
// Far above what the answers asked for here hold; anything larger is no answer.
constexpr int32_t MaxReplyBytes = 16 * 1024 * 1024;

// Writes the lowest byte first on any machine, as the protocol wants: 2013, or 0x7DD, becomes DD
// 07 00 00.
void AppendInt32(QByteArray& bytes, int32_t value)
{
  for (int shift = 0; shift < 32; shift += 8)
    bytes.append(char((uint32_t(value) >> shift) & 0xFF));
}

int32_t ReadInt32(const char* bytes)
{
  uint32_t value = 0;
  // Starts from the highest byte, so DD 07 00 00 gives 2013 again. The cast to uint8_t stops a
  // byte such as DD from being sign-extended where char is signed.
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | uint8_t(bytes[i]);
  return int32_t(value);
}

} // namespace

// Owns one non-blocking descriptor. Sending, receiving and connecting go through Wait, which holds
// them to the caller's deadline.
class TMongoWireConnection::TSocket {
public:
  TSocket() = default;
  ~TSocket()
  {
    if (FFd >= 0)
      ::close(FFd);
  }
  // A copy would close the same descriptor twice.
  TSocket(const TSocket&) = delete;
  TSocket& operator=(const TSocket&) = delete;

  bool Connect(const TMongoMemberAddress& address, const QDeadlineTimer& deadline, QString& error)
  {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray host = address.Host.toUtf8();
    const QByteArray port = QByteArray::number(address.Port);
    if (const int failed = ::getaddrinfo(host.constData(), port.constData(), &hints, &found); failed != 0) {
      error = QString::fromUtf8(::gai_strerror(failed));
      return false;
    }
    // Frees the address list on each way out of the loop below.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    // A name can resolve to several IPv4 and IPv6 addresses, which are tried in order. If none
    // connects, the error is that of the last one tried.
    for (const addrinfo* each = found; each; each = each->ai_next)
      if (ConnectTo(*each, deadline, error))
        return true;
    return false;
  }

  bool Send(const QByteArray& bytes, const QDeadlineTimer& deadline, QString& error)
  {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
      if (!Wait(POLLOUT, deadline, error))
        return false;
      // send may take just part of the bytes, so the loop goes on from what was sent. MSG_NOSIGNAL
      // turns a closed peer into an error instead of a SIGPIPE that would end the process.
      const ssize_t done = ::send(FFd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
      if (done < 0 && errno != EAGAIN && errno != EINTR)
        return Failed(error);
      sent += done > 0 ? done : 0;
    }
    return true;
  }

  // Succeeds only with exactly count bytes; a short read makes the loop wait for the rest.
  bool Receive(char* into, qsizetype count, const QDeadlineTimer& deadline, QString& error)
  {
    qsizetype read = 0;
    while (read < count) {
      if (!Wait(POLLIN, deadline, error))
        return false;
      const ssize_t done = ::recv(FFd, into + read, size_t(count - read), 0);
      // Zero means that the peer closed. Without this test the loop would spin, because poll keeps
      // reporting a closed socket as readable.
      if (done == 0) {
        error = u"the server closed the connection"_s;
        return false;
      }
      if (done < 0 && errno != EAGAIN && errno != EINTR)
        return Failed(error);
      read += done > 0 ? done : 0;
    }
    return true;
  }

private:
  bool ConnectTo(const addrinfo& address, const QDeadlineTimer& deadline, QString& error)
  {
    // Closes the socket of the address tried before, so moving on to the next address leaks none.
    if (FFd >= 0)
      ::close(FFd);
    FFd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (FFd < 0)
      return Failed(error);
    if (::connect(FFd, address.ai_addr, address.ai_addrlen) == 0)
      return true;
    if (errno != EINPROGRESS)
      return Failed(error);
    // A non-blocking connect finishes in the background, and the socket becomes writable when it
    // has succeeded or failed. SO_ERROR below tells which.
    if (!Wait(POLLOUT, deadline, error))
      return false;
    int failure = 0;
    socklen_t length = sizeof failure;
    ::getsockopt(FFd, SOL_SOCKET, SO_ERROR, &failure, &length);
    if (failure == 0)
      return true;
    // Failed takes its text from errno, so the socket's own error is put there first.
    errno = failure;
    return Failed(error);
  }

  bool Wait(short events, const QDeadlineTimer& deadline, QString& error)
  {
    pollfd watched{FFd, events, 0};
    for (;;) {
      // The remaining time is worked out anew on each turn, so an interrupted wait does not start
      // the full time again. Once the deadline has passed it is 0 and poll returns at once.
      const int ready = ::poll(&watched, 1, int(deadline.remainingTime()));
      if (ready > 0)
        return true;
      if (ready == 0) {
        error = u"no answer in time"_s;
        return false;
      }
      if (errno != EINTR)
        return Failed(error);
    }
  }

  // Has to be called before anything else can change errno. It returns false so that callers can
  // return its result directly.
  static bool Failed(QString& error)
  {
    error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }

  // -1 means no socket, since 0 is a valid descriptor.
  int FFd = -1;
};

// The deadline is fixed here and not renewed by Connect or Run, so the timeout covers the
// connection's whole use.
TMongoWireConnection::TMongoWireConnection(int timeoutMs) : FSocket(std::make_unique<TSocket>()), FDeadline(timeoutMs)
{}

// Defined after TSocket because the unique_ptr needs the complete type to delete it.
TMongoWireConnection::~TMongoWireConnection() = default;

bool TMongoWireConnection::Connect(const TMongoMemberAddress& address, QString& error)
{
  return FSocket->Connect(address, FDeadline, error);
}

// Sends one message and reads its one reply. The returned bytes are the bare BSON document,
// already checked by ReadReply.
std::optional<QByteArray> TMongoWireConnection::Run(const bson_t& command, QString& error)
{
  const int32_t requestID = ++FRequestID;
  QByteArray body;
  AppendInt32(body, 0); // flag bits
  body.append('\0');    // a body section
  body.append(reinterpret_cast<const char*>(Bson().GetData(&command)), qsizetype(command.len));
  QByteArray message;
  // The length counts the 16-byte header too: a 40-byte command gives a 45-byte body and a length
  // of 61.
  AppendInt32(message, int32_t(16 + body.size()));
  AppendInt32(message, requestID);
  AppendInt32(message, 0);
  AppendInt32(message, OpMsg);
  if (!FSocket->Send(message + body, FDeadline, error))
    return std::nullopt;
  char header[16];
  if (!FSocket->Receive(header, sizeof header, FDeadline, error))
    return std::nullopt;
  const int32_t length = ReadInt32(header);
  // The reply must repeat this request's id, which ties it to the command just sent. The smallest
  // length is 26: header 16, flags and section kind 5, empty BSON document 5.
  if (ReadInt32(header + 12) != OpMsg || ReadInt32(header + 8) != requestID || length < 16 + 5 + 5 ||
      length > MaxReplyBytes) {
    error = u"the server's answer is no MongoDB reply"_s;
    return std::nullopt;
  }
  QByteArray reply(length - 16, Qt::Uninitialized);
  if (!FSocket->Receive(reply.data(), reply.size(), FDeadline, error))
    return std::nullopt;
  // After the header come four bytes of flags, one for the section kind, and then the document,
  // which starts with its own length. The check above guarantees at least 10 bytes here, so these
  // reads stay inside the buffer.
  const int32_t documentLength = ReadInt32(reply.constData() + 5);
  if (reply.at(4) != '\0' || documentLength < 5 || documentLength > reply.size() - 5) {
    error = u"the server's answer is no MongoDB reply"_s;
    return std::nullopt;
  }
  // Cuts off whatever follows the document in the message.
  QByteArray document = reply.mid(5, documentLength);
  bson_t check;
  if (!ReadReply(document, check)) {
    error = u"the server's answer is no MongoDB reply"_s;
    return std::nullopt;
  }
  return document;
}

// Copies nothing: document points into bytes, which must stay alive and unchanged while it is
// used.
bool ReadReply(const QByteArray& bytes, bson_t& document)
{
  return Bson().InitStatic(&document, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

bool ReplyOk(const bson_t& reply)
{
  bson_iter_t iter;
  // Servers may send "ok" as a double or an integer, so any number is accepted and converted. A
  // missing field counts as failure.
  return Bson().IterInitFind(&iter, &reply, "ok") && BsonHoldsNumber(&iter) && Bson().IterAsInt64(&iter) != 0;
}

int32_t ReplyCode(const bson_t& reply)
{
  bson_iter_t iter;
  // 0 stands for no code given.
  return Bson().IterInitFind(&iter, &reply, "code") && BsonHoldsNumber(&iter) ? int32_t(Bson().IterAsInt64(&iter)) : 0;
}

QString ReplyError(const bson_t& reply)
{
  bson_iter_t iter;
  if (!Bson().IterInitFind(&iter, &reply, "errmsg") || !BsonHolds(&iter, BSON_TYPE_UTF8))
    return {};
  return QString::fromUtf8(Bson().IterUtf8(&iter, nullptr));
}

namespace {

constexpr int CommandNotFound = 59;

// What a member said of itself; Answered false with why in Error.
struct THello {
  bool Answered = false;
  QString Error;
  bool Primary = false;
  bool Secondary = false;
  bool Arbiter = false;
  bool Router = false;
  bool ReplicaSet = false;
  int32_t Code = 0;
  bool Ok = false;
  QStringList Members;
};

// A field that is missing or not a boolean reads as false, since servers leave out the flags that
// do not apply.
bool BoolOf(const bson_t& document, const char* key)
{
  bson_iter_t iter;
  return Bson().IterInitFind(&iter, &document, key) && BsonHolds(&iter, BSON_TYPE_BOOL) && Bson().IterBool(&iter);
}

QString TextOf(const bson_t& document, const char* key)
{
  bson_iter_t iter;
  if (!Bson().IterInitFind(&iter, &document, key) || !BsonHolds(&iter, BSON_TYPE_UTF8))
    return {};
  return QString::fromUtf8(Bson().IterUtf8(&iter, nullptr));
}

// Adds to the list without clearing it, so that ReadHello can join three arrays. Elements that are
// not strings are skipped.
void AppendTexts(const bson_t& document, const char* key, QStringList& texts)
{
  bson_iter_t iter;
  bson_iter_t element;
  if (!Bson().IterInitFind(&iter, &document, key) || !BsonHolds(&iter, BSON_TYPE_ARRAY) ||
      !Bson().IterRecurse(&iter, &element))
    return;
  while (Bson().IterNext(&element))
    if (BsonHolds(&element, BSON_TYPE_UTF8))
      texts << QString::fromUtf8(Bson().IterUtf8(&element, nullptr));
}

void ReadHello(const bson_t& document, THello& hello)
{
  hello.Ok = ReplyOk(document);
  hello.Code = ReplyCode(document);
  // The newer command reports "isWritablePrimary" and the older one "ismaster"; either makes the
  // member primary.
  hello.Primary = BoolOf(document, "isWritablePrimary") || BoolOf(document, "ismaster");
  hello.Secondary = BoolOf(document, "secondary");
  hello.Arbiter = BoolOf(document, "arbiterOnly");
  // A router marks itself with this text in "msg".
  hello.Router = TextOf(document, "msg") == u"isdbgrid"_s;
  hello.ReplicaSet = !TextOf(document, "setName").isEmpty();
  for (const char* key : {"hosts", "passives", "arbiters"})
    AppendTexts(document, key, hello.Members);
  if (!hello.Ok)
    hello.Error = ReplyError(document);
}

// The command {name: 1, $db: "admin"} asked over the connection.
THello Command(TMongoWireConnection& connection, const char* name)
{
  THello hello;
  bson_t* command = Bson().New();
  Bson().AppendInt32(command, name, -1, 1);
  Bson().AppendUtf8(command, "$db", -1, "admin", -1);
  // On a failed exchange Run fills in the error; on a refusal ReadHello takes the server's own
  // message.
  const std::optional<QByteArray> reply = connection.Run(*command, hello.Error);
  Bson().Destroy(command);
  bson_t document;
  if (!reply || !ReadReply(*reply, document))
    return hello;
  ReadHello(document, hello);
  // A refusal also leaves Answered false, but keeps Code, which AskHello needs to choose the older
  // command.
  hello.Answered = hello.Ok;
  return hello;
}

THello AskHello(const TMongoMemberAddress& address, int timeoutMs)
{
  // Each member gets its own connection, closed on return. The second command, if sent, uses what
  // is left of the same timeout.
  TMongoWireConnection connection(timeoutMs);
  THello hello;
  if (!connection.Connect(address, hello.Error))
    return hello;
  hello = Command(connection, "hello");
  // Servers before 4.4.2 know the command by its older name.
  if (!hello.Answered && hello.Code == CommandNotFound)
    hello = Command(connection, "isMaster");
  return hello;
}

// The order matters: routers and standalone servers also report themselves as writable, so they
// have to be ruled out before the primary test.
QString StateOf(const THello& hello)
{
  if (hello.Router)
    return u"MONGOS"_s;
  if (!hello.ReplicaSet)
    return u"STANDALONE"_s;
  if (hello.Primary)
    return u"PRIMARY"_s;
  if (hello.Secondary)
    return u"SECONDARY"_s;
  if (hello.Arbiter)
    return u"ARBITER"_s;
  return u"OTHER"_s;
}

TMongoMember MemberOf(const TMongoMemberAddress& address, const THello& hello)
{
  if (!hello.Answered)
    return {address, MongoMemberOffline, u"(not reachable/healthy)"_s};
  return {address, MongoMemberOnline, StateOf(hello)};
}

QString Shown(const TMongoMemberAddress& address) { return address.Host + u':' + QString::number(address.Port); }

} // namespace

std::optional<TMongoMemberAddress> ParseMongoMemberAddress(const QString& text)
{
  // The last colon separates the port, so "[::1]:27017" splits into "[::1]" and 27017, and the
  // brackets are then removed. Text without a colon, or with nothing before it, is rejected.
  const qsizetype colon = text.lastIndexOf(u':');
  if (colon <= 0)
    return std::nullopt;
  bool number = false;
  const uint port = text.mid(colon + 1).toUInt(&number);
  QString host = text.left(colon);
  if (host.startsWith(u'[') && host.endsWith(u']'))
    host = host.mid(1, host.size() - 2);
  if (!number || port == 0 || port > 65535 || host.isEmpty())
    return std::nullopt;
  return TMongoMemberAddress{host, port};
}

// The first seed that answers decides the result and later seeds are not asked. Members that do
// not answer stay in the list as offline, so a partly failed deployment still gives a result.
std::optional<std::vector<TMongoMember>> DiscoverMongoMembers(const std::vector<TMongoMemberAddress>& seeds,
                                                              int timeoutMs, QString& error)
{
  if (!BsonLibraryLoaded(error))
    return std::nullopt;
  QStringList failures;
  for (const TMongoMemberAddress& seed : seeds) {
    const THello first = AskHello(seed, timeoutMs);
    if (!first.Answered) {
      failures << Shown(seed) + u": "_s + first.Error;
      continue;
    }
    std::vector<TMongoMemberAddress> addresses;
    // Texts that do not parse are dropped, and an address named twice is kept once, in its first
    // place.
    for (const QString& text : first.Members)
      if (const std::optional<TMongoMemberAddress> address = ParseMongoMemberAddress(text);
          address && std::find(addresses.begin(), addresses.end(), *address) == addresses.end())
        addresses.push_back(*address);
    // A standalone server or a router names no members: it is the deployment.
    if (addresses.empty())
      return std::vector<TMongoMember>{MemberOf(seed, first)};
    std::vector<TMongoMember> members;
    // The seed's answer is reused if its address appears in the list. The others are asked one
    // after another, each with a full timeoutMs of its own, so members that are down add up their
    // waits.
    for (const TMongoMemberAddress& address : addresses)
      members.push_back(MemberOf(address, address == seed ? first : AskHello(address, timeoutMs)));
    return members;
  }
  // Reached when no seed answered; the reasons are joined in the order of the seeds, each behind
  // its address.
  error = failures.isEmpty() ? u"no member is given"_s : failures.join(u"; "_s);
  return std::nullopt;
}

} // namespace Engine

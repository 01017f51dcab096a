// A MongoDB server on 127.0.0.1 as far as a member's "hello" and the lists of names go, for the
// tests of member discovery and of completion: it answers every OP_MSG command on a connection
// with the document it was given for that command's name, else with its "hello" document, or,
// standing for a server older than the "hello" command, refuses "hello" as an unknown command and
// answers "isMaster". Connections are served one after the other on a thread of its own. The
// documents are written with TMongoWireDocument, the few BSON types these answers hold.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class TMongoWireDocument {
public:
  TMongoWireDocument& Bool(const std::string& key, bool value)
  {
    Element(0x08, key);
    FBody += char(value ? 1 : 0);
    return *this;
  }
  TMongoWireDocument& Int32(const std::string& key, int32_t value)
  {
    Element(0x10, key);
    AppendInt32(FBody, value);
    return *this;
  }
  TMongoWireDocument& Double(const std::string& key, double value)
  {
    Element(0x01, key);
    char bytes[8];
    std::memcpy(bytes, &value, 8);
    FBody.append(bytes, 8);
    return *this;
  }
  TMongoWireDocument& Text(const std::string& key, const std::string& value)
  {
    Element(0x02, key);
    AppendInt32(FBody, int32_t(value.size() + 1));
    FBody += value;
    FBody += '\0';
    return *this;
  }
  TMongoWireDocument& Int64(const std::string& key, int64_t value)
  {
    Element(0x12, key);
    for (int shift = 0; shift < 64; shift += 8)
      FBody += char((uint64_t(value) >> shift) & 0xFF);
    return *this;
  }
  TMongoWireDocument& Document(const std::string& key, const TMongoWireDocument& value)
  {
    Element(0x03, key);
    FBody += value.Bytes();
    return *this;
  }
  TMongoWireDocument& Documents(const std::string& key, const std::vector<TMongoWireDocument>& values)
  {
    TMongoWireDocument array;
    for (size_t i = 0; i < values.size(); ++i)
      array.Document(std::to_string(i), values[i]);
    Element(0x04, key);
    FBody += array.Bytes();
    return *this;
  }
  TMongoWireDocument& Texts(const std::string& key, const std::vector<std::string>& values)
  {
    TMongoWireDocument array;
    for (size_t i = 0; i < values.size(); ++i)
      array.Text(std::to_string(i), values[i]);
    Element(0x04, key);
    FBody += array.Bytes();
    return *this;
  }
  std::string Bytes() const
  {
    std::string bytes;
    AppendInt32(bytes, int32_t(FBody.size() + 5));
    return bytes + FBody + '\0';
  }

  static void AppendInt32(std::string& bytes, int32_t value)
  {
    for (int shift = 0; shift < 32; shift += 8)
      bytes += char((uint32_t(value) >> shift) & 0xFF);
  }
  static int32_t ReadInt32(const char* bytes)
  {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
      value = (value << 8) | uint8_t(bytes[i]);
    return int32_t(value);
  }

private:
  void Element(char type, const std::string& key)
  {
    FBody += type;
    FBody += key;
    FBody += '\0';
  }
  std::string FBody;
};

class TLoopbackMongoServer {
public:
  explicit TLoopbackMongoServer(std::string hello, bool knowsHello = true)
      : FHello(std::move(hello)), FKnowsHello(knowsHello)
  {
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(FListener, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(FListener, 8);
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    FThread = std::thread([this] { Serve(); });
  }
  ~TLoopbackMongoServer()
  {
    FStop = true;
    FThread.join();
    ::close(FListener);
  }
  TLoopbackMongoServer(const TLoopbackMongoServer&) = delete;
  TLoopbackMongoServer& operator=(const TLoopbackMongoServer&) = delete;

  uint16_t Port() const { return FPort; }
  // Answers with another document from now on (one that names the server's own port).
  void SetHello(std::string hello)
  {
    const std::lock_guard lock(FLock);
    FHello = std::move(hello);
  }
  // Answers the command of that name with the document from now on.
  void SetAnswer(const std::string& command, std::string document)
  {
    const std::lock_guard lock(FLock);
    FAnswers[command] = std::move(document);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(FPort); }
  // The databases the commands named in "$db", in order.
  std::vector<std::string> Databases() const
  {
    const std::lock_guard lock(FLock);
    return FDatabases;
  }
  // The names of the commands asked, in order.
  std::vector<std::string> Commands() const
  {
    const std::lock_guard lock(FLock);
    return FCommands;
  }

  // A port on 127.0.0.1 where nothing listens.
  static uint16_t ClosedPort()
  {
    TLoopbackMongoServer probe(TMongoWireDocument().Int32("ok", 1).Bytes());
    return probe.Port();
  }

private:
  void Serve()
  {
    while (!FStop) {
      pollfd watched{FListener, POLLIN, 0};
      if (::poll(&watched, 1, 20) <= 0)
        continue;
      const int connection = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0)
        continue;
      while (!FStop && Answer(connection)) {
      }
      ::close(connection);
    }
  }

  static bool Read(int connection, char* into, size_t count)
  {
    size_t read = 0;
    while (read < count) {
      const ssize_t done = ::recv(connection, into + read, count - read, 0);
      if (done <= 0)
        return false;
      read += size_t(done);
    }
    return true;
  }

  bool Answer(int connection)
  {
    char header[16];
    if (!Read(connection, header, sizeof header))
      return false;
    const int32_t length = TMongoWireDocument::ReadInt32(header);
    if (length < 16 + 5 + 5 || length > 1 << 20)
      return false;
    std::string body(size_t(length - 16), '\0');
    if (!Read(connection, body.data(), body.size()))
      return false;
    // The command's name is the first key of the body section's document.
    const std::string name(body.c_str() + 4 + 1 + 4 + 1);
    {
      const std::lock_guard lock(FLock);
      FCommands.push_back(name);
      FDatabases.push_back(DatabaseOf(body.substr(5)));
    }

    const std::string document =
      name == "hello" && !FKnowsHello
        ? TMongoWireDocument().Double("ok", 0).Text("errmsg", "no such command: 'hello'").Int32("code", 59).Bytes()
        : AnswerTo(name);
    std::string reply;
    TMongoWireDocument::AppendInt32(reply, int32_t(16 + 4 + 1 + document.size()));
    TMongoWireDocument::AppendInt32(reply, 100);
    reply.append(header + 4, 4); // in answer to the request's id
    TMongoWireDocument::AppendInt32(reply, 2013);
    TMongoWireDocument::AppendInt32(reply, 0);
    reply += '\0';
    reply += document;
    return ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL) == ssize_t(reply.size());
  }

  std::string AnswerTo(const std::string& command) const
  {
    const std::lock_guard lock(FLock);
    const auto answer = FAnswers.find(command);
    return answer == FAnswers.end() ? FHello : answer->second;
  }

  // The "$db" text of a command document; its elements are of the types the clients write.
  static std::string DatabaseOf(const std::string& document)
  {
    size_t at = 4;
    while (at < document.size() && document[at] != '\0') {
      const char type = document[at];
      const std::string key(document.c_str() + at + 1);
      at += 1 + key.size() + 1;
      if (type == 0x02) {
        const auto length = size_t(TMongoWireDocument::ReadInt32(document.data() + at));
        if (key == "$db")
          return document.substr(at + 4, length - 1);
        at += 4 + length;
      } else if (type == 0x10) {
        at += 4;
      } else if (type == 0x12 || type == 0x01) {
        at += 8;
      } else if (type == 0x08) {
        at += 1;
      } else if (type == 0x03 || type == 0x04) {
        at += size_t(TMongoWireDocument::ReadInt32(document.data() + at));
      } else {
        break;
      }
    }
    return {};
  }

  std::string FHello;
  const bool FKnowsHello;
  int FListener = -1;
  uint16_t FPort = 0;
  std::atomic<bool> FStop = false;
  mutable std::mutex FLock;
  std::vector<std::string> FCommands;
  std::vector<std::string> FDatabases;
  std::map<std::string, std::string> FAnswers;
  std::thread FThread;
};

// Hands a command line from a second start of the program to the instance already running, as
// the hidden main form of that instance receives it. The channel is a local socket in the
// user's runtime folder that only the user's own processes can reach.
//
// The payload is the command line as UTF-16 little-endian code units: each argument followed by
// one NUL, and one more NUL after the last (two NULs without arguments). On the socket it is
// preceded by its byte count (32-bit, little-endian), and the receiver answers one byte once
// its handler has returned, so the sender waits for the handler as a window message would.
//
// Both ends are plain Unix-domain sockets driven by the event loop through a socket notifier,
// so that the program needs no network library on its way to the first window.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QSocketNotifier;
class QTimer;

QByteArray BuildCopyDataPayload(const QStringList& arguments);
// The arguments up to the first NUL that another NUL follows (so an empty argument ends the
// list); a last piece that lacks its closing NUL counts when it is not empty.
QStringList ParseCopyDataPayload(const QByteArray& payload);

// The socket's path: $XDG_RUNTIME_DIR/deverir-dravent/<name>.
QString InstanceChannelPath(const QString& name);
// name followed by a digest of what tells one desktop session from another that may share the
// runtime folder: the settings folder (so another home, or another XDG_CONFIG_HOME, is another
// session) and the display. A start hands off only to an instance of its own session.
QString SessionChannelName(const QString& name);

// Sends payload to the instance listening under name and waits until its handler returned.
// False when no instance listens there or it did not answer that it took the payload.
[[nodiscard]] bool SendToRunningInstance(const QString& name, const QByteArray& payload);
// Whether an instance listens under name.
bool IsInstanceListening(const QString& name);

// The receiving end: serves a few connections at a time and leaves the others queued, drops one
// that has not delivered its frame within a few seconds, waits and accepts again when it has no descriptor left, and
// listens again after its socket file was removed or replaced under it. Main thread only.
class TInstanceChannelServer : public QObject {
  Q_OBJECT
public:
  using THandler = std::function<void(const QByteArray& payload)>;

  TInstanceChannelServer(const QString& name, THandler handler, QObject* parent = nullptr);
  // Stops listening and removes its socket file, unless another instance has taken its place.
  ~TInstanceChannelServer() override;
  // Starts listening; a socket left by an instance that died is replaced only when nobody
  // answers on it. False when another instance already listens or the socket can't be made.
  bool Listen();
  bool IsListening() const { return FListener >= 0; }

private:
  void Close();
  bool OwnsSocketFile() const;
  void KeepListening();
  void Accept();

  QString FName;
  THandler FHandler;
  int FListener = -1;
  // The socket file's identity, to tell it from one that replaced it.
  quint64 FSocketDevice = 0;
  quint64 FSocketInode = 0;
  QSocketNotifier* FListenNotifier = nullptr;
  QTimer* FListenCheck;
  int FConnections = 0;
};

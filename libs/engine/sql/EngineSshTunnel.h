// An SSH tunnel to a database server: libssh logs in to the SSH server (password, key, or key
// under a passphrase), and a port on 127.0.0.1 that the system picks forwards every connection
// made to it through the SSH server to the database's host and port. The tunnel's own thread
// accepts the local connections and pumps their bytes both ways until the tunnel closes.
//
// Host keys are checked against a known-hosts file of the program's own: a key the file does not
// hold yet is put to the caller's question once and recorded when accepted; a key that differs
// from the recorded one is refused. Secrets stay in memory and never reach a log.
//
// Threads: Open and Close on the owner's thread; Cancel and LocalPort from any thread. A tunnel
// opens once.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace Engine {

// TCMSSHTunnel's AuthenticationMethod: the items of the SSH page's method list.
enum class TSshAuthMethod : int32_t { Password = 0, PublicKey = 1, PasswordAndPublicKey = 2 };

struct TSshTunnelSettings {
  QString Host;
  int Port = 22;
  QString User;
  TSshAuthMethod Method = TSshAuthMethod::Password;
  QString Password;
  QString KeyFile;
  QString Passphrase;
  // Empty: SshKnownHostsFile().
  QString KnownHostsFile;
  // Where the SSH server connects the forwarded connections.
  QString TargetHost;
  int TargetPort = 0;
};

// Asked about a host key that the known-hosts file does not hold ("SHA256:…"); true accepts it and
// records it in the file.
using TSshHostKeyQuestion = std::function<bool(const QString& host, int port, const QString& fingerprint)>;

// $XDG_CONFIG_HOME/deverir-dravent/known_hosts
QString SshKnownHostsFile();

class TSshTunnelSession;

// A tunnel through the SSH module (ssh/SshTunnelModule.h), which the first tunnel loads; when the
// module or libssh cannot be loaded, Open answers that SSH tunnels are not available.
class TSshTunnel {
public:
  // moduleFile: the SSH module to load; empty for the one beside the engine library.
  explicit TSshTunnel(const QString& moduleFile = {});
  ~TSshTunnel();
  TSshTunnel(const TSshTunnel&) = delete;
  TSshTunnel& operator=(const TSshTunnel&) = delete;

  // Connects, checks the host key, logs in and starts forwarding; empty on success, else what
  // went wrong in libssh's words after a short text of ours.
  QString Open(const TSshTunnelSettings& settings, const TSshHostKeyQuestion& question);
  // The local port that forwards; 0 while the tunnel is not open.
  int LocalPort() const;
  // Cuts the session's connection: a login that waits fails at once, forwarding ends.
  void Cancel();
  // Stops forwarding, drops every forwarded connection and logs out.
  void Close();

private:
  // Why the module could not be loaded, when it could not (set while FSession is made).
  QString FLoadError;
  const std::unique_ptr<TSshTunnelSession> FSession;
};

} // namespace Engine

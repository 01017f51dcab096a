// The engine's SSH module, libdeverir-ssh.so: the tunnels over libssh, kept out of the engine so
// that libssh and the Kerberos and crypto libraries it pulls in load with the first tunnel, not
// with the program. The engine's TSshTunnel loads it and drives one session of it per tunnel.
#pragma once

#include "sql/EngineSshTunnel.h"

namespace Engine {

// One tunnel of the module; TSshTunnel says what each function does and from which thread.
class TSshTunnelSession {
public:
  virtual ~TSshTunnelSession() = default;
  virtual QString Open(const TSshTunnelSettings& settings, const TSshHostKeyQuestion& question) = 0;
  virtual int LocalPort() const = 0;
  virtual void Cancel() = 0;
  virtual void Close() = 0;
};

} // namespace Engine

inline constexpr char SshModuleFileName[] = "libdeverir-ssh.so";

// A new tunnel session that is not open yet; the caller owns it.
using TSshModuleNewTunnel = Engine::TSshTunnelSession* (*)();
inline constexpr char SshModuleNewTunnelName[] = "deverir_ssh_new_tunnel";

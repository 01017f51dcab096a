// Asking the user for the password of a connection through the program's password dialog (the
// callback the program hands to the entries that connect). The answer lives in memory only; the
// dialog's buffer is wiped before this returns.
#pragma once

#include "cc_engine.h"

#include <QString>

#include <optional>

namespace Engine {

// The password typed for the connection name at host:port as user; nothing when the user cancels
// or there is no callback.
std::optional<QString> AskConnectionPassword(TCCChartsAskPasswordCallback ask, const QString& name, const QString& host,
                                             int port, const QString& user);

} // namespace Engine

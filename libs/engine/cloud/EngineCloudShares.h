// Copies of the user's things into a project of a cloud account: a connection's settings, sent
// as a new object of the project without any of its secrets (passwords, passphrases and keys
// stay on this computer), and the user's snippets.
//
// Requests run on the calling thread and wait for the service: callers use workers. A refusal
// answers nothing and leaves its message's ticket as the thread's last cloud error.
#pragma once

#include "cloud/EngineCloudAccounts.h"

#include "cc_engine.h"

#include <QJsonObject>

#include <optional>

namespace Engine {

// The connection as the saved connections hold it, with every secret left out.
QJsonObject ConnectionWithoutSecrets(TDeverirHandle server);
// Uploads the connection's settings (ConnectionWithoutSecrets) under its name as a new
// "connection" object of the project; the service's new object.
std::optional<TCloudUploadResult> UploadConnectionCopy(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                       TDeverirHandle server);

// Uploads one of the user's snippets (its file's text) under its name as a new "snippet" object of
// the project; presets are refused before any request.
std::optional<TCloudUploadResult> UploadSnippetCopy(const QString& cloudInstanceUuid, const QString& projectUuid,
                                                    TDeverirHandle snippet);
// Takes the snippet out of its project; a cloud project's snippet leaves the project on the
// service first (a refusal keeps it and tells why in error).
[[nodiscard]] bool DeleteSnippetFromItsProject(TDeverirHandle context, TDeverirHandle snippet, QString& error);

} // namespace Engine

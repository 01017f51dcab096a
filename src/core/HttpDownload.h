// The program's downloads of a document over HTTP, for the windows that show one. Start-up
// installs the client (the program's own over libcurl, with the saved proxy and certificate
// settings); until then, and whenever the transfer fails or the server answers 400 or more, a
// download gives nothing. Blocks: call it on a worker.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

using THttpDownload = std::function<std::optional<QByteArray>(const QString& url)>;

void SetHttpDownload(THttpDownload download);
std::optional<QByteArray> HttpDownload(const QString& url);

/*
 * Keeps one replaceable download function behind a lock and forwards each request to it.
 */
#include "core/HttpDownload.h"

#include <mutex>

namespace {

struct THttpDownloadSlot {
  std::mutex Lock;
  THttpDownload Download;
};

THttpDownloadSlot& HttpDownloadSlot()
{
  static THttpDownloadSlot slot;
  return slot;
}

} // namespace

void SetHttpDownload(THttpDownload download)
{
  THttpDownloadSlot& slot = HttpDownloadSlot();
  const std::lock_guard guard(slot.Lock);
  slot.Download = std::move(download);
}

std::optional<QByteArray> HttpDownload(const QString& url)
{
  THttpDownload download;
  {
    THttpDownloadSlot& slot = HttpDownloadSlot();
    const std::lock_guard guard(slot.Lock);
    // Copied under the lock and called after its release, so a slow transfer holds up neither
    // other downloads nor SetHttpDownload.
    download = slot.Download;
  }
  return download ? download(url) : std::nullopt;
}

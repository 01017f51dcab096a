/*
 * Appends timed entries to text files, rotates them by size and packs them into a tar archive. A
 * write reads the limits and the folder from the context's options, builds the whole entry, then
 * takes the lock to rotate if needed and append. The age of a file is held only in its name, and
 * the numbering must have no gaps, since the scans stop at the first missing file. One mutex
 * covers both logs and all contexts, so an export sees no half-done rotation.
 */
#include "store/EngineLogs.h"

#include "store/EngineObjectStore.h"
#include "store/EngineOptions.h"
#include "cc_engine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>

namespace Engine {

namespace {

struct TEngineLogLimits {
  bool Enabled = false;
  std::optional<int64_t> MaxFiles; // current and rotated together
  std::optional<int64_t> MaxBytes; // of one file
};

template <typename T>
std::optional<T> EngineOption(TDeverirHandle options, int32_t property)
{
  // A property that is missing or holds another type counts as unset, so each caller supplies its
  // own default.
  const std::optional<TPropertyValue> value = ReadObjectProperty(options, property);
  if (!value || !std::holds_alternative<T>(*value))
    return std::nullopt;
  return std::get<T>(*value);
}

// A switch at first, then the count's switch and count, then the size's switch and size in MB.
TEngineLogLimits EngineLogLimits(TDeverirHandle options, TEngineLog log)
{
  const int32_t first = log == TEngineLog::History ? 47 : 52;
  TEngineLogLimits limits;
  limits.Enabled = EngineOption<bool>(options, first).value_or(false);
  // The count is at least 1, because the current file itself counts.
  if (EngineOption<bool>(options, first + 1).value_or(false))
    limits.MaxFiles = std::max<int64_t>(1, EngineOption<int64_t>(options, first + 2).value_or(1));
  // A size of 2 becomes 2 * 1024 * 1024 = 2097152 bytes. A limit whose switch is off stays unset,
  // which means no limit.
  if (EngineOption<bool>(options, first + 3).value_or(false))
    limits.MaxBytes = std::max<int64_t>(0, EngineOption<int64_t>(options, first + 4).value_or(0)) * 1024 * 1024;
  return limits;
}

QString EngineLogFolder(TDeverirHandle context)
{
  return EngineOption<QString>(ContextOptions(context), 1).value_or(QString());
}

QString EngineLogBaseName(TEngineLog log)
{
  return log == TEngineLog::History ? QStringLiteral("history") : QStringLiteral("diagnostic");
}

// "history.log" for the current file, "history.<n>.log" for the n-th older one.
QString EngineLogPath(const QString& folder, TEngineLog log, int index)
{
  const QString base = EngineLogBaseName(log);
  return QDir(folder).filePath(index == 0 ? base + QStringLiteral(".log")
                                          : base + u'.' + QString::number(index) + QStringLiteral(".log"));
}

// Moves every file one place older; those beyond the count limit go.
void RotateEngineLog(const QString& folder, TEngineLog log, std::optional<int64_t> maxFiles)
{
  int last = 0;
  while (QFile::exists(EngineLogPath(folder, log, last + 1)))
    ++last;
  // Goes from the oldest to the newest, so each name is vacated before the next file moves into
  // it.
  for (int index = last; index >= 0; --index) {
    const QString from = EngineLogPath(folder, log, index);
    // With a limit of 3, file 2 is deleted (2 + 1 >= 3), 1 becomes 2 and 0 becomes 1, which leaves
    // room for a new current file. With a limit of 1 the current file itself is deleted.
    if (maxFiles && index + 1 >= *maxFiles) {
      QFile::remove(from);
      continue;
    }
    const QString to = EngineLogPath(folder, log, index + 1);
    // QFile::rename does not overwrite an existing file, so the target has to go first.
    QFile::remove(to);
    QFile::rename(from, to);
  }
}

std::mutex& EngineLogLock()
{
  static std::mutex lock;
  return lock;
}

// The ustar header of one member.
QByteArray TarHeader(const QString& name, qint64 size, qint64 modified)
{
  QByteArray header(512, '\0');
  // Text longer than its field is cut; shorter text keeps the zero fill behind it, which ends the
  // octal numbers.
  const auto put = [&](int offset, int length, const QByteArray& text) {
    std::memcpy(header.data() + offset, text.constData(), size_t(std::min<qsizetype>(length, text.size())));
  };
  const auto octal = [](qint64 value, int digits) { return QByteArray::number(value, 8).rightJustified(digits, '0'); };
  put(0, 100, name.toUtf8());
  put(100, 8, octal(0644, 7));
  put(108, 8, octal(0, 7));
  put(116, 8, octal(0, 7));
  put(124, 12, octal(size, 11));
  put(136, 12, octal(modified, 11));
  // The checksum is taken over the header with its own field filled with blanks, then written
  // there as six octal digits, a NUL and a blank.
  put(148, 8, QByteArray(8, ' '));
  header[156] = '0';
  put(257, 6, QByteArrayLiteral("ustar"));
  put(263, 2, QByteArrayLiteral("00"));
  unsigned sum = 0;
  for (const char byte : header)
    sum += static_cast<unsigned char>(byte);
  put(148, 8, octal(sum, 6) + QByteArray("\0 ", 2));
  return header;
}

} // namespace

void WriteEngineLog(TDeverirHandle context, TEngineLog log, const QString& subject, const QString& text)
{
  WriteEngineLog(context, log, subject, QStringList{text});
}

void WriteEngineLog(TDeverirHandle context, TEngineLog log, const QString& subject, const QStringList& texts)
{
  if (texts.isEmpty())
    return;
  const TDeverirHandle options = ContextOptions(context);
  const TEngineLogLimits limits = EngineLogLimits(options, log);
  const QString folder = EngineLogFolder(context);
  if (!limits.Enabled || folder.isEmpty())
    return;
  // All texts of one call share this time stamp.
  const QString head = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QStringLiteral(" [") + subject +
                       QStringLiteral("] ");
  QString entries;
  for (const QString& text : texts)
    entries += head + text + u'\n';
  const QByteArray entry = entries.toUtf8();
  const std::lock_guard guard(EngineLogLock());
  // The logs name connections and hold the statements the user ran: they are the user's alone.
  const QFileDevice::Permissions userOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, userOnly | QFileDevice::ExeOwner))
    return;
  const QString current = EngineLogPath(folder, log, 0);
  const qint64 size = QFileInfo(current).size();
  // An empty or missing file is not rotated, so an entry larger than the limit is still written.
  // With a limit of 1048576, a file of 1048000 bytes and an entry of 600 rotate first, as 1048600
  // exceeds it.
  if (limits.MaxBytes && size > 0 && size + entry.size() > *limits.MaxBytes)
    RotateEngineLog(folder, log, limits.MaxFiles);
  QFile file(current);
  // The permissions given to open apply only when it creates the file, so they are set again for
  // one that was already there.
  if (file.open(QIODevice::Append, userOnly) && file.setPermissions(userOnly))
    file.write(entry);
}

// Takes no lock itself: ExportEngineLogs calls it with the lock held, and locking the same mutex
// again would deadlock.
QStringList EngineLogFiles(TDeverirHandle context)
{
  const QString folder = EngineLogFolder(context);
  QStringList files;
  if (folder.isEmpty())
    return files;
  for (const TEngineLog log : {TEngineLog::History, TEngineLog::Diagnostic}) {
    QStringList ofLog;
    for (int index = 0; QFile::exists(EngineLogPath(folder, log, index)); ++index)
      ofLog.prepend(EngineLogPath(folder, log, index));
    files += ofLog;
  }
  return files;
}

bool ExportEngineLogs(TDeverirHandle context, const QString& target)
{
  if (EngineLogFolder(context).isEmpty() || target.isEmpty())
    return false;
  const std::lock_guard guard(EngineLogLock());
  QSaveFile archive(target);
  if (!archive.open(QIODevice::WriteOnly))
    return false;
  for (const QString& path : EngineLogFiles(context)) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const QByteArray content = file.readAll();
    const QFileInfo info(path);
    // The size comes from the bytes read, so the header matches the content that follows.
    archive.write(TarHeader(info.fileName(), content.size(), info.lastModified().toSecsSinceEpoch()));
    archive.write(content);
    // Members fill whole blocks of 512 bytes: 1000 bytes get 24 zeros, 1024 get none.
    archive.write(QByteArray((512 - content.size() % 512) % 512, '\0'));
  }
  // Two zero blocks mark the end of a tar archive.
  archive.write(QByteArray(1024, '\0'));
  return archive.commit();
}

uint8_t LoggingExportLogs(TDeverirHandle context, const char* targetPath)
{
  return ExportEngineLogs(context, targetPath ? QString::fromUtf8(targetPath) : QString()) ? 1 : 0;
}

} // namespace Engine

#include "core/OracleClientLocator.h"

#include "platform/LibraryFolder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString ClientLibrary = u"libclntsh.so"_s;

// Blanks and control characters off both ends, as the platform's trimming does.
QString TrimControls(const QString& text)
{
  const auto kept = [](QChar c) { return c.unicode() > u' '; };
  const auto first = std::find_if(text.begin(), text.end(), kept);
  const auto last = std::find_if(text.rbegin(), text.rend(), kept).base();
  return first < last ? QString(first, last - first) : QString();
}

bool IsFile(const QString& path) { return QFileInfo(path).isFile(); }

// The candidate of one PATH entry: its "bin" copy first, at most one.
QString CandidateIn(QString entry)
{
  if (entry.endsWith(u'/'))
    entry.chop(1);
  for (const QString& path : {entry + u"/bin/"_s + ClientLibrary, entry + u'/' + ClientLibrary})
    if (IsFile(path))
      return path;
  return QString();
}

} // namespace

QString& OracleClientPath()
{
  static QString path;
  return path;
}

QStringList& OracleClientCandidates()
{
  static QStringList candidates;
  return candidates;
}

QString GetPathVariable() { return qEnvironmentVariable("PATH"); }

void ScanFolderForOciDll(const QString& folder, int depth)
{
  // Entries in name order; a hidden folder or a link to one is not entered (nor can a link loop
  // the walk), a file or link of the exact name is taken wherever it lies.
  const QFileInfoList entries =
    QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const bool plainFolder = entry.isDir() && !entry.isSymLink() && !entry.isHidden();
    if (plainFolder && depth > 0)
      ScanFolderForOciDll(entry.filePath(), depth - 1);
    else if (!entry.isDir() && entry.fileName() == ClientLibrary)
      OracleClientCandidates().append(entry.filePath());
  }
}

void LocateOciLibraries()
{
  QStringList& candidates = OracleClientCandidates();
  candidates.clear();
  const QStringList entries = GetPathVariable().split(u':');
  for (const QString& piece : entries) {
    const QString entry = TrimControls(piece);
    if (entry.isEmpty())
      continue;
    if (const QString candidate = CandidateIn(entry); !candidate.isEmpty())
      candidates.append(candidate);
  }
  // A program started from the desktop works in the home folder: a client unpacked in the working
  // folder is looked for two folders deep, not through the whole tree below it at every start.
  ScanFolderForOciDll(QDir::currentPath(), 2);
}

bool IsOciLibraryLoaded() { return false; }

void ChooseOracleClientPath(const std::optional<QString>& storedPath)
{
  QString& path = OracleClientPath();
  if (storedPath)
    path = *storedPath;
  if (TrimControls(path).isEmpty()) {
    const QString besideExecutable = LibraryFolder() + u"/instantclient_11_2/"_s + ClientLibrary;
    path = IsFile(besideExecutable) ? besideExecutable : QString();
  }
  if (!TrimControls(path).isEmpty())
    return;
  LocateOciLibraries();
  const QStringList& candidates = OracleClientCandidates();
  if (candidates.isEmpty())
    return;
  const auto inBin = std::find_if(candidates.begin(), candidates.end(),
                                  [](const QString& c) { return c.endsWith(u"/bin/"_s + ClientLibrary); });
  path = inBin != candidates.end() ? *inBin : candidates.first();
}

/*
 * Opens the manual at the page that belongs to a help keyword. The keyword leads to a chapter, the
 * chapter to a page in a JSON list, and the desktop's PDF reader to the arguments that request
 * that page. ShowHelp works out the page on the calling thread and leaves the reader's lookup and
 * start to a worker. If that gives no running reader, the desktop is asked to open the file
 * instead.
 */
#include "core/ManualHelp.h"

#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "core/MessageBoxes.h"
#include "core/UtilityRoutines.h"
#include "platform/LibraryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

struct TKeywordChapter {
  const char* Keyword;
  const char* Chapter;
};

// The help keywords the program's forms use, and the chapters that explain them.
constexpr TKeywordChapter KeywordChapters[] = {
  {"GettingStarted.html", "getting-started"},
  {"228", "workspace"},
};

struct TPageReader {
  const char* Name;   // part of the reader's desktop id, lower case
  const char* Option; // the page option; the page follows it as its own argument or after '='
  // True gives one argument such as "--page-index=3", false the two arguments "--page" and "3".
  bool Joined;
};

constexpr TPageReader PageReaders[] = {
  {"evince", "--page-index=", true},
  {"okular", "--page", false},
};

// The desktop's default application for PDF files; empty when the desktop cannot say.
QString DefaultPdfReader()
{
  QProcess query;
  query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
  // The wait blocks the calling thread for up to ten seconds, which is why ShowHelp calls this
  // from a worker. A timeout, a failed start and an error exit all count as no known reader.
  if (!query.waitForFinished(10000) || query.exitCode() != 0)
    return {};
  return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// Where the manual is, for a user whose desktop could not open it.
QString ManualNotOpenedMessage(const QString& manual)
{
  const QString path = QDir::toNativeSeparators(manual);
  // Tells a missing manual from a missing reader, since the user has to do something different in
  // each case.
  if (!QFileInfo::exists(manual))
    return Translate(QStringLiteral("The manual could not be opened: the file %1 is missing.")).arg(path);
  return Translate(QStringLiteral("The manual could not be opened: no program to show PDF files was found. "
                                  "Install a PDF reader, or open the file %1 with one."))
    .arg(path);
}

} // namespace

QString ManualPath() { return QDir(LibraryFolder()).filePath(QStringLiteral("dravent.pdf")); }

QString ManualChapterOfKeyword(const QString& keyword)
{
  for (const TKeywordChapter& row : KeywordChapters)
    if (keyword == QLatin1String(row.Keyword))
      return QString::fromLatin1(row.Chapter);
  return {};
}

int ManualPageOfKeyword(const QString& keyword, const QString& pagesFile)
{
  const QString chapter = ManualChapterOfKeyword(keyword);
  QFile file(pagesFile);
  if (chapter.isEmpty() || !file.open(QIODevice::ReadOnly))
    return 1;
  // Broken JSON yields an empty object, so it ends in the default 1 just as an absent chapter or a
  // value that is no integer does. The next line catches zero and negative pages.
  const int page = QJsonDocument::fromJson(file.readAll()).object().value(chapter).toInt(1);
  return page >= 1 ? page : 1;
}

TManualLaunch ManualLaunchFor(const QString& readerDesktopId, const QString& manualPath, int page)
{
  // Lower case on this side lets "org.gnome.Evince.desktop" match the row "evince".
  const QString reader = readerDesktopId.toLower();
  for (const TPageReader& row : PageReaders) {
    if (!reader.contains(QLatin1String(row.Name)))
      continue;
    const QString option = QLatin1String(row.Option);
    const QString number = QString::number(page);
    QStringList arguments = row.Joined ? QStringList{option + number} : QStringList{option, number};
    arguments << manualPath;
    return {QString::fromLatin1(row.Name), arguments};
  }
  return {};
}

void ShowHelp(const QString& keyword)
{
  const QString manual = ManualPath();
  const int page = ManualPageOfKeyword(keyword, QDir(LibraryFolder()).filePath(QStringLiteral("dravent-pages.json")));
  // This and the next lambda capture by value because they can run after ShowHelp has returned.
  const auto openByDesktop = [manual] { OpenLocalPathOrTell(manual, ManualNotOpenedMessage(manual)); };
  const auto lookUp = [manual, page, openByDesktop] {
    const TManualLaunch launch = ManualLaunchFor(DefaultPdfReader(), manual, page);
    // The fallback is queued, not called, because this code runs on the worker and an error box
    // belongs to the main thread.
    if (launch.Program.isEmpty() || !QProcess::startDetached(launch.Program, launch.Arguments))
      DeverirThreadCenter->Queue(openByDesktop);
  };
  // Without a thread center the reader is not looked up at all, so the page goes unused and the
  // desktop opens the file directly.
  if (DeverirThreadCenter)
    DeverirThreadCenter->StartThread(lookUp);
  else
    openByDesktop();
}

// The program's manual: dravent.pdf beside the executable, written at build time from
// docs/manual together with dravent-pages.json, the page where each chapter begins. A help
// request names a keyword ("228" for the workspace window); one table maps keywords to chapters,
// and a keyword it does not know opens the first page. Readers that take a page option (Evince,
// Okular) are started with it in their argument list; any other reader opens the manual as the
// desktop opens a PDF, at its first page.
#pragma once

#include <QString>
#include <QStringList>

// The keyword of a form without a chapter of its own.
inline const QString DefaultHelpKeyword = QStringLiteral("GettingStarted.html");

QString ManualPath();
// The chapter of a help keyword; empty for one without a chapter.
QString ManualChapterOfKeyword(const QString& keyword);
// The page of the keyword's chapter as the page list records it; 1 when the keyword, its chapter
// or the list is unknown.
int ManualPageOfKeyword(const QString& keyword, const QString& pagesFile);

// How a reader opens the manual: the program and its arguments; an empty program when the
// reader takes no page and the desktop should open the file.
struct TManualLaunch {
  QString Program;
  QStringList Arguments;
};
// readerDesktopId is the desktop's default application for PDF files ("org.gnome.Evince.desktop").
TManualLaunch ManualLaunchFor(const QString& readerDesktopId, const QString& manualPath, int page);

// Opens the manual at the keyword's page. The reader is looked up and started on a worker, so
// the window never waits; when no reader can show it, an error box says where the manual is.
// Main thread.
void ShowHelp(const QString& keyword);

// Writes the program's manual at build time: each chapter (a Markdown file) starts on a new page
// of one PDF, and a JSON list records the page where each chapter begins, keyed by the chapter's
// name (the file name without its leading number: "02-workspace.md" is "workspace").
//   deverir-manual-writer OUTPUT.pdf PAGES.json CHAPTER.md...
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

#include <cstdio>

namespace {

QString ChapterName(const QString& path)
{
  return QFileInfo(path).completeBaseName().remove(QRegularExpression(QStringLiteral("^[0-9]+-")));
}

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QStringList arguments = application.arguments().mid(1);
  if (arguments.size() < 3) {
    std::fprintf(stderr, "usage: deverir-manual-writer OUTPUT.pdf PAGES.json CHAPTER.md...\n");
    return 2;
  }
  QPdfWriter pdf(arguments[0]);
  pdf.setTitle(QStringLiteral("Deverir Dravent Manual"));
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  pdf.setResolution(96);
  QPainter painter(&pdf);
  const QSizeF page(pdf.width(), pdf.height());
  QJsonObject pages;
  int written = 0;
  for (const QString& path : arguments.mid(2)) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
      return 1;
    }
    QTextDocument chapter;
    chapter.setMarkdown(QString::fromUtf8(file.readAll()));
    chapter.setPageSize(page);
    pages.insert(ChapterName(path), written + 1);
    for (int index = 0; index < chapter.pageCount(); ++index) {
      if (written > 0)
        pdf.newPage();
      painter.save();
      painter.translate(0, -index * page.height());
      chapter.drawContents(&painter, QRectF(QPointF(0, index * page.height()), page));
      painter.restore();
      ++written;
    }
  }
  painter.end();
  QFile list(arguments[1]);
  if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      list.write(QJsonDocument(pages).toJson()) < 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(arguments[1]));
    return 1;
  }
  return 0;
}

// TWebPreview: the side pane's rendering of a cell's bytes as an HTML page. The bytes come from the
// database, so the page is shown as rich text and nothing more: no script runs (the text browser
// has no script engine), no resource is loaded from the network or the disk (every resource
// answers empty) and no link is followed. Read-only; a click gives it the focus.
//
// Main thread only.
#pragma once

#include <QTextBrowser>

class TWebPreview : public QTextBrowser {
  Q_OBJECT

public:
  explicit TWebPreview(QWidget* parent = nullptr);

  // Shows the bytes (UTF-8) as a page.
  void SetBytes(const QByteArray& bytes);
  // Every resource the page names answers empty.
  QVariant loadResource(int type, const QUrl& name) override;
};

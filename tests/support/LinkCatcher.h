// Catches the links the program hands to the desktop: install it with
// QDesktopServices::setUrlHandler(scheme, &catcher, "Open").
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class TLinkCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> Opened;
public slots:
  void Open(const QUrl& url) { Opened.append(url); }
};

// Takes the URLs of the schemes that the program opens through the desktop while it lives,
// instead of starting another program.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <utility>

class TOpenedUrls : public QObject {
  Q_OBJECT
public:
  explicit TOpenedUrls(QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                              QStringLiteral("file")})
      : FSchemes(std::move(schemes))
  {
    for (const QString& scheme : FSchemes)
      QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~TOpenedUrls() override
  {
    for (const QString& scheme : FSchemes)
      QDesktopServices::unsetUrlHandler(scheme);
  }
  Q_INVOKABLE void Open(const QUrl& url) { Urls.append(url); }

  QList<QUrl> Urls;

private:
  QStringList FSchemes;
};

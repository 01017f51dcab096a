/*
 * Cuts a web or mail address out of a word of message text and opens addresses, letting through
 * only URLs that pass a strict parse and a scheme check. OpenLink takes its verdict from
 * OpenableLink, then hands the URL to the one opener kept in a static, which SetLinkOpener
 * replaces for the whole program.
 */
#include "theme/NotificationBarLinks.h"

#include <QDesktopServices>
#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace {

TLinkOpener& LinkOpener()
{
  static TLinkOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  return opener;
}

bool IsOpenableScheme(const QString& scheme)
{
  static const std::array<QString, 3> schemes{u"http"_s, u"https"_s, u"mailto"_s};
  return std::find(schemes.begin(), schemes.end(), scheme.toLower()) != schemes.end();
}

// A closing bracket ends the address unless the address opened one of its kind.
bool IsBalancedClose(const QString& text, QChar close)
{
  const QChar open = close == u')' ? u'(' : close == u']' ? u'[' : u'{';
  return text.count(open) >= text.count(close);
}

} // namespace

QString LinkTextIn(const QString& word)
{
  static const QRegularExpression start(u"(https?://|mailto:)"_s, QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = start.match(word);
  if (!match.hasMatch())
    return {};
  QString link = word.mid(match.capturedStart());
  // Spaces and quotes never belong to an address written in text.
  const qsizetype end = link.indexOf(QRegularExpression(u"[\\s\"'<>]"_s));
  if (end >= 0)
    link.truncate(end);
  // Peels the tail one character at a time: "_(b))." loses the dot, then one bracket because two
  // closes outnumber one open, and stops at one against one.
  while (!link.isEmpty()) {
    const QChar last = link.back();
    if (u".,;:!?"_s.contains(last) || (u")]}"_s.contains(last) && !IsBalancedClose(link, last)))
      link.chop(1);
    else
      break;
  }
  return link.size() > match.capturedLength() ? link : QString();
}

QUrl OpenableLink(const QString& address)
{
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || !IsOpenableScheme(url.scheme()))
    return {};
  if (url.scheme().compare(u"mailto"_s, Qt::CaseInsensitive) != 0 && url.host().isEmpty())
    return {};
  if (url.scheme().compare(u"mailto"_s, Qt::CaseInsensitive) == 0 && url.path().isEmpty())
    return {};
  return url;
}

bool OpenLink(const QString& address)
{
  const QUrl url = OpenableLink(address);
  return !url.isEmpty() && LinkOpener()(url);
}

void SetLinkOpener(TLinkOpener opener)
{
  // An empty opener brings the desktop's handler back.
  LinkOpener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

/*
 * Judges typed texts and service addresses by their characters alone, without keeping any state.
 * The account, user name and password tests answer true or false, while the name and address tests
 * answer a sentence for the user, where an empty one means the input can be used. The address test
 * relies on the loopback test to decide whether plain HTTP may pass.
 */
#include "cloud/EngineCloudChecks.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// The category takes in tabs, line breaks, DEL and U+0080 to U+009F, not just the codes below 32.
bool HoldsControlCharacter(const QString& text)
{
  return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

} // namespace

bool IsValidDeverirID(const QString& deverirID)
{
  if (deverirID.size() < 3 || deverirID.size() > 254 || HoldsControlCharacter(deverirID) ||
      std::any_of(deverirID.cbegin(), deverirID.cend(), [](QChar c) { return c.isSpace(); }))
    return false;
  const QStringList parts = deverirID.split(u'@');
  if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
    return false;
  const QString& domain = parts[1];
  return domain.contains(u'.') && !domain.startsWith(u'.') && !domain.endsWith(u'.') && !domain.contains(u".."_s);
}

bool IsValidCloudUserName(const QString& userName)
{
  return !userName.isEmpty() && userName.size() <= 64 && !IsBlank(userName) && !HoldsControlCharacter(userName);
}

bool IsValidCloudPassword(const QString& password)
{
  return password.size() >= 8 && password.size() <= 128 && !HoldsControlCharacter(password);
}

QString CloudObjectNameProblem(const QString& name, const QString& what)
{
  if (IsBlank(name))
    return QStringLiteral("A %1 needs a name.").arg(what);
  // QString counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
  // as two.
  if (name.size() > 255)
    return QStringLiteral("A %1 name is at most 255 characters long; this one has %2.").arg(what).arg(name.size());
  if (HoldsControlCharacter(name))
    return QStringLiteral("A %1 name cannot hold control characters such as line breaks or tabs.").arg(what);
  return QString();
}

QString CloudProjectNameProblem(const QString& name) { return CloudObjectNameProblem(name, QStringLiteral("project")); }

bool IsLoopbackHost(const QString& host)
{
  if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0 || host == u"::1"_s)
    return true;
  const QStringList parts = host.split(u'.');
  if (parts.size() != 4 || parts[0] != u"127"_s)
    return false;
  return std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) {
    bool number = false;
    const int value = part.toInt(&number);
    return number && value >= 0 && value <= 255;
  });
}

QString CloudAddressProblem(const QString& address)
{
  const QUrl url(address, QUrl::StrictMode);
  // Tested before validity, so that a blank address gets its own message instead of a quoted empty
  // text.
  if (address.trimmed().isEmpty())
    return QStringLiteral("No address of the cloud service is given.");
  if (!url.isValid() || url.host().isEmpty())
    return QStringLiteral("\"%1\" is not an address of a cloud service.").arg(address);
  if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
    return QStringLiteral("The address of a cloud service holds only its host and port: \"%1\".").arg(address);
  if (url.scheme() == u"https"_s)
    return QString();
  if (url.scheme() == u"http"_s)
    return IsLoopbackHost(url.host())
             ? QString()
             : QStringLiteral("The cloud service at %1 must be reached over HTTPS; plain HTTP is refused.").arg(url.host());
  return QStringLiteral("\"%1\" is not an address of a cloud service.").arg(address);
}

} // namespace Engine

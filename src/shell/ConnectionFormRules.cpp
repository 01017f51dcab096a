#include "shell/ConnectionFormRules.h"

#include "core/Localization.h"
#include "model/ConnectionKinds.h"

#include <algorithm>
#include <array>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

struct TConnFormKindRow {
  TCCConnType Kind;
  TCMFormType FormType;
  int32_t ObjectType;
};

constexpr std::array<TConnFormKindRow, 11> ConnFormKindRows{{
  {ccMYSQL, 13, 798},
  {ccMARIADB, 14, 796},
  {ccMONGODB, 15, 797},
  {ccREDIS, 16, 802},
  {ccPGSQL, 17, 801},
  {ccMSSQL, 18, 806},
  {ccODBC, 19, 799},
  {ccORA, 20, 800},
  {ccSNOWFLAKE, 21, 803},
  {ccSQLITE, 22, 805},
  {ccDAMENG, 23, 804},
}};

const TConnFormKindRow* ConnFormKindRow(TCCConnType kind)
{
  for (const TConnFormKindRow& row : ConnFormKindRows)
    if (row.Kind == kind)
      return &row;
  return nullptr;
}

bool KindIn(TCCConnType kind, std::initializer_list<TCCConnType> kinds)
{
  for (const TCCConnType listed : kinds)
    if (listed == kind)
      return true;
  return false;
}

bool ProviderIn(int32_t provider, std::initializer_list<int32_t> providers)
{
  for (const int32_t listed : providers)
    if (listed == provider)
      return true;
  return false;
}

bool IsEndpointProvider(TCCConnType kind, int32_t provider)
{
  switch (kind) {
  case ccMYSQL:
    return ProviderIn(provider, {1, 2});
  case ccPGSQL:
    return ProviderIn(provider, {1, 2, 3});
  case ccORA:
  case ccMSSQL:
  case ccMARIADB:
    return provider == 1;
  case ccMONGODB:
    return provider == 5;
  default:
    return false;
  }
}

// The Oracle providers that speak to a database in Oracle mode by host and port.
bool IsOracleByHost(TCCConnType kind, int32_t provider) { return kind == ccORA && ProviderIn(provider, {3, 4}); }

} // namespace

QString ConnFormColon(const QString& text) { return Translate(text) + u":"_s; }

QList<TConnFormPage> ConnFormPages(TCCConnType kind, int32_t provider)
{
  QList<TConnFormPage> pages{TConnFormPage::General};
  if (kind == ccREDIS)
    pages.append(TConnFormPage::Sentinels);
  if (kind != ccODBC)
    pages.append(TConnFormPage::Advanced);
  if (KindIn(kind, {ccMYSQL, ccPGSQL, ccORA, ccSQLITE, ccMSSQL, ccMARIADB, ccMONGODB, ccREDIS}))
    pages.append(TConnFormPage::Databases);
  if (kind == ccREDIS)
    pages.append(TConnFormPage::SentinelSSL);
  if (KindIn(kind, {ccMYSQL, ccPGSQL, ccMARIADB, ccMONGODB, ccREDIS}))
    pages.append(TConnFormPage::SSL);
  if (!KindIn(kind, {ccSQLITE, ccODBC, ccSNOWFLAKE}))
    pages.append(TConnFormPage::SSH);
  if (KindIn(kind, {ccMYSQL, ccPGSQL, ccSQLITE, ccMARIADB}) && !ConnFormUsesMemberList(kind, provider))
    pages.append(TConnFormPage::HTTP);
  pages.append(TConnFormPage::Remarks);
  return pages;
}

QString ConnFormPageCaption(TConnFormPage page, TCCConnType kind)
{
  switch (page) {
  case TConnFormPage::General:
    return Translate(u"General"_s);
  case TConnFormPage::Sentinels:
    return Translate(u"Sentinels"_s);
  case TConnFormPage::Advanced:
    return Translate(u"Advanced"_s);
  case TConnFormPage::Databases:
    return Translate(kind == ccSQLITE ? u"Attached Databases"_s : u"Databases"_s);
  case TConnFormPage::SentinelSSL:
    return Translate(u"Sentinel SSL"_s);
  case TConnFormPage::SSL:
    return Translate(u"SSL"_s);
  case TConnFormPage::SSH:
    return Translate(u"SSH"_s);
  case TConnFormPage::HTTP:
    return Translate(u"HTTP"_s);
  case TConnFormPage::Remarks:
    return Translate(u"Remarks"_s);
  }
  return {};
}

TConnFormGeneralRows ConnFormGeneralRows(TCCConnType kind, int32_t provider, const TConnFormChoices& choices)
{
  TConnFormGeneralRows rows;
  rows.SqliteFileMode = rows.DatabaseFile = kind == ccSQLITE;
  rows.DataSource = KindIn(kind, {ccODBC, ccSNOWFLAKE, ccDAMENG});
  rows.OracleConnType = kind == ccORA && !IsOracleByHost(kind, provider);
  rows.Tns = rows.OracleConnType && choices.OracleTns;
  rows.PgConnType = ConnFormOffersPgConnType(kind, provider);
  rows.MemberList =
    ConnFormUsesMemberList(kind, provider) && (provider == 10 || (rows.PgConnType && choices.PgMultipleHosts));
  rows.HostTypePreference = rows.MemberList;
  const bool byHost = !rows.MemberList && !rows.Tns;
  rows.Host =
    byHost && KindIn(kind, {ccMYSQL, ccPGSQL, ccORA, ccMSSQL, ccMARIADB, ccMONGODB, ccREDIS, ccSNOWFLAKE, ccDAMENG});
  rows.Port = byHost && KindIn(kind, {ccMYSQL, ccPGSQL, ccORA, ccMARIADB, ccMONGODB, ccREDIS, ccDAMENG});
  rows.InitialDatabase = KindIn(kind, {ccPGSQL, ccMSSQL});
  rows.ServiceName = rows.OracleConnType && !rows.Tns;
  rows.Authentication = kind == ccMSSQL;
  rows.UserName = IsConnFormKind(kind);
  if (rows.Authentication) {
    // Windows and the integrated or managed ways log in as who runs the program.
    const int32_t way = choices.MssqlAuthentication;
    rows.UserName = way == MssqlAuthSqlServer || way == MssqlAuthAdPassword || way == MssqlAuthAdInteractive ||
                    way == MssqlAuthAdManagedIdentity || way == MssqlAuthAdServicePrincipal;
    rows.Password = rows.SavePassword =
      way == MssqlAuthSqlServer || way == MssqlAuthAdPassword || way == MssqlAuthAdServicePrincipal;
  }
  return rows;
}

QList<int32_t> ConnFormChoiceListKeys(TCCConnType kind)
{
  switch (kind) {
  case ccMYSQL:
    return {MiscConnectionCharacterSet_MYSQL};
  case ccMARIADB:
    return {MiscConnectionCharacterSet_MARIADB};
  case ccPGSQL:
    return {MiscDriverEncoding_PGSQL, MiscHostTypePreference_PGSQL};
  case ccORA:
    return {MiscCharsetID_ORA};
  case ccMSSQL:
    return {MiscAuthenticationType_MSSQL};
  case ccSQLITE:
    return {MiscCipherName_SQLITE};
  default:
    return {};
  }
}

bool ConnFormOffersPgConnType(TCCConnType kind, int32_t provider)
{
  return kind == ccPGSQL && ProviderIn(provider, {9, 12, 13});
}

QString ConnFormHostCaption(TCCConnType kind, int32_t provider)
{
  return ConnFormColon(IsEndpointProvider(kind, provider) ? u"Endpoint"_s : u"Host"_s);
}

bool ConnFormUsesMemberList(TCCConnType kind, int32_t provider)
{
  return kind == ccPGSQL && ProviderIn(provider, {9, 10, 12, 13});
}

QString ConnFormMemberListCaption(TCCConnType kind, int32_t provider)
{
  return ConnFormColon(ConnFormUsesMemberList(kind, provider) ? u"Hosts"_s : u"Member"_s);
}

QString ConnFormTitle(TConnectionFormMode mode, const QString& serverName, TCCConnType kind, int32_t provider)
{
  const QString title =
    mode == cfEditConnection ? serverName + u" - "_s + Translate(u"Edit Connection"_s) : Translate(u"New Connection"_s);
  return title + u" ("_s + GetServiceProviderDisplayName(kind, provider, {}) + u")"_s;
}

TCMFormType ConnFormServiceType(TCCConnType kind)
{
  const TConnFormKindRow* row = ConnFormKindRow(kind);
  return row ? row->FormType : 0;
}

int32_t ConnFormServerObjectType(TCCConnType kind)
{
  const TConnFormKindRow* row = ConnFormKindRow(kind);
  return row ? row->ObjectType : 0;
}

bool IsConnFormKind(TCCConnType kind) { return ConnFormKindRow(kind) != nullptr; }

TCCConnType ConnFormKindOfObjectType(int32_t objectType)
{
  for (const TConnFormKindRow& row : ConnFormKindRows)
    if (row.ObjectType == objectType)
      return row.Kind;
  return ccUnknown;
}

QString JoinMssqlHost(const TMssqlHostPort& value)
{
  if (!value.PortSpecified && value.Port == MssqlDefaultPort)
    return value.Host;
  return value.Host + u","_s + QString::number(value.Port);
}

TMssqlHostPort SplitMssqlHost(const QString& hostText, const QString& portText)
{
  const qsizetype comma = hostText.indexOf(u',');
  if (comma < 0) {
    bool ok = false;
    const uint32_t port = portText.trimmed().toUInt(&ok);
    return {hostText, ok ? port : 0, false};
  }
  bool ok = false;
  const uint32_t port = hostText.mid(comma + 1).trimmed().toUInt(&ok);
  return {hostText.left(comma), ok ? port : MssqlDefaultPort, true};
}

qsizetype AddCustomDatabaseName(QStringList& sorted, const QString& typed)
{
  const QString name = typed.trimmed();
  const auto lessNoCase = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  const auto place = std::lower_bound(sorted.begin(), sorted.end(), name, lessNoCase);
  if (name.isEmpty() || (place != sorted.end() && place->compare(name, Qt::CaseInsensitive) == 0))
    return -1;
  const qsizetype index = place - sorted.begin();
  sorted.insert(index, name);
  return index;
}

std::optional<THostPort> ParseHostPort(const QString& text, uint32_t defaultPort)
{
  const QString entry = text.trimmed();
  QString host = entry, port;
  if (entry.startsWith(u'[')) {
    const qsizetype close = entry.indexOf(u']');
    if (close < 0)
      return std::nullopt;
    host = entry.mid(1, close - 1);
    const QString rest = entry.mid(close + 1);
    if (!rest.isEmpty() && !rest.startsWith(u':'))
      return std::nullopt;
    port = rest.mid(1);
  } else if (const qsizetype colon = entry.lastIndexOf(u':'); colon >= 0 && entry.count(u':') == 1) {
    host = entry.left(colon);
    port = entry.mid(colon + 1);
  }
  host = host.trimmed();
  if (host.isEmpty())
    return std::nullopt;
  if (port.trimmed().isEmpty())
    return THostPort{host, defaultPort};
  bool ok = false;
  const uint32_t number = port.trimmed().toUInt(&ok);
  if (!ok || number == 0 || number > 65535)
    return std::nullopt;
  return THostPort{host, number};
}

QString HostPortText(const THostPort& value)
{
  const QString host = value.Host.contains(u':') ? u'[' + value.Host + u']' : value.Host;
  return host + u':' + QString::number(value.Port);
}

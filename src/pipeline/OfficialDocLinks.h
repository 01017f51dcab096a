// The help keys of the databases' online documentation: a key names a designer page and the
// database kind and manual version it applies to (TABLEDESIGN_FIELD_PGSQL_84), a topic of a
// manual (MAIN, SEARCH, PRIVILEGE, COMMENT), or a kind's documentation home (DEFAULT_PGSQL).
// The table is written once in OfficialDocLinks.tbl; it is built at its first use and only read
// afterwards. Any thread.
#pragma once

#include "engine/CCConnType.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// One key and its page's address.
struct TDocURL {
  QByteArray ID;
  QByteArray URL;
};

// Every key of the table, in ascending order of keys.
const std::vector<TDocURL>& OfficialDocURLList();

// The address of a help key's page; letter case does not count. A key not in the table falls back
// to the documentation home of the first kind it names as one of its "_"-separated parts (MYSQL,
// PGSQL, ORA, SQLITE, MSSQL, MARIADB, MONGODB, REDIS, ...), SQL Server's Azure home for sub-kind
// 14; a key naming no kind gives empty text.
QString FindOfficialDocURL(const QString& key, int32_t subKind);
// The kind-and-version end of a help key for a connection: its kind and the manual version its
// server version (major x 10000 + minor x 100 + release) falls in, or a provider's own manual
// (OCEANBASE, REDSHIFT, GAUSSDB); SQL Server sub-kind 14 is Azure SQL Database. Kinds without
// a manual of their own in the table give empty text.
QString ObtainOfficialDocKeySuffix(TCCConnType connType, int32_t serverVersion, int32_t subKind, int32_t provider);

// The stored keys of connection choices (a kind such as "ctMYSQL", a provider of the kind such as
// "spRDS"), as the new-connection picker keeps its recent choices, and the words by which the
// picker's search finds a choice. A provider key means something only together with its kind.
//
// Every routine reads constant tables and may run on any thread.
#pragma once

#include "model/ConnectionKinds.h"

#include <QString>
#include <QStringList>

QString ConnTypeToKey(TCCConnType type);
// Exact, case-sensitive; ccUnknown for any other text.
TCCConnType KeyToConnType(const QString& key);
// "spDefault" for every number of a kind with only its own product; empty when unknown.
QString ServiceProviderToKey(TCCConnType type, int32_t provider);
// 0 for every text of a kind with only its own product; -1 when unknown.
int32_t KeyToServiceProvider(TCCConnType type, const QString& key);

// What the search matches a choice against, in order, duplicates kept: the kind's name (unless
// the provider is a product of its own), the provider's English and Chinese names, the vendor's
// names and well-known other names (not for the plain MySQL choice), and "PGSQL" or "MSSQL".
QStringList ConnectionChoiceKeywords(TCCConnType type, int32_t provider, TServiceVendor vendor);

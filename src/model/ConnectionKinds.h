// What the program knows of connection kinds and service providers: the pairs of connection type
// and provider number that the connection pickers offer, their display names (with the
// Simplified Chinese forms), the vendor that hosts each one, their icons closed and opened, the
// product name of a pair, and the providers that are separate products on a base engine.
//
// Every routine reads constant tables and may run on any thread.
#pragma once

#include "engine/CCConnType.h"
#include "engine/CCDeverir.h"

#include <QList>
#include <QString>

#include <cstdint>

enum TServiceVendor : int32_t {
  svDefault = 0,
  svAWS = 1,
  svFujitsu = 2,
  svGoogleCloud = 3,
  svMicrosoft = 4,
  svMongoDBAtlas = 5,
  svOracle = 6,
  svRedisEnterpriseCloud = 7,
  svAlibabaCloud = 8,
  svDameng = 9,
  svHighGo = 10,
  svHuawei = 11,
  svKingbase = 12,
  svOceanBase = 13,
  svPingCAP = 14,
  svTencentCloud = 15,
};

struct TServiceProviderInfo {
  TCCConnType ConnType;
  int32_t ServiceProvider;
  TServiceVendor ServiceVendor;
  bool operator==(const TServiceProviderInfo&) const = default;
};

// The connection types the pickers offer, in their order.
QList<TCCConnType> ConnTypeList();
// The vendors, svAWS to svTencentCloud.
QList<TServiceVendor> ServiceVendorList();
// Every hosted or derived provider, vendor by vendor.
QList<TServiceProviderInfo> ServiceProviderList();

// The product: "MySQL", "OceanBase", "Redshift", "GaussDB", ...; "N/A" for no type.
QString GetServerTypeName(TCCConnType type, int32_t provider);
QString GetConnTypeName(TCCConnType type);
// The provider's name ("Amazon RDS for MySQL"), that of the type's plain product for a provider
// the table does not know, then the suffix.
QString GetServiceProviderDisplayName(TCCConnType type, int32_t provider, const QString& suffix);
// The icon of a connection of the pair; -1 and no key for no type.
int32_t GetServerImageIndex(TCCConnType type, int32_t provider, bool opened);
// The icon of an import file type (TCMImportType, 0 to 9); -1 for any other value.
int32_t GetFileTypeImageIndex(int32_t importType);
// The name of an import file type in the user's language ("DBase file" … "Parquet file"); empty
// for any other value.
QString GetFileTypeDisplayName(int32_t importType);
QString GetServerImage64Str(TCCConnType type, int32_t provider, bool opened);
// The information pane's picture of a connection of that kind and provider; empty for a provider
// the kind does not list and for ODBC.
QString GetServerImagePaneStr(TCCConnType type, int32_t provider);
TServiceVendor ServiceProviderToVendor(TCCConnType type, int32_t provider);
QString GetServiceVendorName(TServiceVendor vendor);
// The names in English and in Simplified Chinese, whatever the user's language; the Chinese name
// is the English one where the table has none; empty for a pair or vendor without a row.
QString GetServiceProviderEnglishName(TCCConnType type, int32_t provider);
QString GetServiceProviderChineseName(TCCConnType type, int32_t provider);
QString GetServiceVendorEnglishName(TServiceVendor vendor);
QString GetServiceVendorChineseName(TServiceVendor vendor);
int32_t GetServiceVendorImageIndex(TServiceVendor vendor);

// The types, providers and vendors the core library supports for the use case; an empty
// filter list means no restriction.
QList<TCCConnType> ObtainSupportedConnTypes(TCMAppFeatureConnUseCase useCase);
QList<TServiceProviderInfo> ObtainSupportedServiceProviders(const QList<TCCConnType>& types,
                                                            const QList<TServiceVendor>& vendors,
                                                            TCMAppFeatureConnUseCase useCase);
QList<TServiceVendor> ObtainSupportedServiceVendors(const QList<TCCConnType>& types, TCMAppFeatureConnUseCase useCase);

bool IsRedshift(TCCConnType type, int32_t provider);
bool IsGaussDBFamily(TCCConnType type, int32_t provider);
bool IsKingbaseES(TCCConnType type, int32_t provider);
bool IsFujitsuEnterprisePostgres(TCCConnType type, int32_t provider);
bool IsIvorySQL(TCCConnType type, int32_t provider);
bool IsHighGo(TCCConnType type, int32_t provider);
bool IsOceanBase(TCCConnType type, int32_t provider);
bool IsTiDB(TCCConnType type, int32_t provider);
bool IsGarnet(TCCConnType type, int32_t provider);
// A provider that is a product of its own on a base engine (not Fujitsu, not IvorySQL).
bool IsDistinctProductProvider(TCCConnType type, int32_t provider);

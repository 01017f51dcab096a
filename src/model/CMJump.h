// Jumps: the entries of the context's recent, favourite, continue and start-up lists. A jump
// remembers which form was open on which object, and where that object lives as a holder path
// (project, connection, catalog and schema by name, without their handles), so that the start
// page can show it with an image, a description and a place and open the form again.
#pragma once

#include "PropertyNumbers.h"
#include "engine/CCConnType.h"
#include "engine/CCDeverir.h"
#include "model/CMBase.h"
#include "model/CMObjectType.h"

// The place of an object by name. Made directly on the handle a jump holds; no type row.
class TCMHolderPath : public TCMBase {
public:
  enum TProperty : int32_t {
    pnIsLocal = 0,
    pnCloudProjectOwnerUserID = 3,
    pnCloudProjectName = 4,
    pnCloudProjectUUID = 5,
    pnCloudServerUUID = 6,
    pnServerName = 7,
    pnServerConnType = 8,
    pnServerObjectType = 9,
    pnServerUUID = 10,
    pnCatalogName = 11,
    pnSchemaName = 12,
  };

  // "My Connections/Sales/public/" or "Deverir Cloud/Team/Sales/"; always ends with "/".
  QString FPath_Cache;

  bool IsLocal() { return GetBoolProperty(pnIsLocal); }
  void SetIsLocal(bool value) { SetBoolProperty(pnIsLocal, value); }
  QString CloudProjectOwnerUserID() { return GetStringProperty(pnCloudProjectOwnerUserID); }
  void SetCloudProjectOwnerUserID(const QString& value) { SetStringProperty(pnCloudProjectOwnerUserID, value); }
  QString CloudProjectName() { return GetStringProperty(pnCloudProjectName); }
  void SetCloudProjectName(const QString& value) { SetStringProperty(pnCloudProjectName, value); }
  QString CloudProjectUUID() { return GetStringProperty(pnCloudProjectUUID); }
  void SetCloudProjectUUID(const QString& value) { SetStringProperty(pnCloudProjectUUID, value); }
  QString CloudServerUUID() { return GetStringProperty(pnCloudServerUUID); }
  void SetCloudServerUUID(const QString& value) { SetStringProperty(pnCloudServerUUID, value); }
  QString ServerName() { return GetStringProperty(pnServerName); }
  void SetServerName(const QString& value) { SetStringProperty(pnServerName, value); }
  TCCConnType ServerConnType() { return GetConnTypeProperty(pnServerConnType); }
  void SetServerConnType(TCCConnType value) { SetConnTypeProperty(pnServerConnType, value); }
  TCMObjectType ServerObjectType() { return TCMObjectType(GetIntProperty(pnServerObjectType)); }
  void SetServerObjectType(TCMObjectType value) { SetIntProperty(pnServerObjectType, int32_t(value)); }
  QString ServerUUID() { return GetStringProperty(pnServerUUID); }
  void SetServerUUID(const QString& value) { SetStringProperty(pnServerUUID, value); }
  QString CatalogName() { return GetStringProperty(pnCatalogName); }
  void SetCatalogName(const QString& value) { SetStringProperty(pnCatalogName, value); }
  QString SchemaName() { return GetStringProperty(pnSchemaName); }
  void SetSchemaName(const QString& value) { SetStringProperty(pnSchemaName, value); }

  // The path text into FPath_Cache; the caller holds a bracket.
  void fetchProperties() override;
};

// The class of the object types Jump, JumpContinue, JumpFavourite, JumpRecent and JumpStartup.
class TCMJump : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/jumps/Jump.tbl"
#include "model/PropertyMembers.inc"

  TCMJump();

  int32_t FImageIndex_Cache = -1;
  QString FLocalizedDescription_Cache;
  QString FPath_Cache;
  TCMObjectType FFormObjectType_Cache = TCMObjectType::Jump;

  TCMFormType FormType() { return GetIntProperty(pnFormType); }
  void SetFormType(TCMFormType value) { SetIntProperty(pnFormType, value); }

  // The image of the form the jump opens, by the cached form and serialized object type; no
  // core-library call. -1 when there is none.
  static int32_t ImageIndexOfForm(TCMFormType formType, TCMObjectType serializedType);

  // Name, image, the form's description, the serialized type and the holder's path; the caller
  // holds a read bracket on the jump.
  void fetchProperties() override;
};

// What a jump hands on to the form it opens; nothing of its own.
class TCMJumpFollowUpInfo : public TCMBase {};

// A profile's form opens on the profile at ProfilePath.
class TCMProfileJumpFollowUpInfo : public TCMJumpFollowUpInfo {
public:
  enum TProperty : int32_t { pnProfilePath = 0 };

  QString ProfilePath() { return GetStringProperty(pnProfilePath); }
  void SetProfilePath(const QString& value) { SetStringProperty(pnProfilePath, value); }
};

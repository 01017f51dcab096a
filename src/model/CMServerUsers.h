// The users (SQL Server: logins) and roles of a connection's server, not of one of its
// databases: each shows its name, its picture and its type, and the information pane lists what
// the server says of it. MySQL and MariaDB accounts are named user@host and carry the two apart;
// PostgreSQL's users are its roles that may log in; Redis users carry their ACL rules.
#pragma once

#include "model/CMDbObjects.h"

class TCMServerUser : public TCMBase {
public:
  TCMServerUser() { AssignNameNumbers(*this); }
  int32_t GetImageIndex() override;
  QString GetObjectTypeString() override;
  void getObjectInfo(TCMInfoLines& AInfo) override { getObjectInfoGeneral(AInfo); }
};

class TCMServerRole : public TCMServerUser {
public:
  int32_t GetImageIndex() override;
  QString GetObjectTypeString() override;
};

// A SQL Server login, which stands where the other kinds list their users.
class TCMLogin_MSSQL : public TCMServerUser {
public:
  QString GetObjectTypeString() override;
};

class TCMUser_MYSQL : public TCMServerUser {
public:
#define DEVERIR_PROPERTY_TABLE "properties/mysql/MySqlFamilyUser.tbl"
#include "model/PropertyMembers.inc"
  QString FUserName_Cache, FHost_Cache, FPlugin_Cache;
  bool FIsLocked_Cache = false, FIsPasswordExpired_Cache = false;
  void fetchProperties() override;
};

class TCMUser_MARIADB : public TCMUser_MYSQL {};

// A PostgreSQL role, shown among the users or among the roles.
template <class TBase>
class TCMPgRoleOf : public TBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgRole.tbl"
#include "model/PropertyMembers.inc"
  uint32_t FOID_Cache = 0;
  bool FIsSuperuser_Cache = false, FCanCreateDatabase_Cache = false, FCanCreateRole_Cache = false,
       FInherit_Cache = false, FCanReplicate_Cache = false;
  int32_t FConnectionLimit_Cache = -1;
  QString FValidUntil_Cache, FMemberOf_Cache, FComment_Cache;
  void fetchProperties() override
  {
    TBase::fetchProperties();
    FOID_Cache = OID();
    FIsSuperuser_Cache = IsSuperuser();
    FCanCreateDatabase_Cache = CanCreateDatabase();
    FCanCreateRole_Cache = CanCreateRole();
    FInherit_Cache = Inherit();
    FCanReplicate_Cache = CanReplicate();
    FConnectionLimit_Cache = ConnectionLimit();
    FValidUntil_Cache = ValidUntil();
    FMemberOf_Cache = MemberOf();
    FComment_Cache = Comment();
    this->addObjectInfoDict(pnOID, &FOID_Cache);
    this->addObjectInfoDict(pnIsSuperuser, &FIsSuperuser_Cache);
    this->addObjectInfoDict(pnCanCreateDatabase, &FCanCreateDatabase_Cache);
    this->addObjectInfoDict(pnCanCreateRole, &FCanCreateRole_Cache);
    this->addObjectInfoDict(pnInherit, &FInherit_Cache);
    this->addObjectInfoDict(pnCanReplicate, &FCanReplicate_Cache);
    this->addObjectInfoDict(pnConnectionLimit, &FConnectionLimit_Cache);
    this->addObjectInfoDict(pnValidUntil, &FValidUntil_Cache);
    this->addObjectInfoDict(pnMemberOf, &FMemberOf_Cache);
    this->addObjectInfoDict(pnComment, &FComment_Cache);
  }
};

class TCMUser_PGSQL : public TCMPgRoleOf<TCMServerUser> {};
class TCMRole_PGSQL : public TCMPgRoleOf<TCMServerRole> {};

class TCMUser_REDIS : public TCMServerUser {
public:
#define DEVERIR_PROPERTY_TABLE "properties/redis/RedisUser.tbl"
#include "model/PropertyMembers.inc"
  bool FIsEnabled_Cache = false;
  QString FRules_Cache;
  void fetchProperties() override;
};

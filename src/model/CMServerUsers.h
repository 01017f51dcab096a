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
};

class TCMUser_MARIADB : public TCMUser_MYSQL {};

class TCMUser_PGSQL : public TCMServerUser {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgRole.tbl"
#include "model/PropertyMembers.inc"
};

class TCMRole_PGSQL : public TCMServerRole {
public:
#define DEVERIR_PROPERTY_TABLE "properties/postgresql/PgRole.tbl"
#include "model/PropertyMembers.inc"
};

class TCMUser_REDIS : public TCMServerUser {
public:
#define DEVERIR_PROPERTY_TABLE "properties/redis/RedisUser.tbl"
#include "model/PropertyMembers.inc"
};

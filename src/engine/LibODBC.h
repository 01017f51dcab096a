// The ODBC driver manager (unixODBC's libodbc.so.2), found by the system's search and bound by
// name, and the driver and data-source lists of the connection dialogs over it.
#pragma once

#include "engine/LibraryLoader.h"

#include <QStringList>

namespace LibODBC {

// The types of the bound functions as unixODBC publishes them for 64-bit Linux, declared here so
// that building needs no ODBC development files. SQLWCHAR is a UTF-16 code unit there.
using SQLSMALLINT = short;
using SQLUSMALLINT = unsigned short;
using SQLINTEGER = int;
using SQLLEN = long;
using SQLULEN = unsigned long;
using SQLSETPOSIROW = unsigned long;
using SQLRETURN = SQLSMALLINT;
using SQLWCHAR = unsigned short;
using SQLPOINTER = void*;
using SQLHANDLE = void*;
using SQLHENV = SQLHANDLE;
using SQLHDBC = SQLHANDLE;
using SQLHSTMT = SQLHANDLE;
using SQLHDESC = SQLHANDLE;
using SQLHWND = void*;

#define DEVERIR_ENTRY DEVERIR_DECLARE_ENTRY
#include "engine/odbc.tbl"
#undef DEVERIR_ENTRY
} // namespace LibODBC

void LoadLibODBC();
// Loads the library on first use instead (see TLibraryBinding::LoadOnFirstUse).
void LoadLibODBCOnFirstUse();
void UnloadLibODBC();
TLibraryLoadState LibODBCLoadState();

// The descriptions of the installed drivers, in the driver manager's order.
QStringList ODBCDriverDescriptions();
// The names of the user and system data sources, in the driver manager's order, each cut to the
// 32 characters an ODBC data-source name may have.
QStringList ODBCDataSourceNames();

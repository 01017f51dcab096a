// Where the Oracle client library is, as the core library is to be told at start-up.
#pragma once

#include <QString>

// The path of the Oracle client library the core library is to use; empty when none is known.
QString& OracleClientPath();

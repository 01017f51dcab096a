// The host picker of a SQL Server connection ("..." beside its host): searching the network for
// SQL Server instances needs the network's browse list and broadcasts that this system does not
// offer, so the picker says the search is not available and leaves the host as it was.
#pragma once

#include <QString>

class QWidget;

// The host the user picked; empty when none was.
QString PickSqlServerHost(QWidget* owner);

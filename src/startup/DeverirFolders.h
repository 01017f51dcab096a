// The program's data folder: "Deverir Orvanta" in the user's documents folder.
#pragma once

#include <QString>

// With a trailing path delimiter.
QString DataFolder();

// Who the program is: its title, product line and version, as every place that names them
// (window titles, the crash report, the engine, usage statistics, updates, registration) reads them.
#pragma once

#include <QString>
#include <QStringView>

inline constexpr QStringView ApplicationTitle = u"Deverir Dravent";
inline constexpr QStringView ProductLineText = u"Dravent";
inline constexpr int ProductVersionMajor = 3;
inline constexpr int ProductVersionMinor = 0;
inline constexpr int ProductVersionRelease = 8;

// "3.0.8".
inline QString ProductVersionNumber()
{
  return QStringLiteral("%1.%2.%3").arg(ProductVersionMajor).arg(ProductVersionMinor).arg(ProductVersionRelease);
}

// "3.0.8 (64-bit)".
inline QString ProductVersionWithArchitecture() { return ProductVersionNumber() + QStringLiteral(" (64-bit)"); }

// The bundled sample workspace, relative to the folder the program's libraries are in; the
// program's Help menu and the engine's sample entry both open it.
inline constexpr QStringView SampleWorkspaceFromLibraryFolder = u"../samples/Sales.qbi";

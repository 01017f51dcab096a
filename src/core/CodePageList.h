// The code pages a user can choose from for a text encoding, each with its descriptive name.
#pragma once

#include <QList>
#include <QString>

class TAnsiStringList;

// The two byte orders of UTF-16 as the encoding choices name them.
inline constexpr int CodePageUnicode = 65535;
inline constexpr int CodePageUnicodeBigEndian = 65534;

// "Default" for 0, the table's text for a named code page, else the number alone.
QString CodePageDisplayName(int codePage);

// The code pages that this system converts, as decimal texts sorted by value, always with 65001.
// Listed on the first call of a run; later calls give the same list.
const TAnsiStringList& InstalledCodePages();

struct TCodePageItem {
  QString Text;
  int CodePage;
};

// The installed code pages by name, then, when asked, "Unicode" and "Unicode big endian".
QList<TCodePageItem> CodePageItems(bool includeUnicode);

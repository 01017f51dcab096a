/*
 * Probes a fixed table of code pages against the converters once and offers those that work as
 * choices. CodePageItems walks the numbers that InstalledCodePages keeps as decimal texts, turns
 * each back into an int and looks its name up in the same table. The probed list is built on first
 * use and shared by later callers, so a converter that turns up during the run is not noticed.
 * Default and the two UTF-16 choices have no row in the table and are handled apart from it.
 */
#include "core/CodePageList.h"

#include "core/AnsiStrings.h"
#include "core/KestrEncoding.h"

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Each text repeats its number, since the text alone is what gets shown; a new row needs the
// number in both places. A row only proposes a code page: it is offered when the probe succeeds,
// while its name can be looked up either way. Name lookup stops at the first row with a number, so
// a second row for the same one would never supply its text.
constexpr std::pair<int, const char*> CodePageNames[] = {
  {37, "37 (IBM EBCDIC - U.S./Canada)"},
  {437, "437 (OEM - United States)"},
  {500, "500 (IBM EBCDIC - International)"},
  {708, "708 (Arabic - ASMO)"},
  {720, "720 (Arabic - Transparent ASMO)"},
  {737, "737 (OEM - Greek 437G)"},
  {775, "775 (OEM - Baltic)"},
  {850, "850 (OEM - Multilingual Latin I)"},
  {852, "852 (OEM - Latin II)"},
  {855, "855 (OEM - Cyrillic)"},
  {857, "857 (OEM - Turkish)"},
  {858, "858 (OEM - Multilingual Latin I + Euro)"},
  {860, "860 (OEM - Portuguese)"},
  {861, "861 (OEM - Icelandic)"},
  {862, "862 (OEM - Hebrew)"},
  {863, "863 (OEM - Canadian French)"},
  {864, "864 (OEM - Arabic)"},
  {865, "865 (OEM - Nordic)"},
  {866, "866 (OEM - Russian)"},
  {869, "869 (OEM - Modern Greek)"},
  {870, "870 (IBM EBCDIC - Multilingual/ROECE (Latin-2))"},
  {874, "874 (ANSI/OEM - Thai)"},
  {875, "875 (IBM EBCDIC - Modern Greek)"},
  {932, "932 (ANSI/OEM - Japanese Shift-JIS)"},
  {936, "936 (ANSI/OEM - Simplified Chinese GBK)"},
  {949, "949 (ANSI/OEM - Korean)"},
  {950, "950 (ANSI/OEM - Traditional Chinese Big5)"},
  {1026, "1026 (IBM EBCDIC - Turkish (Latin-5))"},
  {1047, "1047 (IBM EBCDIC - Latin-1/Open System)"},
  {1140, "1140 (IBM EBCDIC - U.S./Canada (37 + Euro))"},
  {1141, "1141 (IBM EBCDIC - Germany (20273 + Euro))"},
  {1142, "1142 (IBM EBCDIC - Denmark/Norway (20277 + Euro))"},
  {1143, "1143 (IBM EBCDIC - Finland/Sweden (20278 + Euro))"},
  {1144, "1144 (IBM EBCDIC - Italy (20280 + Euro))"},
  {1145, "1145 (IBM EBCDIC - Latin America/Spain (20284 + Euro))"},
  {1146, "1146 (IBM EBCDIC - United Kingdom (20285 + Euro))"},
  {1147, "1147 (IBM EBCDIC - France (20297 + Euro))"},
  {1148, "1148 (IBM EBCDIC - International (500 + Euro))"},
  {1149, "1149 (IBM EBCDIC - Icelandic (20871 + Euro))"},
  {1250, "1250 (ANSI - Central Europe)"},
  {1251, "1251 (ANSI - Cyrillic)"},
  {1252, "1252 (ANSI - Latin I)"},
  {1253, "1253 (ANSI - Greek)"},
  {1254, "1254 (ANSI - Turkish)"},
  {1255, "1255 (ANSI - Hebrew)"},
  {1256, "1256 (ANSI - Arabic)"},
  {1257, "1257 (ANSI - Baltic)"},
  {1258, "1258 (ANSI/OEM - Viet Nam)"},
  {1361, "1361 (Korean - Johab)"},
  {10000, "10000 (MAC - Roman)"},
  {10001, "10001 (MAC - Japanese)"},
  {10002, "10002 (MAC - Traditional Chinese Big5)"},
  {10003, "10003 (MAC - Korean)"},
  {10004, "10004 (MAC - Arabic)"},
  {10005, "10005 (MAC - Hebrew)"},
  {10006, "10006 (MAC - Greek I)"},
  {10007, "10007 (MAC - Cyrillic)"},
  {10008, "10008 (MAC - Simplified Chinese GB 2312)"},
  {10010, "10010 (MAC - Romania)"},
  {10017, "10017 (MAC - Ukraine)"},
  {10021, "10021 (MAC - Thai)"},
  {10029, "10029 (MAC - Latin II)"},
  {10079, "10079 (MAC - Icelandic)"},
  {10081, "10081 (MAC - Turkish)"},
  {10082, "10082 (MAC - Croatia)"},
  {20000, "20000 (CNS - Taiwan)"},
  {20001, "20001 (TCA - Taiwan)"},
  {20002, "20002 (Eten - Taiwan)"},
  {20003, "20003 (IBM5550 - Taiwan)"},
  {20004, "20004 (TeleText - Taiwan)"},
  {20005, "20005 (Wang - Taiwan)"},
  {20105, "20105 (IA5 IRV International Alphabet No.5)"},
  {20106, "20106 (IA5 German)"},
  {20107, "20107 (IA5 Swedish)"},
  {20108, "20108 (IA5 Norwegian)"},
  {20127, "20127 (US-ASCII)"},
  {20261, "20261 (T.61)"},
  {20269, "20269 (ISO 6937 Non-Spacing Accent)"},
  {20273, "20273 (IBM EBCDIC - Germany)"},
  {20277, "20277 (IBM EBCDIC - Denmark/Norway)"},
  {20278, "20278 (IBM EBCDIC - Finland/Sweden)"},
  {20280, "20280 (IBM EBCDIC - Italy)"},
  {20284, "20284 (IBM EBCDIC - Latin America/Spain)"},
  {20285, "20285 (IBM EBCDIC - United Kingdom)"},
  {20290, "20290 (IBM EBCDIC - Japanese Katakana Extended)"},
  {20297, "20297 (IBM EBCDIC - France)"},
  {20420, "20420 (IBM EBCDIC - Arabic)"},
  {20423, "20423 (IBM EBCDIC - Greek)"},
  {20424, "20424 (IBM EBCDIC - Hebrew)"},
  {20833, "20833 (IBM EBCDIC - Korean Extended)"},
  {20838, "20838 (IBM EBCDIC - Thai)"},
  {20866, "20866 (Russian - KOI8)"},
  {20871, "20871 (IBM EBCDIC - Icelandic)"},
  {20880, "20880 (IBM EBCDIC - Cyrillic (Russian))"},
  {20905, "20905 (IBM EBCDIC - Turkish)"},
  {20924, "20924 (IBM EBCDIC - Latin-1/Open System (1047 + Euro))"},
  {20932, "20932 (Japanese EUC (JIS X 0208-1990 & 2012-1990))"},
  {20936, "20936 (Simplified Chinese GB2312)"},
  {20949, "20949 ()"},
  {21025, "21025 (IBM EBCDIC - Cyrillic (Serbian, Bulgarian))"},
  {21027, "21027 (Ext Alpha Lowercase)"},
  {21866, "21866 (Ukrainian - KOI8-U)"},
  {28591, "28591 (ISO 8859-1 Latin I)"},
  {28592, "28592 (ISO 8859-2 Central Europe)"},
  {28593, "28593 (ISO 8859-3 Latin 3)"},
  {28594, "28594 (ISO 8859-4 Baltic)"},
  {28595, "28595 (ISO 8859-5 Cyrillic)"},
  {28596, "28596 (ISO 8859-6 Arabic)"},
  {28597, "28597 (ISO 8859-7 Greek)"},
  {28598, "28598 (ISO 8859-8 Hebrew: Visual Ordering)"},
  {28599, "28599 (ISO 8859-9 Latin 5)"},
  {28605, "28605 (ISO 8859-15 Latin 9)"},
  {38598, "38598 (ISO 8859-8 Hebrew: Logical Ordering)"},
  {50220, "50220 ()"},
  {50221, "50221 ()"},
  {50222, "50222 ()"},
  {50225, "50225 ()"},
  {50227, "50227 ()"},
  {50229, "50229 ()"},
  {51949, "51949 ()"},
  {52936, "52936 ()"},
  {57002, "57002 ()"},
  {57003, "57003 ()"},
  {57004, "57004 ()"},
  {57005, "57005 ()"},
  {57006, "57006 ()"},
  {57007, "57007 ()"},
  {57008, "57008 ()"},
  {57009, "57009 ()"},
  {57010, "57010 ()"},
  {57011, "57011 ()"},
  {65000, "65000 (UTF-7)"},
  {65001, "65001 (UTF-8)"},
};

// A code page counts as installed when the system's converters can encode with it.
bool IsConvertible(int codePage) { return !StringToBytes(u"A"_s, codePage).isEmpty(); }

// Keeps the rows whose converter turns the single letter A into at least one byte, makes sure of
// UTF-8, then sorts. The numbers are stored as decimal texts because the list holds strings, so
// readers convert them back with toInt.
std::unique_ptr<TAnsiStringList> ListInstalledCodePages()
{
  auto list = std::make_unique<TAnsiStringList>();
  for (const auto& [number, name] : CodePageNames)
    if (IsConvertible(number))
      list->Add(QByteArray::number(number));
  // UTF-8 is offered even if its probe gave nothing. Looking first avoids a second entry when the
  // table's own 65001 row has already passed.
  if (list->IndexOf(QByteArray::number(CP_UTF8)) < 0)
    list->Add(QByteArray::number(CP_UTF8));
  // Sorting comes last so that it covers the UTF-8 entry too, and the order does not depend on how
  // the table's rows are arranged.
  list->CustomSort([](TAnsiStringList& codePages, int index1, int index2) {
    // Compares as numbers, because text order would put "1250" before "437". The difference cannot
    // overflow an int: the values run from 37 to 65001.
    return codePages.Get(index1).toInt() - codePages.Get(index2).toInt();
  });
  return list;
}

} // namespace

// Works for code pages that are not installed too, as it reads the table and not the probed list.
// For example, 437 gives "437 (OEM - United States)", while 1200 has no row and gives just "1200".
QString CodePageDisplayName(int codePage)
{
  // Zero has no row, so without this case it would be shown as "0".
  if (codePage == 0)
    return u"Default"_s;
  // A scan from the front; it does not rely on the rows being sorted.
  for (const auto& [number, name] : CodePageNames)
    if (number == codePage)
      return QString::fromLatin1(name);
  return QString::number(codePage);
}

const TAnsiStringList& InstalledCodePages()
{
  // A function-local static: the language runs the initialiser once, even if several threads
  // arrive together, and the probing of the whole table is paid for on that first call alone.
  static const std::unique_ptr<TAnsiStringList> CodePages = ListInstalledCodePages();
  // The list stays owned here, so the reference remains valid between calls and callers must not
  // delete it.
  return *CodePages;
}

// Builds a fresh list on each call from the shared numbers, so the caller may change the result
// freely.
QList<TCodePageItem> CodePageItems(bool includeUnicode)
{
  QList<TCodePageItem> items;
  const TAnsiStringList& codePages = InstalledCodePages();
  for (int i = 0; i < codePages.GetCount(); ++i) {
    const int codePage = codePages.Get(i).toInt();
    items.append({CodePageDisplayName(codePage), codePage});
  }
  // Added after the sorted pages, so they stand at the end whatever their numbers. Their texts are
  // written here because CodePageDisplayName has no row for them and would return "65535" and
  // "65534".
  if (includeUnicode) {
    items.append({u"Unicode"_s, CodePageUnicode});
    items.append({u"Unicode big endian"_s, CodePageUnicodeBigEndian});
  }
  return items;
}

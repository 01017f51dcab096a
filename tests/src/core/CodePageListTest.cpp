/*
 * Checks how code page numbers turn into display text, which pages are listed and how that list
 * reaches a combo box. The tests lean on one another: the sorted installed pages set the number
 * and order of the plain items, item texts must match the display name function, and the combo box
 * must mirror the items. Asking for Unicode adds two entries behind the installed pages.
 */
#include "core/CodePageComboBox.h"
#include "core/CodePageList.h"

#include "core/AnsiStrings.h"
#include "core/KestrEncoding.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CodePageList, DisplayNames)
{
  EXPECT_EQ(CodePageDisplayName(0), u"Default"_s);
  EXPECT_EQ(CodePageDisplayName(37), u"37 (IBM EBCDIC - U.S./Canada)"_s);
  EXPECT_EQ(CodePageDisplayName(1252), u"1252 (ANSI - Latin I)"_s);
  EXPECT_EQ(CodePageDisplayName(20932), u"20932 (Japanese EUC (JIS X 0208-1990 & 2012-1990))"_s);
  EXPECT_EQ(CodePageDisplayName(20949), u"20949 ()"_s);
  EXPECT_EQ(CodePageDisplayName(65001), u"65001 (UTF-8)"_s);
  // A code page missing from the table shows as its number.
  EXPECT_EQ(CodePageDisplayName(1200), u"1200"_s);
  EXPECT_EQ(CodePageDisplayName(-3), u"-3"_s);
}

TEST(CodePageList, InstalledCodePagesAreSortedByValue)
{
  const TAnsiStringList& codePages = InstalledCodePages();
  // Equal addresses show that repeated calls hand out the same list object.
  EXPECT_EQ(&InstalledCodePages(), &codePages);
  ASSERT_GT(codePages.GetCount(), 1);
  // The entries are text but are compared as numbers; by text, "1252" would come before "437".
  // Strict less-than also rules out duplicates.
  for (int i = 1; i < codePages.GetCount(); ++i)
    EXPECT_LT(codePages.Get(i - 1).toInt(), codePages.Get(i).toInt());
  EXPECT_GE(codePages.IndexOf("65001"), 0);
  EXPECT_GE(codePages.IndexOf("1252"), 0);
  // Every listed code page really converts.
  for (int i = 0; i < codePages.GetCount(); ++i)
    EXPECT_FALSE(StringToBytes(u"A"_s, codePages.Get(i).toInt()).isEmpty()) << codePages.Get(i).constData();
}

TEST(CodePageList, ItemsWithAndWithoutUnicode)
{
  const QList<TCodePageItem> plain = CodePageItems(false);
  ASSERT_EQ(plain.size(), InstalledCodePages().GetCount());
  for (const TCodePageItem& item : plain)
    EXPECT_EQ(item.Text, CodePageDisplayName(item.CodePage));
  EXPECT_EQ(plain.back().Text, u"65001 (UTF-8)"_s);

  const QList<TCodePageItem> unicode = CodePageItems(true);
  // Stops here on a wrong size, because the lines below index from the end.
  ASSERT_EQ(unicode.size(), plain.size() + 2);
  EXPECT_EQ(unicode.at(unicode.size() - 2).Text, u"Unicode"_s);
  EXPECT_EQ(unicode.at(unicode.size() - 2).CodePage, 65535);
  EXPECT_EQ(unicode.back().Text, u"Unicode big endian"_s);
  EXPECT_EQ(unicode.back().CodePage, 65534);
}

TEST(CodePageList, FillsAComboBoxAfresh)
{
  QComboBox comboBox;
  comboBox.addItem(u"stale"_s);
  FillCodePageComboBox(comboBox, true);
  // The second fill, like the stale entry, would leave extra rows if the box were not emptied
  // first.
  FillCodePageComboBox(comboBox, true);
  const QList<TCodePageItem> items = CodePageItems(true);
  ASSERT_EQ(comboBox.count(), items.size());
  for (int i = 0; i < comboBox.count(); ++i) {
    EXPECT_EQ(comboBox.itemText(i), items.at(i).Text);
    EXPECT_EQ(comboBox.itemData(i).toInt(), items.at(i).CodePage);
  }
  FillCodePageComboBox(comboBox, false);
  EXPECT_EQ(comboBox.count(), items.size() - 2);
}

} // namespace

/*
 * Refills a combo box with code pages, each entry carrying its CodePage as item data.
 */
#include "startup/CodePageComboBox.h"

#include "startup/CodePageList.h"

#include <QComboBox>

void FillCodePageComboBox(QComboBox& comboBox, bool includeUnicode)
{
  comboBox.clear();
  for (const TCodePageItem& item : CodePageItems(includeUnicode))
    comboBox.addItem(item.Text, item.CodePage);
}

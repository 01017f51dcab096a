/*
 * Replaces a combo box's contents with the code page choices, keeping each number as item data.
 */
#include "core/CodePageComboBox.h"

#include "core/CodePageList.h"

#include <QComboBox>

void FillCodePageComboBox(QComboBox& comboBox, bool includeUnicode)
{
  comboBox.clear();
  for (const TCodePageItem& item : CodePageItems(includeUnicode))
    comboBox.addItem(item.Text, item.CodePage);
}

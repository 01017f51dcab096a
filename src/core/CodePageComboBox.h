// Fills a combo box with the encoding choices of the code page list.
#pragma once

class QComboBox;

// Each item's data is its code page number.
void FillCodePageComboBox(QComboBox& comboBox, bool includeUnicode);

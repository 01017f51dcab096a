// The records a table fill covers, as the user writes them: a number of records to generate, or
// record numbers and ranges of the current page ("1-5, 8, 11-13"), and the text of a grid
// selection in that form.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// Whether the text names records: in insert mode one count from 1 (at most maxRow when maxRow
// is above 0); otherwise numbers and ranges "A-B" with A < B, separated by commas, each from 1
// and at most maxRow when maxRow is above 0. Blanks around the text and the commas are allowed.
bool ValidateRecordsText(const QString& text, int32_t maxRow, bool isInsert);

// The sorted numbers as runs: "1-3,5,7,8" for 1, 2, 3, 5, 7, 8 and 3 (a run of two is two numbers).
QString RowsToRangeText(QList<int32_t> rows);

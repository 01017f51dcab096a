// Measuring text in a given font, in logical pixels. Main thread only, as every font use is.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

int TextWidthInFont(const QFont& font, const QString& text);
int TextHeightInFont(const QFont& font, const QString& text);

enum class TTextEllipsis { None = 0, Path = 1, End = 2, Word = 3 };

// The rectangle that the text needs when drawn from the given rectangle's top-left corner:
// carriage returns are dropped and line feeds break lines; with word break, lines wrap at the
// rectangle's width, widening it only for a word that does not fit. With an ellipsis the text is
// cut to the rectangle's width instead of widening it. Edit-control mode measures as a
// multi-line edit shows text, which for measuring is the same.
QRect MeasureTextRect(const QRect& rect, const QFont& font, const QString& text, bool editControlMode, bool wordBreak,
                      TTextEllipsis ellipsis);

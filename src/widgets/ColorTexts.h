// The colour texts of the colour picker: the clipboard forms it copies and pastes, and the
// recent colours it keeps in the settings store ("RRGGBBAA", upper-case hexadecimal).
//
// Opacity is a percentage 0 to 100; alpha = opacity × 255 div 100.
#pragma once

#include "core/ColorRoutines.h"

#include <QString>

#include <optional>

int OpacityToAlpha(int opacity);
// A stored alpha back to the opacity it was written from (rounded up).
int StoredAlphaToOpacity(int alpha);

// "RRGGBB", with the alpha "AA" appended when withOpacity.
QString ColorToCopyText(TColor color, bool withOpacity, int opacity);

struct TPastedColor {
  enum TKind {
    // Nothing usable: the paste changes nothing and says nothing.
    Ignored,
    Applied,
    // Readable, but a red, green or blue above 255: refused with a message.
    OutOfRange
  };
  TKind Kind = Ignored;
  TColor Color = 0;
  int Opacity = 100;
};

// Parses "r, g, b[, a]" (commas), "r g b [a]" (blanks) or "#RRGGBB[AA]"; the fourth piece is a
// percentage ("50%"), a fraction of at most 1 in the user's decimal convention, or an alpha
// 0 to 255. An opacity above 100 is taken as 100.
TPastedColor ParseColorText(const QString& text, QChar decimalPoint);
// The same forms as a colour swatch of a property pane reads them: an alpha rounds up to its
// opacity, so that what the swatch copies pastes back as the same opacity, and a colour out of
// range is ignored as an unreadable one is.
TPastedColor ParseSwatchColorText(const QString& text, QChar decimalPoint);
// The message for a text whose colour is out of range.
QString ColorOutOfRangeMessage(const QString& text);

// One stored recent colour; nothing for a value that is not eight hexadecimal digits.
struct TRecentColor {
  TColor Color = 0xFFFFFF;
  int Opacity = 100;
};
std::optional<TRecentColor> ReadRecentColorText(const QString& text);
QString RecentColorText(TColor color, int alpha);

// The tag language of the rich-text label (MDLabel.h): its tokens, its entities and its colour
// names. A caption is plain text with tags in angle brackets ("<b>", "<c:clRed>", "<a>", "<br>",
// "<t:80>", "<fs:12>", "<bc:$00FFFF>", "<dsp>" …) and entities ("&amp;", "&lt;" …). Broken tags
// become text or vanish; the language never fails.
#pragma once

#include "core/ColorRoutines.h"

#include <QString>

#include <optional>

enum TMDTokenKind {
  mdtNone = 0,
  mdtText = 1,
  mdtBoldOn = 2,
  mdtBoldOff = 3,
  mdtItalicOn = 4,
  mdtItalicOff = 5,
  mdtUnderlineOn = 6,
  mdtUnderlineOff = 7,
  mdtStrikeOn = 8,
  mdtStrikeOff = 9,
  mdtColor = 10,
  mdtColorEnd = 11,
  mdtLinkStart = 12,
  mdtLinkEnd = 13,
  mdtSpace = 14,
  mdtBreak = 15,
  mdtTab = 16,
  mdtTabBreak = 17,
  mdtDigitSpace = 18,
  mdtSize = 19,
  mdtSizeEnd = 20,
  mdtBackColor = 21,
  mdtBackColorEnd = 22
};

struct TMDToken {
  int Kind = mdtNone;
  QString Text;
  int Value = 0;
};

// Reads the token that starts at position (0-based) and moves position past it; false at the
// end of the text.
bool NextMDToken(const QString& text, int& position, TMDToken& token);
// Entities replaced by their characters in one pass; unknown names show lower-cased.
QString DecodeMDEntities(const QString& text);
// A colour name of the language ("clRed", case-insensitive) as a TColor.
std::optional<TColor> MDColorByName(const QString& name);

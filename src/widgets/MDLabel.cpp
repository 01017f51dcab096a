/*
 * Turns a tagged caption into words, places the words on lines and paints them. ParseText builds
 * FWords and one FLinkRCs entry per link word, then BuildLines fills FLines with indexes into
 * FWords, so a new parse always needs a new layout before painting. Painting stores the final word
 * rectangles in FLinkRCs, and the mouse and tool tip handlers test against those, so links answer
 * where they were last drawn. Hovering feeds back into the layout, because a hovered link may use
 * a font of another width. Three flags keep parsing, layout and the label's own resizing from
 * re-entering each other.
 */
#include "widgets/MDLabel.h"

#include "widgets/MDLabelText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <utility>

namespace {

// Rectangles as the layout counts them: the right and bottom edges are exclusive.
int RightOf(const QRect& rect) { return rect.x() + rect.width(); }
int BottomOf(const QRect& rect) { return rect.y() + rect.height(); }

// Kinds that WrapWord drops from the end of a line. A break needs no mention, as it is never put
// in a line's word list.
bool IsMDWhiteWord(TMDLabel::TWordKind kind)
{
  return kind == TMDLabel::wkSpace || kind == TMDLabel::wkDigitSpace || kind == TMDLabel::wkTab;
}

} // namespace

// The palette colours are read once here; later changes come through SetFontColor and SetColor.
TMDLabel::TMDLabel(QWidget* parent) : QWidget(parent)
{
  resize(100, 13);
  // Without tracking, move events would arrive only while a button is held, and links could not
  // react to hovering.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent, or the OnPaintBackground handler in its
  // place, must cover the whole face.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FFontColor = QColorToColorRef(palette().color(QPalette::WindowText));
  FColor = QColorToColorRef(palette().color(QPalette::Window));
  FLinkFontNormal = font();
  FLinkFontHover = font();
  FLinkFontHover.setUnderline(true);
  // Set last: ParseText and BuildLines return at once until then, so no layout runs on half-set
  // fonts and colours.
  FInitialized = true;
}

void TMDLabel::SetCaption(const QString& caption)
{
  FCaption = caption;
  ParseText();
  update();
}

// Enough for settings that change only geometry, since the parsed words stay valid. WordWrap is a
// plain field, so a change to it takes effect at the next layout, not at once.
void TMDLabel::Relayout()
{
  BuildLines();
  update();
}

void TMDLabel::SetAutoSizeWidth(bool value)
{
  if (std::exchange(FAutoSizeWidth, value) != value)
    Relayout();
}

void TMDLabel::SetAutoSizeHeight(bool value)
{
  if (std::exchange(FAutoSizeHeight, value) != value)
    Relayout();
}

void TMDLabel::SetTextAlignment(Qt::Alignment value)
{
  if (std::exchange(FTextAlignment, value) != value)
    Relayout();
}

void TMDLabel::SetCompressSpaces(bool value)
{
  if (std::exchange(FCompressSpaces, value) != value)
    Relayout();
}

void TMDLabel::SetTabWidth(int value)
{
  if (std::exchange(FTabWidth, value) != value)
    Relayout();
}

void TMDLabel::SetMaxWidth(int value)
{
  // Zero means no limit, and negative values are folded into it before the comparison, so setting
  // -5 over 0 causes no new layout. The limit matters only while the width sizes itself.
  value = std::max(0, value);
  if (std::exchange(FMaxWidth, value) != value)
    Relayout();
}

void TMDLabel::SetFontColor(TColor color)
{
  FFontColor = color;
  // Each word holds the colour it was parsed with, so a repaint alone would keep showing the old
  // one.
  ParseText();
  update();
}

void TMDLabel::SetColor(TColor color)
{
  FColor = color;
  update();
}

void TMDLabel::SetLinkFontNormal(const QFont& font, TColor color)
{
  FLinkFontNormal = font;
  FLinkColorNormal = color;
  // Parsing again also rebuilds FLinkRCs, which clears the hover state until the next mouse move.
  ParseText();
  update();
}

void TMDLabel::SetLinkFontHover(const QFont& font, TColor color)
{
  FLinkFontHover = font;
  FLinkColorHover = color;
  ParseText();
  update();
}

void TMDLabel::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The base size and style flags are copied into the words during parsing, so a new font needs
    // a new parse and not just a new layout.
    ParseText();
    update();
  }
}

// ---- Parsing

void TMDLabel::ParseWords()
{
  FWords.clear();
  if (FCaption.isEmpty())
    return;
  // pointSize() is -1 for a font sized in pixels; 9 stands in then.
  const int baseSize = font().pointSize() > 0 ? font().pointSize() : 9;
  // Colours and sizes nest, so they are stacks whose bottom entry is the label's own value. Bold,
  // italic, underline and strike-out are plain flags: the first closing tag ends them, however
  // many were opened.
  QList<TColor> colors{FFontColor};
  QList<TColor> backColors{clNoColor};
  QList<int> sizes{baseSize};
  TWordInfo format;
  format.Bold = font().bold();
  format.Italic = font().italic();
  format.Underline = font().underline();
  format.StrikeOut = font().strikeOut();
  int linkCounter = 0;
  bool inLink = false;
  // The bottom entry is never removed, so a surplus closing tag does nothing and last() always has
  // a value to return.
  auto pop = [](auto& stack) {
    if (stack.size() > 1)
      stack.removeLast();
  };

  int position = 0;
  TMDToken token;
  while (NextMDToken(FCaption, position, token)) {
    switch (token.Kind) {
    case mdtBoldOn:
    case mdtBoldOff:
      format.Bold = token.Kind == mdtBoldOn;
      continue;
    case mdtItalicOn:
    case mdtItalicOff:
      format.Italic = token.Kind == mdtItalicOn;
      continue;
    case mdtUnderlineOn:
    case mdtUnderlineOff:
      format.Underline = token.Kind == mdtUnderlineOn;
      continue;
    case mdtStrikeOn:
    case mdtStrikeOff:
      format.StrikeOut = token.Kind == mdtStrikeOn;
      continue;
    case mdtColor:
      colors.append(TColor(token.Value));
      continue;
    case mdtSize:
      sizes.append(token.Value);
      continue;
    case mdtBackColor:
      backColors.append(TColor(token.Value));
      continue;
    case mdtColorEnd:
      pop(colors);
      continue;
    case mdtSizeEnd:
      pop(sizes);
      continue;
    case mdtBackColorEnd:
      pop(backColors);
      continue;
    case mdtLinkStart:
      // Link numbers start at 1, which leaves 0 to mean that a word is not in a link.
      ++linkCounter;
      inLink = true;
      continue;
    case mdtLinkEnd:
      inLink = false;
      continue;
    default:
      break;
    }
    TWordInfo word;
    if (token.Kind == mdtBreak || token.Kind == mdtTab || token.Kind == mdtTabBreak) {
      // Breaks and tabs carry no text, style or colour.
      word.Kind = token.Kind == mdtBreak ? wkBreak : wkTab;
      word.TabPos = token.Value;
      word.TabBreak = token.Kind == mdtTabBreak;
    } else {
      word = format;
      word.Kind = token.Kind == mdtSpace ? wkSpace : token.Kind == mdtDigitSpace ? wkDigitSpace : wkWord;
      word.Text = token.Kind == mdtDigitSpace ? QStringLiteral(" ") : token.Text;
      // Spaces inside a link carry its number too, so they get a rectangle of their own and the
      // link has no dead gaps between its words.
      word.LinkID = inLink ? linkCounter : 0;
      word.FontColor = colors.last();
      word.BackColor = backColors.last();
      word.Size = sizes.last();
    }
    // Truncation overwrites Text; this copy lets the next layout start from the full word.
    word.OriginalText = word.Text;
    FWords.append(word);
  }
}

// Hover states and link rectangles start afresh here. The rectangles stay null until the next
// paint fills them.
void TMDLabel::ParseText()
{
  if (!FInitialized || FParsingText)
    return;
  FParsingText = true;
  FLinkRCs.clear();
  ParseWords();
  for (const TWordInfo& word : std::as_const(FWords))
    if (word.LinkID > 0)
      FLinkRCs.append({QRect(), false, word.LinkID});
  FParsingText = false;
  BuildLines();
}

// ---- Layout

QFont TMDLabel::WordFont(const TWordInfo& word) const
{
  // A link word takes its family and size from the link font, so size tags have no effect inside
  // links.
  QFont wordFont = word.LinkID > 0 ? (IsLinkHovered(word.LinkID) ? FLinkFontHover : FLinkFontNormal) : font();
  if (word.LinkID == 0 && word.Size > 0)
    wordFont.setPointSize(word.Size);
  wordFont.setBold(word.Bold);
  wordFont.setItalic(word.Italic);
  wordFont.setUnderline(word.Underline);
  wordFont.setStrikeOut(word.StrikeOut);
  return wordFont;
}

TColor TMDLabel::WordColor(const TWordInfo& word) const
{
  if (word.LinkID > 0)
    return IsLinkHovered(word.LinkID) ? FLinkColorHover : FLinkColorNormal;
  return word.FontColor;
}

QSize TMDLabel::MeasureText(const QFont& font, const QString& text) const
{
  const QFontMetrics metrics(font);
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

// A link of several words has one entry per word, all with the same number. The mouse over one of
// them makes the whole link hovered.
bool TMDLabel::IsLinkHovered(int linkID) const
{
  return std::any_of(FLinkRCs.cbegin(), FLinkRCs.cend(),
                     [&](const TLinkRect& link) { return link.LinkID == linkID && link.MouseOver; });
}

// Returns the text to measure, or an empty string for a word that takes no place. With compression
// a space word counts as one space, and as nothing at the start of a line. Otherwise tabs widen to
// FTabWidth spaces: a space and a tab give 9 with the default of 8.
QString TMDLabel::LayoutText(const TWordInfo& word, bool lineEmpty) const
{
  if (word.Kind != wkSpace && word.Kind != wkDigitSpace)
    return word.Text;
  if (FCompressSpaces)
    return lineEmpty ? QString() : QStringLiteral(" ");
  QString text;
  for (QChar c : word.Text)
    if (c == QLatin1Char(' '))
      text += c;
    else if (c == QLatin1Char('\t'))
      text += QString(FTabWidth, QLatin1Char(' '));
  return text;
}

void TMDLabel::BuildLines()
{
  if (!FInitialized || FBuildingLines)
    return;
  // FinishLines may resize the label, and the resizeEvent that follows must not start a second
  // layout inside this one.
  FBuildingLines = true;
  FLines = {TLineInfo()};
  // Words cut by the previous layout get their full text back first, so a label that has grown
  // shows them whole again.
  for (TWordInfo& word : FWords)
    if (std::exchange(word.Truncated, false))
      word.Text = word.OriginalText;
  int x = 0;
  int indent = 0;
  bool stopped = false;
  for (int i = 0; i < FWords.size() && !stopped; ++i)
    LayoutWord(i, x, indent, stopped);
  FinishLines(x);
  // Taken after FinishLines, which may have changed the width, so that a late resizeEvent for that
  // same width is recognised as already handled.
  FLayoutWidth = width();
  FBuildingLines = false;
}

// Places one word at x on the last line and moves x to its right edge. Tops are left at 0 until
// FinishLines knows the line heights. Setting stopped ends the whole layout, including lines after
// later breaks.
void TMDLabel::LayoutWord(int index, int& x, int& indent, bool& stopped)
{
  TWordInfo& word = FWords[index];
  TLineInfo& line = FLines.last();
  if (word.Kind == wkBreak) {
    line.LineWidth = x;
    FLines.append(TLineInfo());
    x = 0;
    indent = 0;
    return;
  }
  if (word.Kind == wkTab) {
    // Default stops lie every 50 pixels, and a stop already reached leads to the next: x = 120
    // gives 150, and x = 150 gives 200.
    const int stop = word.TabPos != 0 ? word.TabPos : (x / 50 + 1) * 50;
    if (word.TabPos != 0 && word.TabBreak)
      indent = stop;
    // A stop behind x, or beyond a fixed width, leaves x where it is. The indent set above holds
    // even then.
    if (x < stop && (stop <= width() || FAutoSizeWidth)) {
      word.Rect = QRect(x, 0, stop - x, 0);
      line.Words.append(index);
      x = stop;
    }
    return;
  }
  const QString text = LayoutText(word, line.Words.isEmpty());
  if (text.isEmpty())
    return;
  const QFont wordFont = WordFont(word);
  // A digit space is as wide as a "0", so it can stand in for a missing digit in a column of
  // numbers.
  const QSize size = MeasureText(wordFont, word.Kind == wkDigitSpace ? QStringLiteral("0") : text);
  word.Rect = QRect(x, 0, size.width(), size.height());
  const int right = RightOf(word.Rect);
  // A self-sizing label overflows only past FMaxWidth, as it can still grow. With a width of 100
  // and a maximum of 200, a right edge at 150 fits and one at 210 does not; with no maximum
  // nothing overflows.
  const bool overflow = right > width() && (!FAutoSizeWidth || (FMaxWidth != 0 && right > FMaxWidth));
  if (!overflow) {
    line.Words.append(index);
    x = right;
    return;
  }
  if (WordWrap) {
    WrapWord(index, text, x, indent);
    return;
  }
  // Cut with an ellipsis; nothing after this word is shown.
  QString base = text;
  QString shown = text;
  // Drops one character at a time until the text with its dots is narrower than the room left. At
  // a width of 100 and x = 60 that means under 40 pixels. When no characters remain, the bare dots
  // are kept whatever their width.
  while (MeasureText(wordFont, shown).width() >= width() - x && !base.isEmpty()) {
    base.chop(1);
    shown = base + QStringLiteral("...");
  }
  word.Text = shown;
  word.Truncated = true;
  word.Rect.setWidth(MeasureText(wordFont, shown).width());
  line.Words.append(index);
  x = width();
  stopped = true;
}

// Handles a word that does not fit: white space at the end of the line is removed, and the word
// opens a new line at the indent. A blank word is dropped instead of starting a line.
void TMDLabel::WrapWord(int index, const QString& text, int& x, int indent)
{
  TWordInfo& word = FWords[index];
  TLineInfo* line = &FLines.last();
  while (!line->Words.isEmpty() && IsMDWhiteWord(FWords[line->Words.last()].Kind))
    line->Words.removeLast();
  const bool blank = text.trimmed().isEmpty();
  if (!line->Words.isEmpty()) {
    line->LineWidth = RightOf(FWords[line->Words.last()].Rect);
    if (!blank) {
      FLines.append(TLineInfo());
      // The append may move the list's storage, so the pointer has to be fetched again.
      line = &FLines.last();
    }
  } else {
    // With nothing before it, the word stays on this line: a new line would give it no more room
    // and would leave an empty one above.
    line->LineWidth = 0;
  }
  if (blank)
    return;
  word.Rect.moveTo(indent, 0);
  line->Words.append(index);
  x = RightOf(word.Rect);
  if (!(FAutoSizeWidth && FMaxWidth != 0 && x > FMaxWidth))
    return;
  // Cut to the widest the label may grow; no ellipsis.
  const QFont wordFont = WordFont(word);
  QString cut = word.Text;
  // The indent counts towards the limit: with FMaxWidth 200 and an indent of 50, the text is cut
  // to at most 150 pixels.
  while (!cut.isEmpty() && word.Rect.x() + MeasureText(wordFont, cut).width() > FMaxWidth)
    cut.chop(1);
  word.Text = cut;
  word.Truncated = true;
  const QSize size = MeasureText(wordFont, cut);
  word.Rect = QRect(word.Rect.x(), 0, size.width(), size.height());
  x = RightOf(word.Rect);
}

// Runs in a fixed order: line heights and tops first, then the label's own size, then alignment,
// which needs the final width. x is the end of the last line, whose width no break or wrap has
// recorded.
void TMDLabel::FinishLines(int x)
{
  FLines.last().LineWidth = x;
  // An empty line is as high as a space in the label's font, so consecutive breaks still leave
  // visible blank lines, and an empty caption has the height of one line.
  const int minHeight = MeasureText(font(), QStringLiteral(" ")).height();
  int top = 0;
  int widest = 0;
  for (TLineInfo& line : FLines) {
    widest = std::max(widest, line.LineWidth);
    line.LineHeight = minHeight;
    for (int index : std::as_const(line.Words))
      line.LineHeight = std::max(line.LineHeight, FWords[index].Rect.height());
    // Words sit on the bottom of their line.
    for (int index : std::as_const(line.Words)) {
      QRect& rect = FWords[index].Rect;
      // With words 20 and 13 pixels high on the first line, the lower one starts at 7.
      rect.moveTop(top + line.LineHeight - rect.height());
    }
    top += line.LineHeight;
  }
  if (FAutoSizeWidth && widest != width()) {
    resize(FMaxWidth != 0 && FMaxWidth < widest ? FMaxWidth : widest, height());
    // Raised while FBuildingLines is still set, so a handler that asks for a new layout here gets
    // none.
    emit WidthChanged(this);
  }
  FTextHeight = top;
  if (FAutoSizeHeight && top != height()) {
    resize(width(), top);
    emit HeightChanged(this);
  }
  if (FTextAlignment & (Qt::AlignRight | Qt::AlignHCenter))
    for (const TLineInfo& line : std::as_const(FLines)) {
      const int free = width() - line.LineWidth;
      // A 60-pixel line in a 100-pixel label moves by 40 for right alignment and by 20 for
      // centring. Right wins if both flags are set.
      const int shift = (FTextAlignment & Qt::AlignRight) ? free : free / 2;
      for (int index : line.Words)
        FWords[index].Rect.translate(shift, 0);
    }
}

void TMDLabel::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  if (FBuildingLines) {
    // The width changed during a layout; the next paint lays the text out once more before
    // drawing.
    FRebuildLines = true;
    return;
  }
  // The layout depends on the width alone, so a change of height needs no new one.
  if (width() != FLayoutWidth) {
    BuildLines();
    update();
    emit WidthChanged(this);
  }
}

// ---- Painting

void TMDLabel::paintEvent(QPaintEvent*)
{
  if (FParsingText || FBuildingLines)
    return;
  // The flag is cleared before the call, because the layout may resize the label and set it again.
  if (std::exchange(FRebuildLines, false))
    BuildLines();
  QPainter painter(this);
  if (OnPaintBackground)
    OnPaintBackground(this, painter, width(), height());
  else
    painter.fillRect(rect(), ColorRefToQColor(FColor));
  int linkIndex = 0;
  for (const TLineInfo& line : std::as_const(FLines))
    for (int index : line.Words) {
      const TWordInfo& word = FWords[index];
      if (word.Text.isEmpty())
        continue;
      if (word.BackColor != clNoColor)
        painter.fillRect(word.Rect, ColorRefToQColor(word.BackColor));
      // FLinkRCs was filled in word order and lines list their words in that order too, so a
      // running index pairs them. The number is written along with the rectangle to keep the two
      // in step.
      if (word.LinkID > 0 && linkIndex < FLinkRCs.size()) {
        FLinkRCs[linkIndex].Rect = word.Rect;
        FLinkRCs[linkIndex].LinkID = word.LinkID;
        ++linkIndex;
      }
      painter.setFont(WordFont(word));
      painter.setPen(ColorRefToQColor(WordColor(word)));
      painter.save();
      // Keeps each word's drawing inside its measured rectangle; the restore below lifts the clip
      // for the next word's background.
      painter.setClipRect(word.Rect);
      painter.drawText(word.Rect, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop, word.Text);
      painter.restore();
    }
}

// ---- Links under the mouse

QString TMDLabel::GetLinkText(int linkID) const
{
  QString text;
  for (const TWordInfo& word : FWords)
    if (word.LinkID == linkID)
      text += word.Text;
  return text;
}

void TMDLabel::SetMouseOver(int index, bool over)
{
  if (FLinkRCs[index].MouseOver == over)
    return;
  FLinkRCs[index].MouseOver = over;
  // WordFont depends on the hover state, so word widths, and with them the line breaks, may
  // change.
  BuildLines();
  update();
  if (!over)
    QToolTip::hideText();
}

void TMDLabel::mouseMoveEvent(QMouseEvent* event)
{
  const QPoint pos = event->position().toPoint();
  // While a button is held, Qt keeps sending moves from outside the widget; these count as
  // leaving, so no link stays hovered.
  if (!rect().contains(pos)) {
    leaveEvent(event);
    QWidget::mouseMoveEvent(event);
    return;
  }
  bool anyHovered = false;
  for (int i = 0; i < FLinkRCs.size(); ++i) {
    const QRect& r = FLinkRCs[i].Rect;
    // The top and bottom edges are excluded, so a link not yet painted, whose rectangle is null,
    // can never be hovered. A rectangle at y = 0 with height 13 answers to rows 1 to 12.
    const bool over = r.x() <= pos.x() && pos.x() <= RightOf(r) && r.y() < pos.y() && pos.y() < BottomOf(r);
    SetMouseOver(i, over);
    anyHovered = anyHovered || over;
  }
  const Qt::CursorShape shape = anyHovered ? Qt::PointingHandCursor : Qt::ArrowCursor;
  if (cursor().shape() != shape)
    setCursor(shape);
  QWidget::mouseMoveEvent(event);
}

void TMDLabel::leaveEvent(QEvent* event)
{
  for (int i = 0; i < FLinkRCs.size(); ++i)
    SetMouseOver(i, false);
  setCursor(Qt::ArrowCursor);
  QWidget::leaveEvent(event);
}

void TMDLabel::mousePressEvent(QMouseEvent* event)
{
  FMouseDownIndex = -1;
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton && pos.y() >= 0 && pos.y() <= height())
    for (int i = 0; i < FLinkRCs.size(); ++i) {
      const QRect& r = FLinkRCs[i].Rect;
      // There is no break, so where neighbouring words share an edge the later one is taken.
      if (r.x() <= pos.x() && pos.x() <= RightOf(r) && r.y() <= pos.y() && pos.y() <= BottomOf(r))
        FMouseDownIndex = i;
    }
  QWidget::mousePressEvent(event);
}

// A click needs the press and the release on the same word; releasing on another word of the same
// link does not count. The signal passes the link's number, counted from 1, and the joined text of
// its words.
void TMDLabel::mouseReleaseEvent(QMouseEvent* event)
{
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton && pos.y() >= 0 && pos.y() <= height())
    for (int i = 0; i < FLinkRCs.size(); ++i) {
      const QRect& r = FLinkRCs[i].Rect;
      if (r.x() <= pos.x() && pos.x() <= RightOf(r) && r.y() <= pos.y() && pos.y() <= BottomOf(r) &&
          i == FMouseDownIndex) {
        emit LinkClicked(this, FLinkRCs[i].LinkID, GetLinkText(FLinkRCs[i].LinkID));
        // A handler may set a new caption and so replace FLinkRCs, which is why the loop must not
        // go on. The label itself must outlive the signal, as its members are used afterwards.
        break;
      }
    }
  FMouseDownIndex = -1;
  QWidget::mouseReleaseEvent(event);
}

// Asks OnGetHint for the text of the first link under the mouse, passing the link's number. No
// link, no handler or an empty answer hides the tip. The event is consumed either way, so the
// widget's ordinary toolTip() is not shown.
bool TMDLabel::event(QEvent* event)
{
  if (event->type() != QEvent::ToolTip)
    return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  QString hint;
  for (const TLinkRect& link : std::as_const(FLinkRCs)) {
    const QRect& r = link.Rect;
    const QPoint pos = help->pos();
    if (r.x() <= pos.x() && pos.x() <= RightOf(r) && r.y() < pos.y() && pos.y() < BottomOf(r)) {
      if (OnGetHint)
        OnGetHint(this, link.LinkID, hint);
      break;
    }
  }
  if (hint.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), hint, this);
  return true;
}

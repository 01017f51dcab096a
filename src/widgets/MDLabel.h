// A label that shows a short text written in a small tag language (MDLabelText.h): bold, italic,
// underline, strike-out, font and background colours, font sizes, line breaks, tab stops, digit
// spaces and links. It lays the text out word by word, wraps or truncates it, sizes itself to it,
// and reports clicks on links and asks for their tool tips.
//
// Texts are drawn as they stand: an "&" is never an accelerator. Main thread only.
#pragma once

#include "core/ColorRoutines.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;

class TMDLabel : public QWidget {
  Q_OBJECT
public:
  // No colour: a word without a background of its own.
  static constexpr TColor clNoColor = 0x1FFFFFFF;

  enum TWordKind { wkWord, wkSpace, wkDigitSpace, wkBreak, wkTab };

  struct TWordInfo {
    TWordKind Kind = wkWord;
    QString Text;
    QString OriginalText;
    bool Truncated = false;
    QRect Rect;
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    int LinkID = 0;
    TColor FontColor = 0;
    TColor BackColor = clNoColor;
    int Size = 9;
    // Tab stops: 0 is the next default stop; TabBreak makes the stop the indent of wrapped lines.
    int TabPos = 0;
    bool TabBreak = false;
  };

  struct TLineInfo {
    QList<int> Words;
    int LineWidth = 0;
    int LineHeight = 0;
  };

  struct TLinkRect {
    QRect Rect;
    bool MouseOver = false;
    int LinkID = 0;
  };

  explicit TMDLabel(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption);

  bool AutoSizeWidth() const { return FAutoSizeWidth; }
  void SetAutoSizeWidth(bool value);
  bool AutoSizeHeight() const { return FAutoSizeHeight; }
  void SetAutoSizeHeight(bool value);
  Qt::Alignment TextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(Qt::Alignment value);
  bool CompressSpaces() const { return FCompressSpaces; }
  void SetCompressSpaces(bool value);
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int value);
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int value);
  bool WordWrap = true;
  int TextHeight() const { return FTextHeight; }

  // The colours of the text and the background (the label paints its whole face).
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor color);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);

  QFont LinkFontNormal() const { return FLinkFontNormal; }
  void SetLinkFontNormal(const QFont& font, TColor color);
  QFont LinkFontHover() const { return FLinkFontHover; }
  void SetLinkFontHover(const QFont& font, TColor color);

  std::function<void(TMDLabel* sender, QPainter& painter, int width, int height)> OnPaintBackground;
  std::function<void(TMDLabel* sender, int linkIndex, QString& hintText)> OnGetHint;

  const QList<TWordInfo>& Words() const { return FWords; }
  const QList<TLineInfo>& Lines() const { return FLines; }
  const QList<TLinkRect>& LinkRects() const { return FLinkRCs; }
  // The texts of every word of the link, in order.
  QString GetLinkText(int linkID) const;

  void ParseText();
  void BuildLines();

signals:
  void LinkClicked(TMDLabel* sender, int linkIndex, const QString& linkText);
  void HeightChanged(TMDLabel* sender);
  void WidthChanged(TMDLabel* sender);

protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void ParseWords();
  bool IsLinkHovered(int linkID) const;
  QFont WordFont(const TWordInfo& word) const;
  TColor WordColor(const TWordInfo& word) const;
  QSize MeasureText(const QFont& font, const QString& text) const;
  QString LayoutText(const TWordInfo& word, bool lineEmpty) const;
  void Relayout();
  void SetMouseOver(int index, bool over);
  void LayoutWord(int index, int& x, int& indent, bool& stopped);
  void WrapWord(int index, const QString& text, int& x, int indent);
  void FinishLines(int x);

  QString FCaption;
  QFont FLinkFontNormal;
  TColor FLinkColorNormal = 0xFF0000;
  QFont FLinkFontHover;
  TColor FLinkColorHover = 0x0000FF;
  bool FAutoSizeWidth = true;
  bool FAutoSizeHeight = true;
  Qt::Alignment FTextAlignment = Qt::AlignLeft;
  bool FCompressSpaces = false;
  int FTabWidth = 8;
  bool FInitialized = false;
  int FTextHeight = 0;
  int FMaxWidth = 0;
  bool FParsingText = false;
  bool FBuildingLines = false;
  bool FRebuildLines = false;
  int FLayoutWidth = -1;
  TColor FFontColor = 0;
  TColor FColor = 0xFFFFFF;
  QList<TLineInfo> FLines;
  QList<TWordInfo> FWords;
  QList<TLinkRect> FLinkRCs;
  int FMouseDownIndex = -1;
};

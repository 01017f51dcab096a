// A search text marked inside the texts of a tree: every match (or the first only) gets a
// background in the match colour, the current find result the selected-match colour; the text
// is drawn over them. Matching ignores the case of the letters a to z only, unless asked to
// keep it. Main thread only (painting).
#pragma once

#include "theme/ElidedTextTips.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

struct TTextHighlight {
  QString Text;
  bool CaseSensitive = false;
  bool FirstOnly = false;

  bool IsOn() const { return !Text.isEmpty(); }
};

// The 0-based positions of the matches in the text, left to right, none overlapping.
QList<int> HighlightMatches(const QString& text, const TTextHighlight& highlight);

// Draws the text in the rectangle with the alignment flags, cut with an ellipsis at the right
// when elide is set and it does not fit; the matches lying in the part shown are filled first
// (the one starting at selectedPos, 0-based, in the selected-match colour; -1 marks none).
void DrawTextWithHighlight(QPainter* painter, const QRect& rect, int flags, const QString& text,
                           const TTextHighlight& highlight, int selectedPos, bool dark, bool elide);

// Draws the items of a view as Qt's standard delegate does, with the highlight that Highlight
// answers on every text; a text cut short shows whole in its tooltip.
class TTextHighlightDelegate : public TElidedTextTipDelegate {
  Q_OBJECT
public:
  explicit TTextHighlightDelegate(std::function<TTextHighlight()> highlight, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  std::function<TTextHighlight()> FHighlight;
};

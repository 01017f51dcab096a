/*
 * A table view whose header draws its own cells in the dark theme and whose editors keep typed
 * text. The header's mouse events record the pressed column, and paintSection combines it with the
 * column under the mouse to choose each cell's colour. In the light theme painting goes to
 * QHeaderView, while the pressed column is still recorded.
 */
#include "theme/ThemedListView.h"

#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Leaves an editor's text alone once the user changed it: the views hand the model's data to an
// open editor each time the row is told changed.
class TTypedTextDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    // A fresh line edit is unmodified, and setting its text from code leaves it so; the first fill
    // therefore goes through. Editors of other kinds are always refilled.
    if (const auto* line = qobject_cast<QLineEdit*>(editor); line && line->isModified())
      return;
    QStyledItemDelegate::setEditorData(editor, index);
  }
};

} // namespace

TListViewHeader::TListViewHeader(TListView* view) : QHeaderView(Qt::Horizontal, view), FView(view)
{
  // A plain QHeaderView does not react to clicks on its sections until this is set.
  setSectionsClickable(true);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
}

int TListViewHeader::HotColumn() const
{
  if (!underMouse())
    return -1;
  return logicalIndexAt(mapFromGlobal(QCursor::pos()));
}

void TListViewHeader::paintEvent(QPaintEvent* event)
{
  if (DrawsDark(FView)) {
    QPainter painter(viewport());
    // Covers the strip beyond the last section too. The painter ends with this block, before the
    // base opens its own on the same viewport.
    painter.fillRect(viewport()->rect(), ThemeQColor(TThemeColor::Window, themeDark));
  }
  QHeaderView::paintEvent(event);
}

void TListViewHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
  if (!DrawsDark(FView)) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  const int hot = HotColumn();
  // The pressed colour needs the mouse still on the pressed column: with column 2 pressed and the
  // mouse moved to 3, 3 is drawn hot and 2 plain.
  const TThemeColor cell = logicalIndex != hot              ? TThemeColor::Window
                           : logicalIndex == FClickedColumn ? TThemeColor::ListRowPressed
                                                            : TThemeColor::ListRowHot;
  painter->save();
  painter->fillRect(rect, ThemeQColor(cell, themeDark));
  const QColor text = ThemeQColor(TThemeColor::Text, themeDark);
  painter->setPen(text);
  const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
  const QRect captionArea = rect.adjusted(6, 0, -6, 0);
  painter->drawText(captionArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    fontMetrics().elidedText(caption, Qt::ElideRight, captionArea.width()));
  if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
    const int s = ScaleValue(this, 4);
    const int cx = rect.left() + rect.width() / 2;
    const int top = rect.top();
    // With s at 4, cx at 50 and top at 0, ascending runs from the tip (50, 0) to (46, 4) and (54,
    // 4); descending has its tip at (50, 4).
    if (sortIndicatorOrder() == Qt::AscendingOrder) {
      painter->drawLine(cx, top, cx - s, top + s);
      painter->drawLine(cx, top, cx + s, top + s);
    } else {
      painter->drawLine(cx, top + s, cx - s, top);
      painter->drawLine(cx, top + s, cx + s, top);
    }
  }
  painter->setPen(ThemeQColor(TThemeColor::Line, themeDark));
  painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
  painter->restore();
}

void TListViewHeader::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton)
    FClickedColumn = logicalIndexAt(event->position().toPoint());
  QHeaderView::mousePressEvent(event);
}

void TListViewHeader::mouseReleaseEvent(QMouseEvent* event)
{
  if (event->button() == Qt::LeftButton) {
    // Cleared before the base emits its click signal, so a slot on it reads ClickedColumn() as -1.
    FClickedColumn = -1;
    viewport()->update();
  }
  QHeaderView::mouseReleaseEvent(event);
}

TListView::TListView(QWidget* parent) : QTableView(parent)
{
  setHorizontalHeader(new TListViewHeader(this));
  verticalHeader()->hide();
  setShowGrid(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // The view does not own its delegate; the parent passed here deletes it.
  setItemDelegate(new TTypedTextDelegate(this));
}

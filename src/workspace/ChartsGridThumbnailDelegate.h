// The icon grid of the object list draws each object as a picture (its snapshot, else its kind's
// placeholder) with a border, and its caption with its small image under it. The pictures are
// asked for at every paint, so a new snapshot shows at the next repaint.
//
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QStyledItemDelegate>

#include <functional>

class TChartsGridThumbnailDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  // formService: the workspace window's form service when the grid paints.
  TChartsGridThumbnailDelegate(QObject* parent, std::function<TDeverirHandle()> formService);

  // The picture of the row of a charts object list model, at most size logical pixels drawn at
  // that many device pixels per logical pixel; null for any other index.
  QImage Thumbnail(const QModelIndex& index, QSize size, qreal ratio = 1) const;
  // The picture's box inside an item's rectangle, above the caption line.
  static QRect PictureRect(const QRect& itemRect, int captionHeight);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  std::function<TDeverirHandle()> FFormService;
};

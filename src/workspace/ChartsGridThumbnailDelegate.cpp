/*
 * Paints a grid cell in layers: the style's background, the picture centred in the box from
 * PictureRect, then the small icon and caption. paint derives the box from the font height and
 * passes its size to Thumbnail, which finds the row's object in the list model and requests its
 * image.
 */
#include "workspace/ChartsGridThumbnailDelegate.h"

#include "widgets/ChartsObjectImages.h"
#include "model/CMChartsObject.h"
#include "workspace/ChartsObjectList.h"

#include <QApplication>
#include <QListView>
#include <QPainter>

namespace {

constexpr int ThumbnailMargin = 4;

} // namespace

TChartsGridThumbnailDelegate::TChartsGridThumbnailDelegate(QObject* parent, std::function<TDeverirHandle()> formService)
    : QStyledItemDelegate(parent), FFormService(std::move(formService))
{}

QRect TChartsGridThumbnailDelegate::PictureRect(const QRect& itemRect, int captionHeight)
{
  // A 100 x 100 cell with a caption height of 20 leaves a box of 92 x 72.
  return itemRect.adjusted(ThumbnailMargin, ThumbnailMargin, -ThumbnailMargin, -(ThumbnailMargin + captionHeight));
}

QImage TChartsGridThumbnailDelegate::Thumbnail(const QModelIndex& index, QSize size, qreal ratio) const
{
  const auto* model = qobject_cast<const TChartsObjectListModel*>(index.model());
  // A different model, a row out of range or an empty size gives a null image, and paint then
  // draws neither picture nor border.
  if (!model || index.row() < 0 || index.row() >= model->Rows().size() || size.isEmpty())
    return {};
  return ObtainGridItemThumbnail(model->Rows()[index.row()].Object, FFormService ? FFormService() : 0, size, ratio);
}

QSize TChartsGridThumbnailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  // Every item takes the grid's cell, whatever its caption and picture.
  if (const auto* view = qobject_cast<const QListView*>(option.widget); view && view->gridSize().isValid())
    return view->gridSize() - QSize(2 * view->spacing(), 2 * view->spacing());
  return QStyledItemDelegate::sizeHint(option, index);
}

void TChartsGridThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  QStyle* style = item.widget ? item.widget->style() : QApplication::style();
  // The selection and hover background of the whole cell.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, item.widget);
  const int captionHeight = item.fontMetrics.height() + ThumbnailMargin;
  const QRect box = PictureRect(item.rect, captionHeight);
  const QImage picture = Thumbnail(index, box.size(), painter->device()->devicePixelRatioF());
  if (!picture.isNull()) {
    // The target is in logical pixels: an image of 184 x 144 with a device pixel ratio of 2 covers
    // 92 x 72.
    QRect target(QPoint(0, 0), picture.deviceIndependentSize().toSize());
    target.moveCenter(box.center());
    painter->drawImage(target, picture);
    painter->save();
    painter->setPen(item.palette.color(QPalette::Mid));
    // drawRect with a one-pixel pen reaches one pixel past the rectangle's right and bottom, so it
    // is shrunk to keep the border on the picture.
    painter->drawRect(target.adjusted(0, 0, -1, -1));
    painter->restore();
  }
  QRect caption(item.rect.left() + ThumbnailMargin, box.bottom() + ThumbnailMargin,
                item.rect.width() - 2 * ThumbnailMargin, captionHeight - ThumbnailMargin);
  if (!item.icon.isNull()) {
    const int side = item.fontMetrics.height();
    item.icon.paint(painter, QRect(caption.left(), caption.top(), side, side));
    // The text starts after the icon, and the narrower width also shortens the elided caption.
    caption.setLeft(caption.left() + side + ThumbnailMargin);
  }
  painter->save();
  painter->setPen(item.palette.color(item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(caption, Qt::AlignLeft | Qt::AlignVCenter,
                    item.fontMetrics.elidedText(item.text, Qt::ElideRight, caption.width()));
  painter->restore();
}

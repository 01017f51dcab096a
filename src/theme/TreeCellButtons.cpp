/*
 * Adds buttons to tree rows without subclassing the tree, by way of a wrapping delegate and an
 * event filter on the viewport. Painting runs through the delegate: Layout cuts the cell's content
 * rectangle and places the buttons, the wrapped delegate paints the content, and PaintButtons
 * draws the rest. Mouse events run through the filter, which updates the hot node and the held
 * node and asks for repaints; the next paint reads that state. HitTest works the button places out
 * anew instead of remembering them, so its arithmetic has to stay in step with Layout's. Nodes are
 * handled as column 0 indexes throughout.
 */
#include "theme/TreeCellButtons.h"

#include "theme/ThemePalette.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>

#include <memory>

namespace {

// Sizes before scaling; they go through ScaleValue where the buttons are laid out and hit-tested.
constexpr int CustomButtonSize = 16;
constexpr int CustomButtonGap = 2;
constexpr int FilterButtonWidth = 30;
constexpr int FilterButtonHeight = 16;
constexpr int FilterButtonGap = 2;
constexpr int HintGap = 4;

// The filter button's face: the word "Show" in white on grey.
QPixmap FilterButtonPicture(const QWidget* widget)
{
  // The pixmap is allocated in device pixels but painted in logical ones: at a ratio of 2 a 30 by
  // 16 face has 60 by 32 pixels. The ratio must be set before the painter is opened, or the text
  // would come out at half size.
  const qreal ratio = widget->devicePixelRatioF();
  const QSize size(ScaleValue(widget, FilterButtonWidth), ScaleValue(widget, FilterButtonHeight));
  QPixmap picture(size * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(QColor(0xAA, 0xAA, 0xAA));
  QPainter painter(&picture);
  QFont font = widget->font();
  font.setPixelSize(ScaleValue(widget, 10));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("Show"));
  return picture;
}

// A 16-pixel button in a 20-pixel row starts 2 pixels down; in a row no taller than the button it
// starts at the top, never above it.
int CenteredTop(int contentHeight, int size) { return contentHeight > size ? (contentHeight - size) / 2 : 0; }

// The tree's own delegate, with the cell's text ending before the buttons and the buttons drawn
// after it.
class TTreeCellButtonsDelegate : public QStyledItemDelegate {
public:
  TTreeCellButtonsDelegate(QAbstractItemDelegate* inner, TTreeCellButtons* buttons)
    : QStyledItemDelegate(buttons), FInner(inner), FButtons(buttons)
  {
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // One layout serves both steps, so the text ends exactly where the buttons were placed. The
    // clip keeps a host's large or moved picture inside this cell, and save and restore keep it
    // from reaching the next cell.
    const TTreeCellButtons::TCellLayout layout = FButtons->Layout(option, index);
    QStyleOptionViewItem content(option);
    content.rect = layout.Content;
    Inner()->paint(painter, content, index);
    painter->save();
    painter->setClipRect(option.rect);
    FButtons->PaintButtons(painter, index, layout);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // Sizing, editing and tooltips go straight to the wrapped delegate, so the tree behaves as it
    // did before the buttons were attached.
    return Inner()->sizeHint(option, index);
  }
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    return Inner()->createEditor(parent, option, index);
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override { Inner()->setEditorData(editor, index); }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    Inner()->setModelData(editor, model, index);
  }
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override
  {
    Inner()->updateEditorGeometry(editor, option, index);
  }
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
  {
    return Inner()->editorEvent(event, model, option, index);
  }
  // A tooltip off the buttons is the tree's own delegate's (a cut text told whole, say).
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override
  {
    return Inner()->helpEvent(event, view, option, index);
  }

private:
  // The wrapped delegate is not owned here and may be deleted first; FInner then turns null and a
  // plain styled delegate takes over.
  QAbstractItemDelegate* Inner() const { return FInner ? FInner.data() : FFallback.get(); }

  QPointer<QAbstractItemDelegate> FInner;
  std::unique_ptr<QStyledItemDelegate> FFallback = std::make_unique<QStyledItemDelegate>();
  TTreeCellButtons* FButtons;
};

} // namespace

TTreeCellButtons::TTreeCellButtons(QTreeView* tree) : QObject(tree), FTree(tree), FViewport(tree->viewport())
{
  // The tree does not take ownership of a delegate; this object is its parent. The old delegate is
  // read before it is replaced, so attaching comes after the tree's own delegate is set.
  tree->setItemDelegate(new TTreeCellButtonsDelegate(tree->itemDelegate(), this));
  // Without tracking, moves would arrive only while a button is held, and no row would become hot.
  tree->setMouseTracking(true);
  FViewport->installEventFilter(this);
}

bool TTreeCellButtons::HasInvisibleChildren(const QModelIndex& node) const
{
  const QAbstractItemModel* model = FTree->model();
  if (!model || !node.isValid())
    return false;
  // Children hang off column 0, whichever cell of the row was passed. Only direct children are
  // examined, so a hidden grandchild alone does not count.
  const QModelIndex first = node.siblingAtColumn(0);
  for (int row = 0; row < model->rowCount(first); ++row)
    if (FTree->isRowHidden(row, first))
      return true;
  return false;
}

QModelIndex TTreeCellButtons::NodeAt(const QPoint& viewportPos) const
{
  const QModelIndex index = FTree->indexAt(viewportPos);
  return index.isValid() ? index.siblingAtColumn(0) : QModelIndex();
}

bool TTreeCellButtons::ShowsCustomButton(const QModelIndex& node) const
{
  return OnCustomButtonShow && node.isValid() && OnCustomButtonShow(node);
}

bool TTreeCellButtons::ColumnMayShowButton(int column) const
{
  if (!CustomButtonColumn)
    return true;
  // A list holding "2" allows column 2 only. In a tree with one column and a hidden header the
  // text looked up is "-1", so an entry "0" does not match there.
  const bool noColumns = FTree->isHeaderHidden() && FTree->model() && FTree->model()->columnCount() <= 1;
  return CustomButtonColumn->contains(QString::number(noColumns ? -1 : column));
}

int TTreeCellButtons::RightEdge() const { return FTree->viewport()->width(); }

TTreeCellButtons::TCellLayout TTreeCellButtons::Layout(const QStyleOptionViewItem& option,
                                                       const QModelIndex& index) const
{
  TCellLayout layout;
  layout.Content = option.rect;
  const QModelIndex node = index.siblingAtColumn(0);
  const bool hot = node.isValid() && node == FHotNode;
  const int right = RightEdge();
  const int height = option.rect.height();
  if (ShowFilterButton && hot && HasInvisibleChildren(node)) {
    const int width = ScaleValue(FTree, FilterButtonWidth);
    // In a viewport 300 wide at scale 1 the button starts at 270 and the content ends at 267 at
    // the latest, leaving pixels 268 and 269 as the gap. A cell that ends further left keeps its
    // own right edge.
    layout.Content.setRight(std::min(layout.Content.right(), right - width - ScaleValue(FTree, FilterButtonGap) - 1));
    layout.FilterX = right - width;
    layout.FilterY = option.rect.top() + CenteredTop(height, ScaleValue(FTree, FilterButtonHeight));
  }
  if ((OnlyHotNodeShowCustomButton && !hot) || !ShowsCustomButton(node) || !ColumnMayShowButton(index.column()))
    return layout;
  // The y passed here is counted from the cell's top, which is added only after the host has had
  // its chance to move the button.
  const QPoint place =
    CustomButtonPlace(node, layout.Content, right, CenteredTop(height, ScaleValue(FTree, CustomButtonSize)));
  layout.Content.setRight(std::min(layout.Content.right(), place.x() - 1));
  layout.CustomX = place.x();
  layout.CustomY = option.rect.top() + place.y();
  return layout;
}

void TTreeCellButtons::PaintButtons(QPainter* painter, const QModelIndex& index, const TCellLayout& layout) const
{
  if (layout.FilterX >= 0)
    painter->drawPixmap(layout.FilterX, layout.FilterY, FilterButtonPicture(FTree));
  if (layout.CustomX < 0 || !OnCustomButtonObtainIcon)
    return;
  // Both flags speak of the tree as a whole, not of this row. When several rows show buttons, a
  // host tells them apart by comparing the node with HotNode() or CustomButtonHitNode().
  const QPixmap icon =
    OnCustomButtonObtainIcon(index.siblingAtColumn(0), FHotCustomButtonHit, FCustomButtonHitNode.isValid());
  if (!icon.isNull())
    painter->drawPixmap(layout.CustomX, layout.CustomY, icon);
}

QPoint TTreeCellButtons::CustomButtonPlace(const QModelIndex& node, QRect content, int right, int y) const
{
  // With a right edge of 300 at scale 1, x is 300 - 16 - 2 = 282 and the content offered to the
  // host ends at 281. The content is a copy, so the caller's rectangle stays as it was.
  int x = right - ScaleValue(FTree, CustomButtonSize) - ScaleValue(FTree, CustomButtonGap);
  content.setRight(x - 1);
  if (OnCustomButtonAdjustPosition)
    OnCustomButtonAdjustPosition(node, content, x, y);
  return {x, y};
}

TTreeCellButtons::THitFlags TTreeCellButtons::HitTest(const QPoint& viewportPos) const
{
  THitFlags hit = hiNone;
  const QModelIndex node = NodeAt(viewportPos);
  if (!node.isValid())
    return hit;
  // Only to the right of the node's picture, where the text and the space after it lie.
  const QRect cell = FTree->visualRect(FTree->indexAt(viewportPos));
  if (viewportPos.x() < cell.left() + FTree->iconSize().width())
    return hit;
  const int right = RightEdge();
  // At a right edge of 300 this accepts x from 270 on, the same place where Layout puts the
  // button.
  if (ShowFilterButton && HasInvisibleChildren(node) && viewportPos.x() > right - ScaleValue(FTree, FilterButtonWidth) - 1)
    hit |= hiOnFilterButton;
  if (ShowsCustomButton(node)) {
    // Only x matters here, so the top is passed as 0; the row itself was already settled by
    // NodeAt.
    const int x = CustomButtonPlace(node, FTree->viewport()->rect(), right, 0).x();
    if (viewportPos.x() >= x && viewportPos.x() <= x + ScaleValue(FTree, CustomButtonSize))
      hit |= hiOnCustomButton;
  }
  return hit;
}

void TTreeCellButtons::UpdateNode(const QModelIndex& node)
{
  if (!node.isValid())
    return;
  const QRect row = FTree->visualRect(node);
  // The whole row is repainted, not just the node's cell, because the buttons stand at the
  // viewport's right end whatever the column.
  FTree->viewport()->update(QRect(0, row.top(), FTree->viewport()->width(), row.height()));
}

void TTreeCellButtons::MouseMoved(const QPoint& pos)
{
  const QModelIndex node = NodeAt(pos);
  const bool onButton = HitTest(pos).testFlag(hiOnCustomButton);
  if (!node.isValid()) {
    UpdateNode(FHotNode);
    FHotNode = QPersistentModelIndex();
    FHotCustomButtonHit = false;
  } else if (node != FHotNode || onButton != FHotCustomButtonHit) {
    // The old row and the new one both need repainting. update() only schedules a paint, so both
    // are drawn after the fields below have changed.
    UpdateNode(FHotNode);
    FHotNode = node;
    FHotCustomButtonHit = onButton;
    UpdateNode(node);
  }
  if (OnCustomButtonGetCursor && onButton) {
    // The host receives the present shape and may leave it. FCursorSet records that the cursor was
    // set here, so that a cursor set by others is not removed.
    Qt::CursorShape cursor = FTree->viewport()->cursor().shape();
    OnCustomButtonGetCursor(cursor);
    FTree->viewport()->setCursor(cursor);
    FCursorSet = true;
  } else if (FCursorSet) {
    FTree->viewport()->unsetCursor();
    FCursorSet = false;
  }
}

void TTreeCellButtons::MouseLeft()
{
  // Buttons that show on the hot node only go; others lose their hot look.
  FTree->viewport()->update();
  // The held node is kept: it ends with the release or the next press, not with the mouse leaving.
  FHotNode = QPersistentModelIndex();
  FHotCustomButtonHit = false;
}

void TTreeCellButtons::ShowDescendants(const QModelIndex& node)
{
  // Goes through the whole subtree, so hidden rows at deeper levels come back too, although
  // HasInvisibleChildren looks one level down.
  for (int row = 0; row < FTree->model()->rowCount(node); ++row) {
    FTree->setRowHidden(row, node, false);
    ShowDescendants(FTree->model()->index(row, 0, node));
  }
}

void TTreeCellButtons::MousePressed(const QPoint& pos, Qt::MouseButton button)
{
  // Cleared before anything else, so a press elsewhere or with another button leaves no row
  // looking held.
  FCustomButtonHitNode = QPersistentModelIndex();
  if (button != Qt::LeftButton)
    return;
  const QModelIndex node = NodeAt(pos);
  const THitFlags hit = HitTest(pos);
  if (hit.testFlag(hiOnFilterButton) && HasInvisibleChildren(node)) {
    // The rows are shown before the signal, so a slot already sees them. The node is used again
    // afterwards, so a slot has to leave it in the model.
    ShowDescendants(node);
    emit FilterButtonClick(node);
    FTree->expand(node);
    UpdateNode(node);
  }
  if (hit.testFlag(hiOnCustomButton) && ShowsCustomButton(node)) {
    // The click may remove the node.
    const QPersistentModelIndex pressed(node);
    // While the slots run, CustomButtonHitNode() is still invalid; the held look begins only after
    // they return with the node still there.
    emit CustomButtonClick(node);
    if (pressed.isValid()) {
      FCustomButtonHitNode = pressed;
      UpdateNode(pressed);
    }
  }
}

void TTreeCellButtons::MouseReleased()
{
  if (!FCustomButtonHitNode.isValid())
    return;
  // Copied first, because UpdateNode needs the node after the field has been cleared. A node
  // removed while held has made the field invalid, and the check above ends there.
  const QModelIndex node = FCustomButtonHitNode;
  FCustomButtonHitNode = QPersistentModelIndex();
  UpdateNode(node);
}

bool TTreeCellButtons::ShowTooltip(const QPoint& pos)
{
  const QModelIndex index = FTree->indexAt(pos);
  const QModelIndex node = NodeAt(pos);
  if (!ShowsCustomButton(node) || !OnCustomButtonObtainHint || OnCustomButtonObtainHint(node).isEmpty())
    return false;
  const QRect display = FTree->visualRect(index);
  const int columnRight = FTree->isHeaderHidden() ? FTree->viewport()->width()
                                                   : FTree->header()->sectionViewportPosition(index.column()) +
                                                       FTree->header()->sectionSize(index.column());
  const QPoint place = CustomButtonPlace(node, display, columnRight, display.top());
  const QRect button(place, QPoint(place.x() + ScaleValue(FTree, CustomButtonSize), display.bottom()));
  if (!button.contains(pos))
    return false;
  const QPoint at = FTree->viewport()->mapToGlobal(QPoint(button.right() + HintGap, button.center().y()));
  // Given the button's rectangle, Qt hides the tip as soon as the mouse moves off the button.
  QToolTip::showText(at, OnCustomButtonObtainHint(node), FTree->viewport(), button);
  return true;
}

bool TTreeCellButtons::eventFilter(QObject* watched, QEvent* event)
{
  // While the tree is being destroyed it is no longer a tree view, and its viewport's events are
  // left alone: the tree is not touched until its own type is asked of it.
  if (!FViewport || watched != FViewport.get() || !qobject_cast<QTreeView*>(FViewport->parentWidget()))
    return false;
  switch (event->type()) {
  case QEvent::MouseMove:
    MouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    break;
  case QEvent::Leave:
    MouseLeft();
    break;
  case QEvent::MouseButtonPress:
  // Qt sends a double-click in place of the second press, so two quick clicks count as two
  // presses.
  case QEvent::MouseButtonDblClick: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    MousePressed(mouse->position().toPoint(), mouse->button());
    break;
  }
  case QEvent::MouseButtonRelease:
    MouseReleased();
    break;
  case QEvent::ToolTip: {
    if (Filtering) {
      QToolTip::hideText();
      return true;
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    // True stops the event, so the tree's own tooltip does not replace the hint; false lets the
    // tree show its own.
    return ShowTooltip(help->pos());
  }
  default:
    break;
  }
  // Presses and moves still reach the tree, so a click on a button also selects as usual.
  return false;
}

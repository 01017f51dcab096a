/*
 * Turns the scene's JSON into lists of boxes and joins, paints them and finds what lies under a
 * point. SetScene replaces that state as a whole; painting, the size hint and the event handlers
 * only read it, so the rectangles that are drawn are also the ones that are hit. Mouse and drop
 * events run through HitTest and leave as signals, and the view itself changes nothing in
 * response. The two drag helpers share one set of JSON keys, and a drag is accepted exactly when
 * ReadSourceObject can read it.
 */
#include "datasource/JoinDiagramView.h"

#include "theme/ThemePalette.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

// The array holds x, y, width and height: [10, 20, 100, 40] covers x 10 to 110 and y 20 to 60. Any
// other length, or a value that is no array, gives a null rectangle, which HitTest can never hit.
QRectF DiagramRectOf(const QJsonValue& value)
{
  const QJsonArray box = value.toArray();
  return box.size() == 4 ? QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble())
                         : QRectF();
}

} // namespace

QMimeData* SourceObjectMimeData(const TSourceObjectRef& object)
{
  // Made without an owner: the caller must pass it on, for instance to a QDrag, or delete it.
  auto* data = new QMimeData;
  // The handles travel as decimal text because a JSON number is read back as a double, which is
  // exact only up to 2^53; a larger handle would come back changed.
  const QJsonObject json{{"schema"_L1, object.Schema},
                         {"name"_L1, object.Name},
                         {"query"_L1, object.IsQuery},
                         {"handle"_L1, QString::number(object.Handle)},
                         {"view"_L1, object.IsView},
                         {"collection"_L1, object.IsCollection},
                         {"server"_L1, QString::number(object.Server)}};
  data->setData(QString::fromLatin1(SourceObjectMimeType), QJsonDocument(json).toJson(QJsonDocument::Compact));
  return data;
}

std::optional<TSourceObjectRef> ReadSourceObject(const QMimeData* data)
{
  const QString format = QString::fromLatin1(SourceObjectMimeType);
  if (!data || !data->hasFormat(format))
    return std::nullopt;
  // Text that does not parse gives an empty object, so every value below takes its default and the
  // missing name rejects it.
  const QJsonObject json = QJsonDocument::fromJson(data->data(format)).object();
  // Filled by position: the order must stay that of the members of TSourceObjectRef. Two swapped
  // flags would still compile.
  TSourceObjectRef object{json.value("schema"_L1).toString(),
                          json.value("name"_L1).toString(),
                          json.value("query"_L1).toBool(),
                          json.value("handle"_L1).toString().toULongLong(),
                          json.value("view"_L1).toBool(),
                          json.value("collection"_L1).toBool(),
                          json.value("server"_L1).toString().toULongLong()};
  // Only the new-query entry may come without a name.
  if (object.Name.isEmpty() && !object.IsQuery)
    return std::nullopt;
  return object;
}

TJoinDiagramView::TJoinDiagramView(QWidget* parent) : QWidget(parent)
{
  setObjectName(u"JoinDiagram"_s);
  // Qt does not clear the background for an opaque widget, so paintEvent has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
  setMinimumHeight(80);
}

void TJoinDiagramView::SetScene(const QByteArray& json)
{
  // Unreadable text ends as an empty object: both loops then run over nothing and the bounds
  // become null, which leaves an empty diagram.
  const QJsonObject scene = QJsonDocument::fromJson(json).object();
  FNodes.clear();
  FJoins.clear();
  for (const QJsonValue& value : scene.value("nodes"_L1).toArray()) {
    const QJsonObject node = value.toObject();
    // By position again, in the member order of TNode; the joins below depend on the order of
    // TJoin in the same way.
    FNodes.push_back({node.value("name"_L1).toString(), node.value("caption"_L1).toString(),
                      node.value("query"_L1).toBool(), node.value("sql"_L1).toString(),
                      DiagramRectOf(node.value("box"_L1)), node.value("pipeline"_L1).toBool()});
  }
  for (const QJsonValue& value : scene.value("joins"_L1).toArray()) {
    const QJsonObject join = value.toObject();
    QList<TJoinConditionRow> conditions;
    for (const QJsonValue& item : join.value("conditionList"_L1).toArray()) {
      const QJsonObject condition = item.toObject();
      conditions.append({condition.value("left"_L1).toString(), condition.value("operator"_L1).toString(),
                         condition.value("right"_L1).toString()});
    }
    FJoins.push_back({join.value("left"_L1).toString(), join.value("right"_L1).toString(),
                      join.value("type"_L1).toInt(), join.value("label"_L1).toString(),
                      join.value("conditions"_L1).toString(), conditions, DiagramRectOf(join.value("labelBox"_L1))});
  }
  FBounds = DiagramRectOf(scene.value("bounds"_L1));
  // The size hint depends on FBounds; without this call a surrounding layout would keep the size
  // of the previous scene.
  updateGeometry();
  update();
}

// A join is hit by its label alone, not by its line, and is reported under the name of its right
// node. The first match in scene order wins; a point on nothing gives Kind None.
TJoinDiagramHit TJoinDiagramView::HitTest(const QPointF& point) const
{
  // Labels lie between the boxes; a label is looked at first so that a wide one still hits.
  for (const TJoin& join : FJoins)
    if (join.LabelBox.contains(point))
      return {TJoinDiagramHit::TKind::Join, join.Right};
  for (const TNode& node : FNodes)
    if (node.Box.contains(point))
      return {TJoinDiagramHit::TKind::Node, node.Name};
  return {};
}

// The scene's size, but at least 400 by 160 in each direction: bounds of 600 by 100 ask for 600 by
// 160.
QSize TJoinDiagramView::sizeHint() const
{
  return FBounds.isEmpty() ? QSize(400, 160) : FBounds.size().toSize().expandedTo(QSize(400, 160));
}

void TJoinDiagramView::paintEvent(QPaintEvent*)
{
  const TDeverirTheme theme = AppTheme();
  QPainter painter(this);
  painter.fillRect(rect(), ThemeQColor(TThemeColor::Window, theme));
  painter.setRenderHint(QPainter::Antialiasing);
  const auto boxOf = [this](const QString& name) {
    for (const TNode& node : FNodes)
      if (node.Name == name)
        return node.Box;
    return QRectF();
  };
  // The lines come first, while the painter still has its default empty brush; with a brush set,
  // drawPath would also fill the area under each curve.
  painter.setPen(QPen(ThemeQColor(TThemeColor::Line, theme), 1.5));
  for (const TJoin& join : FJoins) {
    const QRectF left = boxOf(join.Left);
    const QRectF right = boxOf(join.Right);
    const QPointF from(left.right(), left.center().y());
    const QPointF to(right.left(), right.center().y());
    QPainterPath path(from);
    // Both control points lie halfway across, at the height of their own end, so the curve leaves
    // and arrives horizontally. From (100, 50) to (200, 90) the bend is 50 and the control points
    // are (150, 50) and (150, 90).
    const double bend = (to.x() - from.x()) / 2;
    path.cubicTo(from + QPointF(bend, 0), to - QPointF(bend, 0), to);
    painter.drawPath(path);
  }
  // A loop of its own, so that the line of a later join cannot run across an earlier label.
  for (const TJoin& join : FJoins) {
    painter.setPen(ThemeQColor(TThemeColor::Border, theme));
    painter.setBrush(ThemeQColor(TThemeColor::ButtonFace, theme));
    painter.drawRoundedRect(join.LabelBox, 4, 4);
    painter.setPen(ThemeQColor(TThemeColor::Text, theme));
    painter.drawText(join.LabelBox, Qt::AlignCenter, join.Label);
  }
  for (const TNode& node : FNodes) {
    painter.setPen(QPen(ThemeQColor(TThemeColor::BorderFocused, theme), 1));
    painter.setBrush(ThemeQColor(TThemeColor::Panel, theme));
    painter.drawRoundedRect(node.Box, 4, 4);
    // Name and caption share this inset rectangle, one aligned to its top and the other to its
    // bottom.
    const QRectF text = node.Box.adjusted(8, 4, -8, -4);
    QFont bold = font();
    bold.setBold(true);
    // The font is set before the text is shortened because painter.fontMetrics() measures the
    // current font: the name needs the bold widths, the caption the normal ones.
    painter.setFont(bold);
    painter.setPen(ThemeQColor(TThemeColor::Text, theme));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                     painter.fontMetrics().elidedText(node.Name, Qt::ElideRight, int(text.width())));
    painter.setFont(font());
    painter.setPen(ThemeQColor(TThemeColor::JoinNodeDetailText, theme));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                     painter.fontMetrics().elidedText(node.Caption, Qt::ElideRight, int(text.width())));
  }
}

void TJoinDiagramView::contextMenuEvent(QContextMenuEvent* event)
{
  // Empty ground is reported too, with Kind None, unlike a double click, which is signalled only
  // on a node or join.
  emit MenuRequested(HitTest(event->pos()), event->globalPos());
}

void TJoinDiagramView::mouseDoubleClickEvent(QMouseEvent* event)
{
  if (const TJoinDiagramHit hit = HitTest(event->position()); hit.Kind != TJoinDiagramHit::TKind::None)
    emit Activated(hit);
  else
    QWidget::mouseDoubleClickEvent(event);
}

void TJoinDiagramView::dragEnterEvent(QDragEnterEvent* event)
{
  if (ReadSourceObject(event->mimeData()))
    event->acceptProposedAction();
}

void TJoinDiagramView::dragMoveEvent(QDragMoveEvent* event)
{
  // The data is read again on each move, so the answer stays the same as on entering and as in
  // dropEvent, wherever the pointer is.
  if (ReadSourceObject(event->mimeData()))
    event->acceptProposedAction();
}

void TJoinDiagramView::dropEvent(QDropEvent* event)
{
  // Everything is accepted over the whole widget; the hit only tells the receiver which node or
  // join lay under the drop, if any.
  const std::optional<TSourceObjectRef> object = ReadSourceObject(event->mimeData());
  if (!object)
    return;
  event->acceptProposedAction();
  emit SourceObjectDropped(*object, HitTest(event->position()));
}

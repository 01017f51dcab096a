// The join diagram of the data source designer: it paints the scene the core library gives for a
// data source (a box per node, a line per join labelled with its type) and tells what lies under
// a point, so that the designer's menus act on the node or join the user pointed at. A table,
// view or MongoDB collection dragged from the designer's source tree may be dropped on it.
// Main thread only.
#pragma once

#include "DeverirAbi.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

#include <vector>

class QMimeData;

// One condition of a join: a field of the left node, a comparison, a field of the right node.
struct TJoinConditionRow {
  QString LeftField;
  QString Operator = QStringLiteral("=");
  QString RightField;
};

struct TJoinDiagramHit {
  enum class TKind { None, Node, Join };
  TKind Kind = TKind::None;
  // The node, or for a join the node it attaches.
  QString Node;
};

// A table, view or MongoDB collection of the source tree as a drag carries it, or the tree's
// entry that starts a new query (IsQuery, with the schema it runs on).
struct TSourceObjectRef {
  QString Schema;
  QString Name;
  bool IsQuery = false;
  // The core library's object of a table or view (a data-structure setting is prepared with it);
  // nil for the new query entry.
  TDeverirHandle Handle = 0;
  bool IsView = false;
  bool IsCollection = false;
  // The connection the object lies in (nil when not known).
  TDeverirHandle Server = 0;
};
// The drag's data for the object; ReadSourceObject reads it back (nothing for other data).
QMimeData* SourceObjectMimeData(const TSourceObjectRef& object);
std::optional<TSourceObjectRef> ReadSourceObject(const QMimeData* data);
inline constexpr char SourceObjectMimeType[] = "application/x-deverir-source-object";

class TJoinDiagramView : public QWidget {
  Q_OBJECT
public:
  explicit TJoinDiagramView(QWidget* parent = nullptr);

  // The scene as the core library writes it; an unreadable text shows an empty diagram.
  void SetScene(const QByteArray& json);
  TJoinDiagramHit HitTest(const QPointF& point) const;

  struct TNode {
    QString Name;
    QString Caption;
    bool IsQuery = false;
    QString Sql;
    QRectF Box;
    bool IsPipeline = false;
  };
  struct TJoin {
    QString Left;
    QString Right;
    int Type = 0;
    QString Label;
    QString Conditions;
    QList<TJoinConditionRow> ConditionList;
    QRectF LabelBox;
  };
  const std::vector<TNode>& Nodes() const { return FNodes; }
  const std::vector<TJoin>& Joins() const { return FJoins; }
  QSize sizeHint() const override;

signals:
  // A right click: what lies under it and where, in global coordinates.
  void MenuRequested(const TJoinDiagramHit& hit, const QPoint& globalPos);
  // A double click on a node or a join.
  void Activated(const TJoinDiagramHit& hit);
  // A table, view or collection of the source tree, or its new-query entry, was dropped on what
  // lies under the drop.
  void SourceObjectDropped(const TSourceObjectRef& object, const TJoinDiagramHit& hit);

protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  std::vector<TNode> FNodes;
  std::vector<TJoin> FJoins;
  QRectF FBounds;
};

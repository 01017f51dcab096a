// The join diagram of the data source designer: it paints the scene the core library gives for a
// data source (a box per node, a line per join labelled with its type) and tells what lies under
// a point, so that the designer's menus act on the node or join the user pointed at.
// Main thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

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
    QRectF Box;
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

protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  std::vector<TNode> FNodes;
  std::vector<TJoin> FJoins;
  QRectF FBounds;
};

// The connection dialog's status strip, drawn from the theme's colours: the program, an optional
// tunnel and the database as boxes with their pictures and captions, joined by arrows that show
// the last test's outcome (grey untested, green through, red failed; a lock over a link that is
// encrypted). A failed arrow takes a click, which asks for the error again.
// Main thread only.
#pragma once

#include "shell/ConnectionStatusDiagram.h"

#include <QWidget>

class QPainter;

class TConnStatusStrip : public QWidget {
  Q_OBJECT
public:
  explicit TConnStatusStrip(QWidget* parent = nullptr);

  // The tunnel box shows while a tunnel is on; its caption names it ("SSH", "HTTP").
  void SetTunnel(bool visible, const QString& caption);
  bool TunnelVisible() const { return FTunnelVisible; }
  QString TunnelCaption() const { return FTunnelCaption; }
  void SetArrows(const TConnStatusArrows& arrows);
  const TConnStatusArrows& Arrows() const { return FArrows; }
  // The pictures of the arrows shown now, by name ("Diagram_ShortLine_Success").
  QStringList ShownArrowNames() const;
  // The arrows' rectangles in the order of ShownArrowNames.
  QList<QRect> ShownArrowRects() const;
  // The pictures of the boxes shown now, by name ("Diagram_Deverir_Logo"), and the boxes.
  QStringList ShownBoxNames() const;
  QList<QRect> ShownBoxRects() const { return BoxRects(); }

  QSize sizeHint() const override;

signals:
  void ErrorArrowClicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  struct TArrowPlace {
    QRect Rect;
    int Picture;
    bool Clickable;
  };
  QList<QRect> BoxRects() const;
  QList<int> BoxPictures() const;
  void DrawBoxPicture(QPainter& painter, const QRect& box, const QString& name) const;
  QList<TArrowPlace> ArrowPlaces() const;

  bool FTunnelVisible = false;
  QString FTunnelCaption;
  TConnStatusArrows FArrows;
};

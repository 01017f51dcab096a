// A panel that lies over other controls of its parent and shows them through a tint: it
// captures what the parent looks like beneath it, blends its own colour over that picture with
// a constant alpha and paints the result. Plain controls and rectangles stay untinted and, by
// the mouse mode, let mouse input through to what lies beneath. With Alpha 255 it is an
// ordinary opaque panel. The base of every in-window overlay, the notification bar among them.
//
// Main thread only. The overlay never notices changes beneath it; whoever changes them calls
// Invalidate.
#pragma once

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>

enum TOverlayMouseMode { omNone, omPlainControl, omPlainRect, omPlainAll, omFull };

class TOverlayPanel : public QFrame {
  Q_OBJECT
public:
  explicit TOverlayPanel(QWidget* parent = nullptr);

  int Alpha() const { return FAlpha; }
  // The only way Alpha is written; it marks the picture for a rebuild but does not repaint.
  virtual void SetAlpha(int value);
  TOverlayMouseMode MouseMode = omNone;
  // The panel's colour, the tint.
  QColor Color() const;
  void SetColor(const QColor& color);

  void AddPlainControl(QWidget* control);
  void RemovePlainControl(QWidget* control);
  void ClearPlainControls();
  void AddPlainRect(const QRect& rect);
  void RemovePlainRect(const QRect& rect);
  void ClearPlainRects();

  // Captures the parent again at the next paint (translucent only) and repaints.
  void Invalidate();
  // Whether input at this screen point goes to what lies beneath.
  bool PassesThrough(const QPoint& globalPos) const;
  // The picture the overlay shows, as last built.
  QImage PaintCache() const { return FPaintCache; }
  bool IsOpaque() const { return FAlpha == 255; }

protected:
  // Fills FBackground with the parent's picture under the overlay, the overlay left out.
  virtual void CaptureBackground();
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

  QImage FPaintCache;
  QImage FBackground;
  int FAlpha = 127;
  QList<QPointer<QWidget>> FPlainControls;
  QList<QRect> FPlainRects;
  bool FIsCapturingParent = false;
  bool FIsPlainNCHit = true;
  bool FIsUpdateNeeded = false;

private:
  void ComposePaintCache();
  bool ForwardMouseEvent(QEvent* event);
};

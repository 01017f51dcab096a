// The data editor's zoom panel over the grid: the zoom shown in per cent with Zoom Out, Zoom In
// and Reset. It shows when the grid's zoom changes or the bottom bar's zoom icon is pressed, and
// hides three seconds after the pointer leaves it (unless the icon holds it open), at a press
// outside it and its icon, or when the icon is released. The controller owns the panel and its
// timer; the frame gives its buttons, its grid and the zoom through TDataEditZoomPanelHost. Main
// thread only.
#pragma once

#include <QObject>
#include <QTimer>

class QLabel;
class QString;
class QToolButton;
class QWidget;
class TDeverirGrid;

class TDataEditZoomPanelHost {
public:
  virtual ~TDataEditZoomPanelHost() = default;
  // A button of the panel with its picture and hint.
  virtual QToolButton* MakeZoomPanelButton(QWidget* parent, const QString& image, const QString& hint) = 0;
  // Whether the view shown zooms (the grid and the form do).
  virtual bool ViewZooms() const = 0;
  // The grid the panel lies over, whose scroll bars it keeps clear of.
  virtual TDeverirGrid* ZoomedGrid() const = 0;
  virtual double ZoomRatio() const = 0;
  virtual void StepZoom(bool in) = 0;
  virtual void ResetZoom() = 0;
};

class TDataEditZoomPanel : public QObject {
  Q_OBJECT
public:
  // The panel, hidden, over view; icon is the bottom bar's zoom icon, which the panel follows.
  TDataEditZoomPanel(TDataEditZoomPanelHost& host, QWidget* view, QToolButton* icon);

  QWidget* Panel() const { return FPanel; }
  QLabel* Label() const { return FLabel; }
  // Shows the panel with the zoom in the view's bottom right corner (nothing where the view does
  // not zoom), or hides it.
  void Show();
  void Hide();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Place();

  TDataEditZoomPanelHost& FHost;
  QToolButton* FIcon;
  QWidget* FPanel;
  QLabel* FLabel;
  QTimer FTimer;
};

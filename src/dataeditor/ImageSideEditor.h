// TImageSideEditor: the side pane's picture of a cell's bytes. A BMP, GIF (animated), JPEG or PNG,
// named by its first two bytes, shows on a dark backdrop in either theme, at actual size when it
// fits the pane and scaled to fit otherwise; a click switches between the two, a drag pans a
// picture larger than the pane, the wheel scrolls it up and down by its turn (it never zooms),
// the context menu names the mode. Bytes that are no picture (or whose picture would take more
// memory than the reader allows) show none, without a message; the size label always gives the
// byte count. The buttons on the left ask the owner to load a file into the cell, save the cell to
// a file or clear it.
//
// Main thread only.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QWidget>

class QAction;
class QLabel;
class QMovie;
class QScrollArea;
class QToolButton;
class QWheelEvent;

class TImageSideEditor : public QWidget {
  Q_OBJECT

public:
  explicit TImageSideEditor(QWidget* parent = nullptr);
  ~TImageSideEditor() override;

  // Shows the bytes; the mode follows the picture's size against the pane.
  void SetBytes(const QByteArray& bytes);
  void Clear();
  bool HasPicture() const;
  QSize PictureSize() const { return FPictureSize; }
  bool ActualSize() const;
  void SetActualSize(bool actualSize);
  // The picture's shown size (scaled in Scale to Fit).
  QSize ShownSize() const;

  QLabel* SizeLabel() const { return FSizeLabel; }
  QLabel* Picture() const { return FPicture; }
  QScrollArea* ScrollView() const { return FScroll; }
  QToolButton* LoadButton() const { return FLoad; }
  QToolButton* SaveButton() const { return FSave; }
  QToolButton* ClearButton() const { return FClear; }
  QAction* ActualSizeAction() const { return FActualSizeAction; }
  QAction* ScaleToFitAction() const { return FScaleToFitAction; }
  // Where pictures may be, inside the buttons' column.
  QSize FreeArea() const;

signals:
  void LoadRequested();
  void SaveRequested();
  void ClearRequested();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Relayout();
  QToolButton* MakeButton(int standardIcon, const QString& hint);
  bool PictureMouse(QEvent* event);
  bool ViewWheel(QWheelEvent* event);
  // The pointer over the picture: zoom in or zoom out, as a click would change it.
  QCursor HoverCursor() const;

  QWidget* FButtons = nullptr;
  QToolButton* FLoad = nullptr;
  QToolButton* FSave = nullptr;
  QToolButton* FClear = nullptr;
  QScrollArea* FScroll = nullptr;
  QLabel* FPicture = nullptr;
  QLabel* FSizeLabel = nullptr;
  QAction* FActualSizeAction = nullptr;
  QAction* FScaleToFitAction = nullptr;
  QMovie* FMovie = nullptr;
  QByteArray FBytes;
  QPixmap* FPixmap = nullptr;
  QSize FPictureSize;
  QPoint FMouseDown{-1, -1};
  bool FPanning = false;
};

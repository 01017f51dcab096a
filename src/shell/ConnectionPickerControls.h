// The controls the new-connection picker is built from: the picture tile that stands for one
// connection kind or hosted provider, and the filter check box with an icon between its box and
// its caption.
//
// Main thread only.
#pragma once

#include "model/ConnectionKinds.h"

#include <QCheckBox>
#include <QFrame>
#include <QIcon>

class QLabel;

class TConnectionButton : public QFrame {
  Q_OBJECT
public:
  explicit TConnectionButton(QWidget* owner = nullptr);

  // Sizes and fills the tile from its kind and provider.
  void SetupControls();

  bool Selected() const { return FSelected; }
  void SetSelected(bool value);
  int Row() const { return FRow; }
  int Column() const { return FColumn; }
  void SetGridPlace(int row, int column);
  TCCConnType ConnType() const { return FConnType; }
  int32_t ServiceProvider() const { return FServiceProvider; }
  TServiceVendor ServiceVendor() const { return FServiceVendor; }
  void SetChoice(TCCConnType type, int32_t provider, TServiceVendor vendor);
  // What the search matches, built anew on every read.
  QStringList Keywords() const;
  QString Caption() const;

signals:
  void Clicked();
  void DoubleClicked();
  // A mouse button went down on the tile.
  void Pressed();

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  QLabel* FImage;
  QLabel* FLabel;
  bool FSelected = false;
  int FRow = -1;
  int FColumn = -1;
  TCCConnType FConnType = ccUnknown;
  int32_t FServiceProvider = -1;
  TServiceVendor FServiceVendor = svDefault;
  bool FDown = false;
  bool FHot = false;
};

// A check box with an icon between its box and its caption.
class TImageCheckBox : public QCheckBox {
  Q_OBJECT
public:
  explicit TImageCheckBox(QWidget* owner = nullptr);
  void SetImage(const QIcon& icon);
  // Where the caption starts, from the left edge.
  int CaptionLeft() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QIcon FImage;
};

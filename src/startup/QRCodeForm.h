// The small borderless window that the about window's chat picture opens: the code to scan to
// follow the program's account, with a line under it. Enter, Escape or a click anywhere closes it.
#pragma once

#include <QDialog>

class QLabel;
class TImage;

class TQRCodeForm : public QDialog {
  Q_OBJECT
public:
  explicit TQRCodeForm(QWidget* owner = nullptr);

  TImage* imgQR() const { return FImgQR; }
  QLabel* Label1() const { return FLabel1; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  TImage* FImgQR;
  QLabel* FLabel1;
};

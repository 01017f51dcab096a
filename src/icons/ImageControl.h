// The image control of the forms: shows one picture, natural size or stretched to the control,
// optionally centred, or an animated picture that plays while it is shown.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class QMovie;

class TImage : public QWidget {
  Q_OBJECT

public:
  explicit TImage(QWidget* parent = nullptr);
  ~TImage() override;

  const QImage& Picture() const { return FPicture; }
  // A still picture; stops any animation.
  void SetPicture(const QImage& picture);
  // An animated picture, positioned on its first frame, that plays at once; the control owns it.
  void SetAnimation(std::unique_ptr<QMovie> movie);
  bool IsAnimated() const { return FMovie != nullptr; }
  void ClearPicture();

  bool Center() const { return FCenter; }
  void SetCenter(bool center);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool stretch);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage FPicture;
  std::unique_ptr<QMovie> FMovie;
  bool FCenter = false;
  bool FStretch = false;
};

/*
 * Reuses the splash window as a modal about box. InstallAboutBox registers a presenter; each call
 * of it builds a fresh TAboutForm, whose constructor reveals the link pictures and credits badge,
 * and returns without waiting for dismissal. The key and mouse handlers close the form or pass the
 * event to TSplashForm.
 */
#include "startup/AboutForm.h"

#include "icons/ImageControl.h"
#include "icons/ImageRoutines.h"
#include "workspace/ChartsWorkspaceHelp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <iterator>

namespace {

// The credits button: a round badge in the picture's colours.
QImage CreditsPicture(QSize size, qreal ratio)
{
  QImage picture = ClearImage(size, ratio);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0xF0, 0xF0, 0xF0));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRectF(QPointF(0, 0), size).adjusted(2, 2, -2, -2));
  painter.setPen(QColor(0x3A, 0xAD, 0xDA));
  QFont font = painter.font();
  font.setBold(true);
  // Sized in pixels from the height, the letter keeps its proportion to the badge: height 40 gives
  // 20.
  font.setPixelSize(size.height() / 2);
  painter.setFont(font);
  painter.drawText(QRectF(QPointF(0, 0), size), Qt::AlignCenter, QStringLiteral("i"));
  return picture;
}

} // namespace

TAboutForm::TAboutForm(QWidget* owner) : TSplashForm(owner)
{
  setObjectName(QStringLiteral("AboutForm"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFont(QApplication::font());
  imgCredit()->SetPicture(CreditsPicture(imgCredit()->size(), devicePixelRatioF()));
  imgCredit()->setCursor(Qt::PointingHandCursor);
  imgCredit()->setVisible(true);
  // The web site's link, which the splash keeps hidden.
  for (TImage* icon : ButtonList())
    icon->setVisible(true);
}

void TAboutForm::keyPressEvent(QKeyEvent* event)
{
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
    close();
    return;
  }
  TSplashForm::keyPressEvent(event);
}

void TAboutForm::mousePressEvent(QMouseEvent* event)
{
  // childAt gives the deepest visible child, or null over bare form, which falls through to the
  // splash.
  QWidget* target = childAt(event->position().toPoint());
  if (target == imBackground() || target == laVersion()) {
    close();
    return;
  }
  TSplashForm::mousePressEvent(event);
}

void InstallAboutBox()
{
  SetAboutBoxPresenter([](QWidget*) {
    auto* about = new TAboutForm;
    // Without a parent, the form is freed by closing; deletion is deferred, so handlers can return
    // after close().
    about->setAttribute(Qt::WA_DeleteOnClose);
    // Modality must be set before show() to take effect.
    about->setWindowModality(Qt::ApplicationModal);
    about->show();
    about->activateWindow();
    about->setFocus();
  });
}

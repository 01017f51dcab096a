/*
 * Builds a fixed-size, frameless dialog wholly in its constructor and closes it on a key or mouse
 * press. The children sit at absolute coordinates, so another window size needs new numbers for
 * the picture and the line.
 */
#include "startup/QRCodeForm.h"

#include "core/KestrUtils.h"
#include "icons/ImageControl.h"
#include "icons/ResourceImages.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

constexpr TColor CodeFormColor = 0xCCCCCC;
constexpr TColor CodeLineColor = 0x666666;

} // namespace

TQRCodeForm::TQRCodeForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), FImgQR(new TImage(this)), FLabel1(new QLabel(this))
{
  setObjectName(u"QRCodeForm"_s);
  setFixedSize(452, 377);
  SetPanelColor(this, CodeFormColor);
  // Centres on the owner's screen, or on the primary one without an owner; with no screen at all
  // the position is left alone.
  if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  // The white panel fills the form; the picture and the line lie on it.
  auto* panel = new QWidget(this);
  panel->setGeometry(rect());
  SetPanelColor(panel, clWhite);
  // Created after the picture and the line, the panel would otherwise be stacked above them and
  // hide them.
  panel->lower();
  FImgQR->setGeometry(125, 87, 200, 200);
  FImgQR->SetStretch(true);
  LoadPngResourceIntoImage(FImgQR, ScreenDpiResourceName(u"QRCODE"_s), true);
  FLabel1->setGeometry(0, 315, 450, 30);
  FLabel1->setAlignment(Qt::AlignCenter);
  QFont font = QApplication::font("QMessageBox");
  font.setPointSize(10);
  FLabel1->setFont(font);
  SetTextColor(FLabel1, CodeLineColor);
  FLabel1->setText(u"关注公众号: Deverir"_s);
}

void TQRCodeForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The picture and the line take no press of their own: a click anywhere reaches the form.
void TQRCodeForm::mousePressEvent(QMouseEvent* event)
{
  event->accept();
  close();
}

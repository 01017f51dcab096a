/*
 * Adds a reveal button to a line edit through a helper object that filters the edit's events. The
 * edit's echo mode is the only record of whether the text is revealed: clicks, key presses and the
 * picture read it, and Reveal and Mask change it along with the timer.
 */
#include "forms/PasswordEdit.h"

#include "core/DeverirTheme.h"
#include "icons/ImageCollections.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int RevealMilliseconds = 15000;

// The reveal button of a password edit; the edit owns it.
class TPasswordReveal final : public QObject {
public:
  explicit TPasswordReveal(QLineEdit* edit) : QObject(edit), FEdit(edit)
  {
    FAction = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
    ShowPicture();
    FAction->setVisible(false);
    QObject::connect(FAction, &QAction::triggered, this, [this] { Revealed() ? Mask() : Reveal(); });
    FTimer->setSingleShot(true);
    FTimer->setInterval(RevealMilliseconds);
    QObject::connect(FTimer, &QTimer::timeout, this, [this] { Mask(); });
    edit->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::KeyPress) {
      // The filter sees the key before the edit does, so the text is still empty at the first
      // character. Once visible, the button stays.
      if (!FAction->isVisible() && FEdit->text().isEmpty())
        FAction->setVisible(true);
      else if (Revealed())
        FTimer->start();
    } else if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
      // A theme switch redraws the picture for the new theme.
      ShowPicture();
    }
    return QObject::eventFilter(watched, event);
  }

private:
  bool Revealed() const { return FEdit->echoMode() == QLineEdit::Normal; }

  void ShowPicture()
  {
    FAction->setIcon(ImageTableIcon(Revealed() ? u"TB_Preview"_s : u"TB_Preview_Grey"_s, IsDarkTheme()));
  }

  void Reveal()
  {
    // Changed before ShowPicture, which picks the picture by the echo mode.
    FEdit->setEchoMode(QLineEdit::Normal);
    ShowPicture();
    FTimer->start();
  }

  void Mask()
  {
    FEdit->setEchoMode(QLineEdit::Password);
    ShowPicture();
    // Masking by click must not leave a timeout pending.
    FTimer->stop();
  }

  QLineEdit* FEdit;
  QAction* FAction;
  QTimer* FTimer = new QTimer(this);
};

} // namespace

void SetupPasswordEdit(QLineEdit* edit)
{
  if (!edit)
    return;
  edit->setEchoMode(QLineEdit::Password);
  // Owned by the edit; a second call would add a second button.
  new TPasswordReveal(edit);
}

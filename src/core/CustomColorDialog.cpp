/*
 * Runs Qt's colour dialog between a load and a save of the custom colours. QColorDialog holds
 * those colours statically for the whole application, so they are filled from the registry before
 * each dialog and read back after it is accepted. For a placed dialog, an event filter sends the
 * owner a placement event when the dialog is shown and applies the answer.
 */
#include "core/CustomColorDialog.h"

#include "platform/DeverirRegistry.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <array>

using namespace Qt::StringLiterals;

namespace {

const QString CustomColorsKey = u"\\Software\\Ambervale\\DeverirOrvanta\\CustomColors"_s;
constexpr int CustomColorCount = 16;
// Nine values are given; the language sets the remaining seven to zero, which is black.
constexpr std::array<TColor, CustomColorCount> DefaultCustomColors = {0x9D9DFF, 0x93D6FF, 0x84FFFF, 0xA0FFC8, 0xFFDCBE,
                                                                      0xFFC8FF, 0x9A5C10, 0xCC8000, 0x45F0FF};

// Stored names count from 1, so index 0 is "CustomColor1".
QString CustomColorName(int index) { return u"CustomColor%1"_s.arg(index + 1); }

void LoadCustomColors(const TDeverirRegistry& registry)
{
  for (int index = 0; index < CustomColorCount; ++index) {
    const TColor color = registry.ReadDword(CustomColorName(index)).value_or(DefaultCustomColors[index]);
    QColorDialog::setCustomColor(index, ColorRefToQColor(color));
  }
}

// Stops at the first failed write; the colours written before it stay stored.
bool SaveCustomColors(TDeverirRegistry& registry)
{
  for (int index = 0; index < CustomColorCount; ++index)
    if (!registry.WriteDword(CustomColorName(index), QColorToColorRef(QColorDialog::customColor(index))))
      return false;
  return true;
}

// Asks the owner, when the dialog opens, where the dialog should stand.
class TPlacementHook : public QObject {
public:
  // As a child of the dialog the hook is deleted along with it, so the plain FDialog pointer does
  // not outlive its target.
  TPlacementHook(QWidget* dialog, QWidget* owner) : QObject(dialog), FDialog(dialog), FOwner(owner)
  {
    dialog->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == FDialog && event->type() == QEvent::Show && FOwner) {
      TColorDialogPlacementEvent placement(FDialog->geometry());
      // sendEvent returns after the owner has handled the event, so the answer can be read from
      // the local object at once.
      QCoreApplication::sendEvent(FOwner, &placement);
      if (placement.Placed())
        FDialog->setGeometry(placement.Rect());
    }
    // The show event is only observed and still reaches the dialog.
    return false;
  }

private:
  QWidget* FDialog;
  QPointer<QWidget> FOwner;
};

bool ChooseColor(QWidget* owner, TColor initial, TColor& color, bool placed)
{
  TDeverirRegistry registry;
  if (!registry.OpenKey(CustomColorsKey, true))
    return false;
  LoadCustomColors(registry);
  QColorDialog dialog(owner);
  // The desktop's own colour dialogs keep no custom colours of ours.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setCurrentColor(ColorRefToQColor(initial));
  if (placed)
    new TPlacementHook(&dialog, owner);
  // After a cancel, changes to the custom colours are not stored.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Set before the save, so color already holds the choice even when storing fails and the result
  // is false.
  color = QColorToColorRef(dialog.selectedColor());
  return SaveCustomColors(registry);
}

} // namespace

bool ChooseCustomColor(QWidget* owner, TColor initial, TColor& color)
{
  return ChooseColor(owner, initial, color, false);
}

bool ChooseCustomColorPlaced(QWidget* owner, TColor initial, TColor& color)
{
  return ChooseColor(owner, initial, color, true);
}

// The colour dialog with the custom colours of the settings store, run for real.
#include "core/CustomColorDialog.h"

#include "platform/DeverirRegistry.h"

#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include "support/ContrastShots.h"
#include "support/ModalDialogs.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString CustomColorsKey = u"\\Software\\Ambervale\\DeverirOrvanta\\CustomColors"_s;

// Values are 0x00BBGGRR, so the first entry is a light red. The last seven slots are black.
constexpr std::array<TColor, 16> BuiltInColors = {
  0x9D9DFF, 0x93D6FF, 0x84FFFF, 0xA0FFC8, 0xFFDCBE, 0xFFC8FF, 0x9A5C10, 0xCC8000, 0x45F0FF, 0, 0, 0, 0, 0, 0, 0};

// Slots count from 0 but stored names from 1: index 15 is "CustomColor16".
QString ValueName(int index) { return u"CustomColor%1"_s.arg(index + 1); }

using TColorDialogAction = std::function<void(QColorDialog&)>;

// Must be called before the dialog is opened, since opening it blocks until the action has closed
// it again.
void OnColorDialog(TColorDialogAction act) { OnModalDialog<QColorDialog>(std::move(act)); }

// Qt keeps the custom colours in static storage shared by all colour dialogs, so no dialog
// instance is needed to read them.
std::array<TColor, 16> DialogCustomColors()
{
  std::array<TColor, 16> colors{};
  for (int index = 0; index < 16; ++index)
    colors[index] = QColorToColorRef(QColorDialog::customColor(index));
  return colors;
}

// Gives each test an empty key in the settings store and a way to read back what the dialog left
// there.
class CustomColorDialog : public testing::Test {
protected:
  // Values stored by an earlier test would otherwise be offered in place of the defaults.
  void SetUp() override
  {
    TDeverirRegistry registry;
    registry.DeleteKey(CustomColorsKey);
  }

  // A slot stays empty when the key cannot be opened, which keeps "not stored" apart from a stored
  // black of 0.
  static std::array<std::optional<uint32_t>, 16> StoredColors()
  {
    std::array<std::optional<uint32_t>, 16> stored;
    TDeverirRegistry registry;
    if (registry.OpenKeyReadOnly(CustomColorsKey))
      for (int index = 0; index < 16; ++index)
        stored[index] = registry.ReadDword(ValueName(index));
    return stored;
  }
};

TEST_F(CustomColorDialog, FirstUseOffersTheBuiltInColoursAndStoresAllOnConfirm)
{
  QWidget owner;
  owner.show();
  std::array<TColor, 16> offered{};
  TColor initialShown = 0;
  // Runs while ChooseCustomColor is waiting, so the locals it captures by reference are still
  // alive. The offered colours are read before slot 15 is changed.
  OnColorDialog([&](QColorDialog& dialog) {
    offered = DialogCustomColors();
    initialShown = QColorToColorRef(dialog.currentColor());
    QColorDialog::setCustomColor(15, QColor(1, 2, 3));
    dialog.setCurrentColor(QColor(0x10, 0x20, 0x30));
    dialog.accept();
  });
  TColor chosen = 0xABCDEF;
  EXPECT_TRUE(ChooseCustomColor(&owner, RGB(0x40, 0x50, 0x60), chosen));
  EXPECT_EQ(offered, BuiltInColors);
  EXPECT_EQ(initialShown, RGB(0x40, 0x50, 0x60));
  EXPECT_EQ(chosen, RGB(0x10, 0x20, 0x30));
  const auto stored = StoredColors();
  // The untouched slots must be written too, not just the edited one.
  for (int index = 0; index < 15; ++index)
    EXPECT_EQ(stored[index], BuiltInColors[index]) << index;
  EXPECT_EQ(stored[15], RGB(1, 2, 3));
}

TEST_F(CustomColorDialog, StoredColoursAreOfferedAndMissingOnesTakeTheirDefaults)
{
  {
    // The inner scope closes the registry object before the dialog reads the store. SetUp removed
    // the key, so it has to be created here.
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKey(CustomColorsKey, true));
    ASSERT_TRUE(registry.WriteDword(ValueName(0), 0x010203));
    ASSERT_TRUE(registry.WriteDword(ValueName(12), 0x0A0B0C));
  }
  std::array<TColor, 16> offered{};
  OnColorDialog([&](QColorDialog& dialog) {
    offered = DialogCustomColors();
    dialog.reject();
  });
  // A recognisable start value shows that cancelling leaves the output alone.
  TColor chosen = 0xABCDEF;
  EXPECT_FALSE(ChooseCustomColorPlaced(nullptr, 0, chosen));
  std::array<TColor, 16> expected = BuiltInColors;
  expected[0] = 0x010203;
  expected[12] = 0x0A0B0C;
  EXPECT_EQ(offered, expected);
  EXPECT_EQ(chosen, 0xABCDEFu);
}

TEST_F(CustomColorDialog, CancelWritesNothing)
{
  OnColorDialog([](QColorDialog& dialog) {
    // The edit reaches Qt's shared colours at once, yet the rejected dialog must not carry it into
    // the store.
    QColorDialog::setCustomColor(0, QColor(9, 9, 9));
    dialog.reject();
  });
  TColor chosen = 0x123456;
  EXPECT_FALSE(ChooseCustomColor(nullptr, 0xFFFFFF, chosen));
  EXPECT_EQ(chosen, 0x123456u);
  for (const auto& value : StoredColors())
    EXPECT_FALSE(value.has_value());
}

// An owner that answers the placement request with a rectangle of its own.
class TPlacingOwner : public QWidget {
public:
  bool event(QEvent* event) override
  {
    // The cast below is valid just for this event type; everything else goes to QWidget.
    if (event->type() != TColorDialogPlacementEvent::PlacementType)
      return QWidget::event(event);
    auto* placement = static_cast<TColorDialogPlacementEvent*>(event);
    Asked = placement->Rect();
    // A null Wanted records the request but leaves the proposed rectangle as it is.
    if (!Wanted.isNull())
      placement->Place(Wanted);
    return true;
  }

  QRect Wanted;
  QRect Asked;
};

TEST_F(CustomColorDialog, PlacedDialogStandsWhereItsOwnerWantsIt)
{
  TPlacingOwner owner;
  owner.show();
  QRect shownAt;
  // The first run learns the dialog's natural place and size. The target is shifted by 37 and 23
  // pixels at the same size, so the second run can match it only by being moved.
  OnColorDialog([&](QColorDialog& dialog) {
    owner.Wanted = QRect(dialog.geometry().topLeft() + QPoint(37, 23), dialog.size());
    dialog.reject();
  });
  TColor chosen = 0;
  ChooseCustomColorPlaced(&owner, 0, chosen);
  ASSERT_FALSE(owner.Asked.isEmpty());
  const QRect wanted = owner.Wanted;

  OnColorDialog([&](QColorDialog& dialog) {
    shownAt = dialog.geometry();
    dialog.reject();
  });
  ChooseCustomColorPlaced(&owner, 0, chosen);
  EXPECT_EQ(shownAt, wanted);

  // The unplaced dialog never asks.
  owner.Asked = QRect();
  OnColorDialog([](QColorDialog& dialog) { dialog.reject(); });
  // Wanted is still set and Asked was just cleared, so a placement request would leave a rectangle
  // behind.
  ChooseCustomColor(&owner, 0, chosen);
  EXPECT_TRUE(owner.Asked.isNull());
}

// The colour dialog as the user sees it in both themes at one and two device pixels per logical
// pixel: its labels and buttons read as text must, and its parts sit without gaps between them.
TEST_F(CustomColorDialog, TheDialogStandsOutInBothThemes)
{
  // The shots are taken while the dialog is open, and label and button places are measured when
  // the function is called. The chosen colour does not matter here.
  OnColorDialog([](QColorDialog& dialog) {
    ExpectContrastInShots(&dialog, u"custom-colour-dialog"_s,
                          [&dialog] { return LabelPlaces(&dialog, &dialog) + ButtonPlaces(&dialog, &dialog); });
    dialog.reject();
  });
  TColor chosen = 0;
  ChooseCustomColor(nullptr, RGB(0x40, 0x50, 0x60), chosen);
}

} // namespace

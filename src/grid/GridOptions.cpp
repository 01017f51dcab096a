#include "grid/GridOptions.h"

#include "core/ColorRoutines.h"
#include "core/NumberTexts.h"
#include "core/OptionsNotifier.h"
#include "theme/ThemePalette.h"

namespace {

// The grid shows memo texts in its cells while this flag is set.
constexpr uint8_t GridShowsMemo = 0x20;

QColor OptionColor(TColor color) { return color == clNone ? QColor() : ColorRefToQColor(color); }

} // namespace

TGridColors GridColorsFromOptions(const TDeverirOptions& options)
{
  TGridColors colors;
  colors.Color1 = OptionColor(options.GridColor1);
  colors.Color2 = OptionColor(options.GridColor2);
  colors.Color3 = OptionColor(options.GridColor3);
  colors.EditColor = OptionColor(options.GridEditColor);
  colors.EditColorDark = OptionColor(options.GridEditColorDark);
  colors.RowShading = options.RowShading;
  return colors;
}

TGridDisplayFormats GridFormatsFromOptions(const TDeverirOptions& options)
{
  TGridDisplayFormats formats;
  formats.ShowMemo = (options.GridDisplayFlags & GridShowsMemo) != 0;
  formats.ShowThousandsSeparator = options.ShowThousandsSeparator;
  if (options.UseLocaleNumberFormat) {
    const TNumberSeparators separators = SystemNumberSeparators();
    formats.DecimalSeparator = separators.Decimal;
    formats.ThousandSeparator = separators.Thousands;
  }
  formats.IntegerFormat = options.IntegerFormat;
  formats.FloatFormat = options.FloatFormat;
  formats.DateFormat = options.DateFormat;
  formats.TimeFormat = options.TimeFormat;
  formats.DateTimeFormat = options.DateTimeFormat;
  return formats;
}

void ApplyGridOptions(TDeverirGrid& grid, const TDeverirOptions& options)
{
  TGridColors colors = GridColorsFromOptions(options);
  // What the host set beyond the options stays.
  const TGridColors& current = grid.Colors();
  colors.NullFontColor = current.NullFontColor;
  colors.CachedUpdateDeleteColor = current.CachedUpdateDeleteColor;
  colors.CachedUpdateDeleteFontColor = current.CachedUpdateDeleteFontColor;
  grid.SetColors(colors);
  TGridDisplayFormats formats = GridFormatsFromOptions(options);
  formats.ShowNull = grid.DisplayFormats().ShowNull;
  formats.NullDisplayStr = grid.DisplayFormats().NullDisplayStr;
  formats.ShowImage = grid.DisplayFormats().ShowImage;
  grid.SetDisplayFormats(formats);
}

void FollowGridOptions(TDeverirGrid& grid)
{
  ApplyGridOptions(grid, DeverirOptions);
  QObject::connect(&OptionsNotifier(), &TOptionsNotifier::OptionsChanged, &grid,
                   [grid = &grid] { ApplyGridOptions(*grid, DeverirOptions); });
}

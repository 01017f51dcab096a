/*
 * Turns an options struct into the colours and value formats of a data grid and keeps the grid in
 * step with it. Two functions build fresh colour and format structs; ApplyGridOptions completes
 * them with the grid's own values for the fields no option covers, then sets both.
 * FollowGridOptions does this once at the start and again on each OptionsChanged signal.
 */
#include "grid/GridOptions.h"

#include "core/ColorRoutines.h"
#include "core/NumberTexts.h"
#include "core/OptionsNotifier.h"
#include "theme/ThemePalette.h"

namespace {

// An invalid QColor stands for "not set". The comparison is by value, so picking exactly the
// default colour also counts as unset.
QColor OptionColor(TColor color, TColor defaultColor)
{
  return color == defaultColor || color == clNone ? QColor() : ColorRefToQColor(color);
}

} // namespace

TGridColors GridColorsFromOptions(const TDeverirOptions& options, const TDeverirOptions& defaults)
{
  TGridColors colors;
  colors.Color1 = OptionColor(options.GridColor1, defaults.GridColor1);
  colors.Color2 = OptionColor(options.GridColor2, defaults.GridColor2);
  colors.Color3 = OptionColor(options.GridColor3, defaults.GridColor3);
  colors.EditColor = OptionColor(options.GridEditColor, defaults.GridEditColor);
  colors.EditColorDark = OptionColor(options.GridEditColorDark, defaults.GridEditColorDark);
  colors.RowShading = options.RowShading;
  return colors;
}

TGridDisplayFormats GridFormatsFromOptions(const TDeverirOptions& options)
{
  TGridDisplayFormats formats;
  formats.ShowThousandsSeparator = options.ShowThousandsSeparator;
  // With the option off, the separators stay as a fresh TGridDisplayFormats has them.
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
  TGridColors colors = GridColorsFromOptions(options, DeverirOptionDefaults);
  // What the host set beyond the options stays.
  const TGridColors& current = grid.Colors();
  // The struct was built anew, so these three are carried over before SetColors replaces the
  // grid's set.
  colors.NullFontColor = current.NullFontColor;
  colors.CachedUpdateDeleteColor = current.CachedUpdateDeleteColor;
  colors.CachedUpdateDeleteFontColor = current.CachedUpdateDeleteFontColor;
  grid.SetColors(colors);
  TGridDisplayFormats formats = GridFormatsFromOptions(options);
  formats.ShowNull = grid.DisplayFormats().ShowNull;
  formats.NullDisplayStr = grid.DisplayFormats().NullDisplayStr;
  formats.ShowMemo = grid.DisplayFormats().ShowMemo;
  formats.ShowImage = grid.DisplayFormats().ShowImage;
  grid.SetDisplayFormats(formats);
}

void FollowGridOptions(TDeverirGrid& grid)
{
  ApplyGridOptions(grid, DeverirOptions);
  // The grid is the context object, so the connection ends with it and the captured pointer is not
  // used afterwards.
  QObject::connect(&OptionsNotifier(), &TOptionsNotifier::OptionsChanged, &grid,
                   [grid = &grid] { ApplyGridOptions(*grid, DeverirOptions); });
}

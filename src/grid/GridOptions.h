// A data grid shown by the options: its row colours and shading, edit colour and the display
// formats of its values, taken from the options now and again whenever they change.
#pragma once

#include "core/DeverirOptions.h"
#include "grid/DeverirGrid.h"

// The grid's colours and formats from the options. A colour option left at its default (or at
// clNone) stays unset, so that the grid follows its palette and reads in either theme; a colour
// the user chose is the grid's.
TGridColors GridColorsFromOptions(const TDeverirOptions& options, const TDeverirOptions& defaults);
TGridDisplayFormats GridFormatsFromOptions(const TDeverirOptions& options);
void ApplyGridOptions(TDeverirGrid& grid, const TDeverirOptions& options);

// Applies the current options to the grid and keeps it in step with them.
void FollowGridOptions(TDeverirGrid& grid);

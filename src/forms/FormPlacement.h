// Window positions in the settings store, independent of the screen scale, and the
// conversions between pixels and milli-points (a thousandth of a pixel at 96 pixels per inch).
//
// A position key holds "Maximize", "Left", "Top", "Width", "Height" in pixels and, for base
// forms, the same four in milli-points ("LeftMilliPt", ...), which win on reading: a window
// saved on a 150 % screen comes back at the same physical size on a 100 % one. The scale of a
// screen is its device-pixel ratio (pixels per inch = 96 × that ratio).
//
// Main thread only. The routines never throw: a failure answers false and leaves the form.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QScreen;
class QWidget;

int PixelToMilliPtByScale(int value, float scale);
int MilliPtToPixelByScale(int value, float scale);

bool SaveFormPosition(const QString& key, QWidget* form);
// Reads the key and places the form; maximized gets the stored flag, which the caller applies.
bool LoadFormPosition(const QString& key, QWidget* form, bool restoreSize, bool& maximized);
// LoadFormPosition that never maximises.
bool RestoreFormPosition(const QString& key, QWidget* form, bool restoreSize);

// Fits a window about to show into the available area of its screen (its parent's, when it has
// a parent): its size and minimum size are capped to that area less the frame the window manager
// adds, and it is centred on its parent's window, or on the screen without one, inside the area.
// Content that cannot shrink that far belongs in a scroll area.
void FitWindowToScreen(QWidget* window);
// A window taller than its screen's free area takes the height its layout asks instead, where that
// fits; the rest is left to FitWindowToScreen.
void FitHeightToLayoutOnLowScreen(QWidget* window);

// Once a window shows, the frame it really has (none without a window manager) replaces the
// room FitWindowToScreen kept for one: the window takes the size it wanted, as far as the
// available area leaves beside that frame, and stays inside the area.
void RefitWindowToScreen(QWidget* window, QSize wanted);

// Moves a window's frame to topLeft, shrinking the window (not below its minimum size) where it
// would run past the available area of its screen and then moving it back inside that area.
// A new window cascaded from another stays on the screen that way.
void MoveWindowWithinScreen(QWidget* window, QPoint topLeft);

// The scale of a screen; the device-pixel ratio unless replaced (tests place windows on
// screens of other scales than the one they run on).
using TScreenScaleFunc = float (*)(const QScreen* screen);
float ScreenScale(const QScreen* screen);
TScreenScaleFunc SetScreenScaleFunc(TScreenScaleFunc func);
// The scale that converts a size in Qt's device-independent pixels (a window's geometry, a pane's
// width) to milli-points and back: only the part of the screen's scale that its device pixel
// ratio does not carry, so that a 2x session stores and reads the same size as a 1x one.
float GeometryScale(const QScreen* screen);

// The colour picker dialog: the ten colours confirmed last, rows of palette swatches that the
// caller supplies, a preview, "More Colors..." for the platform colour dialog, an optional opacity
// and copy and paste of the colour as text. The recent colours are kept in the settings store
// under the program's key + "\ColorPicker" as "Color0" (newest) to "Color9".
//
// Main thread only.
#pragma once

#include "core/ColorRoutines.h"
#include "forms/BaseForm.h"
#include "theme/ThemedControls.h"

#include <QList>

#include <functional>

class QAction;
class TButton;

// One colour swatch; also the base of the control panels' colour control.
class TColorPanel : public TPanel {
  Q_OBJECT
public:
  explicit TColorPanel(QWidget* parent = nullptr);

  TColor DisplayColor() const { return FDisplayColor; }
  TColor DisplayMouseOverColor() const { return FDisplayMouseOverColor; }
  // The colour, and a lighter one for while the mouse is over the swatch.
  virtual void setDisplayColor(TColor AColor);
  bool IsTransparent = false;
  bool IncludeOpacity = false;
  int Opacity = 100;
  bool IsSelected = false;
  bool IsMouseEnter() const { return FIsMouseEnter; }

  // The selection mark when selected, else a frame that stands off the colour in the theme.
  TColor GetMarkColor() const;
  // The swatch's colour as the tool tip shows it.
  void UpdateHint();
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();

signals:
  void Clicked(TColorPanel* sender);
  void DoubleClicked(TColorPanel* sender);

protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  TColor FDisplayColor = 0xFFFFFF;
  TColor FDisplayMouseOverColor = 0xFFFFFF;
  bool FIsMouseEnter = false;
};

// The current choice over a black and white ground, so that its opacity shows.
class TColorPreviewPanel : public TPanel {
  Q_OBJECT
public:
  explicit TColorPreviewPanel(QWidget* parent = nullptr);

  TColor BorderColor = 0x808080;
  TColor DisplayColor = 0;
  bool IncludeOpacity = false;
  int Opacity = 0;
  void UpdateHint();

signals:
  void Clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The tool tip of a swatch or the preview: "#RRGGBB[AA]" and "r, g, b[, o%]".
QString ColorHintText(TColor color, bool includeOpacity, int opacity);
// The lighter colour shown under the mouse: luminance (0 to 240) raised by a quarter of what is
// left to white, at least 20 and at most 35.
TColor MouseOverColor(TColor color);

class TColorPickerForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TColorPickerForm(QWidget* owner = nullptr);

  // The number of palette rows, and the colours of one row (an empty row is left out).
  std::function<unsigned()> OnGetColorSeriesTemplateCount;
  std::function<QList<TColor>(TColorPickerForm* sender, unsigned AIndex)> OnGetColorSeriesValues;

  // Once, after the callbacks are set and before the dialog is shown.
  void PrepareShow(TColor AColor, bool AIncludeOpacity, int AOpacity);

  TColor ColorPicked() const { return FColor; }
  bool IncludeOpacity() const { return FIncludeOpacity; }
  int Opacity() const { return FOpacity; }

  const QList<TColorPanel*>& RecentColors() const { return FRecentColors; }
  const QList<QList<TColorPanel*>>& PaletteRows() const { return FColors; }
  TColorPreviewPanel* ColorPreview() const { return FColorPreview; }
  TTrackBar* OpacityTrackBar() const { return tbOpacity; }
  TSpinEdit* OpacitySpinEdit() const { return seOpacity; }
  // From the window's top edge to the first recent swatch's top.
  int ObtainRecentColorTop() const;

  void acCopyExecute();
  void acPasteExecute();
  void btMoreColorsClick();
  void btOKClick();
  void SwatchClick(TColorPanel* swatch);

  void ApplyTheme() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TColorPanel* NewSwatch();
  void ReadRecentColors();
  void WriteRecentColors();
  void BuildPaletteRows();
  void LayoutSwatches();
  void FitToPalettes();
  void SelectMatchingSwatch();
  void ClearSwatchSelection();
  void UpdatePreviewColor();
  void SyncOpacity(QObject* sender);
  void SetOpacityControlsEnabled(bool enabled);
  bool eventFilter(QObject* watched, QEvent* event) override;

  TPanel* plMain;
  TLabel* laRecents;
  TLabel* laPalettes;
  TButton* btMoreColors;
  TPanel* plOpacity;
  TLabel* laOpacity;
  TTrackBar* tbOpacity;
  TSpinEdit* seOpacity;
  TLabel* laOpacityUnit;
  TPanel* plSeparator1;
  TPanel* plBottom;
  // A line along the edge, over the panels: the dialog may stand framed by nothing over a chart
  // of its own face.
  QFrame* FEdge;
  TButton* btOK;
  TButton* btCancel;
  QAction* acCopy;
  QAction* acPaste;

  TColor FColor = 0;
  bool FIncludeOpacity = false;
  int FOpacity = 100;
  bool FSelectingTransparent = false;
  QList<TColorPanel*> FRecentColors;
  QList<QList<TColorPanel*>> FColors;
  TColorPreviewPanel* FColorPreview = nullptr;
};

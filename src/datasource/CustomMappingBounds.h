// The two bounds of a range rule as the mapping rule dialog and the source values popup edit
// them: per bound a text box, a browse button "..." (date and time sources only) that switches
// the bound to a date picker and/or a time picker, and an "Inclusive" check box; below them the
// range text as a preview ("10 <= Value < 20").
//
// A bound text that does not read as a date or time when browse is pressed stays in its text box
// and an error below the preview says what was expected; an empty text starts the pickers at
// today and now.
//
// Main thread only.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QToolButton;
class TBaseForm;

class TMappingBoundsPanel final : public QWidget {
  Q_OBJECT
public:
  enum TBound { LowerBound = 0, UpperBound = 1 };

  // twoLinePreview: a date-time range with both bounds breaks after "Value".
  TMappingBoundsPanel(TBaseForm* form, QWidget* parent, bool twoLinePreview);

  // Sets the panel up for a source of that field type, the bound text boxes editWidth wide with a
  // browse button and editWidthAlone without one (both before the screen's scale).
  void Prepare(int32_t sourceFieldType, int editWidth, int editWidthAlone);
  // Fills both bounds without reacting, then shows the preview once.
  void SetBounds(const QString& lower, const QString& upper, bool includeLower, bool includeUpper);

  // The bound's text: its text box, else its pickers ("yyyy-mm-dd hh:nn:ss", "yyyy-mm-dd",
  // "hh:nn:ss").
  QString BoundText(TBound bound) const;
  bool Inclusive(TBound bound) const;
  // Writes the text of each bound that shows pickers back into its text box.
  void WritePickersBack();
  // Browse: moves the bound's text into its pickers and shows them.
  void ShowBoundPickers(TBound bound);
  bool ShowsPickers(TBound bound) const { return FBounds[bound].Pickers; }

  QLineEdit* Edit(TBound bound) const { return FBounds[bound].Edit; }
  QToolButton* Browse(TBound bound) const { return FBounds[bound].Browse; }
  QDateEdit* DateEdit(TBound bound) const { return FBounds[bound].Date; }
  QTimeEdit* TimeEdit(TBound bound) const { return FBounds[bound].Time; }
  QCheckBox* InclusiveBox(TBound bound) const { return FBounds[bound].Inclusive; }
  QLabel* Preview() const { return FPreview; }
  QLabel* Error() const { return FError; }

signals:
  // Pickers were shown for the bound (the panel grew).
  void PickersShown();

private:
  struct TBoundControls {
    QLabel* Caption = nullptr;
    QLineEdit* Edit = nullptr;
    QToolButton* Browse = nullptr;
    QDateEdit* Date = nullptr;
    QTimeEdit* Time = nullptr;
    QCheckBox* Inclusive = nullptr;
    bool Pickers = false;
  };
  void CreateBound(TBound bound, int row);
  void UpdatePreview();
  bool ShowsDate() const;
  bool ShowsTime() const;

  TBaseForm* FForm;
  bool FTwoLinePreview;
  bool FFilling = false;
  int32_t FSourceFieldType = 0;
  TBoundControls FBounds[2];
  QLabel* FPreviewCaption = nullptr;
  QLabel* FPreview = nullptr;
  QLabel* FError = nullptr;
};

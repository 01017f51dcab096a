// The paging and record groups of the data editor's bottom bar: the page buttons (first,
// previous, next, last), the page number box, the page setting button with the page size box and
// the limit check box, and the record buttons of the form and tree views. The controller owns the
// page, the page size and the limit switch; the frame gives it its buttons, its connection kind
// and its grid through TDataEditPageBarHost, and does the moves the bar asks for (saving first)
// when told. Main thread only.
#pragma once

#include "dataeditor/KDBNavigator.h"

#include <QObject>

#include <cstdint>
#include <optional>

class QCheckBox;
class QLineEdit;
class QToolButton;
class QWidget;
class TDatasetGridModel;

class TDataEditPageBarHost {
public:
  virtual ~TDataEditPageBarHost() = default;
  // A button of the bottom bar with its picture and hint.
  virtual QToolButton* MakePageBarButton(QWidget* parent, const QString& image, const QString& hint) = 0;
  // Whether the rows are documents (the setting button then speaks of documents).
  virtual bool PagesDocuments() const = 0;
  // The grid's model, or nil.
  virtual TDatasetGridModel* PageBarGridModel() const = 0;
  // What the frame's host says of the paging, where it says anything.
  virtual std::optional<int64_t> HostPage() = 0;
  virtual std::optional<int64_t> HostLimit() = 0;
  virtual std::optional<bool> HostUseLimit() = 0;
};

class TDataEditPageBar : public QObject {
  Q_OBJECT
public:
  // Makes the two groups' panels (hidden record group) under bar; the frame places them.
  TDataEditPageBar(TDataEditPageBarHost& host, QWidget* bar);

  QWidget* PageControls() const { return FPageControls; }
  QWidget* RecordControls() const { return FRecordControls; }
  // Builds the page group (with the limit check box where asked) and the record group, once each.
  void DrawPageControls(bool useLimitControls);
  void DrawRecordControls();
  // Shows the groups of the view with the host's page, page size and limit switch.
  void Update(bool pageView, bool recordView, bool recordControls);
  // Writes the page number into its box and offers First and Previous only where a page lies
  // before.
  void ShowPage(int page);
  // Offers Next and Last unless the rows shown are known to be the last page's.
  void UpdateLaterPageButtons();
  // Shows the page buttons and the page box while the limit is on.
  void ShowPageButtons(bool shown);
  // Shows or hides the page size box (the setting button's click).
  void TogglePageSetting();

  int Page() const { return FPage; }
  int Limit() const { return FLimit; }
  bool UseLimit() const { return FUseLimit; }
  bool PageControlsDrawn() const { return FPageControlsDrawn; }
  QLineEdit* NoOfRowsEdit() const { return FNoOfRows; }
  QLineEdit* NoOfPagesEdit() const { return FNoOfPages; }
  QCheckBox* NoOfRowsCheck() const { return FLimitCheck; }
  QWidget* NoOfRowsPanel() const { return FNoOfRowsPanel; }
  QToolButton* PageButton(TKNavigateBtn move) const;
  QToolButton* PageSettingButton() const { return FPageButtons[4]; }
  QToolButton* RecordButton(TKNavigateBtn move) const;

signals:
  // A page or record button was clicked.
  void PageMoveAsked(TKNavigateBtn move);
  void RecordMoveAsked(TKNavigateBtn move);
  // The page size (rows) or the page number box was entered with a new value, now stored.
  void BoxChanged(bool rows);
  // The limit check box was clicked; the limit and page size are stored.
  void LimitToggled();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BoxEntered(QLineEdit* box, bool rows);
  void LimitClicked();
  TDataEditPageBarHost& FHost;
  QWidget* FPageControls;
  QWidget* FRecordControls;
  QWidget* FNoOfRowsPanel = nullptr;
  QLineEdit* FNoOfRows = nullptr;
  QLineEdit* FNoOfPages = nullptr;
  QCheckBox* FLimitCheck = nullptr;
  QToolButton* FPageButtons[5] = {};
  QToolButton* FRecordButtons[4] = {};
  bool FPageControlsDrawn = false;
  int FPage = -1;
  int FLimit = 1000;
  bool FUseLimit = true;
};

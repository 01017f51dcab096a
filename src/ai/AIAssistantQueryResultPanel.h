// What the run panels of a script editor's and a data viewer's AI Actions share: the pages of the
// states (error, loading, the kind's own query page, the result), sized to their content while
// they are compact, and the result page's frame: a header with the action's name, the
// configuration that answered, the expand button and the request line, the kind's views below
// it, and a bar with Compare, Save and Edit on the left and Back and Close on the right, the
// kind's own controls beside them.
#pragma once

#include "ai/AIAssistantQueryPanel.h"

class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TAIAssistantQueryResultPanel : public TAIAssistantQueryPanel {
  Q_OBJECT
public:
  explicit TAIAssistantQueryResultPanel(QWidget* parent = nullptr);

  QWidget* plResult = nullptr;
  QLabel* laResultTopTitle = nullptr;
  QLabel* laResultTopConfig = nullptr;
  QLineEdit* edResultTopRequest = nullptr;
  QToolButton* btResultBottomCompare = nullptr;
  QToolButton* btResultBottomSave = nullptr;
  QPushButton* btResultBottomEdit = nullptr;
  QPushButton* btResultBottomBack = nullptr;
  QPushButton* btResultBottomClose = nullptr;

  // In the compact states (error, loading, a query page) the panel's present size, laid out
  // first by GetDefaultSize, which a sizing asks before the limits; else the base sizes.
  QSize GetDefaultSize() override;
  QSize GetMaximumSize() override;
  QSize GetMinimumSize() override;

protected:
  // A part of the pages in the panels' colour.
  static QWidget* NewPart(QWidget* parent);
  // Makes the result page. compareToolTip: the Compare toggle's; headerBottomMargin: the space
  // under the request line.
  void CreateResultPage(const QString& compareToolTip, int headerBottomMargin);
  // The views between the header and the bar (each added with the stretch given).
  void AddResultView(QWidget* view, int stretch = 1);
  // A control of the bar's left group (after Edit) or of its right one (before Close).
  void AddResultBarLeft(QWidget* control);
  void AddResultBarRight(QWidget* control);
  // The row of the request line, for what goes beside it.
  QHBoxLayout* ResultRequestRow() const { return FRequestRow; }
  // The header's texts: the name ("Untitled" for none), the configuration that answered, the
  // request line shown only with a request.
  void ShowResultHeader(const QString& name, const QString& request);
  // Save, Edit and Back shown as the kind allows.
  void ShowResultBarButtons();

  // The page of a state besides error, loading and result; nil for a kind that has none.
  virtual QWidget* QueryPage() const { return nullptr; }
  virtual void LayoutQuery() {}
  virtual void LayoutResult() = 0;
  virtual bool GetCanGoBack() const = 0;
  virtual bool GetCanEdit() const = 0;
  virtual bool GetCanSave() const = 0;
  // Back and Close; Close takes no apply with it.
  virtual void GoBack() { DoEdit(); }
  virtual void CloseWithoutApply();

  // The page of the state shown and laid out; the compact ones take their content's height.
  void UpdateLayout();
  bool IsCompactState() const;
  void IsHistoryChanged() override { UpdateLayout(); }
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  // The Compare toggle's picture in the theme's look.
  void ShowCompareImage();

  QVBoxLayout* FPage = nullptr;
  QHBoxLayout* FBar = nullptr;
  int FBarLeftAdded = 0;
  QHBoxLayout* FRequestRow = nullptr;
};

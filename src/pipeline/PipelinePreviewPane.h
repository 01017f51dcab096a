// One preview of the pipeline designer: a title (none for an empty one), then "No Preview", a message (an error, cut to
// its first 4096 characters) or the documents of a preview dataset in a read-only data grid, and
// a status line with the record text ("Document 1 of 20", "No Documents", with what the sample
// held where it may not be the whole collection, wrapped onto more lines in a narrow pane) or
// "Preview Outdated" after its mark. In the title row three buttons choose how the documents show:
// the grid, the tree of the current document, or every document as JSON text ("// 1", the
// document, a blank line, "// 2", ...). Each preview keeps its own choice, also across the
// datasets it is given. In the JSON text the current
// document is the one under the caret: moving the caret moves the record (the record text and
// the grid's current row follow), and the text opens at the current document. Under the tree the
// first, previous, next and last record buttons move the record. A right click on the grid's
// cells, titles or row indicators opens the data editor's menus of a read-only result.
#pragma once

#include "DeverirAbi.h"

#include <QWidget>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class TDataEditFrame;

class TPipelinePreviewPane : public QWidget {
  Q_OBJECT
public:
  // What the pane shows.
  enum TShown { psNothing = 0, psDataset = 1, psMessage = 2 };
  // How the documents of a dataset show.
  enum TDocumentView { dvGrid, dvTree, dvJson };

  TPipelinePreviewPane(const QString& title, uint32_t parentFormID, QWidget* parent = nullptr);

  void ShowNothing();
  void ShowMessage(const QString& message);
  // The dataset of the form service, read-only; nil shows nothing.
  void ShowDataset(TDeverirHandle formService, TDeverirHandle dataset);
  // The grid lets go of its dataset (the core library replaces it with the next preview).
  void Detach();
  void SetOutdated(bool outdated);
  // Said after the record text ("a sample of the first 1,000 input documents"); empty for none.
  void SetSampleNote(const QString& note);
  // Puts a button at the right end of the title row.
  void AddTitleButton(QWidget* button);

  TShown Shown() const { return FShown; }
  bool IsOutdated() const { return FOutdated; }
  QString Message() const;
  QString RecordText() const;
  QString StatusText() const;
  // The mark before "Preview Outdated", shown while the preview is outdated.
  QLabel* OutdatedMark() const { return FOutdatedMark; }
  TDataEditFrame* Grid() const { return FGrid; }

  // The view buttons ("Grid View", "Tree View", "JSON View"), enabled while documents show.
  QToolButton* ViewButton(TDocumentView view) const;
  TDocumentView DocumentView() const { return FView; }
  void SetDocumentView(TDocumentView view);
  // The JSON text of the documents, while the JSON view shows them.
  QPlainTextEdit* JsonView() const;

protected:
  void changeEvent(QEvent* event) override;
  // The status line keeps the height of its lines as its width changes.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdateStatus();
  void UpdateOutdatedMark();
  // The record buttons under the tree: after the grid's save step, the move to the record.
  void ConnectRecordButtons();
  QWidget* CreateViewButtons();
  // Shows the dataset in the chosen view.
  void ShowView();

  QLabel* FTitle = nullptr;
  QHBoxLayout* FTitleRow = nullptr;
  QStackedWidget* FPages = nullptr;
  QLabel* FNoPreview = nullptr;
  QPlainTextEdit* FMessage = nullptr;
  TDataEditFrame* FGrid = nullptr;
  QLabel* FOutdatedMark = nullptr;
  QLabel* FStatus = nullptr;
  QButtonGroup* FViewButtons = nullptr;
  TDocumentView FView = dvGrid;
  TShown FShown = psNothing;
  bool FOutdated = false;
  QString FSampleNote;
};

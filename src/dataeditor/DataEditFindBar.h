// TDataEditFindBar: the data editor's find bar under the views. It is made when first asked for
// (most frames never show it) with the grid's handler (TSearchBar2HandlerForDataEdit), which
// finds in the cells (marking them in the form view too) and replaces in the shown rows; the tree
// and JSON views put their own handlers on the bar while they show and take them off again.
// While a search walks the dataset the controller tells it (SearchStarted, SearchEnded), and a
// replace-all likewise (ReplaceStarted, ReplaceEnded); meanwhile the frame cannot close. Closing the bar after a replace-all asks whether to apply or discard the
// replacements first (through the saving), and the bar closes unless the question was cancelled.
//
// The controller owns the bar, the grid's handler and the search state. Main thread only.
#pragma once

#include <QObject>

#include <memory>

class QBoxLayout;
class QWidget;
class TDataEditFrame;
class TDataEditSaving;
class TItemViewSearchGrid;
class TSearchBar2Frame;
class TSearchBar2Handler;
class TSearchBar2HandlerForMemoAndGrid;

class TDataEditFindBar : public QObject {
  Q_OBJECT
public:
  // The bar goes into layout before the widget before once made.
  TDataEditFindBar(TDataEditFrame& frame, TDataEditSaving& saving, QBoxLayout* layout, QWidget* before);
  ~TDataEditFindBar() override;

  // Both make the bar when first asked for.
  TSearchBar2Frame* Bar();
  TSearchBar2HandlerForMemoAndGrid* GridHandler();
  // Whether no search is walking the dataset.
  bool CanClose() const { return FCanClose; }

  // A view's own handler takes the bar while the view shows, and leaves it (closed, the grid's
  // handler on the bar again) when the view goes.
  void Attach(TSearchBar2Handler* handler);
  void Detach(TSearchBar2Handler* handler);
  // Ctrl+F (show the bar) or F3 (find the next match) with the view's handler; nil: the grid's.
  void FindKey(TSearchBar2Handler* viewHandler, bool next);
  // The bar's close button and Escape.
  void CloseFind();
  // The handler on the bar while its replace-all waits for Apply or Discard; nil otherwise.
  TSearchBar2Handler* WaitingReplaceAll() const;
  // Stops a Find Data search before its dataset is closed or replaced.
  void StopDatasetSearch();
  // The handler on the bar, when it was made, stops its run and forgets what it found or
  // replaced: the rows are about to be read anew.
  void CancelRun();
  // The bar's controls, when it was made, off while the rows are read anew and on again.
  void SetControlsEnabled(bool enabled);
  // The frame closes: a search dropped now tells nobody, and no handler stays on the bar.
  void ForgetFrame();
  void ReleaseBar();

signals:
  void SearchStarted();
  void SearchEnded();
  void ReplaceStarted();
  void ReplaceEnded();

private:
  void Setup();

  TDataEditFrame& FFrame;
  TDataEditSaving& FSaving;
  QBoxLayout* FLayout;
  QWidget* FBefore;
  TSearchBar2Frame* FBar = nullptr;
  std::unique_ptr<TItemViewSearchGrid> FSearchGrid;
  std::unique_ptr<TSearchBar2HandlerForMemoAndGrid> FHandler;
  bool FCanClose = true;
};

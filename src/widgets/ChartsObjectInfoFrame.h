// The object information pane: the properties of one object as a column of rows, a caption
// above each value, read-only value boxes that can be selected and copied, status rows with an
// icon and groups of name/value pairs; or a title for a multiple selection; or an empty-state
// text. The rows come from information lines (name=value, a group line carrying its own lines),
// either the object's own or a list a host hands over. A title panel with the object's picture,
// name and kind can sit above the rows. Main thread only.
#pragma once

#include "model/CMObject.h"

#include <QFrame>
#include <QHash>
#include <QList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class TCMBase;
class TCopyToClipboardButton;

class TChartsObjectInfoFrame : public QFrame {
  Q_OBJECT
public:
  explicit TChartsObjectInfoFrame(QWidget* parent = nullptr);
  ~TChartsObjectInfoFrame() override;

  uint32_t ParentFormID() const { return FParentFormID; }
  void SetParentFormID(uint32_t value) { FParentFormID = value; }
  TCMBase* CMObject() const { return FCMObject; }
  bool ShowTitlePanel() const { return FShowTitlePanel; }
  void SetShowTitlePanel(bool value) { FShowTitlePanel = value; }
  // Read the object's lines again on every resize; at a new width the rows are laid out again
  // either way, so wrapped values follow the width.
  bool ResizeInfo() const { return FResizeInfo; }
  void SetResizeInfo(bool value) { FResizeInfo = value; }
  // The space above the rows; a host may show it as a top margin of its own height.
  QWidget* MarginPanel() const { return plMargin; }

  void PrepareShow();
  void ApplyTheme();
  // One object; nil is ignored.
  void SetObject(TCMBase* object);
  // Lines a host hands over; the lines stay the caller's.
  void SetObject(const QString& title, const QString& titleImageResourceName, const QString& subtitle,
                 const TCMInfoLines& objectInfos);
  // A multiple selection; an empty list is ignored.
  void SetMultipleObject(const QList<TCMBase*>& objects);
  void SetEmptyObject();
  void Clear();

  // The rows now shown: captions, value texts (single- and multi-line boxes, group names too)
  // and status icons.
  QStringList Captions() const;
  QStringList Values() const;
  QList<QWidget*> ValueBoxes() const { return FValues; }
  // The copy button of a value box (nil for a group's names), shown while the mouse is over the
  // box or the button.
  TCopyToClipboardButton* CopyButtonOf(QWidget* valueBox) const { return FCopyButtonOf.value(valueBox); }
  TCopyToClipboardButton* TitleCopyButton() const { return FTitleCopyPanel; }
  QList<QLabel*> StatusIcons() const { return FImages; }
  int StatusRowCount() const { return FImages.size(); }
  QString EmptyText() const;
  // The height the rows take below the title's margin, which a host that shows them whole gives
  // the pane; RowsLaidOut tells when it changed.
  int RowsHeight() const;
  QString TitleText() const;
  QString SubtitleText() const;
  bool IsShowingRows() const;
  bool IsTitleShown() const;

signals:
  // The rows were laid out anew: another object, other lines or another width.
  void RowsLaidOut();

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The controls that rows take from the previous rows before new ones are made.
  struct TRowPools {
    QList<QLabel*> Images;
    QList<QLabel*> Labels;
    QList<QLineEdit*> Edits;
    QList<QPlainTextEdit*> Memos;
    QList<TCopyToClipboardButton*> CopyButtons;
  };

  void UpdatePanels();
  void RefreshTitle();
  void PlaceTitle();
  void ShowTitle(const QString& title);
  void ElideTitle();
  void LoadTitleImages(const QString& image, const QString& overlay);
  void LoadObject(TCMBase* object);
  void LoadObject(const TCMInfoLines& lines);
  int AddPairRow(TRowPools& pools, int y, const QString& name, const QString& value);
  int AddGroupRow(TRowPools& pools, int y, const QString& caption, const QStringList& lines);
  QLabel* TakeLabel(QList<QLabel*>& pool);
  QLineEdit* TakeEdit(TRowPools& pools);
  QPlainTextEdit* TakeMemo(TRowPools& pools, bool wrapped, const QString& value);
  int MeasureHeight(const QString& value, bool wrapped, int width) const;
  TCopyToClipboardButton* MakeCopyButton(QWidget* parent);
  void AttachCopyButton(TRowPools& pools, QWidget* valueBox);
  // The buttons' face follows the theme, as the pane's background does.
  void ColourCopyButtons();

  QLabel* plEmpty;
  QWidget* plClient;
  QScrollArea* sbContent;
  QWidget* plContent;
  QWidget* plMargin;
  QWidget* plObjectInfo;
  QWidget* plTitle;
  QLabel* TitleImage;
  QLabel* TitleImageOverlap;
  QLineEdit* edTitle;
  QLabel* laSubtitle;

  uint32_t FParentFormID = 0;
  TCMBase* FCMObject = nullptr;
  QString FTitle;
  // The whole title; the box may show it shortened.
  QString FShownTitle;
  QString FTitleImageResourceName;
  QString FSubtitle;
  // The lines the rows show, laid out again when the pane's width changes.
  TCMInfoLines FLines;
  QList<QLabel*> FImages;
  QList<QLabel*> FLabels;
  QList<QWidget*> FValues;
  QList<TCopyToClipboardButton*> FCopyPanels;
  QHash<QWidget*, TCopyToClipboardButton*> FCopyButtonOf;
  TCopyToClipboardButton* FTitleCopyPanel;
  bool FShowObjectLog = false;
  bool FShowMultipleObjectLog = false;
  bool FShowTitlePanel = false;
  bool FResizeInfo = false;
  bool FLoading = false;
};

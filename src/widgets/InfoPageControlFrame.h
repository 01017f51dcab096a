// The information pages frame of the workspace window and the designers: a row of image tabs,
// one per page, a title panel (title, subtitle, 64-pixel title image with an overlay, an optional
// "Share" link and a message of up to four lines with its icon), a section header with the
// active page's caption, and the pages, of which only the active one shows. The title and the
// message each offer a copy button while the mouse is over them. A host may show a title pane of
// its own instead of the standard title. Main thread only.
#pragma once

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TCopyToClipboardButton;
class TInfoPage;

class TInfoPageControlFrame : public QFrame {
  Q_OBJECT
public:
  explicit TInfoPageControlFrame(QWidget* parent = nullptr);

  TInfoPage* addPage(QWidget* control, const QString& tabHint, const QString& defaultTabImageResouceName,
                     const QString& selectedTabImageResouceName, bool showTitle, bool showSectionHeader);
  // Activates the page through its tab, as a click would; a page not in the list, or whose tab is
  // hidden, is ignored.
  void setActivePage(TInfoPage* page);
  void setActivePage(int index);
  // Takes a page out of the frame (it stays the frame's child, hidden); a page not in the list or
  // an index outside it is ignored. A page removed before the active one keeps that page active;
  // removing the active page makes the first remaining page active, or none when none remains.
  // No OnPageChanged is raised.
  void removePage(TInfoPage* page);
  void removePage(int index);
  // The tab row shows for two or more pages, and for a single page unless this is set.
  bool HideTabForSinglePage() const { return FHideTabForSinglePage; }
  void SetHideTabForSinglePage(bool hide);
  bool IsTabRowShown() const { return !PanelTop->isHidden(); }
  // Hides or shows the page's tab; hiding the active page activates the first page. Either way
  // OnPageChanged is raised with the first page.
  void SetPageHidden(TInfoPage* page, bool hidden);
  bool IsPageHidden(TInfoPage* page) const;
  void SetPageHeaderHidden(TInfoPage* page, bool hidden);
  // A page's new caption (its tab's hint and, while active, the section header) and tab pictures.
  void UpdateTabInfo(TInfoPage* page, const QString& tabHint, const QString& defaultTabImageResouceName,
                     const QString& selectedTabImageResouceName);
  // msgImgIndex: an item of the program's 16-pixel image collection shown beside the message; a
  // negative index shows none. Ignored while the host's title pane is shown.
  void setTitlePanelDetails(const QString& title, const QString& subtitle, const QString& titleResourceName,
                            const QString& overlapResourceName, const QString& msg, int msgImgIndex);
  // customize: the host's pane stands in the title panel in place of the standard title, which
  // comes back without it. The panel is as high as the pane, and has no height while the pane is
  // hidden. A pane given before is taken off the frame (it stays the host's).
  void setCustomizeTitle(bool customize, QWidget* newTitlePane);
  // Draws the pictures again for the theme now current and the widget's screen; the colours
  // follow the theme by themselves.
  void applyTheme(bool dark);

  int getPageCount() const { return int(FPages.size()); }
  TInfoPage* ActivePage() const;
  QString TitleText() const;
  // The title's picture and its status overlay as shown now (none when there is none).
  QPixmap TitlePicture() const;
  QPixmap TitleOverlayPicture() const;
  QString SubtitleText() const;
  QString MessageText() const;
  bool IsShareShown() const;
  bool IsTitlePanelShown() const;
  QString SectionHeaderText() const;
  QToolButton* TabOf(TInfoPage* page) const;
  QToolButton* TitleCopyButton() const;
  QToolButton* MessageCopyButton() const;
  // The message's icon as shown now (none when there is none) and the width of its place.
  QPixmap MessagePicture() const;
  int MessageImageWidth() const;
  int TitlePanelHeight() const;

  std::function<void(TInfoPage* page)> OnPageChanged;
  // Assigning it offers the "Share" link at the next setTitlePanelDetails.
  std::function<void()> OnShare;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // A switch of theme redraws the tabs' pictures in the new theme's variant.
  void changeEvent(QEvent* event) override;

private:
  void Activate(int index, bool raiseEvent);
  void BindColors();
  void ReloadTabImages();
  void ShowTitlePictures();
  void RefreshHeaders();
  void UpdateTabRow();
  void ShowMessagePicture();
  void FollowCopyButton(QObject* watched, QEvent* event);
  void FollowCustomizedTitle();

  // The whole title; the box may show it shortened.
  QString FTitle;
  QString FTitleResourceName;
  QString FOverlapResourceName;

  QList<TInfoPage*> FPages;
  QList<QToolButton*> FTabs;
  int FActivePageIndex = -1;
  bool FHideTabForSinglePage = false;
  QWidget* PanelTop;
  QWidget* PanelTitle;
  QLabel* TitleImage;
  QLabel* TitleImageOverlap;
  QLineEdit* edTitle;
  QLabel* laSubtitle;
  QLabel* laShare;
  QWidget* FMessagePanel;
  QWidget* FMessageImagePanel;
  QLabel* FMessageImage;
  int FMessageImageIndex = -1;
  QPlainTextEdit* FMessageMemo;
  TCopyToClipboardButton* FTitleCopyButton;
  TCopyToClipboardButton* FMessageCopyButton;
  QPointer<QWidget> FCustomizedTitle;
  QWidget* PanelSectionHeader;
  QLabel* SectionHeaderLabel;
  QWidget* FPageHost;
};

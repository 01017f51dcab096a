// The information pages frame of the workspace window and the designers: a row of image tabs,
// one per page, a title panel (title, subtitle, 64-pixel title image with an overlay, an optional
// "Share" link and a message of up to four lines), a section header with the active page's
// caption, and the pages, of which only the active one shows. Main thread only.
#pragma once

#include <QFrame>
#include <QList>
#include <QPixmap>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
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
  void setTitlePanelDetails(const QString& title, const QString& subtitle, const QString& titleResourceName,
                            const QString& overlapResourceName, const QString& msg, int msgImgIndex);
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

  std::function<void(TInfoPage* page)> OnPageChanged;
  // Assigning it offers the "Share" link at the next setTitlePanelDetails.
  std::function<void()> OnShare;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Activate(int index, bool raiseEvent);
  void BindColors();
  void ReloadTabImages();
  void ShowTitlePictures();
  void RefreshHeaders();
  void UpdateTabRow();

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
  QPlainTextEdit* FMessageMemo;
  QWidget* PanelSectionHeader;
  QLabel* SectionHeaderLabel;
  QWidget* FPageHost;
};

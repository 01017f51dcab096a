// The in-window message strip that forms lay over their content to report an error, a
// warning, progress, success or a hint: a coloured band with a status image, an optional
// title, the message, an optional link, and on the right action buttons, image buttons and a
// dismiss cross. It can hide itself after a delay and free itself when it does. The owning
// form positions, shows and hides it; the bar lays out its own children and sets its height.
//
// TBufferNotificationBar holds changes back for a minimum time so that a loading state does not
// flash before the result replaces it.
//
// Main thread only.
#pragma once

#include "core/ColorRoutines.h"
#include "theme/OverlayPanel.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QLabel;
class QToolButton;
class TButton;
class TCopyToClipboardButton;
class TLabel;
class TSpeedButton;

enum TNotificationBarStyle { nbsError, nbsInfo, nbsLoading, nbsReady, nbsWarning, nbsUnknown };

class TNotificationBar : public TOverlayPanel {
  Q_OBJECT
public:
  using TClick = std::function<void()>;

  // The status images, as indexes of the program's 16 × 16 image collection.
  enum TImageIndex {
    iiError = 167,
    iiInformation = 229,
    iiLoadingFirst = 241, // "OV_Loading_Indicator_01" .. _20 at 241 .. 260
    iiReady = 410,
    iiUnknown = 496,
    iiWarning = 507,
    iiSearchClose = 711,
    iiSearchCloseDark = 712,
  };
  static constexpr int LoadingFrames = 20;
  static constexpr int LoadingInterval = 40;

  explicit TNotificationBar(QWidget* parent = nullptr);
  ~TNotificationBar() override;

  // Extra images after the status image; indexes out of range are ignored.
  int AddImage(const QPixmap& image);
  int AddImage(int imageIndex);
  void SetImage(int index, const QPixmap& image);
  void SetImage(int index, int imageIndex);
  void SetImageVisible(int index, bool visible);
  void ClearAllImages();

  // Action buttons, left to right in the order added.
  int AddButton(const QString& caption, TClick onClick);
  void SetButtonCaption(int index, const QString& caption);
  void SetButtonEnabled(int index, bool enabled);
  void SetButtonVisible(int index, bool visible);
  void ClearAllButtons();
  // An error with its help link and one button per action caption, in order, replacing the
  // previous ones; a click hands the button's caption to onClick.
  void ShowErrorWithActions(const QString& message, const QString& url, const QString& urlCaption,
                            const QStringList& actionCaptions, const std::function<void(const QString&)>& onClick);

  // Image buttons, between the action buttons and the dismiss cross.
  int AddPngSpeedButton(int imageIndex, const QString& hint, TClick onClick);
  void SetPngSpeedButtonEnabled(int index, bool enabled);
  void SetPngSpeedButtonVisible(int index, bool visible);
  void ClearAllPngSpeedButtons();

  bool AutoHideAndFree = false;
  virtual bool AutoHideEnabled() const;
  virtual void SetAutoHideEnabled(bool enabled);
  virtual int AutoHideInterval() const;
  virtual void SetAutoHideInterval(int milliseconds);
  virtual QString Message() const;
  virtual void SetMessage(const QString& message);
  virtual Qt::Alignment MessageAlignment() const { return FMessageAlignment; }
  virtual void SetMessageAlignment(Qt::Alignment alignment) { FMessageAlignment = alignment; }
  virtual TColor MessageColor() const { return FMessageColor; }
  virtual void SetMessageColor(TColor color);
  virtual QString URL() const { return FURL; }
  virtual void SetURL(const QString& url);
  virtual QString URLCaption() const;
  virtual void SetURLCaption(const QString& caption);
  virtual bool ShowCopyButton() const { return FShowCopyButton; }
  virtual void SetShowCopyButton(bool show);
  virtual bool ShowDismissButton() const;
  virtual void SetShowDismissButton(bool show);
  virtual TNotificationBarStyle Style() const { return FStyle; }
  virtual void SetStyle(TNotificationBarStyle style);
  virtual QString Title() const;
  virtual void SetTitle(const QString& title);
  TColor TitleColor() const { return FTitleColor; }
  virtual void SetTitleColor(TColor color);
  virtual bool WordWrap() const;
  virtual void SetWordWrap(bool wrap);
  virtual void UpdateLayout();
  // Re-colours the bar for the dark or the light theme: the background and title colour of its
  // style and the message colour; the theme dispatch calls it after the children.
  void ApplyTheme(bool dark);

  TClick OnAutoHide;
  TClick OnDismiss;

  // What the bar shows, for the owner and for tests.
  int StatusImageIndex() const { return FStatusImageIndex; }
  QLabel* MessageLabel() const;
  QLabel* TitleLabel() const;
  QLabel* URLLabel() const;
  QToolButton* DismissButton() const;
  TCopyToClipboardButton* CopyButton() const { return FDefaultCopyButton; }
  QList<TButton*> Buttons() const { return FButtonList; }
  QList<QLabel*> Images() const { return FImageList; }
  QList<TSpeedButton*> PngSpeedButtons() const { return FPngSpeedButtonList; }
  TColor BarColor() const { return FBarColor; }

  // The picture of an image of the collection at the widget's density.
  static QPixmap CollectionImage(int imageIndex, const QWidget* widget);
  // The picture for a box logicalSize pixels square at that many device pixels per logical pixel.
  static QPixmap CollectionImage(int imageIndex, int logicalSize, qreal ratio);

protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void ParentChanged();
  void LoadStatusImage(int imageIndex);
  void LoadingStep();
  void AutoHideTimerTimer();
  void SetBarColor(TColor color);
  void SizeButton(TButton* button, const QString& caption);
  void URLClick();
  int S(int value) const;

  QTimer FAutoHideTimer;
  QLabel* FDefaultImage;
  QTimer FDefaultImageTimer;
  int FLoadingTag = 0;
  TLabel* FDefaultTitleLabel;
  TLabel* FDefaultMessageLabel;
  Qt::Alignment FMessageAlignment = Qt::AlignLeft;
  TLabel* FURLLinkLabel;
  TCopyToClipboardButton* FDefaultCopyButton;
  TSpeedButton* FDefaultDismissButton;
  int FDismissImageIndex = 0;
  QList<QLabel*> FImageList;
  QList<TButton*> FButtonList;
  QList<TSpeedButton*> FPngSpeedButtonList;
  bool FShowCopyButton = false;
  TNotificationBarStyle FStyle = nbsWarning;
  QString FURL;
  TColor FMessageColor;
  TColor FTitleColor;
  TColor FBarColor = 0;
  int FStatusImageIndex = 0;
};

class TBufferNotificationBar : public TNotificationBar {
  Q_OBJECT
public:
  explicit TBufferNotificationBar(QWidget* parent = nullptr);

  virtual bool BufferEnabled() const { return FBufferTimer.isActive(); }
  virtual void SetBufferEnabled(bool enabled);
  virtual int BufferInterval() const { return FBufferTimer.interval(); }
  virtual void SetBufferInterval(int milliseconds) { FBufferTimer.setInterval(milliseconds); }
  virtual bool CanEndBuffer() const { return FCanEndBuffer; }
  virtual void SetCanEndBuffer(bool canEnd);
  TClick OnBufferEnded;

  void SetAlpha(int value) override;
  void SetAutoHideEnabled(bool enabled) override;
  void SetMessage(const QString& message) override;
  void SetMessageColor(TColor color) override;
  void SetShowCopyButton(bool show) override;
  void SetShowDismissButton(bool show) override;
  void SetStyle(TNotificationBarStyle style) override;
  void SetTitle(const QString& title) override;
  void SetTitleColor(TColor color) override;
  void SetWordWrap(bool wrap) override;

protected:
  virtual void ApplyPendingSettings();
  virtual void SavePendingSettings();
  virtual void EndBuffer();

private:
  void BufferTimerTimer();

  QTimer FBufferTimer;
  bool FCanEndBuffer = true;
  int FPendingAlpha = 255;
  bool FPendingAutoHideEnabled = false;
  QString FPendingMessage;
  TColor FPendingMessageColor;
  bool FPendingShowCopyButton = false;
  bool FPendingShowDismissButton = false;
  TNotificationBarStyle FPendingStyle = nbsWarning;
  QString FPendingTitle;
  TColor FPendingTitleColor;
  bool FPendingWordWrap = false;
};

TNotificationBar* CreateNotificationBar(QWidget* parent);
TNotificationBar* CreateDismissibleNotificationBar(QWidget* parent, TNotificationBar::TClick onDismiss);
TNotificationBar* CreateReloadNotificationBar(QWidget* parent, TNotificationBar::TClick onReload,
                                              TNotificationBar::TClick onDismiss);

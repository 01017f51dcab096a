/*
 * Turns a byte array into a still pixmap or a running movie and keeps it laid out in a scroll
 * area. SetBytes drops the old picture, decodes the new one under a memory limit and picks the
 * mode through SetActualSize. The mode lives in the two checkable actions, and Relayout derives
 * the shown size from it after a mode change or a resize. Mouse and wheel events reach the class
 * through eventFilter, which serves clicks, drags and scrolling. At most one of FMovie and FPixmap
 * is set, and the movie reads from FBytes as long as it lives.
 */
#include "dataeditor/ImageSideEditor.h"

#include "dataeditor/SideEditorRules.h"
#include "theme/ThemePalette.h"
#include "widgets/ChartsWorkspaceUtilities.h"

#include <QAction>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The most memory one decoded picture may take, in bytes (four bytes a pixel).
constexpr qint64 MaxPictureBytes = 256LL * 1024 * 1024;
// Kept free on each side of the picture, so FreeArea takes it off twice in both directions.
constexpr int Margin = 10;

} // namespace

TImageSideEditor::TImageSideEditor(QWidget* parent) : QWidget(parent)
{
  setObjectName(u"PanelEditorImage"_s);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FButtons = new QWidget(this);
  FButtons->setObjectName(u"PanelEditorImageLeft"_s);
  auto* buttons = new QVBoxLayout(FButtons);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(0);
  FLoad = MakeButton(QStyle::SP_DialogOpenButton, u"Load"_s);
  FSave = MakeButton(QStyle::SP_DialogSaveButton, u"Save to disk"_s);
  FClear = MakeButton(QStyle::SP_DialogResetButton, u"Clear"_s);
  buttons->addWidget(FLoad);
  buttons->addWidget(FSave);
  buttons->addWidget(FClear);
  buttons->addStretch();
  layout->addWidget(FButtons);
  connect(FLoad, &QToolButton::clicked, this, &TImageSideEditor::LoadRequested);
  connect(FSave, &QToolButton::clicked, this, &TImageSideEditor::SaveRequested);
  connect(FClear, &QToolButton::clicked, this, &TImageSideEditor::ClearRequested);

  FScroll = new QScrollArea(this);
  FScroll->setObjectName(u"sbImageView"_s);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setAlignment(Qt::AlignCenter);
  // Made without a parent because setWidget below hands the label to the scroll area, which then
  // owns it.
  FPicture = new QLabel;
  FPicture->setObjectName(u"RawImage"_s);
  FPicture->setAlignment(Qt::AlignCenter);
  FPicture->setMouseTracking(true);
  FPicture->installEventFilter(this);
  FScroll->setWidget(FPicture);
  FScroll->viewport()->installEventFilter(this);
  layout->addWidget(FScroll, 1);

  FSizeLabel = new QLabel(this);
  FSizeLabel->setObjectName(u"laImageSize"_s);
  // The label lies over the scroll area, so the mouse must pass through it to the picture beneath.
  FSizeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

  FActualSizeAction = new QAction(u"Actual Size"_s, this);
  FScaleToFitAction = new QAction(u"Scale to Fit"_s, this);
  for (QAction* action : {FActualSizeAction, FScaleToFitAction}) {
    action->setCheckable(true);
    addAction(action);
  }
  FScaleToFitAction->setChecked(true);
  // The actions are bound by triggered, not toggled: SetActualSize calls setChecked on both, which
  // emits toggled but not triggered, so it does not call itself again.
  connect(FActualSizeAction, &QAction::triggered, this, [this] { SetActualSize(true); });
  connect(FScaleToFitAction, &QAction::triggered, this, [this] { SetActualSize(false); });
  setContextMenuPolicy(Qt::ActionsContextMenu);
  BindThemeColor(this, QPalette::Window, TThemeColor::PictureBackdrop);
  BindThemeColor(FButtons, QPalette::Window, TThemeColor::PictureButtons);
  BindThemeColor(FSizeLabel, QPalette::WindowText, TThemeColor::PictureSizeText);
  Clear();
}

// The pixmap is no QObject and has no parent to delete it, unlike the widgets and the movie.
TImageSideEditor::~TImageSideEditor() { delete FPixmap; }

QToolButton* TImageSideEditor::MakeButton(int standardIcon, const QString& hint)
{
  auto* button = new QToolButton(FButtons);
  button->setAutoRaise(true);
  button->setToolTip(hint);
  button->setIcon(style()->standardIcon(QStyle::StandardPixmap(standardIcon)));
  button->setFixedSize(30, 30);
  return button;
}

void TImageSideEditor::Clear() { SetBytes({}); }

bool TImageSideEditor::HasPicture() const { return FPictureSize.isValid() && !FPictureSize.isEmpty(); }

void TImageSideEditor::SetBytes(const QByteArray& bytes)
{
  // The movie reads the bytes it was given: it goes before they are replaced.
  FPicture->clear();
  delete FMovie;
  FMovie = nullptr;
  // A member copy, not the argument, backs the buffer below, because a movie goes on reading its
  // frames after this method returns.
  FBytes = bytes;
  FSizeLabel->setText(ImageSizeText(bytes.size()));
  FSizeLabel->adjustSize();
  delete FPixmap;
  FPixmap = nullptr;
  FPictureSize = {};
  FScroll->horizontalScrollBar()->setValue(0);
  FScroll->verticalScrollBar()->setValue(0);
  // An empty format means the first bytes name no known picture; the decoding is skipped and the
  // label stays hidden.
  const QByteArray format = ImageFormatOfSignature(bytes);
  if (!format.isEmpty()) {
    auto* buffer = new QBuffer(&FBytes, this);
    buffer->open(QIODevice::ReadOnly);
    QImageReader reader(buffer, format);
    // At four bytes a pixel, 8192 x 8192 comes to exactly 256 MiB and still passes, while 8193 x
    // 8192 does not. The product is taken in qint64 because an int could overflow on a large
    // header size. A header without a size is let through to the decoder.
    const QSize size = reader.size();
    // A size the header names beyond the limit is never decoded.
    const bool allowed = !size.isValid() || qint64(size.width()) * size.height() * 4 <= MaxPictureBytes;
    if (allowed && format == "gif") {
      FMovie = new QMovie(buffer, format, this);
      // QMovie does not own its device, so the buffer becomes its child and goes when the movie is
      // deleted.
      buffer->setParent(FMovie);
      // The first frame has to be decoded before currentImage can give the picture's size.
      if (FMovie->isValid() && FMovie->jumpToFrame(0))
        FPictureSize = FMovie->currentImage().size();
    } else if (allowed) {
      const QImage image = reader.read();
      if (!image.isNull()) {
        FPixmap = new QPixmap(QPixmap::fromImage(image));
        FPictureSize = image.size();
      }
    }
    if (!FMovie)
      delete buffer;
    // A movie without a usable first frame is dropped, and its buffer with it, so Relayout finds
    // neither a movie nor a pixmap.
    if (FMovie && !HasPicture()) {
      delete FMovie;
      FMovie = nullptr;
    }
  }
  FPicture->setVisible(HasPicture());
  // Runs for bytes without a picture too, since it also resets the mode and the layout; those end
  // in Scale to Fit.
  SetActualSize(HasPicture() && FitsAtActualSize(FPictureSize, FreeArea()));
}

// The editor's own size is the base, not the viewport's, so scroll bars do not change the result:
// 400 x 300 with a 30 pixel button column leaves 350 x 280.
QSize TImageSideEditor::FreeArea() const
{
  return {width() - FButtons->width() - 2 * Margin, height() - 2 * Margin};
}

bool TImageSideEditor::ActualSize() const { return FActualSizeAction->isChecked(); }

// Sets both actions, so one is checked and the other not even when the user picks the mode already
// on. The checks come before Relayout because ActualSize reads them.
void TImageSideEditor::SetActualSize(bool actualSize)
{
  FActualSizeAction->setChecked(actualSize);
  FScaleToFitAction->setChecked(!actualSize);
  Relayout();
  if (actualSize && HasPicture()) {
    // A picture larger than the view starts scrolled to its middle.
    QScrollBar* horizontal = FScroll->horizontalScrollBar();
    QScrollBar* vertical = FScroll->verticalScrollBar();
    // The middle of the scroll range: 0 to 300 starts at 150. Relayout has to resize the label
    // first, since the ranges follow from its size.
    horizontal->setValue((horizontal->maximum() + horizontal->minimum()) / 2);
    vertical->setValue((vertical->maximum() + vertical->minimum()) / 2);
  }
}

QSize TImageSideEditor::ShownSize() const
{
  if (!HasPicture())
    return {};
  return ActualSize() ? FPictureSize : ScaleToFitRect(FPictureSize, FreeArea()).size();
}

void TImageSideEditor::Relayout()
{
  const QSize shown = ShownSize();
  // In Scale to Fit the scroll area stretches the label over the viewport; at actual size the
  // label gets its size by hand below.
  FScroll->setWidgetResizable(!ActualSize());
  if (FMovie) {
    FMovie->setScaledSize(shown);
    FPicture->setMovie(FMovie);
    FMovie->start();
  } else if (FPixmap) {
    FPicture->setPixmap(ActualSize() ? *FPixmap
                                     : FPixmap->scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  // The label is never smaller than the picture and otherwise nearly fills the viewport, so the
  // centered picture sits in the middle. In a 300 x 200 viewport a 100 x 80 picture gets a 299 x
  // 199 label, and a 500 x 100 one gets 500 x 199.
  if (ActualSize())
    FPicture->resize(shown.expandedTo(FScroll->viewport()->size() - QSize(1, 1)).expandedTo(shown));
  FSizeLabel->move(FButtons->width() + 4, 4);
  FSizeLabel->raise();
}

void TImageSideEditor::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  Relayout();
}

bool TImageSideEditor::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FPicture && PictureMouse(event))
    return true;
  if (watched == FScroll->viewport() && event->type() == QEvent::Wheel)
    return ViewWheel(static_cast<QWheelEvent*>(event));
  return QWidget::eventFilter(watched, event);
}

bool TImageSideEditor::ViewWheel(QWheelEvent* event)
{
  // The wheel scrolls the picture up and down by as much as it turned, never sideways and never
  // zooming.
  const int delta = event->angleDelta().y();
  if (delta == 0)
    return false;
  QScrollBar* vertical = FScroll->verticalScrollBar();
  // A positive delta moves the view up: a turn of 120 lowers the scroll value by 120, and the
  // scroll bar keeps the result in its range.
  vertical->setValue(vertical->value() - delta);
  event->accept();
  return true;
}

QCursor TImageSideEditor::HoverCursor() const
{
  // The pointer tells what a click does: a picture at its own size that sits in free room grows
  // to fit, a larger one shrinks; a fitted picture shown larger than itself shrinks back to its
  // own size, else it grows.
  const QSize view = FScroll->viewport()->size();
  // For example, a 1000 x 800 picture fitted to 500 x 400 offers to grow, and a 20 x 20 one fitted
  // to 200 x 200 offers to shrink.
  const QSize shown = ShownSize();
  const bool zoomIn = ActualSize()
                        ? FPictureSize.width() < view.width() && FPictureSize.height() < view.height()
                        : !(shown.width() > FPictureSize.width() && shown.height() > FPictureSize.height());
  return ProgramCursor(zoomIn ? 1 : 2);
}

// Watches the label's events without consuming them. FMouseDown holds the last press or drag
// point, with (-1, -1) for none, and FPanning tells a drag from a click until the release.
bool TImageSideEditor::PictureMouse(QEvent* event)
{
  switch (event->type()) {
  case QEvent::Enter:
    FPicture->setCursor(HoverCursor());
    return false;
  case QEvent::MouseButtonPress:
    // Global coordinates, because panning moves the label under the pointer and would shift local
    // ones.
    FMouseDown = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    return false;
  case QEvent::MouseMove: {
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    const bool larger = FPicture->width() > FScroll->viewport()->width() ||
                        FPicture->height() > FScroll->viewport()->height();
    if (FMouseDown != QPoint(-1, -1) && ActualSize() && larger) {
      FPanning = true;
      FPicture->setCursor(ProgramCursor(4));
      // The picture follows the pointer: 10 pixels to the right lower the horizontal value by 10.
      FScroll->horizontalScrollBar()->setValue(FScroll->horizontalScrollBar()->value() + FMouseDown.x() - at.x());
      FScroll->verticalScrollBar()->setValue(FScroll->verticalScrollBar()->value() + FMouseDown.y() - at.y());
      // Each move scrolls by its own step only. The release point may then equal FMouseDown, which
      // is why the release also checks FPanning.
      FMouseDown = at;
    } else {
      FPicture->setCursor(HoverCursor());
    }
    return false;
  }
  case QEvent::MouseButtonRelease: {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A click without any movement switches the mode; a drag only pans.
    if (mouse->button() == Qt::LeftButton && !FPanning && mouse->globalPosition().toPoint() == FMouseDown &&
        HasPicture())
      SetActualSize(!ActualSize());
    // A double click switches the mode once: its second press arrives as another event type, so
    // the second release finds (-1, -1) here.
    FMouseDown = {-1, -1};
    FPanning = false;
    // Set last, so the pointer already matches the mode a click has just switched to.
    FPicture->setCursor(HoverCursor());
    return false;
  }
  case QEvent::Leave:
    FPicture->unsetCursor();
    return false;
  default:
    return false;
  }
}

/*
 * Creates hint bubbles, sizes them to their content and keeps a list that ties each bubble to its
 * form, control and group. TryCreateHint makes a bubble unless its control already has one or its
 * flag is set, then adds the list entry. A close asked of the manager first takes the entry out
 * and then closes the bubble; a bubble that closes by itself reports through PopoverClosed, and
 * its entry is taken out there. As entries leave the list before callbacks run, a nested close
 * finds nothing and the close event is not raised twice.
 */
#include "widgets/HintPopover.h"

#include "icons/ImageControl.h"
#include "platform/DeverirRegistry.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QMouseEvent>

namespace {

// The shown-once flags live only under the program's own settings root.
const QString HintRegistryRoot = QStringLiteral("Software\\Ambervale\\Deverir");

// An empty key or value name fails the check. AlreadyShow then answers false and WriteAlreadyShow
// stores nothing, so such a hint can be created again.
bool IsHintFlagKey(const QString& key, const QString& valueName)
{
  return !key.isEmpty() && !valueName.isEmpty() && key.startsWith(HintRegistryRoot, Qt::CaseSensitive);
}

} // namespace

THintPopover::THintPopover(QWidget* owner) : TPopover(owner)
{
  plMain = new QWidget(this);
  imgFeature = new TImage(plMain);
  laFeature = new TLabel(plMain);
  // Plain text, so markup characters in a caption are shown as written.
  laFeature->setTextFormat(Qt::PlainText);
  imgClose = new TImage(plMain);
  imgClose->setCursor(Qt::PointingHandCursor);
  // Clicks on the glyph are picked up in eventFilter.
  imgClose->installEventFilter(this);
}

bool THintPopover::AlreadyShow(const QString& ARegKey, const QString& ARegValueName)
{
  if (!IsHintFlagKey(ARegKey, ARegValueName))
    return false;
  TDeverirRegistry registry;
  if (!registry.KeyExists(QLatin1Char('\\') + ARegKey) || !registry.OpenKeyReadOnly(QLatin1Char('\\') + ARegKey))
    return false;
  // A missing value counts as 0, not shown; a non-zero number means shown.
  return registry.ReadDword(ARegValueName).value_or(0) != 0;
}

void THintPopover::WriteAlreadyShow(bool AAlreadyShow)
{
  if (!FHintInfo || !IsHintFlagKey(FHintInfo->RegistryKey, FHintInfo->RegistryValueName))
    return;
  TDeverirRegistry registry;
  if (registry.OpenKey(QLatin1Char('\\') + FHintInfo->RegistryKey, true))
    registry.WriteDword(FHintInfo->RegistryValueName, AAlreadyShow ? 1 : 0);
}

// The flag is stored before close(), so code that runs because of the closing already finds it
// set.
void THintPopover::imgCloseClick()
{
  WriteAlreadyShow(true);
  close();
}

// A click counts on release, with the left button and the pointer still on the glyph, so pressing
// and dragging off cancels it. The handled release is consumed.
bool THintPopover::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == imgClose && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      imgClose->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    imgCloseClick();
    return true;
  }
  return TPopover::eventFilter(watched, event);
}

void THintPopover::ApplyBorderColor()
{
  TPopover::ApplyBorderColor();
  // LayOutContent reads FHintInfo without checking it, so its callers must.
  if (!FHintInfo)
    return;
  SetPanelColor(plMain, FHintInfo->BackgroundColor);
  LayOutContent();
}

// The layout comes first because it can change the bubble's size: the WidthLimit widget may have
// been resized since the last one.
void THintPopover::PlacePopover(const QRect& targetScreenRect, TPopoverPosition position)
{
  if (FHintInfo)
    LayOutContent();
  TPopover::PlacePopover(targetScreenRect, position);
}

void THintPopover::LayOutContent()
{
  const int margin = GetScaledValue(8);
  const int gap = GetScaledValue(8);
  const bool hasImage = LoadIcon(imgFeature, FHintInfo->ImageIndex, FHintInfo->ImageResourceName);
  imgFeature->move(margin, margin);
  laFeature->setText(FHintInfo->Caption);
  // An earlier layout may have left wrapping on; it is turned off so that adjustSize measures the
  // caption on one line.
  laFeature->setWordWrap(false);
  laFeature->adjustSize();
  laFeature->move(hasImage ? imgFeature->geometry().right() + 1 + gap : margin, margin);
  LoadCloseGlyph(imgClose);

  // Where the bubble on one line would be wider than its limit, the caption wraps to the width
  // left beside the icon and the close glyph.
  const QMargins padding = contentsMargins();
  // The width taken by everything but the caption. With margin and gap 8, no icon, a 16 wide glyph
  // and no padding it is 8 + 8 + 16 + 8 = 40. A limit of 200 gives a room of 192, so a 180 wide
  // caption (220 in all) wraps to 152 and the bubble comes out 192 wide.
  const int besideCaption = laFeature->x() + gap + imgClose->width() + margin + padding.left() + padding.right();
  const int room = FHintInfo->WidthLimit ? FHintInfo->WidthLimit->width() - margin : 0;
  if (FHintInfo->WidthLimit && besideCaption + laFeature->width() > room) {
    // At least one average character wide, so that a very narrow limit cannot give a zero or
    // negative width; the bubble then exceeds the limit.
    const int width = std::max(room - besideCaption, laFeature->fontMetrics().averageCharWidth());
    laFeature->setWordWrap(true);
    laFeature->resize(width, laFeature->heightForWidth(width));
  }
  imgClose->move(laFeature->geometry().right() + 1 + gap, margin);

  // The bubble grows to its tallest part, so a tall icon or caption is not cut off.
  int bottom = imgClose->geometry().bottom() + 1;
  bottom = std::max(bottom, laFeature->geometry().bottom() + 1);
  if (hasImage)
    bottom = std::max(bottom, imgFeature->geometry().bottom() + 1);
  resize(imgClose->geometry().right() + 1 + margin + padding.left() + padding.right(),
         bottom + margin + padding.top() + padding.bottom());
  // Must follow the resize, as contentsRect() is taken from the new size.
  plMain->setGeometry(contentsRect());
}

// ---- Manager

bool THintPopoverManager::TryCreateHint(std::unique_ptr<THintPopoverInfo> AHintInfo, QWidget* AOwnerForm,
                                        QWidget* AOwnerControl, bool AShowAfterCreate, TCloseEvent ACloseEvent)
{
  if (!AHintInfo)
    return false;
  // Checked before the flag, so a control with a listed hint gets true even when that flag is
  // already stored.
  if (CheckHintExistByOwnerControl(AOwnerControl))
    return true;
  if (THintPopover::AlreadyShow(AHintInfo->RegistryKey, AHintInfo->RegistryValueName))
    return false;
  auto* hint = new THintPopover(AOwnerControl);
  hint->SetPopupParent(AOwnerForm);
  hint->SetFreeOnClose(true);
  // Copied now, because the info is moved into the hint on the next line.
  const QString valueName = AHintInfo->RegistryValueName;
  hint->SetHintInfo(std::move(AHintInfo));
  connect(hint, &QObject::destroyed, this, &THintPopoverManager::HintPopoverDestroy);
  // Without a close event PopoverClosed is not connected, so a bubble closing by itself leaves the
  // rest of its group open.
  if (ACloseEvent)
    connect(hint, &TPopover::PopoverClosed, this, &THintPopoverManager::HintPopoverClose);
  hint->PrepareShow();
  if (AShowAfterCreate)
    hint->Popup();
  FHintPopoverCaches.append({AOwnerForm, AOwnerControl, hint, valueName, std::move(ACloseEvent), hint});
  return true;
}

bool THintPopoverManager::CheckHintExistByOwnerControl(QWidget* AOwnerControl) const
{
  return std::any_of(FHintPopoverCaches.cbegin(), FHintPopoverCaches.cend(),
                     [&](const THintPopoverCache& entry) { return entry.OwnerControl == AOwnerControl; });
}

void THintPopoverManager::ForEachInForm(QWidget* form, const QString* valueName,
                                        const std::function<void(THintPopover*)>& step)
{
  // Works on a copy, since a step may run code that changes the list. The guarded pointers in the
  // copy still turn null when a hint is deleted, and such entries are skipped.
  const QList<THintPopoverCache> entries = FHintPopoverCaches;
  for (const THintPopoverCache& entry : entries)
    if (entry.OwnerForm == form && (!valueName || entry.RegistryValueName == *valueName) && entry.HintPopoverForm)
      step(entry.HintPopoverForm);
}

void THintPopoverManager::ShowHintsInOwnerForm(QWidget* AOwnerForm)
{
  ForEachInForm(AOwnerForm, nullptr, [](THintPopover* hint) { hint->Popup(); });
}

void THintPopoverManager::ShowHintsInOwnerForm(QWidget* AOwnerForm, const QString& ARegistryValueName)
{
  ForEachInForm(AOwnerForm, &ARegistryValueName, [](THintPopover* hint) { hint->Popup(); });
}

void THintPopoverManager::HideHintsInOwnerForm(QWidget* AOwnerForm)
{
  ForEachInForm(AOwnerForm, nullptr, [](THintPopover* hint) { hint->hide(); });
}

void THintPopoverManager::HideHintsInOwnerForm(QWidget* AOwnerForm, const QString& ARegistryValueName)
{
  ForEachInForm(AOwnerForm, &ARegistryValueName, [](THintPopover* hint) { hint->hide(); });
}

// Searches from the oldest entry and removes the match before the caller acts on it.
std::optional<THintPopoverCache>
THintPopoverManager::TakeFirst(const std::function<bool(const THintPopoverCache&)>& match)
{
  for (qsizetype i = 0; i < FHintPopoverCaches.size(); ++i)
    if (match(FHintPopoverCaches[i]))
      return FHintPopoverCaches.takeAt(i);
  return std::nullopt;
}

// Expects an entry already taken out of the list; otherwise HintPopoverClose would find it during
// the close and raise its event too. The event also runs when the bubble is already closed or
// gone.
void THintPopoverManager::CloseEntry(const THintPopoverCache& entry, bool AUpdateRegistry)
{
  if (THintPopover* hint = entry.HintPopoverForm; hint && !hint->Closed()) {
    if (AUpdateRegistry)
      hint->imgCloseClick();
    else
      hint->close();
  }
  if (entry.CloseEvent)
    entry.CloseEvent(entry.OwnerControl);
}

void THintPopoverManager::CloseHints(const QString& ARegistryValueName, bool AUpdateRegistry)
{
  // Newest first, so that the flag is written by the hint made last.
  QList<THintPopoverCache> group;
  for (qsizetype i = FHintPopoverCaches.size() - 1; i >= 0; --i)
    if (FHintPopoverCaches[i].RegistryValueName == ARegistryValueName)
      group.append(FHintPopoverCaches.takeAt(i));
  // The first hint found open writes the flag and clears update. With A, B and C made in that
  // order and C already closed, B writes it and A just closes.
  bool update = AUpdateRegistry;
  for (const THintPopoverCache& entry : group) {
    const bool open = entry.HintPopoverForm && !entry.HintPopoverForm->Closed();
    CloseEntry(entry, update && open);
    if (open)
      update = false;
  }
}

void THintPopoverManager::CloseHintByOwnerControl(QWidget* AOwnerControl, bool AUpdateRegistry)
{
  if (auto entry = TakeFirst([&](const THintPopoverCache& e) { return e.OwnerControl == AOwnerControl; }))
    CloseEntry(*entry, AUpdateRegistry);
}

void THintPopoverManager::CloseHintsByOwnerControl(QWidget* AOwnerControl, bool AUpdateRegistry)
{
  auto entry = TakeFirst([&](const THintPopoverCache& e) { return e.OwnerControl == AOwnerControl; });
  if (!entry)
    return;
  // The control's own entry is already out of the list, so this closes the others without the
  // flag, leaving it to the hint closed last.
  CloseHints(entry->RegistryValueName, false);
  CloseEntry(*entry, AUpdateRegistry);
}

// Reached for a listed bubble that closed by itself. Its group closes without touching the flag,
// and its own event runs last.
void THintPopoverManager::HintPopoverClose(TPopover* sender)
{
  auto entry = TakeFirst([&](const THintPopoverCache& e) { return e.HintPopoverForm == sender; });
  if (!entry)
    return;
  CloseHints(entry->RegistryValueName, false);
  if (entry->CloseEvent)
    entry->CloseEvent(entry->OwnerControl);
}

// Just drops the entry, without running its close event.
void THintPopoverManager::HintPopoverDestroy(QObject* sender)
{
  TakeFirst([&](const THintPopoverCache& e) { return e.HintIdentity == sender || !e.HintPopoverForm; });
}

/*
 * Shows AI configurations, chat sessions or plain text rows in one combo box and paints them
 * itself, both closed and in the open list. Each row keeps its kind and a raw pointer in its item
 * data, and ConfigAt and SessionAt turn that pointer back into an object after checking the kind.
 * DrawItem paints a row for paintEvent and for the list's delegate, while ObtainItemWidth adds up
 * the same gaps and texts to measure it, so the two have to change together. Configurations are
 * copied and owned here; sessions are only pointed to, so their owner must keep them alive while
 * they are listed.
 */
#include "ai/AIAssistantComboBox.h"

#include "ai/AIChatRoutines.h"
#include "icons/ResourceImages.h"
#include "model/AIAssistantProviders.h"
#include "theme/ThemePalette.h"

#include <QAbstractItemView>
#include <QEnterEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

using namespace Qt::StringLiterals;

namespace {

// Stored under KindRole. The lookups test it before they cast the pointer under ObjectRole, so a
// row of one kind is never read as another.
enum TItemKind { ikText = 0, ikConfig = 1, ikSession = 2 };
constexpr int KindRole = Qt::UserRole;
// Holds the object's address as a quintptr. Text rows leave it unset.
constexpr int ObjectRole = Qt::UserRole + 1;
constexpr int IconSize = 16;
constexpr int CheckSize = 16;
// The room of the flat arrow that paintEvent draws: 12 pixels of arrow with a gap of 4 on each
// side.
constexpr int ArrowRoom = 20;
constexpr int ItemHeight = 20;

} // namespace

// Draws the open list's rows as the closed combo draws its item.
class TAIAssistantComboDelegate : public QStyledItemDelegate {
public:
  explicit TAIAssistantComboDelegate(TAIAssistantComboBox* combo) : QStyledItemDelegate(combo), FCombo(combo) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // A row under the mouse counts as selected too, so it gets the highlight colours in either
    // state.
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The pen set above is what DrawItem writes with, and the row number serves directly as the
    // combo's item index.
    FCombo->DrawItem(*painter, index.row(), option.rect, false, selected);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
  {
    return {FCombo->ObtainItemWidth(index.row(), false), ItemHeight};
  }

private:
  TAIAssistantComboBox* FCombo;
};

TAIAssistantComboBox::TAIAssistantComboBox(QWidget* parent) : QComboBox(parent)
{
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

TAIAssistantComboBox::~TAIAssistantComboBox() = default;

void TAIAssistantComboBox::SetFlat(bool value)
{
  FFlat = value;
  setFrame(!value);
  update();
}

void TAIAssistantComboBox::SetReadOnly(bool value)
{
  FReadOnly = value;
  if (value)
    setEnabled(false);
  update();
}

void TAIAssistantComboBox::SetItemIndex(int index)
{
  // Only this method sets both indexes. A pick in the list changes the current index and leaves
  // FCurrentIndex, and with it the check mark, where it was.
  setCurrentIndex(index);
  FCurrentIndex = index;
}

void TAIAssistantComboBox::LoadConfigList(const std::vector<TCMAIAssistantConfig*>* configs)
{
  if (!configs)
    return;
  // Clearing and filling would otherwise emit currentIndexChanged, since the first item added to
  // an empty combo becomes the current one.
  const QSignalBlocker blocker(this);
  clear();
  // The rows go first, so that no row is left pointing to a copy that has been freed.
  FConfigs.clear();
  for (const TCMAIAssistantConfig* config : *configs) {
    FConfigs.push_back(CopyAIAssistantConfig(*config));
    addItem(config->FName_Cache);
    setItemData(count() - 1, ikConfig, KindRole);
    // The address is that of the combo's own copy. It stays valid while the vector grows, because
    // the vector moves the unique_ptr and not the object behind it.
    setItemData(count() - 1, quintptr(FConfigs.back().get()), ObjectRole);
  }
}

void TAIAssistantComboBox::AddSessionItem(const TAIComboSessionItem* session)
{
  addItem(session->Name);
  setItemData(count() - 1, ikSession, KindRole);
  // The pointer is kept as it is, without a copy, so the session item must outlive its row.
  setItemData(count() - 1, quintptr(session), ObjectRole);
}

void TAIAssistantComboBox::AddTextItem(const QString& text)
{
  addItem(text);
  setItemData(count() - 1, ikText, KindRole);
}

const TCMAIAssistantConfig* TAIAssistantComboBox::ConfigAt(int index) const
{
  if (index < 0 || index >= count() || itemData(index, KindRole).toInt() != ikConfig)
    return nullptr;
  return reinterpret_cast<const TCMAIAssistantConfig*>(itemData(index, ObjectRole).value<quintptr>());
}

const TAIComboSessionItem* TAIAssistantComboBox::SessionAt(int index) const
{
  if (index < 0 || index >= count() || itemData(index, KindRole).toInt() != ikSession)
    return nullptr;
  return reinterpret_cast<const TAIComboSessionItem*>(itemData(index, ObjectRole).value<quintptr>());
}

int TAIAssistantComboBox::IndexOfConfig(const QString& uuid) const
{
  // An empty uuid means no configuration, so it must not match one whose own uuid is empty.
  if (uuid.isEmpty())
    return -1;
  for (int i = 0; i < count(); ++i)
    if (const TCMAIAssistantConfig* config = ConfigAt(i); config && config->FUUID_Cache == uuid)
      return i;
  return -1;
}

QString TAIAssistantComboBox::NoItemText() const
{
  if (count() == 0 && !FNoItemString.isEmpty())
    return FNoItemString;
  return FNoItemSelectedString;
}

// Adds up what DrawItem steps over. A configuration with a name of 50 pixels and a bracketed model
// of 60 needs 4 + 20 + 54 + 64 = 142; the closed combo adds 20 for the arrow, the list with check
// marks adds 18 instead.
int TAIAssistantComboBox::ObtainItemWidth(int index, bool forEdit) const
{
  const QFontMetrics metrics(font());
  int width = 4;
  if (index >= 0 && !forEdit && FDrawChecked)
    width += CheckSize + 2;
  // Text rows get the picture's room too, because DrawItem indents them just the same.
  if (index >= 0)
    width += IconSize + 4;
  const auto text = [&](const QString& part) { width += metrics.horizontalAdvance(part) + 4; };
  if (index < 0) {
    if (const QString none = NoItemText(); !none.isEmpty())
      text(none);
  } else if (const TCMAIAssistantConfig* config = ConfigAt(index)) {
    text(config->FName_Cache);
    if (!config->FModel_Cache.isEmpty())
      text(u"("_s + config->FModel_Cache + u")"_s);
  } else if (const TAIComboSessionItem* session = SessionAt(index)) {
    text(session->Name);
  } else {
    text(itemText(index));
  }
  if (forEdit && !FReadOnly)
    width += ArrowRoom;
  return width;
}

int TAIAssistantComboBox::ObtainFitDropDownWidth() const
{
  int widest = 0;
  for (int i = 0; i < count(); ++i)
    widest = std::max(widest, ObtainItemWidth(i, false));
  return widest + 40;
}

void TAIAssistantComboBox::DrawItem(QPainter& painter, int index, QRect rect, bool forEdit, bool selected) const
{
  const QFontMetrics metrics(font());
  const auto drawText = [&](int& x, const QString& text) {
    // Never narrower than zero: once the earlier parts have used up the row, the next one simply
    // has no room.
    const QRect place(x, rect.top(), std::max(rect.right() - x, 0), rect.height());
    painter.drawText(place, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    x += metrics.horizontalAdvance(text) + 4;
  };
  int x = rect.left() + 4;
  if (index < 0) {
    drawText(x, NoItemText());
    return;
  }
  // Rows without the mark are indented as well, so the pictures of all rows stand in one column.
  if (FDrawChecked && !forEdit) {
    if (index == FCurrentIndex) {
      const QRect box(x, rect.top() + (rect.height() - CheckSize) / 2, CheckSize, CheckSize);
      QPen pen(painter.pen().color(), 2);
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(pen);
      painter.drawPolyline(QPolygonF({QPointF(box.left() + 3, box.center().y()), QPointF(box.left() + 7, box.bottom() - 4),
                                      QPointF(box.right() - 3, box.top() + 4)}));
      painter.restore();
    }
    x += CheckSize + 2;
  }
  const TCMAIAssistantConfig* config = ConfigAt(index);
  const TAIComboSessionItem* session = SessionAt(index);
  // Stays -1 for a text row, which then gets no picture.
  const int32_t provider = config ? config->FProvider_Cache : session ? session->Provider : -1;
  if (provider >= 0) {
    const QPixmap icon = ProgramPicture(ObtainAIProviderImageName(provider));
    painter.drawPixmap(QRect(x, rect.top() + (rect.height() - IconSize) / 2, IconSize, IconSize), icon);
  }
  x += IconSize + 4;
  drawText(x, config ? config->FName_Cache : session ? session->Name : itemText(index));
  if (config && !config->FModel_Cache.isEmpty()) {
    painter.save();
    painter.setPen(ThemeQColor(TThemeColor::ChatModelText));
    // A factor of 120 makes the model's colour a fifth brighter, to stand out against the
    // highlight.
    if (selected)
      painter.setPen(painter.pen().color().lighter(120));
    drawText(x, u"("_s + config->FModel_Cache + u")"_s);
    painter.restore();
  }
}

void TAIAssistantComboBox::paintEvent(QPaintEvent* event)
{
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  // A read-only combo is disabled, yet shows its item in the normal colours.
  const QPalette::ColorGroup group = FReadOnly || isEnabled() ? QPalette::Active : QPalette::Disabled;
  QRect itemRect = rect();
  if (FFlat) {
    painter.fillRect(rect(), palette().color(group, QPalette::Base));
    if (FDrawHover && underMouse() && isEnabled())
      painter.fillRect(rect(), ThemeQColor(TThemeColor::ListRowHot));
  } else {
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    itemRect = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  }
  if (FFlat && !FReadOnly) {
    QStyleOption arrow;
    arrow.initFrom(this);
    // In a combo 100 pixels wide the arrow takes 83 to 94 and the item ends at 79, which leaves
    // the 20 pixels that ObtainItemWidth adds.
    arrow.rect = QRect(rect().right() - 4 - 12, rect().top() + (height() - 12) / 2, 12, 12);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
    itemRect.setRight(arrow.rect.left() - 4);
  }
  painter.setPen(palette().color(group, QPalette::Text));
  DrawItem(painter, currentIndex(), itemRect, true, false);
  Q_UNUSED(event);
}

void TAIAssistantComboBox::enterEvent(QEnterEvent* event)
{
  QComboBox::enterEvent(event);
  // The hover face depends on underMouse(), so entering and leaving each need a repaint.
  update();
}

void TAIAssistantComboBox::leaveEvent(QEvent* event)
{
  QComboBox::leaveEvent(event);
  update();
}

void TAIAssistantComboBox::showPopup()
{
  // The list and its delegate are made when the list first drops down, not with the box.
  if (!dynamic_cast<TAIAssistantComboDelegate*>(itemDelegate()))
    setItemDelegate(new TAIAssistantComboDelegate(this));
  if (FDropDownWidth > 0)
    view()->setMinimumWidth(FDropDownWidth);
  QComboBox::showPopup();
  QWidget* list = view()->window();
  // Moving a list that shares the combo's window would move the whole host window.
  if (!list || list == window() || !screen())
    return;
  const QRect area = screen()->availableGeometry();
  // Done after the popup is shown, when its place and width are known. With an area ending at 1919
  // and a list 300 wide, it moves to 1620 and ends exactly at 1919.
  if (list->geometry().right() > area.right())
    list->move(area.right() - list->width() + 1, list->y());
}

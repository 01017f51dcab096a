/*
 * Edits a join: its kind and a list of conditions, each comparing a left field with a right one.
 * The dialog keeps the kind as a number from 1 to 4, which picks the button's texts and picture;
 * clicking the button opens a popup of rows, and the chosen number comes back through
 * JoinTypeChosen into SetJoinType. The conditions live in the table's cells, which Row reads and
 * SetRow writes. OK hands kind and conditions to FApply when one is set, and the dialog closes
 * once the answer carries no error.
 */
#include "datasource/ChartsJoinDialog.h"

#include "core/Localization.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "widgets/PickListDelegate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The combo boxes show these texts in this order, and the chosen text itself is the condition's
// operator. The first entry also stands in for an operator that is not in the list.
const QStringList JoinComparisons{u"="_s, u"<>"_s, u"<"_s, u"<="_s, u">"_s, u">="_s};

// The join kinds by the core library's numbers less one.
struct TJoinKind {
  const char16_t* Caption;
  const char16_t* Description;
  const char16_t* Picture;
};
// The position fixes the number: entry 0 is kind 1, entry 3 is kind 4, so reordering would change
// what a stored number means. Captions and descriptions are translated where they are shown, not
// here.
constexpr TJoinKind JoinKinds[] = {
  {u"INNER JOIN", u"Select all matched records from both tables.", u"EDIT_JOIN_INNER"},
  {u"LEFT JOIN", u"Select all records from left table and any matching records from right table.", u"EDIT_JOIN_LEFT"},
  {u"RIGHT JOIN", u"Select all records from right table and any matching records from left table.", u"EDIT_JOIN_RIGHT"},
  {u"FULL OUTER JOIN", u"Select all records from both tables whether the other table matches or not.",
   u"EDIT_JOIN_FULL_OUTER"}};
constexpr int JoinKindCount = int(std::size(JoinKinds));

// Guards the lookups by number: 0 or 5 would index outside JoinKinds.
bool IsJoinKind(int joinType) { return joinType >= 1 && joinType <= JoinKindCount; }

// The initial widths of the field and operator columns.
constexpr int FieldColumnWidth = 202;
constexpr int OperatorColumnWidth = 72;

// One kind in the list: its picture, and its caption and description beside it, filled in the
// colour of its state.
class TJoinTypeRow final : public QWidget {
public:
  // The number must be 1 to 4, since it indexes JoinKinds unchecked; PrepareShow passes no other.
  // The callback must not be empty, because a click calls it without a test.
  TJoinTypeRow(int joinType, bool selected, std::function<void(int)> chosen, QWidget* parent)
      : QWidget(parent), FJoinType(joinType), FSelected(selected), FChosen(std::move(chosen))
  {
    setObjectName(u"plJoinType%1"_s.arg(joinType));
    setCursor(Qt::PointingHandCursor);
    const TJoinKind& kind = JoinKinds[joinType - 1];
    // The picture stands at the top of the row's first 80 pixels.
    auto* picture = new QLabel(this);
    picture->setObjectName(u"imgJoinType"_s);
    // The picture is outside the layout and ends at x = 57, so the layout's left margin of 80 is
    // what keeps the texts clear of it.
    picture->setGeometry(15, 5, 42, 42);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    BindThemePicture(picture, QString::fromUtf16(kind.Picture));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(80, 10, 12, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(Translate(QString::fromUtf16(kind.Caption)), this);
    title->setObjectName(u"laTitle"_s);
    QFont font = title->font();
    font.setPointSize(8);
    font.setBold(true);
    title->setFont(font);
    auto* description = new QLabel(Translate(QString::fromUtf16(kind.Description)), this);
    description->setObjectName(u"laDescription"_s);
    // The title keeps its own copy of the font, so clearing bold here changes the description
    // alone.
    font.setBold(false);
    description->setFont(font);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setToolTip(description->text());
    for (const auto& [label, role] : {std::pair{title, TThemeColor::JoinKindTitleText},
                                      std::pair{description, TThemeColor::JoinKindDescriptionText}}) {
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, ThemeQColor(role));
      label->setPalette(palette);
      // The labels pass the mouse to the row.
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    texts->addWidget(title);
    texts->addWidget(description, 1);
    layout->addLayout(texts, 1);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    // Selected wins over hot: the current kind keeps its colour while the mouse is over it.
    const TThemeColor role =
      FSelected ? TThemeColor::JoinKindRowSelected : FHot ? TThemeColor::JoinKindRowHot : TThemeColor::JoinKindRow;
    QPainter(this).fillRect(rect(), ThemeQColor(role));
  }
  void enterEvent(QEnterEvent*) override
  {
    FHot = true;
    update();
  }
  void leaveEvent(QEvent*) override
  {
    FHot = false;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* event) override
  {
    // A press that is dragged off the row before the release chooses nothing, so the user can
    // still back out.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      FChosen(FJoinType);
  }

private:
  int FJoinType;
  bool FSelected;
  bool FHot = false;
  std::function<void(int)> FChosen;
};

// The kind of the join: its picture with the caption under it and, beside the picture, the
// drop-down arrow that says a click opens the list of kinds.
class TJoinKindButton final : public QToolButton {
public:
  explicit TJoinKindButton(QWidget* parent) : QToolButton(parent)
  {
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(42, 42));
    setAutoRaise(true);
  }

  // The icon is centred, so room for the arrow on its right has to be added on both sides: 2 * 12
  // = 24 pixels more width.
  QSize sizeHint() const override { return QToolButton::sizeHint() + QSize(2 * ArrowRoom, 0); }

protected:
  void paintEvent(QPaintEvent* event) override
  {
    QToolButton::paintEvent(event);
    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow starts at the icon's right edge, a little below its middle. With a button 120 wide
    // and a 42 pixel icon, x is 60 + 21 = 81 and y is (42 - 12) / 2 + 3 = 18.
    arrow.rect =
      QRect(width() / 2 + iconSize().width() / 2, (iconSize().height() - ArrowRoom) / 2 + 3, ArrowRoom, ArrowRoom);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
  }

private:
  static constexpr int ArrowRoom = 12;
};

} // namespace

TJoinTypeList::TJoinTypeList(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
  setObjectName(u"JoinTypeList"_s);
  // Less the outer margins of 1 and the three gaps of 1 between four rows, the height leaves 277 -
  // 2 - 3 = 272 pixels for the rows.
  setFixedSize(288, 277);
  // The lines around and between the rows are the list's own background.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ThemeQColor(TThemeColor::JoinKindLine));
  setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(1);
}

void TJoinTypeList::PrepareShow(int joinType)
{
  // The old rows go first because the new ones take the same object names, by which Row finds
  // them. On the first call Row gives null, and deleting null does nothing.
  for (int code = 1; code <= JoinKindCount; ++code)
    delete Row(code);
  for (int code = 1; code <= JoinKindCount; ++code)
    layout()->addWidget(new TJoinTypeRow(code, code == joinType,
                                         [this](int chosen) {
                                           // This runs inside the clicked row's mouse handler.
                                           // Closing a list that has WA_DeleteOnClose only
                                           // schedules its deletion, so the row outlives the
                                           // handler; deleting the list directly here would not
                                           // allow that.
                                           emit JoinTypeChosen(chosen);
                                           close();
                                         },
                                         this));
}

// Takes a global position for the middle of the list's top edge: with x = 500 and a width of 288
// the list starts at 356.
void TJoinTypeList::Popup(const QPoint& topCentre)
{
  move(topCentre.x() - width() / 2, topCentre.y());
  show();
}

// Finds the row by the object name its constructor set. Gives null for a number outside 1 to 4 and
// before PrepareShow has made the rows.
QWidget* TJoinTypeList::Row(int joinType) const
{
  return IsJoinKind(joinType) ? findChild<QWidget*>(u"plJoinType%1"_s.arg(joinType), Qt::FindDirectChildrenOnly)
                              : nullptr;
}

// Spreads a change of the dialog's width over the two field columns, half each. An odd pixel goes
// to the columns in turn, with leftHadLast carrying the turn between calls: 202 and 202 with a
// change of 5 and the flag false become 205 and 204, and the next odd pixel is the right column's.
// Without the turns, a slow drag of single pixels would move one column only.
void ShareJoinColumnWidths(int& left, int& right, int widthChange, bool& leftHadLast)
{
  // Shrinking takes neither column below this width.
  constexpr int Least = 5;
  const auto giveOddPixel = [&](int pixel) {
    (leftHadLast ? right : left) += pixel;
    leftHadLast = !leftHadLast;
  };
  if (widthChange > 0) {
    left += widthChange / 2;
    right += widthChange / 2;
    if (widthChange % 2 == 1)
      giveOddPixel(1);
    return;
  }
  const int half = -widthChange / 2;
  int rest = -widthChange;
  // Each column gives up to half, and rest keeps what is still to be taken. With 10 and 100 and a
  // change of -40, left gives 5, right gives 20, and 15 remain.
  for (int* column : {&left, &right}) {
    if (*column <= Least)
      continue;
    const int given = std::min(half, *column - Least);
    *column -= given;
    rest -= given;
  }
  // Ends here for no change, for an even change shared in full, and when both columns are at the
  // least width; what is left of the shrinking is then dropped.
  if (rest <= 0 || (left == Least && right == Least))
    return;
  // The column that still has room takes the remainder: in the example right goes from 80 to 65.
  // When neither is at the least width, both gave their full half, so the remainder is the single
  // odd pixel.
  if (left == Least)
    right -= std::min(rest, right - Least);
  else if (right == Least)
    left -= std::min(rest, left - Least);
  else
    giveOddPixel(-1);
}

TChartsJoinDialog::TChartsJoinDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName(u"ChartsJoinDialog"_s);
  setWindowTitle(Translate(u"Configure Join"_s));
  setMinimumSize(500, 320);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  FLeftTable = new QLabel(this);
  FLeftTable->setObjectName(u"laLeftTable"_s);
  FLeftTable->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FRightTable = new QLabel(this);
  FRightTable->setObjectName(u"laRightTable"_s);
  for (QLabel* label : {FLeftTable, FRightTable}) {
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
  }
  FJoinTypeButton = new TJoinKindButton(this);
  FJoinTypeButton->setObjectName(u"plClickable"_s);
  FJoinTypeButton->setCursor(Qt::PointingHandCursor);
  connect(FJoinTypeButton, &QToolButton::clicked, this, &TChartsJoinDialog::ShowJoinTypeList);
  top->addWidget(FLeftTable, 1);
  top->addWidget(FJoinTypeButton);
  top->addWidget(FRightTable, 1);
  // Needs the button made above, as it sets its text, tool tip and picture.
  SetJoinType(1);
  layout->addLayout(top);
  FConditions = new QTableWidget(0, 3, this);
  FConditions->setObjectName(u"vtConditions"_s);
  FConditions->setHorizontalHeaderLabels({Translate(u"Field"_s), Translate(u"Operator"_s), Translate(u"Field"_s)});
  // The field columns follow the dialog's width (resizeEvent); the operator column keeps its own.
  FConditions->horizontalHeader()->setStretchLastSection(false);
  FConditions->setColumnWidth(0, FieldColumnWidth);
  FConditions->setColumnWidth(1, OperatorColumnWidth);
  FConditions->setColumnWidth(2, FieldColumnWidth);
  FConditions->verticalHeader()->hide();
  // The delegates get functions that read the field lists when called, so SetFieldChoices can
  // replace the lists without touching the delegates.
  FConditions->setItemDelegateForColumn(0, new TPickListDelegate([this] { return FLeftFields; }, FConditions));
  FConditions->setItemDelegateForColumn(2, new TPickListDelegate([this] { return FRightFields; }, FConditions));
  layout->addWidget(FConditions, 1);
  FError = new QLabel(this);
  FError->setObjectName(u"laError"_s);
  FError->setWordWrap(true);
  FError->hide();
  layout->addWidget(FError);
  auto* bottom = new QHBoxLayout;
  // Adds each button to the bottom row as it is made, so the order of the calls below is the order
  // on screen.
  const auto conditionButton = [this, bottom](const QString& name, const QString& picture, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    BindThemePicture(button, picture);
    bottom->addWidget(button);
    return button;
  };
  connect(conditionButton(u"btAdd"_s, u"CHARTS_BTN_ADD"_s, Translate(u"Add"_s)), &QToolButton::clicked, this,
          [this] { AddCondition(); });
  connect(conditionButton(u"btDelete"_s, u"CHARTS_BTN_REMOVE"_s, Translate(u"Delete"_s)), &QToolButton::clicked, this,
          &TChartsJoinDialog::DeleteCondition);
  for (const auto& [name, picture, hint, by] : {std::tuple{u"btUp"_s, u"CHARTS_BTN_MOVE_UP"_s, u"Move Up"_s, -1},
                                                std::tuple{u"btDown"_s, u"CHARTS_BTN_MOVE_DOWN"_s, u"Move Down"_s, 1}})
    connect(conditionButton(name, picture, Translate(hint)), &QToolButton::clicked, this,
            [this, by = by] { MoveCondition(by); });
  bottom->addStretch(1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Translate(u"OK"_s));
  buttons->button(QDialogButtonBox::Cancel)->setText(Translate(u"Cancel"_s));
  FOk = buttons->button(QDialogButtonBox::Ok);
  connect(buttons, &QDialogButtonBox::accepted, this, &TChartsJoinDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  bottom->addWidget(buttons);
  layout->addLayout(bottom);
}

void TChartsJoinDialog::SetJoin(int joinType, const QList<TJoinConditionRow>& conditions)
{
  SetJoinType(joinType);
  // Drops the rows of an earlier join; without it the new conditions would be appended to them.
  FConditions->setRowCount(0);
  for (const TJoinConditionRow& row : conditions)
    AddCondition(row);
}

void TChartsJoinDialog::SetTables(const QString& left, const QString& right)
{
  FLeftTable->setText(left);
  FLeftTable->setToolTip(left);
  FRightTable->setText(right);
  FRightTable->setToolTip(right);
}

void TChartsJoinDialog::SetFieldChoices(const QStringList& left, const QStringList& right)
{
  FLeftFields = left;
  FRightFields = right;
}

void TChartsJoinDialog::accept()
{
  // With no FApply, or once a hand-over has succeeded, there is nothing to wait for and the dialog
  // just closes.
  if (!FApply || FTaken) {
    QDialog::accept();
    return;
  }
  // A disabled OK means an answer is still awaited, so a further call to accept starts no second
  // hand-over.
  if (!FOk->isEnabled())
    return;
  // One hand-over at a time; the answer comes back on the main thread.
  FOk->setEnabled(false);
  FError->hide();
  // OK is disabled before this call, so that an answer given at once, within the call, can enable
  // it again for good. The QPointer turns null if the dialog is destroyed before the answer comes.
  // An error text leaves the dialog open for another try.
  FApply(JoinType(), Conditions(), [dialog = QPointer<TChartsJoinDialog>(this)](const QString& error) {
    if (!dialog)
      return;
    dialog->FOk->setEnabled(true);
    if (error.isEmpty()) {
      dialog->FTaken = true;
      dialog->QDialog::accept();
      return;
    }
    dialog->FError->setText(error);
    dialog->FError->show();
  });
}

int TChartsJoinDialog::JoinType() const { return FJoinType; }

void TChartsJoinDialog::SetJoinType(int joinType)
{
  // A number outside 1 to 4 falls back to 1, the inner join, which keeps the lookup below and
  // later ones in range.
  FJoinType = IsJoinKind(joinType) ? joinType : 1;
  const TJoinKind& kind = JoinKinds[FJoinType - 1];
  FJoinTypeButton->setText(Translate(QString::fromUtf16(kind.Caption)));
  FJoinTypeButton->setToolTip(Translate(QString::fromUtf16(kind.Description)));
  BindThemePicture(FJoinTypeButton, QString::fromUtf16(kind.Picture));
}

// Makes a new list for each click, which deletes itself on closing; the returned pointer must not
// be kept beyond that.
TJoinTypeList* TChartsJoinDialog::ShowJoinTypeList()
{
  auto* list = new TJoinTypeList(this);
  list->setAttribute(Qt::WA_DeleteOnClose);
  list->PrepareShow(FJoinType);
  connect(list, &TJoinTypeList::JoinTypeChosen, this, &TChartsJoinDialog::SetJoinType);
  list->Popup(FJoinTypeButton->mapToGlobal(QPoint(FJoinTypeButton->width() / 2, FJoinTypeButton->height())));
  return list;
}

void TChartsJoinDialog::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  // Widths before the showing are the layout's, not the user's.
  if (FLastWindowWidth >= 0) {
    int left = FConditions->columnWidth(0), right = FConditions->columnWidth(2);
    ShareJoinColumnWidths(left, right, width() - FLastWindowWidth, FIsLastResizeLeftField);
    FConditions->setColumnWidth(0, left);
    FConditions->setColumnWidth(2, right);
    // Taken after the sharing, so the next resize counts only its own change.
    FLastWindowWidth = width();
  }
}

void TChartsJoinDialog::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  FLastWindowWidth = width();
}

void TChartsJoinDialog::AddCondition(const TJoinConditionRow& row)
{
  const int at = FConditions->rowCount();
  FConditions->insertRow(at);
  FConditions->setItem(at, 0, new QTableWidgetItem);
  auto* comparison = new QComboBox(FConditions);
  comparison->addItems(JoinComparisons);
  FConditions->setCellWidget(at, 1, comparison);
  FConditions->setItem(at, 2, new QTableWidgetItem);
  // SetRow uses the two items without a null test, so the cells must be filled before it is
  // called.
  SetRow(at, row);
}

TJoinConditionRow TChartsJoinDialog::Row(int row) const
{
  const auto text = [&](int column) {
    const QTableWidgetItem* item = FConditions->item(row, column);
    return item ? item->text().trimmed() : QString();
  };
  const auto* comparison = qobject_cast<QComboBox*>(FConditions->cellWidget(row, 1));
  return {text(0), comparison ? comparison->currentText() : u"="_s, text(2)};
}

void TChartsJoinDialog::SetRow(int row, const TJoinConditionRow& values)
{
  FConditions->item(row, 0)->setText(values.LeftField);
  // An unknown operator gives index -1, which becomes 0, so the box shows "=".
  if (auto* comparison = qobject_cast<QComboBox*>(FConditions->cellWidget(row, 1)))
    comparison->setCurrentIndex(std::max(0, int(JoinComparisons.indexOf(values.Operator))));
  FConditions->item(row, 2)->setText(values.RightField);
}

void TChartsJoinDialog::MoveCondition(int by)
{
  const int row = FConditions->currentRow();
  const int to = row + by;
  // Tests the row as well as the target: with no current row, -1 + 1 would give row 0 as a valid
  // target. The first row cannot go up nor the last down.
  if (row < 0 || to < 0 || to >= FConditions->rowCount())
    return;
  // Leaving the row first takes an edit under way into it.
  FConditions->setCurrentCell(to, FConditions->currentColumn());
  const TJoinConditionRow moved = Row(row);
  // The values are exchanged and the cells stay, so each combo box remains in its row. The current
  // cell was already set to the target, so repeated clicks carry the same condition on.
  SetRow(row, Row(to));
  SetRow(to, moved);
}

void TChartsJoinDialog::DeleteCondition()
{
  if (const int row = FConditions->currentRow(); row >= 0)
    FConditions->removeRow(row);
}

// Leaves out rows with either field empty. Row trims the texts, so a field of blanks alone counts
// as empty too; the table itself keeps such rows.
QList<TJoinConditionRow> TChartsJoinDialog::Conditions() const
{
  QList<TJoinConditionRow> rows;
  for (int row = 0; row < FConditions->rowCount(); ++row)
    if (const TJoinConditionRow values = Row(row); !values.LeftField.isEmpty() && !values.RightField.isEmpty())
      rows.append(values);
  return rows;
}

/*
 * Runs the paging and record-navigation controls of the data editor's bar and keeps the page
 * number, page size and limit switch behind them. The two Draw methods create their controls once,
 * on demand, and Update then takes over whatever values the host answers, keeping its own where
 * the host gives none. User input goes the other way: buttons, boxes and the check box store their
 * value where they have one and emit a signal, and loading the rows is left to the listeners.
 */
#include "dataeditor/DataEditPageBar.h"

#include "core/DeverirOptions.h"
#include "theme/ThemePalette.h"
#include "dataeditor/DataEditRules.h"
#include "dataset/CCDataset.h"
#include "dataset/DatasetGridModel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>

namespace {

// The page buttons by the move they make.
int PageBarButtonIndex(TKNavigateBtn move) { return std::clamp(int(move), 0, 3); }

QWidget* MakeGroup(QWidget* bar, const QString& name)
{
  auto* group = new QWidget(bar);
  group->setObjectName(name);
  auto* layout = new QHBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return group;
}

// A box of digits only, up to the given count, centred.
QLineEdit* MakeNumberBox(QWidget* parent, const QString& name, int digits, int width)
{
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  // The pattern also accepts an empty box, so the reader of the text has to cope with that. The
  // box owns the validator.
  box->setValidator(
    new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), box));
  box->setAlignment(Qt::AlignCenter);
  box->setFixedWidth(ScaleValue(parent, width));
  return box;
}

} // namespace

TDataEditPageBar::TDataEditPageBar(TDataEditPageBarHost& host, QWidget* bar)
    : QObject(bar), FHost(host), FPageControls(MakeGroup(bar, QStringLiteral("PanelPageControls"))),
      FRecordControls(MakeGroup(bar, QStringLiteral("PanelRecordControls")))
{
  // A row count of 0 or below in the options cannot serve as a page size, so 1000 is used.
  FLimit = DeverirOptions.NoOfRows > 0 ? DeverirOptions.NoOfRows : 1000;
  FUseLimit = DeverirOptions.LimitRecord;
  FRecordControls->hide();
}

// The index is clamped to 0..3, so the page-setting button at index 4 cannot be reached through
// this method.
QToolButton* TDataEditPageBar::PageButton(TKNavigateBtn move) const { return FPageButtons[PageBarButtonIndex(move)]; }

QToolButton* TDataEditPageBar::RecordButton(TKNavigateBtn move) const
{
  return FRecordButtons[PageBarButtonIndex(move)];
}

void TDataEditPageBar::DrawRecordControls()
{
  // The first button stands for all four: once it exists, a second call would add the set again.
  if (FRecordButtons[0])
    return;
  const QString images[4] = {QStringLiteral("BB2_FIRST_RECORD"), QStringLiteral("BB2_PREVIOUS_RECORD"),
                             QStringLiteral("BB2_NEXT_RECORD"), QStringLiteral("BB2_LAST_RECORD")};
  const QString hints[4] = {QStringLiteral("First record"), QStringLiteral("Previous record"),
                            QStringLiteral("Next record"), QStringLiteral("Last record")};
  const QString names[4] = {QStringLiteral("First"), QStringLiteral("Previous"), QStringLiteral("Next"),
                            QStringLiteral("Last")};
  for (int index = 0; index < 4; ++index) {
    FRecordButtons[index] = FHost.MakePageBarButton(FRecordControls, images[index], hints[index]);
    FRecordButtons[index]->setObjectName(QStringLiteral("bt%1Record").arg(names[index]));
    // The loop index is sent as the move itself, so the images, hints and names must follow the
    // order of TKNavigateBtn: first, previous, next, last.
    connect(FRecordButtons[index], &QToolButton::clicked, this,
            [this, index] { emit RecordMoveAsked(TKNavigateBtn(index)); });
    FRecordControls->layout()->addWidget(FRecordButtons[index]);
  }
}

void TDataEditPageBar::DrawPageControls(bool useLimitControls)
{
  if (FPageControlsDrawn)
    return;
  FPageControlsDrawn = true;
  auto* layout = static_cast<QHBoxLayout*>(FPageControls->layout());
  // The page size: digits only, up to 8 of them.
  FNoOfRowsPanel = new QWidget(FPageControls);
  FNoOfRowsPanel->setObjectName(QStringLiteral("PanelNoOfRows"));
  auto* rowsLayout = new QHBoxLayout(FNoOfRowsPanel);
  rowsLayout->setContentsMargins(0, 0, 0, 0);
  // Without limit controls FLimitCheck is not created, which is why Update tests it before use.
  if (useLimitControls) {
    FLimitCheck = new QCheckBox(QStringLiteral("Limit records"), FNoOfRowsPanel);
    FLimitCheck->setChecked(DeverirOptions.LimitRecord);
    // Qt emits clicked for the user's action but not for setChecked, so the value Update puts into
    // the box does not come back as a change.
    connect(FLimitCheck, &QCheckBox::clicked, this, &TDataEditPageBar::LimitClicked);
    rowsLayout->addWidget(FLimitCheck);
  }
  FNoOfRows = MakeNumberBox(FNoOfRowsPanel, QStringLiteral("edNoOfRows"), 8, 64);
  FNoOfRows->setText(QString::number(FLimit));
  FNoOfRows->installEventFilter(this);
  rowsLayout->addWidget(FNoOfRows);
  rowsLayout->addWidget(new QLabel(QStringLiteral("records per page  "), FNoOfRowsPanel));
  FNoOfRowsPanel->hide();
  layout->addWidget(FNoOfRowsPanel);
  // The pages: first, previous, the page number (digits only, up to 10), next, last, setting.
  const QString pageImages[4] = {QStringLiteral("BB2_FIRST_PAGE"), QStringLiteral("BB2_PREVIOUS_PAGE"),
                                 QStringLiteral("BB2_NEXT_PAGE"), QStringLiteral("BB2_LAST_PAGE")};
  const QString pageHints[4] = {QStringLiteral("First Page"), QStringLiteral("Previous Page"),
                                QStringLiteral("Next Page"), QStringLiteral("Last Page")};
  for (int index = 0; index < 4; ++index) {
    FPageButtons[index] = FHost.MakePageBarButton(FPageControls, pageImages[index], pageHints[index]);
    connect(FPageButtons[index], &QToolButton::clicked, this,
            [this, index] { emit PageMoveAsked(TKNavigateBtn(index)); });
  }
  FNoOfPages = MakeNumberBox(FPageControls, QStringLiteral("edNoOfPages"), 10, 36);
  FNoOfPages->setFocusPolicy(Qt::ClickFocus);
  FNoOfPages->installEventFilter(this);
  // The buttons were created in a loop but are laid out by hand, because the page number box
  // belongs between Previous and Next.
  layout->addWidget(FPageButtons[0]);
  layout->addWidget(FPageButtons[1]);
  layout->addWidget(FNoOfPages);
  layout->addWidget(FPageButtons[2]);
  layout->addWidget(FPageButtons[3]);
  FPageButtons[4] = FHost.MakePageBarButton(FPageControls, QStringLiteral("BB2_PAGE_SETTING"),
                                            FHost.PagesDocuments() ? QStringLiteral("Limit Document Setting")
                                                                   : QStringLiteral("Limit Record Setting"));
  connect(FPageButtons[4], &QToolButton::clicked, this, &TDataEditPageBar::TogglePageSetting);
  layout->addWidget(FPageButtons[4]);
}

// The order matters: limit, page and limit switch are taken from the host first, since the row
// numbers and the Next and Last buttons are worked out from them. On page 3 with 1000 rows per
// page, numbering starts at (3 - 1) * 1000 + 1 = 2001. Without a limit in use, or on page 1, it
// starts at 1.
void TDataEditPageBar::Update(bool pageView, bool recordView, bool recordControls)
{
  FPageControls->setVisible(FPageControlsDrawn && pageView);
  if (FPageControlsDrawn) {
    if (const std::optional<int64_t> limit = FHost.HostLimit()) {
      FLimit = int(*limit);
      FNoOfRows->setText(QString::number(FLimit));
    }
    if (const std::optional<int64_t> page = FHost.HostPage())
      ShowPage(int(*page));
    // A host without the limit check box still pages: the page buttons follow its answer.
    if (const std::optional<bool> useLimit = FHost.HostUseLimit()) {
      FUseLimit = *useLimit;
      if (FLimitCheck)
        FLimitCheck->setChecked(FUseLimit);
    }
    ShowPageButtons(FUseLimit);
  }
  // The rows of a later page go on numbering from the pages before it.
  if (TDatasetGridModel* model = FHost.PageBarGridModel())
    model->SetFirstRowNumber(
      FPageControlsDrawn && FUseLimit && FPage > 1 && FLimit > 0 ? int64_t(FPage - 1) * FLimit + 1 : 1);
  UpdateLaterPageButtons();
  FRecordControls->setVisible(recordControls && recordView);
}

// The setting button at index 4 is left out on purpose of the loop, so the page size can still be
// reached while paging is off.
void TDataEditPageBar::ShowPageButtons(bool shown)
{
  for (int index = 0; index < 4; ++index)
    FPageButtons[index]->setVisible(shown);
  FNoOfPages->setVisible(shown);
}

void TDataEditPageBar::UpdateLaterPageButtons()
{
  if (!FPageControlsDrawn)
    return;
  // A page whose count is complete and that is short of a page's worth, or exactly a page's worth
  // with its rows known to end the result, is the last one: Next and Last would do nothing there.
  // While the count runs, or nobody knows what follows a full page, a later page may still come.
  const TDatasetGridModel* model = FHost.PageBarGridModel();
  const int rows = model ? model->rowCount() : 0;
  // With a limit of 1000 and a complete count, 400 rows make this the last page; 1000 rows do so
  // only if no rows follow. Without a model or with a limit of 0 the page never counts as last,
  // and both buttons stay enabled.
  const bool last = FLimit > 0 && model && model->HoldsEveryRow() &&
                    (rows < FLimit || (rows == FLimit && !model->Dataset().RowsFollow()));
  FPageButtons[PageBarButtonIndex(nbNext)]->setEnabled(!last);
  FPageButtons[PageBarButtonIndex(nbLast)]->setEnabled(!last);
}

// Needs the page controls to be drawn, as it writes to the number box and the buttons. Next and
// Last are left to UpdateLaterPageButtons.
void TDataEditPageBar::ShowPage(int page)
{
  FPage = page;
  FNoOfPages->setText(QString::number(page));
  // The first page has none before it, so First and Previous would do nothing there. A page the
  // host does not tell (below 1) leaves them on.
  const bool earlier = page < 1 || page > 1;
  FPageButtons[PageBarButtonIndex(nbFirst)]->setEnabled(earlier);
  FPageButtons[PageBarButtonIndex(nbPrior)]->setEnabled(earlier);
}

void TDataEditPageBar::TogglePageSetting()
{
  if (!FNoOfRowsPanel)
    return;
  FNoOfRowsPanel->setVisible(!FNoOfRowsPanel->isVisible());
  if (FNoOfRowsPanel->isVisible())
    FNoOfRows->setFocus();
}

// Takes the number typed into either box. The parsed value is written back first, so the box shows
// what is stored even if nothing changed.
void TDataEditPageBar::BoxEntered(QLineEdit* box, bool rows)
{
  const int value = DataEditBoxNumber(box->text());
  box->setText(QString::number(value));
  int& stored = rows ? FLimit : FPage;
  // Enter and the later loss of focus both lead here. The second call finds the value already
  // stored and stops, so one entry emits one signal.
  if (value == stored)
    return;
  // Stored before the signal, so a listener that reads the bar finds the new value.
  stored = value;
  if (!rows)
    ShowPage(value);
  emit BoxChanged(rows);
}

// Takes the page size from the box as well, so a typed but not yet entered number goes along with
// the one LimitToggled signal. The page buttons are not shown or hidden here; that happens at the
// next Update.
void TDataEditPageBar::LimitClicked()
{
  FUseLimit = FLimitCheck->isChecked();
  FLimit = DataEditBoxNumber(FNoOfRows->text());
  emit LimitToggled();
}

bool TDataEditPageBar::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FNoOfRows || watched == FNoOfPages) {
    auto* box = static_cast<QLineEdit*>(watched);
    const bool rows = watched == FNoOfRows;
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        BoxEntered(box, rows);
        // The key is consumed, so neither the line edit nor a surrounding dialog acts on it. The
        // loss of focus below is passed on, because the line edit needs it for its own state.
        return true;
      }
    } else if (event->type() == QEvent::FocusOut) {
      BoxEntered(box, rows);
    }
  }
  return QObject::eventFilter(watched, event);
}

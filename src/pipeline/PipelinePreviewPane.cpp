#include "pipeline/PipelinePreviewPane.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataeditor/DataEditMenus.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "grid/DeverirGrid.h"
#include "icons/ImageCollections.h"
#include "core/KestrUtils.h"
#include "theme/ThemePalette.h"
#include "theme/ElidedLabel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The longest message a preview shows.
constexpr qsizetype MessageLimit = 4096;
// The whole rows a preview's grid keeps room for below its titles.
constexpr int RowsKeptInView = 2;

// The grid asks for its titles, a few whole rows and its scroll bar: a pane squeezed by a small
// window takes that room from the diagram above rather than show a slice of one row.
void KeepRowsInView(TDeverirGrid* grid)
{
  grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() + RowsKeptInView * grid->RowHeight() +
                         grid->horizontalScrollBar()->sizeHint().height() + 2 * grid->frameWidth());
}

// A wrapped line asks for the height of all its lines at the width it is shown at.
void KeepLinesWhole(QLabel* label)
{
  if (label->text().isEmpty())
    label->setMinimumHeight(0);
  else if (label->isVisible() && label->width() > 0)
    label->setMinimumHeight(label->heightForWidth(label->width()));
}

} // namespace

TPipelinePreviewPane::TPipelinePreviewPane(const QString& title, uint32_t parentFormID, QWidget* parent)
  : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // A pane squeezed by a small place shortens its title rather than widen the place.
  auto* titleLabel = new TElidedLabel(this);
  titleLabel->SetFullText(title);
  FTitle = titleLabel;
  FTitle->setObjectName(u"laPreviewTitle"_s);
  FTitleRow = new QHBoxLayout;
  FTitleRow->addWidget(FTitle, 1);
  // The view buttons stand in the title row, so that the status line below has the pane's width.
  FTitleRow->addWidget(CreateViewButtons());
  layout->addLayout(FTitleRow);
  FPages = new QStackedWidget(this);
  FNoPreview = new QLabel(Translate(u"No Preview"_s), FPages);
  FNoPreview->setObjectName(u"laPreviewNoItems"_s);
  FNoPreview->setAlignment(Qt::AlignCenter);
  FMessage = new QPlainTextEdit(FPages);
  FMessage->setObjectName(u"mePreviewSQLMsg"_s);
  FMessage->setReadOnly(true);
  FGrid = new TDataEditFrame(FPages);
  FGrid->SetParentFormID(parentFormID);
  FGrid->Navigator()->hide();
  // The grid's cell, title and row menus offer what a read-only preview allows: copying, freezing
  // and sizing columns.
  InstallDataEditMenus(*FGrid);
  // The grid's rows take the height of a zoom bar: the pane is small beside the stage's editor.
  FGrid->ShowZoomButton = false;
  ConnectRecordButtons();
  FPages->addWidget(FNoPreview);
  FPages->addWidget(FMessage);
  FPages->addWidget(FGrid);
  layout->addWidget(FPages, 1);
  auto* statusRow = new QHBoxLayout;
  statusRow->setContentsMargins(0, 0, 0, 0);
  // An outdated preview shows its mark before "Preview Outdated".
  FOutdatedMark = new QLabel(this);
  FOutdatedMark->setObjectName(u"imgPreviewOutdated"_s);
  FOutdatedMark->hide();
  statusRow->addWidget(FOutdatedMark, 0, Qt::AlignTop);
  // A narrow pane wraps the line onto more lines rather than cut it.
  FStatus = new QLabel(this);
  FStatus->setObjectName(u"laPreviewStatus"_s);
  FStatus->setWordWrap(true);
  FStatus->installEventFilter(this);
  statusRow->addWidget(FStatus, 1);
  layout->addLayout(statusRow);
  ShowNothing();
}

void TPipelinePreviewPane::ConnectRecordButtons()
{
  const auto moveTo = [this](const std::function<int(int current, int count)>& target) {
    return [this, target](bool success, bool) {
      const int count = FGrid->NGrid()->model() ? FGrid->NGrid()->model()->rowCount() : 0;
      if (success && count > 0)
        FGrid->GoToRecord(std::clamp(target(FGrid->NGrid()->currentIndex().row(), count), 0, count - 1) + 1);
    };
  };
  FGrid->OnFirstRecordClickDone = moveTo([](int, int) { return 0; });
  FGrid->OnPreviousRecordClickDone = moveTo([](int current, int) { return current - 1; });
  FGrid->OnNextRecordClickDone = moveTo([](int current, int) { return current + 1; });
  FGrid->OnLastRecordClickDone = moveTo([](int, int count) { return count - 1; });
  FGrid->CreateRecordControls = true;
  FGrid->DrawPageRecordViewControls();
}

QWidget* TPipelinePreviewPane::CreateViewButtons()
{
  struct TViewButton {
    TDocumentView View;
    const char16_t* Name;
    const char16_t* Image;
    const char16_t* Hint;
  };
  static constexpr TViewButton buttons[] = {
    {dvGrid, u"btGridView", u"BB2_GRID_VIEW", u"Grid View"},
    {dvTree, u"btTreeView", u"BB2_TREE_VIEW", u"Tree View"},
    {dvJson, u"btJsonView", u"BB2_JSON_VIEW", u"JSON View"},
  };
  auto* bar = NewNamedPanel(this, u"plViewButtons"_s);
  auto* row = NewRowLayout(bar);
  FViewButtons = new QButtonGroup(this);
  for (const TViewButton& each : buttons) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromUtf16(each.Name));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolTip(Translate(QString::fromUtf16(each.Hint)));
    button->setAccessibleName(button->toolTip());
    button->setFixedSize(ScaleValue(this, 24), ScaleValue(this, 22));
    const QString image = QString::fromUtf16(each.Image);
    TImageLoadFunctions::LoadImageFromResourceName(this, button, ThemedResourceName(image), false, false);
    FViewButtons->addButton(button, int(each.View));
    row->addWidget(button);
  }
  FViewButtons->button(dvGrid)->setChecked(true);
  connect(FViewButtons, &QButtonGroup::idClicked, this, [this](int view) { SetDocumentView(TDocumentView(view)); });
  return bar;
}

QToolButton* TPipelinePreviewPane::ViewButton(TDocumentView view) const
{
  return qobject_cast<QToolButton*>(FViewButtons->button(int(view)));
}

void TPipelinePreviewPane::SetDocumentView(TDocumentView view)
{
  FView = view;
  FViewButtons->button(int(view))->setChecked(true);
  if (FShown == psDataset)
    ShowView();
}

void TPipelinePreviewPane::ShowView()
{
  FPages->setCurrentWidget(FGrid);
  FGrid->SetViewMode(FView == dvTree ? vmTree : FView == dvJson ? vmJson : vmGrid);
}

QPlainTextEdit* TPipelinePreviewPane::JsonView() const { return FGrid->JsonView(); }

void TPipelinePreviewPane::AddTitleButton(QWidget* button)
{
  button->setParent(this);
  FTitleRow->addWidget(button);
}

void TPipelinePreviewPane::ShowNothing()
{
  FShown = psNothing;
  FPages->setCurrentWidget(FNoPreview);
  UpdateStatus();
}

void TPipelinePreviewPane::ShowMessage(const QString& message)
{
  FShown = psMessage;
  QString text = message.left(MessageLimit);
  text.replace(u"\r\n"_s, u"\n"_s);
  text.replace(u'\r', u'\n');
  FMessage->setPlainText(text);
  FPages->setCurrentWidget(FMessage);
  UpdateStatus();
}

void TPipelinePreviewPane::ShowDataset(TDeverirHandle formService, TDeverirHandle dataset)
{
  if (!dataset) {
    ShowNothing();
    return;
  }
  auto shown = std::make_unique<TCCDataset>(*CCDeverir);
  shown->SetCCHandle(dataset);
  shown->SetCMHolder(formService);
  shown->SetReadOnly(true);
  shown->Open();
  FGrid->SetCCDataset(std::move(shown));
  FGrid->UpdatePageRecordViewControls();
  KeepRowsInView(FGrid->NGrid());
  if (QItemSelectionModel* selection = FGrid->NGrid()->selectionModel())
    connect(selection, &QItemSelectionModel::currentRowChanged, this, &TPipelinePreviewPane::UpdateStatus,
            Qt::UniqueConnection);
  FShown = psDataset;
  ShowView();
  UpdateStatus();
}

void TPipelinePreviewPane::Detach()
{
  FGrid->SetCCDataset(nullptr);
  if (FShown == psDataset)
    ShowNothing();
}

void TPipelinePreviewPane::SetOutdated(bool outdated)
{
  FOutdated = outdated;
  UpdateStatus();
}

void TPipelinePreviewPane::SetSampleNote(const QString& note)
{
  FSampleNote = note;
  UpdateStatus();
}

QString TPipelinePreviewPane::Message() const { return FShown == psMessage ? FMessage->toPlainText() : QString(); }

QString TPipelinePreviewPane::RecordText() const
{
  const TCCDataset* dataset = FShown == psDataset ? FGrid->CCDatasetForDisplay() : nullptr;
  if (!dataset || dataset->RecordCount() < 1)
    return Translate(u"No Documents"_s);
  const int current = std::max(0, FGrid->NGrid()->currentIndex().row()) + 1;
  QString text = Translate(u"Document %s of %s"_s);
  for (const qint64 number : {qint64(current), qint64(dataset->RecordCount())})
    if (const qsizetype place = text.indexOf(u"%s"_s); place >= 0)
      text.replace(place, 2, QString::number(number));
  return FSampleNote.isEmpty() ? text : text + u" ("_s + FSampleNote + u')';
}

QString TPipelinePreviewPane::StatusText() const { return FStatus->text(); }

void TPipelinePreviewPane::UpdateStatus()
{
  for (QAbstractButton* button : FViewButtons->buttons())
    button->setEnabled(FShown == psDataset);
  if (FOutdated)
    FStatus->setText(Translate(u"Preview Outdated"_s));
  else
    FStatus->setText(FShown == psDataset ? RecordText() : QString());
  KeepLinesWhole(FStatus);
  UpdateOutdatedMark();
}

void TPipelinePreviewPane::UpdateOutdatedMark()
{
  if (FOutdated && ImageCollection16x16) {
    FOutdatedMark->setPixmap(ImageCollection16x16->Icon(ImageIndex16x16::OV_Information, IsDarkTheme()).pixmap(16, 16));
    // The mark shows whole, with a little of the status line's background around it, beside a line
    // of the status that may be lower than the picture.
    FOutdatedMark->setMinimumSize(FOutdatedMark->pixmap().deviceIndependentSize().toSize().grownBy(QMargins(2, 2, 2, 2)));
  }
  FOutdatedMark->setVisible(FOutdated);
}

bool TPipelinePreviewPane::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FStatus && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    KeepLinesWhole(FStatus);
  return QWidget::eventFilter(watched, event);
}

void TPipelinePreviewPane::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  // The theme switched: the mark takes the picture drawn for it.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
    UpdateOutdatedMark();
}

#include "pipeline/PipelinePreviewPane.h"

#include "core/Localization.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "engine/CCDeverir.h"
#include "grid/DeverirGrid.h"
#include "theme/ElidedLabel.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The longest message a preview shows.
constexpr qsizetype MessageLimit = 4096;

} // namespace

TPipelinePreviewPane::TPipelinePreviewPane(const QString& title, uint32_t parentFormID, QWidget* parent)
  : QWidget(parent)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  FTitle = new QLabel(title, this);
  FTitle->setObjectName(u"laPreviewTitle"_s);
  FTitleRow = new QHBoxLayout;
  FTitleRow->addWidget(FTitle, 1);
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
  FPages->addWidget(FNoPreview);
  FPages->addWidget(FMessage);
  FPages->addWidget(FGrid);
  layout->addWidget(FPages, 1);
  // A narrow pane shortens the line with an ellipsis rather than cut it.
  FStatus = new TElidedLabel(this);
  FStatus->setObjectName(u"laPreviewStatus"_s);
  layout->addWidget(FStatus);
  ShowNothing();
}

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
  if (QItemSelectionModel* selection = FGrid->NGrid()->selectionModel())
    connect(selection, &QItemSelectionModel::currentRowChanged, this, &TPipelinePreviewPane::UpdateStatus,
            Qt::UniqueConnection);
  FShown = psDataset;
  FPages->setCurrentWidget(FGrid);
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

QString TPipelinePreviewPane::StatusText() const { return FStatus->FullText(); }

void TPipelinePreviewPane::UpdateStatus()
{
  if (FOutdated)
    FStatus->SetFullText(Translate(u"Preview Outdated"_s));
  else
    FStatus->SetFullText(FShown == psDataset ? RecordText() : QString());
}

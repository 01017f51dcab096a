// A data edit frame over a table view's dataset (TableViewDataset), with the worker threads and
// the notification center the frame's saves use; the host's save runs the table view's own save.
#pragma once

#include "core/DeverirOptions.h"
#include "core/FormIdentities.h"
#include "dataeditor/DataEditFrame.h"
#include "dataset/CCDataset.h"
#include "forms/WDialogForm.h"
#include "grid/DeverirGrid.h"
#include "support/ModalDialogs.h"
#include "support/ProgramCenters.h"
#include "support/TableViewDataset.h"
#include "support/Waiting.h"

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DataEditFixture : public TableViewDataset {
protected:
  // Answers the next question box with the button, and records what it asked.
  struct TAsked {
    QString Caption;
    QString Message;
    QStringList Buttons;
  };
  void AnswerNextBox(QPushButton* TWDialogForm::*button, TAsked& asked)
  {
    OnModalDialog<TWDialogForm>([button, &asked](TWDialogForm& box) {
      asked.Caption = box.windowTitle();
      asked.Message = box.laMessage->text();
      for (QPushButton* shown : {box.btOK, box.btYes, box.btNo, box.btCancel})
        if (shown->isVisible())
          asked.Buttons.append(shown->text());
      (box.*button)->click();
    });
  }

  void SetUp() override
  {
    UseDefaultGridColours();
    FCenters.Start(FFacade.Handle());
    TableViewDataset::SetUp();
    ShowFrame();
  }

  void ShowFrame()
  {
    ASSERT_TRUE(FView->WaitForCount(GenerousMs));
    FDataset->SyncRowCount();
    FFrame = std::make_unique<TDataEditFrame>();
    FFrame->SetParentFormID(FFormID);
    FFrame->resize(640, 420);
    // The save of the host: the view's own, its failure kept for the frame to name.
    FFrame->OnActionPostAll = [view = FView, handle = FHandle] {
      const std::optional<Engine::TSaveFailure> failure = view->Save();
      if (const auto item = Engine::Find<Engine::TTableViewDatasetItem>(handle))
        item->SetLastSaveFailure(failure.value_or(Engine::TSaveFailure()));
    };
    FFrame->SetCCDataset(std::move(FDataset));
    FFrame->show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Grid()->GridModel()->IsIdle(); }, GenerousMs));
  }

  void TearDown() override
  {
    FFrame.reset();
    RemoveFormID(FFormID);
    TableViewDataset::TearDown();
    FCenters.Stop();
    DeverirOptions = FSavedOptions;
  }

  // The grid paints its cells in the colour options, and the cases read the colours they expect
  // from the theme: a case of another suite run before in the same process may have left the
  // options apart from their defaults (every cell then painted black).
  static void UseDefaultGridColours()
  {
    for (uint32_t TDeverirOptions::*colour :
         {&TDeverirOptions::GridColor1, &TDeverirOptions::GridColor2, &TDeverirOptions::GridColor3,
          &TDeverirOptions::GridEditColor, &TDeverirOptions::GridEditColorDark})
      DeverirOptions.*colour = DeverirOptionDefaults.*colour;
    DeverirOptions.RowShading = DeverirOptionDefaults.RowShading;
  }

  TDeverirGrid* Grid() const { return FFrame->NGrid(); }
  TCCDataset* Data() const { return FFrame->CCDatasetForDisplay(); }

  // A box the frame shows that no test answers fails the test at once.
  const TStrayDialogGuard FStrayDialogs;
  TProgramCenters FCenters;
  // The options as the case found them, taken when the fixture is made: a fixture with a SetUp of
  // its own still gives them back, never a copy that was not filled in.
  TDeverirOptions FSavedOptions = DeverirOptions;
  std::unique_ptr<TDataEditFrame> FFrame;
  const uint32_t FFormID = RegisterNewFormID();
};

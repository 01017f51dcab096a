// A user's steps on a snippet pane, shared by the tests of its hosts.
#pragma once

#include "editor/EEMemo.h"
#include "editor/SnippetDesignForm.h"
#include "editor/SnippetManagerFrame.h"
#include "support/ModalDialogs.h"
#include "support/Waiting.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

// Saves a new snippet named name through the pane's "+" and the designer's Save, and waits until
// the pane's rows hold it.
inline void SaveSnippetThroughThePane(TSnippetManagerFrame& pane, const QString& name)
{
  OnModalDialog<TSnippetDesignForm>([&](TSnippetDesignForm& designer) {
    EXPECT_TRUE(ServeMainThreadUntil([&] { return !designer.IsBusy(); }));
    designer.edSnippetName->setText(name);
    designer.EEMemo_Code()->SetText("{ $match: { shipped: true } }");
    designer.btSave->click();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return !designer.isVisible(); })) << "the save went through";
  });
  pane.btNewSnippet->click();
  const auto listed = [&pane] {
    QStringList names;
    for (int row = 0; row < pane.vtSnippets->model()->rowCount(); ++row)
      names << pane.vtSnippets->model()->index(row, 0).data().toString();
    return names;
  };
  EXPECT_TRUE(ServeMainThreadUntil([&] { return listed().contains(name); })) << listed().join(QStringLiteral(", ")).toStdString();
}


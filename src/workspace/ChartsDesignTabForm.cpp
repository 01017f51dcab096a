/*
 * Fills the tab in two stages: the constructor lays out a centred name label, and SetContent hides
 * it and adds the designer to the same layout. AddStatusBar appends at the end, so it belongs
 * after SetContent.
 */
#include "workspace/ChartsDesignTabForm.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

TChartsDesignTabForm::TChartsDesignTabForm(QWidget* owner, TChartsDesignKind kind, TDeverirHandle objectHandle,
                                           const QString& name)
    : TDockableBaseForm(owner), FKind(kind), FObjectHandle(objectHandle), FNameLabel(new QLabel(this))
{
  setWindowTitle(name);
  // Data texts are shown as they are, never as markup.
  FNameLabel->setTextFormat(Qt::PlainText);
  FNameLabel->setText(name);
  FNameLabel->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FNameLabel);
}

void TChartsDesignTabForm::SetContent(QWidget* content)
{
  FNameLabel->hide();
  content->setParent(this);
  // Clears any window flags left from the designer's creation; reparenting hides a widget, hence
  // the show() below.
  content->setWindowFlags(Qt::Widget);
  layout()->setContentsMargins(0, 0, 0, 0);
  layout()->addWidget(content);
  content->show();
}

void TChartsDesignTabForm::AddStatusBar()
{
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("TntStatusBar1"));
  layout()->addWidget(bar);
  SetStatusBar(bar);
}

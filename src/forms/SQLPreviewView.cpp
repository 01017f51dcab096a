/*
 * Keeps the factory in a function-local static, made on first use, so it can be set at any point
 * of start-up; an empty factory yields a null view.
 */
#include "forms/SQLPreviewView.h"

#include <utility>

namespace {

TSQLPreviewViewFactory& PreviewViewFactory()
{
  static TSQLPreviewViewFactory factory;
  return factory;
}

} // namespace

void SetSQLPreviewViewFactory(TSQLPreviewViewFactory factory) { PreviewViewFactory() = std::move(factory); }

TSQLPreviewView* CreateSQLPreviewView(QWidget* parent, TCCConnType connType)
{
  const TSQLPreviewViewFactory& factory = PreviewViewFactory();
  return factory ? factory(parent, connType) : nullptr;
}

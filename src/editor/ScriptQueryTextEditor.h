// The script editor behind a designer's text box (TQueryTextEditor): the editor control with
// completion, the popup commands and its find target. Hosts that have the script editor hand it
// out through TChartsDesignerHost::CreateQueryTextEditor. Without the editor library loaded the
// box is a plain one.
//
// Main thread only.
#pragma once

#include "widgets/QueryTextEditor.h"

#include <memory>

std::unique_ptr<TQueryTextEditor> CreateScriptQueryTextEditor(QWidget* parent);

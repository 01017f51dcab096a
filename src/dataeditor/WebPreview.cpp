/*
 * Renders bytes as rich text that can be read but neither edited nor navigated.
 */
#include "dataeditor/WebPreview.h"

#include <QVariant>

using namespace Qt::StringLiterals;

TWebPreview::TWebPreview(QWidget* parent) : QTextBrowser(parent)
{
  setObjectName(u"PanelEditorWeb"_s);
  setReadOnly(true);
  // A click on a link would otherwise make the browser go to its target.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::ClickFocus);
}

void TWebPreview::SetBytes(const QByteArray& bytes) { setHtml(QString::fromUtf8(bytes)); }

QVariant TWebPreview::loadResource(int, const QUrl&) { return {}; }

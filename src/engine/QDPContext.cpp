#include "engine/QDPContext.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "engine/LibQDrawing.h"

#include <QGuiApplication>
#include <QPalette>

#include <mutex>
#include <optional>
#include <set>

namespace {

std::mutex LiveQDPContextsLock;
std::set<const void*> LiveQDPContexts;

void FillColour(TQDPColorRecord& record, const QColor& colour)
{
  record.Red = colour.red();
  record.Green = colour.green();
  record.Blue = colour.blue();
  record.Alpha = 1.0;
}

// The colour a request of that kind asks for, none for a font or an unknown kind: the palette's
// text for the texts, the options' colours for the bars. Asked at each paint, so a colour that
// stands for a role of the palette follows the theme shown.
std::optional<QColor> RequestedColour(uint64_t kind)
{
  switch (kind) {
  case 0:
  case 2:
    return QGuiApplication::palette().color(QPalette::Text);
  case 4:
    return ColorRefToQColor(TColor(DeverirOptions.DataProfilingBarColor));
  case 5:
    return ColorRefToQColor(TColor(DeverirOptions.DataProfilingSpotlightColor));
  default:
    return std::nullopt;
  }
}

void FillFont(TQDPFontRecord& record, int32_t size)
{
  const QFont& font = DeverirOptions.GridFont;
  // Valid only until the callback returns, as the drawing side expects.
  static thread_local QByteArray name;
  name = font.family().toUtf8();
  record.Name = name.constData();
  record.Size = size;
  record.Bold = font.bold() ? 1 : 0;
  record.Italic = font.italic() ? 1 : 0;
}

} // namespace

TQDPContext::TQDPContext(QObject* owner, TDeverirHandle handle)
    : TVFContext(owner, handle), FFontSize(DeverirOptions.DefaultFont.pointSize())
{
  {
    std::lock_guard lock(LiveQDPContextsLock);
    LiveQDPContexts.insert(static_cast<const void*>(this));
  }
  LibQDrawing::QDPSetContextCallback(handle, static_cast<void*>(this), QDPContextCallback);
}

TQDPContext::~TQDPContext()
{
  std::lock_guard lock(LiveQDPContextsLock);
  LiveQDPContexts.erase(static_cast<const void*>(this));
}

void TQDPContext::HandleQDPCallback(int32_t message, uint64_t wParam, int64_t lParam)
{
  if (message != qdpMessageObtainDefaults || lParam == 0)
    return;
  if (const auto colour = RequestedColour(wParam)) {
    FillColour(*reinterpret_cast<TQDPColorRecord*>(lParam), *colour);
    return;
  }
  switch (wParam) {
  case 1:
    FillFont(*reinterpret_cast<TQDPFontRecord*>(lParam), FFontSize);
    break;
  case 3:
    FillFont(*reinterpret_cast<TQDPFontRecord*>(lParam), FFontSize + 2);
    break;
  default:
    break;
  }
}

void TQDPContext::QDPContextCallback(void* user, int32_t message, uint64_t wParam, int64_t lParam)
{
  {
    std::lock_guard lock(LiveQDPContextsLock);
    if (LiveQDPContexts.count(user) == 0)
      return;
  }
  static_cast<TQDPContext*>(user)->HandleQDPCallback(message, wParam, lParam);
}

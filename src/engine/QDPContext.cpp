#include "engine/QDPContext.h"

#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "engine/LibQDrawing.h"

#include <QGuiApplication>
#include <QPalette>

#include <mutex>
#include <set>

namespace {

std::mutex LiveQDPContextsLock;
std::set<const void*> LiveQDPContexts;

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
  switch (wParam) {
  case 0:
  case 2: {
    auto& colour = *reinterpret_cast<TQDPColorRecord*>(lParam);
    const QColor text = IsDarkTheme() ? QColor(240, 240, 240) : QGuiApplication::palette().color(QPalette::WindowText);
    colour.Red = text.red();
    colour.Green = text.green();
    colour.Blue = text.blue();
    colour.Alpha = 1.0;
    break;
  }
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

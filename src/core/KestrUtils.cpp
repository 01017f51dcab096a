/*
 * Strips accelerator marks from captions, blends colours, names image resource variants and
 * rescales images. The functions keep no state of their own: the themed and screen variants read
 * the current theme or the primary screen and pass it on to the naming functions that depend on
 * their arguments alone.
 */
#include "core/KestrUtils.h"

#include "core/DeverirTheme.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// mark is the index of the "&". In "Save (&S)" it is 6, so the brackets are looked for at 5 and 8;
// the bounds are tested first to keep both indexes inside the text.
bool IsBracketGroup(const QString& text, qsizetype mark)
{
  return mark > 0 && mark + 2 < text.size() && text[mark - 1] == u'(' && text[mark + 2] == u')';
}

// Halfway between 0 and 5 lies 2.5, which becomes 2 under the default rounding mode.
int BlendChannel(int a, int b, double x) { return static_cast<int>(std::nearbyint(a * (1 - x) + b * x)); }

} // namespace

// The walk goes on after each deletion without looking at the character that moved into the
// deleted place, so a doubled mark leaves one.
QString StripAccelerators(const QString& caption)
{
  QString text = caption;
  for (qsizetype index = 0; index < text.size(); ++index) {
    if (text[index] != u'&')
      continue;
    if (IsBracketGroup(text, index))
      text.remove(index - 1, 4);
    else
      text.remove(index, 1);
  }
  return text;
}

TColor BlendColors(TColor color1, TColor color2, double x)
{
  if (x <= 0)
    return color1;
  if (x >= 1)
    return color2;
  const TColor a = ColorToRGB(color1);
  const TColor b = ColorToRGB(color2);
  return RGB(BlendChannel(GetRValue(a), GetRValue(b), x), BlendChannel(GetGValue(a), GetGValue(b), x),
             BlendChannel(GetBValue(a), GetBValue(b), x));
}

QString DarkResourceName(const QString& name, bool dark) { return dark ? name + u"_DARK"_s : name; }

QString ThemedResourceName(const QString& name) { return DarkResourceName(name, IsDarkTheme()); }

QString DpiResourceName(const QString& name, int pixelsPerInch)
{
  if (pixelsPerInch > 144)
    return name + u"_200"_s;
  if (pixelsPerInch > 96)
    return name + u"_150"_s;
  return name;
}

QString ScreenDpiResourceName(const QString& name)
{
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the ratio 1 gives 96 and so the plain name; a ratio of 1.5 gives 144, which
  // still takes "_150".
  const double ratio = screen ? screen->devicePixelRatio() : 1.0;
  return DpiResourceName(name, qRound(96 * ratio));
}

void ResizeBitmapHighQuality(QImage& bitmap, int width, int height)
{
  if (bitmap.width() == width && bitmap.height() == height)
    return;
  bitmap = bitmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

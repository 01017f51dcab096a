// The resource libraries' images as the engine makes them: PNG data by name, each library its own.
#include "store/EngineImages.h"
#include "rescharts_engine.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using Engine::TResourceLibrary;

// A name is looked up in one library at a time: BB2 names are found in ResXL and not in ResCharts.
// A nil name is answered with false.
TEST(EngineImages, LibrariesServeTheirOwnNamesWithSuffixes)
{
  EXPECT_TRUE(Engine::ResourceImageExists(TResourceLibrary::ResXL, "BB2_FIND_NEXT_DARK_150"));
  EXPECT_TRUE(Engine::ResourceImageExists(TResourceLibrary::ResCharts, "charts_glyph_align_left"));
  EXPECT_FALSE(Engine::ResourceImageExists(TResourceLibrary::ResCharts, "BB2_FIND_NEXT"));
  EXPECT_FALSE(Engine::ResourceImageExists(TResourceLibrary::ResXL, "SPLASH"));
  EXPECT_FALSE(Engine::ResourceImageExists(TResourceLibrary::ResXL, nullptr));
}

TEST(EngineImages, LoadHandsOverPngDataTheCallerFrees)
{
  uint8_t* data = nullptr;
  int64_t size = 0;
  ASSERT_TRUE(Engine::LoadResourceImage(TResourceLibrary::ResCharts, "CHARTS_GLYPH_ALIGN_RIGHT_200", &data, &size));
  const QImage image = QImage::fromData(data, int(size), "PNG");
  // The data can go before the image is looked at, because fromData has decoded it into memory of
  // its own. Had decoding failed, the image would be null and its size not 32 by 32.
  Engine::ReschartsFreeData(data);
  EXPECT_EQ(image.size(), QSize(32, 32));
}

TEST(EngineImages, AMissingImageAnswersNilAndZero)
{
  uint8_t byte = 0;
  // Both results start out set, so the checks below show that a failed load overwrites them
  // instead of leaving them alone.
  uint8_t* data = &byte;
  int64_t size = 7;
  EXPECT_FALSE(Engine::LoadResourceImage(TResourceLibrary::ResXL, "NO_SUCH_IMAGE", &data, &size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(Engine::LoadResourceImage(TResourceLibrary::ResXL, "FOCUS_MODE", nullptr, &size));
}

} // namespace

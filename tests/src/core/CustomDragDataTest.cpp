#include "core/CustomDragData.h"
#include "core/CustomDropSource.h"
#include "core/CustomDropTarget.h"

#include <QMimeData>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

TEST(CustomDragData, BlockLayout)
{
  const QByteArray block = BuildCustomDragBlock(0xA1B2C3D4u, 7, {11, 12, 13});
  ASSERT_EQ(block.size(), 76);
  EXPECT_EQ(qFromLittleEndian<uint32_t>(block.constData()), 0xA1B2C3D4u);
  EXPECT_EQ(qFromLittleEndian<int32_t>(block.constData() + 4), 7);
  EXPECT_EQ(qFromLittleEndian<int32_t>(block.constData() + 8), 3);
  EXPECT_EQ(block.mid(12, 40), QByteArray(40, '\0'));
  EXPECT_EQ(qFromLittleEndian<uint64_t>(block.constData() + 52), 11u);
  EXPECT_EQ(qFromLittleEndian<uint64_t>(block.constData() + 68), 13u);

  TCustomDragBlock read;
  EXPECT_TRUE(ReadCustomDragBlock(block, 0xA1B2C3D4u, read));
  EXPECT_EQ(read.CustomDropType, 7);
  EXPECT_EQ(read.Ids, (QList<uint64_t>{11, 12, 13}));
  // Another process's block, and a block shorter than its count says, are not read.
  EXPECT_FALSE(ReadCustomDragBlock(block, 0x01020304u, read));
  EXPECT_FALSE(ReadCustomDragBlock(block.left(60), 0xA1B2C3D4u, read));
}

TEST(CustomDragData, TargetOfThisProcessReadsTheSourcesItems)
{
  int a = 0, b = 0, c = 0;
  auto source = std::make_unique<TCustomDropSource>();
  source->SetItems({&a, &b, &c});
  source->CustomDropType = 7;
  source->Text = u"orders"_s;
  std::unique_ptr<QMimeData> data(source->CreateMimeData());

  TCustomDropTarget target;
  EXPECT_TRUE(TCustomDropTarget::HasValidFormat(data.get()));
  EXPECT_TRUE(target.ReadData(data.get()));
  EXPECT_EQ(target.Items, (QList<void*>{&a, &b, &c}));
  EXPECT_EQ(target.CustomDropType, 7);
  EXPECT_EQ(target.Text, u"orders"_s);

  // Once the source is gone its ids lead nowhere.
  source.reset();
  EXPECT_TRUE(target.ReadData(data.get()));
  EXPECT_TRUE(target.Items.isEmpty());
}

TEST(CustomDragData, SourceOffersOnlyWhatItHas)
{
  TCustomDropSource source;
  source.Text = u"x"_s;
  std::unique_ptr<QMimeData> textOnly(source.CreateMimeData());
  EXPECT_FALSE(textOnly->hasFormat(CustomDragFormat()));
  EXPECT_TRUE(textOnly->hasText());

  TCustomDropSource empty;
  empty.Files = {u"/tmp/a.csv"_s};
  std::unique_ptr<QMimeData> filesOnly(empty.CreateMimeData());
  TCustomDropTarget target;
  EXPECT_FALSE(target.ReadData(filesOnly.get()));
  EXPECT_EQ(target.Files, QStringList{u"/tmp/a.csv"_s});
  EXPECT_EQ(target.CustomDropType, -1);
}

TEST(CustomDragData, ClipboardCarriesItemsWithinTheProcess)
{
  int item = 0;
  TCustomDropSource source;
  source.SetItems({&item});
  source.CustomDropType = 3;
  ASSERT_TRUE(source.CopyToClipboard());

  TCustomDropTarget target;
  EXPECT_EQ(target.PasteFromClipboard(), 1);
  EXPECT_EQ(target.Items, QList<void*>{&item});
  EXPECT_FALSE(TCustomDropSource().CopyToClipboard());
}

} // namespace

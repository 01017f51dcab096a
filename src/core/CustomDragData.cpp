/*
 * Packs object references into a byte block and reads them back. RegisterDragItem puts an object
 * in a process-wide table and hands out an id, the block carries the ids, and the receiver passes
 * each one to FindDragItem. The table does not own the objects and has no lock.
 */
#include "core/CustomDragData.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

constexpr int HeaderSize = 52;
constexpr int ItemSize = 8;

struct TDragItems {
  uint64_t LastId = 0;
  QHash<uint64_t, void*> Items;
};

TDragItems& DragItems()
{
  static TDragItems items;
  return items;
}

} // namespace

QString CustomDragFormat() { return QStringLiteral("deverir_ds_custom"); }

// The bound is exclusive, so the tag is never 0xFFFFFFFF.
uint32_t DragProcessTag()
{
  static const uint32_t tag = QRandomGenerator::system()->bounded(0xFFFFFFFFu);
  return tag;
}

uint64_t RegisterDragItem(void* item)
{
  TDragItems& items = DragItems();
  // The counter is raised before use, so ids start at 1 and a removed id is not handed out again.
  // Registering an object twice gives two separate ids.
  items.Items.insert(++items.LastId, item);
  return items.LastId;
}

void UnregisterDragItem(uint64_t id) { DragItems().Items.remove(id); }

void* FindDragItem(uint64_t id) { return DragItems().Items.value(id, nullptr); }

QByteArray BuildCustomDragBlock(uint32_t processTag, int32_t customDropType, const QList<uint64_t>& ids)
{
  // Starts zeroed, which leaves the reserved bytes at 0. Two ids make 52 + 2 * 8 = 68 bytes.
  QByteArray block(HeaderSize + ItemSize * ids.size(), '\0');
  qToLittleEndian(processTag, block.data());
  qToLittleEndian(customDropType, block.data() + 4);
  qToLittleEndian(static_cast<int32_t>(ids.size()), block.data() + 8);
  for (qsizetype i = 0; i < ids.size(); ++i)
    qToLittleEndian(ids[i], block.data() + HeaderSize + ItemSize * i);
  return block;
}

bool ReadCustomDragBlock(const QByteArray& block, uint32_t processTag, TCustomDragBlock& result)
{
  if (block.size() < HeaderSize || qFromLittleEndian<uint32_t>(block.constData()) != processTag)
    return false;
  const int32_t count = qFromLittleEndian<int32_t>(block.constData() + 8);
  // Widened before multiplying, so a huge count cannot overflow 32 bits and slip past the size
  // check. Extra bytes at the end are accepted.
  if (count < 0 || block.size() < HeaderSize + qsizetype(ItemSize) * count)
    return false;
  // The result is first touched here, after the checks, so a refused block leaves it unchanged.
  result.CustomDropType = qFromLittleEndian<int32_t>(block.constData() + 4);
  result.Ids.clear();
  for (int32_t i = 0; i < count; ++i)
    result.Ids.append(qFromLittleEndian<uint64_t>(block.constData() + HeaderSize + ItemSize * i));
  return true;
}

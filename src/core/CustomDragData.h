// The program's private drag-and-drop and clipboard format "deverir_ds_custom": references to
// objects of this process with a kind chosen by the dragging form. The block is
//   0: process tag (u32)  4: kind (i32)  8: item count N (i32)  12: 40 reserved zero bytes
//   52: N item ids (u64 each), little-endian, unaligned.
// Items cross as ids of this process's drag-item registry, never as addresses, and a block
// whose tag is another process's (another running instance) is not read.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

inline constexpr int NoCustomDropType = -1;

QString CustomDragFormat();
// Drawn once per process.
uint32_t DragProcessTag();

// Ids for the objects a drag carries, valid while registered. Main thread only.
uint64_t RegisterDragItem(void* item);
void UnregisterDragItem(uint64_t id);
// Nil for an id that is not (or no longer) registered.
void* FindDragItem(uint64_t id);

QByteArray BuildCustomDragBlock(uint32_t processTag, int32_t customDropType, const QList<uint64_t>& ids);

struct TCustomDragBlock {
  int32_t CustomDropType = NoCustomDropType;
  QList<uint64_t> Ids;
};
// False for a block of another process, or one that is too short for its count.
bool ReadCustomDragBlock(const QByteArray& block, uint32_t processTag, TCustomDragBlock& result);

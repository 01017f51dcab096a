// The accessors a property table gives a wrapper reach the wrapper's accessor of the row's value
// type: an object's handle, an interface's handle and a 64-bit number are all numbers to C++, an
// enumeration crosses as Int, and a list's element is read by its index.
#include "model/CMTypedProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stored as int32_t, so its reads and writes should land on the Int accessors. FruitPear is also
// what GetIntProperty answers, so one value serves both the TFruit and the int32_t check.
enum TFruit : int32_t { FruitApple = 1, FruitPear = 7 };

// Answers each read with a value of its own and notes which accessor ran, with what number.
class TNotingWrapper {
public:
  // One entry per accessor call in call order, such as "UInt64 4". The tests compare the whole
  // list, so a call too many, missing or out of order fails too.
  std::vector<std::string> Calls;

  // Both handle reads return the same C++ type, so only the differing value and note show which of
  // the two accessors ran.
  TDeverirHandle GetObjectProperty(int32_t index) { return Noted(0xABCD, "Object", index); }
  TDeverirHandle GetInterfaceProperty(int32_t index) { return Noted(0xDCBA, "Interface", index); }
  uint64_t GetUInt64Property(int32_t index) { return Noted(64, "UInt64", index); }
  int64_t GetInt64Property(int32_t index) { return Noted(-64, "Int64", index); }
  uint32_t GetUIntProperty(int32_t index) { return Noted(32, "UInt", index); }
  int32_t GetIntProperty(int32_t index) { return Noted(FruitPear, "Int", index); }
  bool GetBoolProperty(int32_t index) { return Noted(true, "Bool", index); }
  double GetDoubleProperty(int32_t index) { return Noted(0.5, "Double", index); }
  QString GetStringProperty(int32_t index) { return Noted(QStringLiteral("text"), "String", index); }
  void SetObjectProperty(int32_t index, TDeverirHandle value) { Note("SetObject", index, value); }
  void SetUInt64Property(int32_t index, uint64_t value) { Note("SetUInt64", index, value); }
  void SetIntProperty(int32_t index, int32_t value) { Note("SetInt", index, value); }
  // Note takes numbers only, so the text is joined to the accessor's name and comes before the
  // index: "SetString name 4".
  void SetStringProperty(int32_t index, const QString& value) { Note("SetString " + value.toStdString(), index); }
  TDeverirHandle readObject(int32_t index, int64_t element) { return Noted(0xE1, "readObject", index, element); }
  QString readString(int32_t index, int64_t element)
  {
    return Noted(QStringLiteral("element"), "readString", index, element);
  }

private:
  // T comes from the argument, often a plain int literal; the calling accessor's return type then
  // converts it.
  template <typename T>
  T Noted(T value, const std::string& accessor, int32_t index, int64_t element = -1)
  {
    Note(accessor, index, element);
    return value;
  }
  // A value of -1 stands for "none" and is left out of the entry, so a test can't tell a written
  // -1 from no value. Element 0 is still noted, as in "readString 6 0".
  void Note(const std::string& accessor, int32_t index, int64_t value = -1)
  {
    Calls.push_back(accessor + " " + std::to_string(index) + (value == -1 ? "" : " " + std::to_string(value)));
  }
};

TEST(CMTypedProperty, EachValueTypeReachesItsOwnAccessor)
{
  // Each read has an index of its own, 3 to 12, so a wrong index shows in the list as clearly as a
  // wrong accessor.
  TNotingWrapper wrapper;
  EXPECT_EQ(GetTypedProperty<TCMObjectHandle>(wrapper, 3), TDeverirHandle(0xABCD));
  EXPECT_EQ(GetTypedProperty<uint64_t>(wrapper, 4), 64u);
  EXPECT_EQ(GetTypedProperty<int64_t>(wrapper, 5), -64);
  EXPECT_EQ(GetTypedProperty<uint32_t>(wrapper, 6), 32u);
  EXPECT_EQ(GetTypedProperty<TFruit>(wrapper, 7), FruitPear);
  EXPECT_EQ(GetTypedProperty<int32_t>(wrapper, 8), int32_t(FruitPear));
  EXPECT_TRUE(GetTypedProperty<bool>(wrapper, 9));
  EXPECT_EQ(GetTypedProperty<double>(wrapper, 10), 0.5);
  EXPECT_EQ(GetTypedProperty<QString>(wrapper, 11), QStringLiteral("text"));
  EXPECT_EQ(GetTypedProperty<TCMInterfaceHandle>(wrapper, 12), TDeverirHandle(0xDCBA));
  EXPECT_EQ(wrapper.Calls, (std::vector<std::string>{"Object 3", "UInt64 4", "Int64 5", "UInt 6", "Int 7", "Int 8",
                                                     "Bool 9", "Double 10", "String 11", "Interface 12"}));
}

TEST(CMTypedProperty, WritesAndListElementsKeepTheirTypes)
{
  TNotingWrapper wrapper;
  // The value type is named because the number alone can't choose between a handle and a 64-bit
  // number. 0x10 is noted in decimal, as 16.
  SetTypedProperty<TCMObjectHandle>(wrapper, 1, 0x10);
  SetTypedProperty<uint64_t>(wrapper, 2, 20);
  SetTypedProperty<TFruit>(wrapper, 3, FruitApple);
  SetTypedProperty<QString>(wrapper, 4, QStringLiteral("name"));
  // The index of the property comes first, then the element's place in the list: "readObject 5 2".
  EXPECT_EQ(ReadTypedElement<TCMObjectHandle>(wrapper, 5, 2), TDeverirHandle(0xE1));
  EXPECT_EQ(ReadTypedElement<QString>(wrapper, 6, 0), QStringLiteral("element"));
  EXPECT_EQ(wrapper.Calls, (std::vector<std::string>{"SetObject 1 16", "SetUInt64 2 20", "SetInt 3 1",
                                                     "SetString name 4", "readObject 5 2", "readString 6 0"}));
}

} // namespace

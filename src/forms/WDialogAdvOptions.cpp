/*
 * Builds the option tree: the shorter Add forms end in the three-argument one, which appends an
 * option to its level, and each new option starts with an empty level of its own, filled through
 * Options().
 */
#include "forms/WDialogAdvOptions.h"

TWDialogAdvOptions::TWDialogAdvOptions(TWDialogAdvOption* parent) : FParent(parent) {}

TWDialogAdvOptions::~TWDialogAdvOptions() = default;

TWDialogAdvOption* TWDialogAdvOptions::Add() { return Add(QString(), TWDialogAdvControlClass::None, false); }

TWDialogAdvOption* TWDialogAdvOptions::Add(const QString& caption, bool defaultValue)
{
  return Add(caption, TWDialogAdvControlClass::CheckBox, defaultValue);
}

TWDialogAdvOption* TWDialogAdvOptions::Add(const QString& caption, TWDialogAdvControlClass controlClass,
                                           bool defaultValue)
{
  // Each option has its own heap allocation, so pointers returned earlier stay valid when the
  // vector grows; they last as long as this level.
  FItems.push_back(std::make_unique<TWDialogAdvOption>(this, caption, controlClass, defaultValue));
  return FItems.back().get();
}

// The nested level only stores this pointer, so passing it before construction ends is fine;
// Parent() on a nested option reads it back.
TWDialogAdvOption::TWDialogAdvOption(TWDialogAdvOptions* collection, const QString& caption,
                                     TWDialogAdvControlClass controlClass, bool defaultValue)
    : FCollection(collection), FCaption(caption), FDefault(defaultValue), FControlClass(controlClass),
      FOptions(std::make_unique<TWDialogAdvOptions>(this))
{}

// What a filter builder asks of whoever hosts it: checks and conversions of the values the user
// types, sample values of a field and hints. Every answer has a default, so a host overrides only
// what it serves.
//
// Main thread only, except the function SampleValueFetcher hands out, which runs on a worker.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TFilterBuilderHost {
public:
  virtual ~TFilterBuilderHost() = default;
  // Whether the typed value suits the field (one value, or a list of them).
  virtual bool ValidateValue(const QString& fieldName, const QString& value, bool isListValue);
  // A shown value in the form the filter stores.
  virtual QString ConvertToRawValue(const QString& fieldName, const QString& value);
  // A hint for a value label; empty for none.
  virtual QString ObtainHint(const QString& text, bool inValueList);
  // Gathers on the main thread what a fetch of the field's sample values needs and hands out the
  // fetch, which the builder runs on a worker; empty when the host offers no sample values.
  virtual std::function<QStringList()> SampleValueFetcher(const QString& fieldName);
  // Stops the fetches handed out that still run (the popup waiting for one closed); empty when
  // they cannot be stopped.
  virtual std::function<void()> SampleValueCanceller();
};

// The host of a builder that has nothing to offer.
TFilterBuilderHost& DefaultFilterBuilderHost();

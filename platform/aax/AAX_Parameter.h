// A parameter as the host knows it: an identifier, a name, a value kept through a taper as a
// normalised position, a display, a number of steps and a type.
#pragma once

#include "AAX_Displays.h"
#include "AAX_Host.h"
#include "AAX_Tapers.h"

#include <atomic>
#include <memory>
#include <string>
#include <type_traits>

enum AAX_EParameterType
{
  AAX_eParameterType_Discrete = 0,
  AAX_eParameterType_Continuous = 1,
};

enum class AAX_EValueType
{
  kBool,
  kInt,
  kDouble,
};

class AAX_IParameter
{
public:
  virtual ~AAX_IParameter() = default;

  const std::string& Identifier() const { return mID; }
  const std::string& Name() const { return mName; }
  bool Automatable() const { return mAutomatable; }
  int32_t GetNumberOfSteps() const { return mSteps; }
  void SetNumberOfSteps(int32_t steps) { mSteps = steps; }
  AAX_EParameterType GetType() const { return mType; }
  void SetType(AAX_EParameterType type) { mType = type; }

  virtual AAX_EValueType ValueType() const = 0;
  virtual double GetNormalizedValue() const = 0;
  virtual double GetNormalizedDefaultValue() const = 0;
  // The value as the host shows it.
  virtual std::string GetValueString() const = 0;
  // The host's update: the value follows at once.
  virtual void UpdateNormalizedValue(double normalizedValue) = 0;
  // The plug-in's wish: with a host connected it becomes a set-value request to the host,
  // which answers through the update; without one the value is set directly.
  void SetNormalizedValue(double normalizedValue)
  {
    if (mAutomation)
      mAutomation->PostSetValueRequest(mID, normalizedValue);
    else
      UpdateNormalizedValue(normalizedValue);
  }
  void SetAutomationDelegate(AAX_IAutomationDelegate* automation) { mAutomation = automation; }

  // Whether a host update changed the value since the marks were last cleared.
  void MarkChanged() { mChanged.store(true, std::memory_order_relaxed); }
  bool IsMarkedChanged() const { return mChanged.load(std::memory_order_relaxed); }
  void ClearChangeMark() { mChanged.store(false, std::memory_order_relaxed); }

protected:
  AAX_IParameter(std::string id, std::string name, bool automatable)
    : mID(std::move(id)), mName(std::move(name)), mAutomatable(automatable)
  {
  }

private:
  std::string mID;
  std::string mName;
  bool mAutomatable;
  int32_t mSteps = 128;
  AAX_EParameterType mType = AAX_eParameterType_Continuous;
  AAX_IAutomationDelegate* mAutomation = nullptr;
  std::atomic<bool> mChanged{false};
};

template <typename T>
class AAX_CParameter final : public AAX_IParameter
{
public:
  AAX_CParameter(std::string id, std::string name, T defaultValue, const AAX_ITaperDelegate<T>& taper,
                 const AAX_IDisplayDelegate<T>& display, bool automatable)
    : AAX_IParameter(std::move(id), std::move(name), automatable)
    , mTaper(taper.Clone())
    , mDisplay(display.Clone())
    , mDefault(mTaper->ConstrainRealValue(defaultValue))
    , mValue(mDefault)
  {
  }

  AAX_EValueType ValueType() const override
  {
    if (std::is_same<T, bool>::value)
      return AAX_EValueType::kBool;
    return std::is_integral<T>::value ? AAX_EValueType::kInt : AAX_EValueType::kDouble;
  }
  double GetNormalizedValue() const override { return mTaper->RealToNormalized(mValue); }
  double GetNormalizedDefaultValue() const override { return mTaper->RealToNormalized(mDefault); }
  std::string GetValueString() const override { return mDisplay->ValueToString(mValue); }
  void UpdateNormalizedValue(double normalizedValue) override { mValue = mTaper->NormalizedToReal(normalizedValue); }

  // Read on the audio thread while a host thread may update it.
  T GetValue() const { return mValue; }
  T GetDefaultValue() const { return mDefault; }
  const AAX_ITaperDelegate<T>& Taper() const { return *mTaper; }
  const AAX_IDisplayDelegate<T>& Display() const { return *mDisplay; }

private:
  std::unique_ptr<AAX_ITaperDelegate<T>> mTaper;
  std::unique_ptr<AAX_IDisplayDelegate<T>> mDisplay;
  T mDefault;
  std::atomic<T> mValue;
};

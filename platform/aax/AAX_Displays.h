// How a host shows a parameter's value as text.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

// The interface every display implements. Clone returns an owned copy of the concrete display, so
// a holder such as the unit decorator can keep its own independent copy of any display it is
// given.
template <typename T>
class AAX_IDisplayDelegate
{
public:
  virtual ~AAX_IDisplayDelegate() = default;
  virtual std::unique_ptr<AAX_IDisplayDelegate> Clone() const = 0;
  virtual std::string ValueToString(T value) const = 0;
};

// Fixed notation with Precision decimals; SpaceAfter puts a space between number and unit.
template <typename T, int Precision = 2, int SpaceAfter = 0>
class AAX_CNumberDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
  std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CNumberDisplayDelegate>(*this);
  }
  std::string ValueToString(T value) const override
  {
    char text[64];
    // %.*f takes the precision from the argument: with Precision 2, 3.14159 becomes "3.14".
    std::snprintf(text, sizeof text, "%.*f", Precision, static_cast<double>(value));
    // Appends SpaceAfter spaces after the number, and none when it is zero or negative, so a unit
    // added by the decorator reads "3.14 dB" with SpaceAfter 1.
    return std::string(text) + std::string(SpaceAfter > 0 ? SpaceAfter : 0, ' ');
  }
};

// Another display's text followed directly by a unit.
template <typename T>
class AAX_CUnitDisplayDelegateDecorator : public AAX_IDisplayDelegate<T>
{
public:
  AAX_CUnitDisplayDelegateDecorator(const AAX_IDisplayDelegate<T>& inner, std::string unit)
    : mInner(inner.Clone()), mUnit(std::move(unit))
  {
  }
  // Clones the inner display instead of sharing it, so every copy owns its own inner display;
  // Clone below relies on this.
  AAX_CUnitDisplayDelegateDecorator(const AAX_CUnitDisplayDelegateDecorator& other)
    : mInner(other.mInner->Clone()), mUnit(other.mUnit)
  {
  }
  std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CUnitDisplayDelegateDecorator>(*this);
  }
  std::string ValueToString(T value) const override { return mInner->ValueToString(value) + mUnit; }

private:
  std::unique_ptr<AAX_IDisplayDelegate<T>> mInner;
  std::string mUnit;
};

template <typename T>
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate<T>
{
public:
  AAX_CBinaryDisplayDelegate(std::string falseText, std::string trueText)
    : mFalse(std::move(falseText)), mTrue(std::move(trueText))
  {
  }
  std::unique_ptr<AAX_IDisplayDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CBinaryDisplayDelegate>(*this);
  }
  // Any nonzero value shows the true text, and zero shows the false text.
  std::string ValueToString(T value) const override { return value ? mTrue : mFalse; }

private:
  std::string mFalse;
  std::string mTrue;
};

// Mappings between a host parameter's value and its normalised 0..1 position.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

template <typename T>
class AAX_ITaperDelegate
{
public:
  virtual ~AAX_ITaperDelegate() = default;
  virtual std::unique_ptr<AAX_ITaperDelegate> Clone() const = 0;
  virtual T NormalizedToReal(double normalizedValue) const = 0;
  virtual double RealToNormalized(T realValue) const = 0;
  virtual T ConstrainRealValue(T value) const = 0;
  virtual T GetMinimumValue() const = 0;
  virtual T GetMaximumValue() const = 0;
};

// Linear between min and max; a RealPrecision of 1 rounds to whole numbers, so n = k / N
// stands for the value k on both sides.
template <typename T, int RealPrecision = 1>
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
  AAX_CLinearTaperDelegate(T minValue, T maxValue) : mMin(minValue), mMax(maxValue) {}
  std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CLinearTaperDelegate>(*this);
  }
  T NormalizedToReal(double n) const override
  {
    const double real = Round(static_cast<double>(mMax - mMin) * n + static_cast<double>(mMin));
    // Clamped before the conversion, which is undefined for values beyond T's range.
    if (!(real > static_cast<double>(mMin)))
      return mMin;
    if (real > static_cast<double>(mMax))
      return mMax;
    return static_cast<T>(real);
  }
  double RealToNormalized(T value) const override
  {
    return static_cast<double>(ConstrainRealValue(value) - mMin) / static_cast<double>(mMax - mMin);
  }
  T ConstrainRealValue(T value) const override { return std::min(mMax, std::max(mMin, value)); }
  T GetMinimumValue() const override { return mMin; }
  T GetMaximumValue() const override { return mMax; }

private:
  static double Round(double real)
  {
    if (RealPrecision <= 0)
      return real;
    return std::floor(real * RealPrecision + 0.5) / RealPrecision;
  }

  T mMin;
  T mMax;
};

// Any position above 0 is on.
template <typename T>
class AAX_CBinaryTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
  std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CBinaryTaperDelegate>(*this);
  }
  T NormalizedToReal(double n) const override { return n > 0.0; }
  double RealToNormalized(T value) const override { return value ? 1.0 : 0.0; }
  T ConstrainRealValue(T value) const override { return value; }
  T GetMinimumValue() const override { return false; }
  T GetMaximumValue() const override { return true; }
};

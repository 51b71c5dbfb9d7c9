// A host taper that maps through the plug-in's own parameter object, so host and plug-in agree
// on every value of a continuous parameter.
#pragma once

#include "IParam.h"
#include "aax/AAX_Tapers.h"

namespace iplug {

template <typename T>
class AAX_CIPlugTaperDelegate : public AAX_ITaperDelegate<T>
{
public:
  explicit AAX_CIPlugTaperDelegate(const IParam& param) : mParam(&param) {}
  std::unique_ptr<AAX_ITaperDelegate<T>> Clone() const override
  {
    return std::make_unique<AAX_CIPlugTaperDelegate>(*this);
  }
  T NormalizedToReal(double n) const override { return static_cast<T>(mParam->FromNormalized(n)); }
  double RealToNormalized(T value) const override { return mParam->ToNormalized(static_cast<double>(value)); }
  T ConstrainRealValue(T value) const override { return static_cast<T>(mParam->Constrain(static_cast<double>(value))); }
  T GetMinimumValue() const override { return static_cast<T>(mParam->GetMin()); }
  T GetMaximumValue() const override { return static_cast<T>(mParam->GetMax()); }

private:
  const IParam* mParam;
};

} // namespace iplug

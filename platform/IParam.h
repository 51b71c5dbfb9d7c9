// The parameter object: one value in the parameter's own units plus everything needed to
// constrain it, map it to and from the normalised 0..1 range that hosts and editors exchange,
// and show it as text.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace iplug {

// Linear mapping between a value and its normalised position. Kept as its own type so that a
// parameter's shape can be copied and initialised with the parameter's range.
struct ShapeLinear
{
  double min = 0.0;
  double max = 1.0;
  void Init(double minValue, double maxValue)
  {
    min = minValue;
    max = maxValue;
  }
};

enum EParamUnit
{
  kUnitCustom = 0,
  kUnitDB,
  kUnitFrequency,
};

class IParam
{
public:
  enum EParamType
  {
    kTypeNone = 0,
    kTypeBool = 1,
    kTypeInt = 2,
    kTypeEnum = 3,
    kTypeDouble = 4,
  };

  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 1,
    kFlagStepped = 2,
    kFlagNegateDisplay = 4,
    kFlagSignDisplay = 8,
  };

  using DisplayFunc = std::function<void(double value, std::string& display)>;

  struct DisplayText
  {
    double value;
    std::string text;
  };

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
               int flags = kFlagsNone, const char* group = "");
  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = kFlagsNone, const char* group = "",
                  const ShapeLinear& shape = ShapeLinear(), EParamUnit unit = kUnitCustom,
                  DisplayFunc displayFunc = nullptr);
  void SetDisplayText(double value, const char* text);

  // Rounds stepped values to the step (halves away from zero), then clamps. A NaN passes
  // through unchanged; callers that turn values into processing state must reject it.
  double Constrain(double v) const;
  double FromNormalized(double normalized) const;
  double ToNormalized(double value) const;

  // A value that is not a number (a host's NaN, a damaged automation lane) is no setting at
  // all: the parameter keeps its value, so neither the state nor the display ever holds one.
  // Infinities are out-of-range values like any other and land on the range's ends.
  void Set(double v)
  {
    if (v == v)
      mValue.exchange(Constrain(v));
  }
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  double Value() const { return mValue.load(); }
  double GetNormalized() const { return ToNormalized(Value()); }

  std::string GetDisplay(double value, bool isNormalized = false, bool withDisplayText = true) const;
  std::string GetDisplay(bool withDisplayText = true) const { return GetDisplay(Value(), false, withDisplayText); }
  // The unit text to show after the current value: empty when a display text stands for it.
  std::string GetDisplayLabel() const;
  double StringToValue(const std::string& text) const;

  EParamType Type() const { return mType; }
  const std::string& GetName() const { return mName; }
  const std::string& GetLabel() const { return mLabel; }
  const std::string& GetGroup() const { return mGroup; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  double GetDefault() const { return mDefault; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  int GetFlags() const { return mFlags; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  EParamUnit GetUnit() const { return mUnit; }
  const std::vector<DisplayText>& GetDisplayTexts() const { return mDisplayTexts; }
  // The registered text for exactly this value, or nullptr.
  const char* GetDisplayTextForValue(double value) const;

private:
  EParamType mType = kTypeNone;
  std::atomic<double> mValue{0.0};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  int mFlags = kFlagsNone;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  ShapeLinear mShape;
  EParamUnit mUnit = kUnitCustom;
  DisplayFunc mDisplayFunc;
  std::vector<DisplayText> mDisplayTexts;
};

} // namespace iplug

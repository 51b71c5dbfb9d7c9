// What a plug-in instance can ask of the host it runs in: the session's sample rate, a new
// signal latency, and the automation calls that pass a control's gestures to the host.
#pragma once

#include "AAX_Errors.h"

#include <string>

class AAX_IAutomationDelegate
{
public:
  virtual ~AAX_IAutomationDelegate() = default;
  virtual AAX_Result TouchParameter(const std::string& id) = 0;
  virtual AAX_Result ReleaseParameter(const std::string& id) = 0;
  // Asks the host to set the value; the host answers later (or at once) by updating the
  // parameter through the plug-in's update operation.
  virtual AAX_Result PostSetValueRequest(const std::string& id, double normalizedValue) = 0;
};

class AAX_IController
{
public:
  virtual ~AAX_IController() = default;
  virtual AAX_Result GetSampleRate(float* sampleRate) const = 0;
  virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
};

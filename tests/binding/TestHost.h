// A small in-process host for the binding: it answers the sample rate, records latency reports
// and the automation calls in order, and applies set-value requests the way a host does, by
// calling back into the instance's update operation.
#pragma once

#include "platform/IPlugAAX.h"

#include <string>
#include <vector>

class TestHost : public AAX_IController, public AAX_IAutomationDelegate
{
public:
  explicit TestHost(float sampleRate = 48000.0f) : mSampleRate(sampleRate) {}

  void Attach(iplug::IPlugAAX& plug, bool applyRequests = true)
  {
    mPlug = &plug;
    mApplyRequests = applyRequests;
    plug.ConnectHost(this, this);
  }

  AAX_Result GetSampleRate(float* sampleRate) const override
  {
    *sampleRate = mSampleRate;
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(int32_t samples) override
  {
    latencyReports.push_back(samples);
    return AAX_SUCCESS;
  }
  AAX_Result TouchParameter(const std::string& id) override
  {
    calls.push_back("touch " + id);
    return AAX_SUCCESS;
  }
  AAX_Result ReleaseParameter(const std::string& id) override
  {
    calls.push_back("release " + id);
    return AAX_SUCCESS;
  }
  AAX_Result PostSetValueRequest(const std::string& id, double normalizedValue) override
  {
    calls.push_back("set " + id);
    requests.emplace_back(id, normalizedValue);
    if (mApplyRequests && mPlug)
      mPlug->UpdateParameterNormalizedValue(id, normalizedValue);
    return AAX_SUCCESS;
  }

  std::vector<std::string> calls;
  std::vector<std::pair<std::string, double>> requests;
  std::vector<int32_t> latencyReports;

private:
  float mSampleRate;
  iplug::IPlugAAX* mPlug = nullptr;
  bool mApplyRequests = true;
};

// An editor window stand-in for the delegate: a size, a scale, and the values its controls show.
class TestEditorView : public iplug::IEditorView
{
public:
  TestEditorView(int width, int height, float scale) : width(width), height(height), scale(scale) {}
  int GetEditorWidth() const override { return width; }
  int GetEditorHeight() const override { return height; }
  float GetEditorScale() const override { return scale; }
  void ResizeEditor(int w, int h, float s) override
  {
    width = w;
    height = h;
    scale = s;
    ++resizes;
  }
  void SetControlValueFromDelegate(int paramIdx, double normalizedValue) override
  {
    shown.emplace_back(paramIdx, normalizedValue);
  }

  int width;
  int height;
  float scale;
  int resizes = 0;
  std::vector<std::pair<int, double>> shown;
};

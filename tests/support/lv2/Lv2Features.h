// The host features an LV2 plug-in may ask for, as one object that outlives its instance:
// URID map and unmap, the options (block lengths and sample rate; plug-ins built on DPF refuse
// to load without them), bounded block length, a worker that runs the work at once, and a log
// that prints to standard error.
#pragma once

#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace lv2host {

class Lv2Features
{
public:
  // nominalBlock: the length the host usually runs (the options' nominal block length); 0 for
  // maxBlock. Blocks of any length up to maxBlock may come.
  Lv2Features(double sampleRate, int maxBlock, int nominalBlock = 0);
  Lv2Features(const Lv2Features&) = delete;
  Lv2Features& operator=(const Lv2Features&) = delete;

  LV2_URID Map(const std::string& uri);
  const char* Unmap(LV2_URID urid) const;

  LV2_URID_Map* MapFeature() { return &mMap; }
  // The null-terminated list to hand to instantiate and state calls.
  const LV2_Feature* const* List() const { return mList.data(); }

  // The instance's worker interface, once it exists; work scheduled before that fails.
  void SetWorker(void* handle, const LV2_Worker_Interface* worker);
  // Hands the plug-in the responses its work produced during the last run.
  void DeliverWorkResponses();

private:
  static LV2_URID MapCallback(LV2_URID_Map_Handle handle, const char* uri);
  static const char* UnmapCallback(LV2_URID_Unmap_Handle handle, LV2_URID urid);
  static LV2_Worker_Status ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
  static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data);
  static int Printf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...);
  static int VPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list args);

  std::unordered_map<std::string, LV2_URID> mUrids;
  std::deque<std::string> mUris; // URID n is mUris[n - 1]; a deque keeps the strings in place

  float mSampleRate;
  int32_t mMinBlock = 1;
  int32_t mMaxBlock;
  int32_t mNominalBlock;
  int32_t mSequenceSize = 8192;
  std::vector<LV2_Options_Option> mOptions;

  LV2_URID_Map mMap{};
  LV2_URID_Unmap mUnmap{};
  LV2_Worker_Schedule mSchedule{};
  LV2_Log_Log mLog{};
  std::vector<LV2_Feature> mFeatures;
  std::vector<const LV2_Feature*> mList;

  void* mWorkerHandle = nullptr;
  const LV2_Worker_Interface* mWorker = nullptr;
  std::vector<std::vector<uint8_t>> mResponses;
};

} // namespace lv2host

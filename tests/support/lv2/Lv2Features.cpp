/*
 * Builds every LV2 feature struct in the constructor with this object as its handle, so each
 * static callback casts the handle back and reaches the member state. Map hands out URIDs counting
 * from 1 in first-seen order, and Unmap turns them back through the same deque. Scheduled work
 * runs at once on the caller's thread, and its responses queue in mResponses until
 * DeliverWorkResponses hands them to the worker after a run. SetWorker must come before any work
 * is scheduled.
 */
#include "Lv2Features.h"
#include "../RealtimeScope.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

#include <cstdarg>
#include <cstdio>

namespace lv2host {

// The options and features hold pointers into this object's own fields, so those pointers stay
// valid only while the object lives and stays in place.
Lv2Features::Lv2Features(double sampleRate, int maxBlock, int nominalBlock)
  : mSampleRate(static_cast<float>(sampleRate))
  , mMaxBlock(maxBlock)
  , mNominalBlock(nominalBlock > 0 ? nominalBlock : maxBlock)
{
  mMap = {this, &MapCallback};
  mUnmap = {this, &UnmapCallback};
  mSchedule = {this, &ScheduleWork};
  mLog = {this, &Printf, &VPrintf};

  // Mapped first, so the Int type gets URID 1 and the option keys follow in order.
  const LV2_URID intType = Map(LV2_ATOM__Int);
  auto option = [&](const char* key, uint32_t size, LV2_URID type, const void* value) {
    mOptions.push_back({LV2_OPTIONS_INSTANCE, 0, Map(key), size, type, value});
  };
  option(LV2_BUF_SIZE__minBlockLength, sizeof(int32_t), intType, &mMinBlock);
  option(LV2_BUF_SIZE__maxBlockLength, sizeof(int32_t), intType, &mMaxBlock);
  option(LV2_BUF_SIZE__nominalBlockLength, sizeof(int32_t), intType, &mNominalBlock);
  option(LV2_BUF_SIZE__sequenceSize, sizeof(int32_t), intType, &mSequenceSize);
  option(LV2_PARAMETERS__sampleRate, sizeof(float), Map(LV2_ATOM__Float), &mSampleRate);
  // An entry whose key is 0 and value is null ends the options array.
  mOptions.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

  mFeatures = {
    {LV2_URID__map, &mMap},
    {LV2_URID__unmap, &mUnmap},
    {LV2_OPTIONS__options, mOptions.data()},
    {LV2_BUF_SIZE__boundedBlockLength, nullptr},
    {LV2_WORKER__schedule, &mSchedule},
    {LV2_LOG__log, &mLog},
  };
  // mFeatures and mOptions are not changed after this point, so the addresses taken into them stay
  // valid; the trailing null ends the list that instantiate reads.
  for (const LV2_Feature& feature : mFeatures)
    mList.push_back(&feature);
  mList.push_back(nullptr);
}

LV2_URID Lv2Features::Map(const std::string& uri)
{
  const auto found = mUrids.find(uri);
  if (found != mUrids.end())
    return found->second;
  // The new URID equals the count after the push: the first URI gets 1, the second 2, and 0 is
  // never issued.
  mUris.push_back(uri);
  const auto urid = static_cast<LV2_URID>(mUris.size());
  mUrids.emplace(uri, urid);
  return urid;
}

const char* Lv2Features::Unmap(LV2_URID urid) const
{
  // URID 0 and anything past the count give null. For example, with three URIs, 3 gives mUris[2]
  // and 4 gives null.
  return urid >= 1 && urid <= mUris.size() ? mUris[urid - 1].c_str() : nullptr;
}

void Lv2Features::SetWorker(void* handle, const LV2_Worker_Interface* worker)
{
  mWorkerHandle = handle;
  mWorker = worker;
}

void Lv2Features::DeliverWorkResponses()
{
  if (!mWorker)
    return;
  // Responses go over in the order the work produced them, then are cleared so the next run starts
  // empty. end_run is called only when the plug-in sets it.
  for (const std::vector<uint8_t>& response : mResponses)
    mWorker->work_response(mWorkerHandle, static_cast<uint32_t>(response.size()), response.data());
  mResponses.clear();
  if (mWorker->end_run)
    mWorker->end_run(mWorkerHandle);
}

LV2_URID Lv2Features::MapCallback(LV2_URID_Map_Handle handle, const char* uri)
{
  return static_cast<Lv2Features*>(handle)->Map(uri);
}

const char* Lv2Features::UnmapCallback(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
  return static_cast<const Lv2Features*>(handle)->Unmap(urid);
}

// An offline host has no audio deadline to protect, so the work runs at once on the calling
// thread; its responses wait for the end of the run, as the worker's contract requires.
LV2_Worker_Status Lv2Features::ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
  auto* self = static_cast<Lv2Features*>(handle);
  if (!self->mWorker)
    return LV2_WORKER_ERR_UNKNOWN;
  // A real-time host hands the request to its worker thread; this one works where it stands.
  const testsupport::RealtimeSuspended worker;
  // Respond receives this object as its handle, so responses land in mResponses and wait for
  // DeliverWorkResponses.
  return self->mWorker->work(self->mWorkerHandle, &Respond, self, size, data);
}

LV2_Worker_Status Lv2Features::Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
  auto* self = static_cast<Lv2Features*>(handle);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The bytes are copied into a vector the host owns, so the response survives until it is
  // delivered.
  self->mResponses.emplace_back(bytes, bytes + size);
  return LV2_WORKER_SUCCESS;
}

int Lv2Features::Printf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  // VPrintf ignores the handle and the message type, so every log message goes to standard error.
  const int written = VPrintf(handle, type, format, args);
  va_end(args);
  return written;
}

int Lv2Features::VPrintf(LV2_Log_Handle, LV2_URID, const char* format, va_list args)
{
  return std::vfprintf(stderr, format, args);
}

} // namespace lv2host

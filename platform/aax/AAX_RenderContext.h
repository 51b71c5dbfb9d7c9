// The context record the host fills for each processing call of a component, and the native
// processing callback that receives a batch of them. A field index is the position of its
// pointer in the record: the host places what a component declared for index i in the i-th
// pointer, so the record and the declarations must agree.
#pragma once

#include <cstddef>
#include <cstdint>

using AAX_CTimestamp = int64_t;

struct AAX_SIPlugRenderInfo
{
  float** mAudioInputs;                 // 0
  float** mAudioOutputs;                // 1
  int32_t* mNumSamples;                 // 2
  AAX_CTimestamp* mClock;               // 3
  void* mInputNode;                     // 4: private data while no MIDI input is needed
  void* mOutputNode;                    // 5: likewise for MIDI output
  void* mGlobalNode;                    // 6: likewise for global MIDI
  void* mTransportNode;                 // 7
  void* mAdditionalInputNodes[15];      // 8 .. 22
  void* mPrivateData;                   // 23: the instance's private data
  void* mMeters;                        // 24
  const int64_t* mCurrentStateNum;      // 25: the host's parameter-state number
  float** mSideChainInputs;             // 26, only with a side-chain input
};

enum AAX_EIPlugField : int32_t
{
  kAAX_Field_AudioInputs = 0,
  kAAX_Field_AudioOutputs = 1,
  kAAX_Field_NumSamples = 2,
  kAAX_Field_Clock = 3,
  kAAX_Field_InputNode = 4,
  kAAX_Field_OutputNode = 5,
  kAAX_Field_GlobalNode = 6,
  kAAX_Field_TransportNode = 7,
  kAAX_Field_AdditionalInputNodes = 8,
  kAAX_NumAdditionalInputNodes = 15,
  kAAX_Field_PrivateData = 23,
  kAAX_Field_Meters = 24,
  kAAX_Field_CurrentStateNum = 25,
  kAAX_Field_SideChainInputs = 26,
  kAAX_NumFields = 27,
};

#define AAX_FIELD_POSITION(member) static_cast<int32_t>(offsetof(AAX_SIPlugRenderInfo, member) / sizeof(void*))
static_assert(AAX_FIELD_POSITION(mNumSamples) == kAAX_Field_NumSamples, "");
static_assert(AAX_FIELD_POSITION(mTransportNode) == kAAX_Field_TransportNode, "");
static_assert(AAX_FIELD_POSITION(mAdditionalInputNodes) == kAAX_Field_AdditionalInputNodes, "");
static_assert(AAX_FIELD_POSITION(mPrivateData) == kAAX_Field_PrivateData, "");
static_assert(AAX_FIELD_POSITION(mCurrentStateNum) == kAAX_Field_CurrentStateNum, "");
static_assert(AAX_FIELD_POSITION(mSideChainInputs) == kAAX_Field_SideChainInputs, "");
static_assert(sizeof(AAX_SIPlugRenderInfo) == kAAX_NumFields * sizeof(void*), "one pointer per field");
#undef AAX_FIELD_POSITION

// The size of the private data at field 23: one pointer to the instance.
constexpr int32_t kAAX_PrivateDataSize = 8;
// The packet of the data input port at field 25: a 64-bit state number.
constexpr int32_t kAAX_StateNumPacketSize = 8;

// Called with [begin, end) of the contexts of one component's instances.
using AAX_CProcessProc = void (*)(AAX_SIPlugRenderInfo* const instancesBegin[], const void* instancesEnd);

// An instance as the host holds it: the object factory 0 makes. The host initialises it with
// its controller and automation, lets it fill its private data in the context records, gives
// parameters new values, asks for their values and texts, and saves and restores chunks.
// Deleting it releases the instance.
#pragma once

#include "AAX_Chunk.h"
#include "AAX_Errors.h"
#include "AAX_Host.h"

#include <cstdint>
#include <string>

// The host's controller of one instance of one component: besides the session's rate and the
// latency reports, the channel layout of the component it was instantiated from.
class AAX_IInstanceController : public AAX_IController
{
public:
  virtual AAX_Result GetInputStemFormat(int32_t* stemFormat) const = 0;
  virtual AAX_Result GetOutputStemFormat(int32_t* stemFormat) const = 0;
};

class AAX_IEffectParameters
{
public:
  virtual ~AAX_IEffectParameters() = default;

  // Connects the host and runs the effect initialisation. Both stay the host's and must
  // outlive the instance.
  virtual AAX_Result Initialize(AAX_IInstanceController* controller, AAX_IAutomationDelegate* automation) = 0;
  // The host hands over a private-data field of a context record (`size` bytes) to be set up.
  virtual AAX_Result ResetFieldData(int32_t fieldIndex, void* data, uint32_t size) const = 0;

  virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
  virtual AAX_Result GetParameterIDFromIndex(int32_t index, std::string* id) const = 0;
  virtual AAX_Result GetParameterName(const std::string& id, std::string* name) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(const std::string& id, double* value) const = 0;
  virtual AAX_Result GetParameterValueString(const std::string& id, std::string* text) const = 0;
  virtual AAX_Result GetMasterBypassParameter(std::string* id) const = 0;
  virtual AAX_Result UpdateParameterNormalizedValue(const std::string& id, double value) = 0;
  virtual AAX_Result GetNumberOfChanges(int32_t* changes) const = 0;

  virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, int32_t* chunkID) const = 0;
  virtual AAX_Result GetChunkSize(int32_t chunkID, uint32_t* size) const = 0;
  virtual AAX_Result GetChunk(int32_t chunkID, AAX_CChunkRecord* chunk) const = 0;
  virtual AAX_Result SetChunk(int32_t chunkID, const AAX_CChunkRecord* chunk) = 0;
  virtual AAX_Result CompareActiveChunk(const AAX_CChunkRecord* chunk, bool* isEqual) const = 0;
};

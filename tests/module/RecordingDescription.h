// The host's side of registration: description objects that record everything the module
// declares, in order, and can be told to fail one named call (with a result, a null object or
// an exception), plus host services that record assertion and trace reports.
#pragma once

#include "platform/aax/AAX_ACF.h"
#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AAX_IHostServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace moduletest {

// Which call fails, and how. A "New..." call fails by answering null.
struct Fault
{
  enum Kind
  {
    kNone,
    kResult,          // the call answers `result`
    kNull,            // the call answers null
    kThrowStd,        // the call throws std::runtime_error(text)
    kThrowOther,      // the call throws an int
  };
  Kind kind = kNone;
  std::string call;   // e.g. "AddName", "AddAudioIn", "NewPropertyMap"
  AAX_Result result = AAX_SUCCESS;
  std::string text;
};

// Every object of one registration shares the fault and the log of calls.
struct RecordingContext
{
  Fault fault;
  std::vector<std::string> log;
  // Logs the call and applies the fault if it names it: answers the result to return.
  AAX_Result Call(const std::string& call, const std::string& detail = "");
  // For the "New..." calls: true when the call is to answer null.
  bool NullFor(const std::string& call);
};

struct RecordedField
{
  RecordedField(int32_t fieldIndex, std::string fieldKind) : index(fieldIndex), kind(std::move(fieldKind)) {}
  int32_t index;
  std::string kind;     // "audio in", "audio out", "buffer length", "clock", "midi node", "private data",
                        // "data in port", "meters", "side chain", "aux stem"
  int32_t nodeType = -1;
  std::string name;
  uint32_t mask = 0;
  int32_t size = 0;
  uint32_t options = 0;
  int32_t packetSize = 0;
  int32_t portType = -1;
};

class RecordingPropertyMap final : public AAX_IPropertyMap
{
public:
  explicit RecordingPropertyMap(RecordingContext& context) : mContext(context) {}
  AAX_Result AddProperty(int32_t property, int32_t value) override;
  std::vector<std::pair<int32_t, int32_t>> properties;

private:
  RecordingContext& mContext;
};

class RecordingComponent final : public AAX_IComponentDescriptor
{
public:
  explicit RecordingComponent(RecordingContext& context) : mContext(context) {}
  AAX_Result AddAudioIn(int32_t fieldIndex) override;
  AAX_Result AddAudioOut(int32_t fieldIndex) override;
  AAX_Result AddAudioBufferLength(int32_t fieldIndex) override;
  AAX_Result AddClock(int32_t fieldIndex) override;
  AAX_Result AddSideChainIn(int32_t fieldIndex) override;
  AAX_Result AddMIDINode(int32_t fieldIndex, int32_t nodeType, const char* name, uint32_t mask) override;
  AAX_Result AddPrivateData(int32_t fieldIndex, int32_t size, uint32_t options) override;
  AAX_Result AddDataInPort(int32_t fieldIndex, int32_t packetSize, int32_t portType) override;
  AAX_Result AddMeters(int32_t fieldIndex, const uint32_t* meterIDs, uint32_t count) override;
  AAX_Result AddAuxOutputStem(int32_t fieldIndex, int32_t stemFormat, const char* name) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc callback, AAX_IPropertyMap* properties) override;

  std::vector<RecordedField> fields;
  AAX_CProcessProc callback = nullptr;
  const RecordingPropertyMap* callbackProperties = nullptr;
  std::vector<std::unique_ptr<RecordingPropertyMap>> propertyMaps;
  // The declared field at `index`, or null.
  const RecordedField* Field(int32_t index) const;
  // The property's value in the callback's map, or `missing`.
  int32_t Property(int32_t property, int32_t missing = -1) const;

private:
  AAX_Result Add(RecordedField field);
  RecordingContext& mContext;
};

class RecordingEffect final : public AAX_IEffectDescriptor
{
public:
  explicit RecordingEffect(RecordingContext& context) : mContext(context) {}
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_Result AddProcPtr(void* proc, int32_t procID) override;

  std::vector<std::string> names;
  std::vector<uint32_t> categories;
  std::vector<const RecordingComponent*> components;
  std::vector<std::pair<int32_t, void*>> procs;
  std::vector<std::unique_ptr<RecordingComponent>> made;

private:
  RecordingContext& mContext;
};

class RecordingCollection final : public AAX_ICollection
{
public:
  explicit RecordingCollection(RecordingContext& context) : mContext(context) {}
  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;
  AAX_IPluginDefinition* GetPluginDefinition() override;

  std::vector<std::pair<std::string, const RecordingEffect*>> effects;
  std::vector<std::string> manufacturerNames;
  std::vector<std::string> packageNames;
  std::vector<uint32_t> packageVersions;
  std::vector<std::unique_ptr<RecordingEffect>> made;
  // What the collection hands out as its definition: its own address, opaque to the module.
  AAX_IPluginDefinition* Definition() const
  {
    return reinterpret_cast<AAX_IPluginDefinition*>(const_cast<RecordingCollection*>(this));
  }

private:
  RecordingContext& mContext;
};

class RecordingHostServices final : public AAX_IHostServices
{
public:
  struct Assertion
  {
    std::string file;
    int32_t line;
    std::string condition;
  };
  AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* condition) override;
  AAX_Result Trace(int32_t priority, const char* message) override;

  std::vector<Assertion> assertions;
  std::vector<std::string> traces;
};

// The host object given to the entry points. Each registration gets a new collection.
class RecordingACFHost final : public AAX_IACFHost
{
public:
  AAX_IHostServices* GetHostServices() override { return &services; }
  AAX_ICollection* NewCollection() override;

  RecordingHostServices services;
  RecordingContext context;
  bool refuseCollection = false;
  std::vector<std::unique_ptr<RecordingCollection>> collections;
  RecordingCollection* Last() const { return collections.empty() ? nullptr : collections.back().get(); }
};

} // namespace moduletest

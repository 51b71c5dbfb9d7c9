/*
 * Records, in order, every declaration a plugin module makes to the host's description objects
 * during registration, and can make one named call fail. Every recording object holds a reference
 * to one shared RecordingContext: its Call appends "name detail" to a single log and applies the
 * configured Fault when the name matches, while the "New..." factories ask NullFor whether to
 * answer null instead. Ownership is nested: the ACF host owns collections, a collection owns the
 * effects it made, an effect owns the components it made, and a component owns its property maps.
 * Each level keeps them in vectors of unique_ptr, so the raw pointers handed to the module stay
 * valid as the vectors grow. The Add calls store a value only when the context answers success, so
 * a failed call leaves a log entry but no record; the collection's name and version setters record
 * whatever the result.
 */
#include "RecordingDescription.h"

#include <stdexcept>

namespace moduletest {

AAX_Result RecordingContext::Call(const std::string& call, const std::string& detail)
{
  // The detail is appended after one space only when it is non-empty, e.g. Call("AddCategory",
  // "64") logs "AddCategory 64" while Call("AddComponent") logs just "AddComponent".
  log.push_back(detail.empty() ? call : call + " " + detail);
  // Only the one call named by the fault is affected; every other call, and every call when the
  // fault is kNone with an empty name, answers success.
  if (fault.call != call)
    return AAX_SUCCESS;
  // kNone and kNull land in the default case and answer success, so a kNull fault only takes
  // effect through NullFor.
  switch (fault.kind)
  {
    case Fault::kResult: return fault.result;
    case Fault::kThrowStd: throw std::runtime_error(fault.text);
    // An int is not derived from std::exception, so only a catch-all handler stops it; the tests
    // expect the module to report it as "unknown".
    case Fault::kThrowOther: throw 7;
    default: return AAX_SUCCESS;
  }
}

// Goes through Call so the factory call is logged like any other. A kResult fault on a "New..."
// name has its result discarded here, and a throwing fault propagates out of NullFor.
bool RecordingContext::NullFor(const std::string& call)
{
  Call(call);
  return fault.call == call && fault.kind == Fault::kNull;
}

// ---- Property map

AAX_Result RecordingPropertyMap::AddProperty(int32_t property, int32_t value)
{
  // The property id is logged in decimal, e.g. AddProperty(56, 0) logs "AddProperty 56".
  const AAX_Result result = mContext.Call("AddProperty", std::to_string(property));
  if (result == AAX_SUCCESS)
    properties.emplace_back(property, value);
  return result;
}

// ---- Component

AAX_Result RecordingComponent::Add(RecordedField field)
{
  // Maps the field kind to the interface method name that is logged and matched against the fault.
  // Any kind not listed, such as "aux stem", falls through to "AddAuxOutputStem". The field index
  // is the detail, so AddAudioIn(0) logs "AddAudioIn 0".
  const AAX_Result result = mContext.Call(
    field.kind == "audio in" ? "AddAudioIn"
    : field.kind == "audio out" ? "AddAudioOut"
    : field.kind == "buffer length" ? "AddAudioBufferLength"
    : field.kind == "clock" ? "AddClock"
    : field.kind == "side chain" ? "AddSideChainIn"
    : field.kind == "midi node" ? "AddMIDINode"
    : field.kind == "private data" ? "AddPrivateData"
    : field.kind == "data in port" ? "AddDataInPort"
    : field.kind == "meters" ? "AddMeters"
    : "AddAuxOutputStem",
    std::to_string(field.index));
  // A field is kept only on success, so a fault on e.g. "AddAudioIn" leaves that declaration out
  // of fields.
  if (result == AAX_SUCCESS)
    fields.push_back(std::move(field));
  return result;
}

AAX_Result RecordingComponent::AddAudioIn(int32_t fieldIndex)
{
  return Add({fieldIndex, "audio in"});
}

AAX_Result RecordingComponent::AddAudioOut(int32_t fieldIndex)
{
  return Add({fieldIndex, "audio out"});
}

AAX_Result RecordingComponent::AddAudioBufferLength(int32_t fieldIndex)
{
  return Add({fieldIndex, "buffer length"});
}

AAX_Result RecordingComponent::AddClock(int32_t fieldIndex)
{
  return Add({fieldIndex, "clock"});
}

AAX_Result RecordingComponent::AddSideChainIn(int32_t fieldIndex)
{
  return Add({fieldIndex, "side chain"});
}

AAX_Result RecordingComponent::AddMIDINode(int32_t fieldIndex, int32_t nodeType, const char* name, uint32_t mask)
{
  RecordedField field{fieldIndex, "midi node"};
  field.nodeType = nodeType;
  // A std::string cannot be built from a null pointer, so a missing name is recorded as empty.
  field.name = name ? name : "";
  field.mask = mask;
  return Add(field);
}

AAX_Result RecordingComponent::AddPrivateData(int32_t fieldIndex, int32_t size, uint32_t options)
{
  RecordedField field{fieldIndex, "private data"};
  field.size = size;
  field.options = options;
  return Add(field);
}

AAX_Result RecordingComponent::AddDataInPort(int32_t fieldIndex, int32_t packetSize, int32_t portType)
{
  RecordedField field{fieldIndex, "data in port"};
  field.packetSize = packetSize;
  field.portType = portType;
  return Add(field);
}

// The meter ids are not kept; only their count is recorded, in the size slot.
AAX_Result RecordingComponent::AddMeters(int32_t fieldIndex, const uint32_t* /*meterIDs*/, uint32_t count)
{
  RecordedField field{fieldIndex, "meters"};
  field.size = static_cast<int32_t>(count);
  return Add(field);
}

AAX_Result RecordingComponent::AddAuxOutputStem(int32_t fieldIndex, int32_t stemFormat, const char* name)
{
  RecordedField field{fieldIndex, "aux stem"};
  // The stem format reuses the size slot, since RecordedField has no field of its own for it.
  field.size = stemFormat;
  field.name = name ? name : "";
  return Add(field);
}

AAX_IPropertyMap* RecordingComponent::NewPropertyMap()
{
  if (mContext.NullFor("NewPropertyMap"))
    return nullptr;
  // The map is owned here, and the returned pointer stays valid for the component's lifetime.
  propertyMaps.push_back(std::make_unique<RecordingPropertyMap>(mContext));
  return propertyMaps.back().get();
}

AAX_Result RecordingComponent::AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties)
{
  const AAX_Result result = mContext.Call("AddProcessProc_Native");
  if (result == AAX_SUCCESS)
  {
    callback = proc;
    // dynamic_cast yields null when the map is null or not one of these recording maps, and
    // Property then answers its fallback. A later call replaces both the callback and its map.
    callbackProperties = dynamic_cast<const RecordingPropertyMap*>(properties);
  }
  return result;
}

// Linear search that returns the first declaration with that index, so a repeated index shows only
// its first record.
const RecordedField* RecordingComponent::Field(int32_t index) const
{
  for (const RecordedField& field : fields)
    if (field.index == index)
      return &field;
  return nullptr;
}

// Looks only in the map passed with the native callback, not in other maps the component made; the
// first pair with the property id wins.
int32_t RecordingComponent::Property(int32_t property, int32_t missing) const
{
  if (callbackProperties)
    for (const auto& p : callbackProperties->properties)
      if (p.first == property)
        return p.second;
  return missing;
}

// ---- Effect

AAX_IComponentDescriptor* RecordingEffect::NewComponentDescriptor()
{
  if (mContext.NullFor("NewComponentDescriptor"))
    return nullptr;
  // Owned in made whether or not it is later added; components lists only those passed to a
  // successful AddComponent.
  made.push_back(std::make_unique<RecordingComponent>(mContext));
  return made.back().get();
}

AAX_Result RecordingEffect::AddComponent(AAX_IComponentDescriptor* component)
{
  const AAX_Result result = mContext.Call("AddComponent");
  // Stores null when the descriptor is not a RecordingComponent made by this context.
  if (result == AAX_SUCCESS)
    components.push_back(dynamic_cast<const RecordingComponent*>(component));
  return result;
}

AAX_Result RecordingEffect::AddName(const char* name)
{
  const AAX_Result result = mContext.Call("AddName", name);
  if (result == AAX_SUCCESS)
    names.emplace_back(name);
  return result;
}

AAX_Result RecordingEffect::AddCategory(uint32_t category)
{
  const AAX_Result result = mContext.Call("AddCategory", std::to_string(category));
  if (result == AAX_SUCCESS)
    categories.push_back(category);
  return result;
}

AAX_Result RecordingEffect::AddProcPtr(void* proc, int32_t procID)
{
  const AAX_Result result = mContext.Call("AddProcPtr", std::to_string(procID));
  if (result == AAX_SUCCESS)
    procs.emplace_back(procID, proc);
  return result;
}

// ---- Collection

AAX_IEffectDescriptor* RecordingCollection::NewDescriptor()
{
  if (mContext.NullFor("NewDescriptor"))
    return nullptr;
  made.push_back(std::make_unique<RecordingEffect>(mContext));
  return made.back().get();
}

AAX_Result RecordingCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* descriptor)
{
  const AAX_Result result = mContext.Call("AddEffect", effectID);
  if (result == AAX_SUCCESS)
    effects.emplace_back(effectID, dynamic_cast<const RecordingEffect*>(descriptor));
  return result;
}

AAX_Result RecordingCollection::SetManufacturerName(const char* name)
{
  const AAX_Result result = mContext.Call("SetManufacturerName", name);
  // Recorded even when the call fails, so a test can tell whether the module reached this step,
  // independent of the result.
  manufacturerNames.emplace_back(name);
  return result;
}

AAX_Result RecordingCollection::AddPackageName(const char* name)
{
  const AAX_Result result = mContext.Call("AddPackageName", name);
  packageNames.emplace_back(name);
  return result;
}

AAX_Result RecordingCollection::SetPackageVersion(uint32_t version)
{
  const AAX_Result result = mContext.Call("SetPackageVersion", std::to_string(version));
  packageVersions.push_back(version);
  return result;
}

AAX_IPluginDefinition* RecordingCollection::GetPluginDefinition()
{
  // Hands out the collection's own address, so a test can compare the module's out parameter
  // against Definition().
  return mContext.NullFor("GetPluginDefinition") ? nullptr : Definition();
}

// ---- Host

AAX_Result RecordingHostServices::HandleAssertFailure(const char* file, int32_t line, const char* condition)
{
  // Null file or condition strings are stored as empty; the report is accepted with success every
  // time.
  assertions.push_back({file ? file : "", line, condition ? condition : ""});
  return AAX_SUCCESS;
}

AAX_Result RecordingHostServices::Trace(int32_t /*priority*/, const char* message)
{
  // The priority is dropped; only the message text is kept, empty when null.
  traces.emplace_back(message ? message : "");
  return AAX_SUCCESS;
}

AAX_ICollection* RecordingACFHost::NewCollection()
{
  // Refuses before any logging or fault check, so the context's log stays untouched.
  if (refuseCollection)
    return nullptr;
  // Every collection shares the host's single context, so the fault and the log span all
  // registrations made through this host.
  collections.push_back(std::make_unique<RecordingCollection>(context));
  return collections.back().get();
}

} // namespace moduletest

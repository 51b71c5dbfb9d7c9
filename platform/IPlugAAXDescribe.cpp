/*
 * Registers an effect with the host: DescribeAAXEffect adds the effect's names, category and
 * factories, parses the channel I/O text into layouts, and describes one component per layout. For
 * each layout, SetupForLayout fills an AAXSetupInfo from the description and the layout's
 * position, and DescribeAAXComponent turns that record into context fields and properties. Name,
 * category and factory results are OR-combined and decide whether the effect enters the
 * collection. Every component step is assigned to an AAX_CheckedResult instead.
 */
#include "IPlugAAXDescribe.h"

#include "IOLayouts.h"
#include "aax/AAX_CHostServices.h"
#include "aax/AAX_CheckedResult.h"
#include "aax/AAX_StemFormats.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace iplug {

// Only the four stem formats need setting here; every other field takes its in-class default.
// Leaving both hybrid formats at none keeps the hybrid properties out of the component.
AAXSetupInfo::AAXSetupInfo()
  : hybridInputStemFormat(AAX_eStemFormat_None)
  , hybridOutputStemFormat(AAX_eStemFormat_None)
  , inputStemFormat(AAX_eStemFormat_None)
  , outputStemFormat(AAX_eStemFormat_None)
{
}

namespace {

// Null text gives no lines. A trailing newline adds no empty line, but "A\n\nB" gives three lines,
// the middle one empty, and it is still added as a name.
std::vector<std::string> SplitLines(const char* text)
{
  std::vector<std::string> lines;
  std::istringstream in(text ? text : "");
  std::string line;
  while (std::getline(in, line, '\n'))
    lines.push_back(line);
  return lines;
}

// A layout past the end of the list gets kAAXNoTypeID, so its component carries no plug-in ID
// property. For example, with two native IDs the third layout gets none.
int32_t TypeIDAt(const std::vector<int32_t>& ids, size_t position)
{
  return position < ids.size() ? ids[position] : kAAXNoTypeID;
}

// Only the first input and output buses set the main stem formats; an empty bus list asks for the
// format of 0 channels. For example, outputs 2.2.1 give stereo main plus aux stems "Output 2"
// (stereo) and "Output 3" (mono), and any second input bus turns on the side chain.
AAXSetupInfo SetupForLayout(const AAXEffectDescription& description, const IOLayout& layout, size_t position)
{
  AAXSetupInfo setup;
  // A null name gives " Midi". The MIDI flags stay false here, so these names are used only if a
  // caller turns those nodes on.
  const std::string midiName = std::string(description.name ? description.name : "") + " Midi";
  setup.inputMIDINodeName = midiName;
  setup.outputMIDINodeName = midiName;
  setup.inputStemFormat = AAX_StemFormatForChannels(layout.inputBuses.empty() ? 0 : layout.inputBuses.front());
  setup.outputStemFormat = AAX_StemFormatForChannels(layout.outputBuses.empty() ? 0 : layout.outputBuses.front());
  // Output buses beyond the first become auxiliary stems, named from "Output 2" on.
  for (size_t i = 1; i < layout.outputBuses.size(); ++i)
  {
    setup.auxOutputStemNames.push_back("Output " + std::to_string(i + 1));
    setup.auxOutputStemFormats.push_back(AAX_StemFormatForChannels(layout.outputBuses[i]));
  }
  setup.needsSideChainInput = layout.inputBuses.size() > 1;
  setup.manufacturerID = description.manufacturerID;
  setup.productID = description.productID;
  setup.nativeID = TypeIDAt(description.nativeIDs, position);
  setup.offlineID = TypeIDAt(description.offlineIDs, position);
  return setup;
}

} // namespace

void DescribeAAXComponent(AAX_IEffectDescriptor& effect, const AAXSetupInfo& setup, AAX_CProcessProc callback)
{
  AAX_CheckedResult result;
  AAX_IComponentDescriptor* component = effect.NewComponentDescriptor();
  // On failure the assignment stops the description, before the null component is used below.
  if (!component)
    result = AAX_ERROR_NULL_OBJECT;

  // The MIDI places are always declared, as nodes or as unused private data, so that every
  // component's context has the same shape.
  constexpr int32_t kUnusedSize = 4;
  if (setup.needsGlobalMIDI)
    result = component->AddMIDINode(kAAX_Field_GlobalNode, AAX_eMIDINodeType_Global, setup.globalMIDINodeName.c_str(),
                                     setup.globalMIDIEventMask);
  else
    result = component->AddPrivateData(kAAX_Field_GlobalNode, kUnusedSize, 0);
  if (setup.needsInputMIDI)
    result = component->AddMIDINode(kAAX_Field_InputNode, AAX_eMIDINodeType_LocalInput, setup.inputMIDINodeName.c_str(),
                                     setup.inputMIDIChannelMask);
  else
    result = component->AddPrivateData(kAAX_Field_InputNode, kUnusedSize, 0);
  if (setup.needsOutputMIDI)
    result = component->AddMIDINode(kAAX_Field_OutputNode, AAX_eMIDINodeType_LocalOutput,
                                     setup.outputMIDINodeName.c_str(), setup.outputMIDIChannelMask);
  else
    result = component->AddPrivateData(kAAX_Field_OutputNode, kUnusedSize, 0);
  if (setup.needsTransport)
    result = component->AddMIDINode(kAAX_Field_TransportNode, AAX_eMIDINodeType_Transport,
                                     setup.transportMIDINodeName.c_str(), 0xFFFF);
  else
    result = component->AddPrivateData(kAAX_Field_TransportNode, kUnusedSize, 0);

  AAX_ASSERT(setup.numAdditionalInputMIDINodes <= AAXSetupInfo::kMaxAdditionalMIDINodes);
  // All additional-node fields are always filled. The first numAdditionalInputMIDINodes become
  // MIDI inputs sharing the main input's name and channel mask; the rest are placeholders.
  for (int i = 0; i < kAAX_NumAdditionalInputNodes; ++i)
  {
    const int32_t field = kAAX_Field_AdditionalInputNodes + i;
    if (i < setup.numAdditionalInputMIDINodes)
      result = component->AddMIDINode(field, AAX_eMIDINodeType_LocalInput, setup.inputMIDINodeName.c_str(),
                                       setup.inputMIDIChannelMask);
    else
      result = component->AddPrivateData(field, kUnusedSize, 0);
  }

  result = component->AddAudioIn(kAAX_Field_AudioInputs);
  result = component->AddAudioOut(kAAX_Field_AudioOutputs);
  result = component->AddAudioBufferLength(kAAX_Field_NumSamples);
  result = component->AddClock(kAAX_Field_Clock);

  if (!setup.meterIDs.empty())
    result = component->AddMeters(kAAX_Field_Meters, setup.meterIDs.data(), static_cast<uint32_t>(setup.meterIDs.size()));
  else
    result = component->AddPrivateData(kAAX_Field_Meters, kUnusedSize, 0);

  if (setup.needsSideChainInput)
    result = component->AddSideChainIn(kAAX_Field_SideChainInputs);

  AAX_ASSERT(setup.auxOutputStemNames.size() <= static_cast<size_t>(AAXSetupInfo::kMaxAuxOutputStems));
  // The loop stops at the shorter of the two vectors, so a name without a format, or a format
  // without a name, is dropped.
  for (size_t i = 0; i < setup.auxOutputStemNames.size() && i < setup.auxOutputStemFormats.size(); ++i)
    result = component->AddAuxOutputStem(0, setup.auxOutputStemFormats[i], setup.auxOutputStemNames[i].c_str());

  result = component->AddPrivateData(kAAX_Field_PrivateData, kAAX_PrivateDataSize, 0);
  result = component->AddDataInPort(kAAX_Field_CurrentStateNum, kAAX_StateNumPacketSize, AAX_eDataInPortType_Buffered);

  AAX_IPropertyMap* properties = component->NewPropertyMap();
  // As above, a null map stops the description before any property is added.
  if (!properties)
    result = AAX_ERROR_NULL_OBJECT;
  if (setup.usesClientGUI)
    result = properties->AddProperty(AAX_eProperty_UsesClientGUI, 1);
  // The hybrid formats are declared only as a pair; the assertion catches a record that sets just
  // one of them.
  const bool hybridIn = setup.hybridInputStemFormat != AAX_eStemFormat_None;
  const bool hybridOut = setup.hybridOutputStemFormat != AAX_eStemFormat_None;
  AAX_ASSERT(hybridIn == hybridOut);
  if (hybridIn && hybridOut)
  {
    result = properties->AddProperty(AAX_eProperty_HybridInputStemFormat, setup.hybridInputStemFormat);
    result = properties->AddProperty(AAX_eProperty_HybridOutputStemFormat, setup.hybridOutputStemFormat);
  }
  if (setup.needsSideChainInput)
    result = properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);
  result = properties->AddProperty(AAX_eProperty_Constraint_AlwaysProcess, setup.alwaysProcess);
  result = properties->AddProperty(AAX_eProperty_InputStemFormat, setup.inputStemFormat);
  result = properties->AddProperty(AAX_eProperty_OutputStemFormat, setup.outputStemFormat);
  result = properties->AddProperty(AAX_eProperty_CanBypass, setup.canBypass ? 1 : 0);
  // Each channel of a multi-channel layout may run as its own mono instance.
  result = properties->AddProperty(AAX_eProperty_Constraint_MultiMonoSupport, 1);
  if (setup.needsTransport)
    result = properties->AddProperty(AAX_eProperty_UsesTransport, 1);
  result = properties->AddProperty(AAX_eProperty_ManufacturerID, setup.manufacturerID);
  result = properties->AddProperty(AAX_eProperty_ProductID, setup.productID);
  if (setup.nativeID != kAAXNoTypeID)
    result = properties->AddProperty(AAX_eProperty_PlugInID_Native, setup.nativeID);
  if (setup.offlineID != kAAXNoTypeID)
    result = properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite, setup.offlineID);
  // The save/restore property is written only to turn it off; otherwise the host's default
  // applies.
  if (!setup.supportsSaveRestore)
    result = properties->AddProperty(AAX_eProperty_SupportsSaveRestore, 0);

  result = component->AddProcessProc_Native(callback, properties);
  result = effect.AddComponent(component);
}

AAX_Result DescribeAAXEffect(AAX_ICollection& collection, const AAXEffectDescription& description)
{
  AAX_IEffectDescriptor* effect = collection.NewDescriptor();
  if (!effect)
    return AAX_ERROR_NULL_OBJECT;

  AAX_Result err = AAX_SUCCESS;
  // Each line becomes both an effect name and a package name, in order.
  for (const std::string& name : SplitLines(description.name))
  {
    err |= effect->AddName(name.c_str());
    collection.AddPackageName(name.c_str());
  }
  err |= effect->AddCategory(description.category);

  // Layouts are described in parse order, and that index is the position used to pick the type
  // identifiers.
  const std::vector<IOLayout> layouts = ParseIOLayouts(description.channelIOStr);
  for (size_t i = 0; i < layouts.size(); ++i)
  {
    DescribeAAXComponent(*effect, SetupForLayout(description, layouts[i], i), description.renderCallback);
    AAX_ASSERT(err == AAX_SUCCESS);
  }

  err |= effect->AddProcPtr(reinterpret_cast<void*>(description.createEffectParameters),
                            kAAX_ProcPtrID_Create_EffectParameters);
  err |= effect->AddProcPtr(reinterpret_cast<void*>(description.createEffectGUI), kAAX_ProcPtrID_Create_EffectGUI);

  // OR-combining means any failed name, category or factory addition leaves err non-zero, so the
  // effect is not added to the collection.
  if (err == AAX_SUCCESS)
    err = collection.AddEffect(description.effectID, effect);
  AAX_ASSERT(err == AAX_SUCCESS);

  // The manufacturer name and package version are set even when the effect was not added.
  collection.SetManufacturerName(description.manufacturerName);
  collection.SetPackageVersion(description.packageVersion);
  return err;
}

} // namespace iplug

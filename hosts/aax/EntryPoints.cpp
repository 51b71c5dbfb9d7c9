// The module's seven exports, the only symbols a host sees.
#include "CorvaleDescription.h"
#include "platform/aax/AAX_ACF.h"
#include "platform/aax/AAX_ACFObjectCount.h"
#include "platform/aax/AAX_CHostServices.h"
#include "platform/aax/AAX_CheckedResult.h"
#include "platform/aax/AAX_ICollection.h"

#include <exception>

// C linkage keeps each export's name unmangled, and default visibility keeps it exported even when
// the build hides symbols by default.
#define ACF_EXPORT extern "C" __attribute__((visibility("default")))

ACF_EXPORT AAX_Result ACFStartup(AAX_IACFHost* host)
{
  // A null host releases any services an earlier startup set, instead of leaving them in place.
  if (host)
    AAX_CHostServices::Set(host->GetHostServices());
  else
    AAX_CHostServices::Release();
  return AAX_SUCCESS;
}

ACF_EXPORT AAX_Result ACFShutdown(AAX_IACFHost* /*host*/)
{
  AAX_CHostServices::Release();
  return AAX_SUCCESS;
}

ACF_EXPORT AAX_Result ACFRegisterPlugin(AAX_IACFHost* host, AAX_IPluginDefinition** definition)
{
  // The out-parameter is cleared first, so every failing path below leaves the host a null
  // definition.
  if (!definition)
    return AAX_ERROR_NULL_OBJECT;
  *definition = nullptr;
  // No exception may cross the C boundary: each kind is traced and turned into a result code.
  try
  {
    // A missing host fails the same way as a host that gives no collection.
    AAX_ICollection* collection = host ? host->NewCollection() : nullptr;
    if (!collection)
      return AAX_ERROR_NULL_OBJECT;
    const AAX_Result result = iplug::DescribeAAXEffect(*collection, corvale::AAXDescription());
    if (result != AAX_SUCCESS)
      return result;
    *definition = collection->GetPluginDefinition();
    // A description that succeeded but produced no definition still counts as a failure.
    return *definition ? AAX_SUCCESS : AAX_ERROR_NULL_OBJECT;
  }
  catch (const AAX_CheckedResult::Exception& e)
  {
    AAX_CHostServices::Trace(AAX_eTracePriority_Normal, "AAXRegisterPlugin exception caught: %s", e.what());
    // This exception carries its own result code, which goes back to the host unchanged.
    return e.Result();
  }
  catch (const std::exception& e)
  {
    AAX_CHostServices::Trace(AAX_eTracePriority_Normal, "AAXRegisterPlugin exception caught: %s", e.what());
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
  catch (...)
  {
    AAX_CHostServices::Trace(AAX_eTracePriority_Normal, "AAXRegisterPlugin exception caught: unknown");
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}

ACF_EXPORT AAX_Result ACFRegisterComponent(AAX_IACFHost* /*host*/, uint32_t /*index*/, void** component)
{
  // There is no component to hand out, so the slot is nulled and the call still succeeds.
  if (component)
    *component = nullptr;
  return AAX_SUCCESS;
}

ACF_EXPORT AAX_Result ACFGetClassFactory(AAX_IACFHost* /*host*/, const AAX_CID* /*classID*/,
                                         const AAX_CID* /*interfaceID*/, void** factory)
{
  // Effects are reached through the factories of their description, never by class.
  if (factory)
    *factory = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

ACF_EXPORT AAX_Result ACFCanUnloadNow(AAX_IACFHost* /*host*/)
{
  return AAX_CACFObjectCount::Live();
}

ACF_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version)
{
  if (!version)
    return AAX_ERROR_NULL_OBJECT;
  *version = kAAX_SDKVersion;
  return AAX_SUCCESS;
}

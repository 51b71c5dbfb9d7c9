// The host-facing parameter list of one instance: registration order, lookup by identifier,
// value changes, touch and release, and which identifiers changed since the host last asked.
#pragma once

#include "AAX_Parameter.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AAX_CParameterManager
{
public:
  // Passes the delegate to every parameter already added; parameters added later take it in
  // AddParameter, so the order of these two calls does not matter.
  void SetAutomationDelegate(AAX_IAutomationDelegate* automation)
  {
    mAutomation = automation;
    for (auto& p : mParameters)
      p->SetAutomationDelegate(automation);
  }

  void AddParameter(std::unique_ptr<AAX_IParameter> parameter)
  {
    parameter->SetAutomationDelegate(mAutomation);
    // The index is the position the parameter is about to take. A repeated identifier points the
    // map at the newer parameter, and the older one stays reachable only by index.
    mIndexByID[parameter->Identifier()] = mParameters.size();
    mParameters.push_back(std::move(parameter));
  }

  int32_t NumParameters() const { return static_cast<int32_t>(mParameters.size()); }
  AAX_IParameter* GetParameterByIndex(int32_t index) const
  {
    // A negative or too-large index gives nullptr.
    return index >= 0 && index < NumParameters() ? mParameters[static_cast<size_t>(index)].get() : nullptr;
  }
  AAX_IParameter* GetParameter(const std::string& id) const
  {
    const auto it = mIndexByID.find(id);
    return it == mIndexByID.end() ? nullptr : mParameters[it->second].get();
  }

  AAX_Result SetParameterNormalizedValue(const std::string& id, double normalizedValue)
  {
    AAX_IParameter* p = GetParameter(id);
    if (!p)
      return AAX_ERROR_INVALID_PARAMETER_ID;
    // With a host connected this only posts a set-value request, so the value changes when the
    // host's update comes back.
    p->SetNormalizedValue(normalizedValue);
    return AAX_SUCCESS;
  }
  AAX_Result TouchParameter(const std::string& id)
  {
    if (!GetParameter(id))
      return AAX_ERROR_INVALID_PARAMETER_ID;
    // Without a host, touch and release just check the identifier.
    return mAutomation ? mAutomation->TouchParameter(id) : AAX_SUCCESS;
  }
  AAX_Result ReleaseParameter(const std::string& id)
  {
    if (!GetParameter(id))
      return AAX_ERROR_INVALID_PARAMETER_ID;
    return mAutomation ? mAutomation->ReleaseParameter(id) : AAX_SUCCESS;
  }

  // Host updates mark from any thread, several at once: one flag in each parameter, set
  // without allocating.
  void MarkChanged(const std::string& id)
  {
    // Unknown identifiers are ignored.
    if (AAX_IParameter* p = GetParameter(id))
      p->MarkChanged();
  }
  bool IsMarkedChanged(const std::string& id) const
  {
    const AAX_IParameter* p = GetParameter(id);
    return p && p->IsMarkedChanged();
  }
  void ClearChangeMarks()
  {
    // After this, IsMarkedChanged reports only host updates marked since the call.
    for (auto& p : mParameters)
      p->ClearChangeMark();
  }

private:
  AAX_IAutomationDelegate* mAutomation = nullptr;
  std::vector<std::unique_ptr<AAX_IParameter>> mParameters;
  // Maps each identifier to its position in mParameters.
  std::unordered_map<std::string, size_t> mIndexByID;
};

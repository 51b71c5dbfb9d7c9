// A result that must be success: assigning any other result traces it by name and throws, so a
// sequence of host calls stops at the first failure and the caller's handler sees its code.
#pragma once

#include "AAX_CHostServices.h"
#include "AAX_Errors.h"

#include <exception>
#include <string>

// The result's name as the host's documentation spells it, or its number for one this module
// does not know.
inline std::string AAX_ResultName(AAX_Result result)
{
  switch (result)
  {
    case AAX_SUCCESS: return "AAX_SUCCESS";
    case AAX_ERROR_INVALID_PARAMETER_ID: return "AAX_ERROR_INVALID_PARAMETER_ID";
    case AAX_ERROR_NULL_OBJECT: return "AAX_ERROR_NULL_OBJECT";
    case AAX_ERROR_INVALID_CHUNK_INDEX: return "AAX_ERROR_INVALID_CHUNK_INDEX";
    case AAX_ERROR_INVALID_CHUNK_ID: return "AAX_ERROR_INVALID_CHUNK_ID";
    case AAX_ERROR_UNIMPLEMENTED: return "AAX_ERROR_UNIMPLEMENTED";
    case AAX_ERROR_UNKNOWN_EXCEPTION: return "AAX_ERROR_UNKNOWN_EXCEPTION";
    default: return std::to_string(result);
  }
}

class AAX_CheckedResult
{
public:
  class Exception : public std::exception
  {
  public:
    explicit Exception(AAX_Result result) : mResult(result), mText(AAX_ResultName(result)) {}
    AAX_Result Result() const { return mResult; }
    const char* what() const noexcept override { return mText.c_str(); }

  private:
    AAX_Result mResult;
    std::string mText;
  };

  AAX_CheckedResult& operator=(AAX_Result result)
  {
    if (result != AAX_SUCCESS)
    {
      AAX_CHostServices::Trace(AAX_eTracePriority_Normal, "AAX_CheckedResult - throwing %s",
                               AAX_ResultName(result).c_str());
      throw Exception(result);
    }
    return *this;
  }
};

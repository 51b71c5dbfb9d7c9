// The host API's result codes that the binding returns.
#pragma once

#include <cstdint>

using AAX_Result = int32_t;

enum AAX_EError : AAX_Result
{
  AAX_SUCCESS = 0,
  AAX_ERROR_INVALID_PARAMETER_ID = -20001,
  AAX_ERROR_NULL_OBJECT = -20004,
  AAX_ERROR_INVALID_CHUNK_INDEX = -20006,
  AAX_ERROR_INVALID_CHUNK_ID = -20007,
  AAX_ERROR_UNIMPLEMENTED = -20009,
  AAX_ERROR_UNKNOWN_EXCEPTION = -20042,
};

// Channel-layout codes ("stem formats") and their channel counts. A code carries its channel
// count in the low 16 bits; the high bits tell layouts of the same count apart.
#pragma once

#include <cstdint>

enum AAX_EStemFormat : int32_t
{
  AAX_eStemFormat_Mono = 0x00000001,
  AAX_eStemFormat_Stereo = 0x00010002,
  AAX_eStemFormat_LCR = 0x00020003,
  AAX_eStemFormat_Quad = 0x000E0004,
  AAX_eStemFormat_5_0 = 0x00050005,
  AAX_eStemFormat_5_1 = 0x00060006,
  AAX_eStemFormat_6_1 = 0x000B0007,
  AAX_eStemFormat_7_1_DTS = 0x000C0008,
  AAX_eStemFormat_7_0_2 = 0x00120009,
  AAX_eStemFormat_7_1_2 = 0x000D000A,
  AAX_eStemFormat_Ambi_3_ACN = 0x00130010,
  AAX_eStemFormat_None = static_cast<int32_t>(0xFF9C0000),
};

// The format chosen for a bus of `channels` channels; none for counts without one.
constexpr int32_t AAX_StemFormatForChannels(int channels)
{
  switch (channels)
  {
    case 1: return AAX_eStemFormat_Mono;
    case 2: return AAX_eStemFormat_Stereo;
    case 3: return AAX_eStemFormat_LCR;
    case 4: return AAX_eStemFormat_Quad;
    case 5: return AAX_eStemFormat_5_0;
    case 6: return AAX_eStemFormat_5_1;
    case 7: return AAX_eStemFormat_6_1;
    case 8: return AAX_eStemFormat_7_1_DTS;
    case 9: return AAX_eStemFormat_7_0_2;
    case 10: return AAX_eStemFormat_7_1_2;
    case 16: return AAX_eStemFormat_Ambi_3_ACN;
    default: return AAX_eStemFormat_None;
  }
}

// The channel count of a format; 0 for none.
constexpr int AAX_StemFormatChannelCount(int32_t stemFormat)
{
  return stemFormat == AAX_eStemFormat_None ? 0 : static_cast<int>(static_cast<uint32_t>(stemFormat) & 0xFFFFu);
}

// The version's forms, built from the project's own Version.h template for a version whose
// three parts all differ (7.3.5, set beside this test in CMakeLists.txt): at the project's
// 2.0.0 a minor and a patch swapped anywhere between the CMake project and a host would show
// nowhere.

#include "platform/IPlugConfig.h"
#include "plugin/Identity.h"

#include <gtest/gtest.h>

TEST(Version, EveryFormKeepsItsPartsInPlace)
{
  EXPECT_STREQ(corvale::kVersionText, "7.3.5"); // the tool, the module's resource, CLAP
  // The number the configuration record and the module's description carry.
  EXPECT_EQ(corvale::kVersionNumber, 7 * 65536 + 3 * 256 + 5);
  // As the Linux plug-ins take it apart for DPF (LV2 minor and micro version, VST3).
  const iplug::VersionParts parts = iplug::SplitVersion(corvale::kVersionNumber);
  EXPECT_EQ(parts.major, 7);
  EXPECT_EQ(parts.minor, 3);
  EXPECT_EQ(parts.patch, 5);
}

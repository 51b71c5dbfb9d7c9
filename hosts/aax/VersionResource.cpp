// The module's version resource, in a section of its own so that a host (or readelf) reads it
// from the file without loading the module. It exports no symbol.
#include "platform/aax/AAX_VersionResource.h"
#include "plugin/Identity.h"

namespace {

[[gnu::used, gnu::section(AAX_VERSION_RESOURCE_SECTION)]] const char kVersionResource[] =
  // The fixed part: file and product version as four numbers, an application, 32-bit Windows on NT.
  "FixedFileVersion=" CORVALE_VERSION_TEXT ".0\n"
  "FixedProductVersion=" CORVALE_VERSION_TEXT ".0\n"
  "FileType=0x00000001\n"
  "FileOS=0x00040004\n"
  // One string block, language 0x0400 with code page 0x04E4.
  "StringBlock=040004e4\n"
  "Translation=0x0400,0x04E4\n"
  "FileVersion=" CORVALE_VERSION_TEXT "\n"
  "ProductVersion=" CORVALE_VERSION_TEXT "\n"
  "FileDescription=" CORVALE_NAME "\n"
  "InternalName=" CORVALE_NAME "\n"
  "ProductName=" CORVALE_NAME "\n"
  "CompanyName=" CORVALE_COMPANY "\n"
  "LegalTrademarks=All trademarks are the property of their respective owners.\n";

} // namespace

// The module's version resource: fixed values and strings, compiled into a section of the
// module file so that a host can read them without loading it. The section holds text lines
// "key=value", each ended by a newline, and a NUL at the end.
#pragma once

// The section's name in the module file.
#define AAX_VERSION_RESOURCE_SECTION ".corvale_version"

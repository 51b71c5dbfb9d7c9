// The module's resources and the framework's way of finding them by name.
//
// The editor's bitmaps and its font travel inside the program as a table of embedded files.
// A bitmap is asked for by its lookup name ("BG.png") and a target scale; the lookup walks the
// scales in the framework's order, tries the embedded table and then the file system for each
// scale, and hands back the first hit. Names compare without regard to case, so "bg.png" finds
// the resource stored as "BG@2X.PNG".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace iplug {

// One embedded file. Names and types are stored in capitals ("BG@2X.PNG", "PNG").
struct EmbeddedResource
{
  const char* name;
  const char* type;
  const unsigned char* data;
  size_t size;
};

// The table generated at build time from resources/img and the system's Roboto Regular.
extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

// The embedded resource of the given type whose name equals `name`, ignoring case; nullptr if none.
const EmbeddedResource* FindResource(const std::string& name, const std::string& type);

// The resource type searched for a lookup name: its extension without the dot, in capitals
// ("PNG" for "BG.png"); empty when the name has no extension.
std::string ResourceType(const std::string& lookupName);

// The name searched for a lookup name at one scale: the name itself at scale 1, otherwise
// base + "@" + scale + "x" + extension ("BG.png" at 2 gives "BG@2x.png").
std::string ScaledName(const std::string& lookupName, int scale);

// The scales tried for a target scale, best first: T, then 3 unless T is 3, then downwards
// (1 → 1,3,2; 2 → 2,3,1; 3 → 3,2,1; 4 → 4,3,2,1). Empty for a target below 1.
std::vector<int> ScaleSearchOrder(int targetScale);

// The scaled names tried for a lookup name and target scale, in search order.
std::vector<std::string> ScaleSearchNames(const std::string& lookupName, int targetScale);

struct LocatedBitmap
{
  bool found = false;
  int scale = 0;                    // the scale of the image found
  std::vector<unsigned char> bytes; // the file's bytes, still encoded
  std::string source;               // the resource's stored name, or the file path read
};

// Searches the scales for a bitmap: at each scale the embedded table first, then the scaled
// name as a file path (relative paths against the current directory). A target below 1 finds
// nothing; the caller turns the automatic target into the screen factor rounded up.
LocatedBitmap LocateBitmap(const std::string& lookupName, int targetScale);

// A font file, at scale 1 only: the embedded table, then the name as a file path.
// Empty if neither holds it.
std::vector<unsigned char> LocateFont(const std::string& fileName);

} // namespace iplug

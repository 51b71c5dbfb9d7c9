/*
 * Finds resources by name, first in the embedded table and then on disk. A lookup name's extension
 * gives its type. For bitmaps, each scale in ScaleSearchOrder produces a scaled name, which is
 * tried against the table without regard to case and then as a file path; the first hit is
 * returned along with its scale.
 */
#include "platform/resources/Resources.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace iplug {

namespace {

// Compares a C string and a std::string without regard to case. It fails as soon as b runs out,
// and at the end it requires that b has no characters left over.
bool EqualNoCase(const char* a, const std::string& b)
{
  size_t i = 0;
  for (; a[i] != '\0'; ++i)
  {
    if (i == b.size())
      return false;
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return i == b.size();
}

// The position of the extension's dot, or npos. A dot in a folder name is not an extension.
size_t ExtensionDot(const std::string& name)
{
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos)
    return dot;
  const size_t slash = name.find_last_of("/\\");
  // In "img.d/BG" the dot at 3 comes before the slash at 5, so the name has no extension.
  if (slash != std::string::npos && slash > dot)
    return std::string::npos;
  return dot;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes)
{
  std::error_code ec;
  // The error_code overload means a missing or unreadable path returns false instead of throwing,
  // and directories are refused.
  if (!std::filesystem::is_regular_file(path, ec))
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // After a failed read the bytes may already hold part of the file, so callers clear them when
  // they give up.
  return !in.bad();
}

} // namespace

const EmbeddedResource* FindResource(const std::string& name, const std::string& type)
{
  for (size_t i = 0; i < kEmbeddedResourceCount; ++i)
  {
    const EmbeddedResource& r = kEmbeddedResources[i];
    if (EqualNoCase(r.type, type) && EqualNoCase(r.name, name))
      return &r;
  }
  return nullptr;
}

std::string ResourceType(const std::string& lookupName)
{
  const size_t dot = ExtensionDot(lookupName);
  if (dot == std::string::npos)
    return {};
  std::string type = lookupName.substr(dot + 1);
  for (char& c : type)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return type;
}

std::string ScaledName(const std::string& lookupName, int scale)
{
  if (scale == 1)
    return lookupName;
  const size_t dot = ExtensionDot(lookupName);
  const std::string base = dot == std::string::npos ? lookupName : lookupName.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : lookupName.substr(dot);
  return base + "@" + std::to_string(scale) + "x" + ext;
}

std::vector<int> ScaleSearchOrder(int targetScale)
{
  // The framework prefers the next larger art it is likely to have (3) before falling back to
  // smaller scales, so that a downscaled image is drawn rather than an upscaled one.
  std::vector<int> order;
  // Trace for target 1: push 1 and jump to 3; push 3 and step down to 2; push 2. Since 2 equals
  // target plus one, s becomes 0 and the loop stops, giving 1, 3, 2.
  for (int s = targetScale; s > 0;)
  {
    order.push_back(s);
    if (s == targetScale && targetScale != 3)
      s = 3;
    else if (s == targetScale + 1)
      s = targetScale - 1;
    else
      s = s - 1;
  }
  return order;
}

std::vector<std::string> ScaleSearchNames(const std::string& lookupName, int targetScale)
{
  std::vector<std::string> names;
  for (int s : ScaleSearchOrder(targetScale))
    names.push_back(ScaledName(lookupName, s));
  return names;
}

LocatedBitmap LocateBitmap(const std::string& lookupName, int targetScale)
{
  const std::string type = ResourceType(lookupName);
  LocatedBitmap result;
  for (int s : ScaleSearchOrder(targetScale))
  {
    const std::string name = ScaledName(lookupName, s);
    if (const EmbeddedResource* r = FindResource(name, type))
    {
      result.found = true;
      result.scale = s;
      result.bytes.assign(r->data, r->data + r->size);
      result.source = r->name;
      return result;
    }
    if (ReadFile(name, result.bytes))
    {
      result.found = true;
      result.scale = s;
      result.source = name;
      return result;
    }
  }
  // A failed file read at the last scale may have left partial bytes behind, so a miss must clear
  // them.
  result.bytes.clear();
  return result;
}

std::vector<unsigned char> LocateFont(const std::string& fileName)
{
  if (const EmbeddedResource* r = FindResource(fileName, ResourceType(fileName)))
    return std::vector<unsigned char>(r->data, r->data + r->size);
  std::vector<unsigned char> bytes;
  if (!ReadFile(fileName, bytes))
    bytes.clear();
  return bytes;
}

} // namespace iplug

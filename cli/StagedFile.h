// A file written under a temporary name beside its destination and renamed onto it only once
// complete, so that a failed or interrupted render never leaves a half-written file and an
// existing file is either replaced whole or left as it was.
#pragma once

#include <string>

namespace cli {

class StagedFile
{
public:
  // Creates the temporary file; throws CliError naming `destination` when that is impossible
  // (missing or read-only folder, destination is a folder or a write-protected file).
  explicit StagedFile(std::string destination);
  // Removes the temporary file unless Commit succeeded.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  int Fd() const { return mFd; }
  const std::string& Destination() const { return mDestination; }

  // Flushes the data to disk and renames the file onto the destination.
  void Commit();

private:
  std::string mDestination;
  std::string mTempPath;
  int mFd = -1;
  int mSlot = -1;
  bool mCommitted = false;
};

} // namespace cli

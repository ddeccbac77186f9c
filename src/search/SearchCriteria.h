#pragma once
// A whole search description: its five parts, and the test of one entry.

#include <cstdint>
#include <string>

#include "platform/DirectoryReader.h"
#include "platform/FindData.h"
#include "AbortTest.h"
#include "AttributesCriteria.h"
#include "ContentCriteria.h"
#include "DateTimeCriteria.h"
#include "FileCriteria.h"
#include "SizeCriteria.h"

namespace zelk {

// The record of one match.
struct TFileDetails {
  std::string Location;  // folder, ends in "/"
  std::string Name;
  uint32_t Attributes = 0;
  int64_t Size = 0;
  TLocalTime CreatedTime = UnknownLocalTime;
  TLocalTime ModifiedTime = UnknownLocalTime;
  TLocalTime AccessedTime = UnknownLocalTime;
  // False when the match was reported without its metadata (see
  // TZelkFindFile::WantDetails, or the entry could not be examined): Attributes then holds only the bits known
  // without statx (see DirectoryReader.h), Size is 0 and the times are
  // UnknownLocalTime; Fetch fills them in.
  bool HasDetails = true;

  static TFileDetails FromFindData(const std::string& Folder, const TFindData& Data);
  // Location, Name and the attribute bits known without statx.
  static TFileDetails WithoutDetails(const std::string& Folder, TDirEntry& Entry);
  // Reads the metadata of Location + Name now (statx, not following a link)
  // and sets HasDetails. False when the entry cannot be examined any more;
  // the record then keeps what it had. Blocking: one statx.
  bool Fetch();
};

class TSearchCriteria : public TCustomCriteria {
public:
  TSearchCriteria();
  ~TSearchCriteria() override;

  // The setters copy into the owned parts; they never replace them.
  TFileCriteria& Files() { return *FFiles; }
  const TFileCriteria& Files() const { return *FFiles; }
  void SetFiles(const TFileCriteria& Value) { FFiles->Assign(&Value); }
  TAttributesCriteria& Attributes() { return *FAttributes; }
  const TAttributesCriteria& Attributes() const { return *FAttributes; }
  void SetAttributes(const TAttributesCriteria& Value) { FAttributes->Assign(&Value); }
  TDateTimeCriteria& TimeStamp() { return *FTimeStamp; }
  const TDateTimeCriteria& TimeStamp() const { return *FTimeStamp; }
  void SetTimeStamp(const TDateTimeCriteria& Value) { FTimeStamp->Assign(&Value); }
  TSizeCriteria& Size() { return *FSize; }
  const TSizeCriteria& Size() const { return *FSize; }
  void SetSize(const TSizeCriteria& Value) { FSize->Assign(&Value); }
  TContentCriteria& Content() { return *FContent; }
  const TContentCriteria& Content() const { return *FContent; }
  void SetContent(const TContentCriteria& Value) { FContent->Assign(&Value); }

  // The test of one entry of Folder (ending in "/"), in this order, the first
  // failure deciding: attributes, size, time stamps, name filters, content.
  // statx runs (once, through the entry) only when a test needs it: the
  // attribute test only for the bits Readonly, SparseFile (regular files),
  // Compressed, Encrypted and Normal (see DirectoryReader.h), size and time
  // tests only when a bound is set. An entry that vanished before statx
  // could run does not match a test that needs it. The content is read only
  // from regular files, and Abort is asked between its blocks.
  // Failure, when given, receives why an entry that is there could not be
  // examined (statx refused) or its content could not be read (open or read
  // failed), in words; it stays empty for an entry that vanished meanwhile,
  // for one that is no regular file and for an abort. Such an entry does not
  // match.
  bool Matches(const std::string& Folder, TDirEntry& Entry, const TAbortTest& Abort = {},
               std::string* Failure = nullptr) const;

  void Assign(const TPersistent* Source) override;
  void Clear() override;
  const char* ClassName() const override { return "TSearchCriteria"; }

private:
  std::unique_ptr<TFileCriteria> FFiles;
  std::unique_ptr<TAttributesCriteria> FAttributes;
  std::unique_ptr<TDateTimeCriteria> FTimeStamp;
  std::unique_ptr<TSizeCriteria> FSize;
  std::unique_ptr<TContentCriteria> FContent;
};

}  // namespace zelk

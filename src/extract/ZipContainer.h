#pragma once
// The zip container of an Office Open XML, OpenDocument or EPUB file, read
// with libarchive from memory or from a regular file (never a pipe or a
// device: TContentFile refuses those).
//
// ForEachMember makes one pass over the members in the order the central
// directory lists them: Wanted sees every file member's name, and Visit gets
// the unpacked bytes of each one Wanted accepts. A member that unpacks to
// more than MaxMemberSize bytes stops the pass as TooLarge, before more than
// that is held; a damaged, encrypted or truncated container stops it as
// Unreadable. Each pass reads the container anew, so a reader that needs one
// member before others (the list of an EPUB's parts) makes several passes.
//
// Cost: a pass reads the central directory and unpacks only the wanted
// members; memory is one member at a time.
// Threads: one object per thread (a pass moves its reading position);
// objects are independent.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelk {

enum class TZipStatus : uint8_t { Ok, Unreadable, TooLarge };

struct TZipOutcome {
  TZipStatus Status = TZipStatus::Ok;
  std::string Why;  // for people, when Status is not Ok
  bool Ok() const { return Status == TZipStatus::Ok; }
};

class TZipContainer {
public:
  // Answers whether the member Name (UTF-8, as stored: "word/document.xml")
  // is to be unpacked.
  using TWanted = std::function<bool(std::string_view Name)>;
  // Gets a wanted member's bytes (its own to change, e.g. to parse them in
  // place); false stops the pass.
  using TVisit = std::function<bool(std::string_view Name, std::string& Bytes)>;

  // The container in Bytes, which must outlive the object.
  static TZipContainer OfBytes(std::string_view Bytes);
  // The container in the regular file at Path; !Opened() and OpenError() when
  // it cannot be opened.
  static TZipContainer OfFile(const std::string& Path);

  TZipContainer(TZipContainer&&) noexcept;
  TZipContainer& operator=(TZipContainer&&) noexcept;
  ~TZipContainer();

  bool Opened() const;
  const std::string& OpenError() const;

  TZipOutcome ForEachMember(const TWanted& Wanted, const TVisit& Visit, uint64_t MaxMemberSize);

  // The one member Name, or Unreadable naming it when the container has no such member.
  TZipOutcome ReadMember(std::string_view Name, std::string& Bytes, uint64_t MaxMemberSize);

  struct TSource;  // memory or file (ZipContainer.cpp)

private:
  explicit TZipContainer(std::unique_ptr<TSource> Source);
  std::unique_ptr<TSource> FSource;
};

}  // namespace zelk

#pragma once
// Attribute criteria: four masks over the attribute bits (FileAttributes.h).
// Each attribute, by its index n (bit 1 << (n - 1)), has one status.

#include <cstdint>

#include "Persistent.h"
#include "platform/FileAttributes.h"

namespace zelk {

enum TFileAttributeStatus : uint8_t { fsIgnore, fsSet, fsUnset, fsAnySet, fsAnyUnset };

class TAttributesCriteria : public TCustomCriteria {
public:
  // A new object leaves out hidden and system entries and directories:
  // UnsetBits = Hidden | System | Directory.
  TAttributesCriteria() = default;

  uint32_t SetBits() const { return FSetBits; }            // must all be set
  uint32_t UnsetBits() const { return FUnsetBits; }        // must all be clear
  uint32_t AnySetBits() const { return FAnySetBits; }      // at least one set
  uint32_t AnyUnsetBits() const { return FAnyUnsetBits; }  // at least one clear
  void SetSetBits(uint32_t Value) { FSetBits = Value; }
  void SetUnsetBits(uint32_t Value) { FUnsetBits = Value; }
  void SetAnySetBits(uint32_t Value) { FAnySetBits = Value; }
  void SetAnyUnsetBits(uint32_t Value) { FAnyUnsetBits = Value; }
  // Every bit that takes part in Matches.
  uint32_t RelevantBits() const { return FSetBits | FUnsetBits | FAnySetBits | FAnyUnsetBits; }

  TFileAttributeStatus GetStatus(int Index) const;
  void SetStatus(int Index, TFileAttributeStatus Value);

  TFileAttributeStatus Readonly() const { return GetStatus(1); }
  void SetReadonly(TFileAttributeStatus V) { SetStatus(1, V); }
  TFileAttributeStatus Hidden() const { return GetStatus(2); }
  void SetHidden(TFileAttributeStatus V) { SetStatus(2, V); }
  TFileAttributeStatus System() const { return GetStatus(3); }
  void SetSystem(TFileAttributeStatus V) { SetStatus(3, V); }
  TFileAttributeStatus Directory() const { return GetStatus(5); }
  void SetDirectory(TFileAttributeStatus V) { SetStatus(5, V); }
  TFileAttributeStatus Archive() const { return GetStatus(6); }
  void SetArchive(TFileAttributeStatus V) { SetStatus(6, V); }
  TFileAttributeStatus Device() const { return GetStatus(7); }
  void SetDevice(TFileAttributeStatus V) { SetStatus(7, V); }
  TFileAttributeStatus Normal() const { return GetStatus(8); }
  void SetNormal(TFileAttributeStatus V) { SetStatus(8, V); }
  TFileAttributeStatus Temporary() const { return GetStatus(9); }
  void SetTemporary(TFileAttributeStatus V) { SetStatus(9, V); }
  TFileAttributeStatus SparseFile() const { return GetStatus(10); }
  void SetSparseFile(TFileAttributeStatus V) { SetStatus(10, V); }
  TFileAttributeStatus ReparsePoint() const { return GetStatus(11); }
  void SetReparsePoint(TFileAttributeStatus V) { SetStatus(11, V); }
  TFileAttributeStatus Compressed() const { return GetStatus(12); }
  void SetCompressed(TFileAttributeStatus V) { SetStatus(12, V); }
  TFileAttributeStatus Offline() const { return GetStatus(13); }
  void SetOffline(TFileAttributeStatus V) { SetStatus(13, V); }
  TFileAttributeStatus NotContentIndexed() const { return GetStatus(14); }
  void SetNotContentIndexed(TFileAttributeStatus V) { SetStatus(14, V); }
  TFileAttributeStatus Encrypted() const { return GetStatus(15); }
  void SetEncrypted(TFileAttributeStatus V) { SetStatus(15, V); }
  TFileAttributeStatus Virtual() const { return GetStatus(17); }
  void SetVirtual(TFileAttributeStatus V) { SetStatus(17, V); }

  bool Matches(uint32_t Attributes) const;

  void Assign(const TPersistent* Source) override;
  void Clear() override;  // every attribute fsIgnore (unlike a new object)
  const char* ClassName() const override { return "TAttributesCriteria"; }

private:
  uint32_t FSetBits = 0;
  uint32_t FUnsetBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  uint32_t FAnySetBits = 0;
  uint32_t FAnyUnsetBits = 0;
};

}  // namespace zelk

#pragma once
// An unsorted list of strings that compares case-insensitively (through
// AnsiFoldMap) and keeps duplicates, with a change notification.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// Byte-wise comparison through AnsiFoldMap (CharTables.h).
bool SameText(std::string_view A, std::string_view B);

class TStringList {
public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> Items) : FItems(Items) {}
  // Copies the items, never the change handler.
  TStringList(const TStringList& Other) : FItems(Other.FItems) {}
  TStringList& operator=(const TStringList& Other) {
    Assign(Other);
    return *this;
  }

  // Fired after every change of the contents.
  std::function<void()> OnChange;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  const std::string& operator[](int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  const std::vector<std::string>& Items() const { return FItems; }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  void Add(std::string Item);
  void Delete(int Index);
  void Clear();  // notifies only when something was removed
  void Assign(const TStringList& Source);
  void SetItems(std::vector<std::string> Items);
  // Index of the first item equal under SameText, or -1.
  int IndexOf(std::string_view Item) const;

  bool operator==(const TStringList& Other) const { return FItems == Other.FItems; }

private:
  void Changed();
  std::vector<std::string> FItems;
};

}  // namespace zelk

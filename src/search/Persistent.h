#pragma once
// The persistent base of the criteria objects: copying with Assign, which
// accepts only an object of the same class.

#include <stdexcept>
#include <string>

namespace zelk {

// Raised by Assign for a source of another class (or none):
// "Cannot assign a TSizeCriteria to a TFileCriteria".
class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TPersistent {
public:
  TPersistent() = default;
  TPersistent(const TPersistent&) = delete;
  TPersistent& operator=(const TPersistent&) = delete;
  virtual ~TPersistent() = default;

  // Copies Source into this object. The base accepts nothing and raises
  // EConvertError; classes override it for sources of their own class.
  virtual void Assign(const TPersistent* Source);
  virtual const char* ClassName() const { return "TPersistent"; }

protected:
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

// Base of the five criteria parts and of TSearchCriteria.
class TCustomCriteria : public TPersistent {
public:
  virtual void Clear() = 0;
  const char* ClassName() const override { return "TCustomCriteria"; }
};

}  // namespace zelk

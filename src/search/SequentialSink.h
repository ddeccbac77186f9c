#pragma once
// The walk sink of a search on one thread: every record is checked and
// delivered at once, in the walking thread, so the answer to a folder steers
// the walk directly and the consumer sees exactly the single walk.

#include "EntryCheck.h"
#include "SearchReport.h"
#include "WalkSink.h"

namespace zelk {

class TSequentialSink final : public TWalkSink {
public:
  // Report and Check must outlive the sink. WantDetails: whether a match's
  // record carries its metadata (MatchDetails).
  TSequentialSink(TSearchReport& Report, TEntryCheck& Check, bool WantDetails)
      : FReport(Report), FCheck(Check), FWantDetails(WantDetails) {}

  void Run(const std::function<void()>& Walk) override { Walk(); }
  bool Stopped() const override { return FReport.Aborted(); }
  void Wake() override {}  // nothing waits

  void Progress(uint16_t Level) override { FReport.Progress(Level); }
  TFolderIgnore FolderEntered(const std::string& Folder, uint16_t Level) override {
    return FReport.FolderEntered(Folder, Level);
  }
  void FolderError(const std::string& Folder, uint16_t Level, int Error) override {
    FReport.FolderError(Folder, Level, Error);
  }
  void Entries(const TFolderEntries& Entries) override;

private:
  TSearchReport& FReport;
  TEntryCheck& FCheck;
  const bool FWantDetails;
};

}  // namespace zelk

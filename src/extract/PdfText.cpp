// PDF with poppler's C++ interface, page by page.
#include <climits>
#include <memory>
#include <mutex>
#include <string>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include "DocumentReaders.h"
#include "DocumentText.h"

namespace zelk {
namespace {

// Reading order as poppler's text analysis finds it: the columns of a page
// come one after the other, where the physical layout and the raw order
// both put the lines of two columns side by side on one line.
constexpr poppler::page::text_layout_enum Layout = poppler::page::non_raw_non_physical_layout;

// poppler keeps global state (its parameters, the error callback): one
// document at a time.
std::mutex PopplerMutex;

// poppler's complaints about a damaged file, kept for the reason instead of
// going to the caller's stderr.
void KeepFirstComplaint(const std::string& Message, void* Closure) {
  auto& First = *static_cast<std::string*>(Closure);
  if (First.empty()) First = Message;
}

TExtractResult ReadDocument(std::unique_ptr<poppler::document> Document, const std::string& Complaint,
                            const TExtractLimits& Limits) {
  if (!Document) {
    std::string Why = "damaged PDF";
    if (!Complaint.empty()) Why += ": " + Complaint;
    return FailedResult(TExtractStatus::Unreadable, std::move(Why));
  }
  if (Document->is_locked()) return FailedResult(TExtractStatus::Unreadable, "加密的 PDF");
  TDocumentText Out(Limits.MaxText);
  const int Pages = Document->pages();
  for (int Index = 0; Index < Pages && !Out.Full(); ++Index) {
    const std::unique_ptr<poppler::page> Page(Document->create_page(Index));
    if (!Page) continue;
    const poppler::byte_array Utf8 = Page->text(poppler::rectf(), Layout).to_utf8();
    std::string Text(Utf8.begin(), Utf8.end());
    // Form feeds end pages in poppler's text; the page's line break stands for them.
    std::erase(Text, '\f');
    std::erase(Text, '\r');
    while (Text.ends_with('\n')) Text.pop_back();
    Out.Append(Text);
    Out.EndBlock();
  }
  return std::move(Out).Result();
}

template <class TLoad>
TExtractResult ReadPdf(const TLoad& Load, const TExtractLimits& Limits) {
  const std::lock_guard Lock(PopplerMutex);
  std::string Complaint;
  poppler::set_debug_error_function(KeepFirstComplaint, &Complaint);
  struct TSilence {
    // Later complaints (of no document) still go nowhere, never to stderr.
    ~TSilence() {
      poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    }
  } Silence;
  std::unique_ptr<poppler::document> Document(Load());
  return ReadDocument(std::move(Document), Complaint, Limits);
}

}  // namespace

TExtractResult ReadPdfFile(const std::string& Path, const TExtractLimits& Limits) {
  return ReadPdf([&] { return poppler::document::load_from_file(Path); }, Limits);
}

TExtractResult ReadPdfBytes(std::string_view Bytes, const TExtractLimits& Limits) {
  if (Bytes.size() > static_cast<size_t>(INT_MAX))
    return FailedResult(TExtractStatus::TooLarge, "PDF too large to read in memory");
  return ReadPdf([&] { return poppler::document::load_from_raw_data(Bytes.data(), static_cast<int>(Bytes.size())); },
                 Limits);
}

}  // namespace zelk

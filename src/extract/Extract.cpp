#include "Extract.h"

#include <exception>
#include <new>

#include "ArchiveText.h"
#include "DocumentReaders.h"
#include "DocumentText.h"
#include "ZipContainer.h"
#include "platform/ContentFile.h"

namespace zelk {
namespace {

TExtractResult NotADocument() { return FailedResult(TExtractStatus::NotADocument, {}); }

// The zip-based formats, from a container however it was opened.
TExtractResult ReadZipDocument(TDocumentKind Kind, TZipContainer& Zip, std::string_view Name,
                               const TExtractLimits& Limits) {
  switch (Kind) {
    case TDocumentKind::OfficeOpenXml: return ReadOfficeOpenXml(Zip, Name, Limits);
    case TDocumentKind::OpenDocument: return ReadOpenDocument(Zip, Limits);
    case TDocumentKind::Epub: return ReadEpub(Zip, Limits);
    default: return NotADocument();
  }
}

// Documents and archives inside an archive are read in turn, one level deeper.
TNestedReader NestedReader(const TExtractLimits& Limits) {
  return [&Limits](std::string_view Name, std::string_view Bytes, unsigned Depth) {
    return ExtractBytes(Name, Bytes, Limits, Depth);
  };
}

// The readers report what they can; what escapes them (memory running out,
// a library's exception) still makes an answer rather than an end.
template <class TRead>
TExtractResult Guarded(const TRead& Read) {
  try {
    return Read();
  } catch (const std::bad_alloc&) {
    return FailedResult(TExtractStatus::TooLarge, "out of memory");
  } catch (const std::exception& Error) {
    return FailedResult(TExtractStatus::Unreadable, Error.what());
  }
}

}  // namespace

TExtractResult ExtractFile(const std::string& Path, const TExtractLimits& Limits) {
  const TDocumentKind Kind = DocumentKindOf(Path);
  switch (Kind) {
    case TDocumentKind::None: return NotADocument();
    case TDocumentKind::Archive:
      return Guarded([&] { return ExtractArchiveFile(Path, Limits, NestedReader(Limits)); });
    case TDocumentKind::Pdf:
      return Guarded([&] {
        // poppler opens the path itself: refuse what is no regular file first.
        if (const TContentFile File = TContentFile::Open(Path); !File.IsOpen())
          return FailedResult(TExtractStatus::Unreadable, File.Error());
        return ReadPdfFile(Path, Limits);
      });
    default:
      return Guarded([&] {
        TZipContainer Zip = TZipContainer::OfFile(Path);
        if (!Zip.Opened()) return FailedResult(TExtractStatus::Unreadable, Zip.OpenError());
        return ReadZipDocument(Kind, Zip, Path, Limits);
      });
  }
}

TExtractResult ExtractBytes(std::string_view Name, std::string_view Bytes, const TExtractLimits& Limits,
                            unsigned Depth) {
  const TDocumentKind Kind = DocumentKindOf(Name);
  switch (Kind) {
    case TDocumentKind::None: return NotADocument();
    case TDocumentKind::Archive:
      return Guarded([&] { return ExtractArchiveBytes(Name, Bytes, Limits, Depth, NestedReader(Limits)); });
    case TDocumentKind::Pdf: return Guarded([&] { return ReadPdfBytes(Bytes, Limits); });
    default:
      return Guarded([&] {
        TZipContainer Zip = TZipContainer::OfBytes(Bytes);
        return ReadZipDocument(Kind, Zip, Name, Limits);
      });
  }
}

}  // namespace zelk

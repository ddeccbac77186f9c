#pragma once
// The format readers behind ExtractFile and ExtractBytes (Extract.h), one
// file each: PdfText.cpp, OfficeText.cpp, OpenDocumentText.cpp,
// EpubText.cpp. Each gives the document's own text as one part (UTF-8 behind
// a byte-order mark, a line per paragraph, cell, slide and page) under
// Limits, and never throws.
//
// Threads: safe from several threads at once (PDF reading is serialised:
// the PDF library keeps global state).

#include <string>
#include <string_view>

#include "ExtractTypes.h"
#include "ZipContainer.h"

namespace zelk {

// PDF, page by page in reading order; an encrypted one is Unreadable
// ("加密的 PDF"). The library's complaints about damaged files go nowhere.
TExtractResult ReadPdfFile(const std::string& Path, const TExtractLimits& Limits);
TExtractResult ReadPdfBytes(std::string_view Bytes, const TExtractLimits& Limits);

// Word (the body, then footnotes, endnotes, headers and footers), Excel (sheets by number, a
// line per cell; shared and inline strings, values as stored) and
// PowerPoint (slides by number). Name's extension decides only when the
// package does not say which it is.
TExtractResult ReadOfficeOpenXml(TZipContainer& Zip, std::string_view Name, const TExtractLimits& Limits);

// Text, spreadsheet and presentation documents (content.xml).
TExtractResult ReadOpenDocument(TZipContainer& Zip, const TExtractLimits& Limits);

// EPUB in spine order (META-INF/container.xml, the package document, its
// spine); block elements of the XHTML end their lines.
TExtractResult ReadEpub(TZipContainer& Zip, const TExtractLimits& Limits);

}  // namespace zelk

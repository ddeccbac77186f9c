#pragma once
// zelkfind --documents: a search that looks for the phrase inside documents
// and archives (documents/DocumentCheck.h), its document text from the text
// cache in front of the extractor program, one source per searching thread.
// A document that cannot be read is reported as any unreadable file is
// (OnFileError, counted in UnreadableFiles).

#include "documents/DocumentSource.h"
#include "search/ZelkFindFile.h"

namespace zelk::cli {

// The sources zelkfind reads documents with: the text cache in front of
// the extractor (documents/ExtractorSources.h). Empty where documents cannot
// be searched.
TDocumentSourceFactory DocumentSources();

// Makes FindFile's searches read inside documents with sources of Sources.
void SearchInsideDocuments(TZelkFindFile& FindFile, TDocumentSourceFactory Sources);

}  // namespace zelk::cli

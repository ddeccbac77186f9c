#pragma once
// The window's search inside documents (PDF, Office, OpenDocument, EPUB,
// archives): the document check of documents/DocumentCheck.h wrapped around
// the criteria's check of each search, its text from the window's document
// sources (WindowServices.h). Where documents cannot be searched (a build
// without the extractor's client: Windows) there is no wrapper and every
// file is searched as it is.
//
// Threads: the wrapper is made on the search's thread; the check it makes
// runs on the search's threads, each with its own source.

#include "documents/DocumentSource.h"
#include "search/ZelkFindFile.h"

// Whether this build can read inside documents.
bool DocumentSearchBuilt();

// The check wrapper (TZelkFindFile::CheckWrapper) that reads the documents
// FindFile's searches meet with sources of Sources, stopping when FindFile is
// aborted; null where DocumentSearchBuilt() is false or Sources is empty.
zelk::TEntryCheckWrapper DocumentCheckWrapper(zelk::TZelkFindFile& FindFile, zelk::TDocumentSourceFactory Sources);

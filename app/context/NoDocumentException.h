#pragma once
// Thrown where a document is required and none is open (the application's getDocument, the
// open-document list's current). It carries no text of its own.

#include <exception>

namespace marqo {

class ExceptionBase : public std::exception {};

class NoDocumentException : public ExceptionBase {};

}  // namespace marqo

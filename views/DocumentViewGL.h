#pragma once
// A view of one document (the tablature views and the overview).
//
// Thread safety: as `ViewGL`; `document` is fixed after construction.

#include <memory>

#include "document/model/Document.h"
#include "views/ViewGL.h"

namespace marqo {

class DocumentViewGL : public ViewGL {
  public:
    DocumentViewGL(std::shared_ptr<AppContext> appContext, std::shared_ptr<Document> document,
                   const std::string& name, int32_t viewType)
        : ViewGL(std::move(appContext), name, viewType), document(std::move(document)) {}

    const std::shared_ptr<Document> document;
};

}  // namespace marqo

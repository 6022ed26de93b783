#pragma once
// A pure signal: whoever finishes a change to the document calls `notify`.
//
// Thread safety: as `UIController`; notified on the thread that finished the change.

#include "audio/UIController.h"

namespace marqo {

class DocChangeController : public UIController {
  public:
    static constexpr int32_t kType = controllerTypeCode("dccg");

    static std::shared_ptr<DocChangeController> create() {
        return std::shared_ptr<DocChangeController>(new DocChangeController());
    }

    int32_t type() const override { return kType; }

  private:
    DocChangeController() = default;
};

}  // namespace marqo

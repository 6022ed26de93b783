/*
 * Each rescale starts from the configured 96 DPI width, not the current one, so repeated DPI
 * changes add no rounding error.
 */
#include "shell/ui/ToolbarSeparator.h"

#include "app/context/AppContext.h"

namespace marqo {

ToolbarSeparator::ToolbarSeparator(std::shared_ptr<AppContext> context)
    : ToolbarCtrl(std::move(context)), separatorWidth(toolbarSeparatorSize(*appContext)) {}

void ToolbarSeparator::resize(int dpi) {
    separatorWidth = scaleToDpi(toolbarSeparatorSize(*appContext), dpi);
}

}  // namespace marqo

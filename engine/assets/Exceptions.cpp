/*
 * Formats each message in the constructor, so the noexcept what() needs no conversion or
 * allocation that could throw.
 */
#include "engine/assets/Exceptions.h"

#include "foundation/base/TextConversion.h"

namespace brisel {

PathException::PathException(const char* className, const std::wstring& path)
    : path_(path), message_(std::string(className) + " {" + marqo::utf8FromWide(path) + "}") {}

MaterialNotFound::MaterialNotFound(const std::string& name)
    : name_(name), message_("brisel::MaterialNotFound {" + name + "}") {}

}  // namespace brisel

#pragma once
// Sets an environment variable (or removes it, for a null value) while alive and restores what
// it was afterwards.
//
// Thread safety: the environment is the process's; use it where no other thread of the test
// reads or changes the environment.

#include <cstdlib>
#include <optional>
#include <string>

namespace marqo::testing {

class ScopedEnv {
  public:
    ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace marqo::testing

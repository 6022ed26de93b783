#pragma once
// Turns a growing UTF-8 text (the converter's output, copied whole at every tick) into the
// characters not shown yet. It remembers how many bytes it has converted and converts only the
// new ones, holding back a character whose bytes have not all arrived, so a character split
// over two ticks is shown once and whole. A text shorter than what was taken (a new conversion)
// starts over at its end.
//
// Thread safety: one thread (the dialog's timer).

#include <cstddef>
#include <string>

namespace marqo {

class ProgressTextFeed {
  public:
    // The new complete characters of `text`; empty when there are none.
    std::wstring take(const std::string& text);
    void reset() { consumed = 0; }

  private:
    size_t consumed = 0;  // bytes of the text already converted
};

}  // namespace marqo

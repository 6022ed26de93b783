#pragma once
// The process's time zone, read once at start.

namespace marqo {

// Names the system's default zone in TZ when nothing names one, and reads it. Call first thing
// in main, before any thread starts. With TZ unset, glibc reads the zone again on every mktime()
// and tzset(), freeing and copying its name each time; libzip converts each entry's date with
// mktime(), so workers that open containers at once all rewrite that state. Once TZ names the
// zone that was read, later calls find it unchanged and leave it alone. The meaning is the same:
// an unset TZ stands for /etc/localtime.
void settleTimeZone();

}  // namespace marqo

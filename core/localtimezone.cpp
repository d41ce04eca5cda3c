#include "core/localtimezone.h"

#include <cstdlib>
#include <ctime>
#include <unistd.h>

void pinLocalTimeZone() {
    if (std::getenv("TZ") != nullptr) return;
    if (::access("/etc/localtime", R_OK) != 0) return; // no zone file: the default stands
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

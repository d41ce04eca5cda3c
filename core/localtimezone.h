#pragma once

// With TZ unset, the C library looks at /etc/localtime again on every local-time reading
// (several file-system calls each time), and a busy channel reads the local time for every
// chat line. Naming that same file in TZ keeps the zone the system has and spares the
// checks; a change of the system's zone then takes effect at the next start. A TZ the user
// set is left alone. Call at start-up, before any other thread runs.
void pinLocalTimeZone();

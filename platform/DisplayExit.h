// The end of the program's connection to a Wayland compositor, made safe for the toolkit's own teardown.
#pragma once

// Call once the message loop has ended and the program's windows are gone, before the toolkit's application is
// destroyed. On Wayland, leaves the toolkit's reader thread holding no read that the main thread prepared for it,
// so that taking the connection down cannot wait for that read for ever; elsewhere does nothing. Waits for the
// compositor a second at most.
void PrepareDisplayExit();

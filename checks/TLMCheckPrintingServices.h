// What the shell asks of check printing.
#pragma once

// Makes the check template store, once; true when its templates could not be loaded, the reasons
// then being in the calling thread's error scope for the launch to show.
bool TLMCheckTemplatesUnavailable();

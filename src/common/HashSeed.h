#pragma once

// Keeps Qt's string hashing off its 256-bit AES routine on processors that have one.
//
// Qt 6.4 hashes QHash and QSet keys with VAES when the processor has it, and that routine
// returns with the upper halves of the vector registers still in use (no vzeroupper).
// Every SSE instruction after it then pays a state-transition penalty until the next
// vzeroupper: SQLite's text scans (strcspn and friends) ran 2.5-3x slower in any process
// where Qt had hashed a string. A zero hash seed makes Qt take its plain hash instead.
//
// Call first thing in main(), before the first QHash is made; a hash keeps the seed it was
// made with. The cost is a predictable hash order, which only matters where strangers can
// choose the keys, and the shop's keys are its own data.
void keepHashesOffWideAes();

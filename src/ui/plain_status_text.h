// Status text for the places that take it raw beside syntax of their own: the service manager's
// status (sd_notify "STATUS=", whose assignments are separated by line feeds) and the insertion
// strings of the Windows event log (which its viewer scans for "%" sequences).
#pragma once

#include <string>
#include <string_view>

namespace lumafort {

enum class InsertSequences { Keep, Strip };

// `text` without its control bytes: codes 0 to 31, 127, and the C1 codes 128 to 159 of ISO
// 8859-1 except the core's ellipsis (0x85). With InsertSequences::Strip also without "%", which
// would start an insertion or parameter sequence in the event log.
std::string PlainStatusText(std::string_view text, InsertSequences inserts);

}  // namespace lumafort

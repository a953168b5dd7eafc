// The text of the error box shown for an error that escapes an event.
#pragma once

#include <string>

namespace lumafort {

// The error's message with a full stop appended when its last character's code is above that
// of the full stop, so that "Failed to get data for 'Key'" reads as a sentence and a message
// already ending in "." or "!" is left as it is.
std::string ErrorBoxText(const std::string& message);

}  // namespace lumafort

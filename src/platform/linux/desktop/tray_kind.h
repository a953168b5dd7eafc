// Which kind of notification area shows the tray icon: a StatusNotifierItem host (KDE, GNOME's
// extension, most panels today), which reports a click on the icon as an activation, or the older
// XEmbed tray, which reports single and double clicks apart.
#pragma once

namespace lumafort {

// Whether the session has a StatusNotifierItem host, as Qt asks before it shows its icon there.
bool StatusNotifierHostRegistered();

}  // namespace lumafort

// The settings folder: where the platform keeps what it remembers between
// runs (logical directory names, preference stores, settings).
#pragma once

#include "platform/XEBPlatformExport.h"
#include "platform/XEBResult.h"
#include "platform/XEBUnicodeString.h"

// Sets folder to the settings folder: the environment variable
// XEBSettingsDir when set and not empty; else $XDG_CONFIG_HOME/halvex, then
// $HOME/.config/halvex on Linux, %APPDATA%\Halvex on Windows. When create is
// true, the folder and its missing parents are made (private to the user).
// E_FAIL when no variable names a folder; a creation failure's code when the
// folder cannot be made. folder is left as it was on failure.
//   XEBSettingsDir=/srv/cfg => /srv/cfg
//   HOME=/home/u, nothing else set => /home/u/.config/halvex
XEBPLATFORM_API HRESULT XEBGetSettingsDirectory(XEBUnicodeString& folder, bool create);

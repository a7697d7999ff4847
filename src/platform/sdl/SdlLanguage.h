// The language the desktop asks for: the user's UI language on Windows, the browser's preferred
// languages in a page, the locale environment elsewhere ("ja" or "en", by PreferredLanguage).
#pragma once

#include <string>

std::string DesktopLanguage();

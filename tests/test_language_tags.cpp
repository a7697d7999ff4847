// The first run's language from what Windows and the browser report: the user's UI language
// ("ja-JP", "en-US") and the browser's preferred languages in order, by the locale's rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Translation.h"
#include "platform/sdl/SdlLanguage.h"

namespace {

TEST(LanguageTags, TheFirstPreferredLanguageDecides)
{
    const struct {
        std::vector<std::string> Tags;
        const char* Language;
    } cases[] = {
        {{"ja-JP"}, "ja"},
        {{"ja"}, "ja"},
        {{"en-US"}, "en"},
        {{"de-DE", "ja"}, "en"},          // the browser's first choice, not any Japanese one
        {{"ja", "en-US", "en"}, "ja"},
        {{"zh-Hans-CN"}, "en"},
        {{"fr"}, "en"},
        {{"JA-jp"}, "ja"},
        {{"", "  ", "ja-JP"}, "ja"},       // empty entries say nothing
        {{" en-GB "}, "en"},
        {{}, "ja"},                        // nothing reported: as the neutral locale
        {{""}, "ja"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& t : c.Tags) shown += "'" + t + "' ";
        EXPECT_EQ(PreferredLanguage(c.Tags), c.Language) << shown;
    }
}

// On Linux the desktop's language is the locale environment's.
TEST(LanguageTags, TheDesktopLanguageOnLinuxIsTheLocales)
{
    EXPECT_EQ(DesktopLanguage(), EnvironmentLanguage());
}

}  // namespace

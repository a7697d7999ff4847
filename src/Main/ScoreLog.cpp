/*
 * Turns the score log's text lines into entries and finds the highest score among those of one
 * mission file. A log that cannot be opened gives an empty list, and so no best score.
 */
#include "Main/ScoreLog.h"

#include <fstream>

#include "IniUnit/IniUnit.h"
#include "platform/Text.h"

std::vector<TScoreEntry> ReadScoreLog(const std::string& path)
{
    std::vector<TScoreEntry> entries;
    std::ifstream f(NativePath(path), std::ios::binary);
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The date may hold commas in some locales: the file and the score are the last two fields.
        const size_t scoreComma = line.rfind(',');
        // A comma at position 0 leaves no room for a second one before it, and scoreComma - 1
        // would wrap round and make the next search cover the whole line.
        if (scoreComma == std::string::npos || scoreComma == 0) continue;
        const size_t fileComma = line.rfind(',', scoreComma - 1);
        if (fileComma == std::string::npos) continue;
        int score = 0;
        if (!ParseIniInteger(line.substr(scoreComma + 1), score)) continue;
        entries.push_back(TScoreEntry{line.substr(0, fileComma), line.substr(fileComma + 1, scoreComma - fileComma - 1), score});
    }
    return entries;
}

std::optional<int> BestScore(const std::vector<TScoreEntry>& entries, const std::string& upperFile)
{
    std::optional<int> best;
    const std::string want = AsciiUpper(upperFile);
    for (const TScoreEntry& e : entries)
        if (AsciiUpper(e.File) == want && (!best || e.Score > *best)) best = e.Score;
    return best;
}

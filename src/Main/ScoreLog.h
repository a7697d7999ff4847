// The score log as the score window and the end text read it.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TScoreEntry {
    std::string When;      // the date and time as written (CP932)
    std::string File;      // the mission file's upper-case name
    int Score = 0;
};

// The lines of scores.log, oldest first; lines that are not "when,FILE,score" are left out.
std::vector<TScoreEntry> ReadScoreLog(const std::string& path);
// The best score recorded for a mission file (compared without letter case), if any.
std::optional<int> BestScore(const std::vector<TScoreEntry>& entries, const std::string& upperFile);

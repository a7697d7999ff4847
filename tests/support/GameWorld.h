// The whole program on the headless back end, in a temporary game folder of its own: the
// generated picture archives copied in, and mission files written by the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "IniUnit/IniUnit.h"
#include "Level/Mission.h"
#include "Main/MainForm.h"
#include "Main/MainTexts.h"
#include "SpriteClasses/Effects.h"
#include "SpriteClasses/Fighter.h"
#include "SpriteClasses/NoFighter.h"
#include "SpriteClasses/Player.h"
#include "platform/Text.h"
#include "platform/headless/Headless.h"
#include "support/Globals.h"
#include "support/TempDir.h"

// The name of the first briefing picture of the generated mapimg.dat.
inline std::string FirstBriefingPicture()
{
    static const std::string name = [] {
        TImageList list;
        list.LoadFromFile(std::string(MOVRAK_GAME_DIR) + "/mapimg.dat");
        return list.Count() > 0 ? list.Item(0).Name : std::string();
    }();
    return name;
}

// Writes a text into a record's text block, scrambled as a mission file holds it.
inline void SetBlock(char* block, const std::string& text)
{
    std::memset(block, 0, 3000);
    std::memcpy(block, text.data(), std::min<size_t>(text.size(), 3000));
    ScrambleText(block);
}

// A small mission: no units, the first briefing picture, a flat map, start in the middle.
inline std::unique_ptr<MissionRecord> SmallMission(const std::string& briefing = "briefing")
{
    auto record = std::make_unique<MissionRecord>();
    SetMissionDefaults(*record);
    SetBlock(record->BriefingText, briefing);
    SetBlock(record->BriefingImageName, FirstBriefingPicture());
    record->PlayerStartX = 4500;
    record->PlayerStartY = 4500;
    for (int i = 0; i < 3; ++i) {
        record->GunRounds[i] = 100 * (i + 1);
        record->Bombs[i] = 3;
        record->Rockets[i] = 2;
    }
    return record;
}

inline TUnitEntry EmptyEntry()
{
    TUnitEntry e;
    std::memset(&e, 0, sizeof e);
    e.IsEnemy = 1;
    return e;
}

class TGameDir {
public:
    TGameDir() : Folder("movrak-main"), Path(Folder.Path())
    {
        fs::copy_file(fs::path(MOVRAK_GAME_DIR) / "img.dat", Path / "img.dat");
        fs::copy_file(fs::path(MOVRAK_GAME_DIR) / "mapimg.dat", Path / "mapimg.dat");
        Save("tair.mis", *SmallMission("tair briefing"));
    }
    std::string Str() const { return Folder.Str(); }
    std::string File(const std::string& name) const { return Folder.File(name); }
    void Save(const std::string& name, const MissionRecord& record) const
    {
        fs::create_directories((Path / name).parent_path());
        SaveMission(record, File(name));
    }

private:
    TTempDir Folder;

public:
    const fs::path Path;
};

// The program: the form on the headless back end in its own game folder.
class TGame {
public:
    TGame() : Backend(Dir.Str()) {}

    // Creates the form, runs FormCreate and activates the application.
    void Start()
    {
        Form = std::make_unique<TMainForm>(Backend);
        Backend.Attach(*Form);
        Form->FormCreate();
        Backend.SetActive(true);
    }
    // FormClose and FormDestroy, as closing the window does.
    void Close()
    {
        Form->FormClose();
        Form->FormDestroy();
        Form.reset();
        ResetGameGlobals();
    }
    uint64_t FramesRun() const { return Form->DXTimer.Frames(); }
    int Frames(int n, uint32_t step = 16)
    {
        const uint64_t before = FramesRun();
        Backend.RunFrames(n, step);
        return static_cast<int>(FramesRun() - before);
    }
    // Start-up frame, then the briefing of `file` through the external-file item, then the start button.
    void StartMission(const std::string& file = "")
    {
        if (Form->Scene == scStart) Frames(1);
        if (!file.empty()) {
            Backend.DialogsDev.OpenAnswers.push_back(Dir.File(file));
            Backend.ClickMenu("N10");
        }
        Backend.ClickButton(Form->PanelModel.SpeedButton1);
    }
    std::vector<std::string> ErrorLines() const { return CrLfLines(Dir.File("ERRORS.LOG")); }
    // Sprites of the engine of class T.
    template <class T>
    int Count() const
    {
        int n = 0;
        for (int32_t i = 0; i < Form->SpriteEngine.AllCount(); ++i)
            if (dynamic_cast<T*>(Form->SpriteEngine.Items(i))) ++n;
        return n;
    }
    int PresentedPixels(uint8_t index) const
    {
        int n = 0;
        for (uint8_t p : Backend.DisplayDev.Presented.Data()) n += p == index;
        return n;
    }

    TGameDir Dir;
    THeadlessBackend Backend;
    std::unique_ptr<TMainForm> Form;
};

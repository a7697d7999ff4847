// The timed appearance schedule: sprites that appear at given frames of the running scene.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SpriteEngine.h"

// Creates a sprite of one class in an engine.
using TSpriteClass = TSprite* (*)(TSpriteEngine* engine);

struct TObjectAdvent {
    int32_t Time = 0;
    TSpriteClass SpriteClass = nullptr;
    int32_t X = 0, Y = 0;
    std::string Text;      // CP932
    int32_t TextStyle = 0;
};

// The schedule (AdventList, AdventIndex, AdventTime) owned by the main form.
class TAdventSchedule {
public:
    std::unique_ptr<std::vector<TObjectAdvent>> AdventList;   // null until created, and after the form closes
    int32_t AdventIndex = 0;
    int32_t AdventTime = 0;

    void Create();     // start-up
    void Free();       // the form's close
    void ResetAdvents(int32_t code);
    void AddAdvent(int32_t delay, TSpriteClass spriteClass, int32_t x, int32_t y, const std::string& text,
                   int32_t textStyle);
    // At most one entry per frame; sceneFrame is the scene machine's frame counter.
    void ReleaseAdvents(TSpriteEngine& engine, int32_t sceneFrame);
};

// The text sprite's class for the schedule.
TSprite* CreateMojiSprite(TSpriteEngine* engine);

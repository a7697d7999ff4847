// Sprite pictures built in memory, for tests where the generated img.dat is not the point: the
// names and pattern sizes of the game's flying sprites and effects, each pattern one solid colour
// on a transparent border, so a test sees where a sprite was drawn and never reads a file.
#pragma once

#include <string>

#include "platform/ImageList.h"

// Adds a picture of count patterns of w x h (across, one row), transparent index 255.
TPictureItem& AddTestPicture(TImageList& list, const std::string& name, int w, int h, int count, uint8_t color);

// The aircraft, the camera's cross, shots, bombs, smoke and explosions, at the game's sizes.
void AddSpritePictures(TImageList& list);

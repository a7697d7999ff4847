// The positional sound cue: only sources near the screen are heard.
#include "Main/MainForm.h"

void TMainForm::PlaySoundAt(const std::string& name, double x, double y)
{
    if (x <= -300 || x >= 940 || y <= -300 || y >= 780) return;
    if (!DXWaveList.Initialized()) DXWaveList.Initialize();
    DXWaveList.Play(name);   // a missing name raises the wave list's error
}

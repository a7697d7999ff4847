// The program entry: the application, its title, the main form and the message loop.
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>

#include "Main/MainForm.h"
#include "Main/MainTexts.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/sdl/SdlDesktop.h"
#include "platform/sdl/SdlEntry.h"

int main(int argc, char* argv[])
{
    // The score log and the error log write dates in the user's locale; the game never sets it itself.
    std::setlocale(LC_TIME, "");

    std::unique_ptr<TBackend> backend;
    try {
        backend = CreateSdlBackend();
    } catch (const std::exception& e) {
        // No window to show a message box in: the desktop's own box, or the terminal.
        ReportStartupError(Cp932ToUtf8(MainTexts().Title), Cp932ToUtf8(e.what()));
        return 1;
    }
    backend->SetApplicationTitle(MainTexts().Title);

    std::unique_ptr<TMainForm> form;
    try {
        form = std::make_unique<TMainForm>(*backend);
    } catch (const std::exception& e) {
        ReportStartupError(Cp932ToUtf8(MainTexts().Title), Cp932ToUtf8(e.what()));
        return 1;
    }
    form->Replays.SaveToFolder = true;    // every mission flown in the window keeps its replay
    try {
        form->FormCreate();
    } catch (const std::exception& e) {
        // FormCreate stops at the failing step; the window still opens.
        try {
            form->LogError(e);
        } catch (const std::exception& logError) {
            std::fprintf(stderr, "movrak: %s\n", Cp932ToUtf8(logError.what()).c_str());
        }
    }
    // A mission file named on the command line (the editor's test flight) is briefed first.
    if (argc > 1) form->MissionFileName = FileNameForGame(argv[1]);
    backend->ShowWindow();
    backend->Run(*form);
    form.reset();
    backend.reset();
    return 0;
}

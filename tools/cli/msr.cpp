// movrak-msr [--lang ja|en] SCRIPT.msr [OUT.mis]: compiles a mission script as the game's menu item
// does; its messages in the language asked for (Japanese by default).
#include <cstdio>
#include <string>

#include "CliSupport.h"
#include "IniUnit/IniUnit.h"
#include "Level/Compiler.h"
#include "Level/Mission.h"
#include "Main/MainRules.h"
#include "platform/Types.h"

int main(int argc, char** argv)
{
    TTranslation language;
    if (!cli::TakeLanguage("movrak-msr", argc, argv, language)) return 2;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: movrak-msr [--lang ja|en] SCRIPT.msr [OUT.mis]\n");
        return 2;
    }
    std::string exeDir, script, target;
    // Like the game, the ground map comes from "1.mis" in the program's own folder.
    if (!cli::ToGamePath(cli::ExeFolder(argv[0]), exeDir) || !cli::ToGamePath(cli::AbsolutePath(argv[1]), script) ||
        (argc == 3 && !cli::ToGamePath(cli::AbsolutePath(argv[2]), target))) {
        std::fprintf(stderr, "movrak-msr: a path holds characters that CP932 cannot express\n");
        return 1;
    }
    SetIniBaseDir(exeDir);
    if (argc == 2) target = MissionTargetPath(script);

    cli::TStderrDialogs dialogs(language);
    TCompileReport report;
    try {
        if (!CompileScriptToMission(script, target, &dialogs, report)) return 1;   // the load message is printed
    } catch (const EGameError& e) {
        std::fprintf(stderr, "%s\n", Cp932ToUtf8(language.ShownError(e)).c_str());
        return 1;
    }
    // The success message: the mission written, and how the script was read; then the warnings.
    std::printf("%s\n%s\n", Cp932ToUtf8(target).c_str(), Cp932ToUtf8(language.ShownMessage(ScriptEncodingNote(report))).c_str());
    std::fflush(stdout);
    for (const TMessage& warning : report.Warnings)
        std::fprintf(stderr, "%s\n", Cp932ToUtf8(language.ShownMessage(warning)).c_str());
    return 0;
}

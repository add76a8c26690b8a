#pragma once
// What tells the two window programs apart, written once for everything that
// names them: the command line and the single-instance guard of each program,
// the menu's launcher, the help and harunire-initdb's help links.
#include <array>
#include <string_view>

namespace platform {

struct ProgramFacts {
    const char* name;        // the command and the program's file name
    const char* title;       // the application title, which names the error box
    const char* deskName;    // the window as the menu names it, in the launcher's box
    const char* windowClass; // the designed form's class; the single-instance guard's class
    const char* helpProgram; // what the window's "ヘルプ" starts from the data root
};

inline constexpr std::array<ProgramFacts, 2> programs{{
    {"multisite", "多部位入力", "多部位入力", "TForm1", "kikyoguide"},
    {"sprainentry", "捻挫・打撲・挫傷入力(サンプル)", "捻挫・打撲・挫傷入力", "TForm6", "ayameguide"},
}};
inline constexpr const ProgramFacts& multisiteProgram = programs[0];
inline constexpr const ProgramFacts& sprainentryProgram = programs[1];

// The program of that command name; null for any other name.
constexpr const ProgramFacts* findProgram(std::string_view name)
{
    for (const ProgramFacts& program : programs)
        if (name == program.name)
            return &program;
    return nullptr;
}

} // namespace platform

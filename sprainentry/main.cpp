/*
 * Hands the program runner a factory that builds the window from a database folder and an optional
 * layout letter.
 */
#include "sprainentry/sakusei.h"

#include "platform/Program.h"

int main(int argc, char** argv)
{
    return platform::runProgram(
        argc, argv, platform::sprainentryProgram,
        [](const QString& folder, std::optional<char> mode) { return std::make_unique<TForm6>(folder, mode); });
}

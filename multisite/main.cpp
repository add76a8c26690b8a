/*
 * Starts the multisite program through the shared runner, handing it a factory that makes a TForm1
 * from the folder and optional mode.
 */
#include "multisite/Unit1.h"

#include "platform/Program.h"

int main(int argc, char** argv)
{
    return platform::runProgram(
        argc, argv, platform::multisiteProgram,
        [](const QString& folder, std::optional<char> mode) { return std::make_unique<TForm1>(folder, mode); });
}

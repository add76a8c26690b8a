/*
 * Starts the help program for the Sprainentry window.
 */
#include "help/HelpWindow.h"

int main(int argc, char** argv)
{
    return help::runGuide(argc, argv, fees::Window::Sprainentry);
}

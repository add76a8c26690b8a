#pragma once
#include <QStringList>
#include <initializer_list>
#include <span>

class QWidget;

namespace widgets {

// One alternative layout of a form: the controls it hides, then those it
// shows, by designed name.
struct DisplayMode {
    char mode;
    std::initializer_list<const char*> hidden;
    std::initializer_list<const char*> shown;
};

// Applies the row of `mode`, if the table has one.
void applyDisplayMode(QWidget* form, std::span<const DisplayMode> modes, char mode);
// The names of the table that the form has no control of; a test holds every
// window's table to none, so a misspelt name never reaches a press.
QStringList missingControls(const QWidget* form, std::span<const DisplayMode> modes);

} // namespace widgets

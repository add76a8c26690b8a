#pragma once
#include <QProcessEnvironment>
#include <QString>

namespace packaging {

// What the desktop entries run: make the account's data folder ready the way
// harunire-initdb does, then become the window. The programs themselves never
// create the folder; doing it here keeps that a matter of the installation.

// A program of the installation, found from the launcher's own (canonical)
// folder: in <bin> when the launcher is in <libexec>/harunire, in the build
// tree when it is in the build tree's packaging/, nowhere else. Empty when
// there is none.
QString findProgram(const QString& launcherDir, const QString& name);

// Why `folder` cannot be made, in the operator's language, naming the part of
// the path that stands in the way. Empty when nothing visible stops it.
QString whyNotCreatable(const QString& folder);

// Runs harunire-initdb (its path; empty when it was not found). Returns what
// the operator must be told when the data folder cannot be made ready: where
// and why, in Japanese; empty when the folder is ready.
QString setUpDataFolder(const QString& initdb);

// The Qt platform to start the window on, or empty to leave Qt's own choice.
// On a Wayland session a client may neither place its window nor raise itself
// without a token, so the windows run through XWayland, where the designed
// centring and the single-instance raise work as on X11. An explicit
// QT_QPA_PLATFORM is always kept.
QString platformFor(const QProcessEnvironment& env);

} // namespace packaging
